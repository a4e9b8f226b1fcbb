/*
 * Runs HostResolver against a fake name service and checks which answers arrive, on which thread
 * and with which error. A request returns a handle at once, the lookup runs on another thread, and
 * the answer is queued for the resolver's own thread, where hostResolved is emitted. A gated
 * service holds its lookups until release(), so a test can withdraw a request before its lookup
 * ends or between the end and the delivery. The usual order is therefore request, perhaps cancel,
 * release, wait for the lookups to end, then process events. The remaining tests cover the default
 * backend, the mapping of resolver errors and a direct lookup.
 */
#include "platform/HostLookup.h"
#include "platform/HostResolver.h"
#include "platform/SocketError.h"
#include "tests/support/EventWait.h"
#include "tests/support/FakeNameService.h"

#include <QThread>

#include <gtest/gtest.h>

#include <netdb.h>

#include <memory>

using platform::HostEntry;
using platform::HostResolver;
namespace SocketError = platform::SocketError;

namespace {

struct Answer {
    quintptr handle;
    int error;
    HostEntry entry;
    // The thread on which the signal was emitted, recorded to show that answers do not arrive on a
    // lookup thread.
    QThread *thread;
};

// Waits without processing events, so that a queued answer stays queued.
bool waitWithoutEvents(const std::function<bool()> &done)
{
    // Gives up after 10000 sleeps of at least a millisecond, so after ten seconds or more. The
    // condition is tested once more for the result.
    for (int i = 0; i < 10000 && !done(); ++i)
        QThread::msleep(1);
    return done();
}

HostEntry sampleEntry()
{
    HostEntry entry;
    entry.officialName = "srv.example.test";
    entry.aliases = {"www.example.test"};
    // The values hold the address in network byte order as a little-endian machine reads it:
    // 0x0100007F lies in memory as 7F 00 00 01.
    entry.addresses = {0x0100007Fu, 0x0200007Fu}; // 127.0.0.1, 127.0.0.2
    return entry;
}

} // namespace

class HostResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A successful answer by default. Tests that need another one change fallback before they
        // make their request.
        service->fallback = {0, sampleEntry()};
        resolver.setBackend(service->backend());
        // Without a context object the lambda runs directly in the emitting thread. That makes
        // currentThread() meaningful here, and answers needs no lock as long as the resolver emits
        // on its own thread.
        QObject::connect(&resolver, &HostResolver::hostResolved,
                         [this](quintptr handle, int error, const HostEntry &entry) {
                             answers.append({handle, error, entry, QThread::currentThread()});
                         });
    }

    void TearDown() override
    {
        // A test may end with lookups still held at the gate. They have to be let go and finish
        // before the resolver is destroyed.
        service->release();
        EXPECT_TRUE(waitUntil([this] { return resolver.runningLookups() == 0; }, 10000));
    }

    // Lets every resolver thread finish and delivers what they queued.
    void finishAll()
    {
        service->release();
        ASSERT_TRUE(waitUntil([this] { return resolver.runningLookups() == 0; }, 10000));
        // No running lookups means that the threads are done, not that their answers have been
        // delivered. Those are still queued and need this call.
        QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeNameService> service = FakeNameService::create(/*gated*/ true);
    HostResolver resolver;
    QList<Answer> answers;
};

TEST_F(HostResolverTest, AnswerArrivesOnTheOwningThreadWithItsHandleAndEntry)
{
    const auto handle = resolver.requestByName("srv.example.test");
    ASSERT_NE(handle, 0u);
    // Certain at this point, because the gate is closed and no events have been processed.
    EXPECT_TRUE(resolver.isPending(handle));
    finishAll();

    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].handle, handle);
    EXPECT_EQ(answers[0].error, 0);
    EXPECT_EQ(answers[0].entry, sampleEntry());
    EXPECT_EQ(answers[0].thread, QThread::currentThread());
    EXPECT_FALSE(resolver.isPending(handle));
    EXPECT_EQ(service->names(), QList<QByteArray>{"srv.example.test"});
}

