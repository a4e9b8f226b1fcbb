// The operations' phases, event by event: each case is a sequence of the
// controller's events with what the commands and panes read after each one
// (the phases that are not idle, then the operation flags that are set).

#include "engine/OperationPhases.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using Kind = OperationKind;

// describe() turns a kind into a number to find its name, so these constants serve both as the
// rows' shorthand and as the order in which phases are printed.
const Kind Ping = Kind::Ping;
const Kind Cont = Kind::ContinuousPing;
const Kind Trace = Kind::Trace;
const Kind Lookup = Kind::Lookup;

// One row entry's input. The default kind is only a filler: apply() doesn't read it for Close,
// StartFailed, LookupAnswered and EndAll.
struct Event {
    // Types that share a stem lead to the same method and differ only in the booleans apply()
    // passes, so a row can spell out the worker's report or the options' answer in one word.
    enum Type { Start, StartRepeated, Cancel, Close, Started, StartFailed, Finished, FinishedStopped,
                FinishedLast, CycleDue, CycleDueLast, LookupAnswered, EndAll };
    Type type;
    Kind kind = Kind::Ping;
};

Event start(Kind kind) { return {Event::Start, kind}; }
// The kind is fixed because the rows repeat only traces this way; a continuous ping repeats after
// a plain start().
Event startRepeated() { return {Event::StartRepeated, Kind::Trace}; }
Event cancel(Kind kind) { return {Event::Cancel, kind}; }
Event started(Kind kind) { return {Event::Started, kind}; }
// The worker's last report: the options still ask for another cycle, the
// run was stopped, or the options no longer ask for one.
Event finished(Kind kind) { return {Event::Finished, kind}; }
Event finishedStopped(Kind kind) { return {Event::FinishedStopped, kind}; }
Event finishedLast(Kind kind) { return {Event::FinishedLast, kind}; }
// The wait is over; with the repeated trace switched off in the options.
Event cycleDue(Kind kind) { return {Event::CycleDue, kind}; }
Event cycleDueLast() { return {Event::CycleDueLast, Kind::Trace}; }
// These events name no operation. What they end depends on the phases at that moment: EndAll ends
// a lookup that is resolving but leaves a continuous ping whose worker runs.
const Event Close{Event::Close};
const Event StartFailed{Event::StartFailed};
const Event LookupAnswered{Event::LookupAnswered};
const Event EndAll{Event::EndAll};

// Feeds one event to the phases and drops whatever the call returns, since the rows check only the
// resulting state; the returned phases are checked in EventsAnswerThePhaseAfter. The switch has no
// default, so a new event type needs its own case here or its step would change nothing.
void apply(OperationPhases &phases, const Event &event)
{
    switch (event.type) {
    // Without the second argument a trace is a single one: its rows show no round, and it goes
    // idle when its worker finishes.
    case Event::Start: phases.start(event.kind); break;
    case Event::StartRepeated: phases.start(event.kind, true); break;
    case Event::Cancel: phases.cancel(event.kind); break;
    case Event::Close: phases.close(); break;
    case Event::Started: phases.workerStarted(event.kind); break;
    case Event::StartFailed: phases.workerStartFailed(); break;
    // The second argument says the run was stopped, the third that the options want another cycle.
    // The third is true even for a single ping or trace, and the rows expect those to go idle all
    // the same.
    case Event::Finished: phases.workerFinished(event.kind, false, true); break;
    // Stopped outweighs the wish for another cycle: a running continuous ping goes to idle here,
    // not to between.
    case Event::FinishedStopped: phases.workerFinished(event.kind, true, true); break;
    case Event::FinishedLast: phases.workerFinished(event.kind, false, false); break;
    case Event::CycleDue: phases.cycleDue(event.kind, true); break;
    // Only the trace's wait is ended this way: in the row, round 2 is between, this event arrives,
    // and both the phase and the round disappear.
    case Event::CycleDueLast: phases.cycleDue(event.kind, false); break;
    case Event::LookupAnswered: phases.lookupAnswered(); break;
    case Event::EndAll: phases.endAll(); break;
    }
}

