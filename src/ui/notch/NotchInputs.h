// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/Peek.h"
#include "platform/Clock.h"

#include <optional>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

class KeyboardLock;
class Lyrics;
class NotchState;
class NowPlaying;
class TimerModel;

// The models the notch views read.
struct NotchSources {
    NotchState& state;
    NowPlaying& music;
    Lyrics& lyrics;
    TimerModel& timer;
    KeyboardLock& keys;
};

// The song as the notch shows it.
struct MusicValues {
    QString title;
    QString artist;
    QImage artwork;
    bool isPlaying = false;
    std::optional<QColor> artTint;
};

// The one place where the notch views read the models: every value they show
// comes through here, and `changed` fires whenever any model they read
// publishes a change.
class NotchInputs final : public QObject {
    Q_OBJECT

public:
    NotchInputs(const NotchSources& sources, const Clock& clock, QObject* parent = nullptr);

    const NotchSources& sources() const { return m_sources; }
    NotchState& state() const { return m_sources.state; }

    // Views count down against this clock.
    const Clock& clock() const { return m_clock; }
    Instant now() const;

    Live live() const;
    MusicValues music() const;
    bool keysLocked() const;
    double keysRemaining(Instant at) const;
    QColor tint() const;

signals:
    void changed();

private:
    NotchSources m_sources;
    const Clock& m_clock;
};
