#include "engine/EchoHandleFailure.h"

#include "platform/IcmpPrivilege.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <cerrno>
#include <cstring>

QString echoHandleFailureText(int error, const QString &helperPath)
{
    const QString cause = QString::fromLocal8Bit(std::strerror(error));
    const QString range = QString::fromStdString(platform::IcmpPrivilege::pingGroupRange());
    QString detail;
    // EACCES: a datagram socket outside ping_group_range (or a helper that
    // may not be run); EPERM: a raw socket without CAP_NET_RAW. Only these
    // have a permission as their fix. ENOENT: no helper at its path (no
    // socket call says that).
    if (error == EACCES || error == EPERM)
        detail = formatString(loadString(StringId::MsgEchoSocketNotPermitted), {cause, range, helperPath});
    else if (error == ENOENT)
        detail = formatString(loadString(StringId::MsgProbeHelperMissing), {cause, range, helperPath});
    else
        detail = formatString(loadString(StringId::MsgEchoSocketFailed), {cause});
    return loadString(StringId::MsgEchoHandleFailed) + QStringLiteral("\n\n") + detail;
}

QString echoHandleFailureText(int error, const QString &helperPath, platform::ProbeProtocol protocol)
{
    if (protocol == platform::ProbeProtocol::Icmp)
        return echoHandleFailureText(error, helperPath);
    const QString name = protocol == platform::ProbeProtocol::Udp ? QStringLiteral("UDP") : QStringLiteral("TCP");
    const QString cause = QString::fromLocal8Bit(std::strerror(error));
    // EACCES, EPERM: a security module's refusal; there is no permission
    // of ours to grant.
    const QString detail = error == EACCES || error == EPERM
        ? formatString(loadString(StringId::MsgProbeSocketNotPermitted), {name, cause, name})
        : formatString(loadString(StringId::MsgProbeSocketFailed), {name, cause});
    return loadString(StringId::MsgEchoHandleFailed) + QStringLiteral("\n\n") + detail;
}
