/*
 * Drives target selection from the start of an action to its commit or cancel. A test places
 * actors, fills the category tables and action 60, then calls BeginCombatAction, which gathers the
 * candidates and picks the sub-mode: 1 for a single choice, 2 for the area cursor, 3 for a group,
 * 4 for committed. The tables must therefore be ready before that call. Frames with pad input then
 * move the selection on. The state is global, so tests that lend their own storage to a global
 * table take it out again at the end.
 */
#include "game/combat/Targeting.h"

#include "game/ai/AiRecords.h"
#include "game/base/PadBits.h"
#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/MenuStatus.h"
#include "game/base/Pads.h"
#include "game/combat/ActionCycle.h"
#include "game/combat/TargetPages.h"
#include "game/combat/TargetSphere.h"
#include "game/field/Actors.h"
#include "game/field/Mechanisms.h"
#include "game/session/GameServices.h"
#include "game/session/InGameModes.h"
#include "support/CombatBuilder.h"
#include "support/LogCapture.h"

#include "game/base/RoomData.h"
#include "support/RoomSectionBuilder.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class TargetingTest : public ::testing::Test {
protected:

    // The sides the test categories take: the player and hostile actors.
    static constexpr uint8_t kSides = kActorKindPlayer | kActorKindHostile;

    // An actor standing at (x, z) with a body joint and limbs tagged 0..5 around it: the
    // player in slot 0, hostile actors elsewhere unless told otherwise.
    ActorStats& Place(int slot, int16_t x, int16_t z, uint16_t kind = 0) {
        ActorStats& s = build.AddActor(slot, 100, x, z);
        // The body joint has tag -1 and is no target part. The joints with ids 10 and 11 carry
        // tags 0 and 1, which gives each placed actor two parts when a category targets body
        // parts.
        OV::Test::GiveTestActorJoints(*g_ActorModelTable[slot], {{x, -50, z, 1, -1},
                                                                 {x, -60, z, 10, 0},
                                                                 {static_cast<int16_t>(x + 10), -40, z, 11, 1}});
        // A kind of 0 means "choose by slot", so an actor of kind 0 cannot be asked for here.
        build.ActorAt(slot).kind = kind != 0 ? kind : slot == 0 ? kActorKindPlayer : kActorKindHostile;
        return s;
    }
    // Action 60 of category c with a sphere range of `range` bytes (x 32 units).
    void Action(uint32_t category, uint8_t range = 8) {
        ActionRecord& r = build.Action(60, 0, 0, category);
        // The fourth byte is the shape kind, 1 for an ellipsoid. The default of 8 reaches 8 x 32 =
        // 256 units, which the distances between placed actors are measured against.
        r.rangeShape = {range, range, range, 1};
        // Packed from the low byte up as radius x, y and z, with the kind in the top byte.
        r.areaShape = 0x01020202;  // an ellipsoid of 64 units
    }
    static void Pads(uint32_t pressed, uint32_t held = 0) {
        // A press also counts as a repeat and as held, so code reading any of the three fields
        // sees it.
        g_Pads.pressed = pressed;
        g_Pads.repeat = pressed;
        g_Pads.held = held | pressed;
    }
    // One action-mode frame: the phase and the display's own step.
    static void Frame(uint32_t pressed = 0, uint32_t held = 0) {
        // The pads are set before the phase runs and cleared after it, so a press lasts one frame.
        // A test that holds a button must pass it again on each frame.
        Pads(pressed, held);
        RunActionPhase();
        // The phase may have freed the display just before this, and an AI attacker never has one,
        // so this call has to accept a null g_TargetSphere.
        UpdateTargetingSphere();
        Pads(0);
    }
    static int Run(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
        return frames;
    }
    OV::Test::CombatBuilder build;
};

