// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge as the app runs it: perl loading the built library, a private session bus, and fake
// MPRIS players as real processes. Every wait is for an expected line, with a deadline.

#include "BridgeHarness.h"
#include "DbusDaemon.h"
#include "LoopbackHttpServer.h"
#include "TemporaryFolder.h"

#include <chrono>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

namespace tobrin::bridge::test {
namespace {

using tobrin::test::ChildProcess;
using namespace std::chrono_literals;

// Seconds since the epoch as a double, the same scale as the record's timestamp field.
double wallClockSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A record without a bundle counts as "", so fromPlayer("") matches the empty record written when
// no player is left.
auto fromPlayer(const std::string& busName) {
    return [busName](const Json& record) { return record.value("bundle", "") == busName; };
}

bool hasArt(const Json& record) {
    return record.contains("art");
}

// Only a normal exit with that very code counts; death by a signal, or no status because the wait
// timed out, is false.
bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

using BridgeTest = BusFixture;

TEST_F(BridgeTest, RecordCarriesThePlayingPlayersFields) {
    // The player is given "Ann;Bob" as its artist, and the record is expected to show "Ann, Bob".
    auto player = startPlayer("demo", {"--title", "Song", "--artist", "Ann;Bob", "--album", "Album",
                                       "--length", "212.5", "--position", "30", "--identity", "Demo Player"});
    BridgeRun bridge;
    const double before = wallClockSeconds();
    ASSERT_TRUE(bridge.start(settings()));
    const auto record = bridge.waitForRecord(fromPlayer(player->busName()));
    ASSERT_TRUE(record);
    const double after = wallClockSeconds();

    std::set<std::string> keys;
    for (const auto& [key, value] : record->items())
        keys.insert(key);
    const std::set<std::string> expected{"title",     "artist", "album", "duration", "elapsed", "rate",
                                         "timestamp", "artKey", "art",   "playing",  "bundle",  "app"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ((*record)["title"], "Song");
    EXPECT_EQ((*record)["artist"], "Ann, Bob");
    EXPECT_EQ((*record)["album"], "Album");
    EXPECT_DOUBLE_EQ((*record)["duration"].get<double>(), 212.5);
    EXPECT_GE((*record)["elapsed"].get<double>(), 30.0);
    // Elapsed is the start position plus the time that passed. The upper bound is 30 plus the time
    // the test waited, plus one second of slack.
    EXPECT_LT((*record)["elapsed"].get<double>(), 30.0 + (after - before) + 1);
    EXPECT_DOUBLE_EQ((*record)["rate"].get<double>(), 1.0);
    EXPECT_TRUE((*record)["playing"].is_number_integer());
    EXPECT_EQ((*record)["playing"], 1);
    EXPECT_EQ((*record)["app"], "Demo Player");
    ASSERT_TRUE((*record)["timestamp"].is_number_float());
    EXPECT_GE((*record)["timestamp"].get<double>(), before - 1);
    EXPECT_LE((*record)["timestamp"].get<double>(), after + 1);

    const std::string art = decodeBase64((*record)["art"].get<std::string>());
    EXPECT_EQ(art.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The key is title|artist|byte length of the decoded picture, so the same song with a
    // different picture gets a different key.
    EXPECT_EQ((*record)["artKey"], "Song|Ann, Bob|" + std::to_string(art.size()));
    // Compact output: no white space between tokens.
    EXPECT_EQ(bridge.lastLine().find("\": "), std::string::npos);
    EXPECT_EQ(bridge.lastLine().find(", \""), std::string::npos);
}

TEST_F(BridgeTest, WithoutPlayersRecordsAreEmpty) {
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    const auto record = bridge.nextRecord();
    ASSERT_TRUE(record);
    // The timestamp is copied from the record itself, since it cannot be predicted. "||0" is the
    // key built from an empty title and artist and no picture.
    EXPECT_EQ(*record, Json::parse(R"({"title":"","artist":"","album":"","duration":0,"elapsed":0,"rate":0,)"
                                   R"("timestamp":)" +
                                   (*record)["timestamp"].dump() +
                                   R"(,"artKey":"||0","playing":0,"bundle":"","app":""})"));
}

TEST_F(BridgeTest, ArtworkComesOncePerKeyAndAgainAfterRefresh) {
    auto player = startPlayer("art");
    BridgeRun bridge;
    // A tick of 0.2 seconds makes records come every 0.2 s while the player plays.
    ASSERT_TRUE(bridge.start(settings("0.2")));
    const auto first = bridge.waitForRecord(fromPlayer(player->busName()));
    ASSERT_TRUE(first);
    ASSERT_TRUE(hasArt(*first));
    const std::string key = (*first)["artKey"];

    // The next tick repeats the song without its picture.
    auto repeat = bridge.nextRecord();
    ASSERT_TRUE(repeat);
    EXPECT_EQ((*repeat)["artKey"], key);
    EXPECT_FALSE(hasArt(*repeat));

    // "refresh" makes the next record carry the picture again under the same key.
    bridge.send("refresh");
    auto refreshed = bridge.waitForRecord(hasArt);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ((*refreshed)["artKey"], key);
    EXPECT_EQ((*refreshed)["art"], (*first)["art"]);
    repeat = bridge.nextRecord();
    ASSERT_TRUE(repeat);
    EXPECT_FALSE(hasArt(*repeat));

    ASSERT_TRUE(player->command("title Other"));
    auto other = bridge.waitForRecord([](const Json& record) { return record["title"] == "Other"; });
    ASSERT_TRUE(other);
    EXPECT_TRUE(hasArt(*other)) << "a new title is a new key";

    ASSERT_TRUE(player->command("art none"));
    auto bare =
        bridge.waitForRecord([](const Json& record) { return record["artKey"] == "Other|Fake Artist|0"; });
    ASSERT_TRUE(bare);
    EXPECT_FALSE(hasArt(*bare));

    ASSERT_TRUE(player->command("art png"));
    auto gained =
        bridge.waitForRecord([](const Json& record) { return record["artKey"] != "Other|Fake Artist|0"; });
    ASSERT_TRUE(gained);
    EXPECT_TRUE(hasArt(*gained)) << "artwork that arrives later changes the key";
}

TEST_F(BridgeTest, ArtworkSources) {
    tobrin::test::TemporaryFolder folder;
    ASSERT_TRUE(folder.writeFile("cover art.png", "not really a png"));
    ASSERT_EQ(mkfifo(folder.filePath("pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string url;
        std::string art; // empty: no artwork
    } cases[] = {
        {"percent-encoded file", "file://" + folder.path() + "/cover%20art.png", "not really a png"},
        {"data url", "data:image/png;base64,AAECAwQF", std::string("\0\1\2\3\4\5", 6)},
        {"missing file", "file://" + folder.path() + "/missing.png", ""},
        // Reading a FIFO would block the loop until someone writes to it.
        {"fifo", "file://" + folder.path() + "/pipe", ""},
        {"folder", "file://" + folder.path(), ""},
        {"unknown scheme", "ftp://127.0.0.1/cover.png", ""},
    };
    auto player = startPlayer("sources");
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(player->busName())));
    for (const auto& c : cases) {
        ASSERT_TRUE(player->command("art " + c.url)) << c.name;
        // Setting the title after the art gives each case its own key and a record the test can
        // wait for by title.
        ASSERT_TRUE(player->command(std::string("title ") + c.name)) << c.name;
        const auto record =
            bridge.waitForRecord([&](const Json& record) { return record["title"] == c.name; });
        ASSERT_TRUE(record) << c.name;
        EXPECT_EQ((*record)["artKey"], std::string(c.name) + "|Fake Artist|" + std::to_string(c.art.size()))
            << c.name;
        EXPECT_EQ(hasArt(*record) ? decodeBase64((*record)["art"]) : "", c.art) << c.name;
    }
}

TEST_F(BridgeTest, WebArtworkDownloadsOffTheLoop) {
    const std::string picture(5000, 'p');
    // The server holds the request until release() below, so the download stays in flight during
    // the checks that follow.
    LoopbackHttpServer server(picture, true);
    ASSERT_TRUE(server.isListening());
    auto player = startPlayer("web", {"--art-url", server.url("/cover.png")});
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    const auto first = bridge.waitForRecord(fromPlayer(player->busName()));
    ASSERT_TRUE(first);
    // Before the download finishes, the key says 0 bytes.
    EXPECT_EQ((*first)["artKey"], "Fake Song 1|Fake Artist|0");
    EXPECT_FALSE(hasArt(*first));

    // While the server sits on the request, commands and records go on.
    ASSERT_TRUE(server.waitForRequests(1, deadline));
    bridge.send("pause");
    // The Pause call arrives while the download is still held, which shows the command loop is not
    // blocked by it.
    EXPECT_EQ(player->nextCall(), "call Pause");
    const auto paused = bridge.waitForRecord([](const Json& record) { return record["playing"] == 0; });
    ASSERT_TRUE(paused);
    EXPECT_FALSE(hasArt(*paused));

    server.release();
    const auto arrived = bridge.waitForRecord(hasArt);
    ASSERT_TRUE(arrived);
    EXPECT_EQ((*arrived)["artKey"], "Fake Song 1|Fake Artist|5000");
    EXPECT_EQ(decodeBase64((*arrived)["art"]), picture);
}

TEST_F(BridgeTest, OversizedWebArtworkIsLeftOut) {
    // A 9 MiB picture, which the bridge is expected to refuse.
    LoopbackHttpServer server(std::string(size_t{9} * 1024 * 1024, 'x'));
    ASSERT_TRUE(server.isListening());
    auto player = startPlayer("huge", {"--art-url", server.url("/huge.png")});
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(player->busName())));
    ASSERT_TRUE(server.waitForAnswered(1, deadline));
    // The finished download brings a record of its own; with the picture refused, it has none.
    for (int i = 0; i < 2; ++i) {
        const auto record = bridge.nextRecord();
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)["artKey"], "Fake Song 1|Fake Artist|0");
        EXPECT_FALSE(hasArt(*record));
        bridge.send("refresh");
    }
}

