// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

// What the cover and the clean tab show, decided apart from the drawing so it
// can be checked without pixels.
namespace KeyboardLockViews {

struct Choice {
    QString label;
    double seconds;
};

// The lengths the clean tab offers, in button order.
const std::vector<Choice>& choices();

QString coverTitle(bool hasFocus);
QString ignoredText(int ignored);
// The share of the lock still to run, 0 when there is no lock.
double ringFraction(double remaining, double total);

} // namespace KeyboardLockViews
