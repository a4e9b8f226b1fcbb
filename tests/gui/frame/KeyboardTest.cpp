#include "FrameRig.h"

#include "ui/AcceleratorTable.h"
#include "ui/results/CStatusViewPane.h"
#include "ui/CommandIds.h"
#include "ui/OptionsContainer.h"
#include "ui/results/ResultsTextView.h"
#include "ui/ToolBars.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/options/OptionControlIds.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <functional>

namespace {

// Accelerator table 128: every key and the command it must reach. Where a
// key is listed twice the first entry wins; the menu twin it shadows is
// named in `shadows` and has the same handler.
struct KeyCase {
    const char *name;
    QKeySequence key;
    int command;
    int shadows;
};

const KeyCase KeyCases[] = {
    {"CtrlE_Exit", QKeySequence(Qt::CTRL | Qt::Key_E), 57665, 0},
    {"Esc_Nothing", QKeySequence(Qt::Key_Escape), 32768, 0},
    {"ShiftF1_ContextHelp", QKeySequence(Qt::SHIFT | Qt::Key_F1), 57669, 0},
    {"ShiftDelete_ClearAll", QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57633, 0},
    {"CtrlC_Copy", QKeySequence(Qt::CTRL | Qt::Key_C), 57634, 0},
    {"CtrlInsert_Copy", QKeySequence(Qt::CTRL | Qt::Key_Insert), 57634, 0},
    {"CtrlX_Cut", QKeySequence(Qt::CTRL | Qt::Key_X), 57635, 0},
    {"CtrlV_Paste", QKeySequence(Qt::CTRL | Qt::Key_V), 57637, 0},
    {"ShiftInsert_Paste", QKeySequence(Qt::SHIFT | Qt::Key_Insert), 57637, 0},
    {"CtrlA_SelectAll", QKeySequence(Qt::CTRL | Qt::Key_A), 57642, 0},
    {"AltBackspace_Undo", QKeySequence(Qt::ALT | Qt::Key_Backspace), 57643, 0},
    {"CtrlZ_Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), 57643, 0},
    {"F1_HelpTopics", QKeySequence(Qt::Key_F1), 57667, 0},
    {"CtrlO_StartLogging", QKeySequence(Qt::CTRL | Qt::Key_O), 431, 11011},
    {"CtrlG_ClearLog", QKeySequence(Qt::CTRL | Qt::Key_G), 432, 11013},
    {"CtrlW_ShowLog", QKeySequence(Qt::CTRL | Qt::Key_W), 433, 11012},
    {"CtrlL_Lookup", QKeySequence(Qt::CTRL | Qt::Key_L), 401, 11001},
    {"CtrlP_Ping", QKeySequence(Qt::CTRL | Qt::Key_P), 400, 11000},
    {"CtrlT_Trace", QKeySequence(Qt::CTRL | Qt::Key_T), 402, 11002},
    {"CtrlH_ShowHideAllOptions", QKeySequence(Qt::CTRL | Qt::Key_H), 11016, 0},
    {"CtrlY_SystemTray", QKeySequence(Qt::CTRL | Qt::Key_Y), 11024, 0},
};

// The places the keyboard focus can be in the main window. Each prepares
// its place (a tab to the front, a pane floated) and names the widget that
// takes the focus.
struct FocusPlace {
    const char *name;
    std::function<QWidget *(CMainFrame &)> prepare;
};

QWidget *frontTab(QDockWidget *pane, const QString &control)
{
    pane->show();
    pane->raise();
    return pane->findChild<QWidget *>(control);
}

const FocusPlace FocusPlaces[] = {
    {"HostBox", [](CMainFrame &frame) -> QWidget * { return frame.FindHostCombo(); }},
    {"NumberEdit",
     [](CMainFrame &frame) { return frontTab(frame.options().pingOptions(), controlName(ControlId::Packets)); }},
    {"PacketData",
     [](CMainFrame &frame) { return frontTab(frame.options().pingOptions(), controlName(ControlId::PacketData)); }},
    {"LogPath",
     [](CMainFrame &frame) { return frontTab(frame.options().logOptions(), controlName(ControlId::LogPath)); }},
    {"ResultsPane",
     [](CMainFrame &frame) -> QWidget * { return resultsPane(frame).textView(); }},
    {"FloatingPane",
     [](CMainFrame &frame) {
         QDockWidget *pane = frame.options().otherOptions();
         pane->setFloating(true);
         pane->show();
         return pane->findChild<QWidget *>(controlName(ControlId::PurgeResults));
     }},
    {"ToolbarButton",
     [](CMainFrame &frame) -> QWidget * {
         const QList<QAction *> lookup = frame.commands().placements(CommandId::Lookup);
         return lookup.isEmpty() ? nullptr : frame.toolBars().toolkit()->widgetForAction(lookup.first());
     }},
};

void PrintTo(const FocusPlace &place, std::ostream *out)
{
    *out << place.name;
}

// Gives `widget` the keyboard focus in its window, made the active one.
bool focusOn(QWidget *widget)
{
    QWidget *window = widget->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    // The offscreen platform activates a floating pane's window, but the
    // widgets keep the frame as the active window; a click into the pane
    // on a desktop makes the pane's window the active one.
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    widget->setFocus(Qt::OtherFocusReason);
    QWidget *focus = QApplication::focusWidget();

    return focus && (focus == widget || widget->isAncestorOf(focus) || focus->focusProxy() == widget
                     || widget->focusProxy() == focus);
}

class AcceleratorTest : public ::testing::TestWithParam<FocusPlace> {
protected:
    static void SetUpTestSuite()
    {
        clearSettingsStore();
        start = new AppStart;
        // Routing is what is tested here: every command of the table does
        // nothing, so none moves the focus, hides a pane or closes the window.
        CommandTable &commands = start->frame().commands();
        for (const KeyCase &row : KeyCases) {
            commands.setHandler(row.command, [] {});
            if (row.shadows != 0)
                commands.setHandler(row.shadows, [] {});
        }
    }
    static void TearDownTestSuite()
    {
        delete start;
        start = nullptr;
    }

    static AppStart *start;
};
AppStart *AcceleratorTest::start = nullptr;

// Real key events go to the focused widget, so a field that claims a key
// for itself (a line edit's Ctrl+E, Shift+Delete, Ctrl+A ...) takes part:
// the table wins from every place.
TEST_P(AcceleratorTest, EveryKeyReachesItsCommandFromThisPlace)
{
    CMainFrame &frame = start->frame();
    ASSERT_TRUE(start->activate());
    QWidget *place = GetParam().prepare(frame);
    ASSERT_NE(place, nullptr);

    for (const KeyCase &row : KeyCases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(focusOn(place));
        QSignalSpy issued(&frame.commands(), &CommandTable::commandIssued);
        const QKeyCombination combination = row.key[0];
        QTest::keyClick(QApplication::focusWidget(), combination.key(), combination.keyboardModifiers());
        ASSERT_EQ(issued.count(), 1);
        EXPECT_EQ(issued.at(0).at(0).toInt(), row.command);
        if (row.shadows != 0) {
            EXPECT_EQ(AcceleratorTable::commandFor(row.key), row.command);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table128, AcceleratorTest, ::testing::ValuesIn(FocusPlaces),
                         [](const ::testing::TestParamInfo<FocusPlace> &testInfo) { return testInfo.param.name; });

// The edit keys, taken from the fields by the table, edit the focused field
// through the edit commands: the host box and the option fields alike.
struct FieldCase {
    const char *name;
    int placeIndex;
};

void PrintTo(const FieldCase &row, std::ostream *out)
{
    *out << row.name;
}

class EditKeysTest : public ::testing::TestWithParam<FieldCase> {
protected:
    void SetUp() override { clearSettingsStore(); }
};

QString fieldText(QWidget *field)
{
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->currentText();
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *text = qobject_cast<QPlainTextEdit *>(field))
        return text->toPlainText();
    return QStringLiteral("<not a field>");
}

TEST_P(EditKeysTest, SelectAllCutPasteUndoAndClearActOnTheField)
{
    AppStart start;
    ASSERT_TRUE(start.activate());
    QWidget *field = FocusPlaces[GetParam().placeIndex].prepare(start.frame());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(focusOn(field));
    const auto key = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), pressed, modifiers);
    };
    // Typing over everything the field held.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_2, Qt::NoModifier);
    key(Qt::Key_5, Qt::NoModifier);
    const QString typed = QStringLiteral("25");
    ASSERT_EQ(fieldText(field), typed);

    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), typed);
    EXPECT_EQ(fieldText(field), QString());
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(fieldText(field), typed);
    key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(fieldText(field), QString());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fieldText(field), typed);
    // The key still went to the table: Ctrl+E is Exit here, not "end of line".
    QSignalSpy issued(&start.frame().commands(), &CommandTable::commandIssued);
    start.frame().commands().setHandler(CommandId::AppExit, [] {});
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(issued.count(), 1);
    EXPECT_EQ(issued.at(0).at(0).toInt(), CommandId::AppExit);
}

// Indexes into FocusPlaces.
INSTANTIATE_TEST_SUITE_P(Fields, EditKeysTest,
                         ::testing::Values(FieldCase{"HostBox", 0}, FieldCase{"PacketData", 2},
                                           FieldCase{"LogPath", 3}),
                         [](const ::testing::TestParamInfo<FieldCase> &testInfo) { return testInfo.param.name; });

TEST(AcceleratorTableTest, ListsEveryEntryOfTheTableInOrder)
{
    // Six keys are listed twice; the table keeps all entries.
    EXPECT_EQ(AcceleratorTable::entries().size(), 27);
    EXPECT_EQ(AcceleratorTable::entries().first().command, CommandId::AppExit);
    EXPECT_EQ(AcceleratorTable::entries().last().command, CommandId::SystemTray);
}

} // namespace
