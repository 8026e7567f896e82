// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/control/NotchControl.h"

#include "NullServices.h"
#include "core/Models.h"
#include "platform/fake/FakeKeyboardLockPlatform.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Tests NotchControl, which turns outside requests into changes on the card state, music, timer
// and keyboard-lock models, and reports a status back. The fixture derives from
// FakeKeyboardLockPlatform, so that platform's services and processes back the keyboard lock. One
// ManualScheduler serves as both clock and scheduler, so expiries happen only when a test advances
// it. Refused requests are checked against a Snapshot of status, peek and pin. The coalescing
// tests run the same requests on a control that defers its work through coalesceOn and on one that
// acts at once, then compare the results.
class NotchControlTest : public ::testing::Test, public FakeKeyboardLockPlatform {
protected:
    // Everything a refused request must leave as it was.
    struct Snapshot {
        ControlStatus status;
        std::optional<Peek> peek;
        // The token is compared too, so a refused call that bumps it without changing the peek
        // still fails the check.
        int peekToken = 0;
        bool pinned = false;
        // Defaulted equality compares all four members, so any one changing is caught.
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    Snapshot snapshot() const {
        return {control.status(), models.state.peek(), models.state.peekToken(), models.state.pinned()};
    }

    // Advancing this single object moves the clock and runs the scheduled expiries together.
    ManualScheduler time;
    MemorySettingsStore settings;
    NullServices nulls;
    // Unlike Immediate below, these models get the fake platform's services as their keyboard
    // lock.
    Models models{
        nulls.with({.clock = time, .scheduler = time, .settings = settings, .keyboardLock = &services})};
    // Members initialise in declaration order, so time, settings and models exist before control
    // takes them.
    NotchControl control{{models.state, models.music, models.timer, models.keys}, time};
};

TEST_F(NotchControlTest, OpenedFromOutsideTheCardStaysOpenUntilClosed) {
    // An empty ControlResult means success, so EXPECT_FALSE checks that the call worked.
    EXPECT_FALSE(control.open(QStringLiteral("lyrics")));
    EXPECT_TRUE(models.state.isOpen());
    EXPECT_EQ(models.state.tab(), Tab::lyrics);
    EXPECT_TRUE(models.state.heldOpen());

    // The status menu's own four-second pin ending does not let go of the card.
    models.state.setPinned(false);
    time.advance(3600);
    EXPECT_TRUE(models.state.pinned());
    EXPECT_TRUE(models.state.isOpen());

    // Closing releases the hold and the pin together.
    EXPECT_FALSE(control.close());
    EXPECT_FALSE(models.state.isOpen());
    EXPECT_FALSE(models.state.heldOpen());
    EXPECT_FALSE(models.state.pinned());

    // Without a tab the card opens where it was.
    models.state.setTab(Tab::notes);
    // An empty tab argument keeps the current tab.
    EXPECT_FALSE(control.open({}));
    EXPECT_EQ(models.state.tab(), Tab::notes);
}

TEST_F(NotchControlTest, ToggleClosesOnlyWhereItIsOpen) {
    struct Case {
        const char* name;
        bool openBefore;
        Tab tabBefore;
        const char* argument;
        bool openAfter;
        Tab tabAfter;
    };
    // A toggle closes the card only when it is open on the named tab, or when no tab is named;
    // open on another tab, it switches. The last row's Tab::home is never checked, because
    // tabAfter is compared only while open.
    const Case cases[] = {
        {"closed opens on the tab", false, Tab::home, "timer", true, Tab::timer},
        {"closed opens where it was", false, Tab::notes, "", true, Tab::notes},
        {"open there closes", true, Tab::timer, "timer", false, Tab::timer},
        {"open elsewhere switches", true, Tab::home, "timer", true, Tab::timer},
        {"open without a tab closes", true, Tab::stats, "", false, Tab::home},
    };
    for (const Case& c : cases) {
        // Every row starts closed before its tab is set, so no row inherits state from the one
        // before.
        models.state.close();
        models.state.setTab(c.tabBefore);
        if (c.openBefore)
            models.state.open();
        EXPECT_FALSE(control.toggle(QString::fromUtf8(c.argument))) << c.name;
        EXPECT_EQ(models.state.isOpen(), c.openAfter) << c.name;
        // heldOpen is expected to follow isOpen in every row.
        EXPECT_EQ(models.state.heldOpen(), c.openAfter) << c.name;
        if (c.openAfter) {
            EXPECT_EQ(models.state.tab(), c.tabAfter) << c.name;
        }
    }
}

TEST_F(NotchControlTest, BadArgumentsGetTheirReasonAndChangeNothing) {
    // knownSymbols limits the accepted symbols to these two, and the error lists them in sorted
    // order.
    control.knownSymbols = {QStringLiteral("checkmark"), QStringLiteral("bell.fill")};
    // A running timer with 10 seconds gone gives the snapshot a state that a wrongly accepted
    // startTimer would change.
    models.timer.start(600);
    time.advance(10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // A lone high surrogate at the end makes the string invalid UTF-16.
    QString surrogate = QStringLiteral("Build ");
    surrogate.append(QChar(0xD800));

    struct Case {
        const char* name;
        std::function<ControlResult()> call;
        const char* message;
    };
    // Rows with a null message only check that some message exists. The ranges are 1 to 86400
    // seconds for a timer and 1 to 300 for a lock. NaN and infinity are refused like numbers out
    // of range, and 201 characters is one over the limit. "Lyrics" is unknown, so tab names must
    // match exactly.
    const Case cases[] = {
        {"unknown tab", [&] { return control.open(QStringLiteral("music")); },
         "there is no tab \"music\"; the tabs are home, lyrics, timer, notes, clean, stats, mirror, "
         "settings"},
        {"unknown tab on toggle", [&] { return control.toggle(QStringLiteral("Lyrics")); }, nullptr},
        {"negative timer", [&] { return control.startTimer(-5); },
         "a timer must be between 1 and 86400 seconds, not -5"},
        {"absurd timer", [&] { return control.startTimer(1e12); }, nullptr},
        {"timer of nothing", [&] { return control.startTimer(nan); }, nullptr},
        {"endless timer", [&] { return control.startTimer(infinity); }, nullptr},
        {"lock too long", [&] { return control.lockKeyboard(600); },
         "a keyboard lock must be between 1 and 300 seconds, not 600"},
        {"lock negative", [&] { return control.lockKeyboard(-1); }, nullptr},
        {"peek too long", [&] { return control.showPeek({}, QStringLiteral("Hi"), 3600); }, nullptr},
        {"peek of no time", [&] { return control.showPeek({}, QStringLiteral("Hi"), 0); }, nullptr},
        {"empty text", [&] { return control.showPeek({}, QStringLiteral(" \n\t "), 3); },
         "the text is empty"},
        {"over-long text", [&] { return control.showPeek({}, QString(201, u'x'), 3); },
         "the text is over 200 characters long; a peek shows at most 200"},
        {"broken text", [&] { return control.showPeek({}, surrogate, 3); }, "the text is not valid Unicode"},
        {"control characters", [&] { return control.showPeek({}, QStringLiteral("a\u001b[2Jb"), 3); },
         "the text contains control characters"},
        {"unknown symbol",
         [&] { return control.showPeek(QStringLiteral("rocket"), QStringLiteral("Hi"), 3); },
         "there is no symbol \"rocket\"; the symbols are bell.fill, checkmark"},
        {"malformed symbol",
         [&] { return control.showPeek(QStringLiteral("../x"), QStringLiteral("Hi"), 3); }, nullptr},
    };
    // Each call must return an invalidArgument error with a message, and leave the snapshot as it
    // was.
    for (const Case& c : cases) {
        const Snapshot before = snapshot();
        const ControlResult result = c.call();
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->kind, ControlError::Kind::invalidArgument) << c.name;
        EXPECT_FALSE(result->message.isEmpty()) << c.name;
        if (c.message) {
            EXPECT_EQ(result->message, QString::fromUtf8(c.message)) << c.name;
        }
        EXPECT_TRUE(snapshot() == before) << c.name;
    }
    // After all the rows, the original 600-second timer is still there and the keyboard is still
    // unlocked.
    EXPECT_EQ(models.timer.total(), 600);
    EXPECT_FALSE(models.keys.isLocked());
}

TEST_F(NotchControlTest, AMessagePeekIsOneLineOfPlainTextUnderTheUsualRules) {
    bool shown = false;
    // The out-parameter says whether the peek was actually shown, which is separate from success.
    EXPECT_FALSE(
        control.showPeek(QStringLiteral("checkmark"), QStringLiteral("Build <b>done</b>\n  now"), 3, &shown));
    EXPECT_TRUE(shown);
    // Markup is kept as literal text, while the newline and the spaces after it collapse to one
    // space.
    EXPECT_EQ(models.state.peek(),
              Peek::message(QStringLiteral("Build <b>done</b> now"), QStringLiteral("checkmark")));
    EXPECT_TRUE(models.state.peek()->isRow());
    // A 3-second peek is still present at 2.9 seconds and gone at 3.1.
    time.advance(2.9);
    EXPECT_TRUE(models.state.peek().has_value());
    time.advance(0.2);
    EXPECT_FALSE(models.state.peek().has_value());

    // No symbol named: a bell.
    EXPECT_FALSE(control.showPeek({}, QStringLiteral("Hi"), 1));
    // Leaving out the symbol picks bell.fill.
    EXPECT_EQ(models.state.peek(), Peek::message(QStringLiteral("Hi"), QStringLiteral("bell.fill")));

    // Quiet while a full-screen window is active, and never over the open card.
    models.state.setQuiet(true);
    // With quiet mode on, and again with the card open, the call still succeeds but reports shown
    // as false.
    EXPECT_FALSE(control.showPeek({}, QStringLiteral("Hidden"), 3, &shown));
    EXPECT_FALSE(shown);
    models.state.setQuiet(false);
    models.state.open();
    EXPECT_FALSE(control.showPeek({}, QStringLiteral("Hidden"), 3, &shown));
    EXPECT_FALSE(shown);
    models.state.close();
    // Closing the card does not bring back the peek that was held back.
    EXPECT_FALSE(models.state.peek().has_value());
}

TEST_F(NotchControlTest, DirectionMarksAreDroppedFromAMessage) {
    // Shown as sent, "invoice\u202efdp.exe" would read "invoiceexe.pdf".
    EXPECT_FALSE(control.showPeek({}, QStringLiteral("invoice\u202efdp.exe \u2067x\u2069\u200f"), 3));
    // With the marks removed, the letters stay in the order they were sent, and no space is left
    // after x.
    EXPECT_EQ(std::get<Peek::Message>(models.state.peek()->payload).text, QStringLiteral("invoicefdp.exe x"));
    // Text made only of such marks becomes empty and gets the empty-text error.
    EXPECT_EQ(control.showPeek({}, QStringLiteral("\u202e\u202c"), 3)->message,
              QStringLiteral("the text is empty"));
}

// A script may send ten megabytes where a peek shows two hundred characters. Only the pages
// that hold the first of them can be read here: looking any further ends the test.
TEST_F(NotchControlTest, AHugeTextIsReadOnlyAsFarAsAPeekCanShow) {
    // Maps 10 MB and fills only the first two pages with x. The rest is made unreadable, so any
    // read past those pages ends the process.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = 10 * 1024 * 1024;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* characters = static_cast<char16_t*>(memory);
    std::fill(characters, characters + 2 * page / sizeof(char16_t), u'x');
    ASSERT_EQ(mprotect(static_cast<char*>(memory) + 2 * page, size - 2 * page, PROT_NONE), 0);
    // fromRawData wraps the memory without copying it, so the QString's characters are the guarded
    // pages themselves.
    const QString text = QString::fromRawData(reinterpret_cast<const QChar*>(characters),
                                              static_cast<qsizetype>(size / sizeof(char16_t)));

    const Snapshot before = snapshot();
    // The test passes only if the length is refused without scanning the whole text.
    const ControlResult result = control.showPeek({}, text, 3);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->message,
              QStringLiteral("the text is over 200 characters long; a peek shows at most 200"));
    EXPECT_TRUE(snapshot() == before);
    munmap(memory, size);
}

