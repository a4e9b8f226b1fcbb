#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QtEndian>

// Settings export files built by hand from the format documented in
// settings/SettingsExport.h, so tests can make any file, hostile ones too,
// with a checksum that matches.
namespace ExportFileBuilder {

inline QByteArray bigEndian(auto value)
{
    QByteArray bytes(qsizetype(sizeof value), '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// One record: type byte, key length and key, then the value's bytes as
// given (already in their documented form).
inline QByteArray record(quint8 type, const QByteArray &key, const QByteArray &value)
{
    return bigEndian(type) + bigEndian(quint16(key.size())) + key + value;
}

inline QByteArray integer(const QString &key, qint32 value)
{
    return record(1, key.toUtf8(), bigEndian(value));
}

// A length-prefixed value; `declared`, when given, is written as its length instead of the true one.
inline QByteArray sized(const QByteArray &data, qint64 declared = -1)
{
    return bigEndian(quint32(declared < 0 ? data.size() : declared)) + data;
}

inline QByteArray text(const QString &key, const QString &value)
{
    return record(2, key.toUtf8(), sized(value.toUtf8()));
}

inline QByteArray bytes(const QString &key, const QByteArray &value)
{
    return record(3, key.toUtf8(), sized(value));
}

// The whole file around a payload: magic, version, length, SHA-256.
inline QByteArray file(const QByteArray &payload, quint32 version = 2)
{
    return QByteArray("\x89RZS\r\n\x1a\n", 8) + bigEndian(version) + bigEndian(quint64(payload.size()))
        + QCryptographicHash::hash(payload, QCryptographicHash::Sha256) + payload;
}

} // namespace ExportFileBuilder
