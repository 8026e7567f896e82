#pragma once

#include "platform/PointerSource.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QTimer>

// The global pointer on X11: XInput2 raw motion events on the root window say
// that the pointer moved, whichever client's window it is over; the position
// itself comes from Qt. Moves are reported at most about sixty times a second,
// the last one of a burst always. The X server makes no raw events for
// synthetic input (XTest: xdotool, remote desktops), so the caller's poll is
// what notices those.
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

    int m_opcode = 0;
    QElapsedTimer m_lastReport;
    QTimer m_trailing;
};
