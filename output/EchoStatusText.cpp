/*
 * Picks the string for a failed echo: the don't-fragment hint first, then a generic reason for
 * unlisted numbers, else the status's own text.
 */
#include "output/EchoStatusText.h"

#include "platform/IpStatus.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <array>
#include <algorithm>

namespace {
// IP status texts are stored under 30000 + (status - 11000).
constexpr int IpStatusTextBase = StringId::IpStatusBufferTooSmall - 1;

constexpr std::array<quint32, 24> KnownStatuses{
    11001, 11002, 11003, 11004, 11005, 11006, 11007, 11008, 11009, 11010, 11011, 11012,
    11013, 11014, 11015, 11016, 11017, 11018, 11019, 11020, 11021, 11022, 11050, 11255};
} // namespace

QString EchoStatusText(quint32 status, bool dontFragment)
{
    if (status == IpStatus::Success && dontFragment)
        return loadString(StringId::EchoDontFragmentHint);
    if (std::find(KnownStatuses.begin(), KnownStatuses.end(), status) == KnownStatuses.end())
        return loadString(StringId::EchoUnknownReason);
    // Status 11010 loads string 30010. The list check above keeps smaller numbers out, which would
    // wrap in this unsigned subtraction.
    return loadString(IpStatusTextBase + int(status - 11000));
}