TEST_F(TargetingTest, CategoriesChooseTheirSetUp) {
    struct Case {
        const char* name;
        uint8_t choose, area;
        int32_t subMode;
    };
    const Case cases[] = {
        {"choose in range and area: the area cursor", 1, 1, 2},
        {"choose in range: single choice", 1, 0, 1},
        {"area only: the group in range", 0, 1, 3},
        {"neither: committed at once", 0, 0, 4},
    };
    for (const Case& c : cases) {
        // Each case starts over, since the display and sub-mode left by the one before would blur
        // the checks below.
        ResetAllGameState();
        Place(0, 1000, 1000);
        Place(1, 1100, 1000);
        g_TargetCategoryTables = {};
        g_TargetCategoryTables.chooseInRange[2] = c.choose;
        g_CategoryReactionTable[2] = c.area;
        g_TargetCategoryTables.sideMask[2] = kSides;
        Action(2);
        BeginCombatAction(0, 60);
        EXPECT_EQ(g_InGameMode, kModeAction) << c.name;
        EXPECT_EQ(g_InGameSubMode, c.subMode) << c.name;
        EXPECT_EQ(g_TargetSphere != nullptr, c.subMode != 4) << c.name << ": the display lives while the player chooses";
    }
}

TEST_F(TargetingTest, EligibilityByStateSideAndSelf) {
    // The range is 256 units. Actor 2 is 900 away, while actors 3, 4 and 5 stand within about 100,
    // so those three are left out for their state or side and not for distance.
    Place(0, 1000, 1000);
    Place(1, 1100, 1000);               // eligible, in range
    Place(2, 1900, 1000);               // out of range
    Place(3, 1000, 1100);               // hidden
    g_ActorModelTable[3]->display |= 1;
    Place(4, 1050, 1050, kActorKindHostile | kActorKindPausedBit);  // paused: never a target
    Place(5, 950, 1000, kActorKindPeaceful);  // a side the category does not take
    g_TargetCategoryTables.chooseInRange[1] = 1;
    g_TargetCategoryTables.sideMask[1] = kSides;
    Action(1);
    BeginCombatAction(0, 60);
    ASSERT_EQ(g_ActionState->targetEntryCount, 1);
    EXPECT_EQ(g_ActionState->entries[0].targetId, 1);
    EXPECT_EQ(g_ActionState->entries[0].part, 255) << "a whole actor";
    EXPECT_EQ(g_ActionState->entries[0].nameIndex, 16);

    g_TargetCategoryTables.selfAllowed[1] = 1;
    // Gathering again replaces the list: the count becomes 2, not 1 + 2. Entries follow slot
    // order, which puts the player first.
    SetUpTargeting(60);
    ASSERT_EQ(g_ActionState->targetEntryCount, 2);
    EXPECT_EQ(g_ActionState->entries[0].targetId, 0) << "self allowed";

    g_TargetCategoryTables.bodyParts[1] = 1;
    SetUpTargeting(60);
    // Parts take the place of the whole-actor entries: 2 actors x 2 tagged joints = 4. Entries 0
    // and 1 belong to the player, 2 and 3 to actor 1.
    ASSERT_EQ(g_ActionState->targetEntryCount, 4) << "two tagged limbs each";
    EXPECT_EQ(g_ActionState->entries[2].targetId, 1);
    EXPECT_EQ(g_ActionState->entries[2].part, 0);
    EXPECT_EQ(g_ActionState->entries[2].nameIndex, 10) << "the joint's id names the part";
}

TEST_F(TargetingTest, ThePlayerChoosesThroughTheWindow) {
    Place(0, 1000, 1000);
    Place(1, 1100, 1000);
    Place(2, 900, 1000);
    g_TargetCategoryTables.chooseInRange[1] = 1;
    g_TargetCategoryTables.sideMask[1] = kSides;
    Action(1);
    BeginCombatAction(0, 60);
    ASSERT_EQ(g_InGameSubMode, 1);
    Run(6);  // rows built, labels settled
    // Entry 0 is actor 1 and entry 1 is actor 2. Down moves to entry 1, circle confirms it, and
    // one more frame lets the commit go through.
    Frame(kPadDown);
    Frame(kPadCircle);
    Frame();
    EXPECT_EQ(g_ActionState->targetCursor, 1);
    EXPECT_EQ(g_InGameSubMode, 4) << "committed";
    EXPECT_EQ(g_TargetSphere, nullptr) << "the display is freed on commit";
    const ActionSlot& slot = CurrentRingSlot(*g_ActionState);
    ASSERT_EQ(slot.targetCount, 1);
    // The ring stores the actor's slot, 2, and not the entry index, 1.
    EXPECT_EQ(slot.targets[0].actorSlot, 2) << "the second entry, resolved into the ring";
}

TEST_F(TargetingTest, AnEmptyWindowShowsNoTargetAndAnyButtonCancels) {
    Place(0, 1000, 1000);
    g_TargetCategoryTables.chooseInRange[1] = 1;
    g_TargetCategoryTables.sideMask[1] = kSides;
    Action(1);
    BeginCombatAction(0, 60);
    // The player is the sole actor and the category does not allow self, so nothing qualifies.
    ASSERT_EQ(g_ActionState->targetEntryCount, 0);
    EXPECT_EQ(g_TargetSphere->cursor, 255) << "an empty page has no cursor";
    Run(3);
    EXPECT_EQ(g_InGameMode, kModeAction) << "waits for a button";
    // Circle confirms when there are entries; on an empty page it cancels like any other button.
    Frame(kPadCircle);
    Run(3);
    EXPECT_EQ(g_InGameMode, kModeCommandMenu) << "cancelled back to the command menu";
}

TEST_F(TargetingTest, AnEnemysCancelEndsTheActionAndDelaysItsNextOne) {
    Place(0, 1000, 1000);
    Place(4, 1100, 1000);
    AiActorState ai{};
    // The cooldown is written through this pointer. It refers to a local, so it is cleared before
    // the test returns.
    g_AiStateTable[4] = &ai;
    Action(1);
    BeginCombatAction(4, 60);
    // 255 is the cursor value for "no target", which BeginAction treats as a cancel.
    g_ActionState->targetCursor = 255;
    BeginAction(1);
    EXPECT_EQ(ai.actionCooldown, 30) << "the enemy's reaction delay";
    EXPECT_EQ(g_InGameSubMode, 11) << "the action ends";
    g_AiStateTable[4] = nullptr;
}

TEST_F(TargetingTest, TheAreaCursorListsTenSlotsAndACancelledListReturnsToIt) {
    Place(0, 1000, 1000);
    // Both candidates stand exactly where the player does, so distance cannot explain why slot 12
    // is missing from the list.
    Place(3, 1000, 1000);
    Place(12, 1000, 1000);  // beyond the ten slots the area cursor lists
    g_TargetCategoryTables.chooseInRange[1] = 1;
    g_CategoryReactionTable[1] = 1;
    g_TargetCategoryTables.sideMask[1] = kSides;
    Action(1);
    BeginCombatAction(0, 60);
    ASSERT_EQ(g_InGameSubMode, 2);
    ASSERT_EQ(g_ActionState->targetEntryCount, 1);
    EXPECT_EQ(g_ActionState->entries[0].targetId, 3);
    // The opening counter starts at 15, so fewer frames would still report the opening state, 0.
    Run(15);  // the display opens
    EXPECT_EQ(GetTargetingSphereState(), 1) << "open, choosing the height";
    // The first circle fixes the height and moves on to the position; the second fixes the
    // position and leads to the list.
    Frame(kPadCircle);
    EXPECT_EQ(g_TargetSphere->stage, 1);
    EXPECT_EQ(GetTargetingSphereState(), 2);
    Frame(kPadCircle);
    Frame();
    EXPECT_EQ(g_InGameSubMode, 3) << "the list of the area";
    Run(4);
    Frame(kPadCross);
    Run(3);
    EXPECT_EQ(g_InGameSubMode, 2) << "back to the area cursor";
    EXPECT_NE(g_TargetSphere, nullptr) << "with the display kept";
}

