// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One line of a song's words.
struct LyricLine {
    int id = 0;      // position in the list
    double time = 0; // start in the song, seconds; 0 for untimed lines
    QString text;    // may be empty (an instrumental gap)

    friend bool operator==(const LyricLine&, const LyricLine&) = default;
};
