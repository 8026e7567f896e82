// SPDX-License-Identifier: GPL-3.0-or-later
// gallery OUTDIR [NAME...]
//
// Draws the notch in a set of named states with sample data and writes one
// PNG per state into OUTDIR, so that a person can look at every state without
// a running desktop. Runs on the offscreen platform unless told otherwise.

#include "CardScenes.h"
#include "KeyboardLockScenes.h"
#include "NullServices.h"
#include "StatsScenes.h"
#include "core/Models.h"
#include "platform/fake/FakeKeyboardLockPlatform.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "ui/notch/NotchInputs.h"
#include "ui/notch/NotchRootView.h"
#include "ui/widgets/Fonts.h"

#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr double pixelRatio = 2;

// Stands in for an album cover: warm diagonal bands, so the picture shows
// that the cover fills its square and is clipped to rounded corners.
QImage sampleCover() {
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 300);
    gradient.setColorAt(0, QColor(238, 96, 64));
    gradient.setColorAt(0.5, QColor(246, 178, 72));
    gradient.setColorAt(1, QColor(120, 42, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawEllipse(QPointF(190, 120), 80, 80);
    return image;
}

// Hands the sample song to now playing as the bridge would report it, and
// waits until the model has applied it.
void playSample(Models& models, bool playing = true, const QString& title = QStringLiteral("Harbour Lights"),
                const QString& artist = QStringLiteral("The Lantern Choir")) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    sampleCover().save(&buffer, "PNG");
    QJsonObject record;
    record.insert(QStringLiteral("title"), title);
    record.insert(QStringLiteral("artist"), artist);
    record.insert(QStringLiteral("album"), QStringLiteral("Paper Harbour"));
    record.insert(QStringLiteral("duration"), 244);
    record.insert(QStringLiteral("playing"), playing ? 1 : 0);
    record.insert(QStringLiteral("artKey"), title + QLatin1Char('|') + artist);
    record.insert(QStringLiteral("art"), QString::fromLatin1(png.toBase64()));
    bool applied = false;
    QObject context;
    QObject::connect(&models.music, &NowPlaying::positionChanged, &context, [&applied] { applied = true; });
    models.music.receive(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
    QElapsedTimer waited;
    waited.start();
    while (!applied && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!applied)
        std::fprintf(stderr, "gallery: the sample song was not applied\n");
}

// A song whose title and artist together are too long for the peek row, raised
// with its song-change peek.
void playLongSample(Models& models) {
    playSample(models, true, QStringLiteral("Harbour Lights on the Longest Night of the Year"),
               QStringLiteral("The Lantern Choir and Friends"));
    models.state.showPeek(Peek::track());
}

// The next song comes on by itself, with its song-change peek.
void changeSong(Models& models) {
    playSample(models, true, QStringLiteral("Short One"), QStringLiteral("The Lantern Choir"));
    models.state.showPeek(Peek::track(), 60);
}

// Invented words for the invented sample song, one line every six seconds,
// with an instrumental gap.
QString sampleLyrics() {
    const char* const lines[] = {
        "Salt on the window, the ferry is late",
        "Somebody whistles a tune by the gate",
        "Ropes in the water and gulls in the rain",
        "",
        "Harbour lights, carry me home again",
        "Lanterns are swinging on every mast",
        "Counting the boats as the evening goes past",
        "Paper and pencil, a map of the bay",
        "Harbour lights, show me the way",
        "Fog on the pier and a bell far away",
        "Nobody leaving, and nobody stays",
        "Harbour lights, carry me home",
    };
    QString text;
    int second = 0;
    for (const char* line : lines) {
        text += QStringLiteral("[%1:%2.00] %3\n")
                    .arg(second / 60, 2, 10, QLatin1Char('0'))
                    .arg(second % 60, 2, 10, QLatin1Char('0'))
                    .arg(QString::fromUtf8(line));
        second += 6;
    }
    return text;
}

// A stand-in for the lyrics service on a loopback port: every request gets
// the invented timed lyrics, except a song called "Quiet Tide", which has
// untimed words only, so the lyric views can be drawn without the network.
class LoopbackLyrics final {
public:
    LoopbackLyrics() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                answer(socket);
        });
    }
    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    static void answer(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            if (!socket->peek(1 << 16).contains("\r\n\r\n"))
                return;
            const bool plain = socket->readAll().contains("Quiet");
            QJsonObject record;
            record.insert(QStringLiteral("id"), 1);
            record.insert(QStringLiteral("trackName"),
                          plain ? QStringLiteral("Quiet Tide") : QStringLiteral("Harbour Lights"));
            record.insert(QStringLiteral("artistName"), QStringLiteral("The Lantern Choir"));
            record.insert(QStringLiteral("instrumental"), false);
            if (plain)
                record.insert(
                    QStringLiteral("plainLyrics"),
                    QStringLiteral("The tide goes out without a sound\nThe boats lie sleeping on the "
                                   "ground\n\nAnd we walk out where the water was\nCounting shells "
                                   "the way a child does\n\nQuiet tide, come back for me"));
            else
                record.insert(QStringLiteral("syncedLyrics"), sampleLyrics());
            const QByteArray body = QJsonDocument(record).toJson(QJsonDocument::Compact);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
};

