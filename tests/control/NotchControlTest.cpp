#include "core/control/NotchControl.h"

#include "core/Models.h"
#include "platform/fake/FakeKeyLockPlatform.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

class NotchControlTest : public ::testing::Test, public FakeKeyLockPlatform {
protected:
    // Everything a refused request must leave as it was.
    struct Snapshot {
        ControlStatus status;
        std::optional<Peek> peek;
        int peekToken = 0;
        bool pinned = false;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    Snapshot snapshot() const {
        return {control.status(), models.state.peek(), models.state.peekToken(), models.state.pinned()};
    }

    ManualScheduler time;
    MemorySettingsStore settings;
    Models models{
        ModelServices{.clock = time, .scheduler = time, .settings = settings, .keyLock = &services}};
    NotchControl control{{models.state, models.music, models.timer, models.keys}, time};
};

TEST_F(NotchControlTest, OpenedFromOutsideTheCardStaysOpenUntilClosed) {
    EXPECT_FALSE(control.open(QStringLiteral("lyrics")));
    EXPECT_TRUE(models.state.isOpen());
    EXPECT_EQ(models.state.tab(), Tab::lyrics);
    EXPECT_TRUE(models.state.heldOpen());

    // The status menu's own four-second pin ending does not let go of the card.
    models.state.setPinned(false);
    time.advance(3600);
    EXPECT_TRUE(models.state.pinned());
    EXPECT_TRUE(models.state.isOpen());

    EXPECT_FALSE(control.close());
    EXPECT_FALSE(models.state.isOpen());
    EXPECT_FALSE(models.state.heldOpen());
    EXPECT_FALSE(models.state.pinned());

    // Without a tab the card opens where it was.
    models.state.setTab(Tab::notes);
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
    const Case cases[] = {
        {"closed opens on the tab", false, Tab::home, "timer", true, Tab::timer},
        {"closed opens where it was", false, Tab::notes, "", true, Tab::notes},
        {"open there closes", true, Tab::timer, "timer", false, Tab::timer},
        {"open elsewhere switches", true, Tab::home, "timer", true, Tab::timer},
        {"open without a tab closes", true, Tab::stats, "", false, Tab::home},
    };
    for (const Case& c : cases) {
        models.state.close();
        models.state.setTab(c.tabBefore);
        if (c.openBefore)
            models.state.open();
        EXPECT_FALSE(control.toggle(QString::fromUtf8(c.argument))) << c.name;
        EXPECT_EQ(models.state.isOpen(), c.openAfter) << c.name;
        EXPECT_EQ(models.state.heldOpen(), c.openAfter) << c.name;
        if (c.openAfter) {
            EXPECT_EQ(models.state.tab(), c.tabAfter) << c.name;
        }
    }
}

TEST_F(NotchControlTest, BadArgumentsGetTheirReasonAndChangeNothing) {
    control.knownSymbol = [](const QString& name) { return name == u"checkmark" || name == u"bell.fill"; };
    models.timer.start(600);
    time.advance(10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QString surrogate = QStringLiteral("Build ");
    surrogate.append(QChar(0xD800));

    struct Case {
        const char* name;
        std::function<ControlResult()> call;
        const char* message;
    };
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
         "the text is 201 characters long; a peek shows at most 200"},
        {"broken text", [&] { return control.showPeek({}, surrogate, 3); }, "the text is not valid Unicode"},
        {"control characters", [&] { return control.showPeek({}, QStringLiteral("a\u001b[2Jb"), 3); },
         "the text contains control characters"},
        {"unknown symbol",
         [&] { return control.showPeek(QStringLiteral("rocket"), QStringLiteral("Hi"), 3); },
         "there is no symbol \"rocket\""},
        {"malformed symbol",
         [&] { return control.showPeek(QStringLiteral("../x"), QStringLiteral("Hi"), 3); }, nullptr},
    };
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
    EXPECT_EQ(models.timer.total(), 600);
    EXPECT_FALSE(models.keys.isLocked());
}

