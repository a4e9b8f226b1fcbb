/*
 * Works the results pane as a user would, through its edit commands, keys, tool bar, context menu,
 * clipboard, input method and drops, and checks the document, the size count and the enabled
 * states afterwards. Output comes through the rig's writer, and the tests rely on its difference
 * from user edits: a write is not undoable and ends the undo history. A row is a single object
 * character in the document that copying turns into text, so many checks count rows or look at
 * character formats next to them. The clipboard is shared by all tests, so each one sets or clears
 * what it depends on.
 */
#include "ResultsPaneRig.h"

#include "ui/CommandIds.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The fields stand in the order of the tool bar's buttons, which lets toolBarStates fill them by
// position.
struct States {
    bool cut, copy, selectAll, clear, undo, print;
    bool operator==(const States &) const = default;
};

// GoogleTest finds this through the argument's namespace and prints named states in a failure
// instead of raw bytes, so it has to stay in the namespace of States.
void PrintTo(const States &s, std::ostream *out)
{
    *out << "cut " << s.cut << " copy " << s.copy << " selectAll " << s.selectAll << " clear " << s.clear
         << " undo " << s.undo << " print " << s.print;
}

States states(const CStatusViewPane &pane)
{
    return {pane.canCut(), pane.canCopy(), pane.canSelectAll(), pane.canClear(), pane.canUndo(), pane.canPrint()};
}

States toolBarStates(const CStatusViewPane &pane)
{
    // A separator would count as an action and shift the indexes; ToolBarButtonsInOrder holds the
    // bar to exactly these six.
    const QList<QAction *> actions = pane.toolBar()->actions();
    return {actions[0]->isEnabled(), actions[1]->isEnabled(), actions[2]->isEnabled(),
            actions[3]->isEnabled(), actions[4]->isEnabled(), actions[5]->isEnabled()};
}

TEST(EditCommands, EmptyPaneOffersNothing)
{
    ResultsPaneRig rig;
    const States none{false, false, false, false, false, false};
    EXPECT_EQ(states(rig.pane), none);
    EXPECT_EQ(toolBarStates(rig.pane), none);
    EXPECT_TRUE(rig.pane.sizePaneToolTip().isEmpty());
}

TEST(EditCommands, StatesFollowTextSelectionAndUndo)
{
    ResultsPaneRig rig;
    rig.writePingRun();
    // Cut and copy wait for a selection. Undo stays off although text was added, because output
    // from the writer is not an edit of the user's.
    EXPECT_EQ(states(rig.pane), (States{false, false, true, true, false, true}));

    rig.pane.OnEditSelectAll();
    EXPECT_EQ(states(rig.pane), (States{true, true, true, true, false, true}));
    EXPECT_EQ(toolBarStates(rig.pane), states(rig.pane));

    rig.pane.OnEditClear();
    // With the text gone, undo is the only command left.
    EXPECT_EQ(states(rig.pane), (States{false, false, false, false, true, false}));
    EXPECT_EQ(toolBarStates(rig.pane), states(rig.pane));
}

TEST(EditCommands, CopyGivesTheSelectedRowsWithTabs)
{
    ResultsPaneRig rig;
    rig.writePingReply(1);
    rig.writePingReply(2);
    rig.pane.OnEditSelectAll();
    rig.pane.OnEditCopy();
    // Each row comes out as its columns with tabs between them and a line end after it, padding
    // blanks included.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u" 1 \t127.0.0.1  \t 0 \t 64 \t 64 \n 2 \t127.0.0.1  \t 0 \t 64 \t 64 \n"_s);
}

TEST(EditCommands, CtrlCInTheViewCopies)
{
    ResultsPaneRig rig;
    rig.writePingReply(3);
    rig.pane.OnEditSelectAll();
    // Emptied first, so that text left by an earlier copy cannot pass for the result of the key.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(rig.pane.textView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u" 3 \t127.0.0.1  \t 0 \t 64 \t 64 \n"_s);
}

TEST(EditCommands, CutTakesTheTextAndUpdatesTheSize)
{
    ResultsPaneRig rig;
    rig.writePingReply(1);
    rig.pane.OnEditSelectAll();
    rig.pane.OnEditCut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u" 1 \t127.0.0.1  \t 0 \t 64 \t 64 \n"_s);
    // The count has to drop with the cut itself, without waiting for another write.
    EXPECT_EQ(rig.pane.resultsTextSize(), 0);
    EXPECT_TRUE(rig.document()->isEmpty());
}

