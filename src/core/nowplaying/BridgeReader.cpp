#include "BridgeReader.h"

#include "core/nowplaying/AccentColor.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonParseError>

std::vector<BridgeRecord> BridgeReader::consume(const QByteArray& bytes) {
    m_buffer.append(bytes);
    std::vector<BridgeRecord> records;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', start);
        if (end < 0)
            break;
        const QByteArray line = m_buffer.sliced(start, end - start);
        start = end + 1;

        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        BridgeRecord record;
        record.fields = document.object();
        const QJsonValue art = record.fields.value(QLatin1String("art"));
        if (art.isString()) {
            record.image = decodeArtwork(art.toString().toLatin1());
            if (!record.image.isNull())
                record.tint = accentColor(record.image);
        }
        records.push_back(std::move(record));
    }
    m_buffer.remove(0, start);
    return records;
}

QImage BridgeReader::decodeArtwork(const QByteArray& base64) {
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    QByteArray bytes = decoded.decoded;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    const QSize natural = reader.size();
    if (natural.isValid() && (natural.width() > largestArtwork || natural.height() > largestArtwork))
        reader.setScaledSize(natural.scaled(largestArtwork, largestArtwork, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The views draw it many times; convert once here instead of on every paint.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
