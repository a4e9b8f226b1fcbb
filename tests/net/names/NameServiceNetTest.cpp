/*
 * Runs Lookup, Ping and Trace of names through a real ProbeController and checks the RTF
 * fragments, styles, status texts and flags that come out. The fixture puts a fake frame,
 * recording sinks and the two result writers around the controller. Most cases set the frame's
 * host, call a command and turn the event loop until flags, worker and pending look-up are gone;
 * only then is the output complete. Cases about what happens in between call the command directly
 * and look before they wait. The loopback case at the end builds its own objects and replaces the
 * resolver's backend.
 */
#include "engine/ProbeController.h"
#include "output/ResultEventWriter.h"
#include "output/ResultWriter.h"
#include "output/RtfReader.h"
#include "platform/EchoService.h"
#include "tests/net/names/DnsTestbed.h"
#include "tests/net/testbed/Topology.h"
#include "tests/support/EventWait.h"
#include "tests/support/FakeFrame.h"
#include "tests/support/FakeNameService.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ResultLines.h"
#include "tests/support/RowTemplates.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace ResultLines;
using namespace RowTemplates;

namespace {

// The address of a 5021/5022/5023 row: the text of its second cell.
QString addressOf(const QString &row)
{
    // Anything but a single table row of two cells gives an empty string, which then fails the
    // comparison with the expected addresses.
    const QList<RtfBlock> blocks = readRtf(asReceived(row));
    if (blocks.size() != 1 || blocks[0].kind != RtfBlock::Kind::TableRow || blocks[0].cells.size() != 2)
        return QString();
    return blocks[0].cells[1].text().trimmed();
}

} // namespace

// Names through the controller, its resolver and the system resolver, as a
// user meets them: Lookup reports, failures, cancels, and Ping and Trace of
// a name. The name server is dnsmasq in the namespace testbed; outside it,
// or without dnsmasq, these cases skip.
class NameServiceTest : public ::testing::Test {
protected:
    // Both skips return before the controller is built, and GoogleTest still calls TearDown after
    // a skip, so the pointer can be null there.
    void SetUp() override
    {
        if (!testbed::isActive())
            GTEST_SKIP() << "needs the namespace testbed (run as root through run_in_testbed.sh)";
        if (!dnsbed::isActive())
            GTEST_SKIP() << "the testbed has no name server (is dnsmasq installed?)";
        controller = std::make_unique<ProbeController>(frame, events, echo);
        // Keeps a history of status texts: one shown during a run can be replaced before the run
        // ends, so the Ping and Trace cases search this list instead of the final text.
        frame.onRefresh = [this] { statuses.append(controller->statusText()); };
    }

    void TearDown() override
    {
        if (controller) {
            // Operations are closed first and the resolver's threads waited for second, so that no
            // look-up is still running when the controller is destroyed.
            controller->closeRunningOperations();
            // Resolver threads still waiting for a silent server end within
            // the client's time-out (resolv.conf: 2 s, one attempt).
            EXPECT_TRUE(waitUntil([this] { return controller->hostResolver().runningLookups() == 0; }, 15000));
        }
    }

    // The assertion returns from this function only: after a time-out the calling test goes on,
    // with the failure already recorded.
    void run(void (ProbeController::*command)(), const QString &host)
    {
        frame.host = host;
        (controller.get()->*command)();
        ASSERT_TRUE(waitUntil([this] { return idle(); }, 60000)) << "the operation did not end";
    }

    // All three have to be clear: the operation flags, the worker thread and the look-up handle,
    // which is non-zero while an answer is pending.
    bool idle() const
    {
        return !controller->state().anyOperation() && !controller->workerAlive()
            && controller->state().m_hAsyncLookup == 0;
    }

    QStringList fragments() const { return sinks.fragments(); }

    // The order of declaration counts. The writer is built on the sinks, the events on the writer,
    // and the controller on frame, events and echo; as members are destroyed in reverse, the
    // controller goes before all of these.
    FakeFrame frame;
    RecordingSinks sinks;
    // With a fixed time in place of the clock, start lines can be compared whole through
    // stamped().
    ResultWriter writer{sinks, &sinks, &fixedNow};
    ResultEventWriter events{writer};
    platform::EchoService echo;
    std::unique_ptr<ProbeController> controller;
    QStringList statuses;
};