void waitForSyncedLyrics(const Models& models) {
    QElapsedTimer waited;
    waited.start();
    while (!models.lyrics.hasSynced() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!models.lyrics.hasSynced())
        std::fprintf(stderr, "gallery: the loopback lyrics did not arrive\n");
}

struct Scene {
    const char* name;
    std::function<void(Models&, ManualScheduler&)> setUp;
    // For pictures in the middle of an animation: a change made once the
    // set-up has come to rest, and how long the springs run after it.
    std::function<void(Models&)> change = nullptr;
    double after = 0;
};

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all{
        {"bare", [](Models&, ManualScheduler&) {}},
        {"volume", [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::volume(0.62f, false), 60); }},
        {"volume-muted", [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::volume(0.5f, true), 60); }},
        {"battery-plugged",
         [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::battery(57, true), 60); }},
        {"battery-unplugged",
         [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::battery(57, false), 60); }},
        {"low-battery", [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::lowBattery(9), 60); }},
        {"capslock-on", [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::capsLock(true), 60); }},
        {"capslock-off", [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::capsLock(false), 60); }},
        {"device",
         [](Models& m, ManualScheduler&) {
             m.state.showPeek(Peek::device(QStringLiteral("AirPods Pro")), 60);
         }},
        {"meeting",
         [](Models& m, ManualScheduler&) {
             m.state.showPeek(Peek::meeting(QStringLiteral("Standup"), QStringLiteral("In 5 min")), 60);
         }},
        {"focus-break",
         [](Models& m, ManualScheduler&) {
             m.timer.startFocus(TimerModel::workLength);
             m.state.showPeek(Peek::focus(true), 60);
         }},
        {"focus-work",
         [](Models& m, ManualScheduler&) {
             m.timer.startFocus(TimerModel::workLength);
             m.state.showPeek(Peek::focus(false), 60);
         }},
        {"download",
         [](Models& m, ManualScheduler&) {
             m.state.showPeek(Peek::download(QStringLiteral("quarterly-report-final-revised-2026-draft.pdf")),
                              60);
         }},
        {"updated",
         [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::updated(QStringLiteral("1.4.2")), 60); }},
        {"track",
         [](Models& m, ManualScheduler&) {
             playSample(m);
             m.state.showPeek(Peek::track(), 60);
         }},
        // A song-change peek too long for its row, as it appears and once it has scrolled to its end.
        {"track-long", [](Models& m, ManualScheduler&) { playLongSample(m); }},
        {"track-long-scrolled",
         [](Models& m, ManualScheduler& clock) {
             playLongSample(m);
             clock.advance(2);
         }},
        // An automatic change of song, a tenth and a fifth of a second in: the old
        // title fades out before the new one appears over it.
        {"song-change-early",
         [](Models& m, ManualScheduler&) {
             playSample(m);
             m.state.showPeek(Peek::track(), 60);
         },
         changeSong, 0.1},
        {"song-change-late",
         [](Models& m, ManualScheduler&) {
             playSample(m);
             m.state.showPeek(Peek::track(), 60);
         },
         changeSong, 0.2},
        {"timer-done", [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::timerDone(), 60); }},
        {"keys-back", [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::keysBack(), 60); }},
        {"pointer-hint", [](Models& m, ManualScheduler&) { m.state.showPeek(Peek::pointerHint(), 60); }},
        {"message",
         [](Models& m, ManualScheduler&) {
             m.state.showPeek(Peek::message(QStringLiteral("Build finished"), QStringLiteral("checkmark")),
                              60);
         }},
        {"music", [](Models& m, ManualScheduler&) { playSample(m); }},
        {"music-paused-song",
         [](Models& m, ManualScheduler&) {
             // A paused song is not live: the notch goes back to its bare shape.
             playSample(m, false);
         }},
        {"music-timer",
         [](Models& m, ManualScheduler&) {
             playSample(m);
             m.timer.start(12 * 60 + 34);
         }},
        {"music-paused-timer",
         [](Models& m, ManualScheduler& clock) {
             playSample(m);
             m.timer.start(5 * 60);
             clock.advance(83);
             m.timer.pause();
         }},
        {"timer", [](Models& m, ManualScheduler&) { m.timer.start(25 * 60); }},
        {"keyboard-locked",
         [](Models& m, ManualScheduler&) {
             playSample(m);
             m.keys.lock(42);
         }},
        {"track-while-locked",
         [](Models& m, ManualScheduler&) {
             playSample(m);
             m.keys.lock(42);
             m.state.showPeek(Peek::track(), 60);
         }},
        {"lyric",
         [](Models& m, ManualScheduler& clock) {
             playSample(m);
             m.state.setLyricsOn(true);
             m.state.setLyricsBelow(true);
             m.lyrics.load(QStringLiteral("Harbour Lights"), QStringLiteral("The Lantern Choir"), {}, 221);
             clock.advance(Lyrics::settleSeconds);
             waitForSyncedLyrics(m);
         }},
        {"open", [](Models& m, ManualScheduler&) { m.state.open(); }},
        {"opening", [](Models& m, ManualScheduler&) { playSample(m); }, [](Models& m) { m.state.open(); },
         0.12},
        {"closing",
         [](Models& m, ManualScheduler&) {
             playSample(m);
             m.state.open();
         },
         [](Models& m) { m.state.close(); }, 0.1},
        {"peek-growing", [](Models& m, ManualScheduler&) { playSample(m); },
         [](Models& m) {
             m.state.showPeek(Peek::meeting(QStringLiteral("Standup"), QStringLiteral("In 5 min")), 60);
         },
         0.06},
    };
    return all;
}