// A group in range (no choice to go back to): cancelling its list returns to the command menu.
TEST_F(TargetingTest, ACancelledGroupListReturnsToTheCommandMenu) {
    Place(0, 1000, 1000);
    Place(3, 1000, 1000);
    // With chooseInRange left at 0, the area flag alone leads straight to sub-mode 3.
    g_CategoryReactionTable[1] = 1;
    g_TargetCategoryTables.sideMask[1] = kSides;
    Action(1);
    BeginCombatAction(0, 60);
    ASSERT_EQ(g_InGameSubMode, 3);
    Run(4);
    Frame(kPadCross);
    // Stops as soon as the action mode is left, so the action phase does not run on inside the
    // menu; the bound of 5 ends the loop if the cancel never arrives.
    for (int i = 0; i < 5 && g_InGameMode == kModeAction; ++i) Frame();
    EXPECT_EQ(g_InGameMode, kModeCommandMenu);
    EXPECT_EQ(g_InGameSubMode, 1);
    EXPECT_EQ(g_MenuStatusBlock.status, 1) << "the command menu runs again";
    EXPECT_EQ(g_ActionState->slots[0].action, 0);
}

TEST_F(TargetingTest, TheCursorHeightIsClampedAndTheRimHoldsIt) {
    Place(0, 1000, 1000);
    g_TargetCategoryTables.chooseInRange[1] = 1;
    g_CategoryReactionTable[1] = 1;
    g_TargetCategoryTables.sideMask[1] = kSides;
    Action(1, 4);
    // Set before the action begins, because the display takes its centre from the attacker at that
    // point.
    g_ActorModelTable[0]->y = -400;  // standing 400 above the zero plane (heights point down)
    BeginCombatAction(0, 60);
    Run(15);
    // Forty frames are meant to overrun the limit, so the value checked is the clamp itself:
    // radius 4 x 32 = 128.
    for (int i = 0; i < 40; ++i) Frame(0, kPadUp);
    EXPECT_EQ(g_TargetSphere->offsetHeight, -128) << "radius y x 32 upward";
    for (int i = 0; i < 40; ++i) Frame(0, kPadDown);
    EXPECT_EQ(g_TargetSphere->offsetHeight, 128) << "an ellipsoid reaches as far down";
    g_TargetSphere->first.y = -100;  // nearer the plane: the point stays two units above it
    Frame(0, kPadDown);
    // The plane now limits the height before the radius does: -100 + 98 = -2, where the full 128
    // would put the point below the plane.
    EXPECT_EQ(g_TargetSphere->offsetHeight, 98);
    EXPECT_EQ(g_ActionState->cursorPoint.y, -2);
    g_TargetSphere->first.y = -400;
    Frame(kPadCircle);
    for (int i = 0; i < 200; ++i) Frame(0, kPadRight);
    const int64_t x = g_TargetSphere->offsetX, z = g_TargetSphere->offsetZ;
    // Squared lengths avoid a root. The two bounds together check that the cursor neither passes
    // the rim nor stops well short of it.
    EXPECT_LE(x * x + z * z, 4100 * 4100) << "kept on the rim";
    EXPECT_GT(x * x + z * z, 4000 * 4000);
}

TEST_F(TargetingTest, AnAiAttackerTakesAllOfItsGroup) {
    Place(0, 1000, 1000);
    Place(1, 1100, 1000);
    Place(2, 1000, 1100);
    g_CategoryReactionTable[1] = 1;
    // The mask takes hostile actors too, so actor 2 is a target although it is on the attacker's
    // side.
    g_TargetCategoryTables.sideMask[1] = kSides;
    g_TargetCategoryTables.selfAllowed[1] = 0;
    Action(1);
    BeginCombatAction(1, 60);
    EXPECT_EQ(g_TargetSphere, nullptr) << "no display for the AI";
    ASSERT_EQ(g_InGameSubMode, 3);
    // No button is pressed: one frame is enough for an AI attacker to accept the whole list.
    Frame();
    EXPECT_EQ(g_ActionState->targetCursor, 0);
    EXPECT_EQ(g_InGameSubMode, 4);
    EXPECT_EQ(CurrentRingSlot(*g_ActionState).targetCount, 2) << "the player and actor 2";
}

