// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A song playing through the real bridge, for end-to-end tests of what a user
// sees: the project's fake MPRIS player on the test's private session bus, and
// the models reading it through the bridge, on real time. Header-only, so the
// support library itself stays free of Qt.

#include "NullServices.h"
#include "core/Models.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/linux/QProcessStarter.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/SystemClock.h"

#include <QProcess>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

namespace tobrin::test {

// The fake player as a child; everything it prints piles up in heard().
class FakePlayerProcess {
public:
    FakePlayerProcess() {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_heard += m_process.readAllStandardOutput(); });
    }
    ~FakePlayerProcess() { stop(); }
    FakePlayerProcess(const FakePlayerProcess&) = delete;
    FakePlayerProcess& operator=(const FakePlayerProcess&) = delete;

    // Starts it and waits until its player is on the bus.
    bool start(const QStringList& arguments) {
        m_process.start(QStringLiteral(TOBRIN_FAKE_PLAYER), arguments);
        return QTest::qWaitFor([this] { return m_heard.contains("ready "); }, 10000);
    }
    const QByteArray& heard() const { return m_heard; }
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(3000);
    }

private:
    QProcess m_process;
    QByteArray m_heard;
};

// The models on real time and real processes, with the settings given stored
// before they start.
struct BridgeModels {
    explicit BridgeModels(const QVariantMap& stored = {}, const QUrl& lyricsAddress = {},
                          const QString& version = QStringLiteral("1"))
        : settings(storeWith(stored)),
          models(nulls.with({.clock = clock,
                             .scheduler = scheduler,
                             .settings = settings,
                             .processes = &processes,
                             .bridge = NowPlaying::bridgeIn(QStringLiteral("/usr/bin/perl"),
                                                            QStringLiteral(TOBRIN_BRIDGE_DIR)),
                             .version = version,
                             .lyricsAddress = lyricsAddress})) {}
    ~BridgeModels() { models.music.stopBridge(); }

    SystemClock clock;
    QtScheduler scheduler;
    MemorySettingsStore settings;
    QProcessStarter processes;
    NullServices nulls;
    Models models;

private:
    static MemorySettingsStore storeWith(const QVariantMap& stored) {
        MemorySettingsStore store;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            store.values().insert(it.key(), it.value());
        return store;
    }
};

} // namespace tobrin::test
