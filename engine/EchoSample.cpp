/*
 * Condenses one echo result and its run's identity into a single sample, whose outcome depends on
 * the caller's verdict before the result's own.
 */
#include "engine/EchoSample.h"

#include "engine/RunContext.h"
#include "platform/EchoService.h"

#include <chrono>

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
    // In a ping, another router's answer is not counted and becomes Failed, not Lost, though its
    // address is kept above.
    if (counted)
        sample.outcome = ProbeSample::Outcome::Answered;
    else
        sample.outcome = result.outcome == EchoOutcome::TimedOut ? ProbeSample::Outcome::Lost
                                                                 : ProbeSample::Outcome::Failed;
    sample.rttMs = counted ? result.roundTripMs() : 0;
    // Steady clock time suits intervals between samples; it is not a time of day.
    sample.timeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return sample;
}
