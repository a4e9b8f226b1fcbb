#pragma once

#include "output/report/RunReport.h"

#include <QByteArray>
#include <QString>

// A report as JSON (RFC 8259, UTF-8, indented), schema "reruza-report/1".
// Times are ISO 8601 texts with microseconds and the zone offset; round
// trips and their statistics are numbers of microseconds; a value that is
// not known (no answer, no TTL) is null, never 0 and never a text. Keys
// appear in alphabetical order. Every field below is always present:
//
//   schema    "reruza-report/1"; a change that takes a field away or
//             changes its meaning raises the number, a new field does not
//   program   { name: "ReRuza", version: text }
//   run       { kind: "ping"|"trace"|"lookup", host: text (as typed),
//               address: text ("" when not resolved),
//               outcome: "reached"|"not-reached"|"not-permitted",
//               start: time, end: time (null while unknown),
//               options: { name: number|boolean|text … } }
//   probes    [ { time, kind: "echo"|"hop"|"contact", number (sequence or
//               hop), round, address, name, rtt_us: number|null,
//               ttl: number|null, status: number, status_text,
//               protocol: "icmp"|"udp"|"tcp", port: number|null } … ]
//   hops      [ { hop, addresses: [text], names: [text], sent, received,
//               loss_percent, best_us, avg_us, worst_us, last_us (numbers or
//               null), verdict: text|null, mtu: number|null,
//               extensions: [text] } … ]  (empty for a ping or a look-up)
//   ping      { sent, received, loss_percent, best_us, avg_us, worst_us,
//               last_us, stddev_us, jitter_us } or null
//   lookup    { official_name, addresses: [text], aliases: [text] } or null
namespace JsonReport {

inline const QString Schema = QStringLiteral("reruza-report/1");

QByteArray write(const RunReport &report);

} // namespace JsonReport
