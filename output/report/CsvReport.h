#pragma once

#include "output/report/RunReport.h"

#include <QByteArray>

// A report's probes as CSV (RFC 4180): a header line, then one record per
// probe in the order of RunReport::probes, UTF-8, CRLF after every record.
// A field holding a comma, a double quote, CR or LF is enclosed in double
// quotes with its quotes doubled; an unknown value is an empty field.
// Columns: time (ISO 8601 with microseconds), kind, number, round, address,
// name, rtt_us, ttl, status, status_text, protocol, port.
namespace CsvReport {

QByteArray write(const RunReport &report);

} // namespace CsvReport
