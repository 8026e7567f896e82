// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/Theme.h"
#include "ui/settings/SettingsPages.h"

#include <array>
#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QUrl>
#include <QWidget>

class NotchState;
class PillButton;
class QLabel;
class QStackedWidget;
class SettingRow;
class StartAtLogin;
class UpdateRow;
class Updater;

// One accent on the Look page: a coloured circle with the accent's name under
// it, ringed while it is the chosen one.
class AccentSwatch final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double circle = 24;
    static constexpr double padding = 4;
    static constexpr double ringGap = 4;
    static constexpr double spacing = 5;

    AccentSwatch(Theme::Accent accent, QWidget* parent = nullptr);

    const QString& name() const { return m_accent.name; }
    void setChosen(const QString& accentName);
    const SettingsPages::SwatchLook& look() const { return m_look; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme::Accent m_accent;
    SettingsPages::SwatchLook m_look;
};

// The settings tab: a header of page buttons and Quit, and the chosen page's
// switches, accent colours or the About page with the update row and the
// maker's pages. Every switch writes its setting as it is flipped.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    using Page = SettingsPages::Page;

    struct Services {
        StartAtLogin& startAtLogin;
        Updater& updater;
        // The running version; the About page says 1 when it is empty.
        QString version;
        // The maker's site, whose pages the About page links to.
        QString siteBase;
        // Ends the program; without it the event loop is quit.
        std::function<void()> quit = {};
        // Shows a web page; without it the default browser opens it.
        std::function<void(const QUrl&)> openUrl = {};
    };

    SettingsView(NotchState& state, Services services, QWidget* parent = nullptr);
    ~SettingsView() override;

    PillButton* pageButton(Page page) const { return m_pageButtons[index(page)]; }
    PillButton* quitButton() const { return m_quit; }
    QWidget* page(Page page) const { return m_pages[index(page)]; }
    Page currentPage() const;
    // A page's switches, in the order SettingsPages::rows lists them.
    const std::vector<SettingRow*>& rows(Page page) const { return m_rows[index(page)]; }
    // In the order SettingsPages::placementChoices lists them.
    const std::vector<PillButton*>& placementButtons() const { return m_placement; }
    const std::vector<AccentSwatch*>& swatches() const { return m_swatches; }
    // In the order SettingsPages::links lists them.
    const std::vector<PillButton*>& linkButtons() const { return m_links; }
    QLabel* hoverHint() const { return m_hoverHint; }
    QLabel* downloadsNote() const { return m_downloadsNote; }
    QLabel* versionLabel() const { return m_version; }
    UpdateRow* updateRow() const { return m_updateRow; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void syncSettings();

private:
    static std::size_t index(Page page) { return static_cast<std::size_t>(page); }

    QWidget* makeHeader();
    QWidget* makeSwitchPage(Page page);
    QWidget* makeLookPage();
    QWidget* makeAboutPage();
    void bind(SettingRow* row, const SettingsPages::Row& definition);
    void syncPage();
    void syncAccent();
    void readStartAtLogin();
    void switchStartAtLogin(bool on);

    NotchState& m_state;
    Services m_services;
    std::array<PillButton*, SettingsPages::allPages.size()> m_pageButtons{};
    std::array<QWidget*, SettingsPages::allPages.size()> m_pages{};
    std::array<std::vector<SettingRow*>, SettingsPages::allPages.size()> m_rows;
    PillButton* m_quit = nullptr;
    QStackedWidget* m_stack = nullptr;
    SettingRow* m_startAtLogin = nullptr;
    std::vector<PillButton*> m_placement;
    std::vector<AccentSwatch*> m_swatches;
    std::vector<PillButton*> m_links;
    QLabel* m_hoverHint = nullptr;
    QLabel* m_downloadsNote = nullptr;
    QLabel* m_accentHeading = nullptr;
    QLabel* m_version = nullptr;
    UpdateRow* m_updateRow = nullptr;
};
