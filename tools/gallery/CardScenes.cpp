// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardScenes.h"

#include "NullServices.h"
#include "core/Models.h"
#include "core/launch/MonitorWiring.h"
#include "core/update/Updater.h"
#include "platform/fake/FakeCamera.h"
#include "platform/fake/FakeKeyboardLockPlatform.h"
#include "platform/fake/FakeStartAtLogin.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/fake/UpdateFakes.h"
#include "ui/lockscreen/LockPillView.h"
#include "ui/notch/NotchInputs.h"
#include "ui/notch/NotchRootView.h"
#include "ui/open/OpenCard.h"
#include "ui/open/OpenView.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

// An invented cover: a dusky harbour with a low sun, in PNG as a player hands it over.
QByteArray coverPng() {
    // The cover is painted in three layers, each over the one before: a vertical sky gradient, a
    // sun that fades to transparent at radius 60 around (150, 170), and a translucent dark band
    // over the bottom third, y 200 to 300, as water.
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(46, 64, 120));
    sky.setColorAt(0.55, QColor(232, 120, 92));
    sky.setColorAt(1, QColor(38, 34, 70));
    painter.fillRect(image.rect(), sky);
    QRadialGradient sun(QPointF(150, 170), 60);
    sun.setColorAt(0, QColor(255, 226, 150));
    sun.setColorAt(1, QColor(255, 226, 150, 0));
    painter.setBrush(sun);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(150, 170), 60, 60);
    painter.fillRect(QRectF(0, 200, 300, 100), QColor(24, 28, 58, 220));
    painter.end();
    // It is returned as PNG bytes rather than a QImage because play() base64-encodes them into the
    // record's art field, which is how a bridge record carries artwork.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An invented release line for the About page: this copy is 2.4.1 and the
// feed offers nothing newer.
const QUrl sampleFeed(QStringLiteral("https://updates.example/update.json"));

// Version 2.4.1 and build 241 match what the feed reply in Lab offers, so a check finds nothing
// newer. The public key comes from the same FakeSignatureCheck that Lab hands to the updater, so
// the key and the checker belong together.
Updater::Config sampleUpdates(const FakeSignatureCheck& signatures) {
    Updater::Config config;
    config.fetch.feedUrl = sampleFeed;
    config.fetch.publicKey = signatures.goodKey.toBase64();
    config.fetch.identifier = QStringLiteral("com.tobrin.notch");
    config.fetch.versionText = QStringLiteral("2.4.1");
    config.fetch.currentBuild = 241;
    config.installation = Updater::Installation::bundle;
    return config;
}

struct Lab {
    // Models and updater take references to members declared above them. Members are built in
    // declaration order, so clock, settings, keyboardLock, camera and nulls must stay above
    // models, and network, signatures, updateFiles and tasks must stay above updater.
    explicit Lab(const QUrl& lyricsAddress)
        : models(nulls.with({.clock = clock,
                             .scheduler = clock,
                             .settings = settings,
                             .keyboardLock = &keyboardLock.services,
                             .lyricsAddress = lyricsAddress,
                             .camera = &camera})),
          updater(sampleUpdates(signatures), Updater::Services{network, signatures, updateFiles, tasks},
                  settings, clock) {
        // The reply for sampleFeed offers the same version and build as sampleUpdates, so the
        // About page sees this copy as current.
        network.replies.insert(sampleFeed,
                               TableHttpGetter::ok(R"({"version":"2.4.1","build":241,"url":)"
                                                   R"("https://updates.example/Tobrin-2.4.1.tar.zst",)"
                                                   R"("signature":"c2lnbg==","notes":""})"));
    }

    // It is handed to the models as both clock and scheduler, so advancing it moves every model's
    // time together.
    ManualScheduler clock;
    MemorySettingsStore settings;
    FakeKeyboardLockPlatform keyboardLock;
    FakeCamera camera;
    NullServices nulls;
    Models models;
    FakeStartAtLogin login;
    TableHttpGetter network;
    FakeSignatureCheck signatures;
    MemoryUpdateFiles updateFiles;
    ManualBackgroundTasks tasks;
    Updater updater;

    // The version text given here is the same 2.4.1 that sampleUpdates reports.
    CardParts cardParts() {
        return {
            models, clock, login, updater, QStringLiteral("2.4.1"), QStringLiteral("https://tobrin.example")};
    }

    // runAll() runs whatever work the check handed to the manual tasks, so the outcome is in place
    // before the About page is drawn.
    void checkForUpdates() {
        updater.check(Updater::CheckKind::manual);
        tasks.runAll();
    }

