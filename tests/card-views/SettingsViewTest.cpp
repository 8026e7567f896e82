// SPDX-License-Identifier: GPL-3.0-or-later
// The settings tab: every row of every page written through the view lands in
// the real settings file and comes back after a restart; the accent choice
// recolours the notch; start at login writes and removes the autostart entry.
#include "ui/settings/SettingsView.h"

#include "CardFixture.h"
#include "CardForTests.h"
#include "TemporaryFolder.h"
#include "core/state/NotchState.h"
#include "core/update/MakerSite.h"
#include "core/update/Updater.h"
#include "platform/fake/FakeStartAtLogin.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/UpdateFakes.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/linux/IniSettingsStore.h"
#include "ui/notch/NotchInputs.h"
#include "ui/notch/NotchRootView.h"
#include "ui/open/OpenCard.h"
#include "ui/open/OpenView.h"
#include "ui/update/UpdateRow.h"
#include "ui/widgets/PillStyle.h"
#include "ui/widgets/SettingRow.h"

#include <memory>
#include <set>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Page = SettingsPages::Page;
using Binding = SettingsPages::Row::Binding;

// This is the base address the fixture passes by default, from which the link tests expect the
// three pages to be formed.
const QString site = QStringLiteral("https://tobrin.example");

// An updater on in-memory services for a copy the package manager installed.
struct ManagedUpdater {
    // The four services are declared before the updater, so they exist when the updater is
    // constructed from them.
    explicit ManagedUpdater(SettingsStore& settings, Scheduler& scheduler)
        : updater(Updater::Config{}, Updater::Services{network, signatures, files, tasks}, settings,
                  scheduler) {}
    TableHttpGetter network;
    FakeSignatureCheck signatures;
    MemoryUpdateFiles files;
    ManualBackgroundTasks tasks;
    Updater updater;
};

// The program as far as the settings tab goes: the settings file, the state,
// the updater and the view.
struct Program {
    // The view gets two callbacks: quitting counts into `quits` and opening records into `opened`.
    // Both members are initialised before the view, which is declared last. The lambdas capture
    // this Program, so they go away together with the view.
    Program(const QString& file, StartAtLogin& login, const QString& version, const QString& siteBase)
        : store(file), state(store, scheduler), updates(store, scheduler),
          view(state, {login, updates.updater, version, siteBase, [this] { ++quits; },
                       [this](const QUrl& address) { opened.append(address); }}) {
        view.resize(600, 170);
        view.show();
    }

    ManualScheduler scheduler;
    IniSettingsStore store;
    NotchState state;
    ManagedUpdater updates;
    int quits = 0;
    QList<QUrl> opened;
    SettingsView view;
};

// The start-at-login fake lives in the fixture, outside Program, so its state carries across
// restarts while the program is rebuilt.
struct SettingsViewTest : testing::Test {
    tobrin::test::TemporaryFolder folder;
    QString file = QString::fromStdString(folder.filePath("tobrin.conf"));
    FakeStartAtLogin login;
    std::unique_ptr<Program> program;

    SettingsViewTest() { start(); }

    // The default arguments give the usual version and base address. Passing others lets a test
    // restart with an empty version or an address that cannot be formed.
    void start(const QString& version = QStringLiteral("2.4.1"), const QString& siteBase = site) {
        program.reset();
        program = std::make_unique<Program>(file, login, version, siteBase);
    }
    SettingsView& view() { return program->view; }
    NotchState& state() { return program->state; }
    // What the file itself holds, read apart from the program.
    QVariant stored(const QString& key) const { return QSettings(file, QSettings::IniFormat).value(key); }
    void showPage(Page page) {
        QTest::mouseClick(view().pageButton(page), Qt::LeftButton);
        ASSERT_TRUE(view().page(page)->isVisible());
    }
};

// Page names match exactly. A lowercase "about", an empty value or an unknown name all show the
// notch page, and none of these marks any page button current.
TEST(SettingsPagesTest, TheShownPageAndItsButtonFollowTheSettingsPage) {
    const struct {
        const char* value;
        Page shown;
        bool anyCurrent;
    } cases[] = {
        {"Notch", Page::notch, true}, {"Music", Page::music, true},     {"Alerts", Page::alerts, true},
        {"Look", Page::look, true},   {"About", Page::about, true},     {"about", Page::notch, false},
        {"", Page::notch, false},     {"Settings", Page::notch, false},
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(SettingsPages::shown(value), c.shown) << c.value;
        for (Page page : SettingsPages::allPages)
            EXPECT_EQ(SettingsPages::isCurrent(page, value), c.anyCurrent && page == c.shown) << c.value;
    }
}

