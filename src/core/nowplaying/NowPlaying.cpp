// SPDX-License-Identifier: GPL-3.0-or-later
#include "NowPlaying.h"

#include "core/nowplaying/BridgeReader.h"
#include "platform/Log.h"
#include "platform/OutsideText.h"
#include "platform/PlayerWindows.h"
#include "platform/ProcessStarter.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

// Off unless asked for: QT_LOGGING_RULES="tobrin.nowplaying.debug=true".
Q_LOGGING_CATEGORY(nowPlayingLog, "tobrin.nowplaying", QtWarningMsg)

namespace {

QString stringField(const QJsonObject& fields, const char* key) {
    const QJsonValue value = fields.value(QLatin1String(key));
    // A missing field or one of another JSON type reads as an empty string.
    return value.isString() ? value.toString() : QString();
}

// A song's texts as a player gave them, less what could disguise them or make them endless.
QString songText(const QJsonObject& fields, const char* key) {
    return OutsideText::clean(stringField(fields, key), NowPlaying::longestText);
}

double numberField(const QJsonObject& fields, const char* key) {
    const QJsonValue value = fields.value(QLatin1String(key));
    // A missing or non-numeric field reads as 0, so absent duration, elapsed or rate all count as
    // zero.
    return value.isDouble() ? value.toDouble() : 0.0;
}

} // namespace

std::optional<BridgeCommandLine> NowPlaying::bridgeIn(const QString& interpreter,
                                                      const QString& resourcesDir) {
    if (interpreter.isEmpty() || resourcesDir.isEmpty())
        return std::nullopt;
    const QDir folder(resourcesDir);
    const QString script = folder.absoluteFilePath(QStringLiteral("nowplaying.pl"));
    const QString library = folder.absoluteFilePath(QStringLiteral("libtobrinnp.so"));
    if (!QFileInfo::exists(script) || !QFileInfo::exists(library))
        return std::nullopt;
    // The interpreter is run with the script first and the library path as its argument.
    return BridgeCommandLine{interpreter, {script, library}};
}

NowPlaying::NowPlaying(Clock& clock, Scheduler& scheduler, BridgeServices services, QObject* parent)
    : QObject(parent), m_clock(clock), m_scheduler(scheduler), m_services(std::move(services)),
      m_stamp(clock.now()), m_reader(std::make_unique<BridgeReader>()) {
    m_readerThread.setObjectName(QStringLiteral("tobrin.nowplaying.read"));
    // The context has no parent so it can be moved to the reader thread; lambdas posted with it as
    // context run there, and the destructor deletes it once that thread has stopped.
    m_readerContext = new QObject;
    m_readerContext->moveToThread(&m_readerThread);
    m_readerThread.start();
}

NowPlaying::~NowPlaying() {
    // The reader thread posts results to this object; it has to be gone first.
    m_readerThread.quit();
    // Waiting before the delete matters because queued reader lambdas still touch m_reader and
    // this.
    m_readerThread.wait();
    delete m_readerContext;
    m_stopped = true;
    // Dropping the handle stops the child.
    m_process.reset();
}

void NowPlaying::startBridge() {
    // One bridge at a time: a second one would fight the first over the records.
    if (m_stopped || m_running || !m_services.processes || !m_services.commandLine)
        return;
    // The child's callbacks may arrive after this object is gone; the QPointer turns them into
    // no-ops then.
    QPointer<NowPlaying> self(this);
    ChildOutput output;
    output.onOutput = [self](const QByteArray& bytes) {
        if (self)
            self->receive(bytes);
    };
    output.onEnded = [self](ChildEnd end) {
        if (self)
            self->bridgeEnded(end);
    };
    m_running = true;
    // A new child is read from the start, so a pause left over from the previous one is cleared.
    m_outputPaused = false;
    m_process = m_services.processes->startReading(m_services.commandLine->program,
                                                   m_services.commandLine->arguments, std::move(output));
}

void NowPlaying::stopBridge() {
    m_stopped = true;
    // A pending restart is cancelled; m_stopped also keeps the restart lambda from starting one if
    // it has already fired.
    m_restart.cancel();
    if (m_process)
        m_process->stop();
}