    // The card's mirror turned on; the camera answers as given and, once
    // started, shows the picture.
    void mirror(std::optional<Camera::StartResult> answer, const QImage& picture = {}) {
        // With no answer the mirror is never turned on, which is the state the card-mirror scene
        // draws.
        if (!answer)
            return;
        models.mirror.turnOn();
        camera.finishStart(*answer);
        // The default picture is null and delivers nothing, as in card-mirror-nocamera.
        if (!picture.isNull())
            camera.deliver(picture);
    }

    // A bridge record, as the real bridge would write it, applied before this returns.
    void play(const QString& title, double duration, double elapsed, bool playing = true, bool cover = true) {
        // The timestamp is the manual clock's now, so elapsed is measured on the same clock the
        // models read. The rate is 1 while playing and 0 while paused.
        QJsonObject record{
            {QStringLiteral("title"), title},
            {QStringLiteral("artist"), QStringLiteral("The Lantern Choir")},
            {QStringLiteral("album"), QStringLiteral("Paper Harbour")},
            {QStringLiteral("duration"), duration},
            {QStringLiteral("elapsed"), elapsed},
            {QStringLiteral("timestamp"), clock.now()},
            {QStringLiteral("playing"), playing},
            {QStringLiteral("rate"), playing ? 1.0 : 0.0},
        };
        // Without a cover the record carries neither artKey nor art.
        if (cover) {
            record.insert(QStringLiteral("artKey"), QStringLiteral("harbour"));
            record.insert(QStringLiteral("art"), QString::fromLatin1(coverPng().toBase64()));
        }
        bool applied = false;
        // This object scopes the connection to the call. When it is destroyed on return, the
        // lambda, which captures the local applied by reference, is disconnected with it.
        QObject context;
        QObject::connect(&models.music, &NowPlaying::positionChanged, &context,
                         [&applied] { applied = true; });
        // The record goes in as one compact JSON line ending in a newline. It may be applied later
        // than this call, so positionChanged is taken as the sign that it landed.
        models.music.receive(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        QElapsedTimer waited;
        waited.start();
        // Events are pumped in 50 ms slices for at most 5000 ms. If the song never arrives, the
        // scene is still drawn and only a warning is printed.
        while (!applied && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!applied)
            std::fprintf(stderr, "gallery: the sample song did not arrive\n");
    }

    void findLyrics(const QString& title) {
        models.state.setLyricsOn(true);
        // 221 is the duration in seconds, the same length as every song the scenes play.
        models.lyrics.load(title, QStringLiteral("The Lantern Choir"), QStringLiteral("Paper Harbour"), 221);
        // The load waits out Lyrics::settleSeconds on the manual clock. Advancing the clock by
        // that amount gets past the wait without any real delay, and the loop below then waits up
        // to 5 s for the loopback reply.
        clock.advance(Lyrics::settleSeconds);
        QElapsedTimer waited;
        waited.start();
        while (models.lyrics.status() == Lyrics::Status::loading && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (models.lyrics.status() == Lyrics::Status::loading)
            std::fprintf(stderr, "gallery: the loopback lyrics did not arrive\n");
    }
};

// An invented camera picture: a lamp-lit wall with a sign whose letters
// read backwards in the mirror, as they would in a real one.
QImage cameraPicture() {
    // The frame is 1280 by 720: a wall gradient, a lamp glow fading out at radius 360, two
    // ellipses for a figure, and a sign drawn unmirrored so that the mirror view flips it.
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wall(0, 0, 1280, 0);
    wall.setColorAt(0, QColor(58, 70, 92));
    wall.setColorAt(1, QColor(150, 120, 96));
    painter.fillRect(image.rect(), wall);
    QRadialGradient lamp(QPointF(980, 260), 360);
    lamp.setColorAt(0, QColor(255, 214, 150, 200));
    lamp.setColorAt(1, QColor(255, 214, 150, 0));
    painter.fillRect(image.rect(), lamp);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 34, 40));
    painter.drawEllipse(QPointF(560, 760), 300, 330);
    painter.setBrush(QColor(214, 170, 140));
    painter.drawEllipse(QPointF(560, 330), 130, 160);
    painter.setPen(QColor(255, 246, 230));
    QFont font = painter.font();
    font.setPixelSize(90);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(820, 420, 420, 140), Qt::AlignCenter, QStringLiteral("CAFE"));
    return image;
}

// Chooses what a scene draws: the notch with the open card, or the lock-screen pill on its own.
enum class Shot { card, lockPill };

// name doubles as the output file name without .png. setUp arranges the Lab and the card before
// drawing, and tab is the tab the card is opened on.
struct Scene {
    const char* name;
    Tab tab;
    std::function<void(Lab&, OpenView&)> setUp;
    Shot shot = Shot::card;
};

