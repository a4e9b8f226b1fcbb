#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

// The outcome of one probe as the Graph pane and the statistics see it: one
// echo of a ping, or one hop of a trace round. Made by a worker the moment
// the echo's outcome is known and handed to the UI thread in batches; it
// never goes through the Results pane's RTF. Plain value, any thread.
struct ProbeSample {
    enum class Kind : quint8 { Ping, Trace };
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

    bool answered() const { return outcome == Outcome::Answered; }
    double roundTripMs() const { return double(roundTrip.count()) / 1000.0; }
};
