// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenCard.h"

#include "core/Models.h"
#include "ui/open/HomeView.h"
#include "ui/open/OpenView.h"

OpenView* makeOpenCard(const CardParts& parts, QWidget* parent) {
    Models& models = parts.models;
    auto* card = new OpenView(models.state, models.timer, parts.clock, parent);
// TOBRIN_TABS expands this once per tab, putting each tab's factory view into that tab's slot.
#define TOBRIN_TAB_CONTENT(name, symbol, help, factory) card->setTabContent(Tab::name, factory(parts));
    TOBRIN_TABS(TOBRIN_TAB_CONTENT)
#undef TOBRIN_TAB_CONTENT

    // The header's battery indicator reads the battery monitor; a machine without one shows none.
    BatteryMonitor& battery = models.battery;
    const auto followBattery = [card, &battery] {
        card->setBattery({battery.hasBattery(), battery.percent(), battery.pluggedIn()});
    };
    // Run once so the header shows the current reading before any signal; setBattery ignores a
    // reading equal to the last, so a signal that changes nothing costs nothing.
    followBattery();
    QObject::connect(&battery, &BatteryMonitor::percentChanged, card, followBattery);
    QObject::connect(&battery, &BatteryMonitor::pluggedInChanged, card, followBattery);
    QObject::connect(&battery, &BatteryMonitor::hasBatteryChanged, card, followBattery);
    return card;
}

HomeView* homeOf(const OpenView& card) {
    // Null when the home slot is empty or holds a widget other than a HomeView.
    return qobject_cast<HomeView*>(card.tabContent(Tab::home));
}