TEST(SettingsPagesTest, EveryStoredSwitchHasOneRowBoundToItsProperty) {
    // The consent behind "Show my calendar" is asked for on the home tab,
    // this desktop has no trackpad tap to switch, and the first start's hint
    // remembers by itself that it was shown.
    const std::set<std::string_view> elsewhere{"calendarAccess", "haptics", "pointerHintShown"};
    // A multiset is used so that a switch bound by two rows counts 2 and fails the count of 1
    // below.
    std::multiset<std::string_view> onPages;
    for (Page page : SettingsPages::allPages) {
        for (const SettingsPages::Row& row : SettingsPages::rows(page)) {
            if (row.binding != Binding::setting)
                continue;
            const Settings::Definition& setting = Settings::table[row.setting.index];
            ASSERT_EQ(setting.type, Settings::Type::flag) << row.title.toStdString();
            // Each row's property must exist on NotchState and have a notify signal, so the row
            // can follow changes made outside the view.
            const int property = NotchState::staticMetaObject.indexOfProperty(row.property().constData());
            ASSERT_GE(property, 0) << row.title.toStdString();
            EXPECT_TRUE(NotchState::staticMetaObject.property(property).hasNotifySignal());
            onPages.insert(setting.key);
        }
    }
    // The updater's own switch is the About page's update row.
    for (const Settings::Definition& setting : Settings::table) {
        // Settings that are not flags, or that have no property, are not switch rows and are
        // skipped.
        if (setting.type != Settings::Type::flag || setting.property.empty())
            continue;
        // Every flag setting with a property must have exactly one row, except the three listed in
        // `elsewhere`, which must have none.
        EXPECT_EQ(onPages.count(setting.key), elsewhere.contains(setting.key) ? 0u : 1u) << setting.key;
    }
}

TEST(SettingsPagesTest, SwatchesVersionAndLinks) {
    // The ring is 2 wide and the name white only when the swatch's name equals the chosen one.
    // Otherwise the ring width is 0 and the name is dim. The comparison is case-sensitive.
    EXPECT_EQ(SettingsPages::swatchLook("White", "White").ringWidth, 2);
    EXPECT_EQ(SettingsPages::swatchLook("White", "White").nameColor, QColor(Qt::white));
    EXPECT_EQ(SettingsPages::swatchLook("Amber", "White").ringWidth, 0);
    EXPECT_EQ(SettingsPages::swatchLook("Amber", "White").nameColor, Theme::dim());
    EXPECT_EQ(SettingsPages::swatchLook("Mint", "mint").ringWidth, 0) << "names match exactly";

    // An empty version string falls back to "Version 1".
    EXPECT_EQ(SettingsPages::versionText(QString()), "Version 1");
    EXPECT_EQ(SettingsPages::versionText("2.4.1"), "Version 2.4.1");

    EXPECT_EQ(MakerSite::addressOn(site, "/privacy"), QUrl("https://tobrin.example/privacy"));
    // An address is formed only from a full https base with a valid host. An empty string, plain
    // http, no scheme, no host or a space in the host all give an empty URL.
    for (const char* broken :
         {"", "http://tobrin.example", "tobrin.example", "https://", "https://exa mple.org"})
        EXPECT_TRUE(MakerSite::addressOn(QString::fromUtf8(broken), "/terms").isEmpty()) << broken;
}

