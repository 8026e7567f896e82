#include "Tab.h"

QString tabName(Tab tab) {
    switch (tab) {
    case Tab::home:
        return QStringLiteral("home");
    case Tab::lyrics:
        return QStringLiteral("lyrics");
    case Tab::timer:
        return QStringLiteral("timer");
    case Tab::notes:
        return QStringLiteral("notes");
    case Tab::clean:
        return QStringLiteral("clean");
    case Tab::stats:
        return QStringLiteral("stats");
    case Tab::mirror:
        return QStringLiteral("mirror");
    case Tab::settings:
        return QStringLiteral("settings");
    }
    return {};
}
