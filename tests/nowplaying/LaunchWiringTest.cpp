/*
 * Tests how AppDelegate::wireMusic links the music model to the rest of Models: lyric loading, the
 * track peek, the live music flag and the tint. Each test builds a fresh Fixture, feeds
 * newline-ended JSON records through feed, and waits for positionChanged before it checks
 * anything. A ManualScheduler stands in for both clock and scheduler, so the peek's timeout passes
 * only when a test calls advance.
 */
#include "Helpers.h"
#include "app/AppDelegate.h"
#include "core/Models.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace {

struct Fixture {
    ManualScheduler time;
    MemorySettingsStore settings;
    // The same ManualScheduler is both clock and scheduler, so one advance moves time for both.
    Models models{ModelServices{.clock = time, .scheduler = time, .settings = settings}};
    int lyricsLoads = 0;

    Fixture() {
        // The lyrics callback only counts calls, so each test can check how many lyric loads each
        // record triggers.
        AppDelegate::wireMusic(models, [this] { ++lyricsLoads; });
    }
};

// One record with a new artKey and a base64 PNG cover, ending in the newline the model splits
// records on.
const QByteArray redSong = R"({"title":"One","artist":"Band","artKey":"One|Band|1","playing":1,"art":")" +
                           encodedPicture(Qt::red).toBase64() + "\"}\n";

TEST(MusicLaunchWiring, NewSongRaisesTheTrackPeekForThreeSeconds) {
    Fixture f;
    ASSERT_TRUE(feed(f.models.music, redSong));
    EXPECT_EQ(f.lyricsLoads, 1);
    ASSERT_TRUE(f.models.state.peek());
    EXPECT_EQ(*f.models.state.peek(), Peek::track());
    // The peek still shows at 2.9 s and is gone once the total reaches 3.0 s.
    f.time.advance(2.9);
    EXPECT_TRUE(f.models.state.peek());
    f.time.advance(0.1);
    EXPECT_FALSE(f.models.state.peek());
}

TEST(MusicLaunchWiring, WithMusicOffANewSongStillLoadsLyricsButRaisesNoPeek) {
    Fixture f;
    // With music display off, the lyrics still load but no peek is raised.
    f.models.state.setShowMusic(false);
    ASSERT_TRUE(feed(f.models.music, redSong));
    EXPECT_EQ(f.lyricsLoads, 1);
    EXPECT_FALSE(f.models.state.peek());
}

TEST(MusicLaunchWiring, LiveMusicAndTintFollowTheSong) {
    Fixture f;
    EXPECT_FALSE(f.models.live().music);
    ASSERT_TRUE(feed(f.models.music, redSong));
    EXPECT_TRUE(f.models.live().music);
    EXPECT_EQ(f.models.tint(), *f.models.music.artTint());

    // Turning off art colour makes the tint fall back to the accent even while a cover is present.
    f.models.state.setArtColor(false);
    EXPECT_EQ(f.models.tint(), f.models.state.accent());
    f.models.state.setArtColor(true);

    f.models.state.setQuiet(true);
    EXPECT_FALSE(f.models.live().music);
    f.models.state.setQuiet(false);

    // Same artKey with playing 0 and no art field, so the cover from the earlier record stays.
    ASSERT_TRUE(feed(f.models.music, R"({"title":"One","artist":"Band","artKey":"One|Band|1","playing":0})"
                                     "\n"));
    EXPECT_FALSE(f.models.live().music) << "paused";
    EXPECT_TRUE(f.models.music.artTint()) << "same song keeps its cover";

    // A new artKey with no art leaves the song without a cover.
    ASSERT_TRUE(feed(f.models.music, R"({"title":"Two","artist":"Band","artKey":"Two|Band|0","playing":1})"
                                     "\n"));
    EXPECT_EQ(f.models.tint(), f.models.state.accent()) << "a song without a cover falls back to the accent";
}

} // namespace
