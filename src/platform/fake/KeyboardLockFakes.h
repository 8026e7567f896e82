// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ActiveWindow.h"
#include "platform/DisplayInhibitor.h"
#include "platform/KeyCovers.h"
#include "platform/KeyMonitor.h"
#include "platform/SessionEvents.h"
#include "platform/fake/FakeProcessStarter.h"

#include <memory>
#include <optional>
#include <vector>

#include <QByteArrayList>

// In-memory doubles for everything a keyboard lock touches.

class FakeKeyCovers final : public KeyCovers {
public:
    std::vector<QRect> screenFrames() const override { return frames; }
    void show() override {
        // Each show() counts, even when already shown, so showCount tells how many times the owner
        // asked.
        shown = true;
        ++showCount;
    }
    void hide() override { shown = false; }
    bool takeFocus() override {
        ++focusTakes;
        // Returns false while hidden, whatever focusAvailable says; focusTakes counts the attempt
        // either way.
        return shown && focusAvailable;
    }

    // The main cover appears on screen.
    void expose() {
        if (onShown)
            onShown();
    }

    // Changes the screens and tells the owner, as the desktop would.
    void changeScreens(std::vector<QRect> newFrames) {
        // The frames are replaced before onScreensChanged runs, so a handler that calls
        // screenFrames() reads the new list.
        frames = std::move(newFrames);
        if (onScreensChanged)
            onScreensChanged();
    }

    std::vector<QRect> frames{QRect(0, 0, 1512, 982)};
    bool shown = false;
    bool focusAvailable = true;
    int showCount = 0;
    int focusTakes = 0;
};

class FakeKeyMonitor final : public KeyMonitor {
public:
    void install(Handler newHandler) override { handler = std::move(newHandler); }
    // After remove() the handler is empty, and send() then reports every event as not dropped
    // without calling anything.
    void remove() override { handler = nullptr; }

    // Feeds one event through the installed handler; returns whether it was dropped.
    bool send(KeyEventKind kind, bool autoRepeat = false) { return handler && handler(kind, autoRepeat); }

    Handler handler;
};

class FakeSessionEvents final : public SessionEvents {
public:
    void post(SessionEvent event) {
        if (onEvent)
            onEvent(event);
    }
    // Calls onResume only when the owner has set it; with no listener the resume is lost.
    void resume() {
        if (onResume)
            onResume();
    }
};

class FakeDisplayInhibitor final : public DisplayInhibitor {
public:
    void hold(const QString& why) override {
        held = true;
        // Each hold() overwrites reason; release() leaves the last reason in place, so it can
        // still be checked afterwards.
        reason = why;
    }
    void release() override { held = false; }

    bool held = false;
    QString reason;
};

class FakeActiveWindow final : public ActiveWindow {
public:
    std::optional<std::uintptr_t> current() const override { return window; }
    // Records the id before making it current, so activated lists every request in order,
    // duplicates kept.
    void activate(std::uintptr_t id) override {
        activated.push_back(id);
        window = id;
    }

    std::optional<std::uintptr_t> window;
    std::vector<std::uintptr_t> activated;
};
