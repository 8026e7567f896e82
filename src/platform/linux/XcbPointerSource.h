// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PointerSource.h"
#include "platform/linux/X11EventConnection.h"

#include <cstdint>

#include <QElapsedTimer>
#include <QTimer>

// The global pointer on X11. While following everywhere, XInput2 raw motion
// and button events on the root window say that the pointer moved or pressed,
// whichever client's window it is over. They come over a connection of our
// own, selected only while asked for: every move anywhere on the desktop
// wakes whoever selects them, and on Qt's connection Qt's event reader thread
// too. Moves are reported at most about sixty times a second, the last one of
// a burst always. The X server makes raw events for real devices and XTest
// input, but none for a warped pointer (xdotool mousemove): the caller's poll
// is what notices those.
//
// The position is asked over a further connection: replies on the event
// connection would be read outside its socket notifier and leave the events
// read with them waiting.
class XcbPointerSource final : public PointerSource {
public:
    XcbPointerSource();
    ~XcbPointerSource() override;

    QPointF position() const override;
    void followEverywhere(bool follow) override;

private:
    void handle(const xcb_generic_event_t& event);
    void report();
    void openQueryConnection();

    X11EventConnection m_events;
    std::uint8_t m_opcode = 0;
    bool m_following = false;
    xcb_connection_t* m_query = nullptr;
    std::uint32_t m_queryRoot = 0;
    QElapsedTimer m_lastReport;
    QTimer m_trailing;
};
