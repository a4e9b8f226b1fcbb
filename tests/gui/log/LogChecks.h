#pragma once

#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The log file as other programs see it: a brace count of our own, unrtf,
// and the program's own row templates turned into patterns, so a row is
// recognised exactly as the ping worker writes it.
namespace LogChecks {

// What is wrong with the document's groups, or nothing when the bytes are
// one complete RTF document: the first byte opens it and the last byte, and
// no earlier one, closes it. Escaped \{ \} \\ are text, not groups.
inline QString braceFault(const QByteArray &rtf)
{
    if (rtf.isEmpty())
        return QStringLiteral("the file is empty");
    if (rtf.front() != '{')
        return QStringLiteral("the first byte is not '{'");
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '\\') {
            // The escaped character, or the first letter of a control word.
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
            if (depth < 0)
                return QStringLiteral("byte %1 closes a group that is not open").arg(i);
            if (depth == 0 && i != rtf.size() - 1)
                return QStringLiteral("the document closes at byte %1 of %2").arg(i).arg(rtf.size());
        }
    }
    if (depth != 0)
        return QStringLiteral("%1 group(s) still open at the end").arg(depth);
    return QString();
}

// Text from two readers compared word by word: unrtf and LibreOffice render
// the blanks of cells and stamps in their own ways (LibreOffice writes
// runs of blanks as U+2006 + blank, and a byte order mark first).
inline QString wordsOf(QString text)
{
    text.remove(QChar(0xFEFF));
    return text.simplified();
}

struct ToolRun {
    QString error; // empty when the program ran to its end
    int exitCode = -1;
    QString output;
};

// Runs a reader that scripts/deps.sh installs. A missing program is an
// error, never a reason to skip: the checks are the point of these tests.
inline ToolRun runTool(const QString &program, const QStringList &arguments, int limitMs)
{
    ToolRun run;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        run.error = QStringLiteral("'%1' is not installed (scripts/deps.sh installs it)").arg(program);
        return run;
    }
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForStarted(10'000)) {
        run.error = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return run;
    }
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished(10'000);
        run.error = QStringLiteral("%1 did not finish within %2 ms").arg(program).arg(limitMs);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    if (run.exitCode != 0)
        run.output += QString::fromUtf8(process.readAllStandardError());
    return run;
}

// unrtf's plain text of one file.
inline ToolRun unrtfText(const QString &file)
{
    return runTool(QStringLiteral("unrtf"), {QStringLiteral("--text"), file}, 60'000);
}

// A string-table template as it stands in the log: the fragment minus its
// last brace, which the next entry writes over (only the last entry keeps
// it). Numbers (%u) and texts (%s) are captured, in order.
inline QRegularExpression templatePattern(int stringId)
{
    QString fragment = loadString(stringId);
    fragment.chop(1);
    QString pattern = QRegularExpression::escape(fragment);
    pattern.replace(QStringLiteral("\\%u"), QStringLiteral("(\\d+)"));
    pattern.replace(QStringLiteral("\\%s"), QStringLiteral("([^\\\\{}]*)"));
    return QRegularExpression(pattern);
}

// The ping reply rows of a log, in file order.
struct ReplyRows {
    QList<quint32> numbers;
    QStringList addresses;
};

inline ReplyRows replyRows(const QByteArray &rtf)
{
    static const QRegularExpression row = templatePattern(StringId::PingReplyRow);
    ReplyRows rows;
    const QString text = QString::fromLatin1(rtf);
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        rows.numbers.append(match.captured(1).toUInt());
        rows.addresses.append(match.captured(2));
    }
    return rows;
}

} // namespace LogChecks
