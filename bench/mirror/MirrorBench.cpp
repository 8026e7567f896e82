// SPDX-License-Identifier: GPL-3.0-or-later
// The mirror's cost per camera frame, against the least any program pays to
// show the same picture: a 1280 × 720 stream at 30 frames a second goes
// through a video sink, the frame delivery, the mirror model and the tab's
// mirrored paint; the bare widget paints the same picture at the same size,
// unmirrored, from a QImage it already has, on the same 30-a-second beat of
// the same event loop. Both count the whole process's processor time, so the
// feeding thread is in.
//
// What the tab adds is the frame's way to the screen: it is wrapped, not
// copied, so the one copy is the paint itself.
#include "core/mirror/MirrorModel.h"
#include "core/state/NotchState.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/linux/GeneratedCamera.h"
#include "ui/mirror/MirrorTab.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

const QSize frameSize(1280, 720);
const QSize tabSize(600, 170);

QImage picture(int shade) {
    QImage image(frameSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, frameSize.width(), frameSize.height());
    gradient.setColorAt(0, QColor(40 + shade, 60, 90));
    gradient.setColorAt(1, QColor(200, 150 - shade, 110));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// The baseline: the same picture, clipped to the same rounded corners, drawn
// as smoothly, without the frame's journey and without the mirroring.
class BareWidget final : public QWidget {
public:
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QPainterPath rounded;
        rounded.addRoundedRect(rect(), MirrorTab::cornerRadius, MirrorTab::cornerRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipPath(rounded);
        painter.drawImage(QRectF(rect()), image, MirrorTab::fillSource(image.size(), size()));
    }
};

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Each iteration is one frame: fed by the source's thread, delivered to the
// model and painted by the tab through the event loop, as in the program.
void mirrorTab(benchmark::State& state) {
    GeneratedCamera camera({picture(0), picture(40)});
    MirrorModel mirror(camera);
    MemorySettingsStore settings;
    ManualScheduler clock;
    NotchState notch(settings, clock);
    MirrorTab tab(mirror, notch);
    tab.resize(tabSize);
    tab.show();
    PaintCounter counter;
    tab.installEventFilter(&counter);
    mirror.turnOn();
    while (!mirror.running() || mirror.frame().isNull())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto _ : state) {
        const int before = counter.paints;
        while (counter.paints == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["paints"] = counter.paints;
    mirror.turnOff();
    state.counters["frames fed"] = camera.fed.load();
}
BENCHMARK(mirrorTab)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// The same beat without a camera: a 30-a-second timer in the same event
// loop hands the widget the next picture and asks for a paint. `pictures` 1
// paints one picture again and again, which stays in the processor's cache;
// 2 alternates two, as a camera's fresh frames keep nothing in the cache either.
void bareWidget(benchmark::State& state) {
    BareWidget widget;
    const QImage pictures[] = {picture(0), picture(40)};
    const auto count = std::size_t(state.range(0));
    std::size_t shown = 0;
    widget.image = pictures[0];
    widget.resize(tabSize);
    widget.show();
    PaintCounter counter;
    widget.installEventFilter(&counter);
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1000 / 30);
    QObject::connect(&beat, &QTimer::timeout, &widget, [&] {
        widget.image = pictures[++shown % count];
        widget.update();
    });
    beat.start();
    for (auto _ : state) {
        const int before = counter.paints;
        while (counter.paints == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
BENCHMARK(bareWidget)
    ->ArgName("pictures")
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

} // namespace
