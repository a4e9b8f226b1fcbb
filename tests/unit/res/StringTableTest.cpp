/*
 * Checks the program's built-in texts as loadString and hasString hand them out by id. A table of
 * exact texts guards blanks, odd spellings and RTF marks, and a walk over StringId::allEntries
 * checks that ids and names are unique and have text. Further tests cover the first use from
 * several threads at once, unknown ids, and the two blocks whose ids are computed from status and
 * error codes.
 */
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/support/RowTemplates.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cctype>
#include <latch>
#include <thread>
#include <vector>

namespace {

// One id and the text it must give. The view does not own its characters, so a row has to point at
// storage that lives as long as the test run, such as a literal.
struct ExactText
{
    const char *name;
    int id;
    QStringView text;
};

// Texts that must come out character for character; several end in blanks that an
// editor could strip, and several carry RTF backslashes and braces.
const ExactText exactTexts[] = {
    {"PingReplyRow", StringId::PingReplyRow, RowTemplates::reply5001},
    {"PingFailureRow", StringId::PingFailureRow, RowTemplates::failedEcho5012},
    {"PingHeaderRow", StringId::PingHeaderRow, RowTemplates::header5500},
    {"PingLossLine", StringId::PingLossLine, RowTemplates::loss5003},
    {"PingRttLine", StringId::PingRttLine,
     u"{Round Trip Time (in milliseconds) Maximum/ Minimum/Average: %d/%d/%d}\\par }"},
    {"LookupHyperlink", StringId::LookupHyperlink, RowTemplates::nameLink5024},
    {"ButtonPing nine blanks each side", StringId::ButtonPing, u"         Ping         "},
    {"ButtonCancelLookup seven before five after", StringId::ButtonCancelLookup, u"       Cancel     "},
    {"ProductText trailing blank", StringId::ProductText, u"ReRuza 3.0 "},
    {"StartLookupLine trailing blank", StringId::StartLookupLine, u"Starting lookup on %s - "},
    {"RtfDocumentOpen trailing blank", StringId::RtfDocumentOpen, u"{\\rtf1 "},
    {"CaptionWarning leading blank", StringId::CaptionWarning, u" Warning"},
    {"PingButtonPrompt single blank", StringId::PingButtonPrompt, u" "},
    {"ButtonExit eleven before twelve after", StringId::ButtonExit, u"           Exit            "},
    {"LogStampOpen trailing blank", StringId::LogStampOpen, u" \\par "},
    {"LogIndicatorText two leading blanks", StringId::LogIndicatorText, u"  LOG"},
    {"TipPacketDataSize line break then blank", StringId::TipPacketDataSize,
     u"This is the number of characters in your packet data.\n It changes automatically when you "
     u"change the data in the 'Packet Data To Send:' box."},
    {"MsgLogClearFailed line break before period", StringId::MsgLogClearFailed,
     u"Could not clear the log, cause = %d\n."},
    {"MsgPrivilegeLookupFailed odd spellings", StringId::MsgPrivilegeLookupFailed,
     u"Modify Privelege: Failed lookup priviledge value."},
    {"TipBeep sytem", StringId::TipBeep, u"Sound a sytem beep after each ping?"},
    {"StatusCancellingTrace double l", StringId::StatusCancellingTrace, u"Cancelling trace..."},
    {"RtfCancelingTrace single l", StringId::RtfCancelingTrace, u"{Canceling trace...} \\par }"},
    {"RtfCancelLookupFailed inner quotes", StringId::RtfCancelLookupFailed,
     u" \\par {\"Cancel host lookup\" failed (%s).} \\par }"},
    {"EchoDontFragmentHint inner quotes", StringId::EchoDontFragmentHint,
     u"ERROR - PACKET MAY NEED TO FRAGMENT - UNCHECK THE \"DON'T FRAGMENT\" OPTION"},
    {"WsaeAddrNotAvail apostrophe", StringId::WsaeAddrNotAvail, u"Can't assign requested address"},
    {"WsaNoData", StringId::WsaNoData, u"Valid name, no data record of requested type"},
    {"IpStatusTimedOut", StringId::IpStatusTimedOut, u"TIMED OUT"},
    {"IpStatusTtlExpiredReassembly", StringId::IpStatusTtlExpiredReassembly,
     u"ERROR - IP TTL EXPIRED REASSEM"},
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ExactText &row, std::ostream *os)
{
    *os << row.name;
}

class ExactTextTest : public ::testing::TestWithParam<ExactText>
{
};

TEST_P(ExactTextTest, MatchesCharacterForCharacter)
{
    // The view is turned into a QString so that both sides have the same type and a failure can
    // show both texts.
    EXPECT_EQ(loadString(GetParam().id), GetParam().text.toString());
}

// GoogleTest accepts letters, digits and underscores in a parameter name, so other characters are
// replaced: "TipBeep sytem" becomes "TipBeep_sytem". The results must stay unique, so two row
// names may not differ merely in punctuation or blanks.
std::string exactTextName(const ::testing::TestParamInfo<ExactText> &testInfo)
{
    std::string name = testInfo.param.name;
    for (char &c : name) {
        // isalnum is undefined for negative values, which a plain char can hold; hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(StringTable, ExactTextTest, ::testing::ValuesIn(exactTexts), exactTextName);

TEST(StringTable, EveryGeneratedIdHasText)
{
    // Ids and names seen so far. An entry is looked up before it is inserted, otherwise it would
    // find itself and be reported as a duplicate.
    QSet<int> ids;
    QSet<QByteArray> names;
    for (const StringId::Entry &entry : StringId::allEntries) {
        // Adds the entry's name to any failure below, since the loop would otherwise not tell
        // which entry failed.
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(hasString(entry.id));
        EXPECT_FALSE(loadString(entry.id).isEmpty());
        EXPECT_FALSE(ids.contains(entry.id)) << "id " << entry.id << " twice";
        EXPECT_FALSE(names.contains(entry.name)) << "name twice";
        ids.insert(entry.id);
        names.insert(entry.name);
    }
}

TEST(StringTable, DefaultPingDataIsSixtyFourCharacters)
{
    EXPECT_EQ(loadString(StringId::DefaultPingData).size(), 64);
}

// The start banner is written as it is (style 0): one complete RTF group that closes
// the "{\rtf1 " the writer puts in front of it, with an e-mail link at its end.
TEST(StringTable, StartBannerIsAFragmentEndingInAMailLink)
{
    const QString banner = loadString(StringId::StartBanner);
    // The closing brace without a partner here belongs to the group that the writer's prefix
    // opens.
    EXPECT_EQ(banner.count(u'{'), banner.count(u'}') - 1);
    EXPECT_TRUE(banner.endsWith(u"}}}\\par }"));
    EXPECT_TRUE(banner.contains(u"HYPERLINK mailto:"));
    EXPECT_FALSE(banner.contains(u'\n'));
}

// Workers load their templates from their own threads; the first use may come from
// several of them at once (each test runs in a process of its own, so this is a first use).
TEST(StringTable, FirstUseFromManyThreadsSeesOneTable)
{
    constexpr int threadCount = 8;
    // Holds the workers back until the last one has arrived, so that their first loads overlap.
    // The count must equal the number of threads started, or the waiting would not end.
    std::latch start(threadCount);
    // Sized before the threads start: each worker writes its own element and the vector does not
    // grow, so no lock is needed.
    std::vector<QString> results(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        // The index is captured by value because the loop goes on changing it. The latch and the
        // results are captured by reference and outlive the workers, which are joined below.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[i] = loadString(StringId::PingReplyRow);
        });
    }
    // The results may be read once the workers are joined; reading earlier would race with their
    // writes.
    for (std::thread &thread : threads)
        thread.join();
    for (const QString &result : results)
        EXPECT_EQ(result, results.front());
    EXPECT_TRUE(results.front().startsWith(u"\\trowd "));
}

TEST(StringTable, UnknownIdGivesEmptyText)
{
    EXPECT_FALSE(hasString(0));
    // Stricter than the checks below: id 0 must give a null string, not just an empty one.
    EXPECT_TRUE(loadString(0).isNull());
    EXPECT_TRUE(loadString(-5001).isEmpty());
    // Offset 23 stands for status 11023, just past the run that ends at 11022, so the id lies
    // inside the block's numbering but has no text.
    EXPECT_TRUE(loadString(StringBlock::IpStatusBase + 23).isEmpty());
}

// An id in these blocks is the block's base plus the code's distance from 11000 or 10000. Status
// 11010 is therefore base + 10, and Winsock error 11001 is base + 1001. The separate bases keep
// the same number apart, as 11001 exists both as an IP status and as a resolver error.
TEST(StringTable, KeyedBlocksFollowTheirCodes)
{
    // 11010 is the time-out status, 11001 the resolver's "host not found".
    EXPECT_EQ(loadString(StringBlock::IpStatusBase + (11010 - 11000)), u"TIMED OUT");
    EXPECT_EQ(loadString(StringBlock::IpStatusBase + (11255 - 11000)), u"ERROR - IP PENDING");
    EXPECT_EQ(loadString(StringBlock::WinsockErrorBase + (11001 - 10000)), u"Host not found");
    EXPECT_EQ(loadString(StringBlock::WinsockErrorBase + (10004 - 10000)), u"Interrupted system call");
    // The offset is 0 here: the base id itself carries no text.
    EXPECT_FALSE(hasString(StringBlock::WinsockErrorBase + (10000 - 10000)));
}

TEST(StringTable, BlocksHoldExactlyTheCodeTables)
{
    int ipStatusTexts = 0;
    int winsockTexts = 0;
    for (const StringId::Entry &entry : StringId::allEntries) {
        // Undoes the id calculation to get back a code. Both are worked out for every entry; an
        // entry from elsewhere in the table gives a number outside the ranges tested below and is
        // not counted.
        const int ipStatus = entry.id - StringBlock::IpStatusBase + 11000;
        const int winsockCode = entry.id - StringBlock::WinsockErrorBase + 10000;
        if (ipStatus >= StringBlock::IpStatusFirst && ipStatus <= StringBlock::IpStatusLast)
            ++ipStatusTexts;
        if (winsockCode >= StringBlock::WinsockErrorFirst && winsockCode <= StringBlock::WinsockErrorLast)
            ++winsockTexts;
    }
    // 22 codes from 11001 to 11022, plus 11050 and 11255, make 24. A text added to or taken from
    // either block needs its count changed here.
    EXPECT_EQ(ipStatusTexts, 24); // 11001 - 11022, 11050, 11255
    EXPECT_EQ(winsockTexts, 51);
}

} // namespace
