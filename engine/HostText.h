#pragma once

#include "platform/IpAddress.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Host box text rules and address conversions shared by the commands and
// the workers.
namespace HostText {

// All ones: what the address conversion returns for a text that is not a
// dotted address (and for "255.255.255.255" itself).
constexpr quint32 NoAddress = 0xFFFFFFFFu;

// Longest host text accepted; 100 characters or more is refused.
constexpr int MaxHostLength = 99;

// White space removed from the end, then from the start; then every
// "http://" deleted, case-sensitively, left to right.
QString NormalizeHostText(const QString &text);

// A text that is one dotted-quad IPv4 address and nothing else (inet_pton's
// strict form: four decimal parts) to an address in network byte order;
// NoAddress otherwise, so "10.0.0.1 foo" or "127.1" are names.
// "255.255.255.255" is NoAddress too and is looked up as a name.
quint32 parseDottedAddress(const QString &host);

// A text that is one address and nothing else: a dotted quad as
// parseDottedAddress() reads it, or an IPv6 address with or without
// brackets and zone (IpAddress::parse). Nothing for a name, so
// "255.255.255.255" is looked up as a name here too.
std::optional<platform::IpAddress> parseAddress(const QString &host);

// Address in network byte order as a dotted quad.
QString dottedAddress(quint32 address);

} // namespace HostText
