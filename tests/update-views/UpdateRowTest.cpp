// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/update/UpdateRow.h"

#include "UpdaterFixture.h"
#include "ui/widgets/PillStyle.h"
#include "ui/widgets/SettingRow.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using namespace updatetest;
using Availability = Updater::Availability;

// buttonTitle offers a check when no version is given and an install when one is. The button is
// enabled only for Availability::on with a false second argument. statusText passes the given text
// through only for `on`; the other availabilities get fixed sentences that ignore it.
TEST(UpdateRowViews, ButtonAndStatusFollowTheUpdater) {
    EXPECT_EQ(UpdateRowViews::buttonTitle(std::nullopt), QStringLiteral("Check for updates"));
    EXPECT_EQ(UpdateRowViews::buttonTitle(QStringLiteral("1.5")), QStringLiteral("Install 1.5 now"));

    EXPECT_TRUE(UpdateRowViews::buttonEnabled(Availability::on, false));
    EXPECT_FALSE(UpdateRowViews::buttonEnabled(Availability::on, true));
    EXPECT_FALSE(UpdateRowViews::buttonEnabled(Availability::managed, false));
    EXPECT_FALSE(UpdateRowViews::buttonEnabled(Availability::noKey, false));

    EXPECT_EQ(UpdateRowViews::statusText(Availability::on, QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(UpdateRowViews::statusText(Availability::managed, QStringLiteral("x")),
              QStringLiteral("Updates for this copy come from your package manager."));
    EXPECT_EQ(UpdateRowViews::statusText(Availability::noKey, QString()),
              QStringLiteral("Updates are turned off in this build."));
}

// Four repeats at 200 px must come back cut with a trailing U+2026 and fit within two line
// spacings plus 2 px. Text that already fits returns unchanged, with no ellipsis.
TEST(UpdateRowViews, ALongSentenceWrapsOnceAndIsThenCut) {
    const QFont font = QApplication::font();
    const QString sentence =
        QStringLiteral("An update was found but its signature didn't match, so it wasn't installed. ")
            .repeated(4);
    const int width = 200;
    const QString shown = UpdateRowViews::clampToLines(sentence, font, width, 2);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(font).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, shown).height(),
              2 * QFontMetrics(font).lineSpacing() + 2);
    const QString shortText = QStringLiteral("Checking for updates…");
    EXPECT_EQ(UpdateRowViews::clampToLines(shortText, font, width, 2), shortText);
}

// A click starts a check, disabling the button and showing the checking sentence. Running the
// automatic check's tasks leaves 1.5 staged, and the button then offers to install it. With
// canReplace false the install click explains itself in the tool tip. Once the bundle can be
// replaced, the next click brings `terminations` to 1.
TEST_F(UpdaterTest, TheRowShowsTheCheckAndInstallsFromItsButton) {
    make().isQuiet = [] { return false; };
    UpdateRow row(*updater);
    row.resize(640, 40);
    EXPECT_EQ(row.button()->text(), QStringLiteral("Check for updates"));
    EXPECT_TRUE(row.statusLabel()->text().isEmpty());

    QTest::mouseClick(row.button(), Qt::LeftButton);
    EXPECT_FALSE(row.button()->isEnabled());
    EXPECT_EQ(row.statusLabel()->text(), QStringLiteral("Checking for updates…"));

    // An automatic check's result: staged, waiting for a quiet moment.
    updater->check(Updater::CheckKind::automatic);
    // Set before the tasks run, so the first install click meets a bundle it cannot replace.
    files.canReplace = false;
    tasks.runAll();
    EXPECT_TRUE(row.button()->isEnabled());
    EXPECT_EQ(row.button()->text(), QStringLiteral("Install 1.5 now"));

    QTest::mouseClick(row.button(), Qt::LeftButton);
    EXPECT_EQ(row.statusLabel()->toolTip(),
              QStringLiteral("Move Tobrin into a folder you can write to, then it can update itself."));
    files.canReplace = true;
    QTest::mouseClick(row.button(), Qt::LeftButton);
    EXPECT_EQ(terminations, 1);
}

// The version holds markup, yet the label must be plain text showing the tags literally. The tool
// tip is HTML that decodes back to the exact sentence, so the markup in it has to arrive escaped.
TEST_F(UpdaterTest, TheRowShowsTheFeedsVersionTextAsWrittenNeverAsMarkup) {
    const QString version = QStringLiteral("<b>1.5</b><img src=\"file:///etc/hostname\">");
    files.candidate->shortVersion = version;
    make().isQuiet = [] { return false; };
    UpdateRow row(*updater);
    row.resize(900, 40);
    checkOnce();
    const QString status =
        QStringLiteral("Version %1 is ready. It installs when Tobrin isn't busy.").arg(version);
    ASSERT_EQ(updater->status(), status);
    EXPECT_EQ(row.statusLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(row.statusLabel()->text().startsWith(QStringLiteral("Version <b>1.5</b>")));
    QTextDocument toolTip;
    toolTip.setHtml(row.statusLabel()->toolTip());
    EXPECT_EQ(toolTip.toPlainText(), status) << "the tool tip reads as the sentence, tags and all";
}

// A click on the switch writes autoUpdate=false into settings. A later setAutomatic(true) on the
// updater moves the switch back, so the binding runs both ways.
TEST_F(UpdaterTest, TheSwitchIsTheAutomaticSetting) {
    UpdateRow row(make());
    EXPECT_TRUE(row.automaticSwitch()->isChecked());
    row.automaticSwitch()->click();
    EXPECT_FALSE(updater->isAutomatic());
    EXPECT_EQ(settings.values().value(QStringLiteral("autoUpdate")), QVariant(false));
    updater->setAutomatic(true);
    EXPECT_TRUE(row.automaticSwitch()->isChecked());
}

// For a managed installation, the button and the switch are both disabled, and the switch is shown
// off. The reason appears in the status tool tip.
TEST_F(UpdaterTest, ACopyThatCannotUpdateSaysWhyAndOffersNothing) {
    Updater::Config managed = config();
    managed.installation = Updater::Installation::managed;
    UpdateRow row(make(managed));
    row.resize(640, 40);
    EXPECT_FALSE(row.button()->isEnabled());
    EXPECT_FALSE(row.automaticSwitch()->isEnabled());
    EXPECT_FALSE(row.automaticSwitch()->isChecked())
        << "a copy that never updates itself shows the switch off";
    EXPECT_EQ(row.statusLabel()->toolTip(),
              QStringLiteral("Updates for this copy come from your package manager."));
}

} // namespace
