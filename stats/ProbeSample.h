#pragma once

#include "platform/IcmpExtensions.h"

#include <QString>
#include <QtGlobal>

#include <chrono>

// The outcome of one probe as the Graph pane and the statistics see it: one
// echo of a ping, or one hop of a trace round. Made by a worker the moment
// the echo's outcome is known and handed to the UI thread in batches; it
// never goes through the Results pane's RTF. Plain value, any thread.
//
// A Target sample comes first in a ping or trace run: what the run probes,
// made by the controller when the command starts it (`name` the host as
// typed) and again when its name's look-up ends. Its outcome says where the
// look-up is: Answered with the `address` probed, Lost while a name is
// still looked up (no address yet), Failed when the look-up found none.
// `clockMs` is the system clock at its `timeMs`, so that a view can tell the
// clock time of every later sample of the run.
//
// A PathMtu sample is no probe: the path MTU search's result for the hop
// `number` of a trace (`mtu`), one sample per settled hop.
struct ProbeSample {
    enum class Kind : quint8 { Ping, Trace, Target, PathMtu };
    enum class Outcome : quint8 {
        Answered, // a reply (for a trace: from a router or the destination)
        Lost,     // nothing came back in time
        Failed,   // an error came back, or the request could not be sent
    };
    // Where on the path an answer puts its sender. End: the path ends there
    // (the destination's echo reply, or an unreachable answer); Transit: a
    // router on the way, where the probe's time to live ran out (time
    // exceeded); Other: any other answer, and no answer at all.
    enum class PathPlace : quint8 { Other, Transit, End };

    quint64 runId = 0;     // one per operation; a continuous ping's cycles share it
    Kind kind = Kind::Ping;
    quint32 number = 0;    // a ping's sequence number, or a hop's number (its TTL)
    quint32 round = 0;     // a trace's round, from 1; 0 for a ping
    QString address;       // who answered; empty when nobody did
    QString name;          // a hop's DNS name when names are shown and one was found
    Outcome outcome = Outcome::Lost;
    PathPlace place = PathPlace::Other;
    // Meaningful when answered: the echo's own round trip, as the socket
    // measured it, to the microsecond.
    std::chrono::microseconds roundTrip{0};
    qint64 timeMs = 0;     // steady clock, when the outcome was known
    qint64 clockMs = 0;    // a Target's system clock, ms since 1970 (UTC)
    // A trace hop's answer: what its router appended (RFC 4884: MPLS
    // labels, interface information); empty where nothing decoded.
    platform::icmp::Extensions extensions;
    int mtu = 0;           // a PathMtu sample's MTU, in bytes

    bool answered() const { return outcome == Outcome::Answered; }
    // The clock of timeMs: the steady clock, in milliseconds.
    static qint64 steadyNowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    double roundTripMs() const { return double(roundTrip.count()) / 1000.0; }
};