TEST_F(NotchControlTest, AFloodOfPeeksKeepsOnlyTheNewestAndOneExpiry) {
    // The count is taken before the flood, so the check covers only the tasks this test adds.
    const std::size_t pendingBefore = time.pendingCount();
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(control.showPeek({}, QStringLiteral("Peek %1").arg(i), 3));
    EXPECT_EQ(models.state.peek(), Peek::message(QStringLiteral("Peek 999"), QStringLiteral("bell.fill")));
    // A thousand peeks leave one scheduled expiry, not a thousand.
    EXPECT_EQ(time.pendingCount(), pendingBefore + 1);
    // Three seconds after the last peek, it expires.
    time.advance(3);
    EXPECT_FALSE(models.state.peek().has_value());
}

TEST_F(NotchControlTest, TimerFocusAndLockReachTheirModels) {
    // 1500 seconds minus 100 elapsed leaves 1400.
    EXPECT_FALSE(control.startTimer(1500));
    EXPECT_EQ(control.status().timerState, QStringLiteral("running"));
    time.advance(100);
    EXPECT_DOUBLE_EQ(control.status().timerRemaining, 1400);
    // Starting focus while a plain timer runs replaces that timer, and the label names round 1.
    EXPECT_FALSE(control.startFocus());
    EXPECT_EQ(control.status().focusLabel, QStringLiteral("Focus, round 1"));
    EXPECT_FALSE(control.stopTimer());
    EXPECT_EQ(control.status().timerState, QStringLiteral("idle"));
    // Stopping when idle still returns success.
    EXPECT_FALSE(control.stopTimer()) << "stopping no timer is no error";

    EXPECT_FALSE(control.lockKeyboard(120));
    EXPECT_TRUE(control.status().keyboardLocked);
    EXPECT_DOUBLE_EQ(control.status().keyboardLockRemaining, 120);
    // A second lock while already locked is refused with failed, not with invalidArgument.
    const ControlResult again = control.lockKeyboard(60);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, ControlError::Kind::failed);
    models.keys.unlock();

    // A helper that cannot start: the lock's own problem comes back.
    processes.failStarts = true;
    const ControlResult refused = control.lockKeyboard(60);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, ControlError::Kind::failed);
    // The error message is the lock model's own problem text.
    EXPECT_EQ(refused->message, models.keys.problem());
    EXPECT_FALSE(models.keys.isLocked());
}

