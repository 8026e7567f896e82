// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtHttpGetter.h"

#include <memory>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

constexpr int maxRedirects = 5;
// Qt's own buffer for the reply: once it holds this much, its network thread
// stops reading the socket until the bytes are taken.
constexpr qint64 readBufferBytes = 256 * 1024;

int milliseconds(double seconds) {
    return static_cast<int>(std::clamp(seconds, 0.001, 24.0 * 3600) * 1000);
}

// Errors below the content range mean the exchange itself broke: the
// connection failed or closed early, the proxy or TLS failed, or the reply
// was cut. Content and server errors still carry a real HTTP status.
bool isTransportError(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::NoError)
        return false;
    const int code = static_cast<int>(error);
    return code < 200 || (code >= 300 && code < 400);
}

} // namespace

QtHttpGetter::~QtHttpGetter() {
    abortAll();
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_running.empty(); });
}

void QtHttpGetter::abortAll() {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
    for (QEventLoop* loop : m_running)
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
}

bool QtHttpGetter::enter(QEventLoop* loop) {
    const std::lock_guard lock(m_mutex);
    if (m_stopping)
        return false;
    m_running.insert(loop);
    return true;
}

void QtHttpGetter::leave(QEventLoop* loop) {
    {
        const std::lock_guard lock(m_mutex);
        m_running.erase(loop);
    }
    m_idle.notify_all();
}

HttpGetter::Reply QtHttpGetter::get(const Request& request) {
    using Outcome = Reply::Outcome;
    Reply result;
    if (request.allowed && !request.allowed(request.url)) {
        result.outcome = Outcome::refusedAddress;
        return result;
    }

    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setMaximumRedirectsAllowed(maxRedirects);
    if (!request.userAgent.isEmpty())
        networkRequest.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    // Asked for compression, Qt unpacks the reply itself and only the unpacked
    // bytes would count against the cap, so compressed blocks that hold
    // nothing could arrive for ever. Archives come compressed already.
    networkRequest.setRawHeader("Accept-Encoding", "identity");

    QEventLoop loop;
    if (!enter(&loop))
        return result;

    const std::unique_ptr<QNetworkReply> reply(manager.get(networkRequest));
    // Without a bound Qt reads a fast reply into memory as quickly as it
    // arrives and holds its progress signals back meanwhile, so the cap is
    // only seen at the end. Bounded, every piece is taken and counted here as
    // it comes, and the cap holds whatever the server sends.
    reply->setReadBufferSize(readBufferBytes);
    QByteArray body;
    std::optional<Outcome> endedEarly;
    const auto end = [&](Outcome outcome) {
        if (endedEarly)
            return;
        endedEarly = outcome;
        reply->abort();
    };

    QTimer idle;
    idle.setSingleShot(true);
    idle.start(milliseconds(request.idleTimeout));
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] { end(Outcome::timedOut); });
    QTimer total;
    total.setSingleShot(true);
    total.start(milliseconds(request.totalTimeout));
    QObject::connect(&total, &QTimer::timeout, &loop, [&] { end(Outcome::timedOut); });

    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& to) {
        const QUrl target = reply->url().resolved(to);
        if (request.allowed && !request.allowed(target)) {
            end(Outcome::refusedAddress);
            return;
        }
        emit reply->redirectAllowed();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (request.maxBytes > 0 && length.isValid() && length.toLongLong() > request.maxBytes)
            end(Outcome::tooLarge);
    });
    const auto take = [&] {
        if (endedEarly)
            return;
        const qint64 available = reply->bytesAvailable();
        if (request.maxBytes > 0 && body.size() + available > request.maxBytes) {
            end(Outcome::tooLarge);
            return;
        }
        body += reply->read(available);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        idle.start(milliseconds(request.idleTimeout));
        take();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&] { idle.start(milliseconds(request.idleTimeout)); });
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop,
                     [&] { idle.start(milliseconds(request.idleTimeout)); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    if (!reply->isFinished())
        loop.exec();
    leave(&loop);

    if (!reply->isFinished()) {
        reply->abort();
        result.outcome = Outcome::transportError;
        return result;
    }
    take();
    if (endedEarly) {
        result.outcome = *endedEarly;
        return result;
    }
    if (isTransportError(reply->error())) {
        result.outcome = Outcome::transportError;
        return result;
    }
    result.outcome = Outcome::answered;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = std::move(body);
    return result;
}