TEST_F(BridgeTest, CommandsReachThePlayerWhateverTheLocale) {
    // A German locale writes numbers with a decimal comma. The record must still say 212.5, and
    // seek values must still be read with a point.
    const Environment german = germanLocale();
    if (german.empty())
        GTEST_SKIP() << "no German locale could be built (Debian package: locales)";
    auto player = startPlayer("remote", {"--length", "212.5"});
    BridgeRun::Settings germanSettings = settings();
    germanSettings.environment = german;
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(germanSettings));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(player->busName())));
    EXPECT_NE(bridge.lastLine().find("\"duration\":212.5"), std::string::npos) << bridge.lastLine();

    // SetPosition takes the track's object path and a position in microseconds: 12.5 s becomes
    // 12500000.
    const std::string track = "/org/mpris/MediaPlayer2/Track/1 ";
    const struct {
        std::string line;
        std::string call; // empty: the line is ignored
    } cases[] = {
        {"seek 12.5", "call SetPosition " + track + "12500000"},
        {"seek 61.24", "call SetPosition " + track + "61240000"},
        {"seek    7", "call SetPosition " + track + "7000000"},
        {"seek x", "call SetPosition " + track + "0"},
        {"seek", ""},
        {"seek12", ""},
        {"  toggle \t", "call PlayPause"},
        {"Toggle", ""},
        {"play", "call Play"},
        {"pause", "call Pause"},
        {"stop", ""},
        {"play\xff", ""},
        {"\u00a0pause\u3000", "call Pause"},
        {std::string(300, 'y'), ""},
        // The first 255 bytes are one piece, the rest of the line another.
        {std::string(255, 'x') + "toggle", "call PlayPause"},
        {"next", "call Next"},
        {"prev", "call Previous"},
    };
    for (const auto& c : cases) {
        bridge.send(c.line);
        if (c.call.empty()) {
            // Nothing may reach the player before the marker that follows.
            bridge.send("play");
            EXPECT_EQ(player->nextCall(), "call Play") << c.line;
            continue;
        }
        EXPECT_EQ(player->nextCall(), c.call) << c.line;
    }
}

