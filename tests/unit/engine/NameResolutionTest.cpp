/*
 * Gives commands to a ProbeController over a fake frame and a fake name service, and compares the
 * written fragments, status text, state flags and window titles before and after the answer. A
 * test prepares the name service, gives its command, looks at the waiting state, then calls
 * answer() and looks at the outcome. The questions are put by a resolver thread, so asked() has to
 * come before they are read. A command's request is followed by m_hAsyncLookup and the start-up
 * lookup by m_bLocalLookup, so both can be pending at once. The last tests cover the socket
 * layer's information lines and its cleanup.
 */
#include "engine/CWinsock.h"
#include "output/SocketLayerLines.h"
#include "output/LookupReport.h"
#include "engine/ProbeController.h"
#include "output/ResultEventWriter.h"
#include "output/ResultWriter.h"
#include "platform/EchoService.h"
#include "platform/NetworkInfo.h"
#include "tests/support/EventWait.h"
#include "tests/support/FakeFrame.h"
#include "tests/support/FakeNameService.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ResultLines.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

using platform::HostEntry;
using namespace ResultLines;

namespace {

// Network byte order, as the host entries and the keys of byAddress use it.
quint32 address(const char *dotted)
{
    return quint32(inet_addr(dotted));
}

const HostEntry OneEntry{"one.rz.test", {}, {address("198.18.60.1")}};
const HostEntry AliasEntry{"two.rz.test", {"www.rz.test"}, {address("198.18.62.1"), address("198.18.62.2")}};
const HostEntry PtrEntry{"far.rz.test", {}, {address("198.18.4.2")}};
// Three addresses, because the first goes into the window title and the others each get a line of
// their own.
const HostEntry LocalEntry{"rzlocal", {}, {address("198.18.1.2"), address("198.18.1.3"), address("198.18.1.4")}};


} // namespace

// Commands that need a name resolved, and the start-up lookup of the local
// host, through the controller and its resolver. The resolver's backend is
// a fake name service whose answers wait until the test releases them, so
// every state between request and answer can be looked at. No packet is
// sent: no case here gets as far as a ping or trace worker.
class NameResolutionTest : public ::testing::Test {
protected:
    // A name that is not entered here gets the fallback answer. Tests that leave the fallback
    // alone expect "Host not found" for it.
    void SetUp() override
    {
        names->byName["one.rz.test"] = {0, OneEntry};
        names->byName["www.rz.test"] = {0, AliasEntry};
        names->byAddress[address("198.18.4.2")] = {0, PtrEntry};
        controller.hostResolver().setBackend(names->backend());
    }

    void TearDown() override
    {
        // Opens the gate even if the test never did. Otherwise a lookup still waiting behind it
        // would keep the count above zero until the wait fails.
        names->release();
        EXPECT_TRUE(waitUntil([this] { return controller.hostResolver().runningLookups() == 0; }, 10000));
    }

    // Lets the name service answer and delivers the answers.
    void answer()
    {
        names->release();
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
        // checks.
        ASSERT_TRUE(waitUntil([this] { return controller.hostResolver().runningLookups() == 0; }, 10000));
        // Comes after the wait, so that answers queued for this thread by the finished lookups are
        // handled before the test looks at the result.
        QCoreApplication::processEvents();
    }

    // Fills the host field and gives the command, as a user would. Calling OnLookup() again while
    // the request is pending cancels it.
    void lookup(const QString &host)
    {
        frame.host = host;
        controller.OnLookup();
    }

    void ping(const QString &host)
    {
        frame.host = host;
        controller.OnPing();
    }

    bool anyFlag() { return controller.state().anyOperation(); }

    // Waits until the resolver thread has put its question to the name
    // service (the gate keeps the answer back).
    bool asked(int questions = 1)
    {
        // Counts forward and reverse questions together, so it serves names and typed addresses
        // alike.
        return waitUntil([&] { return names->names().size() + names->addresses().size() >= questions; },
                         10000);
    }

    FakeFrame frame;
    RecordingSinks sinks;
    ResultWriter writer{sinks, &sinks, &fixedNow};
    ResultEventWriter events{writer};
    platform::EchoService echo;
    ProbeController controller{frame, events, echo};
    // Gated, so questions are taken at once but answers are held until release().
    std::shared_ptr<FakeNameService> names = FakeNameService::create(/*gated*/ true);
};

