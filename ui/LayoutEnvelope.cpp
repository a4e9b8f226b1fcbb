/*
 * Packs a layout into a checksummed envelope and unpacks it again. unwrap() tests size, magic,
 * version, length and hash in that order and returns the payload only when all of them agree.
 */
#include "ui/LayoutEnvelope.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {

const QByteArray Magic("RZWL", 4);

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

QByteArray LayoutEnvelope::wrap(const QByteArray &payload)
{
    QByteArray stored = Magic + bigEndian32(Version) + bigEndian32(quint32(payload.size())) + payload;
    stored += hashOf(stored);
    return stored;
}

std::optional<QByteArray> LayoutEnvelope::unwrap(const QByteArray &stored)
{
    // The size test comes first, so the reads at offsets 4 and 8 stay inside the data.
    if (stored.size() < HeaderSize + HashSize || !stored.startsWith(Magic))
        return std::nullopt;
    if (qFromBigEndian<quint32>(stored.constData() + 4) != Version)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(stored.constData() + 8);
    // Compared in 64 bits, so a huge stored length cannot wrap. A payload of 100 bytes is stored
    // as 144, and 144 - 12 - 32 gives 100 again.
    if (qint64(length) != qint64(stored.size()) - HeaderSize - HashSize)
        return std::nullopt;
    const qsizetype signedSize = HeaderSize + qsizetype(length);
    if (hashOf(stored.first(signedSize)) != stored.sliced(signedSize))
        return std::nullopt;
    return stored.sliced(HeaderSize, length);
}
