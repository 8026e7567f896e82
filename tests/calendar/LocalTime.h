// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"

#include <QDateTime>

// An instant given as local wall-clock time (the tests run in Europe/Berlin).
inline Instant localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return static_cast<Instant>(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toSecsSinceEpoch());
}

#include <ostream>

#include <QString>

// Lets failure messages show texts and ids.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline std::ostream& operator<<(std::ostream& out, const QString& text) {
    return out << text.toStdString();
}
