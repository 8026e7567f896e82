/*
 * Keeps in-memory doubles for the services a keyboard lock uses: each records in public fields
 * what the code under test asked of it, and test-side methods such as expose(), changeScreens()
 * and post() fire the interface callbacks the way the desktop would. Started children live in a
 * shared record held both by the starter's list and by the returned pipe, so a test can read the
 * writes after the handle is gone. Nothing here acts on its own; every event comes from a test
 * call.
 */
#pragma once

#include "platform/ActiveWindow.h"
#include "platform/DisplayInhibitor.h"
#include "platform/KeyCovers.h"
#include "platform/KeyMonitor.h"
#include "platform/ProcessStarter.h"
#include "platform/SessionEvents.h"

#include <memory>
#include <optional>
#include <vector>

#include <QByteArrayList>

// In-memory doubles for everything a keyboard lock touches.

// Records the lines written to each started child; can be told to fail.
class FakeProcessStarter final : public ProcessStarter {
public:
    struct Child {
        QString program;
        QStringList arguments;
        QByteArrayList writes;
        bool inputClosed = false;
    };

    // With failStarts set, nothing is recorded and the caller gets nullptr; otherwise the child is
    // appended, so last() is the most recent start.
    std::unique_ptr<PipedProcess> start(const QString& program, const QStringList& arguments) override {
        if (failStarts)
            return nullptr;
        auto child = std::make_shared<Child>(Child{program, arguments, {}, false});
        children.push_back(child);
        return std::make_unique<Pipe>(child);
    }

    std::shared_ptr<Child> last() const { return children.empty() ? nullptr : children.back(); }

    bool failStarts = false;
    std::vector<std::shared_ptr<Child>> children;

private:
    class Pipe final : public PipedProcess {
    public:
        explicit Pipe(std::shared_ptr<Child> child) : m_child(std::move(child)) {}
        void write(const QByteArray& bytes) override {
            // Bytes written after closeInput() are dropped, so writes holds only what the child
            // could still read.
            if (!m_child->inputClosed)
                m_child->writes.append(bytes);
        }
        void closeInput() override { m_child->inputClosed = true; }

    private:
        std::shared_ptr<Child> m_child;
    };
};

class FakeKeyCovers final : public KeyCovers {
public:
    std::vector<QRect> screenFrames() const override { return frames; }
    void show() override {
        shown = true;
        ++showCount;
    }
    void hide() override { shown = false; }
    // Every attempt is counted, failed ones too; focus is granted only while the cover is shown
    // and focusAvailable is set.
    bool takeFocus() override {
        ++focusTakes;
        return shown && focusAvailable;
    }

    // The main cover appears on screen.
    void expose() {
        if (onShown)
            onShown();
    }

    // Changes the screens and tells the owner, as the desktop would.
    void changeScreens(std::vector<QRect> newFrames) {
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
};

class FakeDisplayInhibitor final : public DisplayInhibitor {
public:
    void hold(const QString& why) override {
        held = true;
        reason = why;
    }
    void release() override { held = false; }

    bool held = false;
    QString reason;
};

class FakeActiveWindow final : public ActiveWindow {
public:
    std::optional<std::uintptr_t> current() const override { return window; }
    // Each call is logged in order, repeats included, and becomes current(), so current() reads
    // the last activated id.
    void activate(std::uintptr_t id) override {
        activated.push_back(id);
        window = id;
    }

    std::optional<std::uintptr_t> window;
    std::vector<std::uintptr_t> activated;
};
