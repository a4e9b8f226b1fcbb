#pragma once

#include "stats/AlertWindow.h"
#include "stats/HopVerdict.h"
#include "stats/RouteChangeDetector.h"

#include <QList>
#include <QString>

#include <optional>

// Where the problem is, in words: a hop's verdict for the summary table,
// the summary's closing sentence, a route change's line and an alert's.
// Loss in percent with at most one decimal ("10", "9.5"). Pure functions
// over the string table, any thread.
namespace VerdictText {

// "Answers limited (not real loss)", "Carries the loss from hop 4" ...
QString hopLabel(const HopVerdict &verdict);

// The path in one sentence: "No loss to the destination; hop 3
// (198.18.2.2) limits its answers, its loss is not real." or "10 % loss
// begins at hop 4 (198.18.3.2) and continues to the destination."; also
// whether there are rounds enough yet, and a destination that never
// answered.
QString closingSentence(const QList<HopVerdict> &verdicts);

// "Route change at hop 3: 198.18.2.2 → 198.18.7.2", or the destination's
// new hop.
QString routeChangeLine(const RouteChange &change);

// "Alert: 30 % loss, average 120 ms in the last 20 probes", or its end.
QString alertLine(const AlertWindow::Transition &transition);
// A trace's, with the hop where its loss begins: "Alert: 10 % loss,
// average 1.2 ms in the last 20 probes; loss begins at hop 2 (198.18.1.2)".
QString alertLine(const AlertWindow::Transition &transition, const std::optional<HopVerdict> &blamed);
// The first hop where loss begins (HopVerdict::Kind::LossStarts), if any.
std::optional<HopVerdict> firstBlamed(const QList<HopVerdict> &verdicts);

} // namespace VerdictText
