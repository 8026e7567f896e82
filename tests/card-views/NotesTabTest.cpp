// SPDX-License-Identifier: GPL-3.0-or-later
// The notes tab: the text is stored on every change in the real settings
// file and comes back after a restart; copy and clear.
#include "ui/notes/NotesTab.h"

#include "TemporaryFolder.h"
#include "core/state/NotchState.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/IniSettingsStore.h"
#include "ui/widgets/PillStyle.h"

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Text the way a keyboard layout delivers it: key events carrying the
// characters, whatever script they are in (QTest only knows Latin keys).
void type(QWidget* widget, const QString& text) {
    // Each character becomes its own press and release pair with key code 0, so the editor inserts
    // the event's text instead of mapping a key. Greek, symbols and dashes therefore arrive as
    // they would from a layout.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &release);
    }
}

// Words an input method composes arrive all at once.
void compose(QWidget* widget, const QString& text) {
    // Only a commit string is set, with no preedit text, so the editor takes the whole word in one
    // insertion as a finished composition.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// The program as far as notes go: the settings file, the state and the tab.
struct Program {
    // Members are built in declaration order (scheduler, store, state, tab), so the store and
    // scheduler exist before the state is handed them. The tab is sized and shown so that the
    // visibility checks on its buttons reflect a real layout.
    explicit Program(const QString& file) : store(file), state(store, scheduler), tab(state) {
        tab.resize(600, 170);
        tab.show();
    }
    ManualScheduler scheduler;
    IniSettingsStore store;
    NotchState state;
    NotesTab tab;
};

// Members are built in the order folder, file, program, so the path exists before the first
// Program opens it. Every restart reopens this same file.
struct NotesTabTest : testing::Test {
    tobrin::test::TemporaryFolder folder;
    QString file = QString::fromStdString(folder.filePath("tobrin.conf"));
    std::unique_ptr<Program> program = std::make_unique<Program>(file);

    // The old program is destroyed before the new one is built, so the new store can only see what
    // the old one left in the file.
    void restart() {
        program.reset();
        program = std::make_unique<Program>(file);
    }
    NotesTab& tab() { return program->tab; }
};

TEST_F(NotesTabTest, TypedNotesSurviveARestartAndClearEmptiesThem) {
    EXPECT_FALSE(tab().copyButton().isVisible());
    EXPECT_FALSE(tab().clearButton().isVisible());
    EXPECT_EQ(tab().editor().placeholderText(), NotesTab::placeholder());

    // The editor's area is recorded before typing, so the check after the first character shows
    // that the buttons appearing do not shift it.
    const QRect headerBefore = tab().editorArea();
    // The click gives the editor focus before any keys are sent.
    QTest::mouseClick(tab().editor().viewport(), Qt::LeftButton);
    QTest::keyClicks(&tab().editor(), u"C"_s);
    // Pending layout work runs before the geometry and visibility checks.
    QApplication::processEvents();
    EXPECT_EQ(tab().editorArea(), headerBefore) << "the first character moves nothing";
    EXPECT_TRUE(tab().copyButton().isVisible()) << "one character shows the buttons";
    EXPECT_TRUE(tab().clearButton().isVisible());
    // The expected text is built from these steps: "C" + "all Ana" + Return + a composed word + ":
    // " + a composed word + the typed tail. This gives the two lines held in `typed`.
    QTest::keyClicks(&tab().editor(), u"all Ana"_s);
    QTest::keyClick(&tab().editor(), Qt::Key_Return);
    compose(&tab().editor(), u"買い物"_s);
    type(&tab().editor(), u": "_s);
    compose(&tab().editor(), u"牛乳"_s);
    type(&tab().editor(), u" — Ζωή ✓"_s);
    const QString typed = u"Call Ana\n買い物: 牛乳 — Ζωή ✓"_s;
    ASSERT_EQ(program->state.notes(), typed) << "stored on every keystroke";

    // After the restart, both the state and the editor must hold the text read back from the file.
    restart();
    EXPECT_EQ(program->state.notes(), typed);
    EXPECT_EQ(tab().editor().toPlainText(), typed);

    QTest::mouseClick(&tab().clearButton(), Qt::LeftButton);
    EXPECT_TRUE(tab().editor().toPlainText().isEmpty());
    EXPECT_TRUE(program->state.notes().isEmpty());
    EXPECT_FALSE(tab().clearButton().isVisible());
    ASSERT_TRUE(tab().undoClearButton().isVisible()) << "Clear offers Undo for a while";
    QTest::mouseClick(&tab().undoClearButton(), Qt::LeftButton);
    EXPECT_EQ(program->state.notes(), typed) << "Undo brings every line back, stored";
    EXPECT_FALSE(tab().undoClearButton().isVisible());

    // Clear is clicked a second time, so the editor's own undo and redo can be checked against the
    // state.
    QTest::mouseClick(&tab().clearButton(), Qt::LeftButton);
    // Focus goes back to the editor after the button click, before the shortcuts are sent.
    tab().editor().setFocus();
    QTest::keyClick(&tab().editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(program->state.notes(), typed) << "Ctrl+Z undoes Clear too";
    QTest::keyClick(&tab().editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(program->state.notes().isEmpty()) << "and redo clears again";
    // The offer ends at once instead of waiting for its time to run out.
    tab().expireOffers();
    EXPECT_FALSE(tab().undoClearButton().isVisible()) << "the offer runs out";
    // The restart comes after the redo, so the cleared note must be what was last stored.
    restart();
    EXPECT_TRUE(program->state.notes().isEmpty()) << "the empty note is what comes back";
}

TEST_F(NotesTabTest, CopyPutsTheExactTextOnTheClipboard) {
    // The clipboard is filled first, so the check proves that Copy replaced it.
    QGuiApplication::clipboard()->setText(u"something older"_s);
    // The note is set through the state, not typed. It has a blank line and two trailing spaces,
    // so any trimming or line joining would fail the clipboard check.
    program->state.setNotes(u"first line\n\nthird line  "_s);
    ASSERT_TRUE(tab().copyButton().isVisible());
    EXPECT_EQ(tab().editor().toPlainText(), u"first line\n\nthird line  "_s);
    // The width is taken while the label still reads Copy and compared once it reads Copied.
    const int width = tab().copyButton().width();
    QTest::mouseClick(&tab().copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"first line\n\nthird line  "_s);
    EXPECT_EQ(tab().copyButton().text(), u"Copied"_s);
    QApplication::processEvents();
    EXPECT_EQ(tab().copyButton().width(), width) << "the button keeps its size";
    // Ending the offer turns the label back to Copy.
    tab().expireOffers();
    EXPECT_EQ(tab().copyButton().text(), u"Copy"_s);
}

TEST_F(NotesTabTest, LeavingTheTabGivesTheKeyboardBack) {
    tab().editor().setFocus();
    QTest::keyClicks(&tab().editor(), u"x"_s);
    // Hiding the tab must take focus from the editor that just received a key.
    tab().hide();
    EXPECT_FALSE(tab().editor().hasFocus());
}

} // namespace