TEST_F(SettingsViewTest, EveryRowOfEveryPageIsStoredAndSurvivesARestart) {
    int switched = 0;
    for (Page page : SettingsPages::allPages) {
        const std::vector<SettingsPages::Row> rows = SettingsPages::rows(page);
        // The built view must have one widget per described row, so the index i addresses the same
        // row in both.
        ASSERT_EQ(view().rows(page).size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].binding != Binding::setting)
                continue;
            const std::string name = rows[i].title.toStdString();
            const QByteArray property = rows[i].property();
            const QString key = Settings::table[rows[i].setting.index].keyName();
            // The page is shown again on each row because start() builds a new view every time.
            showPage(page);
            SettingRow* row = view().rows(page)[i];
            EXPECT_EQ(row->text(), rows[i].title);
            const bool before = state().property(property).toBool();
            ASSERT_EQ(row->isChecked(), before) << name;

            // On the title, away from the switch: the whole row is the button.
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
            EXPECT_EQ(state().property(property).toBool(), !before) << name;
            EXPECT_EQ(row->isChecked(), !before) << name;
            // The value is read from the file through a separate QSettings, so this proves it was
            // written to disk and not just held in memory.
            ASSERT_TRUE(stored(key).isValid()) << name;
            EXPECT_EQ(stored(key).toBool(), !before) << name;

            // start() keeps the same file and login fake, so only what was stored can bring the
            // new value back.
            start();
            EXPECT_EQ(state().property(property).toBool(), !before) << name << " after a restart";
            EXPECT_EQ(view().rows(page)[i]->isChecked(), !before) << name << " after a restart";
            ++switched;
        }
    }
    // Seventeen switch rows are bound to settings across all pages. Adding or removing one changes
    // this count.
    EXPECT_EQ(switched, 17);
}

TEST_F(SettingsViewTest, PlacementAndAccentAreStoredAndSurviveARestart) {
    const std::vector<SettingsPages::Choice> choices = SettingsPages::placementChoices();
    ASSERT_EQ(view().placementButtons().size(), 2u);
    EXPECT_TRUE(view().placementButtons()[0]->isProminent()) << "below the panel unless chosen otherwise";
    // The second button stores "topEdge" and becomes the only prominent one.
    QTest::mouseClick(view().placementButtons()[1], Qt::LeftButton);
    EXPECT_EQ(stored("notchPlacement").toString(), "topEdge");
    EXPECT_FALSE(view().placementButtons()[0]->isProminent());
    EXPECT_TRUE(view().placementButtons()[1]->isProminent());

    showPage(Page::look);
    ASSERT_EQ(view().swatches().size(), Theme::accents().size());
    for (AccentSwatch* swatch : view().swatches()) {
        EXPECT_EQ(swatch->toolTip(), swatch->name());
        QTest::mouseClick(swatch, Qt::LeftButton);
        EXPECT_EQ(state().accentName(), swatch->name());
        EXPECT_EQ(stored("accentName").toString(), swatch->name());
        // After each click, only the swatch just chosen has a ring.
        for (AccentSwatch* other : view().swatches())
            EXPECT_EQ(other->look().ringWidth > 0, other == swatch) << other->name().toStdString();
    }

    start();
    EXPECT_EQ(state().notchPlacement(), "topEdge");
    EXPECT_TRUE(view().placementButtons()[1]->isProminent());
    // The loop ends on the last swatch, so after a restart the stored accent is that last swatch's
    // name, White. The first swatch's name is then dim.
    EXPECT_EQ(state().accentName(), "White");
    EXPECT_EQ(view().swatches().back()->look().nameColor, QColor(Qt::white));
    EXPECT_EQ(view().swatches().front()->look().nameColor, Theme::dim());
}

TEST_F(SettingsViewTest, PagesShowTheirNotesOnlyWhenTheyApply) {
    EXPECT_EQ(view().currentPage(), Page::notch);
    EXPECT_TRUE(view().pageButton(Page::notch)->isProminent());
    EXPECT_FALSE(view().hoverHint()->isVisible());
    // The first notch row switches hover-to-open off, and the ASSERT confirms that before the hint
    // is checked.
    QTest::mouseClick(view().rows(Page::notch)[0], Qt::LeftButton);
    ASSERT_FALSE(state().hoverOpens());
    EXPECT_TRUE(view().hoverHint()->isVisible());
    EXPECT_EQ(view().hoverHint()->text(), "With hover off, click the notch to open it.");
    // The setting is changed on the state, not on the row, and the hint still hides at once.
    state().setHoverOpens(true);
    EXPECT_FALSE(view().hoverHint()->isVisible()) << "a change from the tray menu shows at once";

    showPage(Page::alerts);
    EXPECT_FALSE(view().downloadsNote()->isVisible());
    state().setDownloadsNote("Tobrin can't see Downloads.");
    EXPECT_TRUE(view().downloadsNote()->isVisible());
    EXPECT_EQ(view().downloadsNote()->text(), "Tobrin can't see Downloads.");

    // An unknown page name shows the notch page with no page button prominent, as the table test
    // expects.
    state().setSettingsPage("Preferences");
    EXPECT_TRUE(view().page(Page::notch)->isVisible());
    for (Page page : SettingsPages::allPages)
        EXPECT_FALSE(view().pageButton(page)->isProminent());

    // An empty version restarts the program, and the About page then shows the fallback "Version
    // 1".
    start(QString());
    showPage(Page::about);
    EXPECT_EQ(view().versionLabel()->text(), "Version 1");
    // The updater is built from a default Config, and its status tooltip points to the package
    // manager.
    EXPECT_EQ(view().updateRow()->statusLabel()->toolTip(),
              "Updates for this copy come from your package manager.");
}

