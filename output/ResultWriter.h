#pragma once

#include "output/ResultsBlock.h"
#include "output/TextStyle.h"

#include <QDateTime>
#include <QString>

#include <functional>

class LogSink;
class ResultsSink;

// Writes every item of output: completes an RTF fragment, hands it to the log
// file and inserts it at the end of the Results view in a text style.
// Owned by the main frame; UI thread only (workers reach it through the
// frame's result message). The sinks must outlive the writer.
class ResultWriter {
public:
    // `log` may be null (no log file). `clock` gives the local date and time
    // for the start lines; tests pass a fixed one. (The cast picks the
    // overload without a time zone, which later Qt versions add.)
    ResultWriter(ResultsSink &results, LogSink *log,
                 std::function<QDateTime()> clock = static_cast<QDateTime (*)()>(&QDateTime::currentDateTime));

    // An item of output made ready for AppendPrepared(): the fragment with
    // its argument in place, and its bytes for the view read and prepared
    // for the view in its style. A pure function: a worker thread prepares
    // its rows, so the UI thread only inserts them.
    struct Prepared {
        QString fragment;
        TextStyle style = TextStyle::Plain;
        QList<ResultsBlock> blocks;
    };
    static Prepared prepare(const QString &text, const QString &argument, TextStyle style);
    // The bytes the view reads of a completed fragment.
    static QByteArray viewRtf(const QString &fragment);

    // `text` is an RTF fragment; when `argument` is not empty the first "%s"
    // of `text` is replaced by it and nothing else is interpreted.
    void AppendResult(const QString &text, const QString &argument, TextStyle style);
    void AppendPrepared(const Prepared &item);

    // Writes an operation's start line: an empty paragraph, then `text` in
    // bold with its trailing "%s" replaced by the date and time, e.g.
    // "Mar 05, 2026  07:08:09".
    void AppendStamped(const QString &text);

    // The log file, once it exists (the frame makes it with its panes, after
    // the writer); null for none.
    void setLogSink(LogSink *log);

    // A burst of output: the log may keep the entries from here to the
    // matching writeHeldLogEntries() and write them at once (LogSink), and
    // the Results view its size display (ResultsSink::holdSizeDisplay).
    // Pairs may nest (a report's message box runs the event loop): each end
    // writes and shows what is held so far, and an outer pair goes on
    // holding.
    void holdLogEntries();
    void writeHeldLogEntries();

    // The date and time as a start line shows it: "%b %d, %Y  %H:%M:%S" with
    // English month abbreviations whatever the locale.
    static QString stampText(const QDateTime &when);

private:
    ResultsSink &m_results;
    LogSink *m_log;
    int m_holdDepth = 0;
    std::function<QDateTime()> m_clock;
};
