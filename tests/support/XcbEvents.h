// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Eventually.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include <xcb/xcb.h>

namespace tobrin::test {

// A reply of xcb, freed with it.
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// The root position of the next button press this connection hears (on `window` when one is
// given) within the limit; other events on the way are dropped.
inline std::optional<std::pair<int, int>> nextButtonPress(xcb_connection_t* connection,
                                                          std::optional<xcb_window_t> window,
                                                          std::chrono::milliseconds limit) {
    std::optional<std::pair<int, int>> click;
    eventually(
        [&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
                    auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
                    if (!window || press->event == *window)
                        click = std::pair<int, int>(press->root_x, press->root_y);
                }
                std::free(event);
                if (click)
                    return true;
            }
            return false;
        },
        limit);
    return click;
}

} // namespace tobrin::test
