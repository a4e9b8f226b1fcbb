#include "engine/EchoHandleFailure.h"

#include <gtest/gtest.h>

#include <cerrno>

using platform::ProbeProtocol;

namespace {

// What each refusal names as missing, per probe protocol: ICMP a group or
// the helper's capability; UDP and TCP, which need neither, the policy that
// forbids their socket.
TEST(ProbeHandleFailureTest, NamesWhatTheProtocolLacks)
{
    struct Case {
        const char *name;
        ProbeProtocol protocol;
        int error;
        QString names;
        QString neverNames;
    };
    const Case cases[] = {
        {"ICMP, outside ping_group_range", ProbeProtocol::Icmp, EACCES, "ping_group_range", "security policy"},
        {"ICMP, the helper's capability", ProbeProtocol::Icmp, EPERM, "setcap cap_net_raw+p /opt/reruza-probe",
         "security policy"},
        {"UDP, refused by a security module", ProbeProtocol::Udp, EACCES, "allow ReRuza UDP sockets", "setcap"},
        {"TCP, refused by a security module", ProbeProtocol::Tcp, EPERM, "allow ReRuza TCP sockets", "ping_group_range"},
        {"UDP, out of descriptors", ProbeProtocol::Udp, EMFILE, "Linux refused the UDP socket", "security policy"},
    };
    for (const Case &c : cases) {
        const QString text = echoHandleFailureText(c.error, QStringLiteral("/opt/reruza-probe"), c.protocol);
        EXPECT_TRUE(text.contains(c.names)) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(c.neverNames)) << c.name << ": " << text.toStdString();
    }
}

} // namespace
