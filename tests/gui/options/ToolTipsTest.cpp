/*
 * Checks which tip each control of the option panes gives and how long tips are wrapped. Static
 * tips are read from the widget's toolTip property. Tips that depend on the pane's state are
 * checked by sending a tool tip event and reading what QToolTip shows, or by asking the pane's
 * tool tips for the text before wrapping. The TipWrapTest cases try wrapToWidth by itself, without
 * any pane.
 */
#include "tests/gui/options/OptionsPaneRig.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/support/QtPrinters.h"
#include "ui/options/PaneToolTips.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

class ToolTipsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fills the controls from the record before the panes appear, so each test starts from the
        // defaults on screen.
        rig.showSettings();
        for (QWidget *pane : rig.panes())
            pane->show();
    }

    // Hovers over the widget: what the tip shows.
    static QString hover(QWidget *widget)
    {
        // The event carries the same point twice, in the widget's coordinates and in the screen's;
        // it lies just inside the top left corner.
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        // sendEvent returns after the event is handled, so the tip can be read at once, without
        // waiting for a hover delay.
        QApplication::sendEvent(widget, &event);
        return QToolTip::text();
    }

    // Wraps the expected text with the font and width used for tips, so a failed comparison points
    // to the wrong text being chosen. Where the breaks belong is left to the TipWrapTest cases.
    static QString wrapped(const QString &text)
    {
        return PaneToolTips::wrapToWidth(text, QFontMetrics(QToolTip::font()), PaneToolTips::MaxWidth);
    }

    OptionsPaneRig rig;
};

struct StaticTip {
    int id;
    // A string id for loadString, not the text itself.
    int text;
};

// The packets label and its edit share one tip. For the log path, the log box and the export and
// import buttons this is only the property's text; hovering over them shows a text that follows
// the pane's state, which later tests check.
const StaticTip StaticTips[] = {
    {ControlId::PacketsLabel, StringId::TipPackets},
    {ControlId::Packets, StringId::TipPackets},
    {ControlId::Timeout, StringId::TipTimeout},
    {ControlId::PacketData, StringId::TipPacketData},
    {ControlId::PacketDataSize, StringId::TipPacketDataSize},
    {ControlId::Verbose, StringId::TipVerbose},
    {ControlId::Statistics, StringId::TipStatistics},
    {ControlId::Beep, StringId::TipBeep},
    {ControlId::ShowReturnedData, StringId::TipReturnedData},
    {ControlId::DontFragment, StringId::TipDontFragment},
    {ControlId::ContinuousEnable, StringId::TipContinuousEnable},
    {ControlId::ContinuousInterval, StringId::TipContinuousInterval},
    {ControlId::Hops, StringId::TipHops},
    {ControlId::TraceDns, StringId::TipTraceDns},
    {ControlId::FastTrace, StringId::TipFastTrace},
    {ControlId::FindPathMtu, StringId::TipFindPathMtu},
    {ControlId::ExportSettings, StringId::TipExportSettings},
    {ControlId::ImportSettings, StringId::TipImportSettings},
    {ControlId::ResetGui, StringId::TipResetGui},
    {ControlId::PurgeResults, StringId::TipPurgeResults},
    {ControlId::PurgeLog, StringId::TipPurgeLog},
    {ControlId::Autosort, StringId::TipAutosort},
    {ControlId::WarnBeforeDelete, StringId::TipWarnBeforeDelete},
    {ControlId::LogPath, StringId::TipLogPath},
    {ControlId::LogToggle, StringId::TipLogToggle},
};

} // namespace

TEST_F(ToolTipsTest, EveryControlHasItsStaticTip)
{
    for (const StaticTip &tip : StaticTips) {
        SCOPED_TRACE(tip.id);
        QWidget *control = rig.control<QWidget>(tip.id);
        // Stops the test here, because the next line would use the null pointer.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->toolTip(), loadString(tip.text));
    }
}

TEST_F(ToolTipsTest, ThePingPaneShowsItsStaticTexts)
{
    // Hovering the packets edit's inner field reaches the edit's tool.
    QWidget *field = rig.control<QWidget>(ControlId::Packets)->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(hover(field), wrapped(loadString(StringId::TipPackets)));
    EXPECT_EQ(hover(rig.control<QWidget>(ControlId::Hops)), wrapped(loadString(StringId::TipHops)));
}

TEST_F(ToolTipsTest, TheLogPathTipFollowsWhetherThePathIsFixed)
{
    auto *path = rig.control<QLineEdit>(ControlId::LogPath);
    EXPECT_EQ(hover(path), wrapped(loadString(StringId::TipLogPathBrowse)));
    // The text in the path edit stays as it was; the open log alone has to change the tip.
    rig.log.setLogOpen(true);
    EXPECT_EQ(hover(path), wrapped(loadString(StringId::TipLogPathLocked)));
    // toolText gives the tip before wrapping, so it is compared with the plain string.
    EXPECT_EQ(rig.log.toolTips().toolText(path), loadString(StringId::TipLogPathLocked));
}

