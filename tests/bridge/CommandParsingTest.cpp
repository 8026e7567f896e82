// SPDX-License-Identifier: GPL-3.0-or-later
#include "Artwork.h"
#include "Command.h"
#include "Text.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace tobrin::bridge {
namespace {

using namespace std::string_literals;

// One parse expectation. seconds defaults to 0, so every case without a seek value also checks
// that the parse leaves seconds at zero.
struct CommandCase {
    const char* name;
    std::string piece;
    CommandKind kind;
    double seconds = 0;
};

// Blanks, including Unicode ones, are trimmed from both ends, and the rest must match a lowercase
// word exactly. After "seek" the parser needs a blank and then reads the number leniently, so
// "seek x" gives seek at 0 and "seek 12,5" stops at the comma and gives 12. "seek \n" trims down
// to a bare "seek" and is ignored.
TEST(CommandParsing, TrimsAndMatchesExactly) {
    const CommandCase cases[] = {
        {"plain", "toggle\n", CommandKind::toggle},
        {"blanks around", "  \ttoggle \r\n", CommandKind::toggle},
        {"unicode blanks around", "\u00a0\u3000pause\u2028\n", CommandKind::pause},
        {"capital letter", "Toggle\n", CommandKind::ignored},
        {"inner blank", "to ggle\n", CommandKind::ignored},
        {"play", "play", CommandKind::play},
        {"next", "next\n", CommandKind::next},
        {"prev", "prev\n", CommandKind::previous},
        {"refresh", "refresh\n", CommandKind::refresh},
        {"stop is never a command", "stop\n", CommandKind::ignored},
        {"invalid utf-8", "play\xff\n", CommandKind::ignored},
        {"cut inside a character", "pause\xc3", CommandKind::ignored},
        {"empty", "\n", CommandKind::ignored},
        {"seek", "seek 12.5\n", CommandKind::seek, 12.5},
        {"seek alone", "seek\n", CommandKind::ignored},
        {"seek with trailing blank only", "seek \n", CommandKind::ignored},
        {"seek without a number", "seek x\n", CommandKind::seek, 0},
        {"seek with extra blanks", "seek    7\n", CommandKind::seek, 7},
        {"seek with a suffix", "seek 61.24s\n", CommandKind::seek, 61.24},
        {"seek with a comma", "seek 12,5\n", CommandKind::seek, 12},
        {"seek needs the blank", "seek12\n", CommandKind::ignored},
    };
    // Both the kind and the seconds are compared for every case, so a stray seek value on a
    // non-seek command also fails.
    for (const auto& c : cases) {
        const Command command = parseCommand(c.piece);
        EXPECT_EQ(command.kind, c.kind) << c.name;
        EXPECT_DOUBLE_EQ(command.seconds, c.seconds) << c.name;
    }
}

// The longest decimal prefix after leading blanks is read. A bare exponent such as "1e" keeps the
// 1, and anything unreadable gives 0. "inf", "nan" and hex give 0, and underflow such as 1e-999
// gives 0, while overflow gives infinity (checked below).
TEST(CommandParsing, LenientNumbers) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.5", 12.5}, {"  3", 3}, {"+4", 4},   {"-2.5", -2.5}, {".5", 0.5},    {"5.", 5},
        {"1e3", 1000},  {"1e", 1},  {"7abc", 7}, {"abc", 0},     {"", 0},        {"-", 0},
        {"inf", 0},     {"nan", 0}, {"0x10", 0}, {"1e-999", 0},  {"\u00a09", 9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(parseLenientNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_TRUE(std::isinf(parseLenientNumber("1e999")));
}

// Trace: the first 100 bytes give nothing. The rest completes 255 x's, which come out without a
// line feed, then "next\n" and "play\n", and "pau" is held back. The next feed joins "se\n" onto
// it to make "pause\n".
TEST(CommandParsing, LongLinesArriveInPiecesOf255Bytes) {
    LineSplitter splitter;
    const std::string longLine = std::string(255, 'x') + "next\n";
    auto pieces = splitter.feed(longLine.substr(0, 100));
    EXPECT_TRUE(pieces.empty());
    pieces = splitter.feed(longLine.substr(100) + "play\npau");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], std::string(255, 'x'));
    EXPECT_EQ(pieces[1], "next\n");
    EXPECT_EQ(pieces[2], "play\n");
    EXPECT_EQ(parseCommand(pieces[1]).kind, CommandKind::next);
    // A line of exactly 255 bytes leaves its line feed as an empty piece of its own.
    pieces = splitter.feed("se\n" + std::string(255, 'y') + "\n");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "pause\n");
    EXPECT_EQ(pieces[2], "\n");
    // finish has nothing to return because the last feed ended on a line feed; only an
    // unterminated remainder like "toggle" comes back.
    EXPECT_FALSE(splitter.finish());
    splitter.feed("toggle");
    EXPECT_EQ(splitter.finish(), "toggle");
}