// Writes the whole state as one line, such as "trace=between round=1 | Tracing". Since rows
// compare the full text, a flag left set by mistake fails a step just as a missing one does.
std::string describe(const OperationPhases &phases, const OperationState &state)
{
    // Indexed by the enumerator's number, so the names must stand in the order of OperationKind,
    // and those below in the order of OperationPhase. An enumerator added without a name would
    // read past the end of its array.
    static const char *const kindNames[] = {"ping", "cont", "trace", "lookup"};
    static const char *const phaseNames[] = {"idle", "resolving", "running", "between", "cancelling", "closing"};
    std::string text;
    // The space goes before a word, and only when text already holds one, so an idle state gives
    // exactly "|" with no blanks around it.
    const auto add = [&text](const std::string &word) { text += (text.empty() ? "" : " ") + word; };
    for (Kind kind : {Ping, Cont, Trace, Lookup}) {
        if (phases.phase(kind) != OperationPhase::Idle)
            add(std::string(kindNames[int(kind)]) + "=" + phaseNames[int(phases.phase(kind))]);
    }
    // Round 0 means no repeated trace is under way and is left out; the first round counts as 1.
    if (phases.traceRound() > 0)
        add("round=" + std::to_string(phases.traceRound()));
    // Added even when nothing stands on either side, so "| Cancel" (idle, flag set) can't be
    // mistaken for a phase.
    add("|");
    // The pairs refer to the members of state, they don't copy them. Their order here is the order
    // the rows must use, for example "Cancel Closing" and never the reverse.
    const std::pair<const OperationFlag &, const char *> flags[] = {
        {state.m_bPinging, "Pinging"},       {state.m_bPingWorkerRunning, "PingWorker"},
        {state.m_bContinuousActive, "Continuous"}, {state.m_bContWorkerRunning, "ContWorker"},
        {state.m_bTracing, "Tracing"},       {state.m_bTraceWorkerRunning, "TraceWorker"},
        {state.m_bLookingUp, "LookingUp"},   {state.m_bCancel, "Cancel"},
        {state.m_bClosing, "Closing"},
    };
    for (const auto &[flag, name] : flags) {
        if (flag)
            add(name);
    }
    return text;
}

struct Step {
    Event event;
    // The full text describe() gives once the event has been applied, not just what changed.
    std::string after;
};

struct Sequence {
    // Also becomes the test's name, with other characters than letters and digits replaced, so two
    // rows must still differ after that.
    const char *name;
    std::vector<Step> steps;
};

