#include "output/PingSummaryLines.h"

#include <gtest/gtest.h>

namespace {

// Only the sent count is set by hand; the rest comes from countReply, so its bookkeeping is tested
// along with the text.
PingCounts countsOf(quint64 sent, std::initializer_list<quint32> roundTrips)
{
    PingCounts counts;
    counts.sent = sent;
    for (quint32 rtt : roundTrips)
        counts.countReply(rtt);
    return counts;
}

QStringList texts(const QList<PingSummaryLine> &lines)
{
    QStringList list;
    for (const PingSummaryLine &line : lines)
        list.append(line.text);
    return list;
}

} // namespace

TEST(PingStatisticsTest, LossAndRoundTripLines)
{
    // One of four is lost, 25.0%; the average 61 / 3 is cut to 20.
    EXPECT_EQ(texts(pingStatisticsLines(countsOf(4, {10, 20, 31}))),
              (QStringList{"{3 of 4 packets returned successfully : 25.0% PACKET LOSS} \\par }",
                           "{Round Trip Time (in milliseconds) Maximum/ Minimum/Average: 31/10/20}\\par }"}));
    // Nothing received: the loss line alone; nothing sent: no line at all.
    EXPECT_EQ(texts(pingStatisticsLines(countsOf(2, {}))),
              QStringList{"{0 of 2 packets returned successfully : 100.0% PACKET LOSS} \\par }"});
    EXPECT_TRUE(pingStatisticsLines(countsOf(0, {})).isEmpty());
    EXPECT_EQ(pingOutcomeLine(countsOf(2, {})).style, TextStyle::Canceled);
    // One reply out of two is enough for the heading style.
    EXPECT_EQ(pingOutcomeLine(countsOf(2, {5})).style, TextStyle::Heading);
}

// A continuous run of months passes 2^32 requests and milliseconds: the
// totals and the average stay exact.
TEST(PingStatisticsTest, LongRunsDoNotWrap)
{
    PingCounts counts;
    counts.sent = 5'000'000'000;
    // Below 2^32 but above the signed 32-bit maximum, while the sent count and the total exceed
    // 2^32.
    counts.received = 4'000'000'000;
    counts.totalRtt = 12'000'000'000; // an average of 3 ms
    counts.maxRtt = 900;
    counts.minRtt = 1;
    EXPECT_EQ(texts(pingStatisticsLines(counts)),
              (QStringList{"{4000000000 of 5000000000 packets returned successfully : 20.0% PACKET LOSS} \\par }",
                           "{Round Trip Time (in milliseconds) Maximum/ Minimum/Average: 900/1/3}\\par }"}));
}
