// SPDX-License-Identifier: GPL-3.0-or-later
// The LRC parser on a long file: 5,000 timed lines with some metadata and
// lines holding two tags, the shape of a long live recording.
#include "core/lyrics/Lyrics.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

QString longLrc(int lineCount) {
    QString text = QStringLiteral("[ar:Some Band]\n[ti:A Very Long Song]\n[al:Live]\n[offset:+120]\n");
    for (int i = 0; i < lineCount; ++i) {
        const double seconds = i * 2.37;
        const int minutes = int(seconds / 60);
        const QString stamp = QStringLiteral("[%1:%2]")
                                  .arg(minutes, 2, 10, QLatin1Char('0'))
                                  .arg(seconds - minutes * 60, 5, 'f', 2, QLatin1Char('0'));
        if (i % 50 == 0)
            text += stamp + stamp; // a repeated chorus line
        else
            text += stamp;
        text += QStringLiteral(" line number %1 of the words, sung a little longer than most\n").arg(i);
    }
    return text;
}

void parseLrc5000(benchmark::State& state) {
    const QString text = longLrc(5000);
    for (auto _ : state) {
        QList<LyricLine> lines = Lyrics::parseLRC(text);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(parseLrc5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
