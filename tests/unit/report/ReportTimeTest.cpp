/*
 * Checks how a ReportTime, built from microseconds since 1970 in UTC and an offset in seconds,
 * becomes its ISO and display texts and converts from and to a QDateTime.
 */
#include "output/report/ReportTime.h"
#include "tests/support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TEST(ReportTimeTest, IsoAndDisplayTextsKeepMicrosecondsAndTheOffset)
{
    // The offset moves the printed clock only: 05:04:05 UTC at -12600 seconds reads 01:34:05
    // -03:30. For -1 microsecond the seconds must round down, giving 23:59:59 plus 999999
    // microseconds.
    const struct {
        const char *name;
        ReportTime time;
        const char *iso;
        const char *display;
    } cases[] = {
        {"UTC", ReportTime(1798693445000001, 0), "2026-12-31T05:04:05.000001Z", "2026-12-31 05:04:05.000001 +00:00"},
        {"east of UTC", ReportTime(1798693445123456, 3600), "2026-12-31T06:04:05.123456+01:00",
         "2026-12-31 06:04:05.123456 +01:00"},
        {"half an hour west", ReportTime(1798693445999999, -(3 * 3600 + 1800)), "2026-12-31T01:34:05.999999-03:30",
         "2026-12-31 01:34:05.999999 -03:30"},
        {"before 1970", ReportTime(-1, 0), "1969-12-31T23:59:59.999999Z", "1969-12-31 23:59:59.999999 +00:00"},
        {"none", ReportTime(), "", ""},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(row.time.toIsoString(), QString::fromLatin1(row.iso)) << row.name;
        EXPECT_EQ(row.time.toDisplayString(), QString::fromLatin1(row.display)) << row.name;
    }
}

TEST(ReportTimeTest, AClockTimeKeepsItsZoneAndGainsItsMicroseconds)
{
    const QDateTime clock(QDate(2026, 12, 31), QTime(6, 4, 5, 123), QTimeZone(3600));
    const ReportTime time = ReportTime::fromDateTime(clock, 456);
    EXPECT_EQ(time.toIsoString(), QStringLiteral("2026-12-31T06:04:05.123456+01:00"));
    // QDateTime stops at milliseconds, so the 456 microseconds drop out here. It compares
    // instants, so only the ISO text above pins the zone.
    EXPECT_EQ(time.toDateTime(), clock);
    EXPECT_FALSE(ReportTime::fromDateTime(QDateTime()).isValid());
}

} // namespace
