// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/update/Feed.h"

#include <gtest/gtest.h>

namespace {

// One row of the parse table: the bytes handed to Feed::parse and whether a feed must come back
// from them.
struct FeedCase {
    // Becomes the test's name suffix through the generator at the end of the suite, so each name
    // must be unique and use only characters gtest accepts in test names.
    const char* name;
    QByteArray json;
    bool readable;
};

class FeedParsing : public ::testing::TestWithParam<FeedCase> {};

// Checks only whether parse returns a value, not what the fields hold, so a row passes exactly
// when a value appears for readable rows and none for the rest.
TEST_P(FeedParsing, ReadsOnlyCompleteFeedsOfTheRightTypes) {
    const auto feed = Feed::parse(GetParam().json);
    EXPECT_EQ(feed.has_value(), GetParam().readable);
}

// The rows show that extra keys are tolerated and that notes may be absent or null. They also show
// that notes must be text when present, that build must be a whole JSON number in range (so "12",
// 5.5 and 1e300 fail), that version must be text, that url and signature are required, and that
// the top level must be an object. Non-JSON, empty and truncated bytes all fail.
INSTANTIATE_TEST_SUITE_P(
    Feeds, FeedParsing,
    ::testing::Values(
        FeedCase{"complete", R"({"version":"1.5","build":5,"url":"https://x/a","signature":"c2ln"})", true},
        FeedCase{"extraKeysAndNotes",
                 R"({"version":"1.5","build":5,"url":"u","signature":"s","notes":"n","extra":[1]})", true},
        FeedCase{"nullNotes", R"({"version":"1.5","build":5,"url":"u","signature":"s","notes":null})", true},
        FeedCase{"buildAsText", R"({"version":"1.5","build":"12","url":"u","signature":"s"})", false},
        FeedCase{"fractionalBuild", R"({"version":"1.5","build":5.5,"url":"u","signature":"s"})", false},
        FeedCase{"hugeBuild", R"({"version":"1.5","build":1e300,"url":"u","signature":"s"})", false},
        FeedCase{"versionAsNumber", R"({"version":1.5,"build":5,"url":"u","signature":"s"})", false},
        FeedCase{"missingSignature", R"({"version":"1.5","build":5,"url":"u"})", false},
        FeedCase{"missingUrl", R"({"version":"1.5","build":5,"signature":"s"})", false},
        FeedCase{"notesAsNumber", R"({"version":"1.5","build":5,"url":"u","signature":"s","notes":3})",
                 false},
        FeedCase{"array", R"([{"version":"1.5","build":5,"url":"u","signature":"s"}])", false},
        FeedCase{"notJson", "<html>Moved</html>", false}, FeedCase{"empty", "", false},
        FeedCase{"truncated", R"({"version":"1.5","build":5,"url":"u","sig)", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Accepts an optional sign followed by digits only. Spaces on either side, a fraction, a hex
// prefix, trailing letters, a lone sign and a twenty-digit number too large to hold all give no
// value.
TEST(UpdateRules, BuildNumbersAreStrictDecimalIntegers) {
    EXPECT_EQ(UpdateRules::decimalBuild(QStringLiteral("12")), 12);
    EXPECT_EQ(UpdateRules::decimalBuild(QStringLiteral("+7")), 7);
    EXPECT_EQ(UpdateRules::decimalBuild(QStringLiteral("-3")), -3);
    // The streamed input names which string slipped through when a check fails.
    for (const char* bad : {"", " 12", "12 ", "1.5", "0x10", "12a", "+", "99999999999999999999"})
        EXPECT_FALSE(UpdateRules::decimalBuild(QString::fromLatin1(bad))) << bad;
}

TEST(UpdateRules, UpdatesTravelOverHttpsOrLoopbackHttpOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"https://updates.example/update.json", true},
        {"http://127.0.0.1:8080/update.json", true},
        {"http://127.1.2.3/a", true},
        {"http://[::1]:9/a", true},
        {"http://updates.example/update.json", false},
        {"http://localhost/a", false},
        {"http://10.0.0.1/a", false},
        {"ftp://127.0.0.1/a", false},
        {"file:///tmp/update.json", false},
        {"https:///nohost", false},
        {"Tobrin-1.5.tar.zst", false},
        {"", false},
    };
    // StrictMode makes malformed text an invalid QUrl instead of a repaired one, and
    // allowedAddress must refuse that too.
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ(UpdateRules::allowedAddress(QUrl(QString::fromLatin1(address), QUrl::StrictMode)), allowed)
            << address;
}

// 32 bytes encode to 44 characters ending in one '=', and 64 bytes to 88 characters ending in
// "=="; each decoder accepts only its own size.
TEST(UpdateRules, KeysAndSignaturesDecodeOnlyFromCanonicalBase64OfTheirSize) {
    const QByteArray key(32, '\x11');
    const QByteArray signature(64, '\x22');
    EXPECT_EQ(UpdateRules::decodePublicKey(key.toBase64()), key);
    EXPECT_EQ(UpdateRules::decodeSignature(signature.toBase64()), signature);

    // Empty input, 31 bytes, and a valid 64-byte signature offered as a key all fail, so the
    // length is checked after decoding and not just the text.
    EXPECT_FALSE(UpdateRules::decodePublicKey(QByteArray()));
    EXPECT_FALSE(UpdateRules::decodePublicKey(QByteArray(31, 'x').toBase64()));
    EXPECT_FALSE(UpdateRules::decodePublicKey(signature.toBase64()));
    EXPECT_FALSE(UpdateRules::decodeSignature(key.toBase64()));
    EXPECT_FALSE(UpdateRules::decodeSignature("not base64!!"));
    QByteArray urlAlphabet = signature.toBase64();
    // '-' belongs to the URL-safe alphabet; replacing one character with it must fail, so only the
    // standard alphabet decodes.
    urlAlphabet[0] = '-';
    EXPECT_FALSE(UpdateRules::decodeSignature(urlAlphabet));
    // A trailing newline is refused rather than stripped, so only the exact canonical text
    // decodes.
    EXPECT_FALSE(UpdateRules::decodeSignature(signature.toBase64() + "\n"));
}

} // namespace
