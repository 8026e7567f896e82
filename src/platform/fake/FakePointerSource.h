#pragma once

#include "platform/PointerSource.h"

// A pointer the test moves by hand; moveTo() reports the move like the real one.
class FakePointerSource final : public PointerSource {
public:
    QPointF position() const override { return m_position; }

    void moveTo(QPointF position) {
        m_position = position;
        if (onMove)
            onMove();
    }
    void press() {
        if (onPress)
            onPress();
    }
    // Moves without an event, as when only the poll would notice.
    void placeQuietly(QPointF position) { m_position = position; }

private:
    QPointF m_position{-1000, -1000};
};
