/*
 * Feeds small string tables to parseStringTable and checks the map from id to text that comes
 * back. Well-formed inputs are compared text by text, which pins down where an entry's text begins
 * and ends. A parameterised suite then runs inputs holding a single fault, and checks that one
 * error is reported and the good entries stay.
 */
#include "res/StringTableParser.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTableParser, TextKeepsBlanksAndLineBreaksButNotTheLastLineFeed)
{
    QStringList errors;
    const auto table = parseStringTable(u"@1 Padded\n   Ping   \n"
                                        u"@2 TwoLines\nfirst\nsecond\n"
                                        u"@3 LastWithoutLineFeed\n{\\rtf1 ",
                                        &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(table.value(1), u"   Ping   ");
    EXPECT_EQ(table.value(2), u"first\nsecond");
    EXPECT_EQ(table.value(3), u"{\\rtf1 ");
}

TEST(StringTableParser, CommentsEndTheTextAndAreNoText)
{
    const auto table = parseStringTable(u"@# head\n@1 A\none\n@# between\n@2 B\ntwo\n@# tail\n");
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value(1), u"one");
    EXPECT_EQ(table.value(2), u"two");
}

TEST(StringTableParser, BlankLineBeforeTheNextEntryBelongsToTheText)
{
    // The line feed before "@2" is the separator and is dropped; the one before it, from the blank
    // line, stays, so "one\n\n" gives "one\n".
    const auto table = parseStringTable(u"@1 A\none\n\n@2 B\ntwo\n");
    EXPECT_EQ(table.value(1), u"one\n");
}

TEST(StringTableParser, CarriageReturnsAreDropped)
{
    const auto table = parseStringTable(u"@1 A\r\nline one\r\nline two\r\n@2 B\r\n two \r\n");
    EXPECT_EQ(table.value(1), u"line one\nline two");
    EXPECT_EQ(table.value(2), u" two ");
}

// One faulty input. Each row must contain a good entry 1 with the text "one", because the shared
// test body looks it up.
struct BadInput
{
    const char *name;
    const char16_t *text;
    int entriesKept;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const BadInput &row, std::ostream *os)
{
    *os << row.name;
}

class StringTableParserErrors : public ::testing::TestWithParam<BadInput>
{
};

TEST_P(StringTableParserErrors, AreReportedAndSkipped)
{
    QStringList errors;
    const auto table = parseStringTable(GetParam().text, &errors);
    // A rejected header must not cause a second error for the text line below it, so "@2 lower"
    // followed by "two" counts once.
    EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_EQ(table.size(), GetParam().entriesKept);
    EXPECT_EQ(table.value(1), u"one");
}

// In EmptyText "@3" follows "@2" directly, so entry 2 is dropped while 1 and 3 remain, which makes
// two.
const BadInput badInputs[] = {
    {"TextBeforeFirstEntry", u"stray\n@1 A\none\n", 1},
    {"NameNotPascalCase", u"@1 A\none\n@2 lower\ntwo\n", 1},
    {"IdMissing", u"@1 A\none\n@ Name\ntwo\n", 1},
    {"IdWithLeadingZero", u"@1 A\none\n@02 B\ntwo\n", 1},
    {"TwoBlanksBeforeName", u"@1 A\none\n@2  B\ntwo\n", 1},
    {"EmptyText", u"@1 A\none\n@2 Empty\n@3 C\nthree\n", 2},
    {"RepeatedIdKeepsFirst", u"@1 A\none\n@1 Again\nother\n", 1},
};

INSTANTIATE_TEST_SUITE_P(StringTableParser, StringTableParserErrors, ::testing::ValuesIn(badInputs),
                         [](const ::testing::TestParamInfo<BadInput> &testInfo) { return std::string(testInfo.param.name); });

} // namespace
