// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lyrics.h"

#include "core/update/MakerSite.h"

#include <utility>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>

#ifndef TOBRIN_LRCLIB_DEFAULT_URL
#define TOBRIN_LRCLIB_DEFAULT_URL "https://lrclib.net"
#endif
#ifndef TOBRIN_LYRICS_SERVICE_NAME
#define TOBRIN_LYRICS_SERVICE_NAME "LRCLIB"
#endif

namespace {

// Runs `work` on a pool thread and hands its value to `then` on the main
// thread, unless the model is gone by then.
template <typename Work, typename Then> void offMainThread(Lyrics* model, Work work, Then then) {
    QPointer<Lyrics> guard(model);
    QThreadPool::globalInstance()->start([guard, work, then] {
        auto value = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, then, value] {
                if (guard)
                    then(value);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

LyricsConfig LyricsConfig::standard(const QString& version, const QUrl& address) {
    LyricsConfig config;
    config.baseAddress = address.isEmpty() ? QUrl(QStringLiteral(TOBRIN_LRCLIB_DEFAULT_URL)) : address;
    const QString name = version.isEmpty() ? QStringLiteral("1") : version;
    config.userAgent = QStringLiteral("Tobrin %1 (%2)").arg(name, MakerSite::baseAddress()).toUtf8();
    return config;
}

QString LyricsConfig::serviceName() {
    return QStringLiteral(TOBRIN_LYRICS_SERVICE_NAME);
}

Lyrics::Lyrics(Clock& clock, Scheduler& scheduler, LyricsConfig config, QObject* parent)
    : QObject(parent), m_clock(clock), m_scheduler(scheduler), m_config(std::move(config)) {}

Lyrics::~Lyrics() = default;

std::optional<int> Lyrics::index(double at) const {
    if (m_status != Status::synced || m_lines.isEmpty())
        return std::nullopt;
    const double t = at + 0.15;
    if (m_lines.first().time > t)
        return std::nullopt;
    int found = 0;
    for (int i = 1; i < m_lines.size() && m_lines[i].time <= t; ++i)
        found = i;
    return found;
}

void Lyrics::load(const QString& title, const QString& artist, const QString& album, double duration) {
    if (title.isEmpty()) {
        clear();
        return;
    }
    const QString key = title + u'|' + artist;
    if (key == m_key)
        return;
    m_key = key;
    m_settling.cancel();
    if (const auto hit = m_cache.constFind(key); hit != m_cache.cend()) {
        publish(hit->status, hit->lines);
        return;
    }
    if (m_clock.now() < m_waitUntil) {
        // Forgotten so that the next load of this song, after the wait, asks again.
        m_key.clear();
        m_shown = Query{0, key, title, artist, album, duration};
        publish(Status::unreachable, {});
        return;
    }
    publish(Status::loading, {});
    m_shown = Query{0, key, title, artist, album, duration};
    if (m_running.contains(key))
        return;
    m_settling = m_scheduler.after(settleSeconds, [this, query = m_shown] { startLookup(query); });
}

void Lyrics::retry() {
    if (m_status != Status::unreachable || m_shown.key.isEmpty())
        return;
    m_key = m_shown.key;
    if (m_running.contains(m_key))
        return;
    publish(Status::loading, {});
    startLookup(m_shown);
}

void Lyrics::clear() {
    m_key.clear();
    m_settling.cancel();
    publish(Status::idle, {});
}

void Lyrics::startLookup(Query query) {
    // A 429 may have come in while the song settled.
    if (m_clock.now() < m_waitUntil) {
        m_key.clear();
        publish(Status::unreachable, {});
        return;
    }
    abandonLookups();
    query.lookup = ++m_lastLookup;
    m_running.insert(query.key, Running{query.lookup, {}});
    requestGet(query);
}

void Lyrics::abandonLookups() {
    // Only the song shown now is worth an answer. An abandoned song is not cached, so coming back
    // to it later asks again.
    const QHash<QString, Running> abandoned = std::exchange(m_running, {});
    for (const Running& running : abandoned) {
        if (running.reply)
            running.reply->abort();
    }
}

bool Lyrics::isRunning(const Query& query) const {
    const auto found = m_running.constFind(query.key);
    return found != m_running.cend() && found->lookup == query.lookup;
}

void Lyrics::requestGet(const Query& query) {
    const std::optional<QUrl> url =
        getAddress(m_config.baseAddress, query.title, query.artist, query.album, query.duration);
    if (!url) {
        requestSearch(query);
        return;
    }
    request(query, *url, [this, query](Reply reply) {
        // Whatever kept the exact lookup from answering, the search may still.
        if (reply.status != 200) {
            requestSearch(query);
            return;
        }
        offMainThread(
            this,
            [body = reply.body]() -> std::optional<Found> {
                const QJsonDocument document = QJsonDocument::fromJson(body);
                if (!document.isObject())
                    return std::nullopt;
                return parse(document.object());
            },
            [this, query](const std::optional<Found>& found) {
                if (!isRunning(query))
                    return;
                if (found)
                    finish(query.key, *found);
                else
                    requestSearch(query);
            });
    });
}

void Lyrics::requestSearch(const Query& query) {
    const std::optional<QUrl> url =
        searchAddress(m_config.baseAddress, shortenTitle(query.title), query.artist);
    if (!url) {
        finish(query.key, Found{});
        return;
    }
    request(query, *url, [this, query](Reply reply) {
        if (unreachable(reply.status)) {
            failed(query.key);
            return;
        }
        if (reply.status != 200) {
            finish(query.key, Found{});
            return;
        }
        offMainThread(
            this, [body = reply.body, duration = query.duration] { return chooseFromSearch(body, duration); },
            [this, query](const Found& found) {
                if (isRunning(query))
                    finish(query.key, found);
            });
    });
}

void Lyrics::request(const Query& query, const QUrl& url, std::function<void(Reply)> done) {
    if (!m_session)
        m_session = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_config.userAgent);
    // Nothing about the user's songs is kept on disk or carried between requests.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Asked for compression, Qt unpacks the reply itself and only the unpacked text counts
    // against the cap: a reply of compressed blocks that hold nothing arrives for ever without
    // a byte of it counting. Lyrics are a few kilobytes, so the bytes on the wire are the text.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = m_session->get(request);
    if (const auto running = m_running.find(query.key); running != m_running.end())
        running->reply = reply;

    auto timeout = std::make_shared<TaskHandle>(
        m_scheduler.after(m_config.timeout, [reply = QPointer<QNetworkReply>(reply)] {
            if (reply)
                reply->abort();
        }));
    // A reply that announces or brings more than any lyrics need is cut off at once instead of
    // being read to its end. The network thread stops reading once the buffer holds more than
    // that: left to itself it drains a fast endless reply in a loop that never gets round to the
    // abort.
    reply->setReadBufferSize(maximumReplyBytes + 1);
    auto tooLarge = std::make_shared<bool>(false);
    const auto giveUpIfTooLarge = [reply, tooLarge](qint64 size) {
        if (size <= maximumReplyBytes || *tooLarge)
            return;
        *tooLarge = true;
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, giveUpIfTooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            giveUpIfTooLarge(length.toLongLong());
    });
    connect(reply, &QNetworkReply::readyRead, this,
            [reply, giveUpIfTooLarge] { giveUpIfTooLarge(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::finished, this,
            [this, query, reply, timeout, tooLarge, done = std::move(done)] {
                timeout->cancel();
                reply->deleteLater();
                // An abandoned lookup ends here, whatever the reply says.
                if (!isRunning(query))
                    return;
                m_running.find(query.key)->reply.clear();
                Reply answer;
                answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (answer.status == 429)
                    backOff(reply->rawHeader("Retry-After"));
                if (answer.status == 200 && reply->error() == QNetworkReply::NoError && !*tooLarge)
                    answer.body = reply->readAll();
                else if (answer.status == 200)
                    answer.status = 0; // cut short: a time-out, a broken connection or too much text
                done(std::move(answer));
            });
}

void Lyrics::backOff(const QByteArray& retryAfter) {
    m_waitUntil = m_clock.now() + retryAfterSeconds(retryAfter);
}

void Lyrics::finish(const QString& key, const Found& found) {
    m_running.remove(key);
    // A song without lyrics is kept too, so it is not asked about again this run.
    m_cache.insert(key, found);
    if (m_key == key)
        publish(found.status, found.lines);
}

void Lyrics::failed(const QString& key) {
    m_running.remove(key);
    if (m_key != key)
        return;
    // Not remembered: the next load of this song, or a retry, asks again.
    m_key.clear();
    publish(Status::unreachable, {});
}

void Lyrics::publish(Status status, const QList<LyricLine>& lines) {
    if (status == m_status && lines == m_lines)
        return;
    m_status = status;
    m_lines = lines;
    emit changed();
}
