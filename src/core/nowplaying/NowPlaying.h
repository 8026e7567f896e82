// SPDX-License-Identifier: GPL-3.0-or-later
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
class PipedProcess;
class PlayerWindows;
class ProcessStarter;
enum class ChildEnd;
struct BridgeRecord;

// How to start the bridge process.
struct BridgeCommandLine {
    QString program;
    QStringList arguments;
};

// What now playing needs from outside: a way to start the bridge child and
// the command line to start, and a way to raise the player's window. Without
// a starter or a command line there is no bridge (tests of the records alone).
struct BridgeServices {
    ProcessStarter* processes = nullptr;
    std::optional<BridgeCommandLine> commandLine;
    PlayerWindows* players = nullptr;
};

// The song the desktop is playing, as the bridge process reports it. Keeps the
// bridge running (it comes back 2 seconds after it ends, until stopped), turns
// its records into published values on the main thread, extrapolates the
// playback position between records and writes the media commands back.
//
// Parsing, base64 and image decoding and the album colour run on one reader
// thread so that a large cover never stalls the main thread. A bridge that
// writes faster than records can be shown is not followed record by record:
// the reader hands on only the newest, and the bridge is not read while the
// reader or the model is behind, so it waits in its writes.
class NowPlaying final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY artistChanged)
    Q_PROPERTY(QString album READ album NOTIFY albumChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QImage artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(QString playerBusName READ playerBusName NOTIFY playerBusNameChanged)

public:
    // Titles, artists and albums are cut after this many characters.
    static constexpr qsizetype longestText = 1000;

    static constexpr double restartDelay = 2.0;

    // The real bridge: the interpreter running nowplaying.pl with
    // libtobrinnp.so from the resources folder. Nothing when the interpreter
    // or the folder is not named, or either file is missing.
    static std::optional<BridgeCommandLine> bridgeIn(const QString& interpreter, const QString& resourcesDir);

    NowPlaying(Clock& clock, Scheduler& scheduler, BridgeServices services = {}, QObject* parent = nullptr);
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
    QString playerBusName() const { return m_playerBusName; }

    // The playback position at an instant, extrapolated from the last record.
    double elapsed(Instant at) const;

    void startBridge();
    // Application exit: no restart from here on, and the bridge process is
    // asked to end (and killed shortly after if it does not); nothing waits for it.
    void stopBridge();
    bool stopped() const { return m_stopped; }
    // Whether a bridge child has been started and not yet reported its end.
    bool bridgeRunning() const { return m_running; }

    void toggle();
    void seek(double seconds);
    void next();
    void previous();
    void openPlayer();
    void send(const QString& command);

    // Bytes exactly as the bridge wrote them; lines may be split anywhere.
    void receive(const QByteArray& bytes);

    // Bridge output handed to the reader and not yet taken by it, past which the bridge is no
    // longer read until the reader catches up: the bridge then waits in its writes.
    static constexpr qsizetype waitingLimit = 1024 * 1024;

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
    void playerBusNameChanged();
    // Base, stamp or rate of the position changed; anything showing the
    // position should redraw. Emitted for every record applied.
    void positionChanged();

private:
    void apply(const BridgeRecord& record);
    void readerTook(qsizetype bytes);
    // Reader thread: hand the newest record to the main thread unless one is still on its way.
    void handOn();
    void bridgeEnded(ChildEnd end);
    template <typename T> void assign(T& field, const T& value, void (NowPlaying::*changed)());

    Clock& m_clock;
    Scheduler& m_scheduler;
    BridgeServices m_services;

    QString m_title;
    QString m_artist;
    QString m_album;
    double m_duration = 0;
    bool m_isPlaying = false;
    QImage m_artwork;
    std::optional<QColor> m_artTint;
    QString m_playerBusName;

    double m_elapsedBase = 0;
    Instant m_stamp = 0;
    double m_rate = 0;
    QString m_artKey;
    std::unique_ptr<PipedProcess> m_process;
    bool m_running = false;
    bool m_stopped = false;
    TaskHandle m_restart;

    // Bytes received and not yet taken by the reader; main thread.
    qsizetype m_waiting = 0;
    bool m_outputPaused = false;

    // Owned by the reader thread once started; only touched from there.
    std::unique_ptr<BridgeReader> m_reader;
    // Reader thread: a record is with the main thread and not yet applied.
    bool m_recordOut = false;
    bool m_handOnQueued = false;
    // Reader thread: bytes taken while behind, acknowledged once the main thread catches up.
    qsizetype m_unacknowledged = 0;
    QObject* m_readerContext = nullptr;
    QThread m_readerThread;
};
