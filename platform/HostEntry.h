#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QtGlobal>

namespace platform {

// The name service's answer about one host: the official (canonical) name,
// the other names that lead to it (CNAME chain or /etc/hosts aliases) and the
// IPv4 addresses, each list in the order the name service gave it. Names are
// 8-bit text as the name service spells them; addresses are in network byte
// order.
struct HostEntry {
    QByteArray officialName;
    QList<QByteArray> aliases;
    QList<quint32> addresses;

    friend bool operator==(const HostEntry &, const HostEntry &) = default;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::HostEntry)
