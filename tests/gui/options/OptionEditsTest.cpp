/*
 * Types, clicks and pastes into the controls of the option panes and checks that the shown text
 * and the member in the rig's settings agree. The fixture first loads the settings into the panes
 * and shows them, and each test then works on real widgets found by control id. Two tables feed
 * parameterized tests: one for what number edits make of typed text, one for check boxes and their
 * labels. The other tests cover spin steps, pasted and stored texts, and the signals by which
 * panes report to the frame.
 */
#include "tests/gui/options/OptionsPaneRig.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/support/QtPrinters.h"
#include "ui/options/DigitsSpinEdit.h"
#include "ui/options/LimitedTextEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <QAction>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

class OptionEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controls take their values from the settings before any input, so a test starts with
        // both sides equal.
        rig.showSettings();
        for (QWidget *pane : rig.panes())
            pane->show();
    }

    DigitsSpinEdit *edit(int id) { return rig.control<DigitsSpinEdit>(id); }

    // Replaces the edit's text by typing, as a user who selected it all.
    static void typeOver(DigitsSpinEdit *edit, const QString &typed)
    {
        edit->setFocus();
        // With everything selected the first key replaces the old text. Each key is a change of
        // its own, so the edit settles the value several times on the way to the full number.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    }

    // Clicks one arrow of the spin, at the place where the current style draws it, so the test
    // does not depend on fixed pixel positions.
    static void clickSpin(DigitsSpinEdit *edit, QStyle::SubControl button)
    {
        QStyleOptionSpinBox option;
        option.initFrom(edit);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        // Both directions are marked as possible, whatever the present value; the option serves
        // only to find the arrow's rectangle.
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect rect = edit->style()->subControlRect(QStyle::CC_SpinBox, &option, button, edit);
        QTest::mouseClick(edit, Qt::LeftButton, {}, rect.center());
    }

    // A click on the box's indicator, where a user clicks.
    static void clickBox(QCheckBox *box)
    {
        QStyleOptionButton option;
        option.initFrom(box);
        // Without a position mouseClick aims at the middle of the widget, which in a wide box need
        // not be the indicator.
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }

    // GoogleTest makes a new fixture for each test, so settings changed in one test do not reach
    // the next.
    OptionsPaneRig rig;
};

} // namespace

TEST_F(OptionEditsTest, TypingNineIntoThePacketsEditKeepsNine)
{
    typeOver(edit(ControlId::Packets), QStringLiteral("9"));
    EXPECT_EQ(edit(ControlId::Packets)->editText(), QStringLiteral("9"));
    EXPECT_EQ(rig.settings.m_nPackets, 9);
}

TEST_F(OptionEditsTest, EmptyingThePacketsEditShowsOneAtOnce)
{
    DigitsSpinEdit *packets = edit(ControlId::Packets);
    packets->setFocus();
    packets->selectAll();
    // Deletes the selected text and leaves the edit empty for a moment. It is filled with 1 at
    // once, without waiting for Enter or a change of focus.
    QTest::keyClick(packets, Qt::Key_Backspace);
    EXPECT_EQ(packets->editText(), QStringLiteral("1"));
    EXPECT_EQ(rig.settings.m_nPackets, 1);
}

TEST_F(OptionEditsTest, TypingSixThousandPacketsGivesFiveThousand)
{
    // "600" is still within range; the last key makes 6000, which is cut to the maximum of 5000.
    typeOver(edit(ControlId::Packets), QStringLiteral("6000"));
    EXPECT_EQ(edit(ControlId::Packets)->editText(), QStringLiteral("5000"));
    EXPECT_EQ(rig.settings.m_nPackets, 5000);
}

