#include "FrameRig.h"

#include "ui/AcceleratorTable.h"
#include "ui/CommandIds.h"

#include <QComboBox>
#include <QSignalSpy>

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

void PrintTo(const KeyCase &row, std::ostream *out)
{
    *out << row.name;
}

class AcceleratorTest : public ::testing::TestWithParam<KeyCase> {
protected:
    static void SetUpTestSuite()
    {
        clearSettingsStore();
        start = new AppStart;
        // Routing is what is tested here: keep Exit from closing the window
        // and Help from taking the focus to a window of its own.
        CommandTable &commands = start->frame().commands();
        commands.setHandler(CommandId::AppExit, [] {});
        for (int id : {CommandId::HelpFinder, CommandId::ContextHelp})
            commands.setHandler(id, [] {});
        // An empty host box: Ping, Lookup and Trace only ask for a host.
        start->frame().FindHostCombo()->setEditText(QString());
    }
    static void TearDownTestSuite()
    {
        delete start;
        start = nullptr;
    }

    static AppStart *start;
};
AppStart *AcceleratorTest::start = nullptr;

TEST_P(AcceleratorTest, KeyReachesItsCommand)
{
    const KeyCase &row = GetParam();
    CMainFrame &frame = start->frame();
    ASSERT_TRUE(start->activate());
    // Focus on a widget that takes no keys itself, as on a toolbar button.
    frame.setFocus();

    QSignalSpy issued(&frame.commands(), &CommandTable::commandIssued);
    const QKeyCombination combination = row.key[0];
    QTest::keyClick(&frame, combination.key(), combination.keyboardModifiers());
    ASSERT_EQ(issued.count(), 1);
    EXPECT_EQ(issued.at(0).at(0).toInt(), row.command);
    if (row.shadows != 0) {
        // The menu twin is listed with the same key and carries the same
        // handler state: both are enabled or both are not.
        EXPECT_EQ(AcceleratorTable::commandFor(row.key), row.command);
        EXPECT_EQ(frame.commands().state(row.command).enabled, frame.commands().state(row.shadows).enabled);
    }
}

INSTANTIATE_TEST_SUITE_P(Table128, AcceleratorTest, ::testing::ValuesIn(KeyCases),
                         [](const ::testing::TestParamInfo<KeyCase> &info) { return info.param.name; });

TEST(AcceleratorTableTest, ListsEveryEntryOfTheTableInOrder)
{
    // Six keys are listed twice; the table keeps all entries.
    EXPECT_EQ(AcceleratorTable::entries().size(), 27);
    EXPECT_EQ(AcceleratorTable::entries().first().command, CommandId::AppExit);
    EXPECT_EQ(AcceleratorTable::entries().last().command, CommandId::SystemTray);
}

} // namespace
