#pragma once

#include "engine/ProbeController.h"
#include "output/ResultEventWriter.h"
#include "output/ResultWriter.h"
#include "platform/EchoService.h"
#include "tests/support/EventWait.h"
#include "tests/support/FakeFrame.h"
#include "tests/support/ProbeHelperPath.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ResultLines.h"
#include "tests/support/SocketKindName.h"


#include <memory>

// A probe controller wired to a fake frame, recording sinks and a real echo
// service of one socket kind (the helper: the one of testProbeHelperPath()),
// for tests that run whole operations.
struct ControllerRig {
    explicit ControllerRig(platform::EchoSocketKind kind)
        : echo(std::make_unique<platform::EchoService>(kind, testProbeHelperPath()))
    {
    }

    ~ControllerRig()
    {
        if (controller)
            controller->closeRunningOperations();
    }

    // False when this socket kind cannot be opened here (no root, or a
    // ping_group_range that leaves us out); the reason goes to `why`.
    bool start(std::string *why)
    {
        const int probe = echo->createHandle();
        if (probe == platform::EchoService::InvalidHandle) {
            *why = "this socket kind is not allowed here (errno " + std::to_string(echo->lastError())
                + "): datagram sockets need net.ipv4.ping_group_range, raw ones root, the helper root "
                  "or a copy with cap_net_raw+p in RERUZA_TEST_PROBE_HELPER";
            return false;
        }
        echo->closeHandle(probe);
        controller = std::make_unique<ProbeController>(frame, events, *echo);
        return true;
    }

    bool idle() const { return !controller->state().anyOperation() && !controller->workerAlive(); }

    // Waits (processing events) until no operation runs; bounded.
    bool waitIdle(int limitMs = 60000)
    {
        return waitUntil([this] { return idle(); }, limitMs);
    }

    bool waitStatus(const QString &prefix, int limitMs)
    {
        return waitUntil([&] { return controller->statusText().startsWith(prefix); }, limitMs);
    }

    int indexOf(const QString &fragment) const { return sinks.fragments().indexOf(fragment); }

    FakeFrame frame;
    RecordingSinks sinks;
    ResultWriter writer{sinks, &sinks, &ResultLines::fixedNow};
    ResultEventWriter events{writer};
    std::unique_ptr<platform::EchoService> echo;
    std::unique_ptr<ProbeController> controller;
};