TEST_F(NameResolutionTest, LookupOfANameWritesItsStartLineThenTheReport)
{
    lookup("  http://one.rz.test ");
    EXPECT_EQ(sinks.fragments(), QStringList{stamped("Starting lookup on one.rz.test - ")});
    EXPECT_EQ(controller.statusText(), "Performing lookup on one.rz.test...");
    EXPECT_TRUE(controller.state().m_bLookingUp);
    // Nonzero while a command's request is pending, and back to 0 once it is answered or canceled.
    EXPECT_NE(controller.state().m_hAsyncLookup.load(), 0u);
    ASSERT_TRUE(asked());
    EXPECT_EQ(names->names(), QList<QByteArray>{"one.rz.test"});

    answer();
    // mid(1) skips the start line, which was checked before the answer.
    EXPECT_EQ(sinks.fragments().mid(1), lookupReportRows(OneEntry));
    EXPECT_EQ(controller.statusText(), "Ready");
    EXPECT_FALSE(anyFlag());
    EXPECT_EQ(controller.state().m_hAsyncLookup.load(), 0u);
    EXPECT_EQ(frame.focusReturns, 2); // after the request and after the report
}

TEST_F(NameResolutionTest, LookupOfAnAddressAsksInReverseAndLeavesTheStatus)
{
    // A text of the test's own shows that a reverse lookup leaves the status alone until its
    // answer sets "Ready".
    controller.setStatus("Earlier status");
    lookup("198.18.4.2");
    EXPECT_EQ(sinks.fragments(), QStringList{stamped("Starting lookup on 198.18.4.2 - ")});
    EXPECT_EQ(controller.statusText(), "Earlier status");
    ASSERT_TRUE(asked());
    // The address was recognised as such: one reverse question, and no forward question for the
    // same text.
    EXPECT_EQ(names->addresses(), QList<platform::IpAddress>{address("198.18.4.2")});
    EXPECT_TRUE(names->names().isEmpty());

    answer();
    EXPECT_EQ(sinks.fragments().mid(1), lookupReportRows(PtrEntry));
    EXPECT_EQ(controller.statusText(), "Ready");
    EXPECT_FALSE(anyFlag());
}

TEST_F(NameResolutionTest, LookupAgainCancelsAndTheLateAnswerChangesNothing)
{
    lookup("one.rz.test");
    // The second call finds the lookup running and cancels it instead of starting another.
    controller.OnLookup();
    ASSERT_EQ(sinks.entries.size(), 2);
    EXPECT_EQ(sinks.entries[1].fragment, LookupCanceled);
    EXPECT_EQ(sinks.entries[1].style, 1);
    EXPECT_FALSE(anyFlag());
    // The cancel mark stays set after the operation has ended, while the operation flags are
    // already clear.
    EXPECT_TRUE(controller.state().m_bCancel);
    EXPECT_EQ(controller.state().m_hAsyncLookup.load(), 0u);
    EXPECT_EQ(controller.statusText(), "Ready");

    // The name service answers the withdrawn request now. The entry count has to stay at 2, with
    // no report and no failure line.
    answer();
    EXPECT_EQ(sinks.entries.size(), 2);
    EXPECT_FALSE(anyFlag());
}

TEST_F(NameResolutionTest, PingAgainWhileResolvingCancelsTheLookupThenThePing)
{
    ping("one.rz.test");
    EXPECT_EQ(controller.statusText(), "Looking up IP Address for 'one.rz.test'....");
    // A ping that still waits for its name has two things to stop, so two cancel lines follow the
    // "Looking up" line: the lookup's first, then the ping's.
    controller.OnPing();
    EXPECT_EQ(sinks.fragments(),
              (QStringList{"\\par {Looking up IP Address for 'one.rz.test'....}\\par}", LookupCanceled,
                           "{Canceling ping...} \\par }"}));
    // The cancel ended the operation: nothing is left to cancel.
    EXPECT_EQ(controller.statusText(), "Ready");
    EXPECT_FALSE(anyFlag());

    answer();
    EXPECT_EQ(sinks.entries.size(), 3);
    // A late answer must not start the ping that was canceled while it waited.
    EXPECT_FALSE(controller.workerAlive());
}