TEST_F(OptionEditsTest, SpinningThePacketsDownToZeroGivesOne)
{
    DigitsSpinEdit *packets = edit(ControlId::Packets);
    typeOver(packets, QStringLiteral("2"));
    clickSpin(packets, QStyle::SC_SpinBoxDown);
    EXPECT_EQ(packets->editText(), QStringLiteral("1"));
    // The spin reaches 0, which the edit lifts back to 1.
    QTest::keyClick(packets, Qt::Key_Down);
    EXPECT_EQ(packets->editText(), QStringLiteral("1"));
    EXPECT_EQ(rig.settings.m_nPackets, 1);
    // Going up from here must give 2. If the spin had kept the 0 it reached before, this step
    // would give just 1.
    clickSpin(packets, QStyle::SC_SpinBoxUp);
    EXPECT_EQ(rig.settings.m_nPackets, 2);
}

namespace {

// One row: text typed into one edit, and what the edit and its setting must then hold.
struct TypingCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char *name;
    int id;
    QString typed;
    // Also the expected setting, read as a number, so it must be a plain integer.
    QString shown;
    // Reads the setting that belongs to the edit, which lets one test body serve members of
    // different names.
    std::function<int(const ProbeSettings &)> member;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const TypingCase &c, std::ostream *out)
{
    *out << c.name;
}

// The rows show three different effects. Keys past the length limit are refused: "12345" in a
// four-character edit leaves 1234. Characters other than digits are skipped: "1a2-b3" gives 123. A
// complete number out of range is moved to the nearest bound: 7 becomes 5 for the results limit,
// 150 becomes 100 for the loss alert, and 0 becomes 1.
const TypingCase TypingCases[] = {
    {"PacketsStopAtFourCharacters", ControlId::Packets, QStringLiteral("12345"), QStringLiteral("1234"),
     [](const ProbeSettings &s) { return s.m_nPackets.load(); }},
    {"PacketsRefuseLetters", ControlId::Packets, QStringLiteral("1a2-b3"), QStringLiteral("123"),
     [](const ProbeSettings &s) { return s.m_nPackets.load(); }},
    {"TimeoutAcceptsNinetyNine", ControlId::Timeout, QStringLiteral("99"), QStringLiteral("99"),
     [](const ProbeSettings &s) { return s.m_nTimeout.load(); }},
    {"TimeoutZeroIsOne", ControlId::Timeout, QStringLiteral("0"), QStringLiteral("1"),
     [](const ProbeSettings &s) { return s.m_nTimeout.load(); }},
    {"HopsZeroIsOne", ControlId::Hops, QStringLiteral("0"), QStringLiteral("1"),
     [](const ProbeSettings &s) { return s.m_nHops.load(); }},
    {"HopsStopAtTwoCharacters", ControlId::Hops, QStringLiteral("123"), QStringLiteral("12"),
     [](const ProbeSettings &s) { return s.m_nHops.load(); }},
    {"IntervalStopsAtTwoCharacters", ControlId::ContinuousInterval, QStringLiteral("345"), QStringLiteral("34"),
     [](const ProbeSettings &s) { return s.m_nContInterval.load(); }},
    {"IntervalZeroIsOne", ControlId::ContinuousInterval, QStringLiteral("0"), QStringLiteral("1"),
     [](const ProbeSettings &s) { return s.m_nContInterval.load(); }},
    {"PurgeResultsSevenIsFive", ControlId::PurgeResults, QStringLiteral("7"), QStringLiteral("5"),
     [](const ProbeSettings &s) { return s.m_nPurgeResultsMB.load(); }},
    {"PurgeResultsZeroIsOne", ControlId::PurgeResults, QStringLiteral("0"), QStringLiteral("1"),
     [](const ProbeSettings &s) { return s.m_nPurgeResultsMB.load(); }},
    {"PurgeLogNinetyNineStays", ControlId::PurgeLog, QStringLiteral("99"), QStringLiteral("99"),
     [](const ProbeSettings &s) { return s.m_nPurgeLogMB.load(); }},
    {"GraphHistoryZeroIsOne", ControlId::GraphHistory, QStringLiteral("0"), QStringLiteral("1"),
     [](const ProbeSettings &s) { return s.m_nGraphMinutes.load(); }},
    {"GraphHistoryStopsAtTwoCharacters", ControlId::GraphHistory, QStringLiteral("123"), QStringLiteral("12"),
     [](const ProbeSettings &s) { return s.m_nGraphMinutes.load(); }},
    {"AlertLossOverAHundredIsAHundred", ControlId::AlertLoss, QStringLiteral("150"), QStringLiteral("100"),
     [](const ProbeSettings &s) { return s.m_alertLossPercent.load(); }},
    {"AlertRttZeroIsOne", ControlId::AlertRtt, QStringLiteral("0"), QStringLiteral("1"),
     [](const ProbeSettings &s) { return s.m_alertRttMs.load(); }},
    {"AlertRttStopsAtFiveCharacters", ControlId::AlertRtt, QStringLiteral("123456"), QStringLiteral("12345"),
     [](const ProbeSettings &s) { return s.m_alertRttMs.load(); }},
    {"AlertProbesOverAThousandIsAThousand", ControlId::AlertProbes, QStringLiteral("5000"), QStringLiteral("1000"),
     [](const ProbeSettings &s) { return s.m_alertProbes.load(); }},
};

