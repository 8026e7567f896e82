// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeLrclib.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace {

// Turns '+' into a space before percent-decoding, as form encoding does, so an encoded plus
// survives: "C%2B%2B+x" gives "C++ x". Doing it after decoding would turn the decoded pluses into
// spaces as well.
QString formDecoded(QByteArray text) {
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Gives the phrase for the status line. Any status without its own case, such as 502 or 503 from
// an intercept, goes out as "Error" with its number unchanged.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    default:
        return "Error";
    }
}

// The track name is written under both "name" and "trackName". Lyrics fields that hold JSON null
// go out as null, which is how a record without words is served.
QJsonObject trackObject(const FakeLrclib::Track& track) {
    return QJsonObject{
        {QStringLiteral("id"), track.id},
        {QStringLiteral("name"), track.trackName},
        {QStringLiteral("trackName"), track.trackName},
        {QStringLiteral("artistName"), track.artistName},
        {QStringLiteral("albumName"), track.albumName},
        {QStringLiteral("duration"), track.duration},
        {QStringLiteral("instrumental"), track.instrumental},
        {QStringLiteral("plainLyrics"), track.plainLyrics},
        {QStringLiteral("syncedLyrics"), track.syncedLyrics},
    };
}

// Serialises compactly and marks the body as JSON; write() adds the Content-Length later.
FakeLrclib::Response json(int status, const QJsonDocument& document) {
    return {status, document.toJson(QJsonDocument::Compact), {{"Content-Type", "application/json"}}};
}

// Error bodies repeat the status as "code" beside a name and a message, e.g. 404 with
// "TrackNotFound".
FakeLrclib::Response error(int status, const QString& name, const QString& message) {
    return json(status, QJsonDocument(QJsonObject{{QStringLiteral("code"), status},
                                                  {QStringLiteral("name"), name},
                                                  {QStringLiteral("message"), message}}));
}

} // namespace

// When a key was sent twice, the first pair wins. An absent key gives a null QString.
QString FakeLrclib::Request::value(const QString& key) const {
    for (const auto& [name, value] : query) {
        if (name == key)
            return value;
    }
    return {};
}

// Keys stay in the order they were sent, duplicates included, so tests can check the exact order
// of the query.
QStringList FakeLrclib::Request::keys() const {
    QStringList names;
    for (const auto& item : query)
        names.append(item.first);
    return names;
}

// Port 0 lets the system pick a free loopback port, which address() reads back. One newConnection
// signal can stand for several waiting clients, so the loop drains them all. Each socket gets its
// own readyRead handler and deletes itself once the peer disconnects.
FakeLrclib::FakeLrclib() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

FakeLrclib::~FakeLrclib() = default;

// serverPort() is the port that listen() chose.
QUrl FakeLrclib::address() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

// Compares the path only, without the query, so all lookups of one endpoint count together.
int FakeLrclib::count(const QString& path) const {
    int total = 0;
    for (const Request& request : requests)
        total += request.path == path ? 1 : 0;
    return total;
}

// Gives the same compact JSON that /api/get sends for the track, so tests can build their own
// replies around a realistic record.
QByteArray FakeLrclib::record(const Track& track) {
    return QJsonDocument(trackObject(track)).toJson(QJsonDocument::Compact);
}

void FakeLrclib::serve(QTcpSocket* socket) {
    // readyRead may deliver the head of a request in pieces. Bytes therefore gather in a dynamic
    // property on the socket until the blank line that ends the headers arrives. Any request body
    // is ignored.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    // Cleared once a full head is read, so a later request on the same socket starts fresh.
    socket->setProperty("buffer", QByteArray());
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // The request line "GET /api/get?a=1 HTTP/1.1" splits on spaces. The target is its second
    // word, or empty when that word is absent.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QByteArray target = requestLine.value(1);

    Request request;
    // Only the first '?' splits path from query. For example,
    // "/api/search?track_name=x&artist_name=" gives path "/api/search" and the pairs (track_name,
    // x) and (artist_name, empty).
    const qsizetype mark = target.indexOf('?');
    request.path = QString::fromLatin1(mark < 0 ? target : target.left(mark));
    request.rawQuery = mark < 0 ? QByteArray() : target.mid(mark + 1);
    for (const QByteArray& item : request.rawQuery.split('&')) {
        // Empty items from "&&" or a trailing '&' are skipped. An item without '=' is kept as a
        // key with an empty value.
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        request.query.append({formDecoded(equals < 0 ? item : item.left(equals)),
                              formDecoded(equals < 0 ? QByteArray() : item.mid(equals + 1))});
    }
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // Header names match case-insensitively. Trimming drops the '\r' left over from splitting
        // on '\n', and a later User-Agent line replaces an earlier one.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "user-agent")
            request.userAgent = line.mid(colon + 1).trimmed();
    }
    // Recorded before any hold, so held requests already count in requests and in count().
    requests.append(request);

    // A held socket gets no reply and stays open until release() or until the client leaves.
    if (!holdPath.isEmpty() && request.path == holdPath) {
        m_held.append({socket, request});
        return;
    }
    write(socket, answer(request));
}