TEST_F(ToolTipsTest, TheLoggingTipFollowsTheBoxAndThePath)
{
    auto *box = rig.control<QCheckBox>(ControlId::LogToggle);
    auto *path = rig.control<QLineEdit>(ControlId::LogPath);
    path->setText(QStringLiteral("log.rtf"));
    EXPECT_EQ(hover(box), wrapped(loadString(StringId::TipStartLogging)));
    path->clear();
    EXPECT_EQ(hover(box), wrapped(loadString(StringId::MsgLogPathMissing)));
    // The path is still empty at this point, so a checked box has to win over the missing path.
    box->setChecked(true);
    EXPECT_EQ(hover(box), wrapped(loadString(StringId::TipStopLogging)));
}

TEST_F(ToolTipsTest, TheExportTipNamesTheProgramFolder)
{
    // The probe captures this variable by reference, so changing it later changes the probe's
    // answer without installing a new one.
    bool exists = false;
    rig.other.setProgramFolder(QStringLiteral("/opt/reruza/"));
    rig.other.setExportFileProbe([&] { return exists; });
    QWidget *button = rig.control<QWidget>(ControlId::ExportSettings);

    hover(button);
    // Compares the text before wrapping, so that the expected line breaks can be written out
    // exactly, whatever the tip font.
    EXPECT_EQ(rig.other.toolTips().toolText(button),
              QStringLiteral("Export ReRuza's settings to the file ReRuzaExport.ztp.\n"
                             "This file will be placed in the ReRuza home directory...\n/opt/reruza/"));
    // Nothing tells the pane of the change; the next hover has to ask the probe again.
    exists = true;
    hover(button);
    EXPECT_EQ(rig.other.toolTips().toolText(button),
              QStringLiteral("Delete the current export file and export ReRuza's settings to the file "
                             "ReRuzaExport.ztp.\nThis file will be placed in the ReRuza home directory...\n"
                             "/opt/reruza/"));
}

TEST_F(ToolTipsTest, TheImportTipFollowsTheButtonsState)
{
    bool exists = false;
    rig.other.setProgramFolder(QStringLiteral("/opt/reruza/"));
    rig.other.setExportFileProbe([&] { return exists; });
    // The button's state is brought up to date by this call, so it comes after the folder and
    // probe are set, and again after the probe's answer changes.
    rig.other.updateImportButton();
    QWidget *button = rig.control<QWidget>(ControlId::ImportSettings);

    // A disabled button still shows its tip.
    EXPECT_EQ(hover(button), wrapped(QStringLiteral("There is no import file ReRuzaExport.ztp\n"
                                                    " in the ReRuza home directory...\n/opt/reruza/")));
    exists = true;
    rig.other.updateImportButton();
    EXPECT_EQ(hover(button), wrapped(loadString(StringId::TipImportReady)));
}

TEST(TipWrapTest, NoLineIsWiderThanTheTipWidth)
{
    const QFontMetrics metrics(QToolTip::font());
    QStringList texts;
    for (const StaticTip &tip : StaticTips)
        texts.append(loadString(tip.text));
    // A long text without any break of its own, so its lines come from the wrapping alone.
    texts.append(QStringLiteral("Delete the current export file and export ReRuza's settings to the file "
                                "ReRuzaExport.ztp. This file will be placed in the ReRuza home directory"));
    for (const QString &text : texts) {
        const QString result = PaneToolTips::wrapToWidth(text, metrics, PaneToolTips::MaxWidth);
        for (const QString &line : result.split(QLatin1Char('\n')))
            EXPECT_LE(metrics.horizontalAdvance(line), PaneToolTips::MaxWidth) << line.toStdString();
        // Only blanks turn into line breaks; the words stay in order.
        EXPECT_EQ(QString(result).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                  QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
}

TEST(TipWrapTest, ExplicitBreaksAndLeadingBlanksStay)
{
    const QFontMetrics metrics(QToolTip::font());
    const QString text = loadString(StringId::TipWarnBeforeDelete);
    // This text has its own line break and fits the tip width, so it has to come back unchanged.
    EXPECT_EQ(PaneToolTips::wrapToWidth(text, metrics, PaneToolTips::MaxWidth), text);
    // A narrow width breaks the second line but keeps its leading blank.
    const QString narrow = PaneToolTips::wrapToWidth(QStringLiteral("one\n two three"), metrics,
                                                     metrics.horizontalAdvance(QStringLiteral(" two")));
    // The width is that of " two", so " two three" does not fit and breaks at the blank before
    // "three". That blank becomes the line break, while the one before "two" stays.
    EXPECT_EQ(narrow, QStringLiteral("one\n two\nthree"));
}
