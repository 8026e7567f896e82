#include <csignal>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    // As in the application: a write to a helper that has gone must fail, not end us.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
