/*
 * Drives room switches, moving platforms, platform shadows and the loot queue through the global
 * game state they share, one frame at a time. Tests place hand-built room sections in the section
 * table, call the functions that step or draw, and then read back records, flags, recorded sound
 * effects and packet bytes. Motion depends on call counts, so the number of steps in each loop is
 * part of what is checked. The section table holds raw pointers, so the buffers behind it have to
 * outlive the calls that read them.
 */
#include "game/field/Mechanisms.h"

#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ViewContext.h"
#include "game/field/FieldCamera.h"
#include "game/field/Locomotion.h"
#include "game/field/MeshMotions.h"
#include "game/field/Terrain.h"
#include "game/menu/LootScreen.h"
#include "game/session/GameServices.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Game {
namespace {

class MechanismsTest : public ::testing::Test {
protected:
    // The global state is cleared first, so that the heap, the sound recorder and the frame pacing
    // set afterwards are not wiped again.
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        OV::Test::InstallSfxRecorder();
        g_FramePacing = 2;
    }
    // Moving the vector keeps its storage, and the member then owns it for the rest of the test. A
    // second call replaces the section and leaves pointers into the earlier one dangling.
    void UsePlatforms(std::vector<uint8_t> bytes) {
        platforms_ = std::move(bytes);
        g_RoomSections.sections[17] = platforms_.data();
        g_RoomSections.lengths[17] = static_cast<uint32_t>(platforms_.size());
    }
    std::vector<uint8_t> platforms_;
};

TEST_F(MechanismsTest, ASwitchInStateZeroTogglesTwentyFramesLater) {
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildFlatCollisionGrid(4, 4, 100, 50);
    spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(16, 0));
    // The view below only borrows these bytes, so the string stays in scope until the test ends.
    const std::string file = OV::Test::BuildRoomFile(spec);
    std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    RoomFileHeader header{};
    ASSERT_TRUE(CheckRoomFile(view, "ROOM.MPD", &header));
    ASSERT_EQ(ParseRoomSections(0, view.subspan(header.pairs[kRoomPairData].offset)), 1);
    RoomContainerRecord lever{};
    lever.tileX = 1, lever.tileZ = 2;
    ToggleRoomSwitch(&lever);
    EXPECT_EQ(lever.busy, 1);
    ToggleRoomSwitch(&lever);  // busy: nothing
    // Nineteen steps leave the switch as it was; the single step after them is the twentieth and
    // flips it.
    for (int frame = 1; frame < 20; ++frame) StepDelayedActions();
    EXPECT_EQ(lever.switchState, 0) << "not before 20 frames";
    StepDelayedActions();
    EXPECT_EQ(lever.switchState, 1);
    EXPECT_EQ(lever.busy, 0);
    // One pair of effects, although the toggle was called twice: the call made while busy played
    // nothing.
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{59, 60}));
    // All tile words started at 0, so these shape bits on the lever's own tile come from the
    // toggle.
    EXPECT_EQ(GetTileWordValue(1, 2, 0) & kTileShapeMask, 0x1400u);
    EXPECT_EQ(g_DelayedActions.used, 0);
    // In state 1 it toggles back at once.
    OV::Test::g_RecordedSfx.clear();
    ToggleRoomSwitch(&lever);
    EXPECT_EQ(lever.switchState, 0);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{61, 62}));
    EXPECT_EQ(GetTileWordValue(1, 2, 0) & kTileShapeMask, 0u);
}

