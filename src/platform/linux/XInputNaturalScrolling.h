// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NaturalScrolling.h"
#include "platform/linux/X11EventConnection.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>

// Natural scrolling as libinput's X driver shows it: the device property
// "libinput Natural Scrolling Enabled" of each pointing device. Read at start
// and again for a device whose properties change (the desktop's settings
// write them) and for all when devices come or go; those events are rare, so
// following them costs nothing while the pointer is used.
class XInputNaturalScrolling final : public NaturalScrolling {
public:
    static constexpr const char* propertyName = "libinput Natural Scrolling Enabled";

    XInputNaturalScrolling();

    bool isOn(std::int64_t deviceId) const override;

    // The property's value as the server gives it: one 8-bit integer, 1 for
    // on. Nothing for any other type or shape.
    static std::optional<bool> decode(std::uint32_t type, std::uint8_t format,
                                      std::span<const std::uint8_t> items);

private:
    void readAll();
    void read(std::uint16_t deviceId);
    void handle(const xcb_generic_event_t& event);

    X11EventConnection m_events;
    std::uint8_t m_opcode = 0;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    std::map<std::uint16_t, bool> m_natural;
};