TEST_F(BridgeTest, OddMetadataTypesAndBrokenText) {
    const struct {
        const char* command;
        const char* field;
        Json value;
    } cases[] = {
        {"artist-string Solo", "artist", "Solo"},
        {"artist Ann;Bob;Cy", "artist", "Ann, Bob, Cy"},
        {"length-double 12.5", "duration", 12.5},
        {"length-int32 42", "duration", 42},
        {"length-none", "duration", 0},
        {"title-bytes Caf\\xe9 \\xff", "title", "Caf\uFFFD \uFFFD"},
        {"title-bytes Line\\x0aBreak", "title", "Line\nBreak"},
    };
    auto player = startPlayer("odd");
    BridgeRun::Settings germanSettings = settings();
    // germanLocale() may be empty here; this test then runs in the default locale instead of
    // skipping.
    germanSettings.environment = germanLocale();
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(germanSettings));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(player->busName())));
    int index = 0;
    for (const auto& c : cases) {
        // Each case sets the album "case N" afterwards, so the record the test waits for already
        // reflects this case's change and not an earlier one.
        const std::string marker = "case " + std::to_string(++index);
        ASSERT_TRUE(player->command(c.command)) << c.command;
        ASSERT_TRUE(player->command("album " + marker)) << c.command;
        const auto record =
            bridge.waitForRecord([&](const Json& record) { return record["album"] == marker; });
        ASSERT_TRUE(record) << c.command;
        EXPECT_EQ((*record)[c.field], c.value) << c.command;
    }
}

