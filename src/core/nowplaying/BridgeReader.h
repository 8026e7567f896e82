#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>

// One line of bridge output, parsed, with its cover decoded and coloured.
struct BridgeRecord {
    QJsonObject fields;
    QImage image;               // null when the record brought no usable cover
    std::optional<QColor> tint; // only with an image
};

// Turns the bridge's byte stream into records. Everything expensive about a
// record happens here, so this runs on the reader thread, never the main one.
class BridgeReader final {
public:
    // Covers are kept at most this many pixels on their longer side: enough for
    // every place that shows one on a high-density screen, and it keeps a
    // 3000-pixel cover from costing 36 MB and tens of milliseconds per record.
    static constexpr int largestArtwork = 600;
    // A record with the largest cover the bridge sends is about 11 MB; a longer line is no record,
    // and is dropped up to its end instead of being gathered.
    static constexpr qsizetype longestLine = 16 * 1024 * 1024;
    // Megabytes a decoder may allocate for one cover: a 4096-pixel square.
    static constexpr int artworkAllocationLimit = 64;

    // Adds bytes and returns the records of every line they complete. Bytes
    // after the last line feed wait for the next call.
    std::vector<BridgeRecord> consume(const QByteArray& bytes);

    // Decodes the "art" text of a record; null on bad base64 or image data, and for anything but
    // the raster formats covers come in (a vector drawing can cost gigabytes to render).
    static QImage decodeArtwork(const QByteArray& base64);

private:
    QByteArray m_buffer;
    bool m_skipping = false; // inside a line that was too long, until its line feed
};
