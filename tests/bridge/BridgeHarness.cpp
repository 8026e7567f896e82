// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeHarness.h"

#include "TemporaryFolder.h"

#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace tobrin::bridge::test {

using tobrin::test::ChildProcess;

// Runs perl with the script and the library path as its arguments. The bus address is added after
// the caller's own environment entries, and TOBRIN_BRIDGE_TICK only when a tick is given.
bool BridgeRun::start(const Settings& settings) {
    ChildProcess::Options options;
    options.environment = settings.environment;
    options.environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", settings.busAddress);
    if (!settings.tick.empty())
        options.environment.emplace_back("TOBRIN_BRIDGE_TICK", settings.tick);
    options.input = settings.input;
    options.inputFile = settings.inputFile;
    return m_process.start("/usr/bin/perl", {TOBRIN_BRIDGE_SCRIPT, TOBRIN_BRIDGE_LIBRARY}, options);
}

// Parses without exceptions, so bad input comes back as a discarded value rather than a throw.
// lastLine keeps the raw text even when the line is no object, so tests can check the exact
// formatting.
std::optional<Json> BridgeRun::nextRecord(std::chrono::milliseconds timeout) {
    auto line = m_process.readLine(timeout);
    if (!line)
        return std::nullopt;
    m_lastLine = *line;
    Json record = Json::parse(*line, nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
        // Shows at most the first 300 characters, so one huge artwork line cannot flood the
        // report.
        ADD_FAILURE() << "not a JSON object: " << line->substr(0, 300);
        return std::nullopt;
    }
    return record;
}

// Each read gets only the time left before the overall end, so skipping many records still stops
// at the timeout. End of output, or a line that is no object, ends the wait with nothing.
std::optional<Json> BridgeRun::waitForRecord(const std::function<bool(const Json&)>& match,
                                             std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto record = nextRecord(left);
        if (!record)
            return std::nullopt;
        if (match(*record))
            return record;
    }
}

bool FakePlayerRun::start(const std::string& busAddress, const std::string& suffix,
                          const std::vector<std::string>& arguments) {
    m_suffix = suffix;
    ChildProcess::Options options;
    options.environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", busAddress);
    std::vector<std::string> all{"--name", suffix};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // --name and the suffix come before the caller's arguments.
    if (!m_process.start(TOBRIN_FAKE_PLAYER, all, options))
        return false;
    const auto line = m_process.readLine(deadline);
    // The first line must be exactly "ready org.mpris.MediaPlayer2.<suffix>"; any other first
    // line, or none within deadline, means failure.
    return line && *line == "ready " + busName();
}

bool FakePlayerRun::command(std::string_view line) {
    if (!m_process.writeLine(line))
        return false;
    // The player confirms with "ok" and the command's first word, so "title Other" waits for "ok
    // title".
    const std::string word(line.substr(0, line.find(' ')));
    for (;;) {
        const auto answer = m_process.readLine(deadline);
        if (!answer)
            return false;
        if (*answer == "ok " + word)
            return true;
        if (answer->starts_with("error"))
            return false;
        // Lines that arrive before the confirmation are calls the player received in the meantime.
        // They are queued so that nextCall still returns them, in order.
        m_calls.push_back(*answer);
    }
}

std::optional<std::string> FakePlayerRun::nextCall(std::chrono::milliseconds timeout) {
    // Queued calls come before fresh output, keeping the order in which the player wrote them.
    if (!m_calls.empty()) {
        std::string call = std::move(m_calls.front());
        m_calls.pop_front();
        return call;
    }
    return m_process.readLine(timeout);
}

Environment germanLocale() {
    // Built once per test run; the folder lives as long as the process.
    static const Environment environment = []() -> Environment {
        // Static, so the folder outlives this lambda and the locale stays readable for every later
        // bridge run.
        static tobrin::test::TemporaryFolder folder;
        ChildProcess localedef;
        ChildProcess::Options options;
        // With null input, localedef cannot wait on an open pipe.
        options.input = ChildProcess::Input::Null;
        options.captureError = false;
        if (!folder.isValid() ||
            !localedef.start("/usr/bin/localedef",
                             {"-i", "de_DE", "-f", "UTF-8", folder.filePath("de_DE.UTF-8")}, options))
            return {};
        const auto status = localedef.waitForExit(std::chrono::seconds(60));
        // localedef exits 1 for mere warnings; what counts is that the locale was written.
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) > 1 ||
            std::ifstream(folder.filePath("de_DE.UTF-8/LC_NUMERIC")).fail())
            return {};
        // LOCPATH makes glibc look for locales in the private folder; LC_ALL and LANG both select
        // the German locale there.
        return {{"LOCPATH", folder.path()}, {"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}};
    }();
    return environment;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Decodes base64 into raw bytes, skipping any character outside the alphabet, padding '='
// included. Each character adds six bits, and whenever eight or more are held the top eight become
// a byte. For example, "AAEC" gives the values 0,0,4,2, whose 24 bits are the bytes 0x00, 0x01 and
// 0x02.
std::string decodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned accumulator = 0;
    int bits = 0;
    for (const char c : text) {
        const size_t value = alphabet.find(c);
        if (value == std::string::npos)
            continue;
        accumulator = (accumulator << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((accumulator >> bits) & 0xFF);
        }
    }
    return out;
}

} // namespace tobrin::bridge::test
