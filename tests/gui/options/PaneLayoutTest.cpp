/*
 * Puts each option pane on screen at its preferred size and checks two things: that controls and
 * labels lie whole inside the pane without overlapping, and that the focus chain runs through the
 * controls in a listed order. Both tests are parameterised over the Panes table, which gives each
 * case its pane and expected order. Each test shows the pane first, because the geometry and
 * visibility it reads mean something only after layout. Controls are found by object name, so the
 * checks depend on controlName and the control_ prefix.
 */
#include "tests/gui/options/OptionsPaneRig.h"

#include "ui/options/DigitsSpinEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Controls and labels of a pane: every widget a user sees and reads.
QList<QWidget *> visibleParts(QWidget *pane)
{
    QList<QWidget *> parts;
    for (QWidget *widget : pane->findChildren<QWidget *>()) {
        const bool control = widget->objectName().startsWith(QLatin1String("control_"));
        const bool label = qobject_cast<QLabel *>(widget) != nullptr;
        if ((control || label) && widget->isVisible())
            parts.append(widget);
    }
    return parts;
}

// Maps through the parents in between, so that rectangles of widgets with different parents share
// the pane's coordinates and can be compared.
QRect geometryIn(QWidget *pane, QWidget *widget)
{
    return QRect(widget->mapTo(pane, QPoint(0, 0)), widget->size());
}

// Shows the pane at its preferred size and, when RERUZA_SNAPSHOT_DIR is
// set, saves a picture of it there to look at.
void showAtPreferredSize(OptionsPaneRig &rig, QWidget *pane)
{
    // The text, 64 characters long, goes into the record first, because showSettings is what
    // carries the record to the panes.
    rig.settings.setPingData(QStringLiteral("ReRuza 3.0 from Ondrel Software - Ping, Trace and Lookup utility"));
    rig.showSettings();
    pane->resize(pane->sizeHint());
    pane->show();
    // Handles the pending show and layout events, so that the positions read afterwards are the
    // final ones.
    QApplication::processEvents();
    const QByteArray folder = qgetenv("RERUZA_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        pane->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(pane->objectName() + QLatin1String(".png")));
}

struct PaneCase {
    const char *name;
    // A function rather than a widget, because the table exists before any rig does; each test
    // passes in its own rig.
    QWidget *(*pane)(OptionsPaneRig &);
    QList<int> tabOrder;
};

const PaneCase Panes[] = {
    {"PingTraceRouteOptions", [](OptionsPaneRig &rig) -> QWidget * { return &rig.ping; },
     {ControlId::Packets, ControlId::Timeout, ControlId::PacketData, ControlId::PacketDataSize, ControlId::Verbose,
      ControlId::Statistics, ControlId::Beep, ControlId::ShowReturnedData, ControlId::DontFragment,
      ControlId::IpVersion, ControlId::ProbeProtocol, ControlId::ProbePort, ControlId::StableFlows, ControlId::Hops,
      ControlId::TraceDns, ControlId::FastTrace, ControlId::FindPathMtu, ControlId::TraceContinuous,
      ControlId::ContinuousEnable,
      ControlId::ContinuousInterval, ControlId::GraphHistory}},
    {"OtherOptions", [](OptionsPaneRig &rig) -> QWidget * { return &rig.other; },
     {ControlId::PurgeResults, ControlId::PurgeLog, ControlId::ExportSettings, ControlId::ImportSettings,
      ControlId::Autosort, ControlId::WarnBeforeDelete, ControlId::AlertCheck, ControlId::AlertLoss,
      ControlId::AlertRtt, ControlId::AlertProbes, ControlId::ResetGui}},
    {"LogOptions", [](OptionsPaneRig &rig) -> QWidget * { return &rig.log; },
     {ControlId::LogToggle, ControlId::LogPath}},
};

class PaneLayoutTest : public ::testing::TestWithParam<PaneCase> {
protected:
    OptionsPaneRig rig;
};

} // namespace

TEST_P(PaneLayoutTest, EveryControlAndLabelIsWholeAndApart)
{
    QWidget *pane = GetParam().pane(rig);
    showAtPreferredSize(rig, pane);

    const QList<QWidget *> parts = visibleParts(pane);
    // With no parts the loop below would check nothing and the test would pass.
    ASSERT_FALSE(parts.isEmpty());
    for (QWidget *part : parts) {
        SCOPED_TRACE(part->objectName().toStdString() + " " + part->metaObject()->className());
        const QRect rect = geometryIn(pane, part);
        EXPECT_TRUE(pane->rect().contains(rect));
        // Not squeezed below what its text or contents need (a widget given
        // a fixed size has chosen its size).
        const QSize needed = part->minimumSizeHint().boundedTo(part->maximumSize());
        // The smaller value counts in each direction: a minimum hint of 80 by 20 under a maximum
        // of 60 by 30 asks for 60 by 20.
        EXPECT_GE(part->width(), needed.width());
        EXPECT_GE(part->height(), needed.height());
        if (auto *label = qobject_cast<QLabel *>(part)) {
            // Measures the first line only: for "Size\n(bytes)" that is "Size".
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text().section('\n', 0, 0)));
        }
        for (QWidget *other : parts) {
            // A container always overlaps what it holds, so pairs of ancestor and descendant are
            // left out.
            if (other != part && !part->isAncestorOf(other) && !other->isAncestorOf(part)) {
                EXPECT_FALSE(rect.intersects(geometryIn(pane, other))) << other->objectName().toStdString();
            }
        }
    }
}

TEST_P(PaneLayoutTest, TabOrderFollowsTheControls)
{
    QWidget *pane = GetParam().pane(rig);
    showAtPreferredSize(rig, pane);
    const QList<int> &order = GetParam().tabOrder;
    // Checks neighbouring pairs, so the step from the last control back to the first is not
    // covered.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget *from = pane->findChild<QWidget *>(controlName(order[i - 1]));
        QWidget *to = pane->findChild<QWidget *>(controlName(order[i]));
        ASSERT_TRUE(from && to);
        // The next focusable widget after `from` (skipping its own inner
        // parts, such as a spin edit's line edit) is `to`.
        QWidget *next = from->nextInFocusChain();
        // Disabled widgets are not skipped, so a control has to be in its place in the chain even
        // while it is disabled. The chain is a ring, so the walk ends at `to` at the latest.
        while (next != to && (from->isAncestorOf(next) || next->focusPolicy() == Qt::NoFocus || !next->isVisible()))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, to) << order[i - 1] << " -> " << order[i] << " reached "
                            << next->objectName().toStdString();
    }
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Panes, PaneLayoutTest, ::testing::ValuesIn(Panes),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });
