// IpAddress to and from text: the part of IpAddress that needs Qt, kept
// apart so that the probe helper links the rest without it.
#include "platform/IpAddress.h"

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

namespace platform {

namespace {

// The zone after '%': an interface name or its index. 0 when it names no
// interface of this host.
quint32 zoneIndex(const QByteArray &zone)
{
    if (zone.isEmpty())
        return 0;
    bool numeric = false;
    const uint index = zone.toUInt(&numeric, 10);
    if (numeric)
        return index;
    return ::if_nametoindex(zone.constData());
}

} // namespace

std::optional<IpAddress> IpAddress::parse(const QString &text)
{
    // inet_pton() takes the whole text or nothing, so "10.0.0.1 foo" or
    // "127.1" stay names; a NUL would cut the text short.
    QByteArray bytes = text.toLatin1();
    if (bytes.contains('\0') || QString::fromLatin1(bytes) != text)
        return std::nullopt;

    in_addr v4{};
    if (::inet_pton(AF_INET, bytes.constData(), &v4) == 1)
        return IpAddress(quint32(v4.s_addr));

    if (bytes.startsWith('[') && bytes.endsWith(']'))
        bytes = bytes.mid(1, bytes.size() - 2);
    quint32 scopeId = 0;
    if (const qsizetype percent = bytes.indexOf('%'); percent >= 0) {
        scopeId = zoneIndex(bytes.mid(percent + 1));
        if (scopeId == 0)
            return std::nullopt;
        bytes.truncate(percent);
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, bytes.constData(), &v6) != 1 || IN6_IS_ADDR_V4MAPPED(&v6))
        return std::nullopt;
    std::array<quint8, 16> raw;
    std::memcpy(raw.data(), &v6, raw.size());
    return fromV6(raw, scopeId);
}

QString IpAddress::toString() const
{
    // inet_ntop rather than QString::arg: every row and report of a probe
    // shows an address, and one conversion costs a fraction of four.
    char text[INET6_ADDRSTRLEN] = {};
    if (isV4()) {
        ::inet_ntop(AF_INET, m_bytes.data(), text, sizeof text);
        return QString::fromLatin1(text);
    }
    ::inet_ntop(AF_INET6, m_bytes.data(), text, sizeof text);
    QString result = QString::fromLatin1(text);
    if (m_scopeId != 0) {
        char name[IF_NAMESIZE] = {};
        result += QLatin1Char('%')
            + (::if_indextoname(m_scopeId, name) ? QString::fromLatin1(name) : QString::number(m_scopeId));
    }
    return result;
}

} // namespace platform