// Rules the rows pin down: cancelling an operation that is resolving or between cycles makes it
// idle at once, as no worker is out; a running one stays cancelling until its worker reports. The
// Cancel flag outlives the run and is cleared by the next ping or repeated trace, but not by a
// lookup. Closing stays set. A close turns running or cancelling into closing, yet leaves between
// as it is until EndAll.
const Sequence sequences[] = {
    {"a single ping of an address",
     {{start(Ping), "ping=resolving | Pinging"},
      {started(Ping), "ping=running | Pinging PingWorker"},
      {finished(Ping), "|"}}},
    {"a single ping cancelled while its name resolves, then pinged again",
     {{start(Ping), "ping=resolving | Pinging"},
      {cancel(Ping), "| Cancel"},
      {EndAll, "| Cancel"},
      {start(Ping), "ping=resolving | Pinging"}}},
    {"a single ping cancelled while its worker runs",
     {{start(Ping), "ping=resolving | Pinging"},
      {started(Ping), "ping=running | Pinging PingWorker"},
      {cancel(Ping), "ping=cancelling | Pinging PingWorker Cancel"},
      {finishedStopped(Ping), "| Cancel"}}},
    {"a continuous ping through two cycles, switched off in the second",
     {{start(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {finished(Cont), "cont=between | Continuous"},
      {cycleDue(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {finishedLast(Cont), "|"}}},
    {"a continuous ping cancelled between cycles ends at once",
     {{start(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {finished(Cont), "cont=between | Continuous"},
      {cancel(Cont), "| Cancel"}}},
    {"a cancel that comes while the cycle's last report is on its way",
     {{start(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {cancel(Cont), "cont=cancelling | Continuous ContWorker Cancel"},
      {finished(Cont), "| Cancel"}}},
    {"a continuous ping whose worker could not make its echo handle",
     {{start(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {finishedStopped(Cont), "|"}}},
    {"a continuous ping whose next cycle's host is not found",
     {{start(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {finished(Cont), "cont=between | Continuous"},
      {cycleDue(Cont), "cont=resolving | Continuous"},
      {EndAll, "|"}}},
    {"no thread for the worker",
     {{start(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {StartFailed, "|"}}},
    {"a single trace ends with its worker whatever the options say",
     {{start(Trace), "trace=resolving | Tracing"},
      {started(Trace), "trace=running | Tracing TraceWorker"},
      {finished(Trace), "|"}}},
    {"a repeated trace through two rounds, switched off in the wait",
     {{startRepeated(), "trace=resolving round=1 | Tracing"},
      {started(Trace), "trace=running round=1 | Tracing TraceWorker"},
      {finished(Trace), "trace=between round=1 | Tracing"},
      {cycleDue(Trace), "trace=resolving round=2 | Tracing"},
      {started(Trace), "trace=running round=2 | Tracing TraceWorker"},
      {finished(Trace), "trace=between round=2 | Tracing"},
      {cycleDueLast(), "|"}}},
    {"a repeated trace cancelled between rounds, then a new one",
     {{startRepeated(), "trace=resolving round=1 | Tracing"},
      {started(Trace), "trace=running round=1 | Tracing TraceWorker"},
      {finished(Trace), "trace=between round=1 | Tracing"},
      {cancel(Trace), "| Cancel"},
      {startRepeated(), "trace=resolving round=1 | Tracing"}}},
    {"a repeated trace cancelled during a round",
     {{startRepeated(), "trace=resolving round=1 | Tracing"},
      {started(Trace), "trace=running round=1 | Tracing TraceWorker"},
      {cancel(Trace), "trace=cancelling round=1 | Tracing TraceWorker Cancel"},
      {finishedStopped(Trace), "| Cancel"}}},
    {"a lookup answered",
     {{start(Lookup), "lookup=resolving | LookingUp"},
      {LookupAnswered, "|"}}},
    {"a lookup keeps the last cancel's mark, a ping clears it",
     {{start(Lookup), "lookup=resolving | LookingUp"},
      {cancel(Lookup), "| Cancel"},
      {EndAll, "| Cancel"},
      {start(Lookup), "lookup=resolving | LookingUp Cancel"},
      {LookupAnswered, "| Cancel"},
      {start(Ping), "ping=resolving | Pinging"}}},
    {"the close during a single ping",
     {{start(Ping), "ping=resolving | Pinging"},
      {started(Ping), "ping=running | Pinging PingWorker"},
      {Close, "ping=closing | Pinging PingWorker Closing"},
      {finishedStopped(Ping), "| Closing"},
      {EndAll, "| Closing"}}},
    {"the close during a cycle: no next cycle, even when the worker did not see it",
     {{start(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {Close, "cont=closing | Continuous ContWorker Closing"},
      {finished(Cont), "| Closing"}}},
    {"the close between cycles ends the run with the close",
     {{start(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {finished(Cont), "cont=between | Continuous"},
      {Close, "cont=between | Continuous Closing"},
      {EndAll, "| Closing"}}},
    {"a cancelled trace that runs on when the close comes",
     {{start(Trace), "trace=resolving | Tracing"},
      {started(Trace), "trace=running | Tracing TraceWorker"},
      {cancel(Trace), "trace=cancelling | Tracing TraceWorker Cancel"},
      {Close, "trace=closing | Tracing TraceWorker Cancel Closing"},
      {finishedStopped(Trace), "| Cancel Closing"}}},
    // A lookup given during a continuous cycle (the commands are disabled
    // then, but the controller takes it): each operation keeps its own
    // phase; the cycle's end leaves the lookup, the lookup's end the cycle.
    {"a lookup during a continuous cycle",
     {{start(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {start(Lookup), "cont=running lookup=resolving | Continuous ContWorker LookingUp"},
      {finished(Cont), "cont=between lookup=resolving | Continuous LookingUp"},
      {LookupAnswered, "cont=between | Continuous"}}},
    {"a failed lookup during a cycle leaves the running cycle to its worker",
     {{start(Cont), "cont=resolving | Continuous"},
      {started(Cont), "cont=running | Continuous ContWorker"},
      {start(Lookup), "cont=running lookup=resolving | Continuous ContWorker LookingUp"},
      {EndAll, "cont=running | Continuous ContWorker"},
      {finished(Cont), "cont=between | Continuous"}}},
};

class OperationPhasesSequence : public testing::TestWithParam<Sequence> {};

TEST_P(OperationPhasesSequence, FlagsFollowThePhases)
{
    // Declared before the phases, which are built on it and write their flags into it; it must
    // outlive them.
    OperationState state;
    OperationPhases phases(state);
    // An assertion that stops the test: if the start isn't idle with no flags, the steps after it
    // prove nothing.
    ASSERT_EQ(describe(phases, state), "|");
    int step = 0;
    // The steps share one state, so each expected text builds on the events before it. A mismatch
    // doesn't stop the loop, and the later steps are still compared.
    for (const Step &each : GetParam().steps) {
        apply(phases, each.event);
        EXPECT_EQ(describe(phases, state), each.after) << "after step " << ++step;
    }
}

INSTANTIATE_TEST_SUITE_P(Events, OperationPhasesSequence, testing::ValuesIn(sequences),
                         [](const testing::TestParamInfo<Sequence> &param) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here.
                             // "resolves, then" becomes "resolves__then", one underscore for each
                             // replaced character. The cast keeps a negative char from reaching
                             // isalnum, where it would be undefined.
                             for (const char *c = param.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(OperationPhases, OnlyTheFirstCloseCounts)
{
    OperationState state;
    OperationPhases phases(state);
    EXPECT_TRUE(phases.close());
    // The answer, not the flags, tells a repeated close from the first one, which is why no row
    // can show it.
    EXPECT_FALSE(phases.close());
}

// What each event answers is the phase the controller acts on.
TEST(OperationPhases, EventsAnswerThePhaseAfter)
{
    OperationState state;
    OperationPhases phases(state);
    phases.start(Cont);
    phases.workerStarted(Cont);
    // The worker is still running, so the cancel can't end the operation yet.
    EXPECT_EQ(phases.cancel(Cont), OperationPhase::Cancelling);
    EXPECT_EQ(phases.workerFinished(Cont, true, true), OperationPhase::Idle);
    // The same phases object goes on: the continuous ping is idle by now, and the repeat argument
    // is what lets this trace reach between below.
    phases.start(Trace, true);
    phases.workerStarted(Trace);
    EXPECT_EQ(phases.workerFinished(Trace, false, true), OperationPhase::BetweenCycles);
    EXPECT_EQ(phases.cycleDue(Trace, true), OperationPhase::Resolving);
    // The trace is already resolving, so this second call finds no wait to end and leaves the
    // phase alone.
    EXPECT_EQ(phases.cycleDue(Trace, true), OperationPhase::Resolving) << "no cycle was waited for";
    // Start makes it 1 and the first cycleDue 2; a 3 would mean the extra cycleDue had counted as
    // a round.
    EXPECT_EQ(phases.traceRound(), 2u);
}

} // namespace