TEST_F(TargetingTest, ContainersBecomeCandidatesUpToTheEntryCapacity) {
    Place(0, 1000, 1000);
    // More records than the list can hold. Index 255 has to stay free because a cursor of 255
    // means no target.
    std::vector<RoomContainerRecord> containers(300);
    for (RoomContainerRecord& c : containers) {
        c = {};
        c.tileX = 8;
        c.tileZ = 7;
        c.lockKind = 2;  // sealed
    }
    containers[1].busy = 64;  // not a candidate
    g_RoomSections.sections[18] = reinterpret_cast<uint8_t*>(containers.data());
    g_RoomSections.lengths[18] = static_cast<uint32_t>(containers.size() * sizeof(RoomContainerRecord));
    g_TargetCategoryTables.chooseInRange[1] = 1;
    // This bit admits containers and no actor side, so the entries checked below come from the
    // records alone.
    g_TargetCategoryTables.sideMask[1] = 0x80;
    Action(1, 16);
    // Must exist before the action begins, since the overflow warning is logged while the entries
    // are gathered.
    OV::Test::LogCapture log;
    BeginCombatAction(0, 60);
    ASSERT_EQ(g_ActionState->targetEntryCount, 255) << "entry indices stay below 255";
    const TargetEntry& e = g_ActionState->entries[1];
    // A container's id is 0x20 plus its record index. Entry 0 is container 0, and with container 1
    // busy, entry 1 is container 2.
    EXPECT_EQ(e.targetId, 0x20 + 2) << "container 1 was skipped";
    EXPECT_EQ(e.part, 16);
    EXPECT_EQ(e.x, 8 * 128 + 64);
    EXPECT_EQ(e.previewCategory, 10);
    EXPECT_GT(e.previewChance, 0) << "a sealed container shows a chance";
    EXPECT_FALSE(log.Messages(Core::LogLevel::Warn, "targeting").empty());
    // The section points into the local vector, so it is taken out before that storage goes.
    g_RoomSections.sections[18] = nullptr;
    g_RoomSections.lengths[18] = 0;
}

TEST_F(TargetingTest, AnAiAttackerTakesTheTargetItAimedAt) {
    Place(0, 1000, 1000);
    Place(1, 1100, 1000);
    Place(2, 900, 1000);
    g_TargetCategoryTables.chooseInRange[1] = 1;
    g_TargetCategoryTables.bodyParts[1] = 1;
    g_TargetCategoryTables.sideMask[1] = kSides;
    g_TargetCategoryTables.selfAllowed[1] = 0;
    Action(1);
    // The first value is the target's slot and the third its part.
    build.ActorAt(1).aim = {0, 0, 1, 0, 0, 0, 0, 0};  // the player's limb 1
    BeginCombatAction(1, 60);
    ASSERT_EQ(g_ActionState->targetEntryCount, 4);
    EXPECT_EQ(g_ActionState->entries[g_ActionState->targetCursor].targetId, 0);
    EXPECT_EQ(g_ActionState->entries[g_ActionState->targetCursor].part, 1);
    build.ActorAt(1).aim = {2, 0, 5, 0, 0, 0, 0, 0};  // a limb actor 2 does not have
    BeginCombatAction(1, 60);
    // The entries are the player's parts at 0 and 1, then actor 2's at 2 and 3. Part 5 matches
    // none, so the cursor falls back to index 3 and stays on the aimed actor.
    EXPECT_EQ(g_ActionState->targetCursor, 3) << "the last entry of that target";
}

TEST_F(TargetingTest, GatheredCommandsTargetPlatforms) {
    Place(0, 1000, 1000);
    // The room section keeps a raw pointer to these bytes, so they have to outlive the calls that
    // read it.
    static std::vector<uint8_t> platforms;
    platforms = OV::Test::BuildPlatformSection({{100, -20, 300}, {500, -40, 700}});
    g_RoomSections.sections[17] = platforms.data();
    g_RoomSections.lengths[17] = static_cast<uint32_t>(platforms.size());
    build.Action(79);
    BeginCombatAction(0, 79);  // neither choice nor area: gathered at once
    const ActionSlot& command = g_ActionState->slots[0];
    ASSERT_EQ(command.targetCount, 2);
    // Kind 5 marks a platform. Targets follow the order of the records, so target 1 is the
    // platform at x 500.
    EXPECT_EQ(command.targets[1].targetKind, 5u);
    const ResultPosition p = GetResultPosition(command.targets[1]);
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.mark, 64);
    g_RoomSections.sections[17] = nullptr;
    g_RoomSections.lengths[17] = 0;
}

