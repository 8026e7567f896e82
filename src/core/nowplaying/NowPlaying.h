#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class BridgeReader;
class QProcess;
struct BridgeRecord;

// How to start the bridge process.
struct BridgeCommandLine {
    QString program;
    QStringList arguments;
};

// The song the desktop is playing, as the bridge process reports it. Keeps the
// bridge running (it comes back 2 seconds after it ends, until stopped), turns
// its records into published values on the main thread, extrapolates the
// playback position between records and writes the media commands back.
//
// Parsing, base64 and image decoding and the album colour run on one reader
// thread so that a large cover never stalls the main thread.
class NowPlaying final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY artistChanged)
    Q_PROPERTY(QString album READ album NOTIFY albumChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QImage artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(QString appBundle READ appBundle NOTIFY appBundleChanged)

public:
    static constexpr double restartDelay = 2.0;

    // The real bridge: perl running nowplaying.pl with libtobrinnp.so from the
    // resources folder. Nothing when the folder or either file is missing.
    static std::optional<BridgeCommandLine> bridgeIn(const QString& resourcesDir);

    NowPlaying(Clock& clock, Scheduler& scheduler, QString resourcesDir, QObject* parent = nullptr);
    // Runs another program in the bridge's place (tests use small scripts).
    NowPlaying(Clock& clock, Scheduler& scheduler, BridgeCommandLine bridge, QObject* parent = nullptr);
    ~NowPlaying() override;

    QString title() const { return m_title; }
    QString artist() const { return m_artist; }
    QString album() const { return m_album; }
    double duration() const { return m_duration; }
    bool isPlaying() const { return m_isPlaying; }
    // Null when the song has no cover (or it could not be decoded).
    QImage artwork() const { return m_artwork; }
    // The album colour of the cover; changes together with the artwork.
    std::optional<QColor> artTint() const { return m_artTint; }
    // The MPRIS bus name of the player that owns now playing.
    QString appBundle() const { return m_appBundle; }

    // The playback position at an instant, extrapolated from the last record.
    double elapsed(Instant at) const;

    void startBridge();
    // Application exit: no restart from here on, and the bridge process ends.
    void stopBridge();
    bool stopped() const { return m_stopped; }
    // The running bridge, if any.
    QProcess* process() const { return m_process; }

    void toggle();
    void seek(double seconds);
    void next();
    void previous();
    void openPlayer();
    void send(const QString& command);

    // Bytes exactly as the bridge wrote them; lines may be split anywhere.
    void receive(const QByteArray& bytes);

    // Reduces a picture to one colour that reads well on black: near-white for
    // grey covers, otherwise the cover's hue, medium-saturated and bright.
    static std::optional<QColor> accentColor(const QImage& picture);

    // Whether a bus name may be asked to raise its player window.
    static bool isPlayerBusName(const QString& name);

    std::function<void()> onTrackChange;
    std::function<void()> onIdentityChange;
    std::function<void()> onPlayingChange;

signals:
    void titleChanged();
    void artistChanged();
    void albumChanged();
    void durationChanged();
    void isPlayingChanged();
    // Both the artwork and its tint.
    void artworkChanged();
    void appBundleChanged();
    // Base, stamp or rate of the position changed; anything showing the
    // position should redraw. Emitted for every record applied.
    void positionChanged();

private:
    void apply(const BridgeRecord& record);
    void readOutput();
    void bridgeEnded();
    template <typename T> void assign(T& field, const T& value, void (NowPlaying::*changed)());

    Clock& m_clock;
    Scheduler& m_scheduler;
    QString m_resourcesDir;
    std::optional<BridgeCommandLine> m_standIn;

    QString m_title;
    QString m_artist;
    QString m_album;
    double m_duration = 0;
    bool m_isPlaying = false;
    QImage m_artwork;
    std::optional<QColor> m_artTint;
    QString m_appBundle;

    double m_elapsedBase = 0;
    Instant m_stamp = 0;
    double m_rate = 0;
    QString m_artKey;
    QProcess* m_process = nullptr;
    bool m_stopped = false;
    TaskHandle m_restart;

    // Owned by the reader thread once started; only touched from there.
    std::unique_ptr<BridgeReader> m_reader;
    QObject* m_readerContext = nullptr;
    QThread m_readerThread;
};
