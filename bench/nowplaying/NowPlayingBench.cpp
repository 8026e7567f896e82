// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of a new cover on the reader thread: base64, image decoding and the
// album colour. None of this runs on the main thread; there the model only
// assigns the finished values.

#include "core/nowplaying/AccentColor.h"
#include "core/nowplaying/BridgeReader.h"
#include "core/nowplaying/NowPlaying.h"
#include "platform/fake/ManualScheduler.h"

#include <ctime>
#include <random>
#include <string>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// A photo-like cover: smooth colour gradients with some grain, so the encoders
// produce files of a realistic size.
QImage cover(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    std::mt19937 random(side);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int r = 40 + 180 * x / side + grain(random);
            const int g = 60 + 100 * y / side + grain(random);
            const int b = 200 - 150 * (x + y) / (2 * side) + grain(random);
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

struct Sample {
    const char* name;
    QByteArray base64;
};

const Sample& sample(int which) {
    static const Sample samples[] = {
        {"jpeg 3000x3000", encoded(cover(3000), "JPEG").toBase64()},
        {"png 600x600", encoded(cover(600), "PNG").toBase64()},
    };
    return samples[which];
}

void decodeAndTint(benchmark::State& state) {
    const Sample& input = sample(static_cast<int>(state.range(0)));
    state.SetLabel(input.name);
    for (auto _ : state) {
        const QImage image = BridgeReader::decodeArtwork(input.base64);
        benchmark::DoNotOptimize(accentColor(image));
    }
}
BENCHMARK(decodeAndTint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The album colour of the decoded cover, as the reader computes it.
void tint(benchmark::State& state) {
    const Sample& input = sample(static_cast<int>(state.range(0)));
    state.SetLabel(input.name);
    const QImage image = BridgeReader::decodeArtwork(input.base64);
    for (auto _ : state)
        benchmark::DoNotOptimize(accentColor(image));
}
BENCHMARK(tint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The album colour of a full-size 3000-pixel picture, for comparison: what
// the reader would pay without decoding covers at display size.
void tintFullSize(benchmark::State& state) {
    const QImage image = cover(3000).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        benchmark::DoNotOptimize(accentColor(image));
}
BENCHMARK(tintFullSize)->Unit(benchmark::kMillisecond);

// Song changes, each a whole record line with its cover, reaching the reader before one record is
// taken: JSON, base64, decoding and colour for the one handed on. With one change that is the cost
// of a record; with a hundred, what a flood costs the reader thread per hundred records written.
void consumeRecords(benchmark::State& state) {
    const Sample& input = sample(static_cast<int>(state.range(0)));
    const int changes = static_cast<int>(state.range(1));
    state.SetLabel(std::string(input.name) + " x" + std::to_string(changes));
    QByteArray lines;
    for (int song = 1; song <= changes; ++song) {
        const QByteArray title = "Song " + QByteArray::number(song);
        lines += R"({"title":")" + title + R"(","artKey":")" + title + R"(","playing":1,"art":")" +
                 input.base64 + "\"}\n";
    }
    BridgeReader reader;
    for (auto _ : state) {
        reader.consume(lines);
        benchmark::DoNotOptimize(reader.takeRecord());
    }
}
BENCHMARK(consumeRecords)->ArgsProduct({{0, 1}, {1, 100}})->Unit(benchmark::kMillisecond);

double mainThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What a record with a new cover costs the main thread: handing the bytes on
// and applying the finished record. Counted as this thread's processor time,
// so the time spent waiting for the reader thread is left out.
void mainThreadPerCover(benchmark::State& state) {
    const Sample& input = sample(static_cast<int>(state.range(0)));
    state.SetLabel(input.name);
    ManualScheduler time;
    NowPlaying model(time, time);
    int applied = 0;
    QObject::connect(&model, &NowPlaying::positionChanged, [&applied] { ++applied; });
    int song = 0;
    for (auto _ : state) {
        // A new title each time, so every record is a new song with a new cover.
        const QByteArray line = R"({"title":"Song )" + QByteArray::number(++song) +
                                R"(","playing":1,"art":")" + input.base64 + "\"}\n";
        const int target = applied + 1;
        const double start = mainThreadSeconds();
        model.receive(line);
        while (applied < target)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(mainThreadSeconds() - start);
    }
    state.counters["artworkWidth"] = model.artwork().width();
}
// Manual time is tiny next to the wall time of a decode, so the iteration count is fixed.
BENCHMARK(mainThreadPerCover)->Arg(0)->Arg(1)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

} // namespace
