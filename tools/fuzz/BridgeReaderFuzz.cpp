// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the program's reader of the bridge's output: any bytes, split
// anywhere, must give records without a crash, and never hold more than the limits allow.
#include "core/nowplaying/BridgeReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BridgeReader reader;
    // The first byte says where the stream is cut, as a pipe may cut it.
    const std::size_t cut = size ? data[0] % (size + 1) : 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    reader.consume(QByteArray(bytes, static_cast<qsizetype>(cut)));
    while (reader.hasRecord())
        reader.takeRecord();
    reader.consume(QByteArray(bytes + cut, static_cast<qsizetype>(size - cut)));
    while (reader.hasRecord()) {
        const std::optional<BridgeRecord> record = reader.takeRecord();
        if (record && !record->image.isNull() &&
            std::max(record->image.width(), record->image.height()) > BridgeReader::largestArtwork)
            std::abort();
    }
    if (reader.heldBytes() > 3 * BridgeReader::longestLine)
        std::abort();
    return 0;
}
