// SPDX-License-Identifier: GPL-3.0-or-later
#include "XInputNaturalScrolling.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <xcb/xinput.h>

namespace {

// Replies from xcb are allocated with malloc and must be released with free; holding each one here
// frees it on every early return.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

// Each check below must pass before anything is followed; if one fails the map stays empty, so
// isOn answers false for every device.
XInputNaturalScrolling::XInputNaturalScrolling() {
    if (!m_events.isOpen())
        return;
    xcb_connection_t* c = m_events.connection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present)
        return;
    // A client must name the XInput version it speaks before it selects XInput2 events; a server
    // below 2 leaves the property unread.
    Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr), &std::free);
    if (!version || version->major_version < 2)
        return;
    m_property = m_events.atom(propertyName);
    if (m_property == XCB_ATOM_NONE)
        return;
    m_opcode = extension->major_opcode;
    readAll();

    // Read before selecting: a reply waited for outside the event handler
    // would leave events read with it unhandled.
    struct {
        // The selection is the mask header followed directly by its single 32-bit mask word
        // (mask_len 1). Hierarchy events report devices coming or going, and property events
        // report property changes.
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL, 1},
                XCB_INPUT_XI_EVENT_MASK_HIERARCHY | XCB_INPUT_XI_EVENT_MASK_PROPERTY};
    xcb_input_xi_select_events(c, m_events.root(), 1, &selection.head);
    xcb_flush(c);
    // The handler is installed last, so no event reaches handle before m_opcode and m_property are
    // set.
    m_events.onEvent = [this](const xcb_generic_event_t& event) { handle(event); };
}

// A known device's own value wins: for id 12 stored as false, the answer is false. An unknown id,
// a negative one, or one above 0xffff falls back to whether any pointer has natural scrolling on.
bool XInputNaturalScrolling::isOn(std::int64_t deviceId) const {
    if (const auto found = m_natural.find(static_cast<std::uint16_t>(deviceId));
        deviceId >= 0 && deviceId <= 0xffff && found != m_natural.end())
        return found->second;
    return std::any_of(m_natural.begin(), m_natural.end(), [](const auto& device) { return device.second; });
}

std::optional<bool> XInputNaturalScrolling::decode(std::uint32_t type, std::uint8_t format,
                                                   std::span<const std::uint8_t> items) {
    // Format is bits per item. A 32-bit value, a non-INTEGER type or an empty property gives
    // nullopt, which leaves the device out of the map.
    if (type != XCB_ATOM_INTEGER || format != 8 || items.empty())
        return std::nullopt;
    return items.front() != 0;
}

void XInputNaturalScrolling::readAll() {
    // Cleared first so that devices which have gone leave no stale entries.
    m_natural.clear();
    xcb_connection_t* c = m_events.connection();
    Reply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr),
        &std::free);
    if (!devices)
        return;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
         xcb_input_xi_device_info_next(&it)) {
        // Only physical pointers are read; master devices and keyboards are skipped.
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER)
            read(it.data->deviceid);
    }
}

void XInputNaturalScrolling::read(std::uint16_t deviceId) {
    // Erased first so that a device whose property is gone, or cannot be read, no longer counts in
    // isOn's fallback.
    m_natural.erase(deviceId);
    xcb_connection_t* c = m_events.connection();
    // Errors (a device unplugged meanwhile) come back here, not to the event handler.
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_input_xi_get_property_reply_t> reply(
        xcb_input_xi_get_property_reply(
            c, xcb_input_xi_get_property(c, deviceId, 0, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            &error),
        &std::free);
    std::free(error);
    if (!reply)
        return;
    const auto* items = static_cast<const std::uint8_t*>(xcb_input_xi_get_property_items(reply.get()));
    // Byte length is items times bytes per item: one 8-bit item gives 1 byte, one 32-bit item
    // gives 4.
    const std::size_t bytes = std::size_t(reply->num_items) * (reply->format / 8);
    if (const std::optional<bool> natural = decode(reply->type, reply->format, {items, bytes}))
        m_natural[deviceId] = *natural;
}

void XInputNaturalScrolling::handle(const xcb_generic_event_t& event) {
    // The high bit marks events sent by another client; masking it compares only the event kind.
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
        return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != m_opcode)
        return;
    // A device added or removed may change the set of ids, so every device is read again.
    if (generic.event_type == XCB_INPUT_HIERARCHY) {
        readAll();
        return;
    }
    if (generic.event_type != XCB_INPUT_PROPERTY)
        return;
    const auto& changed = reinterpret_cast<const xcb_input_property_event_t&>(event);
    // Property events for other properties are ignored.
    if (changed.property == m_property)
        read(changed.deviceid);
}