TEST_F(BridgeTest, RecordsFollowThePlayerThatPlays) {
    auto alpha = startPlayer("alpha");
    auto beta = startPlayer("beta", {"--status", "Paused"});
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    const auto state = [](const std::string& bundle, int playing) {
        return [=](const Json& record) { return record["bundle"] == bundle && record["playing"] == playing; };
    };
    // With one player playing and the other paused, the records show the playing one.
    ASSERT_TRUE(bridge.waitForRecord(state(alpha->busName(), 1))) << "a playing player comes first";

    ASSERT_TRUE(beta->command("play"));
    ASSERT_TRUE(bridge.waitForRecord(state(beta->busName(), 1))) << "the one that started last";
    bridge.send("next");
    EXPECT_EQ(beta->nextCall(), "call Next") << "commands go to the player the records show";

    // Once beta pauses, alpha is the only one playing again, and the records return to it.
    ASSERT_TRUE(beta->command("pause"));
    ASSERT_TRUE(bridge.waitForRecord(state(alpha->busName(), 1)));
    ASSERT_TRUE(alpha->command("pause"));
    ASSERT_TRUE(bridge.waitForRecord(state(alpha->busName(), 0)))
        << "none playing: the one that changed last";
    // With none playing, a metadata change is enough to make beta the one that changed last.
    ASSERT_TRUE(beta->command("title Fresh"));
    ASSERT_TRUE(bridge.waitForRecord(state(beta->busName(), 0)));

    // A proxy repeats another player; it never counts as one, even while it says it plays.
    auto proxy = startPlayer("playerctld");
    auto gamma = startPlayer("gamma");
    // Every record before gamma's must not come from the player named playerctld.
    for (;;) {
        const auto record = bridge.nextRecord();
        ASSERT_TRUE(record) << "no record from the player that appeared";
        ASSERT_NE((*record)["bundle"], proxy->busName());
        if ((*record)["bundle"] == gamma->busName())
            break;
    }

    ASSERT_TRUE(gamma->command("quit"));
    ASSERT_TRUE(bridge.waitForRecord(state(beta->busName(), 0))) << "after the playing one vanished";
    ASSERT_TRUE(alpha->command("quit"));
    ASSERT_TRUE(beta->command("quit"));
    // Once every player has quit, the record falls back to the empty one, with bundle "".
    const auto empty = bridge.waitForRecord(fromPlayer(""));
    ASSERT_TRUE(empty);
    EXPECT_EQ((*empty)["artKey"], "||0");
    EXPECT_EQ((*empty)["title"], "");
    EXPECT_EQ((*empty)["app"], "");
}

TEST_F(BridgeTest, WithNothingPlayingTheBridgeIsSilentUntilSomethingChanges) {
    auto player = startPlayer("quiet", {"--status", "Paused"});
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings("0.2")));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(player->busName())));
    // At a 0.2 s tick, 1200 ms is six ticks.
    EXPECT_FALSE(bridge.nextRecord(1200ms)) << "no refresh while paused: six ticks' worth of silence";

    ASSERT_TRUE(player->command("play"));
    const auto playing = bridge.waitForRecord([](const Json& record) { return record["playing"] == 1; });
    ASSERT_TRUE(playing) << "a change is written at once";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(bridge.nextRecord(1s)) << "playing, the tick corrects the position again";

    ASSERT_TRUE(player->command("pause"));
    ASSERT_TRUE(bridge.waitForRecord([](const Json& record) { return record["playing"] == 0; }));
    // A tick already on its way may still write one record; then nothing.
    bridge.nextRecord(300ms);
    EXPECT_FALSE(bridge.nextRecord(1200ms));
}

