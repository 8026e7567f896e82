// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the LRC parser: any bytes, read as UTF-8, must parse
// without a crash into lines that are numbered in order and sorted by time.
#include "core/lyrics/Lyrics.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<LyricLine> lines = Lyrics::parseLRC(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].id != i || !std::isfinite(lines[i].time))
            std::abort();
        if (i > 0 && lines[i - 1].time > lines[i].time)
            std::abort();
    }
    return 0;
}