TEST_F(SettingsViewTest, AShownSwitchSlidesToItsNewValue) {
    // The second row on the notch page starts unchecked with its knob at 0.
    SettingRow* row = view().rows(Page::notch)[1];
    ASSERT_FALSE(row->isChecked());
    EXPECT_EQ(row->knobPosition(), 0);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_TRUE(row->isChecked());
    EXPECT_LT(row->knobPosition(), 1) << "the knob moves on a spring, not at once";
    // The check polls the real event loop for up to 5000 ms until the spring brings the knob to
    // 1.0.
    QTRY_COMPARE_WITH_TIMEOUT(row->knobPosition(), 1.0, 5000);
}

TEST_F(SettingsViewTest, LinksOpenTheMakersPagesAndQuitEndsTheProgram) {
    showPage(Page::about);
    for (PillButton* link : view().linkButtons())
        QTest::mouseClick(link, Qt::LeftButton);
    // The links are clicked in order, and each opens its page under the base address, in the order
    // privacy, terms, support.
    EXPECT_EQ(program->opened,
              (QList<QUrl>{QUrl("https://tobrin.example/privacy"), QUrl("https://tobrin.example/terms"),
                           QUrl("https://tobrin.example/support")}));
    EXPECT_TRUE(view().linkButtons()[0]->isProminent());

    // A base with a space and no scheme cannot be formed into addresses, so every link click opens
    // nothing.
    start("2.4.1", "tobrin example");
    showPage(Page::about);
    for (PillButton* link : view().linkButtons())
        QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(program->opened.isEmpty()) << "an address that cannot be formed opens nothing";

    EXPECT_EQ(program->quits, 0);
    QTest::mouseClick(view().quitButton(), Qt::LeftButton);
    // Quit calls the quit callback exactly once per click.
    EXPECT_EQ(program->quits, 1);
}

// Start at login through the real autostart entry in a private config folder.
struct SettingsLoginTest : testing::Test {
    // Both the old value and whether it was set are kept, so the destructor can tell an unset
    // variable from an empty one. The members, including the entry and the program, are
    // constructed before this body runs. The override therefore applies only to what they do
    // afterwards.
    SettingsLoginTest() {
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config());
    }
    ~SettingsLoginTest() override {
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QByteArray config() const { return QByteArray::fromStdString(folder.filePath("config")); }
    // The described rows give the index of the start-at-login binding, and the same index picks
    // the widget. If no row has that binding, the result is nullptr.
    SettingRow* loginRow() {
        const std::vector<SettingsPages::Row> rows = SettingsPages::rows(Page::notch);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].binding == Binding::startAtLogin)
                return program.view.rows(Page::notch)[i];
        }
        return nullptr;
    }

    tobrin::test::TemporaryFolder folder;
    QByteArray m_oldConfig;
    bool m_hadConfig = false;
    AutostartEntry login{QStringLiteral("com.tobrin.test"), QStringLiteral("/opt/Tobrin/bin/tobrin")};
    // The program is a plain member here, built once with the real autostart entry instead of the
    // fake.
    Program program{QString::fromStdString(folder.filePath("tobrin.conf")), login, "2.4.1", site};
};

