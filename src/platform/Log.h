// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;

// One line in the system log (and on standard error) for failures the user
// cannot act on. The text is prefixed with "Tobrin: ".
void systemLog(const QString& what);
