/*
 * Edits pages as text through HtmlPage, finding elements by id, and compares the text that comes
 * out. Two views matter: source() holds the whole page with its edits, while html() leaves out
 * elements whose style says display:none. The later tests load pages with fromResource, which
 * fills numbered placeholders from the string table, and check that the dialogs' pages carry the
 * ids listed for them.
 */
#include "tests/support/QtPrinters.h"
#include "ui/dialogs/HtmlPage.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A table inside a table cell: the operations must find the matching end
// tag, not the first one.
const QString NestedPage = QStringLiteral(
    "<body><table id=\"outer\"><tr><td><table><tr><td id=\"cell\">old</td></tr></table>"
    "</td></tr></table><img id=\"img_StatusImage\" src=\"\" width=\"32\">"
    "<tr id=\"tr_NagMessage\" style=\"color:red; display:none\"><td>note</td></tr><p>end</p></body>");

TEST(HtmlPageTest, InnerHtmlOfAnElementEndsAtItsOwnEndTag)
{
    HtmlPage page(NestedPage);
    ASSERT_TRUE(page.setInnerHtml(QStringLiteral("outer"), QStringLiteral("<tr><td>x</td></tr>")));
    EXPECT_EQ(page.innerHtml(QStringLiteral("outer")), QStringLiteral("<tr><td>x</td></tr>"));
    EXPECT_TRUE(page.source().contains(QLatin1String("</table><img id=\"img_StatusImage\"")));
    // The cell was part of the content just replaced, so its id must be gone as well.
    EXPECT_FALSE(page.hasElement(QStringLiteral("cell")));
}

TEST(HtmlPageTest, SetsAnAttributeOrAddsIt)
{
    HtmlPage page(NestedPage);
    ASSERT_TRUE(page.setAttribute(QStringLiteral("img_StatusImage"), QStringLiteral("src"), QStringLiteral("a&b.png")));
    ASSERT_TRUE(page.setAttribute(QStringLiteral("cell"), QStringLiteral("title"), QStringLiteral("tip")));
    // The existing src is replaced where it stands, between id and width, and the value is escaped
    // on the way: a&b.png is written as a&amp;b.png.
    EXPECT_TRUE(page.source().contains(QLatin1String("<img id=\"img_StatusImage\" src=\"a&amp;b.png\" width=\"32\">")));
    // The cell had no title, so the new attribute goes in behind those already there.
    EXPECT_TRUE(page.source().contains(QLatin1String("<td id=\"cell\" title=\"tip\">old</td>")));
}

TEST(HtmlPageTest, AHiddenElementIsLeftOutUntilItsDisplayChanges)
{
    HtmlPage page(NestedPage);
    EXPECT_FALSE(page.html().contains(QLatin1String("note")));
    // Text right after the hidden row must stay, so leaving the row out has to stop at its end
    // tag.
    EXPECT_TRUE(page.html().contains(QLatin1String("<p>end</p>")));

    ASSERT_TRUE(page.setStyleDisplay(QStringLiteral("tr_NagMessage"), QStringLiteral("inline")));
    // Only the display entry changes and the colour stays. The style is put together anew, which
    // drops the blank: "color:red; display:none" becomes "color:red;display:inline".
    EXPECT_TRUE(page.html().contains(QLatin1String("<tr id=\"tr_NagMessage\" style=\"color:red;display:inline\">")));
    EXPECT_TRUE(page.html().contains(QLatin1String("note")));
}

TEST(HtmlPageTest, RemovesAVoidElement)
{
    HtmlPage page(NestedPage);
    ASSERT_TRUE(page.removeElement(QStringLiteral("img_StatusImage")));
    EXPECT_FALSE(page.source().contains(QLatin1String("<img")));
    // An img has no end tag, so the removal must end with the tag itself; the table before it and
    // the row after it then meet.
    EXPECT_TRUE(page.source().contains(QLatin1String("</table><tr id=\"tr_NagMessage\"")));
}

TEST(HtmlPageTest, AMissingElementChangesNothing)
{
    HtmlPage page(NestedPage);
    const QString missing = QStringLiteral("spn_Message");
    EXPECT_FALSE(page.hasElement(missing));
    EXPECT_FALSE(page.setInnerHtml(missing, QStringLiteral("x")));
    EXPECT_FALSE(page.setAttribute(missing, QStringLiteral("src"), QStringLiteral("x")));
    EXPECT_FALSE(page.setStyleDisplay(missing, QStringLiteral("inline")));
    EXPECT_FALSE(page.removeElement(missing));
    // A void element has no inner HTML to set.
    EXPECT_FALSE(page.setInnerHtml(QStringLiteral("img_StatusImage"), QStringLiteral("x")));
    // Compared after all the refused edits, so a change that one of them made before returning
    // false would show here.
    EXPECT_EQ(page.source(), NestedPage);
}

TEST(HtmlPageTest, PlaceholdersBecomeEscapedStrings)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // 25008 holds quotes; 22300 a "%s" and quotes.
    file.write("<p title=\"{{25008}}\">{{22300}}</p>{{}}");
    // Closing writes the buffered text out so that fromResource can read it by name; the file
    // itself stays until the QTemporaryFile object is destroyed.
    file.close();
    const HtmlPage page = HtmlPage::fromResource(file.fileName());
    // Quotes from the table must become &quot;, or the first one would end the title attribute
    // early. The %s is left for later formatting, and {{}} holds no number, so it stays as it is.
    EXPECT_EQ(page.source(), QStringLiteral("<p title=\"note: You can turn off this nag in the &quot;Other Options&quot; "
                                            "options tab.\">Are you sure you want to delete '%s' from the "
                                            "list?</p>{{}}"));
}

// Names the elements a page must have. Renaming an id in the HTML without the code that looks it
// up fails here.
struct PageContract {
    const char *name;
    const char *path;
    QStringList ids;
};

void PrintTo(const PageContract &row, std::ostream *out)
{
    *out << row.name;
}

class PageContractTest : public ::testing::TestWithParam<PageContract> {};

TEST_P(PageContractTest, PageHasItsElementsAndNoOpenPlaceholder)
{
    const HtmlPage page = HtmlPage::fromResource(QString::fromLatin1(GetParam().path));
    // Expectations, not assertions, so one run lists each missing id of the page.
    for (const QString &id : GetParam().ids)
        EXPECT_TRUE(page.hasElement(id)) << id.toStdString();
    // A placeholder that was not filled keeps its braces, as {{}} does above, so finding none
    // means none was left open.
    EXPECT_FALSE(page.source().contains(QLatin1String("{{")));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageContractTest,
    ::testing::Values(
        PageContract{"Message", ":/dialogs/message.html", {"img_StatusImage", "spn_Message", "ButtonOK"}},
        PageContract{"Confirmation",
                     ":/dialogs/confirm.html",
                     {"img_StatusImage", "spn_Message", "ButtonOK", "ButtonCancel", "tr_NagMessage"}},
        PageContract{"About", ":/dialogs/about.html", {"ButtonEMail", "ButtonWebPage", "ButtonHelp", "ButtonOK"}}),
    [](const ::testing::TestParamInfo<PageContract> &testInfo) { return std::string(testInfo.param.name); });

} // namespace
