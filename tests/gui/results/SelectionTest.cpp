#include "PrintedText.h"
#include "ResultsPaneRig.h"

#include "output/ResultsDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A ping of 40 echoes: rows 0 (the header) to 40 (the timed-out echo);
// rows 0 to 31 share the first text block of rows, 32 to 40 the second.
constexpr quint32 Echoes = 40;

struct Selected {
    QList<int> rows; // indices of the rows selected whole
    QString text;    // what Copy gives for them
};

// Each row's text on a line of its own.
QString linesOf(const ResultsPaneRig &rig, const QList<int> &rows)
{
    const QList<ResultsRowObject::PlacedRow> placed = rig.rows();
    QString text;
    for (const int row : rows)
        text += placed.at(row).row->text() + u'\n';
    return text;
}

QList<int> rowRange(int first, int count)
{
    QList<int> rows;
    for (int row = first; row < first + count; ++row)
        rows.append(row);
    return rows;
}

// The caret at the start of a row's line, and `count` presses of `key`.
Selected pressFromRow(ResultsPaneRig &rig, int row, Qt::Key key, Qt::KeyboardModifiers modifiers, int count,
                      const QList<int> &expected)
{
    ResultsTextView *view = rig.pane.textView();
    QTextCursor caret(rig.document());
    caret.setPosition(rig.rows().at(row).position);
    view->setTextCursor(caret);
    view->setFocus();
    for (int press = 0; press < count; ++press)
        QTest::keyClick(view, key, modifiers);
    return {expected, linesOf(rig, expected)};
}

struct SelectionCase {
    const char *name;
    Selected (*select)(ResultsPaneRig &rig);
};

const SelectionCase selectionCases[] = {
    {"ShiftDownInsideABlock",
     [](ResultsPaneRig &rig) { return pressFromRow(rig, 5, Qt::Key_Down, Qt::ShiftModifier, 3, rowRange(5, 3)); }},
    {"ShiftDownAcrossBlocks",
     [](ResultsPaneRig &rig) { return pressFromRow(rig, 30, Qt::Key_Down, Qt::ShiftModifier, 3, rowRange(30, 3)); }},
    {"ShiftUpAcrossBlocks",
     [](ResultsPaneRig &rig) { return pressFromRow(rig, 33, Qt::Key_Up, Qt::ShiftModifier, 3, rowRange(30, 3)); }},
    // The row's object and the line separator after it.
    {"ShiftRightOverARow",
     [](ResultsPaneRig &rig) { return pressFromRow(rig, 9, Qt::Key_Right, Qt::ShiftModifier, 2, rowRange(9, 1)); }},
    {"MouseDragAcrossBlocks",
     [](ResultsPaneRig &rig) {
         QWidget *viewport = rig.pane.textView()->viewport();
         QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, rig.pointInRow(29, 0, 3));
         QTest::mouseMove(viewport, rig.pointInRow(31, 0, 3));
         QTest::mouseMove(viewport, rig.pointInRow(33, 0, 3));
         QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, rig.pointInRow(33, 0, 3));
         return Selected{rowRange(29, 4), linesOf(rig, rowRange(29, 4))};
     }},
    // On the address in row 12: a row is one character, its word.
    {"DoubleClickOnARow",
     [](ResultsPaneRig &rig) {
         QTest::mouseDClick(rig.pane.textView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                            rig.pointInRow(12, 900, 10));
         return Selected{{12}, rig.rows().at(12).row->text()};
     }},
    {"SelectAll",
     [](ResultsPaneRig &rig) {
         const QString all = rig.pane.plainText();
         rig.pane.OnEditSelectAll();
         return Selected{rowRange(0, static_cast<int>(Echoes) + 1), all};
     }},
};

void PrintTo(const SelectionCase &selection, std::ostream *out)
{
    *out << selection.name;
}

enum class Command { Copy, CutThenUndo, PrintSelection };

const char *commandName(Command command)
{
    switch (command) {
    case Command::Copy:
        return "Copy";
    case Command::CutThenUndo:
        return "CutThenUndo";
    case Command::PrintSelection:
        return "PrintSelection";
    }
    return "";
}

void PrintTo(Command command, std::ostream *out)
{
    *out << commandName(command);
}

// What the pane holds: its text, counted size, shown size and rows.
struct PaneState {
    QString text;
    qint64 size = 0;
    qint64 shownSize = 0;
    qsizetype rows = 0;
    bool operator==(const PaneState &) const = default;
};

void PrintTo(const PaneState &state, std::ostream *out)
{
    *out << "size " << state.size << " shown " << state.shownSize << " rows " << state.rows << " text\n"
         << state.text.toStdString();
}

PaneState stateOf(const ResultsPaneRig &rig)
{
    return {rig.pane.plainText(), ResultsDocument::countTextSize(rig.document()), rig.pane.resultsTextSize(),
            rig.rows().size()};
}

using SelectionParam = std::tuple<SelectionCase, Command>;

class SelectedRows : public ::testing::TestWithParam<SelectionParam> {};

// However the rows were selected, Copy, Cut and printing the selection
// give exactly their text, and leave the pane (after Undo for a Cut) as it
// was: selecting changes no row.
TEST_P(SelectedRows, CommandsGiveTheirTextAndKeepThePane)
{
    const auto &[selection, command] = GetParam();
    if (command == Command::PrintSelection && !canReadPrintedText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ResultsPaneRig rig;
    rig.writePingRun(Echoes);
    const PaneState before = stateOf(rig);
    ASSERT_EQ(before.rows, qsizetype(Echoes) + 1);

    const Selected selected = selection.select(rig);
    ASSERT_TRUE(rig.pane.textView()->textCursor().hasSelection());
    EXPECT_EQ(rig.pane.textView()->selectedResultsText(), selected.text);

    switch (command) {
    case Command::Copy:
        QGuiApplication::clipboard()->clear();
        rig.pane.OnEditCopy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), selected.text);
        break;
    case Command::CutThenUndo:
        QGuiApplication::clipboard()->clear();
        rig.pane.OnEditCut();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), selected.text);
        EXPECT_EQ(rig.rows().size(), before.rows - selected.rows.size());
        EXPECT_EQ(rig.pane.resultsTextSize(), before.size - 2 * selected.text.size());
        rig.pane.OnEditUndo();
        break;
    case Command::PrintSelection: {
        const QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The page's words are the selection's: cells and lines as pdftotext
        // lays them out, in order.
        EXPECT_EQ(printedText(rig.pane, true, dir).simplified(), selected.text.simplified());
        break;
    }
    }
    EXPECT_EQ(stateOf(rig), before);
}

INSTANTIATE_TEST_SUITE_P(
    ByKeysMouseAndSelectAll, SelectedRows,
    ::testing::Combine(::testing::ValuesIn(selectionCases),
                       ::testing::Values(Command::Copy, Command::CutThenUndo, Command::PrintSelection)),
    [](const ::testing::TestParamInfo<SelectionParam> &testInfo) {
        return std::string(std::get<0>(testInfo.param).name) + "_" + commandName(std::get<1>(testInfo.param));
    });

} // namespace
