// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseAudioOutput.h"

#include "platform/Log.h"
#include "platform/OutsideText.h"
#include "platform/linux/PulseQtMainloop.h"

#include <algorithm>

#include <QString>

#include <pulse/error.h>
#include <pulse/operation.h>

namespace {

// Every libpulse callback here was registered with this object as its user data.
PulseAudioOutput* outputOf(void* self) {
    return static_cast<PulseAudioOutput*>(self);
}

// Nothing waits on these operations, so the reference is dropped at once; a request that could not
// be sent gives null and is skipped.
void forget(pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

// The loudest channel against the normal level: a channel at PA_VOLUME_NORM gives 1.0, one at half
// of it 0.5, and a boosted one more than 1.
float fractionOf(const pa_cvolume& volume) {
    return static_cast<float>(pa_cvolume_max(&volume)) / static_cast<float>(PA_VOLUME_NORM);
}

} // namespace

PulseAudioOutput::PulseAudioOutput(Scheduler& scheduler, QString server, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_server(server.toUtf8()),
      m_loop(std::make_unique<PulseQtMainloop>()) {}

PulseAudioOutput::~PulseAudioOutput() {
    dropContext();
}

void PulseAudioOutput::start() {
    // While connected or waiting to retry, a second start opens no second context.
    if (m_context || m_retry.isPending())
        return;
    connectToServer();
}

bool PulseAudioOutput::isConnected() const {
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void PulseAudioOutput::connectToServer() {
    m_context = pa_context_new(m_loop->api(), "Tobrin");
    if (!m_context) {
        lost();
        return;
    }
    pa_context_set_state_callback(m_context, &PulseAudioOutput::stateCallback, this);
    // Never start a sound server of our own: the user's session owns that.
    // A failure may already have been reported through the state callback.
    if (pa_context_connect(m_context, m_server.isEmpty() ? nullptr : m_server.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 &&
        m_context)
        lost();
}

// The callbacks are removed before disconnecting, so no state change during the disconnect can
// call lost() back in the middle of the teardown.
void PulseAudioOutput::dropContext() {
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void PulseAudioOutput::lost() {
    // Reported once per lost connection, and once for a server that keeps breaking it; the
    // attempts to get it back are not news.
    if (m_wasReady && !m_lossLogged && m_context) {
        systemLog(QStringLiteral("sound server connection lost: ") +
                  QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
        m_lossLogged = true;
    }
    // Until the next READY, failed attempts to reconnect are not logged.
    m_wasReady = false;
    dropContext();
    // Each loss waits the current delay, then doubles it up to longestRetry: 1, 2, 4, 8, 16, 30,
    // 30 s and so on.
    m_retry = m_scheduler.after(m_retryDelay, [this] { connectToServer(); });
    m_retryDelay = std::min(m_retryDelay * 2, longestRetry);
}

void PulseAudioOutput::stateCallback(pa_context* context, void* self) {
    PulseAudioOutput* output = outputOf(self);
    // A notice from a context that is no longer the current one cannot tear down its successor.
    if (context != output->m_context)
        return;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        output->ready();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        output->lost();
        break;
    // Unconnected, connecting, authorizing and setting the name are steps toward READY and change
    // nothing here.
    default:
        break;
    }
}

void PulseAudioOutput::ready() {
    m_wasReady = true;
    // Subscribes to sink and server events, then asks for every sink and the server's default; a
    // full sink list that ends well resets the retry state in sinksListed.
    pa_context_set_subscribe_callback(m_context, &PulseAudioOutput::subscribeCallback, this);
    forget(pa_context_subscribe(
        m_context,
        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr,
        nullptr));
    // A restarted server numbers its sinks afresh.
    m_sinks.clear();
    forget(pa_context_get_sink_info_list(m_context, &PulseAudioOutput::sinkInfoCallback, this));
    forget(pa_context_get_server_info(m_context, &PulseAudioOutput::serverInfoCallback, this));
}

void PulseAudioOutput::subscribeCallback(pa_context* context, pa_subscription_event_type_t type,
                                         std::uint32_t index, void* self) {
    PulseAudioOutput* output = outputOf(self);
    if (context == output->m_context)
        output->event(type, index);
}

void PulseAudioOutput::event(pa_subscription_event_type_t type, std::uint32_t index) {
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // A server change may mean a new default sink, so the server's details are asked for again.
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        forget(pa_context_get_server_info(m_context, &PulseAudioOutput::serverInfoCallback, this));
        return;
    }
    if (facility != PA_SUBSCRIPTION_EVENT_SINK)
        return;
    // m_default is not touched here; it changes only through serverInfo or sinkInfo.
    if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        // The server names a new default itself when the default goes.
        std::erase_if(m_sinks, [index](const auto& entry) { return entry.second.index == index; });
        return;
    }
    // A new or changed sink is fetched by index, and sinkInfo adds or updates its entry.
    forget(pa_context_get_sink_info_by_index(m_context, index, &PulseAudioOutput::sinkInfoCallback, this));
}

void PulseAudioOutput::serverInfoCallback(pa_context* context, const pa_server_info* info, void* self) {
    PulseAudioOutput* output = outputOf(self);
    if (context == output->m_context && info)
        output->serverInfo(*info);
}

void PulseAudioOutput::serverInfo(const pa_server_info& info) {
    const QString name = info.default_sink_name ? QString::fromUtf8(info.default_sink_name) : QString();
    // Kept even when the sink is not known yet, so sinkInfo can adopt it as soon as its details
    // arrive.
    m_wantedDefault = name;
    if (name.isEmpty() || (m_default && *m_default == name))
        return;
    if (m_sinks.contains(name)) {
        adoptDefault(name);
        return;
    }
    // Known once its details arrive, so that readers find them at once.
    forget(pa_context_get_sink_info_by_name(m_context, info.default_sink_name,
                                            &PulseAudioOutput::sinkInfoCallback, this));
}

void PulseAudioOutput::sinkInfoCallback(pa_context* context, const pa_sink_info* info, int last, void* self) {
    PulseAudioOutput* output = outputOf(self);
    if (context != output->m_context)
        return;
    // last is zero with each sink, positive once a reply ended well and negative on failure; a
    // failed reply leaves the retry state as it is.
    if (info && !last)
        output->sinkInfo(*info);
    else if (last > 0)
        output->sinksListed();
}

void PulseAudioOutput::sinksListed() {
    // After a delivered sink list, the next loss is logged again and retries start from
    // firstRetry.
    m_lossLogged = false;
    m_retryDelay = firstRetry;
}

void PulseAudioOutput::sinkInfo(const pa_sink_info& info) {
    if (!info.name)
        return;
    const QString name = QString::fromUtf8(info.name);
    // A sink not seen before gets a default entry here, and its first details are compared against
    // that entry's level.
    Sink& sink = m_sinks[name];
    const AudioLevel before{fractionOf(sink.volume), sink.muted};
    sink.index = info.index;
    sink.volume = info.volume;
    sink.muted = info.mute != 0;
    sink.description = info.description ? OutsideText::clean(QString::fromUtf8(info.description)) : QString();
    // Adopted after the details are stored, so a listener of onDefaultDeviceChanged already reads
    // this sink's level and description.
    if (name == m_wantedDefault && (!m_default || *m_default != name))
        adoptDefault(name);
    // Only the fraction and the mute state count: a new description or index alone reports
    // nothing.
    if (AudioLevel{fractionOf(sink.volume), sink.muted} != before && onLevelChanged)
        onLevelChanged(name);
}

void PulseAudioOutput::adoptDefault(const QString& name) {
    m_default = name;
    if (onDefaultDeviceChanged)
        onDefaultDeviceChanged();
}

std::optional<QString> PulseAudioOutput::defaultDevice() const {
    return m_default;
}

std::optional<AudioLevel> PulseAudioOutput::level(const QString& device) const {
    const auto sink = m_sinks.find(device);
    if (sink == m_sinks.end())
        return std::nullopt;
    return AudioLevel{fractionOf(sink->second.volume), sink->second.muted};
}

QString PulseAudioOutput::description(const QString& device) const {
    const auto sink = m_sinks.find(device);
    return sink == m_sinks.end() ? QString() : sink->second.description;
}

void PulseAudioOutput::setVolume(const QString& device, float volume) {
    const auto sink = m_sinks.find(device);
    if (!isConnected() || sink == m_sinks.end())
        return;
    pa_cvolume target = sink->second.volume;
    // A volume with no valid channels becomes two channels at the normal level, so the scaling
    // below has channels to set.
    if (!pa_cvolume_valid(&target))
        pa_cvolume_set(&target, 2, PA_VOLUME_NORM);
    // 1.0 is the normal level and values above it amplify, up to PA_VOLUME_MAX; 0.5 puts the
    // loudest channel at half of PA_VOLUME_NORM, rounded to the nearest step by the added 0.5.
    const double raw = std::clamp(static_cast<double>(volume), 0.0, 1.0 * PA_VOLUME_MAX / PA_VOLUME_NORM);
    // Scaling keeps the balance between the channels.
    pa_cvolume_scale(&target, static_cast<pa_volume_t>(raw * PA_VOLUME_NORM + 0.5));
    // The cache is not changed here; the new volume shows only when sinkInfo receives the sink's
    // details again.
    forget(pa_context_set_sink_volume_by_index(m_context, sink->second.index, &target, nullptr, nullptr));
}

void PulseAudioOutput::setMuted(const QString& device, bool muted) {
    const auto sink = m_sinks.find(device);
    if (!isConnected() || sink == m_sinks.end())
        return;
    // As with the volume, the mute state read back changes only through sinkInfo.
    forget(pa_context_set_sink_mute_by_index(m_context, sink->second.index, muted ? 1 : 0, nullptr, nullptr));
}
