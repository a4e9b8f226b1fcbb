#pragma once

#include <QByteArray>
#include <QtGlobal>

// The socket layer's start-up record and the local host's name.
//
// Linux needs no start-up of its socket layer, but the program reports one
// (the "started OK" line, the "About Your Winsock" report) in the shape that
// Windows Sockets 1.1 gives it. The record is filled from the running
// system: the kernel (uname), the C library, the process's file limit.
// Thread-safe.

namespace platform {

struct StartupRecord {
    quint16 version = 0;     // granted version: low byte major, high byte minor
    quint16 highVersion = 0; // highest version this layer offers, same layout
    QByteArray description;  // names the socket layer and the C library; at most 256 bytes
    QByteArray systemStatus; // at most 128 bytes
    quint16 maxSockets = 0;  // descriptors a process may open (RLIMIT_NOFILE, at most 65535)
    quint16 maxDatagram = 0; // largest UDP payload over IPv4
};

// The only version offered: 1.1.
constexpr quint16 SocketLayerVersion = 0x0101;
// 65535 minus the IPv4 (20) and UDP (8) headers.
constexpr quint16 MaxUdpDatagram = 65507;

// Starts the socket layer for `requestedVersion` (low byte major, high byte
// minor) and fills `record`. Returns 0, or SocketError::VersionNotSupported
// for a request below 1.1. A request above 1.1 is granted 1.1.
int startupSocketLayer(quint16 requestedVersion, StartupRecord &record);

// Undoes the start-up: 0 (there is nothing to release on Linux).
int cleanupSocketLayer();

// The local host's name (gethostname) in a buffer of `bufferSize` bytes.
// Returns 0, or SocketError::BadAddress when the name does not fit; `name`
// then holds what fitted.
int localHostName(QByteArray &name, int bufferSize);

} // namespace platform
