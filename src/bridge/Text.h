// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tobrin::bridge {

// Byte-level helpers shared by the command reader, the record writer and the artwork loader.
// None of them consult the C locale: the bridge runs inside perl, whose locale is the user's.

bool isValidUtf8(std::string_view text);

// Removes Unicode white space and line breaks at both ends of valid UTF-8 text.
std::string_view trimWhitespace(std::string_view text);

// Reads the longest decimal number at the start of the text after skipping white space:
// "12.5abc" is 12.5, "abc" is 0. Infinity and NaN spellings are not numbers here.
double parseLenientNumber(std::string_view text);

void appendBase64(std::string& out, std::string_view bytes);
std::optional<std::string> decodeBase64(std::string_view text);

// Decodes %XX escapes; a malformed escape makes the whole text invalid.
std::optional<std::string> percentDecode(std::string_view text);

// The length of the text cut after `maximum` characters. Characters are counted as UTF-8 lead
// bytes, so a cut never splits a character; bytes that are not UTF-8 count one each.
size_t characterPrefixLength(std::string_view text, size_t maximum);

// What decodeBase64 and percentDecode would produce, in bytes, found without decoding; nothing when
// they would fail.
std::optional<size_t> base64DecodedLength(std::string_view text);
std::optional<size_t> percentDecodedLength(std::string_view text);

} // namespace tobrin::bridge
