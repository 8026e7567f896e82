// fake-mpris-player: a scriptable MPRIS player for tests and demos.
//
// It owns org.mpris.MediaPlayer2.<suffix> on the session bus and plays a fake song with a generated
// PNG cover served as a file:// URL. Every method call and property write it receives is reported
// on standard output as one line ("call Next", "call SetPosition /org/mpris/MediaPlayer2/Track/1
// 12500000", "set Volume 0.5"); "ready <bus name>" comes first, once the name is owned.
//
// Commands on standard input, one per line; each is answered with "ok <command>":
//   play | pause | stop | status Playing|Paused|Stopped
//   next | previous | track N            switch to fake song N (own title, length and cover)
//   title TEXT | album TEXT | artist A;B  (artist is a list of strings, split at ";")
//   artist-string TEXT                   artist as a plain string instead of a list
//   title-bytes TEXT                     title as a byte array; \xHH escapes allow invalid UTF-8
//   length S | length-double S | length-int32 S | length-none
//                                        mpris:length of S seconds as int64, double or int32, or none
//   art png | art none | art URL         generated cover, no cover, or any artUrl
//   identity TEXT | rate R
//   position S                           set the position silently | seeked S: and emit Seeked
//   hang | unhang                        stop / resume answering the bus (calls queue up unanswered)
//   quit
// The player exits at end of standard input (unless --no-commands), on SIGTERM or SIGINT, on "quit"
// and on the MPRIS Quit method, removing its cover files.

#include "FakePlayer.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

void printUsage() {
    std::puts("usage: fake-mpris-player [--name SUFFIX] [--identity TEXT] [--status Playing|Paused|Stopped]\n"
              "                         [--title TEXT] [--artist A;B] [--album TEXT] [--length SECONDS]\n"
              "                         [--position SECONDS] [--no-art | --art-url URL] [--no-commands]\n"
              "Commands on standard input are listed at the top of tools/fake-mpris-player/main.cpp.");
}

std::optional<double> number(const char* text) {
    double value = 0;
    const std::string_view view = text;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size())
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char** argv) {
    FakePlayerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        const auto takeValue = [&]() -> const char* {
            if (!value) {
                std::fprintf(stderr, "fake-mpris-player: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            ++i;
            return value;
        };
        if (option == "--help" || option == "-h") {
            printUsage();
            return 0;
        }
        if (option == "--name") {
            options.nameSuffix = takeValue();
        } else if (option == "--identity") {
            options.identity = takeValue();
        } else if (option == "--status") {
            options.status = takeValue();
        } else if (option == "--title") {
            options.title = takeValue();
        } else if (option == "--artist") {
            options.artist = takeValue();
        } else if (option == "--album") {
            options.album = takeValue();
        } else if (option == "--length" || option == "--position") {
            const char* text = takeValue();
            const auto seconds = number(text);
            if (!seconds) {
                std::fprintf(stderr, "fake-mpris-player: %s is not a number of seconds\n", text);
                return 2;
            }
            if (option == "--length")
                options.lengthSeconds = *seconds;
            else
                options.positionSeconds = *seconds;
        } else if (option == "--no-art") {
            options.noArt = true;
        } else if (option == "--art-url") {
            options.artUrl = takeValue();
        } else if (option == "--no-commands") {
            options.readCommands = false;
        } else {
            std::fprintf(stderr, "fake-mpris-player: unknown option %s\n", argv[i]);
            printUsage();
            return 2;
        }
    }
    FakePlayer player(std::move(options));
    return player.run();
}
