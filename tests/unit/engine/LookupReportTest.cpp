/*
 * Checks the table rows made from a resolved host entry, and that they reach the output unchanged.
 * Each case gives a HostEntry and the full list of rows expected from lookupReportRows(): the
 * official name, then the addresses, then the aliases. The expected rows are filled from the
 * shared row templates, and wide() moves their cell boundaries for tables that hold an IPv6
 * address. The last test sends an entry through ResultEventWriter and compares the recorded
 * fragments with the same rows.
 */
#include "output/LookupReport.h"
#include "output/ResultEventWriter.h"
#include "output/ResultWriter.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/RowTemplates.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

using platform::HostEntry;
using namespace RowTemplates;

namespace {

quint32 address(const char *dotted)
{
    return quint32(inet_addr(dotted));
}

platform::IpAddress address6(const char *text)
{
    return *platform::IpAddress::parse(QString::fromLatin1(text));
}

// A row of a table with IPv6 addresses: every cell boundary from 3000
// twips on 3000 twips further right.
QString wide(QString row)
{
    // 5000 becomes 8000 and 3000 becomes 6000. Neither result is a value the loop searches for, so
    // no boundary is moved twice.
    for (const int boundary : {5000, 3000})
        row.replace(QStringLiteral("\\cellx%1").arg(boundary), QStringLiteral("\\cellx%1").arg(boundary + 3000));
    return row;
}

// The rows are listed in the order in which the report has to show them.
struct ReportCase {
    const char *name;
    HostEntry entry;
    QStringList rows;
};

class LookupReportTest : public ::testing::TestWithParam<ReportCase> {};

} // namespace

TEST_P(LookupReportTest, Rows)
{
    // Comparing whole lists catches a missing, surplus or misplaced row as well as a wrong text.
    EXPECT_EQ(lookupReportRows(GetParam().entry), GetParam().rows);
}

// The label follows the number of addresses: "IP address:" for one, "IP addresses:" on the first
// row for more, and an empty label on the rows after it. Those further rows use template 5022 when
// the entry has no alias and 5023 when it has one, as the three-address and two-address cases
// show.
INSTANTIATE_TEST_SUITE_P(
    Entries, LookupReportTest,
    ::testing::Values(
        ReportCase{"OneAddressNoAlias",
                   {"one.rz.test", {}, {address("198.18.60.1")}},
                   {nameRow("Official Name:", "one.rz.test"),
                    fill(addressFirst5021, {"IP address:", "198.18.60.1"})}},
        ReportCase{"ThreeAddressesNoAlias",
                   {"three.rz.test", {}, {address("198.18.61.1"), address("198.18.61.2"), address("198.18.61.3")}},
                   {nameRow("Official Name:", "three.rz.test"),
                    fill(addressFirst5021, {"IP addresses:", "198.18.61.1"}),
                    fill(addressMore5022, {"", "198.18.61.2"}),
                    fill(addressMore5022, {"", "198.18.61.3"})}},
        ReportCase{"TwoAddressesTwoAliases",
                   {"two.rz.test", {"www.rz.test", "web.rz.test"}, {address("198.18.62.1"), address("198.18.62.2")}},
                   {nameRow("Official Name:", "two.rz.test"),
                    fill(addressFirst5021, {"IP addresses:", "198.18.62.1"}),
                    fill(addressMore5023, {"", "198.18.62.2"}),
                    nameRow("Alias:", "www.rz.test"),
                    nameRow("Alias:", "web.rz.test")}},
        ReportCase{"OneAddressOneAlias",
                   {"srv.rz.test", {"www.rz.test"}, {address("198.18.62.1")}},
                   {nameRow("Official Name:", "srv.rz.test"),
                    fill(addressFirst5021, {"IP address:", "198.18.62.1"}),
                    nameRow("Alias:", "www.rz.test")}},
        // Names come from the resolver: braces and backslashes are escaped,
        // in the link target and in the shown text alike.
        ReportCase{"NamesWithRtfSpecials",
                   {"odd{name}\\x", {"al}ias{"}, {address("198.18.5.2")}},
                   {nameRow("Official Name:", "odd\\{name\\}\\\\x"),
                    fill(addressFirst5021, {"IP address:", "198.18.5.2"}),
                    nameRow("Alias:", "al\\}ias\\{")}},
        ReportCase{"PercentInANameStaysAsItIs",
                   {"100%s.rz.test", {}, {address("198.18.60.1")}},
                   {nameRow("Official Name:", "100%s.rz.test"),
                    fill(addressFirst5021, {"IP address:", "198.18.60.1"})}},
        // Every address in its own row, IPv6 ones included; one IPv6
        // address widens the address column of the whole table.
        ReportCase{"Ipv6AndIpv4AddressesOneAlias",
                   {"dual.rz.test", {"www.rz.test"},
                    {address6("2001:db8:1111:2222:3333:4444:5555:6666"), address("198.18.62.1")}},
                   {wide(nameRow("Official Name:", "dual.rz.test")),
                    wide(fill(addressFirst5021, {"IP addresses:", "2001:db8:1111:2222:3333:4444:5555:6666"})),
                    wide(fill(addressMore5023, {"", "198.18.62.1"})),
                    wide(nameRow("Alias:", "www.rz.test"))}},
        ReportCase{"Ipv6LoopbackReverse",
                   {"localhost", {}, {address6("::1")}},
                   {wide(nameRow("Official Name:", "localhost")), wide(fill(addressFirst5021, {"IP address:", "::1"}))}},
        ReportCase{"NoAddressGivesNoAddressRows",
                   {"empty.rz.test", {"alias.rz.test"}, {}},
                   {nameRow("Official Name:", "empty.rz.test"), nameRow("Alias:", "alias.rz.test")}}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// Rows reach the writer as finished text, yet the writer also knows "%s" as a place to fill. The
// host name here contains one, to show that it comes out as it went in.
TEST(WriteLookupReportTest, WritesEveryRowUnchangedInStyleZero)
{
    RecordingSinks sinks;
    ResultWriter writer(sinks, &sinks);
    const HostEntry entry{"100%s.rz.test", {"www.rz.test"}, {address("198.18.62.1"), address("198.18.62.2")}};
    // The event goes the way a finished lookup takes, through the event writer, the result writer
    // and the recording sinks.
    ResultEventWriter(writer).show(LookupAnswerEvent{entry});

    // The writer would fill a "%s" only for a non-empty argument.
    EXPECT_EQ(sinks.fragments(), lookupReportRows(entry));
    // Style 0 is checked on every entry, so a report row that came out in another style is caught
    // even when its text is right.
    for (const auto &e : sinks.entries)
        EXPECT_EQ(e.style, 0);
}
