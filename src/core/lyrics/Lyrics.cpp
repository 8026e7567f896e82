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
    if (const auto hit = m_cache.constFind(key); hit != m_cache.cend()) {
        publish(hit->status, hit->lines);
        return;
    }
    if (m_clock.now() < m_waitUntil) {
        // Forgotten so that the next load of this song, after the wait, asks again.
        m_key.clear();
        publish(Status::none, {});
        return;
    }
    publish(Status::loading, {});
    if (m_running.contains(key))
        return;
    m_running.insert(key);
    requestGet(Query{key, title, artist, album, duration});
}

void Lyrics::clear() {
    m_key.clear();
    publish(Status::idle, {});
}

void Lyrics::requestGet(const Query& query) {
    const std::optional<QUrl> url =
        getAddress(m_config.baseAddress, query.title, query.artist, query.album, query.duration);
    if (!url) {
        requestSearch(query);
        return;
    }
    request(*url, [this, query](Reply reply) {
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
    request(*url, [this, query](Reply reply) {
        if (reply.status != 200) {
            finish(query.key, Found{});
            return;
        }
        offMainThread(
            this, [body = reply.body, duration = query.duration] { return chooseFromSearch(body, duration); },
            [this, key = query.key](const Found& found) { finish(key, found); });
    });
}

void Lyrics::request(const QUrl& url, std::function<void(Reply)> done) {
    if (!m_session)
        m_session = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_config.userAgent);
    // Nothing about the user's songs is kept on disk or carried between requests.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = m_session->get(request);

    auto timeout = std::make_shared<TaskHandle>(
        m_scheduler.after(m_config.timeout, [reply = QPointer<QNetworkReply>(reply)] {
            if (reply)
                reply->abort();
        }));
    connect(reply, &QNetworkReply::finished, this, [this, reply, timeout, done = std::move(done)] {
        timeout->cancel();
        reply->deleteLater();
        Reply answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (answer.status == 429)
            backOff(reply->rawHeader("Retry-After"));
        if (answer.status == 200 && reply->error() == QNetworkReply::NoError)
            answer.body = reply->readAll();
        else if (answer.status == 200)
            answer.status = 0; // cut short: a time-out or a broken connection
        done(std::move(answer));
    });
}

void Lyrics::backOff(const QByteArray& retryAfter) {
    m_waitUntil = m_clock.now() + retryAfterSeconds(retryAfter);
}

void Lyrics::finish(const QString& key, const Found& found) {
    m_running.remove(key);
    // Failures are kept too, so a song without lyrics is not asked about again this run.
    m_cache.insert(key, found);
    if (m_key == key)
        publish(found.status, found.lines);
}

void Lyrics::publish(Status status, const QList<LyricLine>& lines) {
    if (status == m_status && lines == m_lines)
        return;
    m_status = status;
    m_lines = lines;
    emit changed();
}
