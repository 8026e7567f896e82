#pragma once

#include <array>

#include <QString>

// The open notch's tabs, in tab-bar order.
enum class Tab { home, lyrics, timer, notes, clean, stats, mirror, settings };

inline constexpr std::array<Tab, 8> allTabs{Tab::home,  Tab::lyrics, Tab::timer,  Tab::notes,
                                            Tab::clean, Tab::stats,  Tab::mirror, Tab::settings};

// The tab's name as written wherever a tab is stored or named in text.
QString tabName(Tab tab);
