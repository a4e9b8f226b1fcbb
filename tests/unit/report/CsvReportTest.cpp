/*
 * Reads the CSV report back with a small strict parser and compares the resulting fields with the
 * sample runs. Text goes from CsvReport::write through readStrictCsv, so a quoting or line-end
 * mistake makes the whole result empty instead of slipping through as an odd field. The parser has
 * a test of its own, because the others are worth no more than its strictness. Fields are then
 * looked up by their position in Header.
 */
#include "output/report/CsvReport.h"
#include "tests/support/QtPrinters.h"
#include "tests/unit/report/SampleReports.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A strict reader of RFC 4180: records end in CRLF (the last one too), a
// field is either plain (no comma, quote, CR or LF) or enclosed in quotes
// with inner quotes doubled. Anything else is malformed: none.
std::optional<QList<QStringList>> readStrictCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    // Gives a null character past the end, so looking one character ahead needs no bounds check.
    const auto at = [&](qsizetype index) { return index < text.size() ? text[index] : QChar(); };
    while (i < text.size()) {
        if (at(i) == u'"') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt; // unterminated quote
                if (at(i) == u'"') {
                    // A quote not followed by another closes the field. Of a doubled pair the
                    // first is skipped and the second is added below, so "" becomes a single
                    // quote.
                    if (at(i + 1) != u'"')
                        break;
                    ++i;
                }
                field += at(i);
            }
            ++i;
        } else {
            // Stops at a CR without judging it; the check after the field demands that an LF
            // follows.
            while (i < text.size() && at(i) != u',' && at(i) != u'\r') {
                if (at(i) == u'"' || at(i) == u'\n')
                    return std::nullopt; // a quote or a bare LF in a plain field
                field += at(i++);
            }
        }
        record.append(field);
        field.clear();
        if (at(i) == u',') {
            ++i;
        } else if (at(i) == u'\r' && at(i + 1) == u'\n') {
            records.append(record);
            record.clear();
            i += 2;
        } else {
            return std::nullopt; // text after a closing quote, or no CRLF at the end
        }
    }
    // Reached with fields left over when the text ends right after a comma, as in "a,".
    if (!record.isEmpty())
        return std::nullopt;
    return records;
}

// The order is part of the format: the tests below take column 5 as the name and column 11 as the
// port.
const QStringList Header{"time",   "kind", "number", "round",       "address",  "name",
                         "rtt_us", "ttl",  "status", "status_text", "protocol", "port"};

TEST(CsvReportTest, TheReaderItselfRefusesWhatTheRfcForbids)
{
    // In turn: a bare LF, an unterminated quote, text after a closing quote, a quote inside a
    // plain field, and no CRLF at the end.
    for (const char *malformed : {"a,b\n", "a,\"b\r\n", "a,\"b\"c\r\n", "a,b\"c\r\n", "a,b"})
        EXPECT_FALSE(readStrictCsv(QString::fromLatin1(malformed))) << malformed;
    EXPECT_EQ(readStrictCsv(QStringLiteral("a,\"b,\"\"c\"\"\r\nd\"\r\n")),
              (QList<QStringList>{{"a", "b,\"c\"\r\nd"}}));
}

TEST(CsvReportTest, AHeaderThenOneRecordPerProbe)
{
    const std::optional<QList<QStringList>> records = readStrictCsv(QString::fromUtf8(CsvReport::write(SampleReports::ping())));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3);
    EXPECT_EQ(records->at(0), Header);
    EXPECT_EQ(records->at(1), (QStringList{"2026-12-31T06:04:05.124690+01:00", "echo", "1", "0", "198.18.0.1", "",
                                           "1234", "64", "0", "Success", "icmp", ""}));
    EXPECT_EQ(records->at(2), (QStringList{"2026-12-31T06:04:06.124690+01:00", "echo", "2", "0", "", "", "", "",
                                           "11010", "Request timed out.", "icmp", ""}));
}

TEST(CsvReportTest, HostileNamesSurviveQuotingAndKeepEveryRecordWhole)
{
    const std::optional<QList<QStringList>> records = readStrictCsv(QString::fromUtf8(CsvReport::write(SampleReports::trace())));
    ASSERT_TRUE(records);
    // A comma or line break that escaped its quotes would change a record's field count.
    for (const QStringList &record : *records)
        EXPECT_EQ(record.size(), Header.size());
    ASSERT_EQ(records->size(), 3);
    EXPECT_EQ(records->at(2)[5], SampleReports::HostileName);
    EXPECT_EQ(records->at(2)[11], QStringLiteral("33435"));
}

TEST(CsvReportTest, AReportWithoutProbesIsItsHeader)
{
    EXPECT_EQ(readStrictCsv(QString::fromUtf8(CsvReport::write(SampleReports::lookup()))), QList<QStringList>{Header});
}

} // namespace
