// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/launch/LaunchWiring.h"

#include "NullServices.h"
#include "core/Models.h"
#include "core/launch/MonitorWiring.h"
#include "core/monitors/VolumeMonitor.h"
#include "core/update/Updater.h"
#include "nowplaying/Helpers.h"
#include "platform/fake/FakeKeyboardLockPlatform.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/fake/MonitorFakes.h"
#include "platform/fake/RecordingSoundPlayer.h"
#include "platform/fake/UpdateFakes.h"

#include <gtest/gtest.h>

namespace {

// Shared fixture for the launch wiring tests. The models are rebuilt for each test, and the
// finished-timer wiring is installed before any test body runs, so every timer here already turns
// its finishes into sounds and peeks.
struct LaunchWiringTest : ::testing::Test {
    ManualScheduler scheduler;
    MemorySettingsStore settings;
    RecordingSoundPlayer sounds;
    NullServices nulls;
    std::unique_ptr<Models> models;

    void SetUp() override {
        // The one ManualScheduler is passed as both clock and scheduler, so each advance moves the
        // models' time and runs their due tasks together. The remaining services come from
        // NullServices.
        models = std::make_unique<Models>(nulls.with({scheduler, scheduler, settings}));
        // The sounds go to the recording player, so a test can compare the exact list of played
        // sounds.
        LaunchWiring::wireTimer(models->timer, models->state, sounds);
    }
};

TEST_F(LaunchWiringTest, FinishedTimerPlaysGlassAndPeeks) {
    models->timer.start(60);
    scheduler.advance(60);
    EXPECT_EQ(sounds.played, std::vector<SystemSound>{SystemSound::Glass});
    EXPECT_EQ(models->state.peek(), Peek::timerDone());
    // The timer-done peek lasts six seconds: it is still there 5.9 s after the finish and gone at
    // 6.0 s.
    scheduler.advance(5.9);
    EXPECT_TRUE(models->state.peek().has_value());
    scheduler.advance(0.1);
    EXPECT_FALSE(models->state.peek().has_value());
}

// Turning the timer sound off silences only the sound; the finish still raises the same peek.
TEST_F(LaunchWiringTest, TimerSoundOffStillPeeks) {
    models->state.setTimerSound(false);
    models->timer.start(1);
    scheduler.advance(1);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(models->state.peek(), Peek::timerDone());
}

TEST_F(LaunchWiringTest, FocusStepsPlayGlassForBreaksAndHeroForWork) {
    models->state.setQuiet(true); // focus peeks show even when quiet
    // After 1500 s the first step is reached, which should peek focus(true) and play Glass. A
    // further 300 s reaches the next step, which should peek focus(false) and play Hero, so the
    // sound list grows in that order.
    models->timer.startFocus(1500);
    scheduler.advance(1500);
    EXPECT_EQ(models->state.peek(), Peek::focus(true));
    scheduler.advance(300);
    EXPECT_EQ(models->state.peek(), Peek::focus(false));
    EXPECT_EQ(sounds.played, (std::vector<SystemSound>{SystemSound::Glass, SystemSound::Hero}));
}

// The updater on fakes, as the launch finds it: a staged update waits for the
// idle rule, and the launch after an update raises the updated peek once.
struct UpdaterWiringTest : LaunchWiringTest {
    // Fakes for the updater's network, signature check, file store and background tasks, kept in
    // the fixture so each updater a test makes shares them.
    TableHttpGetter network;
    FakeSignatureCheck signatures;
    MemoryUpdateFiles files;
    ManualBackgroundTasks tasks;