// Each length of input needs a different padding: one byte gives two characters plus "==", two
// give three plus "=", and three give four with none.
TEST(Base64, RoundTripsEveryPaddingLength) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xff\x00\xfe"s, "/wD+"}};
    for (const auto& c : cases) {
        std::string encoded;
        appendBase64(encoded, c.bytes);
        EXPECT_EQ(encoded, c.text);
        EXPECT_EQ(decodeBase64(c.text), c.bytes);
    }
    // These are refused in turn: a character outside the alphabet, a lone character that cannot
    // form a byte, and padding followed by more text.
    EXPECT_FALSE(decodeBase64("Zm9v!"));
    EXPECT_FALSE(decodeBase64("Z"));
    EXPECT_FALSE(decodeBase64("Zg==Zg=="));
}

// Scheme names match in any case. A file URL is accepted only with an empty or "localhost" host.
// Its path is percent-decoded with the query dropped, and an escape that is malformed or decodes
// to a zero byte is refused. https and http both map to http with no path, and other schemes and
// bare paths give none.
TEST(Artwork, UrlsNameWhatTheBridgeMayRead) {
    const struct {
        const char* url;
        ArtworkScheme scheme;
        const char* path;
    } cases[] = {
        {"file:///tmp/cover%20art.png", ArtworkScheme::file, "/tmp/cover art.png"},
        {"file://localhost/tmp/a.png", ArtworkScheme::file, "/tmp/a.png"},
        {"FILE:///tmp/a.png?size=3", ArtworkScheme::file, "/tmp/a.png"},
        {"file://otherhost/tmp/a.png", ArtworkScheme::none, ""},
        {"file:///tmp/%00.png", ArtworkScheme::none, ""},
        {"file:///tmp/%zz.png", ArtworkScheme::none, ""},
        {"https://example.org/a.jpg", ArtworkScheme::http, ""},
        {"HTTP://example.org/a.jpg", ArtworkScheme::http, ""},
        {"data:image/png;base64,AAAA", ArtworkScheme::data, ""},
        {"ftp://example.org/a.jpg", ArtworkScheme::none, ""},
        {"/tmp/a.png", ArtworkScheme::none, ""},
    };
    for (const auto& c : cases) {
        const ArtworkLocation location = locateArtwork(c.url);
        EXPECT_EQ(location.scheme, c.scheme) << c.url;
        EXPECT_EQ(location.path, c.path) << c.url;
    }
    EXPECT_EQ(decodeDataUrl("data:image/png;base64,Zm9v"), "foo");
    EXPECT_EQ(decodeDataUrl("data:,a%20b"), "a b");
    // Without the comma that ends the header, there is no payload to decode.
    EXPECT_FALSE(decodeDataUrl("data:image/png;base64"));
}

