#include "game/base/FrameWait.h"

#include "game/base/FileLoad.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/session/GameServices.h"
#include "support/HostTestSupport.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class FrameWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
    }
    void TearDown() override {
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
    }
};

TEST_F(FrameWaitTest, ServicesLoadsAndCountsPlayTime) {
    // A queued slot whose wait has run out starts its read at the next service.
    g_TestSeams.discReadFailure = [](const std::string&) {};  // no data folder: the read fails quietly
    uint8_t buffer[2048];
    FileLoadSlot* slot = ClaimFileLoadSlot({10, 2048});
    QueueFileLoad(slot, buffer);
    PlayTimeClock& clock = g_PlayTime;
    clock = {58, 59, 59, 98};
    EXPECT_EQ(WaitFrame(0), 0);
    EXPECT_NE(slot->state, kFileLoadQueued);
    EXPECT_EQ(clock.frames, 0);
    EXPECT_EQ(clock.seconds, 0);
    EXPECT_EQ(clock.minutes, 0);
    EXPECT_EQ(clock.hours, 99);

    clock = {58, 59, 59, 99};
    WaitFrame(0);
    EXPECT_EQ(clock.hours, 100);
    EXPECT_EQ(clock.frames + clock.seconds + clock.minutes, 0);
    WaitFrame(0);
    EXPECT_EQ(clock.frames, 0);  // stopped at 100 hours

    g_FramePacing = 4;
    clock = {57, 10, 0, 0};
    WaitFrame(0);
    EXPECT_EQ(clock.frames, 0);  // the excess frame is dropped
    EXPECT_EQ(clock.seconds, 11);
}

}  // namespace
}  // namespace OV::Game