TEST_F(NotchControlTest, OnlyRealChangesAreAnnounced) {
    int announced = 0;
    // Counts each statusChanged signal the control emits.
    QObject::connect(&control, &NotchControl::statusChanged, [&] { ++announced; });
    const ControlStatus before = control.status();
    control.startTimer(60);
    EXPECT_GT(announced, 0);
    time.advance(5);
    // changedProperties returns the capitalised keys whose values differ between two statuses. The
    // remaining time moved by 5 seconds but is not among them.
    const QVariantMap changed = NotchControl::changedProperties(before, control.status());
    EXPECT_EQ(changed, (QVariantMap{{QStringLiteral("TimerState"), QStringLiteral("running")}}))
        << "the remaining time moves every moment and is read, not announced";
    // Identical statuses give an empty map.
    EXPECT_TRUE(NotchControl::changedProperties(control.status(), control.status()).isEmpty());
}

// The same requests carried out one by one, as the interface did before it coalesced them.
struct Immediate {
    ManualScheduler time;
    MemorySettingsStore settings;
    NullServices nulls;
    // These models get no keyboard-lock service, and this control is never given coalesceOn, so
    // each request takes effect when called.
    Models models{nulls.with({.clock = time, .scheduler = time, .settings = settings})};
    NotchControl control{{models.state, models.music, models.timer, models.keys}, time};
};

