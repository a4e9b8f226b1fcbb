/*
 * Checks which link targets the Results pane opens, at two levels. The table-driven cases call
 * openableLink directly and compare its URL, or its refusal, with the expected one. The click
 * tests write output through the rig's writer, derive a viewport point from a text or a table row,
 * send mouse events there and compare the URLs recorded. Output has to be written before a point
 * is computed, because the point comes from the laid-out document.
 */
#include "ResultsPaneRig.h"

#include "ui/results/ResultsLinkPolicy.h"

#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct PolicyCase {
    const char *name;
    QString target;
    QString opened; // empty: must not be opened
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in PolicyCase's
// namespace; failures then show the case's name instead of the struct's raw bytes.
void PrintTo(const PolicyCase &c, std::ostream *out)
{
    *out << c.name;
}

class LinkPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(LinkPolicy, OnlyWebAndMailSchemesOpen)
{
    const std::optional<QUrl> url = openableLink(GetParam().target);
    // The message is evaluated only when the check fails, that is when url holds a value, so
    // dereferencing it is valid. In the other branch a refusal becomes an empty QUrl and fails the
    // comparison.
    if (GetParam().opened.isEmpty())
        EXPECT_FALSE(url) << url->toString().toStdString();
    else
        EXPECT_EQ(url.value_or(QUrl()), QUrl(GetParam().opened));
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, LinkPolicy,
    ::testing::Values(PolicyCase{"http", u"http://host.example"_s, u"http://host.example"_s},
                      PolicyCase{"https upper case", u"HTTPS://host.example/a?b"_s, u"https://host.example/a?b"_s},
                      PolicyCase{"ftp", u"ftp://files.example/x"_s, u"ftp://files.example/x"_s},
                      PolicyCase{"mailto", u"mailto:tavi@ondrel.example"_s, u"mailto:tavi@ondrel.example"_s},
                      PolicyCase{"www name", u"www.example.com"_s, u"http://www.example.com"_s},
                      PolicyCase{"ftp name", u"ftp.example.com"_s, u"ftp://ftp.example.com"_s},
                      PolicyCase{"file", u"file:///etc/passwd"_s, QString()},
                      PolicyCase{"custom handler", u"steam://run/1"_s, QString()},
                      PolicyCase{"javascript", u"javascript:alert(1)"_s, QString()},
                      PolicyCase{"smb share", u"smb://server/share"_s, QString()},
                      PolicyCase{"bare name", u"host.example"_s, QString()},
                      PolicyCase{"http without a host", u"http://"_s, QString()},
                      PolicyCase{"empty mailto", u"mailto:"_s, QString()},
                      PolicyCase{"blank", u"  "_s, QString()}),
    [](const ::testing::TestParamInfo<PolicyCase> &testInfo) {
        std::string name = testInfo.param.name;
        // Test names can't contain spaces: "https upper case" becomes https_upper_case. The
        // results must stay unique within the suite.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Clicks in the real view, with a fake opener that records what it gets.
class LinkClicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.pane.setLinkOpener([this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        });
    }

    // The viewport point a few pixels into the first occurrence of `text`.
    QPoint pointOf(const QString &text)
    {
        // rig.document() flushes held-back output first, so text written just before can be found.
        const QTextCursor found = rig.document()->find(text);
        // ASSERT macros need a void function, so a missing text is recorded here and the helper
        // still returns a point.
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        // The found cursor's position is the end of the match, so a second cursor marks its start.
        QTextCursor start(rig.document());
        start.setPosition(found.selectionStart());
        return rig.pane.textView()->cursorRect(start).center() + QPoint(4, 0);
    }

