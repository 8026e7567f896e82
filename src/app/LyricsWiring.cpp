// The launch's part in lyrics: which song to look up, and when.
#include "AppDelegate.h"

void AppDelegate::loadLyrics(Models& models) {
    if (!models.state.lyricsActive()) {
        models.lyrics.clear();
        return;
    }
    models.lyrics.load(models.music.title(), models.music.artist(), models.music.album(),
                       models.music.duration());
}

void AppDelegate::subscribeLyrics(Models& models, QObject* context, std::function<void()> loadLyrics) {
    // Only later changes count: the value stored at launch asks for nothing.
    QObject::connect(
        &models.state, &NotchState::lyricsOnChanged, context,
        [loadLyrics = std::move(loadLyrics)] { loadLyrics(); }, Qt::QueuedConnection);
}
