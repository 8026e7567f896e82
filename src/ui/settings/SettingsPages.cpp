// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsPages.h"

#include "core/state/Theme.h"

namespace SettingsPages {

namespace {

// Every switch that writes a stored flag is built here, so its binding is always Binding::setting;
// the start-at-login row is the one row that rows() spells out by hand.
Row setting(const char* title, Settings::Flag flag) {
    return {QString::fromUtf8(title), Row::Binding::setting, flag};
}

} // namespace

// These strings are also the values `settingsPage` stores, and shown() and isCurrent() match
// against them, so renaming a page here also changes which stored value selects it.
QString title(Page page) {
    switch (page) {
    case Page::notch:
        return QStringLiteral("Notch");
    case Page::music:
        return QStringLiteral("Music");
    case Page::alerts:
        return QStringLiteral("Alerts");
    case Page::look:
        return QStringLiteral("Look");
    case Page::about:
        return QStringLiteral("About");
    }
    // Reached only by a Page value outside the five enumerators, which gets an empty title.
    return {};
}

// Walks allPages in order with an exact, case-sensitive comparison, so for example "music" matches
// nothing and falls back to the Notch page.
Page shown(const QString& settingsPage) {
    for (Page page : allPages) {
        if (title(page) == settingsPage)
            return page;
    }
    return Page::notch;
}

// Unlike shown(), there is no fallback: with `settingsPage` "Other", shown() gives Page::notch,
// yet isCurrent(Page::notch, "Other") is false, so the Notch page is displayed with no header
// button standing out.
bool isCurrent(Page page, const QString& settingsPage) {
    return title(page) == settingsPage;
}

QByteArray Row::property() const {
    // Start-at-login rows carry no flag to look up, so they give an empty name.
    if (binding != Binding::setting)
        return {};
    // The name is a string_view into the settings table, so it is copied with its explicit size
    // rather than read as a null-terminated string.
    const std::string_view name = Settings::table[setting.index].property;
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

// The order is the grid order: SettingsView places row i at grid row i / 2 and column i % 2, and
// later finds its switch by the same i. For example, the fifth Notch row, index 4, lands at grid
// row 2, column 0.
std::vector<Row> rows(Page page) {
    switch (page) {
    case Page::notch:
        // No row for the trackpad tap: this desktop has no haptic feedback to give.
        return {
            setting("Open when I hover", Settings::flagNamed("hoverOpens")),
            setting("Reopen on the last tab", Settings::flagNamed("rememberTab")),
            setting("Show the tray icon", Settings::flagNamed("showMenuIcon")),
            setting("Quiet when an app is full screen", Settings::flagNamed("quietFullScreen")),
            {QStringLiteral("Start when I log in"), Row::Binding::startAtLogin, {}},
            setting("Hide the notch when nothing is live", Settings::flagNamed("hideWhenIdle")),
        };
    case Page::music:
        return {
            setting("Show music beside the notch", Settings::flagNamed("showMusic")),
            setting("Colour from the album cover", Settings::flagNamed("artColor")),
            setting("Music on the lock screen", Settings::flagNamed("lockScreenMusic")),
            setting("Find lyrics online", Settings::flagNamed("lyricsOn")),
            setting("Lyrics under the notch", Settings::flagNamed("lyricsBelow")),
        };
    case Page::alerts:
        return {
            setting("Volume changes", Settings::flagNamed("showVolume")),
            setting("Charger and low battery", Settings::flagNamed("showPower")),
            setting("Headphones and speakers", Settings::flagNamed("showDevices")),
            setting("Caps Lock", Settings::flagNamed("showCapsLock")),
            setting("Sound when a timer ends", Settings::flagNamed("timerSound")),
            setting("Meetings coming up", Settings::flagNamed("meetingAlerts")),
            setting("Finished downloads", Settings::flagNamed("downloadAlerts")),
        };
    case Page::look:
    case Page::about:
        return {};
    }
    return {};
}

QString placementTitle() {
    return QStringLiteral("Place the notch");
}

std::vector<Choice> placementChoices() {
    return {
        {QStringLiteral("Below the top panel"), QStringLiteral("belowPanel")},
        {QStringLiteral("At the very top of the screen"), QStringLiteral("topEdge")},
    };
}

QString hoverHint() {
    return QStringLiteral("With hover off, click the notch to open it.");
}

// The hint is shown only while hover opening is off.
bool showsHoverHint(bool hoverOpens) {
    return !hoverOpens;
}

QString lyricsNote(const QString& serviceName) {
    return QStringLiteral("Lyrics come from %1, and only when this is on. Tobrin sends it the song's title, "
                          "artist, album and length.")
        .arg(serviceName);
}

QString accentHeading() {
    return QStringLiteral("ACCENT COLOUR");
}

QString accentNote() {
    return QStringLiteral("Amber is the original. Music parts use the album cover's colour unless you turn "
                          "that off under Music.");
}

// The comparison is exact: the chosen swatch gets a ring of width 2 and a white name, and every
// other swatch gets width 0, which AccentSwatch does not draw at all.
SwatchLook swatchLook(const QString& swatchName, const QString& accentName) {
    if (swatchName == accentName)
        return {2, Qt::white};
    return {0, Theme::dim()};
}

QString versionText(const QString& version) {
    // An empty version reads "Version 1"; any other value is shown as given, so "2.3" becomes
    // "Version 2.3".
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("1") : version);
}

QString aboutText(const QString& serviceName) {
    return QStringLiteral(
               "No account, no ads, no tracking. Nothing about you is sent to Tobrin's maker. Songs, "
               "covers and lyrics belong to their owners. Lyrics are supplied by %1. Tobrin is an "
               "independent app, not connected with Apple or Spotify.")
        .arg(serviceName);
}

QString quitTitle() {
    return QStringLiteral("Quit Tobrin");
}

// The paths are relative; the About page joins each one to the site base through
// MakerSite::addressOn. Only the privacy policy is drawn prominent.
std::vector<Link> links() {
    return {
        {QStringLiteral("Privacy policy"), QStringLiteral("/privacy"), true},
        {QStringLiteral("Terms"), QStringLiteral("/terms"), false},
        {QStringLiteral("Help"), QStringLiteral("/support"), false},
    };
}

} // namespace SettingsPages
