/*
 * Builds a report moment from a QDateTime or the system clock and turns it back into a QDateTime
 * or text. Both factories reduce their source to one count of microseconds plus an offset in
 * seconds, and both text forms share formatted(). An invalid moment passes through as an invalid
 * QDateTime or an empty string.
 */
#include "output/report/ReportTime.h"

#include <QTimeZone>

#include <chrono>
#include <cstdlib>

ReportTime ReportTime::fromDateTime(const QDateTime &time, int extraMicroseconds)
{
    // Without this check an invalid QDateTime would become an ordinary number and pass for a real
    // moment.
    if (!time.isValid())
        return {};
    // The clamp keeps the extra part from spilling into the next millisecond: 1500 ms with 250
    // extra gives 1500250, and an extra of 1200 counts as 999.
    return ReportTime(time.toMSecsSinceEpoch() * 1000 + qBound(0, extraMicroseconds, 999), time.offsetFromUtc());
}

ReportTime ReportTime::now()
{
    const qint64 microseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
    // Needed just for the offset in force at this very moment, so daylight saving is accounted
    // for; the microseconds come from the clock reading itself.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(microseconds / 1000);
    return ReportTime(microseconds, local.offsetFromUtc());
}

QDateTime ReportTime::toDateTime() const
{
    if (!isValid())
        return {};
    // Floor again, so that -1 µs falls in millisecond -1 and not in 0.
    return QDateTime::fromMSecsSinceEpoch(std::chrono::floor<std::chrono::milliseconds>(
                                              std::chrono::microseconds(m_microseconds))
                                              .count(),
                                          QTimeZone(m_offsetSeconds));
}

QString ReportTime::toIsoString() const
{
    return formatted(true);
}

QString ReportTime::toDisplayString() const
{
    return formatted(false);
}

QString ReportTime::formatted(bool iso) const
{
    if (!isValid())
        return {};
    // Floor, not truncation: a moment before 1970 keeps a fraction 0..999999.
    const std::chrono::microseconds since(m_microseconds);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    // For -1 µs the floored second is -1 and the fraction 999999.
    const qint64 fraction = (since - seconds).count();
    const QDateTime shown = QDateTime::fromSecsSinceEpoch(seconds.count(), QTimeZone(m_offsetSeconds));
    const int offsetMinutes = std::abs(m_offsetSeconds) / 60;
    // The sign is written apart from the absolute minutes: -5400 seconds gives 90 minutes and so
    // "-01:30". The display form writes "+00:00" for UTC.
    const QString offset = iso && m_offsetSeconds == 0
        ? QStringLiteral("Z")
        : QStringLiteral("%1%2:%3")
              .arg(QChar(m_offsetSeconds < 0 ? u'-' : u'+'))
              .arg(offsetMinutes / 60, 2, 10, QChar(u'0'))
              .arg(offsetMinutes % 60, 2, 10, QChar(u'0'));
    return shown.toString(iso ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QStringLiteral(".%1").arg(fraction, 6, 10, QChar(u'0')) + (iso ? QString() : QStringLiteral(" "))
        + offset;
}
