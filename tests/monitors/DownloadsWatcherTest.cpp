// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/monitors/DownloadsWatcher.h"

#include "TemporaryFolder.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MonitorFakes.h"
#include "platform/linux/InotifyDownloadFolder.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Upper-case suffixes such as ".TMP" and ".Part" are rejected like lower-case ones, and so are
// names that start with a dot or "~$" and the empty name. The second list shows that a
// partial-download suffix counts only at the very end: "x.part.zip" and "partial.pdf" are
// finished.
TEST(DownloadNames, PartialHiddenAndLockFilesAreNotFinished) {
    for (const char* name : {"notes.TMP", "archive.Part", "x.crdownload", "x.download", "x.partial",
                             "x.opdownload", "x.aria2", ".hidden.pdf", "~$report.docx", ""})
        EXPECT_FALSE(DownloadsWatcher::isFinishedName(name)) << name;
    for (const char* name : {"report.pdf", "README", "photo.tar.gz", "partial.pdf", "x.part.zip"})
        EXPECT_TRUE(DownloadsWatcher::isFinishedName(name)) << name;
}

TEST(DownloadNames, AnyBytesBecomeOneLineOfText) {
    // Valid UTF-8 decodes to the matching characters, so the two bytes after "caf" become one "é".
    EXPECT_EQ(DownloadsWatcher::displayName("caf\xc3\xa9.pdf"), QStringLiteral("café.pdf"));
    // Each byte that is not valid UTF-8 becomes its own U+FFFD, so two bad bytes give two
    // replacement characters.
    EXPECT_EQ(DownloadsWatcher::displayName("bad\xff\xfe.pdf"), QStringLiteral("bad\ufffd\ufffd.pdf"));
    // Newline, carriage return and tab each become one space, so "\r\t" yields two spaces and the
    // result stays on one line.
    EXPECT_EQ(DownloadsWatcher::displayName("two\nlines\r\t.pdf"), QStringLiteral("two lines  .pdf"));
    // Shown as named, this one would read "invoiceexe.pdf".
    EXPECT_EQ(DownloadsWatcher::displayName("invoice\u202efdp.exe"), QStringLiteral("invoicefdp.exe"));
}

// The watcher's rules on an in-memory folder, in virtual time.
struct WatcherFixture : testing::Test {
    ManualScheduler time;
    FakeDownloadFolder folder;
    // The watcher is built from folder and time. Members are constructed in declaration order, so
    // it must stay declared after both.
    DownloadsWatcher watcher{folder, time};
    std::vector<QString> reported;

    void SetUp() override {
        // already.zip exists before start(), so it is part of what the watcher knows at start.
        // Later tests rely on it never being reported.
        folder.files["already.zip"] = 100;
        watcher.onNewFile = [this](const QString& name) { reported.push_back(name); };
        watcher.start();
        ASSERT_TRUE(watcher.isWatching());
    }
};

// The 5000-byte .crdownload gives nothing after 1.2 s because its name is not finished. After the
// rename, 1.0 s is too early but 1.3 s in total reports it. The settle wait therefore lies between
// 1.0 and 1.3 s after the last change, and the 1.2 s used elsewhere falls inside it. Ten more
// seconds must add no second report.
TEST_F(WatcherFixture, ABrowserDownloadIsReportedOnceUnderItsFinalName) {
    folder.write("report.pdf.crdownload", 0);
    folder.files["report.pdf.crdownload"] = 5000;
    time.advance(1.2);
    EXPECT_TRUE(reported.empty());
    folder.rename("report.pdf.crdownload", "report.pdf");
    time.advance(1.0);
    EXPECT_TRUE(reported.empty()) << "the folder has not settled yet";
    time.advance(0.3);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("report.pdf")});
    time.advance(10);
    EXPECT_EQ(reported.size(), 1U);
}

// announce() sends only the event, with no write. A file that was created but has no finished
// event is not reported even after 5 s. The finished event starts the settle wait.
TEST_F(WatcherFixture, AFileStillBeingWrittenCountsOnceClosed) {
    folder.files["movie.mkv"] = 1 << 20;
    folder.announce(FolderChange::created, "movie.mkv");
    time.advance(5);
    EXPECT_TRUE(reported.empty());
    folder.announce(FolderChange::finished, "movie.mkv");
    time.advance(1.2);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("movie.mkv")});
}

TEST_F(WatcherFixture, AnEmptyPlaceholderWaitsForTheRealFile) {
    // Firefox: an empty file under the final name, the data in a .part, then a rename over it.
    folder.write("song.mp3", 0);
    // The empty song.mp3 and the unfinished .part together give no report. Only the rename puts
    // 4000 bytes under the final name.
    folder.write("song.mp3.part", 4000);
    time.advance(1.2);
    EXPECT_TRUE(reported.empty());
    folder.rename("song.mp3.part", "song.mp3");
    time.advance(1.2);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("song.mp3")});
}

TEST_F(WatcherFixture, OneReportPerBurstAndOldOrDeletedFilesNever) {
    folder.write("b.pdf", 1);
    folder.write("a.pdf", 1);
    folder.files.erase("already.zip");
    folder.announce(FolderChange::removed, "already.zip");
    time.advance(1.2);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("a.pdf")});
    time.advance(10);
    EXPECT_EQ(reported.size(), 1U);
}

