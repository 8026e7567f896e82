// SPDX-License-Identifier: GPL-3.0-or-later
#include "SacrificialParent.h"

#include <csignal>
#include <cstring>

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--sacrificial-parent") == 0)
        return runSacrificialParent(argc, argv);
    // As in the application: a write to a helper that has gone must fail, not end us.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
