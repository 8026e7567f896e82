// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardLockScenes.h"

#include "PictureScenes.h"
#include "core/keyboardlock/KeyboardLock.h"
#include "core/state/NotchState.h"
#include "platform/fake/FakeKeyboardLockPlatform.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "ui/keyboardlock/CleanTab.h"
#include "ui/keyboardlock/CoverView.h"

#include <cstdio>
#include <functional>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace {

// Lab is itself the fake platform, so its services, keyMonitor, covers and processes are the ones
// the lock is built on. Base classes are built before members, which is why &services is ready
// when lock is built.
struct Lab : FakeKeyboardLockPlatform {
    ManualScheduler clock;
    KeyboardLock lock{clock, clock, &services};
    MemorySettingsStore settings;
    NotchState state{settings, clock};

    // Locked for a minute, 18 seconds in, with some keys pressed.
    void lockWithPresses(int presses) {
        lock.lock(60);
        for (int i = 0; i < presses; ++i)
            keyMonitor.send(KeyEventKind::press);
        // The presses all land at time zero, and then 18 of the 60 locked seconds pass.
        clock.advance(18);
    }
};

// margin pads the image on every side, and a black rounded frame sits half a margin out from the
// view. With margin 20 and a 600 by 170 view, the image is 640 by 210 logical (1280 by 420
// pixels), and the frame spans 10 to 630 across and 10 to 200 down.
QImage draw(QWidget& view, QSize size, const QColor& backdrop, int margin) {
    constexpr double ratio = 2;
    view.resize(size);
    QImage image(((size + QSize(2 * margin, 2 * margin)) * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(backdrop);
    QPainter painter(&image);
    if (margin > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(
            QRectF(margin / 2.0, margin / 2.0, size.width() + margin, size.height() + margin), 24, 24);
    }
    view.render(&painter, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

QImage cover(const std::function<void(Lab&)>& setUp) {
    Lab lab;
    // setUp runs before the view is built, so the view starts from the state the scene arranged.
    setUp(lab);
    CoverView view(lab.lock, lab.clock, lab.state);
    return draw(view, QSize(1512, 982), Qt::black, 0);
}

QImage cleanTab(const std::function<void(Lab&)>& setUp) {
    Lab lab;
    setUp(lab);
    CleanTab view(lab.lock, lab.state, lab.clock);
    return draw(view, QSize(600, 170), QColor(140, 152, 186), 20);
}

} // namespace

int writeKeyboardLockScenes(const QDir& out, const QStringList& wanted) {
    const std::vector<PictureScene> scenes{
        {"cover-locked", [] { return cover([](Lab& lab) { lab.lockWithPresses(1); }); }},
        {"cover-unfocused",
         [] {
             return cover([](Lab& lab) {
                 lab.lockWithPresses(0);
                 lab.covers.focusAvailable = false;
                 lab.clock.advance(0.5);
             });
         }},
        {"clean-unlocked", [] { return cleanTab([](Lab&) {}); }},
        {"clean-locked", [] { return cleanTab([](Lab& lab) { lab.lockWithPresses(12); }); }},
        {"clean-problem",
         [] {
             return cleanTab([](Lab& lab) {
                 // Process starts are made to fail before locking, so the tab is drawn after a
                 // lock that could not start its processes.
                 lab.processes.failStarts = true;
                 lab.lock.lock(60);
             });
         }},
    };
    return writePictureScenes(scenes, out, wanted);
}
