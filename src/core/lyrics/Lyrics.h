// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/lyrics/LyricLine.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <functional>
#include <limits>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QUrl>

class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;

// Where lyrics come from and how the program introduces itself there.
struct LyricsConfig {
    QUrl baseAddress;
    QByteArray userAgent;
    double timeout = 8;

    // The service at `address`, or the public one when that is empty (tests
    // and development point it at a local server); the User-Agent names this
    // version and the maker's site.
    static LyricsConfig standard(const QString& version, const QUrl& address = {});
    // The service's name as the texts show it.
    static QString serviceName();
};

// Finds the words of the playing song on LRCLIB, keeps every result for the
// rest of the run and backs off when the service asks for it. Everything here
// runs on the main thread; only reply parsing happens on a worker.
class Lyrics final : public QObject {
    Q_OBJECT

public:
    // `unreachable`: the service could not be asked or did not answer properly (no
    // network, a time-out, a server error, a wait it asked for). Unlike `none` it
    // says nothing about the song, so it is never cached and retry() asks again.
    enum class Status { idle, loading, synced, plain, none, unreachable };
    Q_ENUM(Status)

    // The outcome of one lookup, as cached and published.
    struct Found {
        Status status = Status::none;
        QList<LyricLine> lines;

        friend bool operator==(const Found&, const Found&) = default;
    };

    // A song is looked up only once it has stayed this long, so a player that flips through titles
    // costs the service nothing until one of them sticks.
    static constexpr double settleSeconds = 1.0;
    // Replies past this size are given up and count as no answer: real ones stay far below it.
    static constexpr qint64 maximumReplyBytes = 1024 * 1024;
    // Lines past this many are dropped; even a long live recording has a few thousand.
    static constexpr qsizetype maximumLines = 10000;

    Lyrics(Clock& clock, Scheduler& scheduler, LyricsConfig config, QObject* parent = nullptr);
    ~Lyrics() override;

    Status status() const { return m_status; }
    const QList<LyricLine>& lines() const { return m_lines; }
    const QString& key() const { return m_key; }
    Instant waitUntil() const { return m_waitUntil; }
    // Every finished lookup of this run, by key.
    const QHash<QString, Found>& cache() const { return m_cache; }

    bool hasSynced() const { return m_status == Status::synced && !m_lines.isEmpty(); }
    // The line to highlight at this position of the song; lines light up 0.15 s early.
    std::optional<int> index(double at) const;

    void load(const QString& title, const QString& artist, const QString& album, double duration);
    void clear();
    // Asks again for the song shown now after the service could not be reached.
    void retry();

    // Reply and text handling, free of the network so the fuzzer and the
    // benchmarks reach them directly.
    static std::optional<Found> parse(const QJsonObject& object);
    static QList<LyricLine> parseLRC(QStringView text);
    static QString shortenTitle(const QString& title);
    // The best entry of a search reply for a song of this duration.
    static Found chooseFromSearch(const QByteArray& body, double duration);
    // Seconds to wait after a 429, from its Retry-After header.
    static double retryAfterSeconds(const QByteArray& header);
    static std::optional<QUrl> getAddress(const QUrl& base, const QString& title, const QString& artist,
                                          const QString& album, double duration);
    static std::optional<QUrl> searchAddress(const QUrl& base, const QString& title, const QString& artist);

signals:
    // `status` or `lines` changed.
    void changed();

private:
    struct Query {
        quint64 lookup = 0; // tells a lookup from an abandoned one for the same song
        QString key;
        QString title;
        QString artist;
        QString album;
        double duration = 0;
    };
    struct Reply {
        int status = 0; // 0 when no HTTP answer came
        QByteArray body;
    };
    // No answer, a time-out, a cut reply, a server error or a request to wait: the
    // service's trouble, not the song's.
    static bool unreachable(int status) { return status == 0 || status == 429 || status >= 500; }

    void startLookup(Query query);
    void abandonLookups();
    bool isRunning(const Query& query) const;
    void requestGet(const Query& query);
    void requestSearch(const Query& query);
    void request(const Query& query, const QUrl& url, std::function<void(Reply)> done);
    void backOff(const QByteArray& retryAfter);
    void finish(const QString& key, const Found& found);
    void failed(const QString& key);
    void publish(Status status, const QList<LyricLine>& lines);

    Clock& m_clock;
    Scheduler& m_scheduler;
    LyricsConfig m_config;
    QNetworkAccessManager* m_session = nullptr; // made on first use, a child of this object

    Status m_status = Status::idle;
    QList<LyricLine> m_lines;
    QString m_key;
    // The song shown now, for retry().
    Query m_shown;
    Instant m_waitUntil = -std::numeric_limits<double>::infinity();
    QHash<QString, Found> m_cache;
    // Songs with a lookup under way, with its number and its request in flight, if any; asking
    // again joins it instead of repeating its requests.
    struct Running {
        quint64 lookup = 0;
        QPointer<QNetworkReply> reply;
    };
    QHash<QString, Running> m_running;
    quint64 m_lastLookup = 0;
    // The lookup of the song now shown, waiting for the song to settle.
    TaskHandle m_settling;
};