TEST(EditCommands, ClearThenUndoBringsTheTextBackWithTheCaretAtTheStart)
{
    ResultsPaneRig rig;
    rig.writePingRun();
    const QString text = rig.pane.plainText();
    const qint64 size = rig.pane.resultsTextSize();
    // A marker text: if clearing went through the clipboard as cutting does, it would be replaced.
    QGuiApplication::clipboard()->setText(u"kept"_s);

    rig.pane.OnEditClear();
    EXPECT_EQ(rig.pane.resultsTextSize(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"kept"_s); // Clear uses no clipboard

    rig.pane.OnEditUndo();
    EXPECT_EQ(rig.pane.plainText(), text);
    EXPECT_EQ(rig.pane.resultsTextSize(), size);
    // The restored text is neither selected nor scrolled to by the caret, which stays at position
    // 0.
    EXPECT_EQ(rig.pane.textView()->textCursor().position(), 0);
    EXPECT_FALSE(rig.pane.textView()->textCursor().hasSelection());
}

TEST(EditCommands, AWriteEndsTheUndoHistory)
{
    ResultsPaneRig rig;
    rig.writePingReply(1);
    rig.pane.OnEditClear();
    // Makes sure there was something to undo, so that the check after the write shows a change.
    ASSERT_TRUE(rig.pane.canUndo());
    rig.writePingReply(2);
    EXPECT_FALSE(rig.pane.canUndo());
}

// Every row has a text format of its own; rows cut or cleared must not
// leave theirs behind, or memory grows with every Clear All Text.
TEST(EditCommands, RowsClearedOrCutLeaveNothingBehindOnceOutputComesAgain)
{
    ResultsPaneRig rig;
    rig.writePingReply(1);
    // The number of formats in a document holding one row, to which each round has to return.
    const qsizetype oneRow = rig.document()->allFormats().size();
    for (const auto &empty : {&CStatusViewPane::OnEditClear, &CStatusViewPane::OnEditCut}) {
        for (quint32 sequence = 2; sequence < 200; ++sequence)
            rig.writePingReply(sequence);
        // Shows that rows really add formats: 198 are written here, and without this growth the
        // comparison at the end would hold even if nothing were ever removed.
        ASSERT_GT(rig.document()->allFormats().size(), oneRow + 100);
        // Cut needs the selection; clear works without it, but takes the same path here.
        rig.pane.OnEditSelectAll();
        (rig.pane.*empty)();
        // The count is taken after a new write and not straight after the clear, when undo can
        // still bring the rows back and needs their formats.
        rig.writePingReply(1);
        EXPECT_EQ(rig.document()->allFormats().size(), oneRow);
    }
}

TEST(EditCommands, PasteWaitsForTheNextWriteToBeCounted)
{
    ResultsPaneRig rig;
    rig.writePingReply(1);
    const qint64 before = rig.pane.resultsTextSize();
    QGuiApplication::clipboard()->setText(u"abc"_s);
    rig.pane.OnEditPaste();
    // The paste is in the document but not yet in the count.
    EXPECT_EQ(rig.pane.resultsTextSize(), before);
    rig.writer.AppendResult(u"d}"_s, QString(), TextStyle::Plain);
    // Measured from before the paste, so the growth of 8 covers the pasted text and the new output
    // together.
    EXPECT_EQ(rig.pane.resultsTextSize(), before + 2 * 4);
}

TEST(EditCommands, ToolBarButtonsInOrder)
{
    CStatusViewPane pane;
    QStringList tips;
    for (const QAction *action : pane.toolBar()->actions())
        tips.append(action->toolTip());
    // Comparing whole lists also fixes the number of buttons, on which toolBarStates relies.
    EXPECT_EQ(tips, QStringList({u"Cut"_s, u"Copy"_s, u"Select All"_s, u"Clear All Text"_s, u"Undo"_s, u"Print"_s}));
}

// Context menu 32802: the items in order, the pane's own commands with its
// states, the rest taken from the frame's actions.
TEST(ContextMenu, ItemsStatesAndForwarding)
{
    ResultsPaneRig rig;
    rig.writePingReply(1);
    // Declared before the menu, so both actions outlive the items that forward to them.
    QAction ping(u"Cancel Ping"_s);
    QAction showLog(u"&Show Log"_s);
    // Set to disabled, so the menu's item for it has to be disabled too. Its text differs from the
    // expected "Show Lo&g", which shows that this item keeps its own text while the ping item
    // takes the action's.
    showLog.setEnabled(false);
    int pings = 0;
    QObject::connect(&ping, &QAction::triggered, [&] { ++pings; });
    rig.pane.setFrameAction(CommandId::MenuPing, &ping);
    rig.pane.setFrameAction(CommandId::MenuShowLog, &showLog);

    const std::unique_ptr<QMenu> menu = rig.pane.createContextMenu();
    QStringList texts;
    QList<bool> enabled;
    for (const QAction *item : menu->actions()) {
        // Separators are listed as well, so the positions in both lists match the indexes of
        // menu->actions(). They report themselves enabled, which explains the true at each "-".
        texts.append(item->isSeparator() ? u"-"_s : item->text());
        enabled.append(item->isEnabled());
    }
    EXPECT_EQ(texts, QStringList({u"Clea&r All Text"_s, u"-"_s, u"Cop&y"_s, u"&Cut"_s, u"&Select All"_s, u"-"_s,
                                  u"&Undo"_s, u"-"_s, u"Cancel Ping"_s, u"&Lookup"_s, u"&Trace"_s,
                                  u"Save &Report..."_s, u"-"_s,
                                  u"Start Logg&ing"_s, u"Show Lo&g"_s, u"Cle&ar Log"_s, u"-"_s,
                                  u"S&how All Options"_s, u"-"_s, u"Help T&opics"_s, u"-"_s, u"&Exit"_s}));
    // Clear and Select All with text; Copy, Cut, Undo without a selection
    // or history; Ping from its action; the rest have no enabled action.
    EXPECT_EQ(enabled, QList<bool>({true, true, false, false, true, true, false, true, true, false, false, false,
                                    true, false, false, false, true, false, true, false, true, false}));

    // Index 8 is "Cancel Ping": triggering the item has to trigger the frame's action, once.
    menu->actions()[8]->trigger();
    EXPECT_EQ(pings, 1);
    // Index 0 is the clear command, which the pane carries out itself.
    menu->actions()[0]->trigger();
    EXPECT_TRUE(rig.document()->isEmpty());
}

} // namespace

