#pragma once

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The lines a ping, trace or lookup ends with, as the result writer receives
// them, for tests that compare what a run wrote; and the fixed clock the
// tests give the writer, so start lines carry a known stamp.
namespace ResultLines {

inline QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9));
}

// A start line with fixedNow()'s stamp; `text` is what comes before it
// ("Starting ping to 127.0.0.1 - ").
inline QString stamped(const QString &text)
{
    return " \\par {" + text + "Mar 05, 2026  07:08:09} \\par }";
}

inline const QString Successful = QStringLiteral("{Ping Successful} \\par }");
inline const QString Unsuccessful = QStringLiteral("{Ping Unsuccessful} \\par }");
inline const QString PingCanceled = QStringLiteral("{Ping canceled} \\par }");
inline const QString HostReached = QStringLiteral("{Host reached} \\par }");
inline const QString HostNotReached = QStringLiteral("{Host not reached.} \\par }");
inline const QString TraceCanceled = QStringLiteral("{Trace canceled} \\par }");
inline const QString LookupCanceled = QStringLiteral("{Host lookup canceled.} \\par }");

// A ping's loss line; `loss` is the percentage as printed ("25.0").
inline QString lossLine(qint64 received, qint64 sent, const char *loss)
{
    return QStringLiteral("{%1 of %2 packets returned successfully : %3% PACKET LOSS} \\par }")
        .arg(received)
        .arg(sent)
        .arg(QLatin1String(loss));
}

// The cells of a row of the summary table (header or hop).
inline QStringList summaryCells(const QString &fragment)
{
    static const QRegularExpression cell(QStringLiteral(R"(\\pard\\intbl (?:\{\\b  )?(?: )?(.*?)\}? \\cell )"));
    QStringList cells;
    for (auto it = cell.globalMatch(fragment); it.hasNext();)
        cells.append(it.next().captured(1));
    return cells;
}

} // namespace ResultLines