TEST_F(NameServiceTest, NameWithOneAddressAndNoAlias)
{
    run(&ProbeController::OnLookup, dnsbed::kOneName);
    // Comparing the whole list also proves that no alias row is written. The label is singular for
    // one address and "IP addresses:" for several.
    EXPECT_EQ(fragments(), (QStringList{stamped("Starting lookup on one.rz.test - "),
                                        nameRow("Official Name:", dnsbed::kOneName),
                                        fill(addressFirst5021, {"IP address:", dnsbed::kOneAddress})}));
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_F(NameServiceTest, NameWithThreeAddresses)
{
    run(&ProbeController::OnLookup, dnsbed::kThreeName);
    // mid(1) drops the start line, which leaves the official name and three address rows.
    const QStringList rows = fragments().mid(1);
    ASSERT_EQ(rows.size(), 4) << fragments().join('\n').toStdString();
    EXPECT_EQ(rows[0], nameRow("Official Name:", dnsbed::kThreeName));
    // The server rotates the records: check the row kinds and the set.
    const QStringList addresses{addressOf(rows[1]), addressOf(rows[2]), addressOf(rows[3])};
    // The expected rows are filled with the address just read from the same row, so these three
    // checks cover only template and label. Whether the addresses are right is decided by the
    // sorted comparison below.
    EXPECT_EQ(rows[1], fill(addressFirst5021, {"IP addresses:", addresses[0]}));
    EXPECT_EQ(rows[2], fill(addressMore5022, {"", addresses[1]}));
    EXPECT_EQ(rows[3], fill(addressMore5022, {"", addresses[2]}));
    QStringList sorted = addresses;
    // The addresses differ only in their last digit, so sorting as text gives .1, .2, .3 whatever
    // order the server chose.
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{dnsbed::kThreeAddresses[0], dnsbed::kThreeAddresses[1],
                                   dnsbed::kThreeAddresses[2]}));
}

TEST_F(NameServiceTest, NameReachedThroughACnameChain)
{
    run(&ProbeController::OnLookup, dnsbed::kChainStart);
    const QStringList rows = fragments().mid(1);
    // Five rows: the official name, two addresses and two aliases.
    ASSERT_EQ(rows.size(), 5) << fragments().join('\n').toStdString();
    // The official name is the end of the chain, not the name that was asked for.
    EXPECT_EQ(rows[0], nameRow("Official Name:", dnsbed::kChainEnd));
    const QString first = addressOf(rows[1]);
    const QString second = addressOf(rows[2]);
    EXPECT_EQ(rows[1], fill(addressFirst5021, {"IP addresses:", first}));
    // With aliases to follow, the last address uses template 5023; in the three-address case,
    // which has none, it uses 5022.
    EXPECT_EQ(rows[2], fill(addressMore5023, {"", second}));
    QStringList both{first, second};
    both.sort();
    EXPECT_EQ(both, (QStringList{dnsbed::kChainAddresses[0], dnsbed::kChainAddresses[1]}));
    // Aliases follow the chain from the name asked for: www first, then web.
    EXPECT_EQ(rows[3], nameRow("Alias:", dnsbed::kChainStart));
    EXPECT_EQ(rows[4], nameRow("Alias:", dnsbed::kChainMiddle));
}