// stop() drops the pending settle for a.pdf and ends the folder watch. After start() only b.pdf is
// reported, so a.pdf, seen before stopping, stays known and is never announced.
TEST_F(WatcherFixture, StoppingCancelsTheScanAndKeepsWhatIsKnown) {
    folder.write("a.pdf", 1);
    watcher.stop();
    time.advance(5);
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(folder.watching);
    watcher.start();
    folder.write("b.pdf", 1);
    time.advance(1.2);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("b.pdf")});
}

// start() may be called again after a denial. Each call checks the folder's current listable and
// watchable flags, and denied() clears only once both hold.
TEST(DownloadsWatcherStart, AFolderThatCannotBeListedOrWatchedIsDenied) {
    ManualScheduler time;
    FakeDownloadFolder folder;
    DownloadsWatcher watcher(folder, time);
    folder.listable = false;
    watcher.start();
    EXPECT_TRUE(watcher.denied());
    EXPECT_FALSE(watcher.isWatching());
    folder.listable = true;
    folder.watchable = false;
    watcher.start();
    EXPECT_TRUE(watcher.denied());
    folder.watchable = true;
    watcher.start();
    EXPECT_FALSE(watcher.denied());
    EXPECT_TRUE(watcher.isWatching());
}

// The same rules on a real folder with inotify; the settle delay runs in virtual time.
struct InotifyFixture : testing::Test {
    tobrin::test::TemporaryFolder temporary;
    ManualScheduler time;
    std::unique_ptr<InotifyDownloadFolder> folder;
    std::unique_ptr<DownloadsWatcher> watcher;
    std::vector<QString> reported;
    int changes = 0;

    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        ASSERT_TRUE(temporary.writeFile("present.txt", "here before"));
        folder = std::make_unique<InotifyDownloadFolder>(QString::fromStdString(temporary.path()));
        watcher = std::make_unique<DownloadsWatcher>(*folder, time);
        watcher->onNewFile = [this](const QString& name) { reported.push_back(name); };
        // Count what arrives from the kernel, then pass it on.
        auto forward = folder->onChange;
        folder->onChange = [this, forward](FolderChange change, const QByteArray& name) {
            ++changes;
            forward(change, name);
        };
        watcher->start();
        ASSERT_TRUE(watcher->isWatching());
    }

    std::string path(const char* name) const { return temporary.filePath(name); }

    // Waits until the kernel's events up to `count` have been delivered, then lets the folder settle.
    void settleAfter(int count) {
        // Kernel events reach the folder through the Qt event loop, so the loop is pumped for up
        // to 5 s until `count` events have been seen. Advancing virtual time before that could run
        // the settle before the events land.
        const QDeadlineTimer deadline(5000);
        while (changes < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_GE(changes, count);
        time.advance(DownloadsWatcher::settleDelay);
    }
};

TEST_F(InotifyFixture, ABrowserStyleDownloadGivesOneReport) {
    // The counts below come from writeFile producing a create and a close (2 events). The rename
    // produces moved-from and moved-to, making 4 in total.
    ASSERT_TRUE(temporary.writeFile("x.crdownload", std::string(10000, 'x')));      // create, close
    ASSERT_EQ(std::rename(path("x.crdownload").c_str(), path("x.pdf").c_str()), 0); // moved from, moved to
    settleAfter(4);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("x.pdf")});
}

TEST_F(InotifyFixture, PartialHiddenAndLockFilesGiveNone) {
    ASSERT_TRUE(temporary.writeFile("movie.part", "data"));
    ASSERT_TRUE(temporary.writeFile(".hidden", "data"));
    ASSERT_TRUE(temporary.writeFile("~$letter.docx", "data"));
    // Three files at two events each make six. None is reported: one has a partial suffix, one is
    // hidden and one is a "~$" lock name.
    settleAfter(6);
    EXPECT_TRUE(reported.empty());
}

TEST_F(InotifyFixture, AFileOpenForWritingWaitsForItsClose) {
    const int fd = open(path("big.iso").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    // Only the create has to arrive here. The file is still open for writing, so the settle must
    // report nothing.
    settleAfter(1);
    EXPECT_TRUE(reported.empty());
    close(fd);
    // close() adds the second event, and only then does the file count.
    settleAfter(2);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("big.iso")});
}

TEST_F(InotifyFixture, FiftyFilesAtOnceGiveOneReport) {
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(temporary.writeFile("file" + std::to_string(100 + i) + ".jpg", "jpeg"));
    // Fifty files at two events each make 100. The single report names file100.jpg.
    settleAfter(100);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("file100.jpg")});
}

TEST_F(InotifyFixture, NamesThatAreNotTextAreShownSafely) {
    // A real file name carrying the byte \xff and a newline goes through the same displayName
    // rules as the in-memory tests.
    ASSERT_TRUE(temporary.writeFile("bad\xff name\nwith a line break.pdf", "data"));
    settleAfter(2);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("bad\ufffd name with a line break.pdf")});
}

TEST(InotifyFolder, AMissingFolderOrAFileInsteadOfOneIsDenied) {
    tobrin::test::TemporaryFolder temporary;
    ASSERT_TRUE(temporary.writeFile("plain-file", "not a folder"));
    ManualScheduler time;
    // Both a path that does not exist and a path to a plain file must leave start() denied and not
    // watching.
    for (const std::string& where : {temporary.filePath("missing"), temporary.filePath("plain-file")}) {
        InotifyDownloadFolder folder(QString::fromStdString(where));
        DownloadsWatcher watcher(folder, time);
        watcher.start();
        EXPECT_TRUE(watcher.denied()) << where;
        EXPECT_FALSE(watcher.isWatching()) << where;
    }
}

} // namespace
