#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct stat;

// The RTF log file: one RTF document that grows entry by entry and is a
// complete document after every write. The document ends with the brace that
// closes it; an entry is written over that brace and ends with its own
// closing brace. Every write goes straight to the file (no buffer in the
// process), so a crash loses at most the entry being written.
//
// Only a log is ever written: a new or empty file, or an RTF document (it
// starts with "{\rtf" and its last byte other than blanks, CR, LF and NUL is
// "}"). Whatever follows that brace is written over with the entry. Anything
// else (a text, a word-processor file, a folder, a device, a pipe) is
// refused on open and left untouched, and so is whatever a link that another
// user put into a shared folder points at (LogFileOpener: the same check for
// every open, the first and every one after the path changed; a clear or a
// purge acts only on the file so opened). The file is locked (flock, advisory)
// while open, so a second ReRuza cannot interleave its entries with ours;
// readers are not affected. When the path no longer names the open file
// (deleted or renamed meanwhile), the next write starts a new log there.
//
// Text is written as 8-bit: the fragments are ASCII, anything above becomes
// an RTF \uN? escape, and a line feed is written as CR LF. UI thread only.
class RtfLogFile {
public:
    enum class OpenResult {
        Opened,
        Failed,      // the system refused (errno tells why)
        NotAFile,    // a folder, device, pipe or a link to nothing
        NotALog,     // a non-empty file that is no RTF document
        InUse,       // locked by another writer
        LinkRefused, // a link another user put into a shared folder
    };

    // The document of an empty file.
    static QString header();

    OpenResult open(const QString &path);
    void close();
    bool isOpen() const { return static_cast<bool>(m_fd); }
    QString path() const { return m_path; }

    // The file's length; nothing when it is closed or cannot be measured.
    std::optional<quint64> length() const;

    // One entry: the header first when the file is empty, then the entry
    // over the closing brace. False with errno set on failure, the file as
    // it was (a cut-short entry is taken back). When the file at the path
    // changed and could not be opened again as a log, or no longer ends like
    // one, reopenResult() says why.
    bool appendEntry(const QString &fragment);
    // Several entries in one write, leaving the file as the same entries
    // appended one by one would: each entry's text up to its last closing
    // brace, then the next. On failure none of them is in the file.
    bool appendEntries(const QStringList &fragments);
    // The line written whenever logging starts (" \par {Dec 14, 2026
    // 10:46:54} \par }"): the header first when the file is empty.
    bool writeStartLine(const QDateTime &now);
    // What a start of the program with logging on writes before its start
    // line: the header when the file is empty, else an empty paragraph.
    bool writeLaunchBreak();
    // Empties the file; 0 or the errno of the failure. The next entry
    // starts a fresh document.
    int clear();

    // Why the last write failed when it was not the system's refusal:
    // the file at the path could not be opened again, or is no log any
    // more (NotALog). Opened otherwise.
    OpenResult reopenResult() const { return m_reopenResult; }

    // The start line for a moment of local time.
    static QString startLine(const QDateTime &now);
    // The bytes written for a piece of text.
    static QByteArray encode(const QString &text);

private:
    bool write(const QString &text, bool headerOnlyWhenEmpty);
    bool writeEncoded(const QByteArray &bytes, bool headerOnlyWhenEmpty);
    // The open file's status in `info`, after opening the path again when
    // it no longer names the open file.
    bool followPath(struct stat &info);
    bool writeAt(quint64 offset, const QByteArray &bytes);

    platform::UniqueFd m_fd;
    QString m_path;
    OpenResult m_reopenResult = OpenResult::Opened;
};
