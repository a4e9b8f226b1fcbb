#include "platform/IcmpPrivilege.h"
#include "ui/CReRuzaApp.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Before any Qt object exists: Qt reads its environment and loads
    // plugins while QApplication is built, and none of that may happen
    // with a capability held. The program carries none (raw sockets are
    // the probe helper's); should it have been started with one all the
    // same (by root, or a copy given one by hand), it goes here. An exec
    // may still gain: the probe helper needs its file capability.
    int error = 0;
    if (!platform::IcmpPrivilege::dropEverything(platform::IcmpPrivilege::LaterExec::MayGainFileCapabilities,
                                                 &error)) {
        std::fprintf(stderr, "reruza: cannot drop its capabilities (%s); not starting\n", std::strerror(error));
        return 1;
    }

    QApplication app(argc, argv);
    CReRuzaApp reruza;
    if (!reruza.InitInstance())
        return 1;
    return app.exec();
}
