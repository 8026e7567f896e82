// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsView.h"

#include "core/Models.h"
#include "core/lyrics/Lyrics.h"
#include "core/state/NotchState.h"
#include "core/update/MakerSite.h"
#include "platform/StartAtLogin.h"
#include "ui/open/OpenCard.h"
#include "ui/update/UpdateRow.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/PillStyle.h"
#include "ui/widgets/SettingRow.h"
#include "ui/widgets/TextLabel.h"

#include <cmath>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Spacings, in pixels, of the tab's layouts.
constexpr int stackSpacing = 12;
constexpr int headerSpacing = 6;
constexpr int columnSpacing = 26;
constexpr int gridRowSpacing = 10;
constexpr int minimumColumnWidth = 10;
constexpr int pageSpacing = 8;
constexpr int swatchSpacing = 12;
constexpr int aboutRowSpacing = 8;

// The small dim sentences under a page's switches.
QLabel* note(const QString& text) {
    QLabel* shown = TextLabel::make(text, Fonts::ui(10), Theme::dim());
    // Wrapping lets a long note break at the page's width instead of widening the page.
    shown->setWordWrap(true);
    return shown;
}

QVBoxLayout* pageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(pageSpacing);
    return layout;
}

QFont swatchNameFont() {
    return Fonts::ui(10, QFont::Medium);
}

} // namespace

