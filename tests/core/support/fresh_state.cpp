// Every test starts from the core state at load, whatever the tests before it left behind.
#include <gtest/gtest.h>

#include "interface/core_state.hpp"

namespace {

class FreshState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& /*test*/) override { qv::reset_core_state(qv::StatePart::everything); }
};

// Registered before main runs; gtest owns the listener from here on.
const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return true;
}();

}  // namespace