void NowPlaying::bridgeEnded(ChildEnd end) {
    m_running = false;
    // A failed start schedules no restart and leaves the bridge off until startBridge is called
    // again.
    if (end == ChildEnd::failedToStart) {
        // A bridge that cannot start will not start two seconds later either.
        systemLog(QStringLiteral("could not start the now-playing bridge: ") +
                  m_services.commandLine->program);
        return;
    }
    if (m_stopped)
        return;
    // m_stopped is checked again when the delay expires, since stopBridge may have run in between.
    m_restart = m_scheduler.after(restartDelay, [this] {
        if (!m_stopped)
            startBridge();
    });
}

void NowPlaying::receive(const QByteArray& bytes) {
    m_waiting += bytes.size();
    // With the 1 MiB limit, output is paused once more than that is queued for the reader, and
    // readerTook resumes it at 512 KiB or less.
    if (m_waiting > waitingLimit && !m_outputPaused && m_process) {
        m_outputPaused = true;
        m_process->pauseOutput();
    }
    // The chunk is copied into the lambda and consumed on the reader thread, in arrival order with
    // the other chunks.
    QMetaObject::invokeMethod(m_readerContext, [this, bytes] {
        m_reader->consume(bytes);
        // Behind: the main thread has not applied the last record, and a newer one waits. Bytes
        // taken now are acknowledged later, so the main thread stops reading the bridge.
        if (m_recordOut && m_reader->hasRecord()) {
            m_unacknowledged += bytes.size();
        } else {
            QMetaObject::invokeMethod(
                this, [this, size = bytes.size()] { readerTook(size); }, Qt::QueuedConnection);
        }
        // Queued behind the chunks already waiting, so a burst of records is decoded once.
        if (!m_handOnQueued && !m_recordOut && m_reader->hasRecord()) {
            m_handOnQueued = true;
            QMetaObject::invokeMethod(
                m_readerContext, [this] { handOn(); }, Qt::QueuedConnection);
        }
    });
}

void NowPlaying::handOn() {
    m_handOnQueued = false;
    // handOn is also called after every applied record, so it returns when a record is still out
    // or nothing is waiting.
    if (m_recordOut || !m_reader->hasRecord())
        return;
    std::optional<BridgeRecord> record = m_reader->takeRecord();
    if (!record)
        return;
    // Until the main thread has applied this record, no other is sent, and receive holds back the
    // acknowledgements of bytes taken meanwhile in m_unacknowledged.
    m_recordOut = true;
    QMetaObject::invokeMethod(
        this,
        [this, record = std::move(*record)] {
            // apply runs on the main thread; the lambda below then goes back to the reader thread
            // to clear m_recordOut.
            apply(record);
            QMetaObject::invokeMethod(m_readerContext, [this] {
                m_recordOut = false;
                // The bytes held back while behind are acknowledged now, so m_waiting on the main
                // thread drops and the bridge output can resume.
                if (m_unacknowledged > 0) {
                    QMetaObject::invokeMethod(
                        this, [this, size = std::exchange(m_unacknowledged, 0)] { readerTook(size); },
                        Qt::QueuedConnection);
                }
                // Whatever newer record arrived while this one was out is handed on right away.
                handOn();
            });
        },
        Qt::QueuedConnection);
}

void NowPlaying::readerTook(qsizetype bytes) {
    m_waiting -= bytes;
    // Resuming only at half the limit keeps the output from being paused and resumed on every
    // chunk.
    if (m_outputPaused && m_waiting <= waitingLimit / 2) {
        m_outputPaused = false;
        if (m_process)
            m_process->resumeOutput();
    }
}

