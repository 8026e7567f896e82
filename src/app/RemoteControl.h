// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Clock;
struct CommandRequest;

// The command line's side of the scriptable interface: carries one request to
// the running copy over the session bus and prints what came back. Returns the
// exit status: 0 done, 1 Tobrin is not running or refused, 2 a usage error.
namespace RemoteControl {

int run(const CommandRequest& request, const QString& busName, const Clock& clock);

} // namespace RemoteControl