// A soft wallpaper behind the notch, so the black shape and its shadow show.
void paintBackdrop(QPainter& painter, const QRectF& area) {
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(112, 128, 168));
    sky.setColorAt(1, QColor(168, 178, 206));
    painter.fillRect(area, sky);
}

QImage render(const Scene& scene, const QUrl& lyricsAddress) {
    ManualScheduler clock;
    MemorySettingsStore settings;
    FakeKeyboardLockPlatform keyboardLock;
    NullServices nulls;
    Models models(nulls.with({.clock = clock,
                              .scheduler = clock,
                              .settings = settings,
                              .keyboardLock = &keyboardLock.services,
                              .lyricsAddress = lyricsAddress}));
    NotchRootView root(NotchSources{models.state, models.music, models.lyrics, models.timer, models.keys},
                       clock);
    // Shown on the offscreen screen, so that views which look things up as
    // they appear (the lyric line) do so.
    root.show();
    scene.setUp(models, clock);
    root.finishAnimations();
    if (scene.change) {
        scene.change(models);
        root.advanceAnimations(scene.after);
    }

    const QRectF frame = root.currentOutline().boundingRect();
    const bool open = frame.height() > 100;
    // Closed states share one width so that pictures of different states line up.
    const QRectF crop = open ? QRectF(frame.left() - 40, 0, frame.width() + 80, frame.height() + 50)
                             : QRectF(frame.center().x() - 230, 0, 460, 96);

    QImage image((crop.size() * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    QPainter painter(&image);
    paintBackdrop(painter, QRectF(QPointF(0, 0), crop.size()));
    root.render(&painter, QPoint(0, 0), QRegion(crop.toAlignedRect()), QWidget::DrawChildren);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::load();
    LoopbackLyrics lyricsService;
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: gallery OUTDIR [NAME...]\nstates:");
        for (const Scene& scene : scenes())
            std::fprintf(stderr, " %s", scene.name);
        std::fprintf(stderr, " card-* cover-* clean-*");
        std::fprintf(stderr, "\n");
        return 2;
    }
    const QDir out(arguments.at(1));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "gallery: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    const QStringList wanted = arguments.mid(2);
    int written = 0;
    for (const Scene& scene : scenes()) {
        const QString name = QString::fromLatin1(scene.name);
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        const QString path = out.filePath(name + QStringLiteral(".png"));
        if (!render(scene, lyricsService.address()).save(path)) {
            std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
    }
    const int cardScenes = writeCardScenes(out, wanted, lyricsService.address());
    if (cardScenes < 0)
        return 1;
    written += cardScenes;
    const int keyboardLockScenes = writeKeyboardLockScenes(out, wanted);
    if (keyboardLockScenes < 0)
        return 1;
    written += keyboardLockScenes;
    const int statsScenes = writeStatsScenes(out, wanted);
    if (statsScenes < 0)
        return 1;
    written += statsScenes;
    if (written == 0) {
        std::fprintf(stderr, "gallery: no state matched\n");
        return 2;
    }
    return 0;
}
