// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A loopback stand-in for the LRCLIB service, answering the way it does:
// /api/get finds one record by track, artist, album and duration (404 with a
// JSON error when nothing matches, 400 for a duration outside 1 to 3600),
// /api/search lists every record whose names contain the query.
class FakeLrclib final : public QObject {
    Q_OBJECT

public:
    struct Track {
        int id = 0;
        QString trackName;
        QString artistName;
        QString albumName;
        double duration = 0;
        bool instrumental = false;
        QJsonValue plainLyrics = QJsonValue::Null;
        QJsonValue syncedLyrics = QJsonValue::Null;
    };
    struct Request {
        QString path;
        QByteArray rawQuery;
        QList<QPair<QString, QString>> query; // decoded, in the order sent
        QByteArray userAgent;

        QString value(const QString& key) const;
        QStringList keys() const;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // The body is followed by filler, without a length, until the client leaves.
        bool endless = false;
    };

    FakeLrclib();
    ~FakeLrclib() override;

    QUrl address() const;

    // Answers in place of the catalogue when it returns a response.
    std::function<std::optional<Response>(const Request&)> intercept;
    // Requests for this path get no answer until release().
    QString holdPath;
    void release();
    // Held requests whose client has since closed the connection.
    int abandonedHeld() const;
    // How endless answers go on: in chunks of HTTP/1.1's chunked coding when
    // set, repeating this filler ("x"s when empty).
    bool chunkEndless = false;
    QByteArray endlessFiller;
    // Bytes of endless answers written before their clients left.
    qint64 endlessBytesSent() const { return m_endlessBytes; }

    QList<Track> tracks;
    QList<Request> requests;
    int count(const QString& path) const;

    static QByteArray record(const Track& track);

private:
    void serve(QTcpSocket* socket);
    Response answer(const Request& request) const;
    void write(QTcpSocket* socket, const Response& response);

    QTcpServer m_server;
    QList<QPair<QPointer<QTcpSocket>, Request>> m_held;
    qint64 m_endlessBytes = 0;
};
