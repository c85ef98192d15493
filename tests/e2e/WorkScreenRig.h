#pragma once

#include <gtest/gtest.h>

#include "support/e2e/WorkScreenHarness.h"

#include <string>

namespace tarvisk::testing {

// The work-screen harness as a test fixture: a wait that runs out is a fatal failure of the test, and
// the run stops there.
class WorkScreenRig : public ::testing::Test, public WorkScreenHarness {
protected:
    void TearDown() override { Shutdown(); }
    void OnFailure(const std::string& what) override { FAIL() << what; }
};

}  // namespace tarvisk::testing
