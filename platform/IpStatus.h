#pragma once

#include <cstdint>

// IP status values carried in an echo reply record, numbered from a base of
// 11000: the status texts and the failure rows are keyed on these numbers.
namespace IpStatus {
constexpr std::uint32_t Success = 0;
constexpr std::uint32_t BufferTooSmall = 11001;
constexpr std::uint32_t DestNetUnreachable = 11002;
constexpr std::uint32_t DestHostUnreachable = 11003;
constexpr std::uint32_t DestProtocolUnreachable = 11004;
constexpr std::uint32_t DestPortUnreachable = 11005;
constexpr std::uint32_t NoResources = 11006;
constexpr std::uint32_t BadOption = 11007;
constexpr std::uint32_t HwError = 11008;
constexpr std::uint32_t PacketTooBig = 11009;
constexpr std::uint32_t TimedOut = 11010;
constexpr std::uint32_t BadRequest = 11011;
constexpr std::uint32_t BadRoute = 11012;
constexpr std::uint32_t TtlExpiredTransit = 11013;
constexpr std::uint32_t TtlExpiredReassembly = 11014;
constexpr std::uint32_t ParameterProblem = 11015;
constexpr std::uint32_t SourceQuench = 11016;
constexpr std::uint32_t OptionTooBig = 11017;
constexpr std::uint32_t BadDestination = 11018;
constexpr std::uint32_t AddressDeleted = 11019;
constexpr std::uint32_t SpecMtuChange = 11020;
constexpr std::uint32_t MtuChange = 11021;
constexpr std::uint32_t Unload = 11022;
constexpr std::uint32_t GeneralFailure = 11050;
constexpr std::uint32_t Pending = 11255;

// Our own value, never produced by the network: the wait for a reply was cut
// short by EchoService::interrupt() or closeHandle(). Workers write no
// failure row for it, since nothing timed out.
constexpr std::uint32_t Interrupted = 11999;
} // namespace IpStatus
