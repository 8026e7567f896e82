// SPDX-License-Identifier: GPL-3.0-or-later
// What a hostile program on the same desktop can make of the bridge: endless texts, oversized data:
// URLs, swarms of player names and cover servers that hang or fail. Each attack runs against the
// real bridge on a private bus; what counts is what the records show and what they leave out.

#include "BridgeHarness.h"
#include "DbusDaemon.h"
#include "LoopbackHttpServer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tobrin::bridge::test {
namespace {

using namespace std::chrono_literals;

auto fromPlayer(const std::string& busName) {
    return [busName](const Json& record) { return record.value("bundle", "") == busName; };
}

auto titled(const std::string& title) {
    return [title](const Json& record) { return record.value("title", "") == title; };
}

std::string repeated(const std::string& unit, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

using HostilePlayer = BusFixture;

TEST_F(HostilePlayer, EndlessTextsAreCutAtWholeCharacters) {
    auto player = startPlayer("texts");
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(player->busName())));

    // Half a megabyte of two-byte characters, and a list of fifty thousand artists.
    ASSERT_TRUE(player->command("title-fill 250000 \u00e9"));
    ASSERT_TRUE(player->command("artist-fill 50000"));
    ASSERT_TRUE(player->command("album marker"));
    const auto record =
        bridge.waitForRecord([](const Json& record) { return record.value("album", "") == "marker"; });
    ASSERT_TRUE(record);
    // Compared whole but not printed whole: a failure would otherwise dump the attack.
    const std::string title = (*record)["title"];
    EXPECT_EQ(title.size(), 2000u);
    EXPECT_TRUE(title == repeated("\u00e9", 1000));
    const std::string artist = (*record)["artist"];
    EXPECT_TRUE(artist.starts_with("Artist 1, Artist 2, Artist 3")) << artist.substr(0, 40);
    EXPECT_EQ(artist.size(), 1000u);
    EXPECT_LT(bridge.lastLine().size(), 8000u) << "the record carries only the cut texts";
}

TEST_F(HostilePlayer, OversizedDataUrlIsRefusedAndTheNextCoverShows) {
    auto player = startPlayer("data", {"--no-art"});
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(player->busName())));

    // One byte past the 8 MB cap once decoded: refused on the length of its text alone.
    ASSERT_TRUE(player->command("art-data-size 8388609"));
    ASSERT_TRUE(player->command("title too large"));
    const auto refused = bridge.waitForRecord(titled("too large"));
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["artKey"], "too large|Fake Artist|0");
    EXPECT_FALSE(refused->contains("art"));

    ASSERT_TRUE(player->command("art-data-size 3000"));
    ASSERT_TRUE(player->command("title small"));
    const auto shown = bridge.waitForRecord(titled("small"));
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["artKey"], "small|Fake Artist|3000");
    ASSERT_TRUE(shown->contains("art"));
    EXPECT_EQ(decodeBase64((*shown)["art"]).size(), 3000u);
}

TEST_F(HostilePlayer, FloodOfSongChangesEndsOnTheLastSongWithItsCover) {
    auto player = startPlayer("flood", {"--no-art"});
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(player->busName())));

    // Every change carries the cover again inside the metadata, as a data: URL does.
    ASSERT_TRUE(player->command("art-data-size 200000"));
    ASSERT_TRUE(player->command("flood 300 300 Flood"));
    EXPECT_EQ(player->nextCall(20s), "flood done");
    const auto last = bridge.waitForRecord(titled("Flood 300"), 20s);
    ASSERT_TRUE(last);
    EXPECT_EQ((*last)["artKey"], "Flood 300|Fake Artist|200000");
    ASSERT_TRUE(last->contains("art"));
}