TEST_F(NameServiceTest, ReverseLookupOfAnAddressWithAPtrRecord)
{
    // A marker text shows that OnLookup leaves the status alone when given an address. It must be
    // checked before the event loop turns, as the finished look-up sets "Ready"; run() would wait
    // past that moment.
    controller->setStatus("Before");
    frame.host = dnsbed::kFarAddress;
    controller->OnLookup();
    EXPECT_EQ(controller->statusText(), "Before");
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 60000));
    EXPECT_EQ(fragments(), (QStringList{stamped("Starting lookup on 198.18.4.2 - "),
                                        nameRow("Official Name:", dnsbed::kFarName),
                                        fill(addressFirst5021, {"IP address:", dnsbed::kFarAddress})}));
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_F(NameServiceTest, UnknownNameFailsInRedAndClearsTheFlags)
{
    run(&ProbeController::OnLookup, dnsbed::kUnknownName);
    ASSERT_EQ(sinks.entries.size(), 2);
    EXPECT_EQ(sinks.entries[1].fragment, "{Host lookup failed (Host not found)} \\par }");
    // The fragment holds no colour code; the style number recorded beside it is what sets the
    // failure apart.
    EXPECT_EQ(sinks.entries[1].style, 1);
    // A flag left set would matter to the next command: Lookup acts as a cancel while m_bLookingUp
    // is true.
    EXPECT_FALSE(controller->state().anyOperation());
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_F(NameServiceTest, UnknownNameEndsAContinuousRunWithoutSummary)
{
    controller->settings().m_bContinuous = true;
    run(&ProbeController::OnPing, dnsbed::kUnknownName);
    // The exact list proves that no loss summary follows the failure. It also shows that a
    // continuous ping starts without the "Looking up IP Address" line that a plain ping of a name
    // writes first.
    EXPECT_EQ(fragments(), (QStringList{stamped("Starting continuous ping to nosuch.rz.test - "),
                                        "{Host lookup failed (Host not found)} \\par }"}));
    EXPECT_FALSE(controller->state().m_bContinuousActive);
}

TEST_F(NameServiceTest, SilentServerLeavesTheLookupPendingUntilItIsCanceled)
{
    // run() would not return before the look-up had ended, so the command is called directly.
    frame.host = dnsbed::kSilentName;
    controller->OnLookup();
    ASSERT_NE(controller->state().m_hAsyncLookup.load(), 0u);

    // The UI thread goes on: a timer fires while the lookup is pending.
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    ASSERT_TRUE(waitUntil([&] { return fired; }, 5000));
    EXPECT_TRUE(controller->state().m_bLookingUp); // the Lookup command is its cancel now
    EXPECT_EQ(sinks.entries.size(), 1);

    // The cancel is checked without turning the event loop in between, so its line and the cleared
    // flags must be there when OnLookup returns.
    controller->OnLookup();
    ASSERT_EQ(sinks.entries.size(), 2);
    EXPECT_EQ(sinks.entries[1].fragment, LookupCanceled);
    EXPECT_EQ(sinks.entries[1].style, 1);
    EXPECT_FALSE(controller->state().anyOperation());

    // The late answer (the client gives up after 2 s) changes nothing.
    ASSERT_TRUE(waitUntil([this] { return controller->hostResolver().runningLookups() == 0; }, 15000));
    // A thread that has ended may have left its result in the event queue. Delivering it now lets
    // a stray line or flag show up in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(sinks.entries.size(), 2);
    EXPECT_FALSE(controller->state().anyOperation());
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_F(NameServiceTest, PingOfANamePingsItsFirstAddress)
{
    controller->settings().m_nPackets = 2;
    controller->settings().m_nTimeout = 2;
    run(&ProbeController::OnPing, dnsbed::kFarName);
    const QStringList all = fragments();
    ASSERT_GE(all.size(), 3) << all.join('\n').toStdString();
    // The looking-up line comes before the start line, so the start line is at index 1 here and in
    // the trace case.
    EXPECT_EQ(all[0], "\\par {Looking up IP Address for 'far.rz.test'....}\\par}");
    EXPECT_EQ(all[1], stamped("Starting ping to far.rz.test - "));
    EXPECT_TRUE(statuses.contains("Pinging  far.rz.test  [198.18.4.2]....")) << statuses.join('|').toStdString();
    EXPECT_TRUE(all.contains(Successful)) << all.join('\n').toStdString();
    EXPECT_EQ(controller->state().m_destination, platform::IpAddress(quint32(inet_addr(dnsbed::kFarAddress))));
}

TEST_F(NameServiceTest, TraceOfANameTracesItsFirstAddress)
{
    controller->settings().m_nTimeout = 2;
    run(&ProbeController::OnTrace, dnsbed::kFarName);
    const QStringList all = fragments();
    ASSERT_GE(all.size(), 2);
    EXPECT_EQ(all[1], stamped("Starting trace to far.rz.test - "));
    // The trace status has single blanks around the name, the ping status double ones; the match
    // is exact.
    EXPECT_TRUE(statuses.contains("Contacting host far.rz.test [198.18.4.2]...."))
        << statuses.join('|').toStdString();
    EXPECT_TRUE(all.contains("{Host reached} \\par }")) << all.join('\n').toStdString();
}

TEST_F(NameServiceTest, NameWithRtfSpecialsIsEscapedAndStillATable)
{
    run(&ProbeController::OnLookup, dnsbed::kOddName);
    // Each brace and backslash gets one backslash in front: the 11 characters odd{name}\x become
    // the 14 of odd\{name\}\\x.
    const QString escaped = QStringLiteral("odd\\{name\\}\\\\x");
    // The log gets the fragments as the pane does.
    EXPECT_EQ(fragments(), (QStringList{stamped("Starting lookup on " + escaped + " - "),
                                        nameRow("Official Name:", escaped),
                                        fill(addressFirst5021, {"IP address:", dnsbed::kOddAddress})}));
    // Reading the row back shows that the escapes keep the table whole, since a bare brace would
    // open or close an RTF group, and that the cell yields the original name.
    const QList<RtfBlock> blocks = readRtf(asReceived(fragments()[1]));
    ASSERT_EQ(blocks.size(), 1);
    ASSERT_EQ(blocks[0].kind, RtfBlock::Kind::TableRow);
    ASSERT_EQ(blocks[0].cells.size(), 2);
    EXPECT_EQ(blocks[0].cells[1].text().trimmed(), dnsbed::kOddName);

    // Emptied so that the ping's own lines start at index 0.
    sinks.entries.clear();
    controller->settings().m_nPackets = 1;
    controller->settings().m_nTimeout = 2;
    run(&ProbeController::OnPing, dnsbed::kOddName);
    ASSERT_GE(sinks.entries.size(), 2);
    EXPECT_EQ(sinks.entries[0].fragment, "\\par {Looking up IP Address for '" + escaped + "'....}\\par}");
    EXPECT_EQ(sinks.entries[1].fragment, stamped("Starting ping to " + escaped + " - "));
}

TEST_F(NameServiceTest, StartUpTitlesTheWindowWithTheLocalHostsAddresses)
{
    // The local host's name, in a UTS namespace of this thread alone: the one
    // that StartNetworking asks gethostname() on.
    if (::unshare(CLONE_NEWUTS) != 0)
        GTEST_SKIP() << "cannot make a UTS namespace (errno " << errno << ")";
    // This has to follow unshare: the new name then stays in the new namespace and the machine
    // keeps its own.
    ASSERT_EQ(::sethostname(dnsbed::kLocalName, std::strlen(dnsbed::kLocalName)), 0);

    controller->StartNetworking();
    // Checked before the event loop turns, so the start line must be written without waiting for
    // the local look-up.
    ASSERT_EQ(sinks.entries.size(), 1);
    EXPECT_EQ(sinks.entries[0].style, 4);
    EXPECT_TRUE(sinks.entries[0].fragment.endsWith("  started OK.\\par }"));
    ASSERT_TRUE(waitUntil([this] { return !controller->state().m_bLocalLookup; }, 15000));

    // The first address of the hosts file goes into the title and the other two, in file order,
    // into lines of their own. Comparing the whole list also proves that the title is set just
    // once.
    EXPECT_EQ(frame.titles,
              QStringList{"ReRuza 3.0   Local Host Name:  rzlocal   Local IP Address:  198.18.1.2"});
    EXPECT_EQ(fragments().mid(1), (QStringList{"{Additional Local IP address: 198.18.1.3}\\par }",
                                               "{Additional Local IP address: 198.18.1.4}\\par }"}));
    EXPECT_EQ(controller->statusText(), "Ready");
}

// Ping of a name on loopback, wherever ICMP sockets are allowed: the name is
// answered by a stand-in name service, the echo goes to 127.0.0.1.
TEST(NameOnLoopbackTest, PingOfANameStartsTheWorkerWithTheResolvedAddress)
{
    FakeFrame frame;
    RecordingSinks sinks;
    ResultWriter writer{sinks, &sinks, &fixedNow};
    ResultEventWriter events{writer};
    platform::EchoService echo;
    // A trial handle finds out whether ICMP sockets are allowed, and is closed again before the
    // controller uses the same service.
    const int probe = echo.createHandle();
    if (probe == platform::EchoService::InvalidHandle)
        GTEST_SKIP() << "no ICMP socket allowed here (errno " << echo.lastError() << ")";
    echo.closeHandle(probe);

    ProbeController controller(frame, events, echo);
    auto names = FakeNameService::create();
    names->byName["loop.test"] = {0, {"localhost", {"loop.test"}, {quint32(inet_addr("127.0.0.1")),
                                                                   quint32(inet_addr("127.0.0.2"))}}};
    // Must be in place before OnPing, or the name would go to the system resolver.
    controller.hostResolver().setBackend(names->backend());
    QStringList statuses;
    frame.onRefresh = [&] { statuses.append(controller.statusText()); };
    controller.settings().m_nPackets = 1;

    frame.host = "loop.test";
    controller.OnPing();
    ASSERT_TRUE(waitUntil([&] { return !controller.state().anyOperation() && !controller.workerAlive(); }, 30000));

    const QStringList all = sinks.fragments();
    ASSERT_GE(all.size(), 2);
    EXPECT_EQ(all[1], stamped("Starting ping to loop.test - "));
    EXPECT_TRUE(statuses.contains("Pinging  loop.test  [127.0.0.1]....")) << statuses.join('|').toStdString();
    EXPECT_TRUE(all.contains(Successful)) << all.join('\n').toStdString();
    EXPECT_EQ(controller.state().m_bResolvedFromName.load(), 1);
}