TEST_F(MechanismsTest, APlatformWaitsMovesAndArrives) {
    std::vector<uint8_t> bytes = OV::Test::BuildPlatformSection({{64, 0, 64}});
    auto* p = reinterpret_cast<MovingPlatform*>(bytes.data());
    p->positions[0].wait = 3;
    // Coordinates are fixed point with 4096 to the unit. The way from z 64 to z 164 at 10 units a
    // frame takes 10 frames, after the 3 frames of waiting at position 0.
    p->positions[1] = {64 * 4096, 0, 164 * 4096, 0, 0};
    p->moves[0] = {0, 0, 10 * 4096, 10};
    p->motion |= 1u << 8;  // asked for position 1
    p->control = 1;        // drawn by mesh group 1
    UsePlatforms(std::move(bytes));
    // The section table points into this local vector, and every later step may write to the group
    // inside it, so it lives as long as the test.
    std::vector<uint8_t> mesh = OV::Test::BuildMeshSection({{}, {}});
    g_RoomSections.sections[0] = mesh.data();
    g_RoomSections.lengths[0] = static_cast<uint32_t>(mesh.size());
    auto* object = reinterpret_cast<RoomMeshGroup*>(GetRoomMeshGroup(1));
    object->flags |= 0x100;  // hidden until the platform places it
    // Fetched again from the installed section, which is the copy the steps work on.
    p = GetMovingPlatforms(nullptr);
    for (int frame = 0; frame < 3; ++frame) StepMovingPlatforms();
    EXPECT_EQ(p->z, 64 * 4096) << "waits its 3 frames";
    // Five of the ten moving frames: 64 + 5 * 10 = 114.
    for (int frame = 0; frame < 5; ++frame) StepMovingPlatforms();
    EXPECT_EQ(p->z, 114 * 4096);
    for (int frame = 0; frame < 5; ++frame) StepMovingPlatforms();
    EXPECT_EQ(p->z, 164 * 4096);
    EXPECT_NE(p->flags & 0x40, 0) << "arrived where it was asked to";
    PlatformTop tops[kMaxPlatformTops];
    ASSERT_EQ(ListActivePlatforms(tops), 1);
    EXPECT_EQ(tops[0].z, 164);
    // Its room object is shown where it is drawn: at its position, dipped by its bob.
    EXPECT_EQ(object->flags & 0x100, 0u);
    EXPECT_EQ(object->position[0], 64);
    // Compared with the listed top instead of a constant, because the bob changes the height from
    // frame to frame; no step runs between the two readings.
    EXPECT_EQ(object->position[1], tops[0].y);
    EXPECT_EQ(object->position[2], 164);
    // Paused platforms, and all of them while the ambience is frozen, stay.
    SetPlatformsPaused(1);
    const int32_t z = p->z;
    StepMovingPlatforms();
    EXPECT_EQ(p->z, z);
    SetPlatformsPaused(0);
    // With no wait left at position 1 the platform would set off within the three frames, so
    // standing still can only come from the freeze.
    p->positions[1].wait = 0;
    SetAmbientFreeze(1);
    for (int frame = 0; frame < 3; ++frame) StepMovingPlatforms();
    EXPECT_EQ(p->z, z) << "frozen";
    SetAmbientFreeze(0);
    for (int frame = 0; frame < 3; ++frame) StepMovingPlatforms();
    EXPECT_NE(p->z, z);
    // A disabled platform's object is hidden.
    SetPlatformEnabled(0, 0);
    EXPECT_NE(object->flags & 0x100, 0u);
    SetPlatformEnabled(0, 1);
    StepMovingPlatforms();
    EXPECT_EQ(object->flags & 0x100, 0u);
    // Bit 9 of the control word also hides the object, but only once a step has run.
    p->control |= 1u << 9;
    StepMovingPlatforms();
    EXPECT_NE(object->flags & 0x100, 0u);
}

