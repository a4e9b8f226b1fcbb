#pragma once

#include "tests/net/testbed/Topology.h"
#include "tests/support/ControllerRigTest.h"

// Whole operations through the controller inside the namespace testbed:
// skipped outside it (and where the socket kind cannot be opened), every
// probe given up after 1 s, so that a silent hop costs little.
template <typename Param>
class TestbedRunTest : public ControllerRigTest<Param> {
protected:
    using ControllerRigTest<Param>::ControllerRigTest;

    void SetUp() override
    {
        if (!testbed::isActive())
            GTEST_SKIP() << "needs the namespace testbed (run as root through ctest)";
        ControllerRigTest<Param>::SetUp();
        if (this->IsSkipped())
            return;
        this->settings().m_nTimeout = 1;
    }
};
