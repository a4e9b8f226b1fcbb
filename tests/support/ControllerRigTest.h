#pragma once

#include "tests/support/ControllerRig.h"

#include <gtest/gtest.h>

#include <string>

// A parameterised fixture around a ControllerRig of one socket kind: SetUp()
// skips the test where that kind cannot be opened here, and otherwise
// leaves `controller` pointing at the rig's controller.
template <typename Param>
class ControllerRigTest : public ::testing::TestWithParam<Param> {
protected:
    explicit ControllerRigTest(platform::EchoSocketKind kind) : rig(kind) {}

    void SetUp() override
    {
        std::string why;
        if (!rig.start(&why))
            GTEST_SKIP() << why;
        controller = rig.controller.get();
    }

    ProbeSettings &settings() { return controller->settings(); }

    ControllerRig rig;
    ProbeController *controller = nullptr;
};
