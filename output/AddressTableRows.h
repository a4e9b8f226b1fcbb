#pragma once

#include <QString>

// The table rows whose second column holds an address (ping, trace and
// lookup tables). IPv4 tables keep their widths; a table that shows IPv6
// text gets the same rows with that column widened, so that the longest
// IPv6 address ("2001:db8:1111:2222:3333:4444:5555:6666") never wraps.
namespace AddressTableRows {

// The row template of string `stringId`, widened when `wide` is set.
QString rowTemplate(int stringId, bool wide);

// The same for an already loaded template.
QString widened(const QString &rowTemplate);

} // namespace AddressTableRows
