// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Keeps the display from blanking or locking while held.
class DisplayInhibitor {
public:
    virtual ~DisplayInhibitor() = default;
    // Holding twice keeps one hold.
    virtual void hold(const QString& reason) = 0;
    virtual void release() = 0;
};
