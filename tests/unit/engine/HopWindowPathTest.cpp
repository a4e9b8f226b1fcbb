// Whole fast traces over simulated paths, on a clock of the test's own: the
// window is driven as the trace worker drives it, and every path shows how
// long the trace takes (in the simulated time) and which rows it writes.
// Each hop is asked at most once, hops are sent in increasing order and
// written in order, and nothing is sent beyond an end of the path that has
// answered.

#include "tests/unit/engine/HopWindowAnswers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace std::chrono_literals;
using namespace hopwindowtest;
using platform::EchoResult;

namespace {

constexpr Clock::duration Timeout = 5s;
constexpr Clock::duration Never = Clock::duration::max();

// A path, one letter per hop, the last one standing for every hop beyond
// (a probe whose TTL outlasts the end of the path meets the same end):
//   R  a router that answers "time exceeded" after hop x 1 ms
//   s  a router that answers "time exceeded" after 2 s (a slow link)
//   .  nothing answers (a silent router, or a destination that drops it)
//   D  the destination's echo reply after hop x 1 ms
//   U  "host unreachable" from a router after hop x 1 ms
//   u  the same after 1 s
// The rows a trace writes use the same letters, '.' for a silent hop.
std::optional<EchoResult> answerAt(const std::string &path, quint32 hop)
{
    const char letter = path[std::min<size_t>(hop, path.size()) - 1];
    const Clock::duration hopTime = hop * 1ms;
    switch (letter) {
    case 'R': return transit(hopTime);
    case 's': return transit(2s);
    case 'D': return answer(Destination, IpStatus::Success, hopTime);
    case 'U': return answer(Router, IpStatus::DestHostUnreachable, hopTime);
    case 'u': return answer(Router, IpStatus::DestHostUnreachable, 1s);
    default: return std::nullopt;
    }
}

char rowLetter(const EchoResult &result)
{
    if (!result.answered())
        return '.';
    if (result.isReplyFrom(Destination))
        return 'D';
    return HopWindow::endsPath(result, Destination) ? 'U' : 'R';
}

struct PathCase {
    const char *name;
    std::string path;
    quint32 hopLimit;
    std::string rows;
    Clock::duration within; // the trace ends at most this long after its start
    // The hop limit the options change to during the run, and when.
    Clock::duration limitChangeAt = Never;
    quint32 changedLimit = 0;
};

void PrintTo(const PathCase &test, std::ostream *out)
{
    *out << test.path << " up to hop " << test.hopLimit;
}

struct TraceRun {
    std::string rows;
    Clock::duration elapsed{};
};

// Sends what the window has room for, takes the verdicts, then waits for
// the next answer or the window's next deadline (an answer due by then is
// taken first, as the echo service does), until the window is done.
TraceRun trace(const PathCase &test)
{
    HopWindow window(Destination);
    std::multimap<Clock::time_point, platform::ProbeAnswer> inFlight;
    quint32 lastSent = 0;
    std::optional<quint32> endAnswered;
    Clock::time_point now = T0;
    TraceRun run;
    for (int step = 0; step < 10'000; ++step) {
        const bool limitChanged = now - T0 >= test.limitChangeAt;
        const quint32 hopLimit = limitChanged ? test.changedLimit : test.hopLimit;
        while (const auto hop = window.nextToSend(hopLimit)) {
            // In increasing order, so each hop (and its router) once.
            EXPECT_GT(*hop, lastSent) << "hop " << *hop << " sent again or out of order";
            lastSent = *hop;
            EXPECT_FALSE(endAnswered && *hop > *endAnswered) << "hop " << *hop << " sent beyond the end";
            window.sent(*hop, {Destination, quint16(*hop), now}, Timeout);
            if (const auto answer = answerAt(test.path, *hop))
                inFlight.emplace(now + answer->roundTrip, platform::ProbeAnswer{quint16(*hop), *answer});
        }
        while (const auto verdict = window.takeNext(hopLimit)) {
            EXPECT_EQ(verdict->hop, run.rows.size() + 1) << "written out of order";
            run.rows += rowLetter(verdict->result);
        }
        if (window.done(hopLimit)) {
            run.elapsed = now - T0;
            return run;
        }
        Clock::time_point next = window.nextDeadline();
        if (test.limitChangeAt != Never && !limitChanged)
            next = std::min(next, T0 + test.limitChangeAt); // the options wake the trace
        if (!inFlight.empty() && inFlight.begin()->first <= next) {
            const auto [at, answer] = *inFlight.begin();
            inFlight.erase(inFlight.begin());
            now = std::max(now, at);
            if (HopWindow::endsPath(answer.result, Destination))
                endAnswered = std::min<quint32>(endAnswered.value_or(answer.sequence), answer.sequence);
            window.answered(answer);
        } else if (next != Clock::time_point::max()) {
            now = std::max(now, next);
            window.expire(now);
        } else {
            ADD_FAILURE() << "the trace waits for nothing and is not done";
            break;
        }
    }
    ADD_FAILURE() << "the trace did not end";
    return run;
}

class HopWindowPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(HopWindowPathTest, WritesEveryHopInOrderAndEndsInTime)
{
    const TraceRun run = trace(GetParam());
    EXPECT_EQ(run.rows, GetParam().rows);
    EXPECT_LE(run.elapsed, GetParam().within)
        << "took " << std::chrono::duration<double>(run.elapsed).count() << " s, "
        << double(run.elapsed.count()) / double(Timeout.count()) << " time-outs";
}

std::string silent(size_t count)
{
    return std::string(count, '.');
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HopWindowPathTest,
    ::testing::Values(
        PathCase{"DestinationAnswers", "RRRRD", 30, "RRRRD", 10ms},
        // Everything beyond the second router is silent: the hops up to the
        // limit time out together, not one window after the other.
        PathCase{"SilentDestination", "RR.", 30, "RR" + silent(28), Timeout + 100ms},
        PathCase{"SilentDestinationAtTheHighestLimit", "RR.", 255, "RR" + silent(253), Timeout + 1s},
        PathCase{"SlowLinkBeyondTheSecondRouter", "RRs", 30, "RR" + std::string(28, 'R'), 2s + 100ms},
        // Seventeen silent routers, then an answer: the hops before it are
        // given up soon after it.
        PathCase{"DestinationBeyondASilentStretch", "RR" + silent(17) + "D", 30, "RR" + silent(17) + "D", 1s},
        PathCase{"RouterBeyondASilentStretch", "RR" + silent(17) + "R.", 30, "RR" + silent(17) + "R" + silent(10),
                 Timeout + 100ms},
        PathCase{"HopLimitBelowTheWindow", "RR.", 8, "RR" + silent(6), Timeout + 100ms},
        PathCase{"HopLimitLoweredDuringTheRun", "RR.", 30, "RR" + silent(8), Timeout + 100ms, 1s, 10},
        PathCase{"HopLimitRaisedDuringTheRun", "RR.", 10, "RR" + silent(38), 1s + Timeout + 100ms, 1s, 40},
        PathCase{"UnreachableMidway", "RR..U", 30, "RR..U", 100ms},
        PathCase{"SlowUnreachableMidway", "RR..u", 30, "RR..U", Timeout + 100ms}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

} // namespace
