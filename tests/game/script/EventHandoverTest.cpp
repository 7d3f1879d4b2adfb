/*
 * Checks the switch between free movement and event mode in both directions: the mode, the actor
 * states, the camera flags and whether platforms stand still. Each test first installs a small
 * flat room, then hands the field over or sets event mode directly, and calls ReturnFromEvent.
 * What that return leads to depends on the room triggers, which can send the game straight into
 * another event.
 */
#include "game/script/EventHandover.h"

#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/BattleModes.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/Mechanisms.h"
#include "game/field/Terrain.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"
#include "support/EventScriptBuilder.h"
#include "support/RoomFileBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class EventHandoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        // The heap is set up after the global reset and before a room is parsed.
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        OV::Test::InstallSfxRecorder();
    }
    // An 8 x 8 flat room.
    void Install() {
        OV::Test::RoomFileSpec spec;
        spec.sections[1] = OV::Test::BuildFlatCollisionGrid(8, 8, 100, 50);
        spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(64, 0));
        // Kept in a member so that the bytes outlive Install, which passes the parser only a span
        // of them.
        file_ = OV::Test::BuildRoomFile(spec);
        std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(file_.data()), file_.size());
        RoomFileHeader header{};
        // A failed assertion leaves only Install; the calling test carries on.
        ASSERT_TRUE(CheckRoomFile(view, "ROOM.MPD", &header));
        ASSERT_EQ(ParseRoomSections(0, view.subspan(header.pairs[kRoomPairData].offset)), 1);
    }
    std::string file_;
};

TEST_F(EventHandoverTest, TheFieldIsHandedToAnEventAndTakenBack) {
    Install();
    // 3 * 512 + 100 = 1636 lies in the fourth eighth of the circle, so flag 175 becomes 3 and the
    // extra 100 is dropped.
    g_FieldCamera.yaw = 3 * 512 + 100;
    g_FieldCamera.distance = kFarDistance;
    // State 0x40 is parked as 16 and comes back as 64, while 0x20 is left alone. 0x80 and 0x41
    // drop to 0 and stay there. Slot 4 was 16 before the event and still comes back as 64, so the
    // return goes by the parked state, not by what the actor had before.
    const struct {
        int32_t slot;
        uint8_t before, during, after;
    } cases[] = {{0, 0x40, 16, 64}, {1, 0x20, 0x20, 0x20}, {2, 0x80, 0, 0}, {3, 0x41, 0, 0}, {4, 0x10, 0x10, 64}};
    for (const auto& c : cases) OV::Test::PlaceTestActor(c.slot).actor->state = c.before;
    GetActor(0)->stance = 1;
    HandFieldToEvent();
    EXPECT_EQ(g_InGameMode, kModeEvent);
    EXPECT_EQ(g_InGameSubMode, 2);
    EXPECT_EQ(GetScriptFlag(172), 1);
    EXPECT_EQ(GetScriptFlag(175), 3);
    EXPECT_EQ(GetScriptFlag(176), 1);
    EXPECT_EQ(g_Platforms.paused, 1);
    for (const auto& c : cases) EXPECT_EQ(GetActor(c.slot)->state, c.during) << c.slot;
    SetFieldOverlayShown(0);  // an event faded the field overlay out
    ReturnFromEvent();
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
    EXPECT_EQ(g_FieldOverlayShown, 1);
    EXPECT_EQ(g_Platforms.paused, 0);
    for (const auto& c : cases) EXPECT_EQ(GetActor(c.slot)->state, c.after) << c.slot;
}

// After an event the room entry or a disc request started, a kind-16 trigger is the next
// event too; after one a mask trigger started, only kind 10 is asked.
TEST_F(EventHandoverTest, AnEventEndsIntoItsKindSixteenFollowUp) {
    Install();
    OV::Test::PlaceTestActor(0);
    const std::vector<uint8_t> program = OV::Test::TriggerProgramBuilder().Entry(16, 5, {}).Build();
    // The same trigger program serves both rounds; only triggerStarted decides whether its kind-16
    // entry is asked.
    for (const uint8_t started : {1, 0}) {
        ASSERT_EQ(InstallRoomTriggers(program, {}, {}, 1), 0);
        g_RoomTriggers.triggerStarted = started;
        g_InGameMode = kModeEvent;
        ReturnFromEvent();
        EXPECT_EQ(g_InGameMode, started ? kModeEvent : kModeFreeMovement) << int(started);
        EXPECT_EQ(GetEventRunState() != kEventIdle, started != 0) << int(started);
        ReleaseRoomTriggers();
        // Clears the event that the first round started, or the second would not begin idle.
        ResetEventInterpreterState();
    }
}

}  // namespace
}  // namespace OV::Game
