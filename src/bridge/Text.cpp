// SPDX-License-Identifier: GPL-3.0-or-later
#include "Text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tobrin::bridge {

namespace {

// Decodes one code point starting at text[index]; returns its length or 0 when the bytes there are
// not a well-formed UTF-8 sequence (overlong forms, surrogates and values past U+10FFFF included).
size_t decodeCodePoint(std::string_view text, size_t index, char32_t& codePoint) {
    // Bytes are read as unsigned so that the comparisons with 0x80 and above hold where char is
    // signed.
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(index);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t minimum = 0;
    // The lead byte's high bits give the length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4; a
    // stray continuation byte or 0xF8..0xFF falls to the else branch and fails.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text fails rather than reading past the view.
    if (index + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byteAt(index + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: "é" is C3 A9, so 0xC3 & 0x1F = 3 and (3 << 6) |
        // 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool isWhitespace(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Length of the white-space code point starting at index, or 0 when there is none.
size_t whitespaceAt(std::string_view text, size_t index) {
    char32_t c = 0;
    const size_t length = decodeCodePoint(text, index, c);
    return length != 0 && isWhitespace(c) ? length : 0;
}

constexpr std::string_view base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    // Decoding accepts the URL-safe '-' and '_' as well as '+' and '/', although appendBase64
    // writes only the standard alphabet.
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hands the value of each base64 symbol in `text` to `take`, skipping white space, and returns how
// many there were; nothing when the text is no base64: a stray character, data after the padding,
// or more than two padding characters.
template <typename Take> std::optional<size_t> forEachBase64Value(std::string_view text, Take take) {
    size_t symbols = 0;
    size_t padding = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = base64Value(c);
        // A symbol that comes after any '=' is data after the padding, so the whole text is
        // rejected.
        if (value < 0 || padding > 0)
            return std::nullopt;
        take(value);
        ++symbols;
    }
    if (padding > 2)
        return std::nullopt;
    return symbols;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t length = decodeCodePoint(text, i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string_view trimWhitespace(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t length = whitespaceAt(text, begin);
        if (length == 0)
            break;
        begin += length;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last code point, then test it.
        size_t start = end - 1;
        // Walks back over continuation bytes, never past begin; if the code point found there does
        // not end exactly at end, the bytes are not valid UTF-8 and trimming stops.
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const size_t length = whitespaceAt(text, start);
        if (length == 0 || start + length != end)
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

double parseLenientNumber(std::string_view text) {
    size_t index = 0;
    while (index < text.size()) {
        const size_t length = whitespaceAt(text, index);
        if (length == 0)
            break;
        index += length;
    }
    bool negative = false;
    // The sign is taken here because from_chars does not accept a leading '+'.
    if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
        negative = text[index] == '-';
        ++index;
    }
    // from_chars would also take "inf" and "nan"; a position must start with a digit or a point.
    if (index >= text.size())
        return 0;
    const char first = text[index];
    if (!(first >= '0' && first <= '9') && first != '.')
        return 0;
    double value = 0;
    const char* begin = text.data() + index;
    // from_chars stops at the first character that cannot continue the number, so "12.5abc" yields
    // 12.5; a lone "." gives invalid_argument and therefore 0.
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error == std::errc::invalid_argument)
        return 0;
    if (error == std::errc::result_out_of_range) {
        // Tiny values underflow to zero, huge ones saturate; scan the exponent sign to tell them apart.
        const std::string_view matched(begin, static_cast<size_t>(end - begin));
        const size_t exponent = matched.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < matched.size() &&
                          matched[exponent + 1] == '-';
        // "1e-400" counts as tiny and gives 0, while "1e400" gives HUGE_VAL; the sign is applied
        // afterwards in both cases.
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

void appendBase64(std::string& out, std::string_view bytes) {
    // Covers run to hundreds of kilobytes: size the text once and fill it in place.
    const size_t start = out.size();
    // Four characters for every three bytes, rounded up: 5 bytes take (5 + 2) / 3 * 4 = 8
    // characters.
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* target = out.data() + start;
    const auto* source = reinterpret_cast<const unsigned char*>(bytes.data());
    const char* alphabet = base64Alphabet.data();
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes are packed into 24 bits, which are then read as four 6-bit alphabet indices.
        const uint32_t triple = (uint32_t{source[i]} << 16) | (uint32_t{source[i + 1]} << 8) | source[i + 2];
        *target++ = alphabet[(triple >> 18) & 0x3F];
        *target++ = alphabet[(triple >> 12) & 0x3F];
        *target++ = alphabet[(triple >> 6) & 0x3F];
        *target++ = alphabet[triple & 0x3F];
    }
    const size_t rest = bytes.size() - i;
    if (rest == 0)
        return;
    // One or two leftover bytes are zero-filled. The single byte 0x4D gives indices 19 and 16, so
    // the output is "TQ==".
    uint32_t triple = uint32_t{source[i]} << 16;
    if (rest == 2)
        triple |= uint32_t{source[i + 1]} << 8;
    *target++ = alphabet[(triple >> 18) & 0x3F];
    *target++ = alphabet[(triple >> 12) & 0x3F];
    *target++ = rest == 2 ? alphabet[(triple >> 6) & 0x3F] : '=';
    *target = '=';
}

std::optional<std::string> decodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    const std::optional<size_t> symbols = forEachBase64Value(text, [&](int value) {
        // Once eight or more bits are pending, the top eight are emitted. Bits shifted out of the
        // 32-bit accumulator are never read again, and fewer than eight bits left at the end are
        // dropped.
        accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((accumulator >> bits) & 0xFF);
        }
    });
    // A count of 4k+1 symbols leaves only six bits, which is less than a byte, so no encoding ends
    // that way.
    if (!symbols || *symbols % 4 == 1)
        return std::nullopt;
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two characters after the '%', so "%4" at the end fails.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, which is '/'; any byte value, NUL included, can be
        // produced.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

size_t characterPrefixLength(std::string_view text, size_t maximum) {
    size_t characters = 0;
    // For "aéb" with maximum 2, 'a' and the lead byte of 'é' are counted, the continuation byte is
    // skipped, and 'b' at index 3 is returned.
    for (size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (continuation)
            continue;
        if (characters == maximum)
            return i;
        ++characters;
    }
    return text.size();
}

std::optional<size_t> base64DecodedLength(std::string_view text) {
    const std::optional<size_t> symbols = forEachBase64Value(text, [](int) {});
    if (!symbols || *symbols % 4 == 1)
        return std::nullopt;
    // Matches what decodeBase64 emits: 6 symbols carry 36 bits, giving 6 / 4 * 3 + (2 - 1) = 4
    // bytes.
    return *symbols / 4 * 3 + (*symbols % 4 == 0 ? 0 : *symbols % 4 - 1);
}

std::optional<size_t> percentDecodedLength(std::string_view text) {
    size_t length = 0;
    // The loop step counts one byte per plain character and one per escape, after its two hex
    // digits have been skipped.
    for (size_t i = 0; i < text.size(); ++i, ++length) {
        if (text[i] != '%')
            continue;
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
            return std::nullopt;
        i += 2;
    }
    return length;
}

} // namespace tobrin::bridge
