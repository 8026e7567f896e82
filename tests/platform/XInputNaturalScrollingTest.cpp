// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/XInputNaturalScrolling.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {

// The property counts only as a single 8-bit INTEGER item, read as on when non-zero. An empty item
// list, another type, a 32-bit format or a missing property (XCB_ATOM_NONE, format 0) all give no
// answer, never off. The 32-bit case stays unanswered even though its bytes would spell 1.
TEST(XInputNaturalScrollingTest, DecodesTheDevicePropertyAndNothingElse) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::uint8_t format;
        std::vector<std::uint8_t> items;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"on", XCB_ATOM_INTEGER, 8, {1}, true},
        {"off", XCB_ATOM_INTEGER, 8, {0}, false},
        {"any non-zero byte is on", XCB_ATOM_INTEGER, 8, {2}, true},
        {"no value", XCB_ATOM_INTEGER, 8, {}, std::nullopt},
        {"another type", XCB_ATOM_CARDINAL, 8, {1}, std::nullopt},
        {"32-bit values", XCB_ATOM_INTEGER, 32, {1, 0, 0, 0}, std::nullopt},
        {"property missing", XCB_ATOM_NONE, 0, {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XInputNaturalScrolling::decode(c.type, c.format, c.items), c.expected) << c.name;
}

} // namespace