TEST_F(NotchControlTest, AMessagePeekIsOneLineOfPlainTextUnderTheUsualRules) {
    bool shown = false;
    EXPECT_FALSE(
        control.showPeek(QStringLiteral("checkmark"), QStringLiteral("Build <b>done</b>\n  now"), 3, &shown));
    EXPECT_TRUE(shown);
    EXPECT_EQ(models.state.peek(),
              Peek::message(QStringLiteral("Build <b>done</b> now"), QStringLiteral("checkmark")));
    EXPECT_TRUE(models.state.peek()->isRow());
    time.advance(2.9);
    EXPECT_TRUE(models.state.peek().has_value());
    time.advance(0.2);
    EXPECT_FALSE(models.state.peek().has_value());

    // No symbol named: a bell.
    EXPECT_FALSE(control.showPeek({}, QStringLiteral("Hi"), 1));
    EXPECT_EQ(models.state.peek(), Peek::message(QStringLiteral("Hi"), QStringLiteral("bell.fill")));

    // Quiet while a full-screen window is active, and never over the open card.
    models.state.setQuiet(true);
    EXPECT_FALSE(control.showPeek({}, QStringLiteral("Hidden"), 3, &shown));
    EXPECT_FALSE(shown);
    models.state.setQuiet(false);
    models.state.open();
    EXPECT_FALSE(control.showPeek({}, QStringLiteral("Hidden"), 3, &shown));
    EXPECT_FALSE(shown);
    models.state.close();
    EXPECT_FALSE(models.state.peek().has_value());
}

TEST_F(NotchControlTest, AFloodOfPeeksKeepsOnlyTheNewestAndOneExpiry) {
    const std::size_t pendingBefore = time.pendingCount();
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(control.showPeek({}, QStringLiteral("Peek %1").arg(i), 3));
    EXPECT_EQ(models.state.peek(), Peek::message(QStringLiteral("Peek 999"), QStringLiteral("bell.fill")));
    EXPECT_EQ(time.pendingCount(), pendingBefore + 1);
    time.advance(3);
    EXPECT_FALSE(models.state.peek().has_value());
}

TEST_F(NotchControlTest, TimerFocusAndLockReachTheirModels) {
    EXPECT_FALSE(control.startTimer(1500));
    EXPECT_EQ(control.status().timerState, QStringLiteral("running"));
    time.advance(100);
    EXPECT_DOUBLE_EQ(control.status().timerRemaining, 1400);
    EXPECT_FALSE(control.startFocus());
    EXPECT_EQ(control.status().focusLabel, QStringLiteral("Focus, round 1"));
    EXPECT_FALSE(control.stopTimer());
    EXPECT_EQ(control.status().timerState, QStringLiteral("idle"));
    EXPECT_FALSE(control.stopTimer()) << "stopping no timer is no error";

    EXPECT_FALSE(control.lockKeyboard(120));
    EXPECT_TRUE(control.status().keyboardLocked);
    EXPECT_DOUBLE_EQ(control.status().keyboardLockRemaining, 120);
    const ControlResult again = control.lockKeyboard(60);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, ControlError::Kind::failed);
    models.keys.unlock();

    // A helper that cannot start: the lock's own problem comes back.
    processes.failStarts = true;
    const ControlResult refused = control.lockKeyboard(60);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, ControlError::Kind::failed);
    EXPECT_EQ(refused->message, models.keys.problem());
    EXPECT_FALSE(models.keys.isLocked());
}

TEST_F(NotchControlTest, OnlyRealChangesAreAnnounced) {
    int announced = 0;
    QObject::connect(&control, &NotchControl::statusChanged, [&] { ++announced; });
    const ControlStatus before = control.status();
    control.startTimer(60);
    EXPECT_GT(announced, 0);
    time.advance(5);
    const QVariantMap changed = NotchControl::changedProperties(before, control.status());
    EXPECT_EQ(changed, (QVariantMap{{QStringLiteral("TimerState"), QStringLiteral("running")}}))
        << "the remaining time moves every moment and is read, not announced";
    EXPECT_TRUE(NotchControl::changedProperties(control.status(), control.status()).isEmpty());
}

} // namespace
