/*
 * Turns the result of one echo into a graph sample. echoSample() copies the run's identity and
 * round, then lets `counted` choose between an answered sample, with round trip and place on the
 * path, and a lost or failed one. pathPlace() finds that place, using the same end-of-path rule as
 * the trace's hop window.
 */
#include "engine/EchoSample.h"

#include "engine/HopWindow.h"
#include "engine/RunContext.h"
#include "platform/EchoService.h"
#include "platform/IpStatus.h"

#include <chrono>

namespace {

ProbeSample::PathPlace pathPlace(const RunContext &run, const platform::EchoResult &result)
{
    // Tested first, so an answer that ends the path is End whatever its status.
    if (HopWindow::endsPath(result, run.destination))
        return ProbeSample::PathPlace::End;
    // Time exceeded in transit (ICMP type 11 code 0, ICMPv6 type 3 code 0);
    // "reassembly time exceeded" says nothing about the path's length.
    if (result.status == IpStatus::TtlExpiredTransit)
        return ProbeSample::PathPlace::Transit;
    return ProbeSample::PathPlace::Other;
}

} // namespace

ProbeSample echoSample(const RunContext &run, quint32 number, const platform::EchoResult &result, bool counted,
                       const QString &name)
{
    using platform::EchoOutcome;
    ProbeSample sample;
    sample.runId = run.runId;
    sample.kind = run.kind == RunContext::Kind::Trace ? ProbeSample::Kind::Trace : ProbeSample::Kind::Ping;
    sample.number = number;
    sample.round = run.round;
    if (result.answered())
        sample.address = result.address.toString();
    sample.name = name;
    if (counted) {
        sample.outcome = ProbeSample::Outcome::Answered;
        // The echo's own measure, not the whole milliseconds of its row.
        sample.roundTrip = std::chrono::duration_cast<std::chrono::microseconds>(result.roundTrip);
        sample.place = pathPlace(run, result);
    } else {
        // An answer that does not count, such as a router's reply to a ping, becomes Failed yet
        // keeps the address set above.
        sample.outcome = result.outcome == EchoOutcome::TimedOut ? ProbeSample::Outcome::Lost
                                                                 : ProbeSample::Outcome::Failed;
    }
    sample.timeMs = ProbeSample::steadyNowMs();
    return sample;
}