TEST_F(MechanismsTest, StepsRestartTheBobAndPlacementsCheckTheBounceFrame) {
    UsePlatforms(OV::Test::BuildPlatformSection({{0, 100, 0}}));
    EXPECT_EQ(SetPlatformStep(0, -1), 1);
    EXPECT_EQ(g_Platforms.bob[0], 7) << "a negative step leaves the bob alone";
    SetPlatformStep(0, 0);
    EXPECT_EQ(g_Platforms.bob[0], 0);
    PlatformPlacement out{};
    // The argument is not the plain platform index: passing 2 reaches platform 0, as the logged
    // message further down shows.
    ASSERT_EQ(GetPlatformPlacement(2, &out), 1);
    EXPECT_EQ(out.y, 100 + 8) << "frame 0 dips 8";
    g_Platforms.bob[0] = 8;
    OV::Test::LogCapture log;
    EXPECT_EQ(GetPlatformPlacement(2, &out), 0);
    EXPECT_TRUE(log.Has("Invalid bounce frame 8 for platform 0"));
    EXPECT_EQ(SetPlatformStep(3, 0), 0) << "no such platform";
    // A section past four platforms has no platforms.
    UsePlatforms(std::vector<uint8_t>(5 * sizeof(MovingPlatform), 0));
    EXPECT_EQ(ListActivePlatforms(nullptr), 0);
}

TEST_F(MechanismsTest, AFloatingPlatformCastsAGreyShadowOnTheFloor) {
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildFlatCollisionGrid(8, 8, 100, 50);  // floor at 0
    spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(64, 0));
    const std::string file = OV::Test::BuildRoomFile(spec);
    std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    RoomFileHeader header{};
    ASSERT_TRUE(CheckRoomFile(view, "ROOM.MPD", &header));
    ASSERT_EQ(ParseRoomSections(0, view.subspan(header.pairs[kRoomPairData].offset)), 1);
    // Up is negative y, so -100 is 100 units above the floor at 0.
    UsePlatforms(OV::Test::BuildPlatformSection({{512, -100, 512}, {300, 0, 300}}));  // 100 above; on the floor
    static FrameOrderingTable table;
    std::vector<uint8_t> buffer(4096, 0);
    uint8_t* cursor = buffer.data();
    Render::ClearOrderingTable(table.data(), table.size());
    // The space holds the address of the cursor, so drawing moves this local variable and its
    // distance from the buffer's start is the number of bytes written.
    Render::PacketSpace space{&cursor, buffer.data() + buffer.size(), &g_ViewContext.frontEntry, false};
    Render::BindPacketSpace(&space);
    g_CurrentOrderingTable = &table;
    g_ViewContext.viewScale = 4096;
    g_ViewContext.eye = {512 * 4096, -800 * 4096, -300 * 4096, 0};
    g_ViewContext.target = {512 * 4096, 0, 512 * 4096, 0};
    // Built from the eye and target, so it has to follow both assignments.
    BuildViewMatrix();
    Render::SetProjectionDistance(512);
    DrawPlatformShadows();
    ASSERT_EQ(cursor - buffer.data(), 28) << "one shadow: the platform on the floor casts none";
    uint32_t colour = 0;
    std::memcpy(&colour, buffer.data() + 8, 4);
    // For a height of 100: 155 / 2 is 77 in whole numbers, plus 16 gives 93, or 0x5D. Multiplying
    // by 0x010101 repeats it in all three colour bytes.
    EXPECT_EQ(colour, 0x2A000000u | 93u * 0x010101u) << "grey (255 - 100) / 2 + 16, semi-transparent";
    // Both globals are cleared because the packet space and its buffer are locals that end with
    // this test.
    Render::BindPacketSpace(nullptr);
    g_CurrentOrderingTable = nullptr;
}

TEST_F(MechanismsTest, LootRecordsWithItemsAreQueuedAndEmptyOnesFreed) {
    QueueLootRecord(0, 0, 0, 0);
    EXPECT_EQ(GetLootQueueHead(), nullptr);
    QueueLootRecord(5, 1, 0, 0);
    QueueLootRecord(0, 0, 7, 2);
    // The newest record is at the head, so 7 comes before 5 although it was queued later.
    const auto* head = static_cast<const LootRecord*>(GetLootQueueHead());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->items[0].id, 7) << "the second item alone fills the first entry";
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->items[0].id, 5);
}

}  // namespace
}  // namespace OV::Game