class TypingTest : public OptionEditsTest, public ::testing::WithParamInterface<TypingCase> {};

} // namespace

TEST_P(TypingTest, TheEditShowsAndTheSettingHoldsTheSettledValue)
{
    DigitsSpinEdit *target = edit(GetParam().id);
    typeOver(target, GetParam().typed);
    EXPECT_EQ(target->editText(), GetParam().shown);
    // Edit and setting are compared with the same expected value, so a correction that reached
    // only one of them fails.
    EXPECT_EQ(GetParam().member(rig.settings), GetParam().shown.toInt());
}

// The generator puts the row's name in place of an index, so a failure can be told from the test
// name.
INSTANTIATE_TEST_SUITE_P(Edits, TypingTest, ::testing::ValuesIn(TypingCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(OptionEditsTest, TheIntervalKeepsTheLastTwoCharactersOfALongerText)
{
    DigitsSpinEdit *interval = edit(ControlId::ContinuousInterval);
    // Sets the text whole, without typing. Typed keys past the limit are refused and the first two
    // digits stay, whereas here the last two are kept: "150" gives "50", not "15".
    interval->setEditText(QStringLiteral("150"));
    EXPECT_EQ(interval->editText(), QStringLiteral("50"));
    EXPECT_EQ(rig.settings.m_nContInterval, 50);
    // "100" keeps "00", which is 0 and becomes 1.
    interval->setEditText(QStringLiteral("100"));
    EXPECT_EQ(interval->editText(), QStringLiteral("1"));
    EXPECT_EQ(rig.settings.m_nContInterval, 1);
}

TEST_F(OptionEditsTest, HopsAboveNinetyNineComeFromTheSpinAndStay)
{
    DigitsSpinEdit *hops = edit(ControlId::Hops);
    typeOver(hops, QStringLiteral("99"));
    // The limit of two characters applies to typing, not to stepping, so the spin may produce a
    // third digit.
    QTest::keyClick(hops, Qt::Key_Up);
    EXPECT_EQ(hops->editText(), QStringLiteral("100"));
    EXPECT_EQ(rig.settings.m_nHops, 100);
    // Unlike the interval, this edit keeps a longer text that is set whole; 255 is also the top of
    // its spin.
    hops->setEditText(QStringLiteral("255"));
    // At the maximum a further step does nothing: it neither passes 255 nor wraps round to the
    // minimum.
    QTest::keyClick(hops, Qt::Key_Up);
    EXPECT_EQ(hops->editText(), QStringLiteral("255"));
    EXPECT_EQ(rig.settings.m_nHops, 255);
}

TEST_F(OptionEditsTest, TheSpinRangesAndTypingLimitsAreThoseOfTheDialogs)
{
    struct Expected {
        int id;
        int spinId;
        // Counts characters that may be typed, not a value; minimum and maximum are the bounds of
        // the spin.
        int limit;
        int minimum;
        int maximum;
    };
    // Some spins start at 0 although their edits settle on 1: the spin may step to 0, and the edit
    // then corrects it. For the hops the spin goes to 255, beyond what two typed digits can reach.
    const Expected expected[] = {
        {ControlId::Packets, ControlId::PacketsSpin, 4, 0, 5000},
        {ControlId::Timeout, ControlId::TimeoutSpin, 2, 0, 99},
        {ControlId::Hops, ControlId::HopsSpin, 2, 0, 255},
        {ControlId::ContinuousInterval, ControlId::ContinuousIntervalSpin, 2, 1, 99},
        {ControlId::PurgeResults, ControlId::PurgeResultsSpin, 1, 1, 5},
        {ControlId::PurgeLog, ControlId::PurgeLogSpin, 2, 1, 99},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.id);
        DigitsSpinEdit *target = edit(e.id);
        // One widget does the work of an edit and its spin, so the spin's id is kept as a property
        // of the edit.
        EXPECT_EQ(target->property("spinControlId").toInt(), e.spinId);
        EXPECT_EQ(target->typedLengthLimit(), e.limit);
        EXPECT_EQ(target->spinMinimum(), e.minimum);
        EXPECT_EQ(target->spinMaximum(), e.maximum);
    }
    EXPECT_EQ(rig.control<LimitedTextEdit>(ControlId::PacketData)->typedLengthLimit(), 5000);
}

TEST_F(OptionEditsTest, TheCharacterCountFollowsThePacketData)
{
    auto *data = rig.control<LimitedTextEdit>(ControlId::PacketData);
    auto *size = rig.control<QLineEdit>(ControlId::PacketDataSize);
    // The data the rig starts with is 64 characters long, and the count is filled in when the
    // settings are shown.
    EXPECT_EQ(size->text(), QStringLiteral("64"));
    EXPECT_TRUE(size->isReadOnly());

    data->setFocus();
    data->selectAll();
    QTest::keyClicks(data, QStringLiteral("hello"));
    EXPECT_EQ(rig.pingData(), QStringLiteral("hello"));
    EXPECT_EQ(size->text(), QStringLiteral("5"));
    // A single deleted character must reach both the setting and the count, so neither waits for
    // the edit to lose focus.
    QTest::keyClick(data, Qt::Key_Backspace);
    EXPECT_EQ(rig.pingData(), QStringLiteral("hell"));
    EXPECT_EQ(size->text(), QStringLiteral("4"));
}

TEST_F(OptionEditsTest, ALongerStoredPingDataIsShownWholeButNotExtendedByTyping)
{
    auto *data = rig.control<LimitedTextEdit>(ControlId::PacketData);
    // 6000 characters, a thousand more than the edit accepts from typing.
    const QString stored(6000, QLatin1Char('x'));
    rig.settings.setPingData(stored);
    rig.ping.showSettings();
    EXPECT_EQ(data->toPlainText(), stored);
    // Showing the text must not write a shortened copy back to the settings.
    EXPECT_EQ(rig.pingData(), stored);
    EXPECT_EQ(rig.control<QLineEdit>(ControlId::PacketDataSize)->text(), QStringLiteral("6000"));

    data->setFocus();
    data->moveCursor(QTextCursor::End);
    QTest::keyClicks(data, QStringLiteral("y"));
    // The size shows both halves of the rule: the key was refused (not 6001), and the text was not
    // cut to the limit (not 5000).
    EXPECT_EQ(rig.pingData().size(), 6000);
}

TEST_F(OptionEditsTest, PastedPacketDataIsCutToTheLimit)
{
    auto *data = rig.control<LimitedTextEdit>(ControlId::PacketData);
    // Leaves room for exactly 10 characters below the limit of 5000.
    data->setPlainText(QString(4990, QLatin1Char('a')));
    data->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QString(20, QLatin1Char('b')));
    data->paste();
    // Of the 20 pasted characters the first 10 are taken and the rest dropped; the paste is not
    // refused as a whole.
    EXPECT_EQ(rig.pingData(), QString(4990, QLatin1Char('a')) + QString(10, QLatin1Char('b')));
    EXPECT_EQ(rig.control<QLineEdit>(ControlId::PacketDataSize)->text(), QStringLiteral("5000"));
}

