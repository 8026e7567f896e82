// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchGeometry.h"

#include "core/state/NotchState.h"

NotchGeometry notchGeometry(const NotchState& state, const Live& live) {
    if (state.isOpen())
        return {openBodySize, openEar, openBottom};
    const QSizeF body = state.closedSize(live);
    // The bottom value is 18 when the closed body is taller than the notch itself, otherwise 10.
    const double bottom = body.height() > state.notchSize().height() ? 18 : 10;
    return {body, state.ear(live), bottom};
}
