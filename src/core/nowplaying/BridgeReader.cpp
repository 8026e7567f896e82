// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeReader.h"

#include "core/nowplaying/AccentColor.h"

#include <algorithm>
#include <vector>

#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const QLatin1String artField("art");
const QLatin1String artKeyField("artKey");

std::optional<QJsonObject> parseObject(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

namespace {

// Only what can be a JSON object is a record line; the parse itself waits until the line is taken,
// so a superseded one is never parsed.
bool mayBeRecord(QByteArrayView line) {
    return line.size() <= BridgeReader::longestLine && line.startsWith('{') && line.endsWith('}');
}

// The bridge writes "art" only with a cover; the same text inside a string is escaped and does not
// match, and a false match only costs a parse later.
bool bringsCover(QByteArrayView line) {
    return line.contains("\"art\"");
}

} // namespace

void BridgeReader::consume(const QByteArray& bytes) {
    QByteArrayView fresh(bytes);
    if (m_skipping) {
        const qsizetype end = fresh.indexOf('\n');
        if (end < 0)
            return;
        m_skipping = false;
        fresh = fresh.sliced(end + 1);
    }
    m_buffer.append(fresh);
    // Where the record lines this chunk completes lie; only the newest, and the newest one before
    // it with a cover, are copied out of the buffer.
    std::vector<QByteArrayView> lines;
    const QByteArrayView buffer(m_buffer);
    qsizetype start = 0;
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
        const QByteArrayView line = buffer.sliced(start, end - start);
        if (mayBeRecord(line))
            lines.push_back(line);
        start = end + 1;
    }
    if (!lines.empty()) {
        const auto cover = std::find_if(lines.rbegin() + 1, lines.rend(), bringsCover);
        if (cover != lines.rend())
            m_coverLine = cover->toByteArray();
        else if (bringsCover(m_newest))
            m_coverLine = m_newest;
        m_newest = lines.back().toByteArray();
    }
    m_buffer.remove(0, start);
    if (m_buffer.size() > longestLine) {
        m_buffer = QByteArray();
        m_skipping = true;
    }
}

std::optional<BridgeRecord> BridgeReader::takeRecord() {
    const QByteArray line = std::exchange(m_newest, {});
    const QByteArray coverLine = std::exchange(m_coverLine, {});
    const std::optional<QJsonObject> fields = parseObject(line);
    if (!fields)
        return std::nullopt;
    BridgeRecord record;
    record.fields = *fields;
    QJsonValue art = fields->value(artField);
    if (!art.isString() && !coverLine.isEmpty()) {
        // The cover for this record's artwork key came with a line it superseded.
        const std::optional<QJsonObject> earlier = parseObject(coverLine);
        if (earlier && earlier->value(artKeyField) == fields->value(artKeyField))
            art = earlier->value(artField);
    }
    if (art.isString()) {
        // Players often send the same picture with every song of an album; decoding it once is
        // enough, and a large one can take seconds.
        const QByteArray base64 = art.toString().toLatin1();
        const CoverId id{qHash(base64), base64.size()};
        if (id != m_lastCoverId) {
            m_lastCoverId = id;
            m_lastCover = decodeArtwork(base64);
            m_lastTint = m_lastCover.isNull() ? std::nullopt : accentColor(m_lastCover);
        }
        record.image = m_lastCover;
        record.tint = m_lastTint;
    }
    return record;
}

QImage BridgeReader::decodeArtwork(const QByteArray& base64) {
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    QByteArray bytes = decoded.decoded;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setAllocationLimit(artworkAllocationLimit);
    static const QList<QByteArray> rasterFormats = {"png", "jpeg", "gif", "bmp", "webp"};
    if (!rasterFormats.contains(reader.format()))
        return {};
    const QSize natural = reader.size();
    if (natural.isValid() && (natural.width() > largestArtwork || natural.height() > largestArtwork))
        reader.setScaledSize(natural.scaled(largestArtwork, largestArtwork, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The views draw it many times; convert once here instead of on every paint.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
