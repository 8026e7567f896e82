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
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUrl>

class QJsonObject;
class QNetworkAccessManager;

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
    enum class Status { idle, loading, synced, plain, none };
    Q_ENUM(Status)

    // The outcome of one lookup, as cached and published.
    struct Found {
        Status status = Status::none;
        QList<LyricLine> lines;

        friend bool operator==(const Found&, const Found&) = default;
    };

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

    void requestGet(const Query& query);
    void requestSearch(const Query& query);
    void request(const QUrl& url, std::function<void(Reply)> done);
    void backOff(const QByteArray& retryAfter);
    void finish(const QString& key, const Found& found);
    void publish(Status status, const QList<LyricLine>& lines);

    Clock& m_clock;
    Scheduler& m_scheduler;
    LyricsConfig m_config;
    QNetworkAccessManager* m_session = nullptr; // made on first use, a child of this object

    Status m_status = Status::idle;
    QList<LyricLine> m_lines;
    QString m_key;
    Instant m_waitUntil = -std::numeric_limits<double>::infinity();
    QHash<QString, Found> m_cache;
    // Songs with a lookup under way; asking again joins it instead of repeating its requests.
    QSet<QString> m_running;
};
