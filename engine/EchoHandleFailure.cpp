#include "engine/EchoHandleFailure.h"

#include "platform/IcmpPrivilege.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <cerrno>
#include <cstring>

QString echoHandleFailureText(int error, const QString &programPath)
{
    const QString cause = QString::fromLocal8Bit(std::strerror(error));
    // EACCES: a datagram socket outside ping_group_range; EPERM: a raw
    // socket without CAP_NET_RAW. Only these have a permission as their fix.
    const QString detail = error == EACCES || error == EPERM
        ? formatString(loadString(StringId::MsgEchoSocketNotPermitted),
                       {cause, QString::fromStdString(platform::IcmpPrivilege::pingGroupRange()),
                        programPath})
        : formatString(loadString(StringId::MsgEchoSocketFailed), {cause});
    return loadString(StringId::MsgEchoHandleFailed) + QStringLiteral("\n\n") + detail;
}
