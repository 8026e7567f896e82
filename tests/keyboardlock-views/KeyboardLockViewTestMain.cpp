// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11LockChild.h"

#include <csignal>
#include <cstring>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--x11-lock-child") == 0)
        return runX11LockChild(argc, argv);
    // As in the application: a write to a helper that has gone must fail, not end us.
    std::signal(SIGPIPE, SIG_IGN);
    // Views render offscreen; the X11 tests start their own server and child.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
