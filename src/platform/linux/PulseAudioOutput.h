// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AudioOutput.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <map>
#include <memory>

#include <QObject>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

class PulseQtMainloop;

// The default sink of the PulseAudio server (or PipeWire's PulseAudio
// service), followed through libpulse on the Qt event loop: sink and server
// events update a copy of the sinks, so reads never wait. When the server
// goes away the last figures stay, and connecting is tried again after 1 s,
// then at growing intervals up to 30 s, until the server is back. A server that
// accepts the connection but breaks it while listing its sinks (one whose sink
// libpulse cannot read) counts as away: only a connection that delivered the
// sinks starts the intervals from 1 s again.
class PulseAudioOutput final : public QObject, public AudioOutput {
    Q_OBJECT

public:
    static constexpr double firstRetry = 1;
    static constexpr double longestRetry = 30;

    // An empty server address means the user's usual one.
    explicit PulseAudioOutput(Scheduler& scheduler, QString server = {}, QObject* parent = nullptr);
    ~PulseAudioOutput() override;

    void start() override;
    std::optional<QString> defaultDevice() const override;
    std::optional<AudioLevel> level(const QString& device) const override;
    QString description(const QString& device) const override;
    void setVolume(const QString& device, float volume) override;
    void setMuted(const QString& device, bool muted) override;

    bool isConnected() const;

private:
    struct Sink {
        std::uint32_t index = 0;
        pa_cvolume volume{};
        bool muted = false;
        QString description;
    };

    void connectToServer();
    void dropContext();
    void lost();
    void ready();
    void sinksListed();
    void event(pa_subscription_event_type_t type, std::uint32_t index);
    void serverInfo(const pa_server_info& info);
    void sinkInfo(const pa_sink_info& info);
    void adoptDefault(const QString& name);

    static void stateCallback(pa_context* context, void* self);
    static void subscribeCallback(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                                  void* self);
    static void serverInfoCallback(pa_context* context, const pa_server_info* info, void* self);
    static void sinkInfoCallback(pa_context* context, const pa_sink_info* info, int last, void* self);

    Scheduler& m_scheduler;
    QByteArray m_server;
    std::unique_ptr<PulseQtMainloop> m_loop;
    pa_context* m_context = nullptr;
    std::map<QString, Sink> m_sinks;
    std::optional<QString> m_default;
    // The server's default sink while its details are still on the way.
    QString m_wantedDefault;
    TaskHandle m_retry;
    double m_retryDelay = firstRetry;
    bool m_wasReady = false;
    // A loss was logged since the server last delivered its sinks; the following ones are not news.
    bool m_lossLogged = false;
};