TEST_F(HostResolverTest, AddressRequestAsksForTheAddress)
{
    resolver.requestByAddress(0x0204120Cu);
    finishAll();
    // The address must reach the service unchanged, without a swap of its bytes.
    EXPECT_EQ(service->addresses(), QList<platform::IpAddress>{0x0204120Cu});
    EXPECT_TRUE(service->names().isEmpty());
    ASSERT_EQ(answers.size(), 1);
}

TEST_F(HostResolverTest, FailedLookupDeliversItsErrorWithAnEmptyEntry)
{
    // Only the error changes; the fallback still carries the sample entry, so the empty entry
    // expected below shows that its data is not passed on.
    service->fallback.error = SocketError::HostNotFound;
    resolver.requestByName("nosuch.example.test");
    finishAll();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].error, SocketError::HostNotFound);
    EXPECT_EQ(answers[0].entry, HostEntry());
}

TEST_F(HostResolverTest, AnswerWithoutAddressIsNoData)
{
    // The service reports success with names but no address. That counts as a failure, and the
    // names are dropped too.
    service->fallback = {0, {"name.only.test", {"alias.test"}, {}}};
    resolver.requestByName("name.only.test");
    finishAll();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].error, SocketError::NoData);
    EXPECT_EQ(answers[0].entry, HostEntry());
}

TEST_F(HostResolverTest, EveryRequestGetsItsOwnNonZeroHandle)
{
    const auto first = resolver.requestByName("a");
    // The same name again is not merged with the first request: each gets its own handle and its
    // own answer, three in all.
    const auto second = resolver.requestByName("a");
    const auto third = resolver.requestByAddress(0x0100007Fu);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
    finishAll();
    EXPECT_EQ(answers.size(), 3);
}

TEST_F(HostResolverTest, WithdrawnRequestIsNeverAnswered)
{
    const auto handle = resolver.requestByName("slow.example.test");
    // The lookup is still held at the gate here. It runs to its end in finishAll, and its result
    // must then be discarded.
    EXPECT_TRUE(resolver.cancel(handle));
    EXPECT_FALSE(resolver.isPending(handle));
    finishAll();
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(HostResolverTest, AnswerAlreadyQueuedWhenWithdrawnIsDropped)
{
    const auto handle = resolver.requestByName("srv.example.test");
    service->release();
    // The answer is posted but not delivered: no events are processed here.
    ASSERT_TRUE(waitWithoutEvents([this] { return resolver.runningLookups() == 0; }));
    // Still succeeds, because a request stays pending until its answer is delivered, not just
    // until its lookup ends.
    EXPECT_TRUE(resolver.cancel(handle));
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(HostResolverTest, WithdrawingOneRequestLeavesTheOthers)
{
    const auto kept = resolver.requestByName("kept");
    const auto withdrawn = resolver.requestByName("withdrawn");
    resolver.cancel(withdrawn);
    finishAll();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].handle, kept);
}

TEST_F(HostResolverTest, CancelOfAHandleThatIsNotPendingFails)
{
    // Zero is what a refused request returns, so it can never name a pending one.
    EXPECT_FALSE(resolver.cancel(0));
    EXPECT_EQ(resolver.lastError(), SocketError::InvalidArgument);

    const auto handle = resolver.requestByName("srv.example.test");
    finishAll();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(resolver.cancel(handle)); // answered already
    EXPECT_EQ(resolver.lastError(), SocketError::InvalidArgument);

    const auto twice = resolver.requestByName("srv.example.test");
    EXPECT_TRUE(resolver.cancel(twice));
    EXPECT_FALSE(resolver.cancel(twice));
}

TEST_F(HostResolverTest, RequestsBeyondTheThreadLimitAreRefusedUntilLookupsReturn)
{
    // With the gate closed none of these lookups can end, so the limit is reached exactly.
    for (int i = 0; i < HostResolver::MaxRunningLookups; ++i)
        ASSERT_NE(resolver.requestByName("busy"), 0u) << "request " << i;
    // A request over the limit is refused at once and not queued, so it adds nothing to the
    // answers counted below.
    EXPECT_EQ(resolver.requestByName("one too many"), 0u);
    EXPECT_EQ(resolver.lastError(), platform::SocketError::WouldBlock);
    // Withdrawn requests still hold their thread until the lookup returns.
    finishAll();
    EXPECT_EQ(answers.size(), HostResolver::MaxRunningLookups);
    EXPECT_NE(resolver.requestByName("again"), 0u);
}

