#pragma once

// Socket error codes the platform layer reports, numbered as Windows Sockets
// numbers them so that one table of texts (WinsockErrorText) serves every
// failure line of the program.
namespace platform::SocketError {

constexpr int None = 0;
constexpr int BadAddress = 10014;        // WSAEFAULT: a buffer too small for the answer
constexpr int InvalidArgument = 10022;   // WSAEINVAL: e.g. a handle that is not pending
constexpr int WouldBlock = 10035;        // WSAEWOULDBLOCK: a request that cannot be scheduled
constexpr int NoBufferSpace = 10055;     // WSAENOBUFS
constexpr int NetworkDown = 10050;       // WSAENETDOWN
constexpr int VersionNotSupported = 10092; // WSAVERNOTSUPPORTED

// Name service answers (the resolver's h_errno values, in the same order).
constexpr int HostNotFound = 11001;  // WSAHOST_NOT_FOUND: no such name (NXDOMAIN)
constexpr int TryAgain = 11002;      // WSATRY_AGAIN: server failure or no answer in time
constexpr int NoRecovery = 11003;    // WSANO_RECOVERY: refused, malformed, local failure
constexpr int NoData = 11004;        // WSANO_DATA: the name exists without an IPv4 address

} // namespace platform::SocketError
