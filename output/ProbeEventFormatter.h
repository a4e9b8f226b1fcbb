#pragma once

#include "output/TextStyle.h"
#include "stats/ProbeEvents.h"

#include <QList>
#include <QString>
#include <QStringList>

// One line of the Results pane and the log, as the result writer appends
// it: an RTF fragment from the string table's templates, in a text style.
// A line that is one template formatted with its arguments keeps both, so
// that the pane's rows can be filled in from the template read once
// (ReadTemplate) instead of reading `text` back.
struct FormattedLine {
    QString text;
    QString argument;       // the writer puts it in place of the first "%s"
    TextStyle style = TextStyle::Plain;
    bool stamped = false;   // a start line: the writer adds the date and time
    QString rowTemplate;    // `text` is formatString(rowTemplate, arguments)
    QStringList pieces;     // what the arguments' conversions put in `text`
};

// The one formatter of probe events: the rows and lines an event shows, in
// order; none for an event that shows nothing (a target, a later round of
// a repeated trace, which only the Graph pane and the summary show). A pure
// function of the event, for any thread.
QList<FormattedLine> formatProbeEvent(const ProbeEvent &event);
