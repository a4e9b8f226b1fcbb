#pragma once

#include <QByteArray>
#include <QString>

// Escaping for text that does not come from the program's own templates (host
// names, resolver answers, echo data, platform messages) before it is put
// into an RTF fragment:
//   "\", "{" and "}"        get a backslash in front (RTF control symbols);
//   characters above ASCII  become "\uN?" (N the signed 16-bit UTF-16 unit,
//                           one escape per unit, so a surrogate pair is two);
//   control characters      (0x00-0x1F except tab) become "\'hh": a raw CR or
//                           LF would be ignored by an RTF reader and a raw NUL
//                           cuts C-string consumers short, while the hex
//                           escape keeps the byte in the log file;
//   everything else         passes unchanged (percent signs included).
QString escapeRtf(const QString &text);

// Converts a finished fragment to the 8-bit text handed to the Results view:
// ASCII passes unchanged and every character still above ASCII becomes
// "\uN?", so no character is silently replaced by a code page default.
QByteArray rtfTo8Bit(const QString &fragment);