// The result is the byte length of the longest prefix that has at most `maximum` characters. For
// example, three é's at two bytes each with a maximum of 2 give 4, and "a😀b" with a maximum of 2
// gives 1 + 4 = 5.
TEST(Text, CharacterPrefixNeverSplitsACharacter) {
    const struct {
        std::string text;
        size_t maximum;
        size_t length;
    } cases[] = {
        {"abc", 2, 2},
        {"abc", 3, 3},
        {"abc", 10, 3},
        {"\u00e9\u00e9\u00e9", 2, 4},
        {"a\U0001F600b", 2, 5},
        {"a\U0001F600b", 1, 1},
        {"\xff\xfe\xfd", 2, 2}, // bytes that are not UTF-8 count one each
        {"", 5, 0},
        {"abc", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(characterPrefixLength(c.text, c.maximum), c.length) << c.text << " / " << c.maximum;
}

// The length functions must agree with the decoders, both on success or failure and on the size,
// for padded, unpadded, blank-strewn and broken inputs.
TEST(Text, DecodedLengthsAgreeWithTheDecoders) {
    for (const std::string text : {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg", "Zm9vYmE", "Zm 9v\nYg==", "Z",
                                   "Zm9v!", "Zg==Zg==", "Zm9v===", "-_-_"}) {
        const auto decoded = decodeBase64(text);
        EXPECT_EQ(base64DecodedLength(text), decoded ? std::optional(decoded->size()) : std::nullopt) << text;
    }
    for (const std::string text : {"", "abc", "a%20b", "%41%42", "%4", "%zz", "100%"}) {
        const auto decoded = percentDecode(text);
        EXPECT_EQ(percentDecodedLength(text), decoded ? std::optional(decoded->size()) : std::nullopt)
            << text;
    }
}

// Acceptance is judged from the length of the text, so an oversized picture is refused without
// being decoded.
TEST(Artwork, UrlsAreMeasuredBeforeAnythingIsDecoded) {
    // Base64 text that decodes to this many zero bytes.
    const auto base64Of = [](size_t bytes) {
        const char* tails[] = {"", "AA==", "AAA="};
        // Three zero bytes encode as "AAAA", and a remainder of 1 or 2 bytes adds "AA==" or
        // "AAA=". For example, 4 bytes give "AAAA" + "AA==".
        return std::string(bytes / 3 * 4, 'A') + tails[bytes % 3];
    };
    const std::string prefix = "data:image/png;base64,";
    const struct {
        const char* name;
        std::string url;
        bool acceptable;
    } cases[] = {
        {"the largest picture", prefix + base64Of(maximumArtworkBytes), true},
        {"one byte more", prefix + base64Of(maximumArtworkBytes + 1), false},
        {"percent-encoded, one byte more", "data:," + std::string(maximumArtworkBytes + 1, 'a'), false},
        {"blank padding past the text limit", prefix + std::string(maximumDataUrlBytes, ' ') + "AAAA", false},
        {"no comma in the header", "data:" + std::string(2000, 'x') + ",AAAA", false},
        {"broken base64", prefix + "A", false},
        {"a long web address", "https://example.org/" + std::string(maximumOtherUrlBytes, 'a'), false},
        {"a web address", "https://example.org/cover.jpg", true},
    };
    // The blank-padded case would decode to only 3 bytes, but its text alone exceeds
    // maximumDataUrlBytes. A web address is limited separately by maximumOtherUrlBytes.
    for (const auto& c : cases)
        EXPECT_EQ(isAcceptableArtworkUrl(c.url), c.acceptable) << c.name;
    // The cap is inclusive: exactly maximumArtworkBytes decodes in full, and one byte more yields
    // nothing.
    EXPECT_EQ(decodeDataUrl(prefix + base64Of(maximumArtworkBytes))->size(), maximumArtworkBytes);
    EXPECT_FALSE(decodeDataUrl(prefix + base64Of(maximumArtworkBytes + 1)));
}

} // namespace
} // namespace tobrin::bridge
