// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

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
//
// Every record holds the whole state of now playing, so a record that a newer
// one follows before it was used has nothing to add: only the newest complete
// line is kept. The one exception is the cover, which the bridge sends once
// per cover; the newest line with a cover is kept beside it until it is used.
// A player that changes songs faster than they can be shown thus costs one
// parse and one decode per record handed on, not per record written.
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

    // Adds bytes exactly as the bridge wrote them; lines may be split anywhere.
    void consume(const QByteArray& bytes);
    // Whether a complete line waits to be taken.
    bool hasRecord() const { return !m_newest.isEmpty(); }
    // The newest complete line as a record, its cover decoded (its own, or the one a line it
    // superseded brought for the same artwork key); what came before it is forgotten. Nothing
    // when no line waits or the newest is no record.
    std::optional<BridgeRecord> takeRecord();
    // Bytes held at the moment: the unfinished line, the newest line and the newest cover line.
    qsizetype heldBytes() const { return m_buffer.size() + m_newest.size() + m_coverLine.size(); }

    // Decodes the "art" text of a record; null on bad base64 or image data, and for anything but
    // the raster formats covers come in (a vector drawing can cost gigabytes to render).
    static QImage decodeArtwork(const QByteArray& base64);

private:
    QByteArray m_buffer;
    bool m_skipping = false; // inside a line that was too long, until its line feed
    QByteArray m_newest;
    QByteArray m_coverLine; // a superseded line that brought a cover

    // The cover decoded last, known by its text's hash and length.
    struct CoverId {
        size_t hash = 0;
        qsizetype length = -1;
        friend bool operator==(const CoverId&, const CoverId&) = default;
    };
    CoverId m_lastCoverId;
    QImage m_lastCover;
    std::optional<QColor> m_lastTint;
};
