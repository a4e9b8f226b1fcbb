#pragma once

#include "platform/HostEntry.h"

#include <QStringList>

// The Lookup report: a two-column table about one host entry.
//
//   Official Name:  <name as a link>                          row 5025
//   IP address(es): <first address>                           row 5021
//                   <each further address>                    row 5022, or 5023
//                                                             when alias rows follow
//   Alias:          <alias as a link>  (one row per alias)    row 5025
//
// Names are resolver text, so they are escaped for RTF before they enter a
// row. An entry without addresses gets no address rows.

// The rows in writing order, as finished RTF fragments.
QStringList lookupReportRows(const platform::HostEntry &entry);
