// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"
#include "DbusDaemon.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tobrin::bridge::test {

using Json = nlohmann::json;
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Generous: nothing here takes long, but a loaded build machine may be slow to schedule us.
constexpr std::chrono::milliseconds deadline{5000};

// The bridge as the app runs it: /usr/bin/perl with nowplaying.pl and the built library.
class BridgeRun final {
public:
    struct Settings {
        std::string busAddress;
        // Refresh period in seconds for the TOBRIN_BRIDGE_TICK override; empty keeps 5 seconds.
        std::string tick;
        Environment environment;
        tobrin::test::ChildProcess::Input input = tobrin::test::ChildProcess::Input::Pipe;
        std::string inputFile;
    };

    bool start(const Settings& settings);

    // The next record; a line that is not one JSON object fails the test.
    std::optional<Json> nextRecord(std::chrono::milliseconds timeout = deadline);
    // Skips records until one matches.
    std::optional<Json> waitForRecord(const std::function<bool(const Json&)>& match,
                                      std::chrono::milliseconds timeout = deadline);
    const std::string& lastLine() const { return m_lastLine; }

    void send(std::string_view command) { m_process.writeLine(command); }
    tobrin::test::ChildProcess& process() { return m_process; }

private:
    tobrin::test::ChildProcess m_process;
    std::string m_lastLine;
};

// tools/fake-mpris-player, driven through its standard streams.
class FakePlayerRun final {
public:
    // Starts the player with --name `suffix` and waits until it owns its name.
    bool start(const std::string& busAddress, const std::string& suffix,
               const std::vector<std::string>& arguments = {});

    std::string busName() const { return "org.mpris.MediaPlayer2." + m_suffix; }

    // Sends one command and waits for the player to confirm it.
    bool command(std::string_view line);
    // The next call or property write the player received ("call Next", "set Volume 0.5").
    std::optional<std::string> nextCall(std::chrono::milliseconds timeout = deadline);

    tobrin::test::ChildProcess& process() { return m_process; }

private:
    tobrin::test::ChildProcess m_process;
    std::string m_suffix;
    std::deque<std::string> m_calls;
};

// Environment for a German locale (decimal comma), built into a private folder with localedef when
// the system has none; empty when that is impossible.
Environment germanLocale();

std::string readFile(const std::string& path);
std::string decodeBase64(const std::string& text);

// A private session bus for each test, fake players on it and the bridge's
// settings to reach it.
class BusFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bus.start()) << m_bus.error(); }

    std::unique_ptr<FakePlayerRun> startPlayer(const std::string& suffix,
                                               const std::vector<std::string>& arguments = {}) {
        auto player = std::make_unique<FakePlayerRun>();
        EXPECT_TRUE(player->start(m_bus.address(), suffix, arguments)) << "fake player " << suffix;
        return player;
    }

    BridgeRun::Settings settings(const std::string& tick = {}, Environment environment = {}) const {
        BridgeRun::Settings settings;
        settings.busAddress = m_bus.address();
        settings.tick = tick;
        settings.environment = std::move(environment);
        return settings;
    }

    tobrin::test::DbusDaemon m_bus;
};

} // namespace tobrin::bridge::test
