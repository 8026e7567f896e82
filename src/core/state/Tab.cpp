// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tab.h"

namespace {

struct TabText {
    const char* name;
    const char* symbol;
    const char* help;
};

// Each tab row becomes its enumerator spelled as text, its symbol and its help, so texts follows
// the enum's order.
#define TOBRIN_TAB_TEXT(name, symbol, help, factory) TabText{#name, symbol, help},
constexpr std::array<TabText, allTabs.size()> texts{TOBRIN_TABS(TOBRIN_TAB_TEXT)};
#undef TOBRIN_TAB_TEXT

// The enumerator's value is the array position because the enum and the array come from the same
// table.
const TabText& textOf(Tab tab) {
    return texts[static_cast<std::size_t>(tab)];
}

} // namespace

QString tabName(Tab tab) {
    return QString::fromLatin1(textOf(tab).name);
}

QStringList tabNames() {
    QStringList names;
    for (Tab tab : allTabs)
        names << tabName(tab);
    return names;
}

QString tabSymbol(Tab tab) {
    return QString::fromLatin1(textOf(tab).symbol);
}

// Help is read as UTF-8, unlike the Latin-1 name and symbol.
QString tabHelp(Tab tab) {
    return QString::fromUtf8(textOf(tab).help);
}