TEST_F(NameResolutionTest, TraceAgainWhileResolvingCancelsTheLookupThenTheTrace)
{
    frame.host = "one.rz.test";
    controller.OnTrace();
    controller.OnTrace();
    const QStringList fragments = sinks.fragments();
    // The first fragment is left unchecked. What counts is the order of the two cancel lines and
    // that nothing follows them.
    ASSERT_EQ(fragments.size(), 3);
    EXPECT_EQ(fragments[1], LookupCanceled);
    EXPECT_EQ(fragments[2], "{Canceling trace...} \\par }");
    EXPECT_FALSE(anyFlag());

    answer();
    EXPECT_EQ(sinks.entries.size(), 3);
    EXPECT_FALSE(controller.workerAlive());
}

TEST_F(NameResolutionTest, CancelWithoutAPendingLookupSaysSo)
{
    // Calls the cancel directly with no request pending. It writes a line in style 1, the red one,
    // rather than doing nothing.
    controller.CancelLookup();
    ASSERT_EQ(sinks.entries.size(), 1);
    EXPECT_EQ(sinks.entries[0].fragment, " \\par {No host lookup in progress.} \\par }");
    EXPECT_EQ(sinks.entries[0].style, 1);
}

// An error code of the name service and the exact line it has to produce.
struct FailureCase {
    const char *name;
    int error;
    const char *line;
};

// Takes the parameter through WithParamInterface because the fixture is already a Test.
// TestWithParam would bring in a second Test base.
class NameFailureTest : public NameResolutionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(NameFailureTest, PingOfANameThatFailsEndsWithARedLine)
{
    // The entry is a valid one on purpose: with an error code beside it, it must not be used.
    names->fallback = {GetParam().error, OneEntry};
    ping("nosuch.rz.test");
    answer();
    ASSERT_EQ(sinks.entries.size(), 2);
    EXPECT_EQ(sinks.entries[1].fragment, GetParam().line);
    EXPECT_EQ(sinks.entries[1].style, 1);
    EXPECT_FALSE(anyFlag());
    EXPECT_EQ(controller.state().m_hAsyncLookup.load(), 0u);
    EXPECT_EQ(controller.statusText(), "Ready");
    EXPECT_FALSE(controller.workerAlive());
}

