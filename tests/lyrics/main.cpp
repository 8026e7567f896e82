#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The views draw without a display; the network and worker hand-offs need an event loop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
