#pragma once

#include "core/state/NotchState.h"
#include "core/timer/TimerModel.h"

#include <QColor>

class Clock;
class Scheduler;
class SettingsStore;

// What the models need from the outside world. The application fills it with
// the real Linux services, tests with fakes.
struct ModelServices {
    Clock& clock;
    Scheduler& scheduler;
    SettingsStore& settings;
};

// Owns one instance of each model for the life of the process, created in
// declaration order.
class Models final {
public:
    explicit Models(const ModelServices& services);
    Models(const Models&) = delete;
    Models& operator=(const Models&) = delete;

    // The live activities the closed notch shows, computed on demand.
    Live live() const;
    // The colour of music elements: the album colour when allowed and known, else the accent.
    QColor tint() const;

    NotchState state;
    TimerModel timer;
};