// The list is built once on first call and kept. Times are in seconds: play(title, 221, 72) is
// 1:12 into a 3:41 song.
const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all{
        {"card-home", Tab::home,
         [](Lab& lab, OpenView&) { lab.play(QStringLiteral("Harbour Lights"), 221, 72); }},
        {"card-home-lyric", Tab::home,
         [](Lab& lab, OpenView&) {
             lab.play(QStringLiteral("Harbour Lights"), 221, 14);
             lab.findLyrics(QStringLiteral("Harbour Lights"));
         }},
        {"card-home-empty", Tab::home, [](Lab&, OpenView&) {}},
        {"card-home-indicators", Tab::home,
         [](Lab& lab, OpenView& card) {
             lab.play(QStringLiteral("Harbour Lights"), 221, 72);
             // 12 * 60 + 34 is 754 seconds, a 12:34 timer, running beside the song.
             lab.models.timer.start(12 * 60 + 34);
             card.setBattery({true, 82, false});
         }},
        {"card-lyrics", Tab::lyrics,
         [](Lab& lab, OpenView&) {
             lab.play(QStringLiteral("Harbour Lights"), 221, 27);
             lab.findLyrics(QStringLiteral("Harbour Lights"));
         }},
        {"card-lyrics-plain", Tab::lyrics,
         [](Lab& lab, OpenView&) {
             lab.play(QStringLiteral("Quiet Tide"), 221, 27);
             lab.findLyrics(QStringLiteral("Quiet Tide"));
         }},
        {"card-lyrics-off", Tab::lyrics,
         [](Lab& lab, OpenView&) { lab.play(QStringLiteral("Harbour Lights"), 221, 27); }},
        {"card-lyrics-nothing", Tab::lyrics, [](Lab& lab, OpenView&) { lab.models.state.setLyricsOn(true); }},
        {"card-timer", Tab::timer, [](Lab&, OpenView&) {}},
        {"card-timer-running", Tab::timer,
         [](Lab& lab, OpenView&) {
             // A 25:00 timer (1500 s) with the clock moved 7:26 (446 s) into it.
             lab.models.timer.start(25 * 60);
             lab.clock.advance(7 * 60 + 26);
         }},
        {"card-timer-paused", Tab::timer,
         [](Lab& lab, OpenView&) {
             // Paused 83 seconds, that is 1:23, into a 5:00 timer.
             lab.models.timer.start(5 * 60);
             lab.clock.advance(83);
             lab.models.timer.pause();
         }},
        {"card-focus", Tab::timer,
         [](Lab& lab, OpenView&) {
             lab.models.timer.startFocus(TimerModel::workLength);
             // The clock is moved 64 seconds past the work length, so the focus run is beyond its
             // work stretch when drawn.
             lab.clock.advance(TimerModel::workLength + 64);
         }},
        {"card-notes-empty", Tab::notes, [](Lab&, OpenView&) {}},
        {"card-notes", Tab::notes,
         [](Lab& lab, OpenView&) {
             lab.models.state.setNotes(QStringLiteral("Call the piano tuner, Thursday after 4\n"
                                                      "Bring: two lanterns, rope, the blue thermos\n"
                                                      "Door code 4471"));
         }},
        {"card-clean", Tab::clean, [](Lab&, OpenView&) {}},
        {"card-mirror", Tab::mirror, [](Lab& lab, OpenView&) { lab.mirror(std::nullopt); }},
        {"card-mirror-nocamera", Tab::mirror,
         [](Lab& lab, OpenView&) { lab.mirror(Camera::StartResult::noCamera); }},
        {"card-mirror-running", Tab::mirror,
         [](Lab& lab, OpenView&) { lab.mirror(Camera::StartResult::started, cameraPicture()); }},
        {"lock-pill", Tab::home,
         [](Lab& lab, OpenView&) { lab.play(QStringLiteral("Harbour Lights"), 221, 72); }, Shot::lockPill},
        {"lock-pill-timer-beside-song", Tab::home,
         [](Lab& lab, OpenView&) {
             lab.play(QStringLiteral("Harbour Lights"), 221, 72);
             lab.models.timer.start(12 * 60 + 34);
         },
         Shot::lockPill},
        {"lock-pill-timer", Tab::home,
         [](Lab& lab, OpenView&) {
             lab.models.timer.start(25 * 60);
             lab.clock.advance(7 * 60 + 26);
         },
         Shot::lockPill},
        {"lock-pill-paused-timer", Tab::home,
         [](Lab& lab, OpenView&) {
             lab.models.timer.start(5 * 60);
             lab.clock.advance(83);
             lab.models.timer.pause();
         },
         Shot::lockPill},
        {"card-settings-notch", Tab::settings,
         [](Lab& lab, OpenView&) {
             // login is the same object cardParts hands the card, so the settings page sees
             // start-at-login as on.
             lab.login.enabled = true;
             lab.models.state.setHoverOpens(false);
         }},
        {"card-settings-music", Tab::settings,
         [](Lab& lab, OpenView&) {
             lab.models.state.setLyricsOn(true);
             // The settings page to open is picked by its name.
             lab.models.state.setSettingsPage(QStringLiteral("Music"));
         }},
        {"card-settings-alerts", Tab::settings,
         [](Lab& lab, OpenView&) {
             lab.models.state.setDownloadAlerts(true);
             lab.models.state.setShowCapsLock(false);
             // The note is built by MonitorWiring from a sample folder path, the same way the
             // running program builds it.
             lab.models.state.setDownloadsNote(
                 MonitorWiring::downloadsNote(QStringLiteral("/home/ana/Downloads")));
             lab.models.state.setSettingsPage(QStringLiteral("Alerts"));
         }},
        {"card-settings-look", Tab::settings,
         [](Lab& lab, OpenView&) {
             lab.models.state.setAccentName(QStringLiteral("Sky"));
             lab.models.state.setSettingsPage(QStringLiteral("Look"));
         }},
        {"card-settings-about", Tab::settings,
         [](Lab& lab, OpenView&) {
             // The check finishes before the page is picked, so the About page opens on a finished
             // check.
             lab.checkForUpdates();
             lab.models.state.setSettingsPage(QStringLiteral("About"));
         }},
    };
    return all;
}

