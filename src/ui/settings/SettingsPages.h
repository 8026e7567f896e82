// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/SettingsTable.h"

#include <array>
#include <vector>

#include <QColor>
#include <QString>

// What each page of the settings tab holds, decided apart from the widgets so
// that tests can walk every row without drawing anything.
namespace SettingsPages {

enum class Page { notch, music, alerts, look, about };

inline constexpr std::array allPages{Page::notch, Page::music, Page::alerts, Page::look, Page::about};

// The page's name, as its header button shows it and `settingsPage` holds it.
QString title(Page page);
// The page shown for a `settingsPage` value: any name that is not one of the
// other pages shows the Notch page.
Page shown(const QString& settingsPage);
// Whether the page's header button stands out: only when `settingsPage` names
// it exactly, so an unknown value leaves every button plain.
bool isCurrent(Page page, const QString& settingsPage);

// One labelled switch of a page's grid.
struct Row {
    enum class Binding { setting, startAtLogin };

    QString title;
    Binding binding = Binding::setting;
    // The stored flag the row switches, when bound to a setting.
    Settings::Flag setting{};

    // The NotchState property of the setting; empty for start at login.
    QByteArray property() const;
};

// The switches of a page, in grid order (row by row, left column first);
// the Look and About pages have none.
std::vector<Row> rows(Page page);

// Where the notch hangs, chosen on the Notch page under its switches.
struct Choice {
    QString title;
    QString value;
};
QString placementTitle();
std::vector<Choice> placementChoices();

QString hoverHint();
bool showsHoverHint(bool hoverOpens);
QString lyricsNote(const QString& serviceName);
QString accentHeading();
QString accentNote();

// How an accent's swatch is drawn: ringed with its name in white when it is
// the chosen one, plain with a dimmed name otherwise.
struct SwatchLook {
    double ringWidth = 0;
    QColor nameColor;
};
SwatchLook swatchLook(const QString& swatchName, const QString& accentName);

QString versionText(const QString& version);
QString aboutText(const QString& serviceName);
QString quitTitle();

// A page of the maker's site opened from the About page.
struct Link {
    QString title;
    QString path;
    bool prominent = false;
};
std::vector<Link> links();

} // namespace SettingsPages