TEST(HostResolverLifetimeTest, AnswersOfADestroyedResolverAreDropped)
{
    auto service = FakeNameService::create(/*gated*/ true);
    // Declared outside the inner scope, because the lambda refers to it and it is read after the
    // resolver is gone.
    int delivered = 0;
    {
        HostResolver resolver;
        resolver.setBackend(service->backend());
        QObject::connect(&resolver, &HostResolver::hostResolved, [&] { ++delivered; });
        resolver.requestByName("one");
        resolver.requestByName("two");
        service->release();
        // One answer may already be queued when the resolver goes.
        waitWithoutEvents([&] { return service->finishedCount() >= 1; });
    }
    // Each resolver thread holds the service through its lookup function
    // until it has ended, posting included.
    ASSERT_TRUE(waitWithoutEvents([&] { return service.use_count() == 1; }));
    // Meaningful only after the wait above: with no thread left to post anything, whatever was
    // queued has its last chance to be delivered here.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

TEST(HostResolverDefaultTest, ResolversMadeAfterwardsStartWithTheDefaultBackend)
{
    auto service = FakeNameService::create();
    // Must come before the resolver is constructed, since the default is taken up at that point.
    HostResolver::setDefaultBackend(service->backend());
    {
        HostResolver resolver;
        int delivered = 0;
        QObject::connect(&resolver, &HostResolver::hostResolved, [&] { ++delivered; });
        resolver.requestByName("from.default.test");
        ASSERT_TRUE(waitUntil([&] { return delivered == 1; }, 10000));
    }
    // The default is static and would otherwise still lead to the fake service in later tests.
    HostResolver::setDefaultBackend({});
    EXPECT_EQ(service->names(), QList<QByteArray>{"from.default.test"});
    // Back to the system's: a name with a NUL is refused without asking anyone.
    HostResolver resolver;
    // Marks that no answer has come yet; the wait below ends as soon as it changes.
    int error = -1;
    QObject::connect(&resolver, &HostResolver::hostResolved, [&](quintptr, int e, const HostEntry &) { error = e; });
    // The explicit length keeps the NUL and the b; without it the array would end after the a.
    resolver.requestByName(QByteArray("a\0b", 3));
    ASSERT_TRUE(waitUntil([&] { return error != -1; }, 10000));
    EXPECT_EQ(error, SocketError::HostNotFound);
    // Still the one earlier name, so the fake was not asked this time.
    EXPECT_EQ(service->names().size(), 1);
}

// The resolver's h_errno values and the socket error codes the program shows.
struct ResolverErrorCase {
    const char *name;
    int hostError;
    int expected;
};

class SocketErrorFromResolverTest : public ::testing::TestWithParam<ResolverErrorCase> {};

TEST_P(SocketErrorFromResolverTest, Maps)
{
    EXPECT_EQ(platform::socketErrorFromResolver(GetParam().hostError), GetParam().expected);
}

// A code without a mapping of its own, such as NETDB_INTERNAL or the made-up 77, gives the same
// 11003 as NO_RECOVERY.
INSTANTIATE_TEST_SUITE_P(
    Codes, SocketErrorFromResolverTest,
    ::testing::Values(ResolverErrorCase{"HostNotFound", HOST_NOT_FOUND, 11001},
                      ResolverErrorCase{"TryAgain", TRY_AGAIN, 11002},
                      ResolverErrorCase{"NoRecovery", NO_RECOVERY, 11003},
                      ResolverErrorCase{"NoData", NO_DATA, 11004},
                      ResolverErrorCase{"NetdbInternal", NETDB_INTERNAL, 11003},
                      ResolverErrorCase{"Unknown", 77, 11003}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// A C string function would stop at the NUL and look up "local", a different name from the one
// given. The name is therefore refused first, and the entry stays empty.
TEST(HostLookupTest, NameWithANulIsNotFoundWithoutAsking)
{
    HostEntry entry;
    EXPECT_EQ(platform::lookupHostByName(QByteArray("local\0host", 10), entry),
              platform::SocketError::HostNotFound);
    EXPECT_EQ(entry, HostEntry());
}
