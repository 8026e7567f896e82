// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11WindowShape.h"

#include "platform/linux/X11Connection.h"

#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

// X rectangles carry 16-bit fields, so each QRect is narrowed to an int16 position and a uint16
// size; an empty region gives no rectangles.
std::vector<xcb_rectangle_t> rectanglesOf(const QRegion& region) {
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(region.rectCount());
    for (const QRect& rect : region) {
        rectangles.push_back({static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                              static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height())});
    }
    return rectangles;
}

void setRegion(xcb_connection_t* c, xcb_shape_kind_t kind, std::uint32_t window, const QRegion& region) {
    const std::vector<xcb_rectangle_t> rectangles = rectanglesOf(region);
    // SO_SET replaces the window's whole shape of this kind at offset 0, 0; with no rectangles
    // that shape becomes empty.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(c);
}

} // namespace

namespace X11WindowShape {

bool isAvailable() {
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return false;
    // XCB looks the extension up once per connection and caches it; a server without it reports
    // present as false.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shape_id);
    return extension && extension->present;
}

void setBounding(std::uint32_t window, const std::optional<QRegion>& region) {
    // Does nothing for window 0 or on a server without the extension.
    if (!window || !isAvailable())
        return;
    xcb_connection_t* c = X11Connection::connection();
    if (!region) {
        // A None mask removes the bounding shape, which restores the window's full rectangle.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_PIXMAP_NONE);
        xcb_flush(c);
        return;
    }
    setRegion(c, XCB_SHAPE_SK_BOUNDING, window, *region);
}

void setInput(std::uint32_t window, const QRegion& region) {
    if (!window || !isAvailable())
        return;
    setRegion(X11Connection::connection(), XCB_SHAPE_SK_INPUT, window, region);
}

} // namespace X11WindowShape