TEST_F(BridgeTest, HungPlayerHoldsUpNothing) {
    auto stuck = startPlayer("stuck");
    auto lively = startPlayer("lively", {"--status", "Paused"});
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings("0.2")));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(stuck->busName())));

    // A command to the hung player waits for nothing; its records come late, once the position
    // read times out, but they come ("refresh" marks the first of them with the artwork).
    ASSERT_TRUE(stuck->command("hang"));
    bridge.send("pause");
    bridge.send("refresh");
    ASSERT_TRUE(bridge.waitForRecord(
        [&](const Json& record) { return fromPlayer(stuck->busName())(record) && hasArt(record); }));

    ASSERT_TRUE(lively->command("play"));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(lively->busName())));
    bridge.send("next");
    EXPECT_EQ(lively->nextCall(), "call Next");
    // Three records in a row must all come from the lively player while the other one hangs.
    for (int i = 0; i < 3; ++i) {
        const auto record = bridge.nextRecord();
        ASSERT_TRUE(record) << "records stopped while a player hangs";
        EXPECT_EQ((*record)["bundle"], lively->busName());
    }

    // Back to the hung player, with a position read in flight: end of input ends the bridge at
    // once all the same, well before that read could time out.
    ASSERT_TRUE(lively->command("pause"));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(stuck->busName())));
    bridge.send("refresh");
    bridge.process().closeInput();
    // The limit of 900 ms lies below the time a position read to the hung player takes to time
    // out.
    EXPECT_TRUE(exitedWith(bridge.process().waitForExit(900ms), 0));
}

TEST_F(BridgeTest, EndOfInputEndsTheBridge) {
    tobrin::test::TemporaryFolder folder;
    ASSERT_TRUE(folder.writeFile("commands", "next\n"));
    ASSERT_TRUE(folder.writeFile("unterminated", "toggle"));
    const struct {
        const char* name;
        ChildProcess::Input input;
        std::string file;
        std::string call;
    } cases[] = {
        {"/dev/null", ChildProcess::Input::Null, "", ""},
        {"a file", ChildProcess::Input::File, folder.filePath("commands"), "call Next"},
        {"a file without a final line feed", ChildProcess::Input::File, folder.filePath("unterminated"),
         "call PlayPause"},
    };
    auto player = startPlayer("eof");
    for (const auto& c : cases) {
        BridgeRun::Settings fromFile = settings();
        fromFile.input = c.input;
        fromFile.inputFile = c.file;
        BridgeRun bridge;
        ASSERT_TRUE(bridge.start(fromFile)) << c.name;
        EXPECT_TRUE(exitedWith(bridge.process().waitForExit(2500ms), 0)) << c.name;
        if (!c.call.empty()) {
            EXPECT_EQ(player->nextCall(), c.call) << c.name;
        }
    }
}

TEST_F(BridgeTest, ReaderThatGoesAwayCostsOnlyFailedWrites) {
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    ASSERT_TRUE(bridge.nextRecord());
    // Once the test stops reading, a write raises SIGPIPE by default. The bridge must survive it
    // and still exit with 0.
    bridge.process().closeOutput();
    // With no player, "refresh" writes its record at once, before the end of input is read.
    bridge.send("refresh");
    bridge.process().closeInput();
    const auto status = bridge.process().waitForExit(deadline);
    ASSERT_TRUE(status);
    EXPECT_FALSE(WIFSIGNALED(*status)) << "killed by signal " << WTERMSIG(*status);
    EXPECT_TRUE(exitedWith(status, 0));
}

TEST_F(BridgeTest, WithoutSessionBusExitsWithStatus2) {
    tobrin::test::TemporaryFolder folder;
    const struct {
        const char* name;
        Environment environment;
    } cases[] = {
        {"address of nothing", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.filePath("missing")}}},
        {"no address at all",
         {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", folder.path()}}},
    };
    for (const auto& c : cases) {
        ChildProcess bridge;
        ChildProcess::Options options;
        options.environment = c.environment;
        // Started directly rather than through BridgeRun, which would always add the fixture's bus
        // address.
        ASSERT_TRUE(bridge.start("/usr/bin/perl", {TOBRIN_BRIDGE_SCRIPT, TOBRIN_BRIDGE_LIBRARY}, options));
        EXPECT_TRUE(exitedWith(bridge.waitForExit(deadline), 2)) << c.name;
        EXPECT_EQ(bridge.readAllError(deadline), "no session bus\n") << c.name;
        EXPECT_EQ(bridge.readAllOutput(deadline), "") << c.name;
    }
}

TEST_F(BridgeTest, LosingTheBusEndsTheBridge) {
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    ASSERT_TRUE(bridge.nextRecord());
    // Stopping the daemon under a running bridge must end it with the same status 2 and message as
    // having no bus at all.
    m_bus.stop();
    EXPECT_TRUE(exitedWith(bridge.process().waitForExit(deadline), 2));
    EXPECT_EQ(bridge.process().readAllError(deadline), "no session bus\n");
}

} // namespace
} // namespace tobrin::bridge::test
