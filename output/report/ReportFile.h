#pragma once

#include "output/report/RunReport.h"

#include <QByteArray>
#include <QString>

// Writes a report file whole or not at all (QSaveFile: the bytes go to a
// temporary file beside it, which replaces the old file only once all of
// them are on disk; a full disk, a kill or a failed write leaves the old
// file as it was and no half report). Any thread; one file per call.
//
// What is at the path first: nothing, or a regular file, which is replaced.
// A symbolic link is refused: QSaveFile would follow it in user space and
// put the report where it points, creating a file there if there is none,
// which lets whoever planted the link in a shared folder choose what is
// overwritten (the kernel's fs.protected_symlinks does not stop a rename
// into the link's target). Anything else that is no regular file (a named
// pipe, socket, device or folder) is refused too: QSaveFile would replace a
// pipe with a regular file, taking it away from its reader. The look at
// the path and QSaveFile's own are a moment apart; a link put there in that
// moment is followed as QSaveFile follows one.
namespace ReportFile {

struct Outcome {
    QString error; // for people; empty when the report was written
    bool written() const { return error.isEmpty(); }
};

// The format follows the name's suffix (reportFormatForPath).
Outcome write(const QString &path, const RunReport &report, const QByteArray &chartPng = {});
Outcome writeBytes(const QString &path, const QByteArray &bytes);

} // namespace ReportFile
