// SPDX-License-Identifier: GPL-3.0-or-later
// card-lyrics-stand-in: answers every HTTP request on a loopback port with
// one record of invented timed lyrics, a line every two seconds for ten
// minutes, so the open card's lyric views tick as they do with real words.
// Prints its address, then serves until killed.

#include <cstdio>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QByteArray record() {
    QString words;
    for (int second = 0; second < 600; second += 2)
        words += QStringLiteral("[%1:%2.00] line %3 of the harbour song\n")
                     .arg(second / 60, 2, 10, QLatin1Char('0'))
                     .arg(second % 60, 2, 10, QLatin1Char('0'))
                     .arg(second / 2 + 1);
    const QJsonObject object{
        {QStringLiteral("id"), 1},
        {QStringLiteral("trackName"), QStringLiteral("Harbour Lights")},
        {QStringLiteral("artistName"), QStringLiteral("The Lantern Choir")},
        {QStringLiteral("instrumental"), false},
        {QStringLiteral("syncedLyrics"), words},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "card-lyrics-stand-in: cannot listen\n");
        return 1;
    }
    const QByteArray body = record();
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &body] {
                if (!socket->peek(1 << 16).contains("\r\n\r\n"))
                    return;
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                              "Content-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    });
    std::printf("http://127.0.0.1:%d\n", server.serverPort());
    std::fflush(stdout);
    return app.exec();
}