using Request = std::function<ControlResult(NotchControl&)>;

// Joins the fields compared between the two controls into one string, so a mismatch prints all of
// them. The two-argument arg fills %2 and %3 at once.
std::string described(const ControlStatus& status) {
    return QStringLiteral("open %1 on %2, timer %3 %4 %5")
        .arg(status.isOpen)
        .arg(status.tab, status.timerState)
        .arg(status.timerRemaining)
        .arg(status.focusLabel)
        .toStdString();
}

// Each helper returns a request that can run on either control; tab names are given as Latin-1 C
// strings.
Request openOn(const char* tab) {
    return [tab](NotchControl& c) { return c.open(QString::fromLatin1(tab)); };
}
Request toggleOn(const char* tab) {
    return [tab](NotchControl& c) { return c.toggle(QString::fromLatin1(tab)); };
}
const Request closing = [](NotchControl& c) { return c.close(); };
const Request stopping = [](NotchControl& c) { return c.stopTimer(); };
const Request focusing = [](NotchControl& c) { return c.startFocus(); };
Request timerOf(double seconds) {
    return [seconds](NotchControl& c) { return c.startTimer(seconds); };
}

TEST_F(NotchControlTest, CoalescedRequestsAddUpToWhatTheyDoOneByOne) {
    // Each case is a sequence of requests. It passes when both controls end with the same status
    // and the same hold state.
    const struct {
        const char* name;
        std::vector<Request> requests;
    } cases[] = {
        {"open then close", {openOn("lyrics"), closing}},
        {"close then open", {closing, openOn("timer")}},
        {"toggles on one tab", {toggleOn("timer"), toggleOn("timer"), toggleOn("timer")}},
        {"toggle to another tab", {openOn("lyrics"), toggleOn("timer")}},
        {"toggle without a tab closes what open opened", {openOn("stats"), toggleOn("")}},
        {"open without a tab keeps the planned one", {openOn("notes"), closing, openOn("")}},
        {"a wrong tab changes nothing", {openOn("lyrics"), openOn("music"), toggleOn("Lyrics")}},
        {"timer then stop", {timerOf(90), stopping}},
        {"stop then timer", {stopping, timerOf(90)}},
        {"focus then timer", {focusing, timerOf(30)}},
        {"a timer out of range changes nothing", {timerOf(90), timerOf(-5)}},
        {"open, close, open elsewhere, close", {openOn("notes"), closing, openOn("stats"), closing}},
        {"mixed",
         {openOn("timer"), closing, toggleOn("lyrics"), timerOf(90), stopping, toggleOn("lyrics"),
          timerOf(45)}},
    };
    for (const auto& c : cases) {
        // Each case runs twice, with rememberTab off and then on.
        for (const bool rememberTab : {false, true}) {
            Immediate reference;
            reference.models.state.setRememberTab(rememberTab);
            // The coalesced control gets its own scheduler, settings and models, separate from the
            // fixture's and from reference's.
            ManualScheduler time;
            MemorySettingsStore settings;
            NullServices nulls;
            Models coalescedModels{nulls.with({.clock = time, .scheduler = time, .settings = settings})};
            NotchControl coalesced{
                {coalescedModels.state, coalescedModels.music, coalescedModels.timer, coalescedModels.keys},
                time};
            // From here on, this control's effects wait as tasks on this scheduler, while each
            // call still returns its result at once.
            coalesced.coalesceOn(time);
            coalescedModels.state.setRememberTab(rememberTab);
            for (const Request& request : c.requests) {
                const ControlResult expected = request(reference.control);
                const ControlResult got = request(coalesced);
                // For every call, both controls must agree on whether it was an error.
                EXPECT_EQ(got.has_value(), expected.has_value()) << c.name;
            }
            // Runs the deferred work before the two end states are compared.
            time.runDueTasks();
            EXPECT_EQ(described(coalesced.status()), described(reference.control.status()))
                << c.name << (rememberTab ? ", keeping the last tab" : "");
            EXPECT_EQ(coalescedModels.state.heldOpen(), reference.models.state.heldOpen()) << c.name;
        }
    }
}