namespace {

// One row: a check box, the text that names it and the setting it flips.
struct CheckCase {
    const char *name;
    int id;
    int labelString; // 0: the box carries its own text, boxString
    std::function<bool(const ProbeSettings &)> member;
    // Needed only where labelString is 0. It stands last with a default so that rows with a
    // separate label can leave it out.
    int boxString = 0;
};

void PrintTo(const CheckCase &c, std::ostream *out)
{
    *out << c.name;
}

// Each row fills either labelString or boxString, and the test chooses its path by that. The
// member for the beep is compared with 1, while the others are loaded as flags.
const CheckCase CheckCases[] = {
    {"Verbose", ControlId::Verbose, StringId::LabelVerbose, [](const ProbeSettings &s) { return s.m_bVerbose.load(); }},
    {"Statistics", ControlId::Statistics, StringId::LabelStatistics,
     [](const ProbeSettings &s) { return s.m_bStatistics.load(); }},
    {"ShowReturnedData", ControlId::ShowReturnedData, StringId::LabelReturnedData,
     [](const ProbeSettings &s) { return s.m_bShowReturnedData.load(); }},
    {"TraceDns", ControlId::TraceDns, StringId::LabelTraceDns, [](const ProbeSettings &s) { return s.m_bTraceDNS.load(); }},
    {"FastTrace", ControlId::FastTrace, 0, [](const ProbeSettings &s) { return s.m_fastTrace.load(); },
     StringId::LabelFastTrace},
    {"FindPathMtu", ControlId::FindPathMtu, 0, [](const ProbeSettings &s) { return s.m_findPathMtu.load(); },
     StringId::LabelFindPathMtu},
    {"ContinuousEnable", ControlId::ContinuousEnable, 0, [](const ProbeSettings &s) { return s.m_bContinuous.load(); },
     StringId::LabelContinuousEnable},
    {"TraceContinuous", ControlId::TraceContinuous, StringId::LabelTraceContinuous,
     [](const ProbeSettings &s) { return s.m_bTraceContinuous.load(); }},
    {"Beep", ControlId::Beep, StringId::LabelBeep, [](const ProbeSettings &s) { return s.m_bBeep == 1; }},
    {"DontFragment", ControlId::DontFragment, StringId::LabelDontFragment,
     [](const ProbeSettings &s) { return s.m_bDontFragment.load(); }},
    {"AlertCheck", ControlId::AlertCheck, StringId::LabelAlertCheck,
     [](const ProbeSettings &s) { return s.m_alertCheck.load(); }},
};

class CheckBoxTest : public OptionEditsTest, public ::testing::WithParamInterface<CheckCase> {};

} // namespace

