// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;

// Opens one of the program's own modules at exactly `path` (no search, no other name
// tried) and finds `symbol` in it. On failure: null, and one log line that says what
// `what` will do without it. A module is never closed: the libraries it brings keep
// threads and callbacks of their own.
void* moduleSymbol(const QString& path, const char* symbol, const QString& what);