TEST_F(NotchControlTest, ABurstOfRequestsReachesTheModelsAsItsLastEffect) {
    control.coalesceOn(time);
    std::vector<std::pair<bool, Tab>> cardsShown;
    // Records each change of openness together with the tab at that moment.
    QObject::connect(&models.state, &NotchState::isOpenChanged,
                     [&] { cardsShown.emplace_back(models.state.isOpen(), models.state.tab()); });
    std::vector<double> timersStarted;
    QObject::connect(&models.timer, &TimerModel::changed, [&] {
        if (models.timer.isRunning())
            timersStarted.push_back(models.timer.total());
    });
    const std::vector<Request> mix{openOn("timer"), closing, toggleOn("lyrics"), timerOf(90), stopping};
    // The 10,000 requests cycle through the five in mix, so the last one, index 9999, is stopping
    // (9999 mod 5 = 4).
    for (int i = 0; i < 10'000; ++i)
        ASSERT_FALSE(mix[i % mix.size()](control));
    EXPECT_TRUE(cardsShown.empty()) << "nothing is carried out during the burst";
    time.runDueTasks();
    // The last round opens, closes and then toggles lyrics, so the net effect is one opening on
    // lyrics.
    EXPECT_EQ(cardsShown, (std::vector<std::pair<bool, Tab>>{{true, Tab::lyrics}}));
    EXPECT_EQ(control.status().timerState, QStringLiteral("idle"));
    // No timer ever starts, because the burst ends on a stop.
    EXPECT_TRUE(timersStarted.empty()) << "the last timer request stops the timer none of them started";
}

TEST_F(NotchControlTest, PendingRequestsSettleBeforeRequestsThatDependOnThem) {
    control.coalesceOn(time);
    // A peek is not shown over the card the request before it opened.
    ASSERT_FALSE(control.open(QStringLiteral("lyrics")));
    // Starting true makes the later false prove that the call wrote it.
    bool shown = true;
    // The pending open settles first, so the card counts as open and the peek is held back.
    EXPECT_FALSE(control.showPeek({}, QStringLiteral("Hidden"), 3, &shown));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(models.state.isOpen());

    ASSERT_FALSE(control.close());
    ASSERT_FALSE(control.startTimer(60));
    // settle applies the pending close and timer without the scheduler running its tasks.
    control.settle();
    EXPECT_FALSE(models.state.isOpen());
    EXPECT_EQ(control.status().timerState, QStringLiteral("running"));
}

} // namespace
