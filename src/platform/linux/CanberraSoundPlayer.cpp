// SPDX-License-Identifier: GPL-3.0-or-later
#include "CanberraSoundPlayer.h"

#include <canberra.h>

// A context that cannot be created is kept as null, whatever ca_context_create left in it, so
// play() does nothing and the destructor has nothing to destroy.
CanberraSoundPlayer::CanberraSoundPlayer(const QString& identifier) {
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    // The property list is ended by nullptr, as libcanberra's variadic calls require; the
    // identifier's UTF-8 copy lives until the end of this full expression, so it outlasts the
    // call.
    ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Tobrin", CA_PROP_APPLICATION_ID,
                            identifier.toUtf8().constData(), nullptr);
}

CanberraSoundPlayer::~CanberraSoundPlayer() {
    if (m_context)
        ca_context_destroy(m_context);
}

// Each SystemSound gets a theme event; any value outside the listed enumerators leaves the switch
// and also gets "bell".
const char* CanberraSoundPlayer::eventId(SystemSound sound) {
    switch (sound) {
    case SystemSound::Glass:
        return "complete";
    case SystemSound::Hero:
        return "bell";
    }
    return "bell";
}

void CanberraSoundPlayer::play(SystemSound sound) {
    if (!m_context)
        return;
    // Playback is asynchronous; a missing server or theme just means silence.
    ca_context_play(m_context, 0, CA_PROP_EVENT_ID, eventId(sound), CA_PROP_EVENT_DESCRIPTION, "Tobrin timer",
                    nullptr);
}