// The pill as it stands over a lock screen: a dim wallpaper behind it.
QImage renderLockPill(Lab& lab) {
    // The image holds twice the pill's pixels. With a device pixel ratio of 2, painting still uses
    // the pill's logical width and height.
    LockPillView view(lab.models.music, lab.models.timer, lab.models.state, lab.clock);
    constexpr double pixelRatio = 2;
    const QSize size(int(LockScreenPill::width), int(LockScreenPill::height));
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    QPainter painter(&image);
    QLinearGradient wallpaper(QPointF(0, 0), QPointF(size.width(), size.height()));
    wallpaper.setColorAt(0, QColor(44, 52, 84));
    wallpaper.setColorAt(1, QColor(96, 70, 92));
    painter.fillRect(QRectF(QPointF(0, 0), size), wallpaper);
    view.render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

QImage render(const Scene& scene, const QUrl& lyricsAddress) {
    // Each scene gets a fresh Lab, so nothing one scene sets carries over into the next.
    Lab lab(lyricsAddress);
    if (scene.shot == Shot::lockPill) {
        // For the pill the card is still made, because every setUp takes an OpenView. The pill
        // reads the models directly, and the unique_ptr deletes the card once the pill is drawn.
        const std::unique_ptr<OpenView> card(makeOpenCard(lab.cardParts()));
        scene.setUp(lab, *card);
        return renderLockPill(lab);
    }
    NotchRootView root(NotchSources{lab.models.state, lab.models.music, lab.models.lyrics, lab.models.timer,
                                    lab.models.keys},
                       lab.clock);
    auto* card = makeOpenCard(lab.cardParts());
    root.setOpenView(card);
    root.show();
    // The card is set on the root and shown before setUp runs. open(tab) comes after, so the card
    // opens on a state that is already arranged.
    scene.setUp(lab, *card);
    lab.models.state.open(scene.tab);
    root.finishAnimations();
    // Let the views that look things up as they appear settle and lay out.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // A second finish ends anything that the processed events set moving.
    root.finishAnimations();

    const QRectF frame = root.currentOutline().boundingRect();
    // The notch outline is widened by 40 on each side and 50 below, starting at y 0. For an
    // outline 400 wide and 200 high at x 100, the crop is x 60 to 540 and y 0 to 250.
    const QRectF crop(frame.left() - 40, 0, frame.width() + 80, frame.height() + 50);
    constexpr double pixelRatio = 2;
    QImage image((crop.size() * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    QPainter painter(&image);
    QLinearGradient sky(QPointF(0, 0), QPointF(0, crop.height()));
    sky.setColorAt(0, QColor(112, 128, 168));
    sky.setColorAt(1, QColor(168, 178, 206));
    painter.fillRect(QRectF(QPointF(0, 0), crop.size()), sky);
    // The crop is passed as the source region and drawn at the target origin, so its top-left
    // corner lands at the image's corner.
    root.render(&painter, QPoint(0, 0), QRegion(crop.toAlignedRect()), QWidget::DrawChildren);
    painter.end();
    return image;
}

} // namespace

int writeCardScenes(const QDir& out, const QStringList& wanted, const QUrl& lyricsAddress) {
    int written = 0;
    for (const Scene& scene : scenes()) {
        const QString name = QString::fromLatin1(scene.name);
        // An empty wanted list draws every scene. Names in wanted that match no scene are ignored
        // without a message.
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        const QString path = out.filePath(name + QStringLiteral(".png"));
        if (!render(scene, lyricsAddress).save(path)) {
            std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
            // The first failed save stops the run. Files written before it stay in place.
            return -1;
        }
        ++written;
    }
    return written;
}