TEST_F(TargetingTest, ACursorBeyondTheEntriesIsACancel) {
    Place(0, 1000, 1000);
    Place(1, 1100, 1000);
    BeginCombatAction(1, 60);
    g_ActionState->targetEntryCount = 1;
    // Index 7 lies past the single entry, so taking it must leave the slot without targets instead
    // of reading an entry that was not gathered.
    g_ActionState->targetCursor = 7;
    TakeTargetUnderCursor();
    EXPECT_EQ(g_ActionState->slots[0].targetCount, 0);
}

TEST_F(TargetingTest, ReachTestsFollowTheShapeFormulas) {
    struct Case {
        const char* name;
        std::array<uint8_t, 4> shape;
        int32_t reach;
    };
    // The last byte holds the kind in its low three bits and the tilt above them, where 8 is a
    // quarter turn. The prism with y radius 3 then reaches 3 x 32 x sin(90°) = 96, and level it
    // reaches 0.
    const Case cases[] = {
        {"ellipsoid: radius z, level", {1, 2, 4, 1}, 128},
        {"prism: radius y by the sine of the tilt", {1, 3, 9, 6 | (8 << 3)}, 96},
        {"prism, level: no reach", {1, 3, 9, 6}, 0},
        {"cone tilted a quarter: no reach", {1, 2, 4, 4 | (8 << 3)}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ComputeShapeReach(c.shape.data()), c.reach) << c.name;

    ActionRecord& r = build.Action(60);
    r.areaShape = 0x01040202;  // radius z 4: 128 units
    r.reachFlags = 0x80;
    // With this flag the reach counts when it is below the limit: 4 x 32 = 128 passes under 200
    // but gives 0 against 100.
    EXPECT_EQ(GetActionReach(60, 200), 128);
    EXPECT_EQ(GetActionReach(60, 100), 0) << "not below the limit";
    r.reachFlags = 0x2000;
    // The limit is ignored under this flag; even 0 does not suppress the reach.
    EXPECT_EQ(GetActionReach(60, 0), 2 * 32) << "fixed: byte 9 x 32";
    r.reachFlags = 0;
    EXPECT_EQ(GetActionReach(60, 200), 0);

    build.AddActor(1);
    r.rangeShape = {4, 4, 4, 1};
    // 4 x 32 = 128, less 32, leaves 96. The radius of 1 below keeps its full 32.
    EXPECT_EQ(GetActionReachSquared(1, 60), 96 * 96) << "c at or above 0x21000 loses 32";
    r.rangeShape = {1, 1, 1, 1};
    EXPECT_EQ(GetActionReachSquared(1, 60), 32 * 32);
}

TEST_F(TargetingTest, TheFootprintOutsideTheRoomHasNoFloorAndBrokenDrawingStops) {
    Place(0, 1000, 1000);
    BuildTargetSphereDisplay();
    TargetShape centre{};
    centre.x = 1000;
    centre.z = 1000;
    // Each call fills one row of nine tile words, so nine calls are needed before the whole grid
    // can be checked.
    for (int row = 0; row < 9; ++row) DrawTargetSphereTerrain(centre, row);
    for (uint32_t w : g_TargetSphere->tileWords) EXPECT_EQ(w, 0x10000u);
    EXPECT_EQ(g_TargetSphere->edgeOrders[0][0], 0x00);
    EXPECT_EQ(g_TargetSphere->edgeOrders[0][1], 0x01);
    // Each tile of the row adds two entries, so tile 8 ends at index 8 x 2 + 1 = 17.
    EXPECT_EQ(g_TargetSphere->edgeOrders[0][17], 0x09) << "(08,09) closes the first row";
    // The death test runs the call in a child process, so the abort does not end this one.
    EXPECT_DEATH(DrawSphereTerrain(nullptr, nullptr, 4096), "requires initialized targeting state");
}

}  // namespace
}  // namespace OV::Game
