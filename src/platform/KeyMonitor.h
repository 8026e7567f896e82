// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// What a key event was, as far as a keyboard lock cares.
enum class KeyEventKind { press, release, modifier };

// Sees every key event of the application before anything else does.
class KeyMonitor {
public:
    // Returns true to drop the event.
    using Handler = std::function<bool(KeyEventKind kind, bool autoRepeat)>;

    virtual ~KeyMonitor() = default;
    // Replaces any handler installed before.
    virtual void install(Handler handler) = 0;
    virtual void remove() = 0;
};
