#pragma once

#include "output/TextStyle.h"
#include "stats/ProbeEvents.h"

#include <QList>
#include <QString>

// One line of the Results pane and the log, as the result writer appends
// it: an RTF fragment from the string table's templates, in a text style.
struct FormattedLine {
    QString text;
    QString argument;       // the writer puts it in place of the first "%s"
    TextStyle style = TextStyle::Plain;
    bool stamped = false;   // a start line: the writer adds the date and time
};

// The one formatter of probe events: the rows and lines an event shows, in
// order; none for an event that shows nothing (a target, a later round of
// a repeated trace, which only the Graph pane and the summary show). A pure
// function of the event, for any thread.
QList<FormattedLine> formatProbeEvent(const ProbeEvent &event);
