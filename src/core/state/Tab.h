// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include <QString>
#include <QStringList>

// The open card's tabs, one row each in tab-bar order: the name (also written
// wherever a tab is stored or named in text), the symbol and help text of its
// button, and the function that makes its view from the card's parts. The core
// reads the first three columns; the views define the factories (beside each
// view) and the card calls them, so a tab is one row here plus its view.
#define TOBRIN_TABS(X)                                                                                       \
    X(home, "house.fill", "Music and calendar", makeHomeTab)                                                 \
    X(lyrics, "quote.bubble.fill", "Lyrics", makeLyricsTab)                                                  \
    X(timer, "timer", "Timer", makeTimerTab)                                                                 \
    X(notes, "note.text", "Notes", makeNotesTab)                                                             \
    X(clean, "keyboard.fill", "Lock keyboard", makeCleanTab)                                                 \
    X(stats, "chart.bar.fill", "This computer", makeStatsTab)                                                \
    X(mirror, "camera.fill", "Mirror", makeMirrorTab)                                                        \
    X(settings, "gearshape.fill", "Settings", makeSettingsTab)

#define TOBRIN_TAB_ENUMERATOR(name, symbol, help, factory) name,
enum class Tab { TOBRIN_TABS(TOBRIN_TAB_ENUMERATOR) };
#undef TOBRIN_TAB_ENUMERATOR

#define TOBRIN_TAB_ENTRY(name, symbol, help, factory) Tab::name,
inline constexpr std::array allTabs{TOBRIN_TABS(TOBRIN_TAB_ENTRY)};
#undef TOBRIN_TAB_ENTRY

// The tab's name as written wherever a tab is stored or named in text.
QString tabName(Tab tab);
// Every tab's name, in tab-bar order.
QStringList tabNames();
// The symbol name and help text of the tab's button.
QString tabSymbol(Tab tab);
QString tabHelp(Tab tab);
