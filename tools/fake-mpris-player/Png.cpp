// SPDX-License-Identifier: GPL-3.0-or-later
#include "Png.h"

#include <algorithm>
#include <array>

namespace {

// Computes the PNG checksum over bytes from begin to the end of the string; the lookup table is
// built once, on the first call.
uint32_t crc32(const std::string& bytes, size_t begin) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = begin; i < bytes.size(); ++i)
        crc = table[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void appendBigEndian(std::string& out, uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

void appendChunk(std::string& png, const char* type, const std::string& data) {
    appendBigEndian(png, static_cast<uint32_t>(data.size()));
    // The CRC covers the chunk type and data but not the length field, so it starts at typeStart.
    const size_t typeStart = png.size();
    png += type;
    png += data;
    appendBigEndian(png, crc32(png, typeStart));
}

} // namespace

std::string makePng(int size, uint32_t seed) {
    const auto side = static_cast<uint32_t>(size);
    std::string raw;
    // Each row is one filter byte followed by three bytes per pixel, so size 4 gives 4 * (1 + 12)
    // = 52 raw bytes.
    for (uint32_t y = 0; y < side; ++y) {
        raw += '\0'; // filter type: none
        for (uint32_t x = 0; x < side; ++x) {
            // x * 255 / side makes a horizontal gradient; with side 4, x runs 0..3 and gives 0,
            // 63, 127, 191.
            raw += static_cast<char>((seed * 53 + x * 255 / side) & 0xFF);
            raw += static_cast<char>((seed * 97 + y * 255 / side) & 0xFF);
            raw += static_cast<char>((seed * 29 + 128) & 0xFF);
        }
    }

    std::string zlib = "\x78\x01";
    // Stored deflate blocks carry at most 65535 bytes each, and the offset == 0 test still writes
    // one final empty block when raw is empty. For example, 70000 bytes become a non-final block
    // of 65535 and a final block of 4465.
    for (size_t offset = 0; offset < raw.size() || offset == 0; offset += 65535) {
        const size_t length = std::min<size_t>(65535, raw.size() - offset);
        const bool last = offset + length >= raw.size();
        zlib += static_cast<char>(last ? 1 : 0);
        zlib += static_cast<char>(length & 0xFF);
        zlib += static_cast<char>(length >> 8);
        // The length goes out little-endian, followed by its one's complement, as the stored block
        // format requires.
        zlib += static_cast<char>(~length & 0xFF);
        zlib += static_cast<char>((~length >> 8) & 0xFF);
        zlib.append(raw, offset, length);
        if (last)
            break;
    }
    // Adler-32 of the uncompressed data, which zlib requires after the blocks, in big-endian
    // order.
    uint32_t a = 1;
    uint32_t b = 0;
    for (const char c : raw) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    appendBigEndian(zlib, (b << 16) | a);

    std::string header;
    appendBigEndian(header, side);
    appendBigEndian(header, side);
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace

    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", zlib);
    // IEND has no data, but it still gets a length field and a CRC.
    appendChunk(png, "IEND", {});
    return png;
}