void FakeLrclib::release() {
    // The list is taken out first, so m_held is empty afterwards. A QPointer turns null once its
    // socket is deleted after disconnecting. Such clients get nothing, and neither do clients that
    // are no longer connected.
    const auto held = std::exchange(m_held, {});
    for (const auto& [socket, request] : held) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            write(socket, answer(request));
    }
}

// Counts held entries whose socket is gone or no longer connected. After release() the list is
// empty and this returns 0.
int FakeLrclib::abandonedHeld() const {
    int count = 0;
    for (const auto& held : m_held)
        count += !held.first || held.first->state() != QAbstractSocket::ConnectedState ? 1 : 0;
    return count;
}

FakeLrclib::Response FakeLrclib::answer(const Request& request) const {
    // An intercept that returns nullopt lets the request fall through to the catalogue below.
    if (intercept) {
        if (std::optional<Response> response = intercept(request))
            return *response;
    }
    if (request.path == QLatin1String("/api/get")) {
        bool isNumber = false;
        // A duration that is missing, not a number, or outside 1 to 3600 gives 400. So a lookup
        // with duration 0 is refused before any track is compared.
        const double duration = request.value(QStringLiteral("duration")).toDouble(&isNumber);
        if (!isNumber || duration < 1 || duration > 3600)
            return error(400, QStringLiteral("ValidationError"), QStringLiteral("Invalid duration"));
        // The first track in list order wins if it matches all three names case-insensitively and
        // lies within 2 seconds. For example, a track of 200.5 matches a query of 201.
        for (const Track& track : tracks) {
            if (track.trackName.compare(request.value(QStringLiteral("track_name")), Qt::CaseInsensitive) ==
                    0 &&
                track.artistName.compare(request.value(QStringLiteral("artist_name")), Qt::CaseInsensitive) ==
                    0 &&
                track.albumName.compare(request.value(QStringLiteral("album_name")), Qt::CaseInsensitive) ==
                    0 &&
                std::abs(track.duration - duration) <= 2)
                return json(200, QJsonDocument(trackObject(track)));
        }
        return error(404, QStringLiteral("TrackNotFound"), QStringLiteral("Failed to find specified track"));
    }
    if (request.path == QLatin1String("/api/search")) {
        // Matches track and artist only, by case-insensitive substring, and ignores album and
        // duration. With no match it still answers 200 with an empty list.
        QJsonArray results;
        for (const Track& track : tracks) {
            if (track.trackName.contains(request.value(QStringLiteral("track_name")), Qt::CaseInsensitive) &&
                track.artistName.contains(request.value(QStringLiteral("artist_name")), Qt::CaseInsensitive))
                results.append(trackObject(track));
        }
        return json(200, QJsonDocument(results));
    }
    return error(404, QStringLiteral("NotFound"), QStringLiteral("Not found"));
}

void FakeLrclib::write(QTcpSocket* socket, const Response& response) {
    // Every reply closes the connection. A normal reply carries Content-Length and is followed by
    // disconnectFromHost(), which lets queued bytes go out first. An endless reply has no length
    // and ends only when the client leaves or the cap is reached.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                     "\r\nConnection: close\r\n";
    const bool chunked = response.endless && chunkEndless;
    // Wraps data as one chunk with its size in hex, so 65536 bytes become "10000\r\n...\r\n".
    // Empty data passes unchanged, since a zero-size chunk would end a chunked body.
    const auto chunk = [chunked](const QByteArray& data) {
        if (!chunked || data.isEmpty())
            return data;
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    };
    if (!response.endless)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    else if (chunked)
        out += "Transfer-Encoding: chunked\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n" + chunk(response.body);
    socket->write(out);
    if (!response.endless) {
        socket->disconnectFromHost();
        return;
    }
    // More follows whenever the last piece is gone, for as long as the client reads; a client
    // that never stops is cut off at 256 MB so a failing test still ends.
    const QByteArray piece =
        chunk(endlessFiller.isEmpty() ? QByteArray(65536, 'x')
                                      : endlessFiller.repeated(65536 / endlessFiller.size()));
    // Runs after each write leaves the socket and adds to one total shared by every endless reply
    // of this server. It tops up only when less than one piece is still queued, so the buffer
    // stays small while the client reads. A five-byte filler repeats 13107 times, making
    // 65535-byte pieces. Because the socket is the connection's context, the handler ends with the
    // socket.
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, piece](qint64 written) {
        m_endlessBytes += written;
        if (m_endlessBytes > qint64(256) * 1024 * 1024) {
            socket->abort();
            return;
        }
        if (socket->bytesToWrite() < piece.size())
            socket->write(piece);
    });
}
