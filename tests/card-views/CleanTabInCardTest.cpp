// SPDX-License-Identifier: GPL-3.0-or-later
// The clean tab in the card: each length locks the keyboard with the real
// watchdog helper running, and a helper that cannot start leaves its
// problem text in the tab.
#include "CardFixture.h"
#include "CardForTests.h"
#include "NullServices.h"
#include "platform/KeyboardLockServices.h"
#include "platform/fake/KeyboardLockFakes.h"
#include "platform/linux/QProcessStarter.h"
#include "ui/keyboardlock/CleanTab.h"
#include "ui/open/OpenCard.h"
#include "ui/open/OpenView.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

namespace {

// Starts the real helper, or refuses to, as a system out of processes would.
class SwitchableStarter final : public ProcessStarter {
public:
    // While refuse is set, helper starts return nullptr, as a failed start would; otherwise the
    // real QProcessStarter starts the program.
    std::unique_ptr<PipedProcess> startHelper(const QString& program, const QStringList& arguments,
                                              ChildOutput output) override {
        if (refuse)
            return nullptr;
        return real.startHelper(program, arguments, std::move(output));
    }
    // Reading starts always go to the real starter; only the helper start can be refused.
    std::unique_ptr<PipedProcess> startReading(const QString& program, const QStringList& arguments,
                                               ChildOutput output) override {
        return real.startReading(program, arguments, std::move(output));
    }
    QProcessStarter real;
    bool refuse = false;
};

// Whether a child of this process runs the keyboard-lock helper.
bool helperRuns() {
    // Scans every /proc entry; entries that are not processes fail to open and are skipped.
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        // In /proc/<pid>/stat the fourth space-separated field is the parent pid, so this matches
        // only children of this test whose command line contains "tobrin-keys".
        if (fields.size() > 3 && fields[3] == self.toLatin1() && command.readAll().contains("tobrin-keys"))
            return true;
    }
    return false;
}

struct CleanTabInCardTest : testing::Test {
    ManualScheduler clock;
    MemorySettingsStore settings;
    SwitchableStarter processes;
    FakeKeyCovers covers;
    FakeKeyMonitor keys;
    FakeSessionEvents session;
    FakeDisplayInhibitor display;
    FakeActiveWindow activeWindow;
    // The keyboard-lock services combine the switchable starter with fakes for everything else,
    // and reach the models through .keyboardLock.
    KeyboardLockServices services{processes, covers, keys, session, display, activeWindow};
    NullServices nulls;
    Models models{
        nulls.with({.clock = clock, .scheduler = clock, .settings = settings, .keyboardLock = &services})};
    CardExtras extras{settings, clock};
    // The card is assembled from the same models, so clicks in its clean tab act on models.keys.
    std::unique_ptr<OpenView> card{makeOpenCard(extras.parts(models, clock))};

    // Showing the card and clicking the clean tab's button makes the tab visible before each test
    // body runs.
    CleanTabInCardTest() {
        card->show();
        QTest::mouseClick(card->tabButton(Tab::clean), Qt::LeftButton);
    }
    // The tests rely on the clean tab's content being a CleanTab; qobject_cast returns null for
    // anything else.
    CleanTab& tab() const { return *qobject_cast<CleanTab*>(card->tabContent(Tab::clean)); }
};

TEST_F(CleanTabInCardTest, EachLengthLocksWithTheHelperRunning) {
    ASSERT_TRUE(tab().isVisible());
    // Button i is expected to lock for lengths[i] seconds, as total() reports.
    const double lengths[] = {30, 60, 120, 300};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QTest::mouseClick(&tab(), Qt::LeftButton, {}, tab().buttonRects()[std::size_t(i)].center().toPoint());
        ASSERT_TRUE(models.keys.isLocked());
        EXPECT_EQ(models.keys.total(), lengths[i]);
        // qWaitFor polls helperRuns while events run, so the helper has up to five seconds to
        // start.
        EXPECT_TRUE(QTest::qWaitFor(helperRuns, 5000)) << "the watchdog runs for the whole lock";
        EXPECT_TRUE(tab().texts().contains(QStringLiteral("Keyboard locked")));
        // While locked, a click on the first button's rect ends the lock, as the next assertion
        // checks; the next loop pass then starts from an unlocked state.
        QTest::mouseClick(&tab(), Qt::LeftButton, {}, tab().buttonRects()[0].center().toPoint());
        ASSERT_FALSE(models.keys.isLocked());
        EXPECT_TRUE(QTest::qWaitFor([] { return !helperRuns(); }, 5000)) << "and ends with it";
    }
}

TEST_F(CleanTabInCardTest, AHelperThatCannotStartLeavesItsProblemInTheTab) {
    // With starts refused, the click leaves the keyboard unlocked, and the model's problem text is
    // shown as the tab's last text.
    processes.refuse = true;
    QTest::mouseClick(&tab(), Qt::LeftButton, {}, tab().buttonRects()[0].center().toPoint());
    EXPECT_FALSE(models.keys.isLocked());
    ASSERT_FALSE(models.keys.problem().isEmpty());
    EXPECT_EQ(tab().texts().last(), models.keys.problem());

    // A later attempt with starts allowed must lock and empty the problem text.
    processes.refuse = false;
    QTest::mouseClick(&tab(), Qt::LeftButton, {}, tab().buttonRects()[1].center().toPoint());
    EXPECT_TRUE(models.keys.isLocked());
    EXPECT_TRUE(models.keys.problem().isEmpty()) << "a new attempt clears it";
    // Unlocking here keeps the helper from outliving the test.
    models.keys.unlock();
}

} // namespace
