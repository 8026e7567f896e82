// SPDX-License-Identifier: GPL-3.0-or-later
// The entry point of the test programs that need a Qt event loop but no display.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
