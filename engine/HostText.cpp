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
    // inet_addr() keeps the classic rules (a.b.c.d, a.b.c, a.b, a, each part
    // decimal, octal or hex) and, like the original conversion, answers the
    // all-ones value both for bad text and for 255.255.255.255.
    const QByteArray bytes = host.toLocal8Bit();
    if (bytes.contains('\0'))
        return NoAddress;
    return quint32(inet_addr(bytes.constData()));
}

QString dottedAddress(quint32 address)
{
    const auto *b = reinterpret_cast<const unsigned char *>(&address);
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

} // namespace HostText
