// SPDX-License-Identifier: GPL-3.0-or-later
// The open card's own costs inside the process, on the offscreen platform:
// opening the notch up to the first frame of the opening animation (the
// snapshot of the card and one paint of the root view), and one repaint of
// each ticking view of an open card.
#include "CardForTests.h"
#include "NullServices.h"
#include "core/Models.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "ui/notch/NotchInputs.h"
#include "ui/notch/NotchRootView.h"
#include "ui/open/OpenCard.h"
#include "ui/open/OpenView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

struct Card {
    ManualScheduler clock;
    MemorySettingsStore settings;
    NullServices nulls;
    Models models{nulls.with({.clock = clock, .scheduler = clock, .settings = settings})};
    CardExtras extras{settings, clock};
    NotchRootView root{NotchSources{models.state, models.music, models.lyrics, models.timer, models.keys},
                       clock};
    QImage frame{root.size(), QImage::Format_ARGB32_Premultiplied};

    Card() {
        root.setOpenView(makeOpenCard(extras.parts(models, clock)));
        root.show();
        const QJsonObject record{
            {QStringLiteral("title"), QStringLiteral("Harbour Lights")},
            {QStringLiteral("artist"), QStringLiteral("The Lantern Choir")},
            {QStringLiteral("duration"), 221},
            {QStringLiteral("elapsed"), 40},
            {QStringLiteral("timestamp"), clock.now()},
            {QStringLiteral("playing"), true},
            {QStringLiteral("rate"), 1},
        };
        models.music.receive(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        while (models.music.title().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    void paint() {
        QPainter painter(&frame);
        root.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
};

// From the decision to open to the first frame of the opening shape.
void openToFirstFrame(benchmark::State& state) {
    Card card;
    for (auto _ : state) {
        card.models.state.open();
        card.root.advanceAnimations(1.0 / 60);
        card.paint();
        state.PauseTiming();
        card.models.state.close();
        card.root.finishAnimations();
        state.ResumeTiming();
    }
}
BENCHMARK(openToFirstFrame)->Unit(benchmark::kMillisecond);

// One repaint of the open card on its home tab, as the progress row's refresh causes.
void openCardRepaint(benchmark::State& state) {
    Card card;
    card.models.state.open();
    card.root.finishAnimations();
    for (auto _ : state) {
        card.clock.advance(0.5);
        card.paint();
    }
}
BENCHMARK(openCardRepaint)->Unit(benchmark::kMillisecond);

} // namespace
