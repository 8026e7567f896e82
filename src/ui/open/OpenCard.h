// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/Tab.h"

#include <QString>

class Clock;
class HomeView;
class Models;
class OpenView;
class QWidget;
class StartAtLogin;
class Updater;

// What the card's tab views are made from: the models, the clock, and what
// the settings tab shows besides.
struct CardParts {
    Models& models;
    const Clock& clock;
    StartAtLogin& startAtLogin;
    Updater& updater;
    // The running version and the maker's site, for the About page.
    QString version;
    QString siteBase;
};

// Each tab's view, made from the parts it reads; defined beside the view.
#define TOBRIN_TAB_FACTORY(name, symbol, help, factory) QWidget* factory(const CardParts& parts);
TOBRIN_TABS(TOBRIN_TAB_FACTORY)
#undef TOBRIN_TAB_FACTORY

// Builds the open card with every tab's view, its header following the
// timer and the battery.
OpenView* makeOpenCard(const CardParts& parts, QWidget* parent = nullptr);

// The home tab of a card made by makeOpenCard.
HomeView* homeOf(const OpenView& card);