TEST_F(HostilePlayer, ProgramClaimingManyNamesHidesNoOtherPlayer) {
    auto swarm = startPlayer("swarm", {"--status", "Paused"});
    ASSERT_TRUE(swarm->command("names 40"));
    // One player is there before the bridge starts, when every name comes from one listing...
    auto early = startPlayer("early", {"--title", "Early Song"});
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings("0.2")));
    const auto first = bridge.waitForRecord(fromPlayer(early->busName()));
    ASSERT_TRUE(first) << "one connection takes a few places, not all of them";
    EXPECT_EQ((*first)["title"], "Early Song");

    // ...and one comes later, when they arrive one by one.
    ASSERT_TRUE(early->command("pause"));
    auto late = startPlayer("late", {"--title", "Late Song"});
    const auto second = bridge.waitForRecord(fromPlayer(late->busName()));
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["title"], "Late Song");
}

TEST_F(HostilePlayer, PlayersPastTheLimitWaitForAFreePlace) {
    // Four programs of four names each fill every place.
    std::vector<std::unique_ptr<FakePlayerRun>> swarm;
    for (int i = 0; i < 4; ++i) {
        swarm.push_back(startPlayer("swarm" + std::to_string(i), {"--status", "Paused"}));
        ASSERT_TRUE(swarm.back()->command("names 3"));
    }
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings("0.2")));
    ASSERT_TRUE(bridge.nextRecord());

    auto player = startPlayer("late", {"--title", "Late Song"});
    // It plays, so it would own every record once followed; a second's worth of ticks shows none.
    EXPECT_FALSE(bridge.waitForRecord(fromPlayer(player->busName()), 1200ms));

    swarm.front()->process().stop();
    const auto record = bridge.waitForRecord(fromPlayer(player->busName()));
    ASSERT_TRUE(record) << "a freed place goes to the player that waited";
    EXPECT_EQ((*record)["title"], "Late Song");
}

TEST_F(HostilePlayer, HangingCoverServersHoldBackOnlyTheirOwnCovers) {
    LoopbackHttpServer server("unused");
    ASSERT_TRUE(server.isListening());
    for (int i = 1; i <= 6; ++i)
        server.route("/hang" + std::to_string(i), {.body = {}, .failuresFirst = 0, .hang = true});
    server.route("/good", {.body = "good picture", .failuresFirst = 0, .hang = false});

    auto player = startPlayer("covers", {"--art-url", server.url("/hang1")});
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings()));
    ASSERT_TRUE(bridge.waitForRecord(fromPlayer(player->busName())));
    ASSERT_TRUE(server.waitForRequests(1, deadline));
    for (int i = 2; i <= 6; ++i)
        ASSERT_TRUE(player->command("art " + server.url("/hang" + std::to_string(i))));
    ASSERT_TRUE(player->command("art " + server.url("/good")));

    // Each hanging download would otherwise keep its place in line until its 10-second time-out.
    const auto record = bridge.waitForRecord([](const Json& record) { return record.contains("art"); });
    ASSERT_TRUE(record);
    EXPECT_EQ(decodeBase64((*record)["art"]), "good picture");
    EXPECT_EQ((*record)["artKey"], "Fake Song 1|Fake Artist|12");
    EXPECT_TRUE(server.waitForHangingAbandoned(deadline)) << "superseded downloads are given up";
}

TEST_F(HostilePlayer, FailedCoverIsAskedForAgainLater) {
    LoopbackHttpServer server("unused");
    ASSERT_TRUE(server.isListening());
    server.route("/flaky", {.body = "late picture", .failuresFirst = 2, .hang = false});
    auto player = startPlayer("flaky", {"--art-url", server.url("/flaky")});
    BridgeRun bridge;
    ASSERT_TRUE(bridge.start(settings("0.2", {{"TOBRIN_BRIDGE_ART_RETRY", "0.2"}})));

    const auto record = bridge.waitForRecord([](const Json& record) { return record.contains("art"); });
    ASSERT_TRUE(record);
    EXPECT_EQ(decodeBase64((*record)["art"]), "late picture");
    EXPECT_EQ(server.requestsFor("/flaky"), 3);
}

} // namespace
} // namespace tobrin::bridge::test
