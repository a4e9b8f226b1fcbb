#pragma once

#include <QColor>
#include <QString>

// Rules of the log file that need no file: the reserved extensions, the
// purge limit and what the log size pane shows.
namespace LogFileRules {

// The last four characters of a log path (the whole text when shorter) when
// they are one of the reserved extensions ".sys", ".dll", ".bat", ".reg",
// ".com", ".exe", ".inf", ".cat", ".bin", ".ini", compared exactly, so
// capitals (".INI") are allowed; otherwise an empty text.
QString reservedExtension(const QString &pathText);

// Whether a log of `bytes` is over the purge limit of `purgeMB` megabytes
// of 1,000,000 bytes.
bool overPurgeLimit(quint64 bytes, int purgeMB);

// The log size pane of an open log.
struct SizeDisplay {
    QString text;
    QColor background;
    QString toolTip;
};
SizeDisplay sizeDisplay(quint64 bytes);

} // namespace LogFileRules