template <typename T> void NowPlaying::assign(T& field, const T& value, void (NowPlaying::*changed)()) {
    // Signals fire only for values that actually change.
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

void NowPlaying::apply(const BridgeRecord& record) {
    const QJsonObject& fields = record.fields;
    const QString newTitle = songText(fields, "title");
    const QString newArtist = songText(fields, "artist");
    // Identity is compared before the fields are assigned, because assign overwrites m_title and
    // m_artist.
    const bool identityChanged = newTitle != m_title || newArtist != m_artist;
    const bool wasPlaying = m_isPlaying;

    assign(m_title, newTitle, &NowPlaying::titleChanged);
    assign(m_artist, newArtist, &NowPlaying::artistChanged);
    assign(m_album, songText(fields, "album"), &NowPlaying::albumChanged);
    assign(m_duration, numberField(fields, "duration"), &NowPlaying::durationChanged);
    m_elapsedBase = numberField(fields, "elapsed");
    m_rate = numberField(fields, "rate");
    const QJsonValue timestamp = fields.value(QLatin1String("timestamp"));
    // Without a timestamp in the record, the position counts from the moment it was applied.
    m_stamp = timestamp.isDouble() ? timestamp.toDouble() : m_clock.now();
    const QJsonValue playing = fields.value(QLatin1String("playing"));
    // A record without a "playing" number counts as playing when its rate is above 0.
    assign(m_isPlaying, playing.isDouble() ? playing.toDouble() != 0 : m_rate > 0,
           &NowPlaying::isPlayingChanged);
    assign(m_playerBusName, stringField(fields, "bundle"), &NowPlaying::playerBusNameChanged);

    const QString newArtKey = stringField(fields, "artKey");
    // A record with an image replaces the cover; one without it keeps the current cover unless
    // both the art key and the song changed, so later records of the same song keep their cover.
    if (!record.image.isNull()) {
        m_artwork = record.image;
        m_artTint = record.tint;
        emit artworkChanged();
    } else if (newArtKey != m_artKey && identityChanged && !m_artwork.isNull()) {
        m_artwork = QImage();
        m_artTint.reset();
        emit artworkChanged();
    }
    m_artKey = newArtKey;
    // Emitted for every record, since base, stamp and rate are set without comparison.
    emit positionChanged();
    qCDebug(nowPlayingLog).nospace() << "record: " << m_title << " / " << m_artist << " at " << m_elapsedBase
                                     << "s of " << m_duration << "s, playing " << m_isPlaying << ", artwork "
                                     << m_artwork.size() << ", tint "
                                     << (m_artTint ? m_artTint->name(QColor::HexArgb)
                                                   : QStringLiteral("none"))
                                     << ", player " << m_playerBusName;

    if (identityChanged) {
        if (onIdentityChange)
            onIdentityChange();
        // onTrackChange fires only for a song that has a title and is playing; onIdentityChange
        // fires for every change of title or artist.
        if (!m_title.isEmpty() && m_isPlaying && onTrackChange)
            onTrackChange();
    }
    if (m_isPlaying != wasPlaying && onPlayingChange)
        onPlayingChange();
}

double NowPlaying::elapsed(Instant at) const {
    double position = m_elapsedBase;
    // With base 30 s, playing, rate 0 (treated as 1) and 5 s since the stamp, the position is 35
    // s, then capped at 32 if the duration is 32.
    if (m_isPlaying)
        position += (at - m_stamp) * (m_rate > 0 ? m_rate : 1.0);
    if (m_duration > 0)
        position = std::min(position, m_duration);
    // NaN fails every comparison, so it ends up at 0 as well.
    return position > 0 ? position : 0.0;
}

void NowPlaying::send(const QString& command) {
    // Commands are dropped while no bridge child is running.
    if (!m_process || !m_running)
        return;
    m_process->write((command + QLatin1Char('\n')).toUtf8());
}

void NowPlaying::toggle() {
    const Instant now = m_clock.now();
    // The position is frozen at the toggle instant so extrapolation continues from there in the
    // new play state, before the bridge confirms it.
    m_elapsedBase = elapsed(now);
    m_stamp = now;
    m_isPlaying = !m_isPlaying;
    emit isPlayingChanged();
    emit positionChanged();
    send(QStringLiteral("toggle"));
}

void NowPlaying::seek(double seconds) {
    m_elapsedBase = seconds;
    // The position is shown at the target at once and extrapolates from now until a record from
    // the bridge replaces it.
    m_stamp = m_clock.now();
    emit positionChanged();
    // QString::number never uses the user's locale, so the bridge always sees a decimal point.
    send(QStringLiteral("seek ") + QString::number(seconds, 'f', 2));
}

void NowPlaying::next() {
    send(QStringLiteral("next"));
}

void NowPlaying::previous() {
    send(QStringLiteral("prev"));
}

bool NowPlaying::isPlayerBusName(const QString& name) {
    // The name comes from the bridge's output, so only a well-formed MPRIS
    // player name may reach the bus.
    static const QRegularExpression pattern(
        QStringLiteral("^org\\.mpris\\.MediaPlayer2(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    // Names longer than 255 characters are refused before the pattern is tried.
    return name.size() <= 255 && pattern.match(name).hasMatch();
}

void NowPlaying::openPlayer() {
    // Nothing happens without a window service or when the last record named no valid player.
    if (!m_services.players || !isPlayerBusName(m_playerBusName))
        return;
    m_services.players->raise(m_playerBusName);
}
