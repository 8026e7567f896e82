// SPDX-License-Identifier: GPL-3.0-or-later
#include "Symbols.h"

#include "ui/widgets/Fonts.h"

#include <QPainter>

namespace {

// Material has no separate filled and outlined forms for most of these, so a
// pair such as "capslock" and "capslock.fill" share a glyph; the views tell
// them apart by colour.
constexpr Symbols::Entry entries[] = {
    // volume
    {"speaker.slash.fill", 0xe04f},  // volume_off
    {"speaker.wave.1.fill", 0xe04e}, // volume_mute: the speaker alone, so three levels stay distinct
    {"speaker.wave.2.fill", 0xe04d}, // volume_down
    {"speaker.wave.3.fill", 0xe050}, // volume_up
    // power
    {"bolt.fill", 0xea0b},         // bolt
    {"battery.25percent", 0xebe0}, // battery_2_bar
    {"battery.50percent", 0xebe2}, // battery_4_bar
    {"battery.75percent", 0xebd4}, // battery_5_bar
    // keyboard
    {"capslock", 0xe318},       // keyboard_capslock
    {"capslock.fill", 0xe318},  // keyboard_capslock
    {"keyboard.fill", 0xe312},  // keyboard
    {"lock.fill", 0xe897},      // lock
    {"lock.open.fill", 0xe898}, // lock_open
    // audio devices
    {"airpods", 0xf003},          // earbuds
    {"airpodspro", 0xf003},       // earbuds
    {"airpodsmax", 0xf01f},       // headphones
    {"headphones", 0xf01f},       // headphones
    {"laptopcomputer", 0xe320},   // laptop_mac
    {"tv", 0xe333},               // tv
    {"hifispeaker.fill", 0xe32d}, // speaker
    // alerts
    {"calendar", 0xe935},               // calendar_today
    {"bell.fill", 0xe7f4},              // notifications
    {"cup.and.saucer.fill", 0xeb44},    // free_breakfast
    {"brain.head.profile", 0xea4a},     // psychology
    {"arrow.down.circle.fill", 0xf000}, // download_for_offline
    {"sparkles", 0xe65f},               // auto_awesome
    {"checkmark", 0xe5ca},              // check
    {"timer", 0xe425},                  // timer
    {"cursorarrow", 0xe323},            // mouse
    // music
    {"music.note", 0xe405},    // music_note
    {"backward.fill", 0xe020}, // fast_rewind
    {"forward.fill", 0xe01f},  // fast_forward
    {"pause.fill", 0xe034},    // pause
    {"play.fill", 0xe037},     // play_arrow
    // tabs
    {"house.fill", 0xe88a},        // home
    {"quote.bubble.fill", 0xec0b}, // lyrics
    {"quote.bubble", 0xec0b},      // lyrics
    {"note.text", 0xf1fc},         // sticky_note_2
    {"chart.bar.fill", 0xe26b},    // bar_chart
    {"camera.fill", 0xe412},       // photo_camera
    {"gearshape.fill", 0xe8b8},    // settings
    // system statistics
    {"cpu", 0xe322},           // memory (a chip)
    {"memorychip", 0xe30d},    // developer_board
    {"internaldrive", 0xe1db}, // storage
    {"wifi", 0xe63e},          // wifi
    // controls and the tray
    {"minus", 0xe15b},                           // remove
    {"plus", 0xe145},                            // add
    {"rectangle.topthird.inset.filled", 0xe069}, // web_asset
};

} // namespace

namespace Symbols {

std::span<const Entry> table() {
    return entries;
}

char32_t glyph(const QString& name) {
    for (const Entry& entry : entries) {
        if (name == QLatin1String(entry.name))
            return entry.glyph;
    }
    return 0;
}

void draw(QPainter& painter, const QRectF& rect, const QString& name, double size, const QColor& color) {
    const char32_t code = glyph(name);
    if (code == 0)
        return;
    painter.save();
    painter.setFont(Fonts::symbols(size * sizeScale));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&code, 1));
    painter.restore();
}

} // namespace Symbols