TEST_P(CheckBoxTest, EveryClickOnBoxOrLabelFlipsTheSetting)
{
    auto *box = rig.control<QCheckBox>(GetParam().id);
    // The starting state is read, not assumed, so rows whose settings begin on or off can share
    // this test.
    const bool before = GetParam().member(rig.settings);
    EXPECT_EQ(box->isChecked(), before);

    clickBox(box);
    EXPECT_EQ(GetParam().member(rig.settings), !before);
    EXPECT_EQ(box->isChecked(), !before);

    // A box with its own text has no separate label to click, so the test ends here with the
    // setting flipped once.
    if (GetParam().labelString == 0) {
        EXPECT_EQ(box->text(), loadString(GetParam().boxString));
        return;
    }
    // The box has its text in a separate label, so it needs an accessible name to be identified
    // by.
    EXPECT_EQ(box->accessibleName(), loadString(GetParam().labelString));
    QLabel *label = nullptr;
    // The label is not a child of the box, so the whole window is searched for the one that names
    // the box as its buddy.
    for (QLabel *candidate : box->window()->findChildren<QLabel *>()) {
        if (candidate->buddy() == box)
            label = candidate;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), loadString(GetParam().labelString));
    // The second flip, this time through the label, so the setting must be back at its starting
    // value.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(GetParam().member(rig.settings), before);
    EXPECT_EQ(box->isChecked(), before);
}

