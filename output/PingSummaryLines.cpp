/*
 * Turns a ping run's counts into its closing lines, each with a text style: the outcome line
 * first, then whichever statistics the counts allow. Texts and templates come from the string
 * table.
 */
#include "output/PingSummaryLines.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

PingSummaryLine pingOutcomeLine(const PingCounts &counts)
{
    if (counts.received > 0)
        return {loadString(StringId::RtfPingSuccessful), TextStyle::Heading};
    return {loadString(StringId::RtfPingUnsuccessful), TextStyle::Canceled};
}

QList<PingSummaryLine> pingStatisticsLines(const PingCounts &counts)
{
    QList<PingSummaryLine> lines;
    // Also keeps the division below away from zero. With 4 sent and 3 received the loss is 100 / 4
    // * 1 = 25.
    if (counts.sent > 0) {
        // 64-bit counts are passed as text: the template's %u is 32-bit.
        const double loss = (100.0 / double(counts.sent)) * double(counts.sent - counts.received);
        lines.append({formatString(loadString(StringId::PingLossLine),
                                   {QString::number(counts.received), QString::number(counts.sent), loss,
                                    QStringLiteral("%")}),
                      TextStyle::Plain});
    }
    // Guards the divisor too. The average drops its fraction: a total of 100 over 3 replies gives
    // 33.
    if (counts.received > 0) {
        // The average never exceeds the largest round trip, so it fits.
        const auto average = qint32(counts.totalRtt / counts.received);
        lines.append({formatString(loadString(StringId::PingRttLine),
                                   {qint32(counts.maxRtt), qint32(counts.minRtt), average}),
                      TextStyle::Plain});
    }
    return lines;
}