// The four host lookup error codes of Winsock, 11001 to 11004, each with its own wording.
INSTANTIATE_TEST_SUITE_P(
    Errors, NameFailureTest,
    ::testing::Values(
        FailureCase{"HostNotFound", 11001, "{Host lookup failed (Host not found)} \\par }"},
        FailureCase{"TryAgain", 11002, "{Host lookup failed (Non-authoritative host not found)} \\par }"},
        FailureCase{"NoRecovery", 11003, "{Host lookup failed (Non-recoverable error)} \\par }"},
        FailureCase{"NoData", 11004,
                    "{Host lookup failed (Valid name, no data record of requested type)} \\par }"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(NameResolutionTest, FailedNameEndsAContinuousRunWithoutSummary)
{
    // Set before the command, since the start line already differs for a continuous run.
    controller.settings().m_bContinuous = true;
    ping("nosuch.rz.test");
    // The run counts as continuous from the request on, before the name is resolved.
    EXPECT_TRUE(controller.state().m_bContinuousActive);
    answer();
    // Two fragments in all: the failure line closes the run, and no statistics follow for a run
    // that sent nothing.
    EXPECT_EQ(sinks.fragments(),
              (QStringList{stamped("Starting continuous ping to nosuch.rz.test - "),
                           "{Host lookup failed (Host not found)} \\par }"}));
    EXPECT_FALSE(anyFlag());
}

namespace {

// What the Graph pane is told of a command whose name is not found: the
// host while it is looked up, then that no address was found; a Lookup
// command tells it nothing.
struct TargetCase {
    const char *name;
    // A pointer to member lets one test body give any of the three commands.
    void (ProbeController::*command)();
    QList<ProbeSample::Outcome> outcomes;
};

// Lost stands for the host while its address is still being looked up, Failed for the lookup that
// found none. Lookup expects an empty list.
const TargetCase TargetCases[] = {
    {"Ping", &ProbeController::OnPing, {ProbeSample::Outcome::Lost, ProbeSample::Outcome::Failed}},
    {"Trace", &ProbeController::OnTrace, {ProbeSample::Outcome::Lost, ProbeSample::Outcome::Failed}},
    {"Lookup", &ProbeController::OnLookup, {}},
};

} // namespace

class GraphTargetTest : public NameResolutionTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(GraphTargetTest, NameNotFoundIsNamedWithoutAnAddress)
{
    QList<ProbeSample> samples;
    // Connected before the command is given, because the first sample belongs to the request and
    // not to the answer.
    QObject::connect(&controller, &ProbeController::probeSamples,
                     [&](const QList<ProbeSample> &batch) { samples += batch; });
    names->fallback = {11001, OneEntry};
    frame.host = "nosuch.rz.test";
    (controller.*GetParam().command)();
    answer();
    // The samples the answer made are posted once more.
    QCoreApplication::processEvents();
    QList<ProbeSample::Outcome> outcomes;
    for (const ProbeSample &sample : samples) {
        EXPECT_EQ(sample.kind, ProbeSample::Kind::Target);
        EXPECT_EQ(sample.name, "nosuch.rz.test");
        EXPECT_TRUE(sample.address.isEmpty());
        // The samples of one command share one run id, so both outcomes are known to concern the
        // same run.
        EXPECT_EQ(sample.runId, samples.front().runId);
        outcomes.append(sample.outcome);
    }
    // For Lookup the loop above has nothing to go through, so this comparison is what shows that
    // no sample was sent.
    EXPECT_EQ(outcomes, GetParam().outcomes);
}

INSTANTIATE_TEST_SUITE_P(Commands, GraphTargetTest, ::testing::ValuesIn(TargetCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(NameResolutionTest, CloseWithdrawsAPendingResolutionInsteadOfWaitingForIt)
{
    ping("one.rz.test");
    // Called while the gate is still shut. A close that waited for the resolver would hang here.
    controller.closeRunningOperations();
    EXPECT_FALSE(anyFlag());
    EXPECT_EQ(controller.state().m_hAsyncLookup.load(), 0u);
    // The name service has not answered yet: the close did not wait for it.
    EXPECT_EQ(controller.hostResolver().runningLookups(), 1);
    answer();
    // The answer arrives after the close and must not start a ping worker.
    EXPECT_FALSE(controller.workerAlive());
}

TEST_F(NameResolutionTest, StartUpWritesTheBlueLineAndAsksForTheLocalHost)
{
    // The question will be this machine's own name, which the test cannot enter by name
    // beforehand, so the fallback answers it.
    names->fallback = {0, LocalEntry};
    controller.StartNetworking();
    ASSERT_NE(controller.winsock(), nullptr);
    // Built from the record of the running socket layer, so the expected line follows whatever
    // that record holds.
    const QString started = SocketLayerLines::startedLine(controller.winsock()->record());
    ASSERT_EQ(sinks.entries.size(), 1);
    EXPECT_EQ(sinks.entries[0].fragment, started);
    EXPECT_EQ(sinks.entries[0].style, 4);
    EXPECT_EQ(controller.statusText(), started);
    EXPECT_TRUE(controller.state().m_bLocalLookup);
    // Not a command's request: the Lookup command cannot cancel it.
    EXPECT_EQ(controller.state().m_hAsyncLookup.load(), 0u);
    // Asks the platform for the machine's name, so the question can be compared on any host.
    QByteArray hostName;
    platform::localHostName(hostName, 256);
    ASSERT_TRUE(asked());
    EXPECT_EQ(names->names(), QList<QByteArray>{hostName});

    answer();
    EXPECT_EQ(frame.titles,
              QStringList{"ReRuza 3.0   Local Host Name:  rzlocal   Local IP Address:  198.18.1.2"});
    EXPECT_EQ(sinks.fragments().mid(1),
              (QStringList{"{Additional Local IP address: 198.18.1.3}\\par }",
                           "{Additional Local IP address: 198.18.1.4}\\par }"}));
    EXPECT_EQ(sinks.entries[1].style, 0);
    EXPECT_EQ(sinks.entries[2].style, 0);
    EXPECT_EQ(controller.statusText(), "Ready");
    EXPECT_FALSE(controller.state().m_bLocalLookup);
    EXPECT_EQ(controller.state().m_currentAddress, platform::IpAddress(address("198.18.1.4")));
}

// The IPv6 addresses follow the IPv4 ones, which keep the title; among
// them those reachable from other hosts come before link-local and loopback.
TEST_F(NameResolutionTest, LocalHostsIpv6AddressesFollowItsIpv4Ones)
{
    const auto v6 = [](const char *text) { return *platform::IpAddress::parse(QString::fromLatin1(text)); };
    // The order is mixed on purpose, with the loopback address first: a title taken simply from
    // the first entry would show "::1".
    names->fallback = {0,
                       {"rzlocal",
                        {},
                        {v6("::1"), v6("fe80::1%lo"), address("198.18.1.2"), v6("2001:db8::2"),
                         address("198.18.1.3")}}};
    controller.StartNetworking();
    answer();
    EXPECT_EQ(frame.titles,
              QStringList{"ReRuza 3.0   Local Host Name:  rzlocal   Local IP Address:  198.18.1.2"});
    EXPECT_EQ(sinks.fragments().mid(1),
              (QStringList{"{Additional Local IP address: 198.18.1.3}\\par }",
                           "{Additional Local IP address: 2001:db8::2}\\par }",
                           "{Additional Local IP address: ::1}\\par }",
                           "{Additional Local IP address: fe80::1%lo}\\par }"}));
}

TEST_F(NameResolutionTest, FailedLocalLookupIsReportedInRed)
{
    // No fallback is set, so the local name is not found. The window title is then left untouched
    // and the failure follows the start line.
    controller.StartNetworking();
    answer();
    ASSERT_EQ(sinks.entries.size(), 2);
    EXPECT_EQ(sinks.entries[1].fragment, "{Local Host lookup failed (Host not found)} \\par }");
    EXPECT_EQ(sinks.entries[1].style, 1);
    EXPECT_TRUE(frame.titles.isEmpty());
    EXPECT_EQ(controller.statusText(), "Ready");
    EXPECT_FALSE(controller.state().m_bLocalLookup);
}

TEST_F(NameResolutionTest, CommandGivenBeforeTheLocalAnswerGetsItsOwnAnswer)
{
    names->fallback = {0, LocalEntry};
    controller.StartNetworking();
    // Two lookups are now pending, and one release answers both. Each answer has to reach its own
    // request: the title for the local host, the report for the command.
    lookup("one.rz.test");
    answer();
    EXPECT_EQ(frame.titles.size(), 1);
    const QStringList fragments = sinks.fragments();
    // Looks for the rows anywhere in the output, so the test does not depend on which of the two
    // answers comes first.
    for (const QString &row : lookupReportRows(OneEntry))
        EXPECT_TRUE(fragments.contains(row)) << row.toStdString();
    EXPECT_TRUE(fragments.contains("{Additional Local IP address: 198.18.1.3}\\par }"));
    EXPECT_FALSE(anyFlag());
    EXPECT_FALSE(controller.state().m_bLocalLookup);
    EXPECT_EQ(controller.state().m_hAsyncLookup.load(), 0u);
    EXPECT_EQ(controller.statusText(), "Ready");
}

TEST_F(NameResolutionTest, WinsockInformationTwiceWritesTheSameSixLinesTwice)
{
    names->fallback = {0, LocalEntry};
    controller.StartNetworking();
    answer();
    // Start-up has already written lines, so the information lines are counted from here.
    const qsizetype before = sinks.entries.size();
    controller.ShowWinsockInformation();
    controller.ShowWinsockInformation();
    ASSERT_EQ(sinks.entries.size(), before + 12);
    const auto lines = SocketLayerLines::informationLines(controller.winsock()->record());
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 6; ++i) {
            // For the second round and its first line the index is before + 1 * 6 + 0, right
            // behind the six lines of the first round.
            const auto &entry = sinks.entries[before + round * 6 + i];
            EXPECT_EQ(entry.fragment, lines[i].text);
            // The first of the six lines is the heading in style 2, the other five are plain.
            EXPECT_EQ(entry.style, i == 0 ? 2 : 0);
        }
    }
}

TEST_F(NameResolutionTest, CleanupAtCloseReleasesTheSocketLayer)
{
    controller.StartNetworking();
    // The local lookup is still waiting at this point, because answer() was not called. TearDown()
    // releases it.
    controller.cleanupWinsock();
    EXPECT_EQ(controller.winsock(), nullptr);
    // The cleanup succeeded without a message to the user.
    EXPECT_TRUE(frame.messages.isEmpty());
}
