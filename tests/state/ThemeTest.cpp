// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/Theme.h"

#include "core/state/Tab.h"

#include <gtest/gtest.h>

namespace {

// The list order is checked exactly because it is the order shown in settings, and the first
// accent must carry Amber's color.
TEST(ThemeTest, AccentsInSettingsOrder) {
    QStringList names;
    for (const auto& accent : Theme::accents())
        names << accent.name;
    EXPECT_EQ(names, QStringList({"Amber", "Mint", "Sky", "Rose", "Violet", "White"}));
    EXPECT_EQ(Theme::accents().front().color, Theme::amber());
    EXPECT_NEAR(Theme::dim().alphaF(), 0.55, 1e-4);
    EXPECT_NEAR(Theme::faint().alphaF(), 0.08, 1e-4);
}

// tabName gives the raw names in allTabs order, which is the order of the bar.
TEST(ThemeTest, TabRawValuesInBarOrder) {
    QStringList raw;
    for (Tab tab : allTabs)
        raw << tabName(tab);
    EXPECT_EQ(raw, QStringList({"home", "lyrics", "timer", "notes", "clean", "stats", "mirror", "settings"}));
}

} // namespace
