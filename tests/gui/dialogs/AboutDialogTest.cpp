/*
 * Clicks through the About box and reads back what it shows. AboutRig hands the dialog callbacks
 * that only record the call, so no browser or mail program starts, and each test builds a rig of
 * its own, so its records begin empty. The link and help buttons run through one test with a row
 * for each; plain tests cover OK, the page's text and the layout of the button row.
 */
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/gui/dialogs/DialogRig.h"
#include "ui/dialogs/CHTMLAboutDialog.h"

#include <QList>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The About box with a recording opener in place of the desktop's.
struct AboutRig {
    AboutRig()
        : dialog(AboutActions{[this](const QUrl &url) {
                                  opened.append(url);
                                  return true;
                              },
                              [this] { ++helpShown; }})
    {
        DialogRig::show(dialog);
    }

    QList<QUrl> opened;
    int helpShown = 0;
    // Declared last so that it is built after the two records its callbacks write to and destroyed
    // before them.
    CHTMLAboutDialog dialog;
};

struct ButtonRow {
    // Serves both as the element id looked up on the page and as the name of the test instance.
    const char *id;
    QString url; // empty: the button shows the help
    QString tip;
};

// GoogleTest finds this by argument lookup and prints the id in failure messages, where it would
// otherwise dump the row's bytes.
void PrintTo(const ButtonRow &row, std::ostream *out)
{
    *out << row.id;
}

class AboutButtonTest : public ::testing::TestWithParam<ButtonRow> {};

TEST_P(AboutButtonTest, OpensItsAddressAndStaysOpen)
{
    AboutRig rig;
    PageButton *button = rig.dialog.pageButton(QString::fromLatin1(GetParam().id));
    // An assertion that ends the test, since the lines below use the pointer.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), GetParam().tip);
    QTest::mouseClick(button, Qt::LeftButton);

    if (GetParam().url.isEmpty()) {
        EXPECT_TRUE(rig.opened.isEmpty());
        EXPECT_EQ(rig.helpShown, 1);
    } else {
        // Comparing the whole list also fails when one click opens the address twice.
        EXPECT_EQ(rig.opened, QList<QUrl>{QUrl(GetParam().url)});
        EXPECT_EQ(rig.helpShown, 0);
    }
    EXPECT_TRUE(rig.dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, AboutButtonTest,
    ::testing::Values(ButtonRow{"ButtonEMail", QStringLiteral("mailto:tavi@ondrel.example?subject=ReRuza%203.0"),
                                QStringLiteral("Click Here To Send An EMail To Tavi")},
                      ButtonRow{"ButtonWebPage", QStringLiteral("http://www.ondrel.example/"),
                                QStringLiteral("Click Here To Go To The ReRuza Website")},
                      ButtonRow{"ButtonHelp", QString(), QStringLiteral("Click Here To Get Help")}),
    [](const ::testing::TestParamInfo<ButtonRow> &testInfo) { return std::string(testInfo.param.id); });

TEST(AboutDialogTest, OKCloses)
{
    AboutRig rig;
    EXPECT_EQ(rig.dialog.pageButton(QStringLiteral("ButtonOK"))->toolTip(), QStringLiteral("Click Here To Exit"));
    QTest::mouseClick(rig.dialog.pageButton(QStringLiteral("ButtonOK")), Qt::LeftButton);
    EXPECT_FALSE(rig.dialog.isVisible());
    // The value 1 equals QDialog::Accepted.
    EXPECT_EQ(rig.dialog.result(), 1);
    EXPECT_TRUE(rig.opened.isEmpty());
}

TEST(AboutDialogTest, ShowsTheProductAndEverySection)
{
    AboutRig rig;
    EXPECT_EQ(rig.dialog.windowTitle(), QStringLiteral("About ReRuza"));
    // The template size is in dialog units, which depend on the font, so it is converted with the
    // dialog's own font instead of being given in pixels.
    EXPECT_EQ(rig.dialog.size(), CHTMLDialog::dialogUnitsToPixels(CHTMLAboutDialog::TemplateUnits, rig.dialog.font()));
    const QString text = DialogRig::pageText(rig.dialog);
    // Each string is trimmed before the search, so blanks at its ends need not survive the page's
    // layout; the id printed on failure tells which one is absent.
    for (int id : {StringId::ProductText, StringId::AboutAuthorLine, StringId::CompanyName, StringId::AboutReleaseLine,
                   StringId::AboutHeadingNew, StringId::AboutHeadingDisclaimer, StringId::AboutHeadingRestrictions,
                   StringId::AboutHeadingCompatibility, StringId::AboutHeadingKnownBugs, StringId::AboutHeadingThanks,
                   StringId::AboutTextThanks})
        EXPECT_TRUE(text.contains(loadString(id).trimmed())) << id;
}

TEST(AboutDialogTest, TheButtonsSitInOneRowOnThePage)
{
    AboutRig rig;
    const QRect viewport = rig.dialog.browser()->viewport()->rect();
    const int top = rig.dialog.pageButton(QStringLiteral("ButtonOK"))->y();
    // Starting at -1 lets the first button begin at x 0. QRect::right() is the last column inside,
    // so a button at x 10 with width 158 ends at 167 and the next passes from 168 on: touching is
    // allowed, overlapping is not.
    int previousRight = -1;
    for (const char *id : {"ButtonEMail", "ButtonWebPage", "ButtonHelp", "ButtonOK"}) {
        const PageButton *button = rig.dialog.pageButton(QString::fromLatin1(id));
        EXPECT_TRUE(button->isVisible()) << id;
        EXPECT_TRUE(viewport.contains(button->geometry())) << id;
        EXPECT_EQ(button->y(), top) << id;
        EXPECT_GT(button->x(), previousRight) << id;
        previousRight = button->geometry().right();
    }
    EXPECT_EQ(rig.dialog.pageButton(QStringLiteral("ButtonWebPage"))->size(), QSize(158, 23));
}

} // namespace