    // Builds an updater that reports the given version. It uses the fixture's settings and
    // scheduler, so several updaters made in one test see what the earlier ones stored.
    std::unique_ptr<Updater> makeUpdater(const QString& version) {
        Updater::Config config;
        config.fetch.feedUrl = QUrl(QStringLiteral("https://updates.example/update.json"));
        // The feed is checked against the fake's good key, so signatures the fake makes with it
        // pass.
        config.fetch.publicKey = signatures.goodKey.toBase64();
        config.fetch.versionText = version;
        config.installation = Updater::Installation::bundle;
        return std::make_unique<Updater>(config, Updater::Services{network, signatures, files, tasks},
                                         settings, scheduler);
    }
};

TEST_F(UpdaterWiringTest, TheUpdaterInstallsOnlyWhileNothingIsInUse) {
    const auto updater = makeUpdater(QStringLiteral("1.4"));
    // The wiring gets the same version text the updater was built with; the returned handle is
    // kept for the whole test.
    TaskHandle peek = LaunchWiring::wireUpdater(*updater, models->state, models->timer, models->keys,
                                                scheduler, QStringLiteral("1.4"));
    // The wiring must have installed an isQuiet callback; asserting first keeps the calls below
    // from running on an empty one.
    ASSERT_TRUE(updater->isQuiet);
    EXPECT_TRUE(updater->isQuiet());
    // The updater counts as quiet only while the notch is closed and the timer is neither running
    // nor paused; only cancelling the timer makes it quiet again.
    models->state.open(Tab::home);
    EXPECT_FALSE(updater->isQuiet());
    models->state.close();
    models->timer.start(60);
    EXPECT_FALSE(updater->isQuiet());
    models->timer.pause();
    EXPECT_FALSE(updater->isQuiet());
    models->timer.cancel();
    EXPECT_TRUE(updater->isQuiet());
    // The schedule runs: the first check a minute after launch.
    scheduler.advance(60);
    // One minute on the scheduler queues exactly one background task, the first check.
    EXPECT_EQ(tasks.pendingCount(), 1);
}

TEST_F(UpdaterWiringTest, TheLaunchAfterAnUpdateShowsTheUpdatedPeekOnce) {
    {
        // First launch at 1.4 on fresh settings: after 3 s no peek has been raised, because
        // nothing was updated.
        const auto first = makeUpdater(QStringLiteral("1.4"));
        TaskHandle none = LaunchWiring::wireUpdater(*first, models->state, models->timer, models->keys,
                                                    scheduler, QStringLiteral("1.4"));
        scheduler.advance(3);
        EXPECT_FALSE(models->state.peek());
    }
    // Same settings with a newer version: this counts as the launch after an update.
    const auto updated = makeUpdater(QStringLiteral("1.5"));
    TaskHandle peek = LaunchWiring::wireUpdater(*updated, models->state, models->timer, models->keys,
                                                scheduler, QStringLiteral("1.5"));
    // The updated peek comes exactly 2 s after wiring. It is absent at 1.9 s, present at 2.0 s and
    // gone by 7.0 s.
    scheduler.advance(1.9);
    EXPECT_FALSE(models->state.peek());
    scheduler.advance(0.1);
    EXPECT_EQ(models->state.peek(), Peek::updated(QStringLiteral("1.5")));
    scheduler.advance(5);
    EXPECT_FALSE(models->state.peek());

    // A further launch at the same version 1.5 raises nothing, so the updated peek shows once per
    // version change.
    const auto again = makeUpdater(QStringLiteral("1.5"));
    TaskHandle nothing = LaunchWiring::wireUpdater(*again, models->state, models->timer, models->keys,
                                                   scheduler, QStringLiteral("1.5"));
    scheduler.advance(3);
    EXPECT_FALSE(models->state.peek());
}

// The first-start hint, launch after launch on one settings file: each case
// says what happens around the first launch and whether the hint shows then
// and on the launch after it.
TEST(PointerHintWiring, ShowsOnceOnTheVeryFirstStart) {
    // Each row gives the conditions at the first launch and the expected hint on the first and
    // second launches. For example, a full-screen program at the first launch holds the hint back
    // to the second launch, while an open card cancels it for good.
    const struct {
        const char* name;
        // A previous version already ran with this settings file.
        bool ranBefore;
        bool quietAtFirstLaunch;
        bool openAtFirstLaunch;
        bool shownFirst;
        bool shownSecond;
    } cases[] = {
        {"new user", false, false, false, true, false},
        {"user of an earlier version", true, false, false, false, false},
        {"full-screen program at the first launch", false, true, false, false, true},
        {"card already open at the first launch", false, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scheduler and settings store per case; both launches in a case share them.
        ManualScheduler scheduler;
        MemorySettingsStore settings;
        if (c.ranBefore)
            settings.setValue(QStringLiteral("lastRunVersion"), QStringLiteral("1.3"));
        // Each call builds new Models on the shared settings, so only what is stored in the
        // settings carries from one launch to the next.
        const auto launch = [&](bool quiet, bool open) {
            NullServices nulls;
            Models models(nulls.with({scheduler, scheduler, settings}));
            models.state.setQuiet(quiet);
            if (open)
                models.state.open(Tab::home);
            TaskHandle hint = LaunchWiring::wirePointerHint(models.state, settings, scheduler);
            // The hint appears 1.5 s after wiring: absent at 1.4 s, checked at 1.5 s, and gone
            // again by 7.5 s.
            scheduler.advance(1.4);
            EXPECT_FALSE(models.state.peek());
            scheduler.advance(0.1);
            const bool shown = models.state.peek() == Peek::pointerHint();
            scheduler.advance(6);
            EXPECT_FALSE(models.state.peek());
            return shown;
        };
        EXPECT_EQ(launch(c.quietAtFirstLaunch, c.openAtFirstLaunch), c.shownFirst);
        // The second launch is always neither quiet nor open.
        EXPECT_EQ(launch(false, false), c.shownSecond);
    }
}

// Two clocks are needed here: the wall clock runs on through the sleep while the fixture's
// scheduler, which fires timers, does not move.
TEST_F(LaunchWiringTest, WakingUpEndsACountdownThatRanOutWhileAsleep) {
    // The wall clock went on for an hour while the timers stood still.
    ManualScheduler wall;
    // This timer reads time from the wall clock but schedules on the fixture's scheduler, so a
    // wall-clock jump alone fires nothing.
    TimerModel timer(wall, scheduler);
    FakeSessionEvents session;
    // This timer gets its own finish wiring; the fixture only wired the models' timer.
    LaunchWiring::wireTimer(timer, models->state, sounds);
    LaunchWiring::wireResume(session, timer);
    timer.start(600);
    wall.advance(3600);
    // With 3600 s passed on a 600 s countdown, the resume makes the timer check the wall clock.
    // runDueTasks then runs whatever that queued without moving the scheduler's time.
    session.resume();
    scheduler.runDueTasks();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(models->state.peek(), Peek::timerDone());
}

TEST(AboutVersionTest, FallsBackToOne) {
    BundleInfo bundle;
    // An empty BundleInfo has no short version, so the about text falls back to "1"; a short
    // version given is used as it stands.
    EXPECT_EQ(LaunchWiring::aboutVersion(bundle), "1");
    bundle.shortVersion = "2.4";
    EXPECT_EQ(LaunchWiring::aboutVersion(bundle), "2.4");
}

TEST(KeyboardLockWiring, LockClosesAndUnpinsTheNotchAndUnlockShowsKeysBack) {
    ManualScheduler time;
    MemorySettingsStore settings;
    FakeKeyboardLockPlatform platform;
    NullServices nulls;
    Models models(nulls.with(
        {.clock = time, .scheduler = time, .settings = settings, .keyboardLock = &platform.services}));
    // The same behaviour as the key-lock test, wired through the keys model and the notch state
    // directly.
    LaunchWiring::wireKeyboardLock(models.keys, models.state);

    models.state.setPinned(true);
    models.state.open(Tab::clean);
    models.keys.lock(60);
    EXPECT_FALSE(models.state.isOpen());
    EXPECT_FALSE(models.state.pinned());
    EXPECT_TRUE(models.live().locked);

    // Quiet mode does not hold the keyboard's return back.
    models.state.setQuiet(true);
    models.keys.unlock();
    ASSERT_TRUE(models.state.peek());
    EXPECT_EQ(*models.state.peek(), Peek::keysBack());
    // The keysBack peek lasts between 2.4 and 2.6 seconds.
    time.advance(2.4);
    EXPECT_TRUE(models.state.peek());
    time.advance(0.2);
    EXPECT_FALSE(models.state.peek());
}

TEST(KeyboardLockWiring, TheVolumeIsSavedAtTheLockAndPutBackAtTheUnlock) {
    ManualScheduler time;
    MemorySettingsStore settings;
    FakeKeyboardLockPlatform platform;
    NullServices nulls;
    Models models(nulls.with(
        {.clock = time, .scheduler = time, .settings = settings, .keyboardLock = &platform.services}));
    FakeAudioOutput output;
    output.devices[QStringLiteral("speakers")] = {{0.4f, false}, QStringLiteral("Speakers")};
    VolumeMonitor volume(output);
    // SavedVolume holds the level read at the lock and gives it back at the unlock.
    MonitorWiring::SavedVolume saved(volume);
    RecordingSoundPlayer sounds;
    QObject context;
    // wireAll installs every launch connection, including the keyboard lock and the monitors, on
    // the given context object.
    LaunchWiring::wireAll(models, volume, saved, sounds, &context);
    volume.start();
    // The speakers become the default only after the monitor starts, so the monitor picks up the
    // 0.4 unmuted level as the current one.
    output.makeDefault(QStringLiteral("speakers"));

    models.keys.lock(60);
    // Locking stores the level at that moment.
    ASSERT_TRUE(saved.saved());
    // The cleaning presses the volume keys.
    output.change(QStringLiteral("speakers"), {1.0f, true});
    models.keys.unlock();
    EXPECT_FALSE(saved.saved());
    // Unlocking restores the stored 0.4 unmuted level and clears what was saved.
    EXPECT_EQ(volume.current(), (AudioLevel{0.4f, false}));
    // The volume that comes back raises its peek; keysBack follows it.
    ASSERT_TRUE(models.state.peek());
    EXPECT_EQ(*models.state.peek(), Peek::keysBack());
}

TEST(MonitorWiring, TheLaunchWiresTheVolumeAndTheBattery) {
    ManualScheduler time;
    MemorySettingsStore settings;
    FakePowerSource power;
    // The starting battery reading, set before the battery monitor starts.
    power.reading = BatteryReading{50, 100, false, false};
    NullServices nulls;
    Models models{nulls.with({.clock = time, .scheduler = time, .settings = settings, .power = &power})};
    FakeAudioOutput output;
    output.devices[QStringLiteral("speakers")] = {{0.4f, false}, QStringLiteral("Speakers")};
    VolumeMonitor volume(output);
    MonitorWiring::SavedVolume saved(volume);
    RecordingSoundPlayer sounds;
    QObject context;
    LaunchWiring::wireAll(models, volume, saved, sounds, &context);
    volume.start();
    models.battery.start();
    output.makeDefault(QStringLiteral("speakers"));

    // A volume change on the default device raises a volume peek carrying the new level.
    output.change(QStringLiteral("speakers"), {0.7f, false});
    ASSERT_TRUE(models.state.peek());
    EXPECT_EQ(*models.state.peek(), Peek::volume(0.7f, false));
    // A new power reading replaces the volume peek with the battery peek.
    power.set(BatteryReading{50, 100, true, true});
    ASSERT_TRUE(models.state.peek());
    EXPECT_EQ(*models.state.peek(), Peek::battery(50, true));
}

struct MusicFixture {
    ManualScheduler time;
    MemorySettingsStore settings;
    NullServices nulls;
    Models models{nulls.with({.clock = time, .scheduler = time, .settings = settings})};
    int lyricsLoads = 0;

    MusicFixture() {
        // The lyrics loader only counts calls, so tests can check how often a song change asks for
        // lyrics.
        LaunchWiring::wireMusic(models.music, models.state, [this] { ++lyricsLoads; });
    }
};

// One bridge line: a playing song whose art key ties the cover to the song, with a red picture
// base64-encoded as art, ending in the newline the feed reads up to.
const QByteArray redSong = R"({"title":"One","artist":"Band","artKey":"One|Band|1","playing":1,"art":")" +
                           encodedPicture(Qt::red).toBase64() + "\"}\n";

TEST(MusicLaunchWiring, NewSongRaisesTheTrackPeekForThreeSeconds) {
    MusicFixture f;
    ASSERT_TRUE(feed(f.models.music, redSong));
    EXPECT_EQ(f.lyricsLoads, 1);
    ASSERT_TRUE(f.models.state.peek());
    EXPECT_EQ(*f.models.state.peek(), Peek::track());
    // The track peek lasts three seconds: still there at 2.9 s and gone at 3.0 s.
    f.time.advance(2.9);
    EXPECT_TRUE(f.models.state.peek());
    f.time.advance(0.1);
    EXPECT_FALSE(f.models.state.peek());
}

TEST(MusicLaunchWiring, WithMusicOffANewSongStillLoadsLyricsButRaisesNoPeek) {
    MusicFixture f;
    // With music display off, the song change still asks for lyrics once but raises no peek.
    f.models.state.setShowMusic(false);
    ASSERT_TRUE(feed(f.models.music, redSong));
    EXPECT_EQ(f.lyricsLoads, 1);
    EXPECT_FALSE(f.models.state.peek());
}

TEST(MusicLaunchWiring, LiveMusicAndTintFollowTheSong) {
    MusicFixture f;
    EXPECT_FALSE(f.models.live().music);
    ASSERT_TRUE(feed(f.models.music, redSong));
    EXPECT_TRUE(f.models.live().music);
    // With art colour on, the tint follows the cover; with it off, the tint falls back to the
    // accent.
    EXPECT_EQ(f.models.tint(), *f.models.music.artTint());

    f.models.state.setArtColor(false);
    EXPECT_EQ(f.models.tint(), f.models.state.accent());
    f.models.state.setArtColor(true);

    // Quiet mode hides music from the live record.
    f.models.state.setQuiet(true);
    EXPECT_FALSE(f.models.live().music);
    f.models.state.setQuiet(false);

    // The same title, artist and art key but not playing. Live music goes away, while the cover
    // and its tint stay.
    ASSERT_TRUE(feed(f.models.music, R"({"title":"One","artist":"Band","artKey":"One|Band|1","playing":0})"
                                     "\n"));
    EXPECT_FALSE(f.models.live().music) << "paused";
    EXPECT_TRUE(f.models.music.artTint()) << "same song keeps its cover";

    // A new song with no art field gives no tint from a cover, so the tint falls back to the
    // accent.
    ASSERT_TRUE(feed(f.models.music, R"({"title":"Two","artist":"Band","artKey":"Two|Band|0","playing":1})"
                                     "\n"));
    EXPECT_EQ(f.models.tint(), f.models.state.accent()) << "a song without a cover falls back to the accent";
}

} // namespace
