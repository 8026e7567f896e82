// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PointerSource.h"

// A pointer the test moves by hand; moveTo() reports the move like the real
// one: the notch's own window sees it, so it is reported whether or not the
// controller follows the pointer everywhere.
class FakePointerSource final : public PointerSource {
public:
    QPointF position() const override { return m_position; }
    void followEverywhere(bool follow) override { m_followsEverywhere = follow; }
    bool followsEverywhere() const { return m_followsEverywhere; }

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
    bool m_followsEverywhere = false;
};
