#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The RTF log file: one RTF document that grows entry by entry and is a
// complete document after every write. Its last byte is always the brace
// that closes the document; an entry is written over that byte and ends with
// its own closing brace. Every write goes straight to the file (no buffer in
// the process), so a crash loses at most the entry being written.
//
// Opened for reading and writing, created if missing, never truncated on
// open. Other programs can read it while it is open (Linux has no mandatory
// locks). Text is written as 8-bit: the fragments are ASCII, anything above
// becomes an RTF \uN? escape, and a line feed is written as CR LF.
// UI thread only.
class RtfLogFile {
public:
    // The document of an empty file.
    static QString header();

    bool open(const QString &path);
    void close();
    bool isOpen() const { return static_cast<bool>(m_fd); }

    // The file's length; nothing when it is closed or cannot be measured.
    std::optional<quint64> length() const;

    // One entry: the header first when the file is empty, then the entry
    // over the last byte.
    bool appendEntry(const QString &fragment);
    // The line written whenever logging starts (" \par {Dec 14, 2026
    // 10:46:54} \par }"): the header first when the file is empty.
    bool writeStartLine(const QDateTime &now);
    // What a start of the program with logging on writes before its start
    // line: the header when the file is empty, else an empty paragraph.
    bool writeLaunchBreak();
    // Empties the file; 0 or the errno of the failure. The next entry
    // starts a fresh document.
    int clear();

    // The start line for a moment of local time.
    static QString startLine(const QDateTime &now);
    // The bytes written for a piece of text.
    static QByteArray encode(const QString &text);

private:
    bool writeHeaderIfEmpty();
    bool writeOverLastByte(const QString &text);
    bool writeAt(quint64 offset, const QByteArray &bytes);

    platform::UniqueFd m_fd;
};
