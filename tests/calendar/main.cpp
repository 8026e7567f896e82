#include "ui/widgets/Fonts.h"

#include <cstdlib>
#include <ctime>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Day boundaries and time zones are part of what is tested: one fixed local
    // zone with summer time makes the cases mean the same on every machine.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::load();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
