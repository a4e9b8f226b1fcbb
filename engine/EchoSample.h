#pragma once

#include "stats/ProbeSample.h"

#include <QString>
#include <QtGlobal>

class RunContext;
namespace platform {
struct EchoResult;
}

// The Graph pane's sample of one echo of the run. `counted` says whether
// the operation counts the echo as answered (a ping only counts the
// destination's reply, a trace any router's); `name` is a hop's DNS name.
ProbeSample echoSample(const RunContext &run, quint32 number, const platform::EchoResult &result, bool counted,
                       const QString &name = QString());
