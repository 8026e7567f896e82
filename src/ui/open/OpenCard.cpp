#include "OpenCard.h"

#include "core/state/NotchState.h"
#include "ui/keylock/CleanTab.h"
#include "ui/lyrics/LyricsTab.h"
#include "ui/music/MusicCard.h"
#include "ui/notes/NotesTab.h"
#include "ui/open/HomeView.h"
#include "ui/open/OpenView.h"
#include "ui/timer/TimerTab.h"

OpenView* makeOpenCard(const CardModels& models, QWidget* parent) {
    auto* card = new OpenView(models.state, models.timer, models.clock, parent);
    card->setTabContent(Tab::home,
                        new HomeView(new MusicCard(models.music, models.lyrics, models.state, models.clock)));
    card->setTabContent(Tab::lyrics, new LyricsTab(models.music, models.lyrics, models.state, models.clock));
    auto* timer = new TimerTab(models.timer, models.clock);
    card->setTabContent(Tab::timer, timer);
    auto* notes = new NotesTab(models.state);
    card->setTabContent(Tab::notes, notes);
    auto* clean = new CleanTab(models.keys, models.clock);
    card->setTabContent(Tab::clean, clean);

    NotchState& state = models.state;
    const auto applyAccent = [&state, timer, notes, clean] {
        const QColor accent = state.accent();
        timer->setAccent(accent);
        notes->setAccent(accent);
        clean->setAccent(accent);
    };
    QObject::connect(&state, &NotchState::accentNameChanged, card, applyAccent);
    applyAccent();
    return card;
}

HomeView* homeOf(const OpenView& card) {
    return qobject_cast<HomeView*>(card.tabContent(Tab::home));
}
