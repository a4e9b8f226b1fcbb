#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <limits>

// A moment of a report to the microsecond, with the zone offset it is shown
// in. QDateTime keeps milliseconds only, and the echoes' stamps have
// microseconds, so a report keeps the microseconds since 1970 (UTC) itself
// and the offset from UTC that was in force where the run was made. Plain
// value, any thread.
class ReportTime {
public:
    ReportTime() = default;
    ReportTime(qint64 microsecondsSinceEpoch, int offsetFromUtcSeconds)
        : m_microseconds(microsecondsSinceEpoch), m_offsetSeconds(offsetFromUtcSeconds)
    {
    }
    // A clock time with `extraMicroseconds` (0..999) below its milliseconds,
    // shown in the zone `time` is in.
    static ReportTime fromDateTime(const QDateTime &time, int extraMicroseconds = 0);
    // The system clock now, shown in the local zone.
    static ReportTime now();

    bool isValid() const { return m_microseconds != InvalidMicroseconds; }
    qint64 microsecondsSinceEpoch() const { return m_microseconds; }
    int offsetFromUtcSeconds() const { return m_offsetSeconds; }
    // To the millisecond, in the report's offset.
    QDateTime toDateTime() const;
    // ISO 8601 with six fractional digits and the offset:
    // "2026-12-31T06:04:05.123456+01:00" ("Z" for UTC); empty when invalid.
    QString toIsoString() const;
    // For people: "2026-12-31 06:04:05.123456 +01:00".
    QString toDisplayString() const;

    friend bool operator==(const ReportTime &, const ReportTime &) = default;

private:
    QString formatted(bool iso) const;

    static constexpr qint64 InvalidMicroseconds = std::numeric_limits<qint64>::min();
    qint64 m_microseconds = InvalidMicroseconds;
    int m_offsetSeconds = 0;
};
