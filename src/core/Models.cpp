#include "Models.h"

Models::Models(const ModelServices& services)
    : state(services.settings, services.scheduler), timer(services.clock, services.scheduler) {}

Live Models::live() const {
    Live live;
    live.timer = timer.isRunning() || timer.pausedLeft().has_value();
    return live;
}

QColor Models::tint() const {
    return state.accent();
}
