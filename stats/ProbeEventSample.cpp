/*
 * Turns probe events into the flat samples of the Graph pane. probeSamplesOf() first has the
 * SampleOf visitor try for a single sample, then falls back to the path MTU search, which can give
 * several. The two never both yield, since a PathMtuEvent ends in the visitor's catch-all. Echoes
 * and hops share probeSample() and differ in what they pass as `counted`. No state is kept between
 * calls.
 */
#include "stats/ProbeEventSample.h"

#include "platform/IpStatus.h"

#include <chrono>

namespace {

ProbeSample::PathPlace pathPlace(const RunTag &run, const platform::EchoResult &result)
{
    // Tested before the status, so an answer that ends the path is End whatever its status says.
    if (result.endsPath(run.destination))
        return ProbeSample::PathPlace::End;
    // Time exceeded in transit (ICMP type 11 code 0, ICMPv6 type 3 code 0);
    // "reassembly time exceeded" says nothing about the path's length.
    if (result.status == IpStatus::TtlExpiredTransit)
        return ProbeSample::PathPlace::Transit;
    return ProbeSample::PathPlace::Other;
}

// `counted` is the caller's decision whether the result is an answer, as a ping asks more of it
// than a trace does.
ProbeSample probeSample(const RunTag &run, quint32 number, const platform::EchoResult &result, bool counted,
                        qint64 doneAtUs)
{
    ProbeSample sample;
    sample.runId = run.runId;
    sample.kind = run.kind == RunKind::Trace ? ProbeSample::Kind::Trace : ProbeSample::Kind::Ping;
    sample.number = number;
    sample.round = run.round;
    if (result.answered())
        sample.address = result.address.toString();
    // An answer that is not counted keeps the address set above, but its round trip stays 0 and
    // its place Other.
    if (counted) {
        sample.outcome = ProbeSample::Outcome::Answered;
        // The echo's own measure, not the whole milliseconds of its row.
        sample.roundTrip = std::chrono::duration_cast<std::chrono::microseconds>(result.roundTrip);
        sample.place = pathPlace(run, result);
    } else {
        sample.outcome = result.outcome == platform::EchoOutcome::TimedOut ? ProbeSample::Outcome::Lost
                                                                           : ProbeSample::Outcome::Failed;
    }
    // Truncated to the milliseconds of steadyNowMs(), on the same clock: 1234567 us becomes 1234.
    sample.timeMs = doneAtUs / 1000;
    return sample;
}

struct SampleOf {
    std::optional<ProbeSample> operator()(const EchoEvent &echo) const
    {
        return probeSample(echo.run, echo.sequence, echo.result, echo.result.isReplyFrom(echo.run.destination),
                           echo.doneAtUs);
    }
    std::optional<ProbeSample> operator()(const HopEvent &hop) const
    {
        // A stopped hop says nothing about the path; passed on, it would be shown as Failed.
        if (hop.result.outcome == platform::EchoOutcome::Interrupted)
            return std::nullopt;
        ProbeSample sample = probeSample(hop.run, hop.hop, hop.result, hop.result.answered(), hop.doneAtUs);
        // With names on but none found, `name` holds no value and the sample's name stays empty.
        if (hop.result.answered() && hop.named)
            sample.name = hop.name.value_or(QString());
        sample.extensions = hop.result.extensions;
        return sample;
    }
    std::optional<ProbeSample> operator()(const TargetEvent &target) const
    {
        ProbeSample sample;
        sample.runId = target.runId;
        sample.kind = ProbeSample::Kind::Target;
        sample.name = target.host;
        sample.address = target.address;
        // The failure flag is tested first, because an empty address alone means that the look-up
        // is still running.
        sample.outcome = target.lookupFailed       ? ProbeSample::Outcome::Failed
                         : target.address.isEmpty() ? ProbeSample::Outcome::Lost
                                                    : ProbeSample::Outcome::Answered;
        sample.timeMs = target.atUs / 1000;
        sample.clockMs = target.clockMs;
        return sample;
    }
    // Overload resolution prefers the exact overloads above, so this takes the remaining event
    // types. A type added to ProbeEvent lands here and gives no sample until it gets its own
    // overload.
    template <typename Other>
    std::optional<ProbeSample> operator()(const Other &) const
    {
        return std::nullopt;
    }
};

} // namespace

std::optional<ProbeSample> probeSampleOf(const ProbeEvent &event)
{
    return std::visit(SampleOf{}, event);
}

QList<ProbeSample> pathMtuSamplesOf(const ProbeEvent &event)
{
    QList<ProbeSample> samples;
    const auto *search = std::get_if<PathMtuEvent>(&event);
    if (!search || search->stopped)
        return samples;
    for (const PathMtuEvent::Hop &hop : search->hops) {
        ProbeSample sample;
        sample.runId = search->run.runId;
        sample.kind = ProbeSample::Kind::PathMtu;
        sample.number = hop.hop;
        sample.round = search->run.round;
        sample.address = hop.address.toString();
        sample.outcome = ProbeSample::Outcome::Answered;
        sample.mtu = hop.mtu;
        // The event carries no time of its own, so its samples are stamped when they are made
        // here.
        sample.timeMs = ProbeSample::steadyNowMs();
        samples.append(sample);
    }
    return samples;
}

QList<ProbeSample> probeSamplesOf(const ProbeEvent &event)
{
    if (std::optional<ProbeSample> sample = probeSampleOf(event))
        return {*sample};
    return pathMtuSamplesOf(event);
}
