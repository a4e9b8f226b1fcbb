/*
 * Checks the OK and Cancel confirmation: its hint row, status image, size and tips, and the result
 * left by each way of closing it. DialogRig::show does not block as exec() would, so a test can
 * act on the open box itself and read result() afterwards. The ways of closing are table rows that
 * hold a function to run on the box and the number expected from it.
 */
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/gui/dialogs/DialogRig.h"
#include "ui/dialogs/CHTMLDialogOKCancelBox.h"

#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace {

// The parameter is the box's showNag flag, and it is also the answer expected when the page's text
// is searched for the hint.
class NagRowTest : public ::testing::TestWithParam<bool> {};

TEST_P(NagRowTest, ShowsTheHintRowOnlyWhenAskedFor)
{
    const bool showNag = GetParam();
    CHTMLDialogOKCancelBox box(loadString(StringId::CaptionConfirmDeleteHost),
                               loadString(StringId::MsgConfirmDeleteAllHosts), MessageKind::Warning, showNag);
    DialogRig::show(box);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirm Delete Host"));
    // With the flag off the hint must be missing from the page's text altogether, not merely be
    // out of sight.
    EXPECT_EQ(DialogRig::pageText(box).contains(
                  QLatin1String("note: You can turn off this nag in the \"Other Options\" options tab.")),
              showNag);
    EXPECT_EQ(DialogRig::statusImages(box.browser()->document()),
              QStringList{QStringLiteral("qrc:/dialogs/images/status-warning.png")});
    // Sized to the page: both buttons show, no scroll bar.
    for (const char *id : {"ButtonOK", "ButtonCancel"}) {
        const QRect button = box.pageButton(QString::fromLatin1(id))->geometry();
        EXPECT_TRUE(box.browser()->viewport()->rect().contains(button)) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Flag, NagRowTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &testInfo) {
                             return std::string(testInfo.param ? "WithNag" : "WithoutNag");
                         });

TEST(ConfirmationBoxTest, AKindWithoutImageKeepsTheTemplateSize)
{
    // Kind 7 has no status image, so the page carries none. Such a box is not fitted to its page
    // but keeps TemplateUnits converted with its font, even though the hint row is switched on
    // here.
    CHTMLDialogOKCancelBox box(QStringLiteral("Caption"), QStringLiteral("Text"), static_cast<MessageKind>(7), true);
    DialogRig::show(box);
    EXPECT_TRUE(DialogRig::statusImages(box.browser()->document()).isEmpty());
    EXPECT_EQ(box.size(), CHTMLDialog::dialogUnitsToPixels(CHTMLDialogOKCancelBox::TemplateUnits, box.font()));
}

TEST(ConfirmationBoxTest, TheButtonsCarryThePagesTips)
{
    CHTMLDialogOKCancelBox box(QStringLiteral("Caption"), QStringLiteral("Text"), MessageKind::Warning, false);
    DialogRig::show(box);
    EXPECT_EQ(box.pageButton(QStringLiteral("ButtonOK"))->toolTip(), QStringLiteral("Continue"));
    EXPECT_EQ(box.pageButton(QStringLiteral("ButtonCancel"))->toolTip(), QStringLiteral("Cancel This Operation"));
}

struct AnswerRow {
    const char *name;
    // Takes the base class, so a row can reach the page's buttons or close the window itself.
    std::function<void(CHTMLDialog &)> answer;
    int result;
};

void PrintTo(const AnswerRow &row, std::ostream *out)
{
    *out << row.name;
}

class ConfirmationAnswerTest : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(ConfirmationAnswerTest, ReturnsHowItWasClosed)
{
    CHTMLDialogOKCancelBox box(QStringLiteral("Caption"), QStringLiteral("Text"), MessageKind::Warning, true);
    DialogRig::show(box);
    GetParam().answer(box);
    EXPECT_FALSE(box.isVisible());
    // The box lives on the stack and is merely hidden by closing, so its result can still be read.
    EXPECT_EQ(box.result(), GetParam().result);
}

// The id must name a button of the page, as the lookup's result goes straight to the click.
void click(CHTMLDialog &dialog, const char *id)
{
    QTest::mouseClick(dialog.pageButton(QString::fromLatin1(id)), Qt::LeftButton);
}

// Cancel, Esc and the close box must give 2, while QDialog::Rejected is 0, so a box that left Qt's
// default result would fail those rows. Both key rows send their key to the OK button: Enter
// presses it, but Esc cancels even there.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmationAnswerTest,
    ::testing::Values(
        AnswerRow{"ButtonOK", [](CHTMLDialog &d) { click(d, "ButtonOK"); }, 1},
        AnswerRow{"ButtonCancel", [](CHTMLDialog &d) { click(d, "ButtonCancel"); }, 2},
        AnswerRow{"EnterOnOK", [](CHTMLDialog &d) { QTest::keyClick(d.pageButton(QStringLiteral("ButtonOK")), Qt::Key_Return); }, 1},
        AnswerRow{"Esc", [](CHTMLDialog &d) { QTest::keyClick(d.pageButton(QStringLiteral("ButtonOK")), Qt::Key_Escape); }, 2},
        AnswerRow{"CloseBox", [](CHTMLDialog &d) { d.close(); }, 2}),
    [](const ::testing::TestParamInfo<AnswerRow> &testInfo) { return std::string(testInfo.param.name); });

} // namespace
