#include "support/StateReset.h"

#include "core/LogState.h"

#include <gtest/gtest.h>

namespace OV::Test {
namespace {

class StateResetListener : public ::testing::EmptyTestEventListener {
public:
    explicit StateResetListener(ProgramReset programReset) : programReset_(programReset) {}

    // Runs before the fixture is constructed, so that its SetUp sees the start-up state.
    void OnTestStart(const ::testing::TestInfo&) override {
        Core::ResetLogState();
        if (programReset_) programReset_();
    }

private:
    ProgramReset programReset_;
};

}  // namespace

void InstallStateResetListener(ProgramReset programReset) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateResetListener(programReset));
}

}  // namespace OV::Test
