/*
 * Ticks the script timer by hand, without the game loop, and checks when a countdown reaches zero
 * and what flags, HUD and interpreter then show. The packed start value holds frames in its low
 * byte and seconds above it, and a tick takes off g_FramePacing frames. A timed trigger must be
 * installed for the end of a countdown to request an event.
 */
#include "game/script/ScriptTimer.h"

#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/screens/BattleHud.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"

#include <gtest/gtest.h>

#include <array>

namespace OV::Game {
namespace {

class ScriptTimerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAllGameState(); }
    void TearDown() override { ResetAllGameState(); }
    // The timer's mirror in flags 160-163.
    static std::array<int32_t, 4> Flags() {
        // Hundredths come first, then seconds, so a start from one second reads {0, 1, 0, 0}.
        return {GetScriptFlag(160), GetScriptFlag(161), GetScriptFlag(162), GetScriptFlag(163)};
    }
};

// A room whose one trigger entry fires on the timed kind (16), starting disc event 16.
void InstallTimedTrigger() {
    ResetRoomTriggersState();  // the heap is made afresh: nothing of a last room is kept
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    // An event requested by an earlier case would otherwise end the next case's loop before its
    // first tick.
    g_EventInterpreter.runState = kEventIdle;
    const uint8_t program[] = {4, 0, 0xFF, 0xFF, 0x10, 16, 0, 255};
    InstallRoomTriggers(program, {}, {}, 1);
}

TEST_F(ScriptTimerTest, ACountdownFromOneSecondAsksTheTriggersAtZero) {
    StartScriptTimer(2, 0, 1u << 8);  // 0 frames, 1 second
    EXPECT_EQ(Flags(), (std::array<int32_t, 4>{0, 1, 0, 0}));
    EXPECT_TRUE(IsHudTimerShown());
    InstallTimedTrigger();
    int32_t ticks = 0, started = 0;
    while (started == 0 && ticks < 100) started = TickScriptTimer(), ++ticks;
    EXPECT_EQ(ticks, 30);  // 60 frames at 2 per game frame
    EXPECT_EQ(GetEventRunState(), kEventRequested) << "the timed trigger (kind 16) started its event";
    EXPECT_EQ(g_EventInterpreter.eventNumber, 16);
    EXPECT_EQ(Flags(), (std::array<int32_t, 4>{0, 0, 0, 0}));
    ResetScriptTimer();
    EXPECT_FALSE(IsHudTimerShown());
    EXPECT_EQ(TickScriptTimer(), 0);
}

TEST_F(ScriptTimerTest, FramesThatAreNoMultipleOfTheIntervalStillReachZero) {
    struct Case {
        const char* name;
        uint32_t packed;
        int32_t switchTo4After;  // ticks, or -1
        int32_t ticks;
    };
    // 59 frames: 29 ticks leave 1 and the 30th stops at 0. From 60, one tick leaves 58, then 14
    // ticks of 4 leave 2 and the 15th ends it.
    for (const Case c : {Case{"odd frames", 59, -1, 30}, Case{"switch to 4 at 58", 1u << 8, 1, 1 + 15}}) {
        ResetScriptTimer();
        g_FramePacing = 2;
        InstallTimedTrigger();
        StartScriptTimer(3, 0, c.packed);
        int32_t ticks = 0;
        while (GetEventRunState() == kEventIdle && ticks < 200) {
            if (ticks == c.switchTo4After) {
                EXPECT_EQ(SetFrameInterval(4), 4);
            }
            TickScriptTimer();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.name;
        EXPECT_EQ(g_ScriptTimer.frames, 0) << c.name;
    }
    // An interval of 3 is not taken: 4 stays in force and is what the call returns.
    EXPECT_EQ(SetFrameInterval(3), 4);
    EXPECT_EQ(g_FramePacing, 4);
    EXPECT_EQ(SetFrameInterval(2), 2);
}

TEST_F(ScriptTimerTest, TheHundredthsHoldTwoDigits) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        // 61 - 2 = 59, and 59 of 60 frames is 98.3 hundredths, so 98 or 99 is accepted for every
        // seed.
        StartScriptTimer(2, 0, 61);  // 59 frames after the first tick
        TickScriptTimer();
        ASSERT_EQ(g_ScriptTimer.frames, 59);
        EXPECT_LE(GetScriptFlag(160), 99) << seed;
        EXPECT_GE(GetScriptFlag(160), 98) << seed;
    }
}

}  // namespace
}  // namespace OV::Game