    void click(const QPoint &at)
    {
        QTest::mouseClick(rig.pane.textView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    ResultsPaneRig rig;
    QStringList opened;
};

TEST_F(LinkClicks, BannerMailLinkOpens)
{
    rig.writer.AppendResult(loadString(StringId::StartBanner), QString(), TextStyle::Plain);
    click(pointOf(u"tavi@ondrel"_s));
    EXPECT_EQ(opened, QStringList({u"mailto:tavi@ondrel.example"_s}));
}

// The first row of a table, and one further down that shares its text
// block with the rows above it.
TEST_F(LinkClicks, NameLinkInsideALookupRowOpens)
{
    const QString link = formatString(loadString(StringId::LookupHyperlink), {u"host.example", u"host.example"});
    const QString row = formatString(loadString(StringId::LookupLinkRow), {u"Official Name:", link});
    rig.writer.AppendResult(row, QString(), TextStyle::Plain);
    rig.writePingReply(1);
    rig.writePingReply(2);
    rig.writer.AppendResult(row, QString(), TextStyle::Plain);
    // Rows count from 0, so the lookup rows are 0 and 3, with the two ping replies between them.
    // At 96 dpi, 1500 twips are 1500 * 96 / 1440 = 100 pixels; 25 more land inside the name.
    click(rig.pointInRow(0, 1500, 25));
    click(rig.pointInRow(3, 1500, 25));
    EXPECT_EQ(opened, QStringList({u"http://host.example"_s, u"http://host.example"_s}));
}

TEST_F(LinkClicks, TextBesideTheLinkOpensNothing)
{
    const QString link = formatString(loadString(StringId::LookupHyperlink), {u"host.example", u"host.example"});
    rig.writer.AppendResult(formatString(loadString(StringId::LookupLinkRow), {u"Official Name:", link}), QString(), TextStyle::Plain);
    click(rig.pointInRow(0, 0, 20));   // "Official Name:"
    click(rig.pointInRow(0, 4900, 0)); // past the name's end
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LinkClicks, RecognisedAddressesOpenOnlyWithAllowedSchemes)
{
    rig.writer.AppendResult(u"{see https://web.example/page here} \\par }"_s, QString(), TextStyle::Plain);
    rig.writer.AppendResult(u"{see file:///etc/passwd here} \\par }"_s, QString(), TextStyle::Plain);
    rig.writer.AppendResult(u"{see www.example.com.} \\par }"_s, QString(), TextStyle::Plain);
    click(pointOf(u"https://web"_s));
    click(pointOf(u"file:///etc"_s));
    click(pointOf(u"www.example"_s));
    EXPECT_EQ(opened, QStringList({u"https://web.example/page"_s, u"http://www.example.com"_s}));
}

TEST_F(LinkClicks, FieldWithAForbiddenSchemeOpensNothing)
{
    rig.writer.AppendResult(
        u"{\\colortbl;\\red0\\green0\\blue255;}{\\field{\\*\\fldinst{HYPERLINK file:///etc/passwd }}{\\fldrslt{\\cf1\\ul click me}}}\\par }"_s,
        QString(), TextStyle::Plain);
    // A DNS name that tries to smuggle a second target into the field.
    const QString link = formatString(loadString(StringId::LookupHyperlink), {u"x\" file:///etc/passwd", u"evil"});
    rig.writer.AppendResult(formatString(loadString(StringId::LookupLinkRow), {u"Official Name:", link}), QString(), TextStyle::Plain);
    click(pointOf(u"click me"_s));
    click(rig.pointInRow(0, 1500, 12));
    // The second click may open something, as long as it is not a file: URL; an empty list passes
    // too.
    for (const QString &url : opened)
        EXPECT_FALSE(url.startsWith(u"file:"_s)) << url.toStdString();
}

TEST_F(LinkClicks, DraggingOverALinkOpensNothing)
{
    rig.writer.AppendResult(loadString(StringId::StartBanner), QString(), TextStyle::Plain);
    const QPoint at = pointOf(u"tavi@ondrel"_s);
    QWidget *viewport = rig.pane.textView()->viewport();
    // The release lands on the point that a plain click opens in BannerMailLinkOpens; only the
    // press, 60 pixels to the left, and the movement differ.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at - QPoint(60, 0));
    QTest::mouseMove(viewport, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LinkClicks, OtherButtonsOpenNothing)
{
    rig.writer.AppendResult(loadString(StringId::StartBanner), QString(), TextStyle::Plain);
    QTest::mouseClick(rig.pane.textView()->viewport(), Qt::MiddleButton, Qt::NoModifier, pointOf(u"tavi@ondrel"_s));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
