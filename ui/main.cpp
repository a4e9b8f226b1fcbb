#include "platform/IcmpPrivilege.h"
#include "ui/CReRuzaApp.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Before any Qt object exists: Qt reads its environment and loads
    // plugins while QApplication is built, and none of that may happen
    // with a capability held.
    const auto icmp = platform::IcmpPrivilege::settle();
    if (!icmp.dropped) {
        std::fprintf(stderr, "reruza: cannot drop its capabilities (%s); not starting\n",
                     std::strerror(icmp.error));
        return 1;
    }

    QApplication app(argc, argv);
    CReRuzaApp reruza;
    if (!reruza.InitInstance())
        return 1;
    return app.exec();
}
