// Which address of a host a ping or trace goes to under each "IP version"
// value, through the controller over a scripted echo back-end and a fake
// name service. No packet leaves the machine.

#include "output/AddressTableRows.h"
#include "engine/ProbeController.h"
#include "output/ResultEventWriter.h"
#include "output/ResultWriter.h"
#include "platform/EchoService.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/support/EventWait.h"
#include "tests/support/FakeEchoBackend.h"
#include "tests/support/FakeFrame.h"
#include "tests/support/FakeNameService.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ResultLines.h"

#include <gtest/gtest.h>

using platform::IpAddress;

namespace {

// Dereferences the parse result unchecked, so the text has to be a valid address literal.
IpAddress address(const char *text)
{
    return *IpAddress::parse(QString::fromLatin1(text));
}

const char *const V4 = "198.18.4.2";
const char *const V6 = "2001:db8:4::2";

// One ping: the host as typed into the frame, the option it runs under and the address the request
// has to go to.
struct IpVersionCase {
    const char *name;
    const char *host;
    IpVersion version;
    const char *probed; // the address pinged; null: "no data", nothing sent
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on a
// failure. Without it the parameter would be shown as raw bytes.
void PrintTo(const IpVersionCase &row, std::ostream *os)
{
    *os << row.name;
}

} // namespace

// Runs a whole ping per case, from the host field to the written rows, with the name service and
// the echo back-end replaced by fakes.
class IpVersionTest : public ::testing::TestWithParam<IpVersionCase> {
protected:
    void SetUp() override
    {
        // The name service's order stands for the system's preference.
        names->byName["both.rz.test"] = {0, {"both.rz.test", {}, {address(V6), address(V4)}}};
        // Names with one family let a case ask for the family that is missing.
        names->byName["v4.rz.test"] = {0, {"v4.rz.test", {}, {address(V4)}}};
        names->byName["v6.rz.test"] = {0, {"v6.rz.test", {}, {address(V6)}}};
        controller.hostResolver().setBackend(names->backend());
        // With one packet the run ends by itself, so idle() comes true without a cancel and
        // exactly one request is expected.
        controller.settings().m_nPackets = 1;
    }
    void TearDown() override { controller.closeRunningOperations(); }

    // Both halves are needed: the state flags tell whether an operation is active, the worker
    // check whether its thread is still there. The recorded requests and rows are read after both
    // have ended.
    bool idle() { return !controller.state().anyOperation() && !controller.workerAlive(); }

    // The order of the members matters, because they are built from top to bottom and destroyed in
    // reverse. The writer takes the sinks, the events take the writer, the echo service takes the
    // back-end, and the controller takes frame, events and echo service.
    FakeFrame frame;
    RecordingSinks sinks;
    ResultWriter writer{sinks, &sinks, &ResultLines::fixedNow};
    ResultEventWriter events{writer};
    std::shared_ptr<FakeEchoBackend> backend = FakeEchoBackend::create();
    platform::EchoService echo{backend};
    ProbeController controller{frame, events, echo};
    std::shared_ptr<FakeNameService> names = FakeNameService::create();
};

TEST_P(IpVersionTest, PingsTheAllowedAddress)
{
    const IpVersionCase &row = GetParam();
    // The setting is a plain int, so the enumerator is stored by its number, and it has to be set
    // before OnPing().
    controller.settings().m_nIpVersion = int(row.version);
    frame.host = QString::fromLatin1(row.host);
    controller.OnPing();
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 10000));

    const QStringList fragments = sinks.fragments();
    // The name exists but has no address of the allowed family. The run then ends with the "no
    // data" text, and opened() at 0 shows that no echo handle was asked for.
    if (!row.probed) {
        EXPECT_EQ(backend->opened(), 0);
        EXPECT_TRUE(fragments.contains(QStringLiteral("{Host lookup failed (Valid name, no data record of "
                                                      "requested type)} \\par }")))
            << fragments.join('\n').toStdString();
        return;
    }
    ASSERT_EQ(backend->requests().size(), 1u);
    EXPECT_EQ(backend->requests().front().destination, address(row.probed));
    EXPECT_EQ(backend->openedFamily(), address(row.probed).family());
    // The reply row shows the address; an IPv6 table has the wide address column.
    const bool v6 = address(row.probed).isV6();
    // The header row has to be the template for the family probed, so an IPv4 ping that got the
    // wide table would fail here too.
    EXPECT_TRUE(fragments.contains(
        AddressTableRows::rowTemplate(StringId::PingHeaderRow, v6)))
        << fragments.join('\n').toStdString();
    // filter() keeps the fragments that contain the address cell, so a size of 1 means one reply
    // row for the one packet.
    EXPECT_EQ(fragments.filter(QStringLiteral("\\pard\\intbl %1  \\cell").arg(QLatin1String(row.probed))).size(), 1)
        << fragments.join('\n').toStdString();
}

// "both.rz.test" lists its IPv6 address first, so Automatic goes to V6, while V4Only skips that
// entry and takes the second. In the last case the brackets around the typed address are dropped
// before it is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, IpVersionTest,
    ::testing::Values(IpVersionCase{"BothAutomaticTakesThePreferred", "both.rz.test", IpVersion::Automatic, V6},
                      IpVersionCase{"BothV4Only", "both.rz.test", IpVersion::V4Only, V4},
                      IpVersionCase{"BothV6Only", "both.rz.test", IpVersion::V6Only, V6},
                      IpVersionCase{"V6NameAutomatic", "v6.rz.test", IpVersion::Automatic, V6},
                      IpVersionCase{"V6NameV4OnlyHasNoData", "v6.rz.test", IpVersion::V4Only, nullptr},
                      IpVersionCase{"V4NameV6OnlyHasNoData", "v4.rz.test", IpVersion::V6Only, nullptr},
                      IpVersionCase{"V4NameV4Only", "v4.rz.test", IpVersion::V4Only, V4},
                      // A typed address is used as typed, whatever the option says.
                      IpVersionCase{"TypedV4UnderV6Only", V4, IpVersion::V6Only, V4},
                      IpVersionCase{"TypedV6InBracketsUnderV4Only", "[2001:db8:4::2]", IpVersion::V4Only, V6}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(AddressTableRowsTest, WidensOnlyTheAddressColumnAndWhatFollows)
{
    // The boundary at 1000 stays, 3000 becomes 6000 and 4000 becomes 7000: the address column
    // grows by 3000 and the one after it keeps its width of 1000. The "%s" has to survive, since
    // the row is still a template.
    const QString row = QStringLiteral("\\trowd \\cellx1000 \\cellx3000 \\cellx4000 \\pard\\intbl %s \\cell \\row");
    EXPECT_EQ(AddressTableRows::widened(row),
              QStringLiteral("\\trowd \\cellx1000 \\cellx6000 \\cellx7000 \\pard\\intbl %s \\cell \\row"));
    // IPv4 tables keep every template exactly.
    for (const int id : {StringId::PingHeaderRow, StringId::PingReplyRow, StringId::TraceReplyRow,
                         StringId::LookupFirstAddressRow})
        EXPECT_EQ(AddressTableRows::rowTemplate(id, false), loadString(id));
}