INSTANTIATE_TEST_SUITE_P(Boxes, CheckBoxTest, ::testing::ValuesIn(CheckCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(OptionEditsTest, TheHostListSwitchesAndButtonsAreReportedToTheFrame)
{
    int autosort = 0, warn = 0, exported = 0, imported = 0, reset = 0;
    QObject::connect(&rig.other, &CZtOtherOptionsPaneDialog::autosortClicked, [&] { ++autosort; });
    QObject::connect(&rig.other, &CZtOtherOptionsPaneDialog::warnBeforeDeleteClicked, [&] { ++warn; });
    QObject::connect(&rig.other, &CZtOtherOptionsPaneDialog::exportSettingsClicked, [&] { ++exported; });
    QObject::connect(&rig.other, &CZtOtherOptionsPaneDialog::importSettingsClicked, [&] { ++imported; });
    QObject::connect(&rig.other, &CZtOtherOptionsPaneDialog::resetGuiClicked, [&] { ++reset; });
    // The import button is enabled by this probe's answer. A disabled button would swallow the
    // click below and leave its count at 0.
    rig.other.setExportFileProbe([] { return true; });
    rig.other.updateImportButton();

    // Each control is used once, so a count of 1 also rules out a signal sent twice for one click.
    clickBox(rig.control<QCheckBox>(ControlId::Autosort));
    clickBox(rig.control<QCheckBox>(ControlId::WarnBeforeDelete));
    for (int id : {ControlId::ExportSettings, ControlId::ImportSettings, ControlId::ResetGui})
        QTest::mouseClick(rig.control<QWidget>(id), Qt::LeftButton);

    EXPECT_EQ(autosort, 1);
    EXPECT_EQ(warn, 1);
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(reset, 1);
    // Their members are the host history's to invert.
    EXPECT_TRUE(rig.settings.m_bAutoSort);
    EXPECT_TRUE(rig.settings.m_bWarnDelete);
}

TEST_F(OptionEditsTest, ImportSettingsIsEnabledOnlyWhileTheExportFileExists)
{
    bool exists = false;
    // The variable is captured by reference, so changing it later changes what the probe answers.
    rig.other.setExportFileProbe([&] { return exists; });
    rig.other.updateImportButton();
    EXPECT_FALSE(rig.control<QWidget>(ControlId::ImportSettings)->isEnabled());
    exists = true;
    // The probe has to be asked again: changing its answer does not by itself tell the button.
    rig.other.updateImportButton();
    EXPECT_TRUE(rig.control<QWidget>(ControlId::ImportSettings)->isEnabled());
}

TEST_F(OptionEditsTest, TheLogControlsReportToTheFrame)
{
    int toggles = 0, browses = 0;
    QStringList paths;
    QObject::connect(&rig.log, &CZtLogOptionsPaneDialog::loggingClicked, [&] { ++toggles; });
    // Collects each reported path, since typing may report the text after single keys as well.
    QObject::connect(&rig.log, &CZtLogOptionsPaneDialog::logPathChanged, [&](const QString &p) { paths.append(p); });
    QObject::connect(&rig.log, &CZtLogOptionsPaneDialog::browseRequested, [&] { ++browses; });

    clickBox(rig.control<QCheckBox>(ControlId::LogToggle));
    auto *path = rig.control<QLineEdit>(ControlId::LogPath);
    path->selectAll();
    QTest::keyClicks(path, QStringLiteral("a.rtf"));
    rig.log.browseAction()->trigger();

    EXPECT_EQ(toggles, 1);
    // Just the last report is compared, so the test does not depend on how many came while typing.
    EXPECT_EQ(paths.last(), QStringLiteral("a.rtf"));
    EXPECT_EQ(browses, 1);

    // While a log is open its path must not change, so the edit becomes read-only and the browse
    // action is hidden; closing the log undoes both.
    rig.log.setLogOpen(true);
    EXPECT_TRUE(path->isReadOnly());
    EXPECT_FALSE(rig.log.browseAction()->isVisible());
    rig.log.setLogOpen(false);
    EXPECT_FALSE(path->isReadOnly());
    EXPECT_TRUE(rig.log.browseAction()->isVisible());
}
