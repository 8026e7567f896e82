#pragma once

class Clock;
class HomeView;
class KeyboardLock;
class Lyrics;
class NotchState;
class NowPlaying;
class OpenView;
class QWidget;
class TimerModel;

// The models the card's tabs read.
struct CardModels {
    NotchState& state;
    NowPlaying& music;
    Lyrics& lyrics;
    TimerModel& timer;
    KeyboardLock& keys;
    const Clock& clock;
};

// Builds the open card with every tab this program has a view for: home
// (music card; the calendar card goes in with HomeView::setCalendarCard),
// lyrics, timer, notes and clean. The stats, mirror and settings slots are
// filled with OpenView::setTabContent by whoever has those views.
OpenView* makeOpenCard(const CardModels& models, QWidget* parent = nullptr);

// The home tab of a card made by makeOpenCard.
HomeView* homeOf(const OpenView& card);
