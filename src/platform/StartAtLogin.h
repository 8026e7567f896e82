// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the program starts with the user's session.
class StartAtLogin {
public:
    virtual ~StartAtLogin() = default;
    virtual bool isEnabled() const = 0;
    // Failures are logged and not retried; callers re-read the status afterwards.
    virtual void set(bool on) = 0;
};
