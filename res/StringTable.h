#pragma once

#include <QString>

// The program's string table: RTF templates and every user-visible text, compiled in
// from res/strings.txt. Ids are the constants of res/StringIds.h (StringId::...) and,
// for two keyed blocks, computed from a code (see StringBlock below).
//
// Thread-safe: the table is read once, on first use, and never changes afterwards, so
// worker threads may call these functions as well as the UI thread.

// The text of id, or an empty string (and a warning) when the table has no such id.
QString loadString(int id);

// Whether the table has a text for id; lets callers of the keyed blocks fall back to
// their "unknown" text without a warning.
bool hasString(int id);

// Keyed blocks: texts whose id is computed from the code they describe.
namespace StringBlock {
// IP status texts: id = IpStatusBase + (status - 11000), for status 11001 to 11255.
constexpr int IpStatusBase = 30000;
constexpr int IpStatusFirst = 11001;
constexpr int IpStatusLast = 11255;
// Winsock error texts: id = WinsockErrorBase + (code - 10000), for code 10000 to 11999.
constexpr int WinsockErrorBase = 40000;
constexpr int WinsockErrorFirst = 10000;
constexpr int WinsockErrorLast = 11999;
} // namespace StringBlock
