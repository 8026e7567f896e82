#include "core/launch/LaunchWiring.h"

#include "core/Models.h"
#include "nowplaying/Helpers.h"
#include "platform/fake/FakeKeyLockPlatform.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/fake/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

namespace {

struct LaunchWiringTest : ::testing::Test {
    ManualScheduler scheduler;
    MemorySettingsStore settings;
    RecordingSoundPlayer sounds;
    std::unique_ptr<Models> models;

    void SetUp() override {
        ModelServices services{scheduler, scheduler, settings};
        models = std::make_unique<Models>(services);
        LaunchWiring::wireTimer(models->timer, models->state, sounds);
    }
};

TEST_F(LaunchWiringTest, FinishedTimerPlaysGlassAndPeeks) {
    models->timer.start(60);
    scheduler.advance(60);
    EXPECT_EQ(sounds.played, std::vector<SystemSound>{SystemSound::Glass});
    EXPECT_EQ(models->state.peek(), Peek::timerDone());
    scheduler.advance(5.9);
    EXPECT_TRUE(models->state.peek().has_value());
    scheduler.advance(0.1);
    EXPECT_FALSE(models->state.peek().has_value());
}

TEST_F(LaunchWiringTest, TimerSoundOffStillPeeks) {
    models->state.setTimerSound(false);
    models->timer.start(1);
    scheduler.advance(1);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(models->state.peek(), Peek::timerDone());
}

TEST_F(LaunchWiringTest, FocusStepsPlayGlassForBreaksAndHeroForWork) {
    models->state.setQuiet(true); // focus peeks show even when quiet
    models->timer.startFocus(1500);
    scheduler.advance(1500);
    EXPECT_EQ(models->state.peek(), Peek::focus(true));
    scheduler.advance(300);
    EXPECT_EQ(models->state.peek(), Peek::focus(false));
    EXPECT_EQ(sounds.played, (std::vector<SystemSound>{SystemSound::Glass, SystemSound::Hero}));
}

TEST(AboutVersionTest, FallsBackToOne) {
    BundleInfo bundle;
    EXPECT_EQ(LaunchWiring::aboutVersion(bundle), "1");
    bundle.shortVersion = "2.4";
    EXPECT_EQ(LaunchWiring::aboutVersion(bundle), "2.4");
}

TEST(KeyLockWiring, LockClosesAndUnpinsTheNotchAndUnlockShowsKeysBack) {
    ManualScheduler time;
    MemorySettingsStore settings;
    FakeKeyLockPlatform platform;
    Models models(
        ModelServices{.clock = time, .scheduler = time, .settings = settings, .keyLock = &platform.services});
    LaunchWiring::wireKeyLock(models.keys, models.state);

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
    time.advance(2.4);
    EXPECT_TRUE(models.state.peek());
    time.advance(0.2);
    EXPECT_FALSE(models.state.peek());
}

struct MusicFixture {
    ManualScheduler time;
    MemorySettingsStore settings;
    Models models{ModelServices{.clock = time, .scheduler = time, .settings = settings}};
    int lyricsLoads = 0;

    MusicFixture() {
        LaunchWiring::wireMusic(models.music, models.state, [this] { ++lyricsLoads; });
    }
};

const QByteArray redSong = R"({"title":"One","artist":"Band","artKey":"One|Band|1","playing":1,"art":")" +
                           encodedPicture(Qt::red).toBase64() + "\"}\n";

TEST(MusicLaunchWiring, NewSongRaisesTheTrackPeekForThreeSeconds) {
    MusicFixture f;
    ASSERT_TRUE(feed(f.models.music, redSong));
    EXPECT_EQ(f.lyricsLoads, 1);
    ASSERT_TRUE(f.models.state.peek());
    EXPECT_EQ(*f.models.state.peek(), Peek::track());
    f.time.advance(2.9);
    EXPECT_TRUE(f.models.state.peek());
    f.time.advance(0.1);
    EXPECT_FALSE(f.models.state.peek());
}

TEST(MusicLaunchWiring, WithMusicOffANewSongStillLoadsLyricsButRaisesNoPeek) {
    MusicFixture f;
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
    EXPECT_EQ(f.models.tint(), *f.models.music.artTint());

    f.models.state.setArtColor(false);
    EXPECT_EQ(f.models.tint(), f.models.state.accent());
    f.models.state.setArtColor(true);

    f.models.state.setQuiet(true);
    EXPECT_FALSE(f.models.live().music);
    f.models.state.setQuiet(false);

    ASSERT_TRUE(feed(f.models.music, R"({"title":"One","artist":"Band","artKey":"One|Band|1","playing":0})"
                                     "\n"));
    EXPECT_FALSE(f.models.live().music) << "paused";
    EXPECT_TRUE(f.models.music.artTint()) << "same song keeps its cover";

    ASSERT_TRUE(feed(f.models.music, R"({"title":"Two","artist":"Band","artKey":"Two|Band|0","playing":1})"
                                     "\n"));
    EXPECT_EQ(f.models.tint(), f.models.state.accent()) << "a song without a cover falls back to the accent";
}

} // namespace