// NoFocus keeps a click on a swatch from taking the keyboard focus. The look set here lasts only
// until SettingsView::syncAccent calls setChosen with the stored accent name.
AccentSwatch::AccentSwatch(Theme::Accent accent, QWidget* parent)
    : QAbstractButton(parent), m_accent(std::move(accent)) {
    setToolTip(m_accent.name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    m_look = SettingsPages::swatchLook(m_accent.name, QString());
}

void AccentSwatch::setChosen(const QString& accentName) {
    m_look = SettingsPages::swatchLook(m_accent.name, accentName);
    // The ring and the name's colour come from m_look, so the swatch must be repainted after it
    // changes.
    update();
}

QSize AccentSwatch::sizeHint() const {
    const QFontMetricsF metrics(swatchNameFont());
    // The ring may stand a little outside the padded circle; it must not be clipped.
    const double ring = circle + 2 * (ringGap + 1);
    // Here the padded circle is 24 + 2 * 4 = 32 pixels and the ring box is 34, so any name
    // narrower than 34 pixels leaves the width at 34.
    const double width = std::max({circle + 2 * padding, ring, metrics.horizontalAdvance(m_accent.name)});
    const double height = std::max(circle + 2 * padding, ring) + spacing + metrics.height();
    // Rounding up keeps fractional text widths and line heights from being cut off by one pixel.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void AccentSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(PillStyle::pressedOpacity);
    // This must match the circle area that sizeHint reserves (34 by default) so that the name
    // starts below the ring. The circle is centred in that box.
    const double top = std::max(circle + 2 * padding, circle + 2 * (ringGap + 1));
    const QPointF centre(width() / 2.0, top / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_accent.color);
    painter.drawEllipse(centre, circle / 2, circle / 2);
    if (m_look.ringWidth > 0) {
        painter.setPen(QPen(Qt::white, m_look.ringWidth));
        painter.setBrush(Qt::NoBrush);
        const double radius = circle / 2 + ringGap;
        painter.drawEllipse(centre, radius, radius);
    }
    painter.setFont(swatchNameFont());
    painter.setPen(m_look.nameColor);
    painter.drawText(QRectF(0, top + spacing, width(), height() - top - spacing),
                     Qt::AlignHCenter | Qt::AlignTop, m_accent.name);
}

// Pages are built in allPages order, so the slots of m_pages and the stack's children follow the
// enum's values.
SettingsView::SettingsView(NotchState& state, Services services, QWidget* parent)
    : QWidget(parent), m_state(state), m_services(std::move(services)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(stackSpacing);
    stack->addWidget(makeHeader());
    m_stack = new QStackedWidget;
    for (Page page : SettingsPages::allPages) {
        QWidget* content = page == Page::look    ? makeLookPage()
                           : page == Page::about ? makeAboutPage()
                                                 : makeSwitchPage(page);
        m_pages[index(page)] = content;
        m_stack->addWidget(content);
    }
    stack->addWidget(m_stack, 1);

    // The settings that are switched by rows are connected one by one in bind(); these signals
    // cover the page, the accent, the placement and the downloads note.
    connect(&state, &NotchState::settingsPageChanged, this, &SettingsView::syncPage);
    connect(&state, &NotchState::accentNameChanged, this, &SettingsView::syncAccent);
    connect(&state, &NotchState::notchPlacementChanged, this, &SettingsView::syncSettings);
    connect(&state, &NotchState::downloadsNoteChanged, this, &SettingsView::syncSettings);
    // These calls need every page built first: readStartAtLogin uses the row stored by bind(), and
    // syncSettings uses the hover hint and the downloads note made by makeSwitchPage.
    readStartAtLogin();
    syncSettings();
    syncPage();
    syncAccent();
}

SettingsView::~SettingsView() = default;

SettingsView::Page SettingsView::currentPage() const {
    return SettingsPages::shown(m_state.settingsPage());
}

QWidget* SettingsView::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(headerSpacing);
    for (Page page : SettingsPages::allPages) {
        auto* button = new PillButton(SettingsPages::title(page), false);
        connect(button, &QAbstractButton::clicked, this,
                [this, page] { m_state.setSettingsPage(SettingsPages::title(page)); });
        m_pageButtons[index(page)] = button;
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    m_quit = new PillButton(SettingsPages::quitTitle(), false);
    connect(m_quit, &QAbstractButton::clicked, this, [this] {
        if (m_services.quit) {
            m_services.quit();
            return;
        }
        QCoreApplication::quit();
    });
    row->addWidget(m_quit, 0, Qt::AlignVCenter);
    return header;
}

QWidget* SettingsView::makeSwitchPage(Page page) {
    auto* content = new QWidget;
    QVBoxLayout* layout = pageLayout(content);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(gridRowSpacing);
    // Two columns of equal stretch, so the switches split the width in half.
    for (int column = 0; column < 2; ++column) {
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, minimumColumnWidth);
    }
    const std::vector<SettingsPages::Row> definitions = SettingsPages::rows(page);
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        auto* row = new SettingRow(definitions[i].title);
        bind(row, definitions[i]);
        m_rows[index(page)].push_back(row);
        // For example, the seven Alerts rows fill grid rows 0 to 3, and the last grid row holds
        // one switch, in the left column.
        grid->addWidget(row, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    layout->addLayout(grid);

    if (page == Page::notch) {
        auto* placement = new QHBoxLayout;
        placement->setContentsMargins(0, 2, 0, 0);
        placement->setSpacing(headerSpacing);
        QLabel* title = TextLabel::make(SettingsPages::placementTitle(), SettingRow::titleFont(), Qt::white);
        placement->addWidget(title);
        placement->addSpacing(SettingRow::spacing);
        for (const SettingsPages::Choice& choice : SettingsPages::placementChoices()) {
            auto* button = new PillButton(choice.title, false);
            connect(button, &QAbstractButton::clicked, this,
                    [this, value = choice.value] { m_state.setNotchPlacement(value); });
            m_placement.push_back(button);
            placement->addWidget(button, 0, Qt::AlignVCenter);
        }
        placement->addStretch(1);
        layout->addLayout(placement);
        m_hoverHint = note(SettingsPages::hoverHint());
        layout->addWidget(m_hoverHint);
    } else if (page == Page::music) {
        layout->addWidget(note(SettingsPages::lyricsNote(LyricsConfig::serviceName())));
    } else if (page == Page::alerts) {
        // The note starts empty; syncSettings fills it with the state's downloads note and hides
        // it while that text is empty.
        m_downloadsNote = note(QString());
        layout->addWidget(m_downloadsNote);
    }
    layout->addStretch(1);
    return content;
}

QWidget* SettingsView::makeLookPage() {
    auto* content = new QWidget;
    QVBoxLayout* layout = pageLayout(content);
    m_accentHeading =
        TextLabel::make(SettingsPages::accentHeading(), Fonts::ui(10, QFont::Bold), m_state.accent());
    layout->addWidget(m_accentHeading);
    auto* swatches = new QHBoxLayout;
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(swatchSpacing);
    for (const Theme::Accent& accent : Theme::accents()) {
        auto* swatch = new AccentSwatch(accent);
        connect(swatch, &QAbstractButton::clicked, this,
                [this, name = accent.name] { m_state.setAccentName(name); });
        m_swatches.push_back(swatch);
        swatches->addWidget(swatch);
    }
    swatches->addStretch(1);
    layout->addLayout(swatches);
    layout->addWidget(note(SettingsPages::accentNote()));
    layout->addStretch(1);
    return content;
}

QWidget* SettingsView::makeAboutPage() {
    auto* content = new QWidget;
    QVBoxLayout* layout = pageLayout(content);
    // The About page spaces its parts 10 pixels apart instead of the 8 that pageLayout sets.
    layout->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(aboutRowSpacing);
    row->addWidget(TextLabel::make(QStringLiteral("Tobrin"), Fonts::ui(15, QFont::DemiBold), Qt::white), 0,
                   Qt::AlignVCenter);
    m_version = TextLabel::make(SettingsPages::versionText(m_services.version), Fonts::ui(11), Theme::dim());
    row->addWidget(m_version, 0, Qt::AlignVCenter);
    row->addSpacing(aboutRowSpacing);
    row->addStretch(1);
    for (const SettingsPages::Link& link : SettingsPages::links()) {
        auto* button = new PillButton(link.title, link.prominent);
        connect(button, &QAbstractButton::clicked, this, [this, path = link.path] {
            // A site address that cannot be formed opens nothing.
            const QUrl address = MakerSite::addressOn(m_services.siteBase, path);
            if (address.isEmpty())
                return;
            if (m_services.openUrl) {
                m_services.openUrl(address);
                return;
            }
            QDesktopServices::openUrl(address);
        });
        m_links.push_back(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    layout->addLayout(row);
    m_updateRow = new UpdateRow(m_services.updater);
    layout->addWidget(m_updateRow);
    layout->addWidget(note(SettingsPages::aboutText(LyricsConfig::serviceName())));
    layout->addStretch(1);
    return content;
}

void SettingsView::bind(SettingRow* row, const SettingsPages::Row& definition) {
    // Start at login is not a NotchState setting: its row talks to the StartAtLogin service and
    // reads back what the system holds.
    if (definition.binding == SettingsPages::Row::Binding::startAtLogin) {
        m_startAtLogin = row;
        connect(row, &QAbstractButton::clicked, this, &SettingsView::switchStartAtLogin);
        return;
    }
    // The row names its setting's property, so writing it and hearing it
    // change go through the property itself, as any other setter would.
    const QByteArray property = definition.property();
    connect(row, &QAbstractButton::clicked, this,
            [this, property](bool on) { m_state.setProperty(property.constData(), on); });
    const QMetaObject& meta = NotchState::staticMetaObject;
    // The notify signal is known only at run time, so both ends are connected as QMetaMethods;
    // this is why syncSettings is declared as a slot, since indexOfSlot finds only slots.
    const QMetaProperty changed = meta.property(meta.indexOfProperty(property.constData()));
    const QMetaMethod sync = staticMetaObject.method(staticMetaObject.indexOfSlot("syncSettings()"));
    connect(&m_state, changed.notifySignal(), this, sync);
}

// Every bound switch is reread whenever any one setting changes. Index i addresses both this fresh
// list and m_rows, so this relies on rows() giving the same order as when makeSwitchPage built the
// switches.
void SettingsView::syncSettings() {
    for (Page page : SettingsPages::allPages) {
        const std::vector<SettingsPages::Row> definitions = SettingsPages::rows(page);
        for (std::size_t i = 0; i < definitions.size(); ++i) {
            // Start-at-login rows are skipped here; they follow the system through
            // readStartAtLogin.
            if (definitions[i].binding == SettingsPages::Row::Binding::setting)
                m_rows[index(page)][i]->setChecked(
                    m_state.property(definitions[i].property().constData()).toBool());
        }
    }
    m_hoverHint->setVisible(SettingsPages::showsHoverHint(m_state.hoverOpens()));
    const std::vector<SettingsPages::Choice> choices = SettingsPages::placementChoices();
    for (std::size_t i = 0; i < choices.size(); ++i)
        m_placement[i]->setProminent(choices[i].value == m_state.notchPlacement());
    m_downloadsNote->setText(m_state.downloadsNote());
    m_downloadsNote->setVisible(!m_state.downloadsNote().isEmpty());
}

// The header buttons use isCurrent but the stack uses shown, so an unknown page name displays the
// Notch page with no button highlighted.
void SettingsView::syncPage() {
    const QString current = m_state.settingsPage();
    for (Page page : SettingsPages::allPages)
        m_pageButtons[index(page)]->setProminent(SettingsPages::isCurrent(page, current));
    m_stack->setCurrentWidget(m_pages[index(SettingsPages::shown(current))]);
}

// The accent colour goes to every accented widget; the swatches get the accent's name instead,
// since each one compares names to choose its look.
void SettingsView::syncAccent() {
    const QColor accent = m_state.accent();
    for (PillButton* button : m_pageButtons)
        button->setAccent(accent);
    m_quit->setAccent(accent);
    for (const auto& rows : m_rows) {
        for (SettingRow* row : rows)
            row->setAccent(accent);
    }
    for (PillButton* button : m_placement)
        button->setAccent(accent);
    for (PillButton* button : m_links)
        button->setAccent(accent);
    for (AccentSwatch* swatch : m_swatches)
        swatch->setChosen(m_state.accentName());
    TextLabel::setColor(*m_accentHeading, accent);
    m_updateRow->setAccent(accent);
}

void SettingsView::readStartAtLogin() {
    m_startAtLogin->setChecked(m_services.startAtLogin.isEnabled());
}

void SettingsView::switchStartAtLogin(bool on) {
    // The value is read back at once, so a change the system refused springs back on the switch.
    m_services.startAtLogin.set(on);
    // What the system holds now: a refused change springs back at once.
    readStartAtLogin();
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The tray menu may have switched start at login while the tab was away.
    readStartAtLogin();
    m_startAtLogin->finishAnimation();
}

QWidget* makeSettingsTab(const CardParts& parts) {
    // quit and openUrl are left at their defaults here, so Quit ends the event loop and links open
    // in the default browser.
    return new SettingsView(parts.models.state,
                            {parts.startAtLogin, parts.updater, parts.version, parts.siteBase});
}
