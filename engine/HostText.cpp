/*
 * Cleans the typed host text and converts between address text and address values; a text that
 * yields no address is left to be resolved as a name.
 */
#include "engine/HostText.h"

#include <arpa/inet.h>

namespace HostText {

QString NormalizeHostText(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    qsizetype start = 0;
    while (start < end && text.at(start).isSpace())
        ++start;
    QString host = text.mid(start, end - start);
    host.remove(QStringLiteral("http://"), Qt::CaseSensitive);
    return host;
}

quint32 parseDottedAddress(const QString &host)
{
    // inet_addr() would take "10.0.0.1 foo" as 10.0.0.1 and ping an address
    // the user never typed; inet_pton() accepts the whole text or nothing.
    const QByteArray bytes = host.toLocal8Bit();
    in_addr address{};
    // inet_pton() reads only up to the first zero byte, so a text with one inside could pass on
    // its front part.
    if (bytes.contains('\0') || ::inet_pton(AF_INET, bytes.constData(), &address) != 1)
        return NoAddress;
    return quint32(address.s_addr);
}

std::optional<platform::IpAddress> parseAddress(const QString &host)
{
    if (const quint32 v4 = parseDottedAddress(host); v4 != NoAddress)
        return platform::IpAddress(v4);
    const auto address = platform::IpAddress::parse(host);
    // A v4 result here is a text parseDottedAddress() refused, so it stays a name.
    if (!address || address->isV4())
        return std::nullopt;
    return address;
}

QString dottedAddress(quint32 address)
{
    // The value is already in network order, so b[0] is the first part whatever the machine's byte
    // order.
    const auto *b = reinterpret_cast<const unsigned char *>(&address);
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

} // namespace HostText
