#pragma once

#include "platform/PointerSource.h"

#include <cstdint>

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QTimer>

struct xcb_connection_t;

// The global pointer on X11: XInput2 raw motion and button events on the root
// window say that the pointer moved or pressed, whichever client's window it is over; the position
// itself comes from Qt. Moves are reported at most about sixty times a second,
// the last one of a burst always. The X server makes no raw events for
// synthetic input (XTest: xdotool, remote desktops), so the caller's poll is
// what notices those. The poll's question goes over a connection of our own:
// on Qt's connection every answer also wakes Qt's event reader thread, which
// made the resting poll the costliest thing the program did while idle.
class XcbPointerSource final : public PointerSource, private QAbstractNativeEventFilter {
public:
    XcbPointerSource();
    ~XcbPointerSource() override;

    QPointF position() const override;
    // False when the server has no XInput2; the caller's poll still works.
    bool hasMotionEvents() const { return m_opcode != 0; }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void report();
    void openQueryConnection();

    int m_opcode = 0;
    xcb_connection_t* m_query = nullptr;
    std::uint32_t m_queryRoot = 0;
    QElapsedTimer m_lastReport;
    QTimer m_trailing;
};