TEST_F(SettingsLoginTest, TheRowWritesAndRemovesTheAutostartEntry) {
    // The entry is expected in the autostart folder under the private config folder, named from
    // the id with a .desktop suffix.
    const QString entry = QString::fromUtf8(config()) + "/autostart/com.tobrin.test.desktop";
    SettingRow* row = loginRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "Start when I log in");
    EXPECT_FALSE(row->isChecked());

    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(row->isChecked());
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(row->isChecked());

    // The tray menu switches it while the tab is away; the row shows it when the tab comes back.
    program.view.hide();
    login.set(true);
    program.view.show();
    EXPECT_TRUE(row->isChecked());
    login.set(false);
    program.view.hide();
    program.view.show();
    EXPECT_FALSE(row->isChecked());
}

TEST_F(SettingsLoginTest, ARefusedChangeSpringsBack) {
    // A file where the autostart folder should be: the entry cannot be written.
    QDir().mkpath(QString::fromUtf8(config()));
    QFile blocker(QString::fromUtf8(config()) + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    SettingRow* row = loginRow();
    QTest::mouseClick(row, Qt::LeftButton);
    // The failed write leaves login off, and the row returns to unchecked instead of showing the
    // refused value.
    EXPECT_FALSE(login.isEnabled());
    EXPECT_FALSE(row->isChecked());
}

// The whole notch with the settings tab in its card, as the program hosts it.
struct SettingsAccentTest : CardFixture {
    CardExtras extras{settings, clock};
    NotchRootView root{NotchSources{models.state, models.music, models.lyrics, models.timer, models.keys},
                       clock};
    OpenView* card = makeOpenCard(extras.parts(models, clock));
    // qobject_cast gives null if the settings tab's content is not a SettingsView.
    SettingsView* view = qobject_cast<SettingsView*>(card->tabContent(Tab::settings));

    // The card is handed to the root view before it is shown.
    SettingsAccentTest() {
        root.setOpenView(card);
        root.show();
    }

    // Animations are finished so the image shows the final state. The image is filled transparent
    // and rendered with children only, without the background, so only drawn pixels can match a
    // colour.
    QImage picture() {
        root.finishAnimations();
        QImage image(root.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // Pixels within a step of rounding from the colour, inside `area`.
    static int pixelsOf(const QImage& image, const QColor& color, const QRect& area) {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                found += std::abs(pixel.red() - color.red()) <= 2 &&
                                 std::abs(pixel.green() - color.green()) <= 2 &&
                                 std::abs(pixel.blue() - color.blue()) <= 2
                             ? 1
                             : 0;
            }
        }
        return found;
    }
};

TEST_F(SettingsAccentTest, ChoosingAnAccentRecoloursTheNotch) {
    const QColor mint = Theme::accentNamed("Mint");
    // A 25-minute countdown is started so that something in the accent stays drawn beside the
    // notch once it closes.
    models.timer.start(25 * 60);
    models.state.open(Tab::settings);
    const QImage before = picture();
    ASSERT_TRUE(view->isVisible());
    TabButton* gear = card->tabButton(Tab::settings);
    // The gear's position is mapped into the root view's coordinates, because the picture is taken
    // of the root view.
    const QRect gearArea(gear->mapTo(&root, QPoint(0, 0)), gear->size());
    // Before any choice, the gear is drawn in amber.
    EXPECT_GT(pixelsOf(before, Theme::amber(), gearArea), 20);

    QTest::mouseClick(view->pageButton(Page::look), Qt::LeftButton);
    // The second swatch is Mint, which the ASSERT confirms.
    QTest::mouseClick(view->swatches()[1], Qt::LeftButton);
    ASSERT_EQ(models.state.accentName(), "Mint");
    const QImage open = picture();
    EXPECT_GT(pixelsOf(open, mint, gearArea), 20) << "the chosen tab's button";
    EXPECT_EQ(pixelsOf(open, Theme::amber(), gearArea), 0);

    // Closed, the running countdown beside the notch is drawn in the new accent.
    models.state.close();
    const QImage closed = picture();
    // The closed outline's bounding rect limits the count to the notch and the countdown beside
    // it.
    const QRect notch = root.currentOutline().boundingRect().toAlignedRect();
    EXPECT_GT(pixelsOf(closed, mint, notch), 5);
    EXPECT_EQ(pixelsOf(closed, Theme::amber(), notch), 0);
}

} // namespace
