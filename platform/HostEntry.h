#pragma once

#include "platform/IpAddress.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QtGlobal>

namespace platform {

// The name service's answer about one host: the official (canonical) name,
// the other names that lead to it (CNAME chain or /etc/hosts aliases) and the
// addresses, each list in the order the name service gave it. Names are
// 8-bit text as the name service spells them. The addresses of the family
// the system prefers for the name come first (IPv4 addresses keep their
// order among themselves, as do IPv6 ones).
struct HostEntry {
    QByteArray officialName;
    QList<QByteArray> aliases;
    QList<IpAddress> addresses;

    friend bool operator==(const HostEntry &, const HostEntry &) = default;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::HostEntry)