namespace {

TEST(EditCommands, PasteTakesOnlyTheText)
{
    ResultsPaneRig rig;
    // Not deleted here, because the clipboard takes ownership in setMimeData.
    auto *data = new QMimeData;
    // The editor would read Markdown when it comes first, and HTML.
    data->setData(u"text/markdown"_s, "**md**");
    data->setHtml(u"<b>bold</b><img src=\"file:///etc/hostname\">"_s);
    data->setText(u"plain"_s);
    QGuiApplication::clipboard()->setMimeData(data);
    rig.pane.OnEditPaste();
    EXPECT_EQ(rig.pane.plainText(), u"plain"_s);
    QTextCursor cursor(rig.document());
    // A cursor's charFormat describes the character before it, so position 1 gives the format of
    // the first letter.
    cursor.setPosition(1);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
}

// Where the user types or pastes: the caret or a selection around the
// second of three rows in one text block (offsets from its object; the
// line separators are at -1 and +1).
struct InsertionCase {
    const char *name;
    // Where the selection starts. The cursor is set here first and then moved to position with the
    // anchor kept, so equal values mean a bare caret and a smaller position a backwards selection.
    int anchor;
    int position;
};

// Offset 0 is just before the row's object and 1 just after it. Going to 2 takes in the line
// separator behind the row, and starting at -1 the one in front.
const InsertionCase insertionCases[] = {
    {"before the row", 0, 0},
    {"after the row", 1, 1},
    {"over the row", 0, 1},
    {"over the row, selected backwards", 1, 0},
    {"over the row and its line end", 0, 2},
    {"over the row and its line end, selected backwards", 2, 0},
    {"over the line end before the row", -1, 0},
};

enum class Entry { Typed, Pasted, FromInputMethod };

const char *entryName(Entry entry)
{
    switch (entry) {
    case Entry::Typed:
        return "typed";
    case Entry::Pasted:
        return "pasted";
    case Entry::FromInputMethod:
        return "from an input method";
    }
    return "";
}

void enter(ResultsPaneRig &rig, Entry entry, const QString &text)
{
    switch (entry) {
    case Entry::Typed:
        QTest::keyClicks(rig.pane.textView(), text);
        break;
    case Entry::Pasted:
        QGuiApplication::clipboard()->setText(text);
        rig.pane.OnEditPaste();
        break;
    case Entry::FromInputMethod: {
        // An input method delivers its finished text in an event like this, without key presses,
        // so it reaches the editor by another way than typing does.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(rig.pane.textView(), &commit);
        break;
    }
    }
}

// Typed, pasted or put in by an input method at either side of a row (the
// second shares a text block with the first, after a line separator), or
// over a selection next to it, text is plain: drawn in the pane's font,
// no part of a row. Undo takes it back and brings the selected rows back.
TEST(EditCommands, TextTypedOrPastedNextToARowIsPlain)
{
    for (const InsertionCase &where : insertionCases) {
        for (const Entry entry : {Entry::Typed, Entry::Pasted, Entry::FromInputMethod}) {
            const std::string context = std::string(where.name) + ", " + entryName(entry);
            // A new rig for each of the 21 combinations, so neither text nor undo history carries
            // over.
            ResultsPaneRig rig;
            for (quint32 sequence = 1; sequence <= 3; ++sequence)
                rig.writePingReply(sequence);
            const QString before = rig.pane.plainText();
            // Taken before the edit, since inserting or removing characters can move the rows.
            const int second = rig.rows().at(1).position;
            QTextCursor cursor(rig.document());
            cursor.setPosition(second + where.anchor);
            cursor.setPosition(second + where.position, QTextCursor::KeepAnchor);
            rig.pane.textView()->setTextCursor(cursor);
            rig.pane.textView()->setFocus();
            enter(rig, entry, u"x"_s);

            // New text lands at the lower end of the selection, whichever way it was made: anchor
            // 2 and position 0 give the row's own place, anchor -1 and position 0 the place one
            // before it.
            const int at = second + std::min(where.anchor, where.position);
            ASSERT_EQ(rig.document()->characterAt(at), u'x') << context;
            cursor.setPosition(at + 1);
            const QTextCharFormat typed = cursor.charFormat();
            EXPECT_FALSE(ResultsRowObject::isRowFormat(typed)) << context;
            // Equal to an empty format, so not even one property of the neighbouring row may be
            // left on the letter.
            EXPECT_EQ(typed, QTextCharFormat()) << context;
            // The empty format names no font, so it is resolved against the document's default
            // before the sizes are compared.
            EXPECT_EQ(QFontInfo(typed.font().resolve(rig.document()->defaultFont())).pixelSize(),
                      QFontInfo(rig.document()->defaultFont()).pixelSize())
                << context;
            EXPECT_TRUE(rig.pane.plainText().contains(u'x')) << context;

            rig.pane.OnEditUndo();
            // One undo has to take back both the insertion and the removal of the selected text.
            EXPECT_EQ(rig.pane.plainText(), before) << context;
            EXPECT_EQ(rig.rows().size(), 3) << context;
        }
    }
}

// Text dropped at either end of a row's line, where no caret was, is
// plain too.
TEST(EditCommands, TextDroppedNextToARowIsPlain)
{
    for (const bool afterRow : {false, true}) {
        ResultsPaneRig rig;
        for (quint32 sequence = 1; sequence <= 3; ++sequence)
            rig.writePingReply(sequence);
        const int at = rig.rows().at(1).position + (afterRow ? 1 : 0);
        QTextCursor cursor(rig.document());
        cursor.setPosition(at);
        QMimeData data;
        data.setText(u"x"_s);
        // cursorRect answers in the viewport's coordinates, and the events below go to the
        // viewport, so the point needs no mapping.
        const QRect caret = rig.pane.textView()->cursorRect(cursor);
        const QPoint point(caret.left(), caret.center().y());
        // The drop goes to the widget that took the drag's entry.
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rig.pane.textView()->viewport(), &enter);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rig.pane.textView()->viewport(), &drop);

        // Also shows that the drop landed where it was aimed; elsewhere the format check would
        // look at the wrong character.
        ASSERT_EQ(rig.document()->characterAt(at), u'x') << "after the row: " << afterRow;
        cursor.setPosition(at + 1);
        EXPECT_EQ(cursor.charFormat(), QTextCharFormat()) << "after the row: " << afterRow;
        // The dropped letter must not replace or split off a row.
        EXPECT_EQ(rig.rows().size(), 3);
    }
}

} // namespace
