/*
 * Drives screen fades, room and zone changes and the screen overlay one call at a time, then
 * checks the state they leave in shared globals and the pixels they put into the software GPU.
 * Drawing takes two stages: a step or draw call links packets into an ordering table, and
 * DrawOrderingTable then walks that table into video memory. Since the transition, overlay, heap
 * and room data are all global, the fixture rebuilds them around each test. The tests set the
 * globals directly where that reaches a state faster than playing up to it.
 */
#include "game/field/ScreenTransition.h"

#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/field/MapProgress.h"
#include "game/session/GameServices.h"
#include "game/session/RoomEntry.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"
#include "support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

class ScreenTransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        Render::ResetRenderState();
        // The overlay takes its quads from this heap, so the arena has to be set up before a test
        // enables the overlay.
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        InitScreenTransitionPackets();
        ForgetScreenOverlay();  // as the in-game start leaves it
        Render::ClearOrderingTableReversed(table_.data(), table_.size());
    }
    void TearDown() override {
        ResetAllGameState();
        Render::ResetRenderState();
    }
    std::vector<PacketTag> table_ = std::vector<PacketTag>(kOrderingTableEntries);
};

TEST_F(ScreenTransitionTest, FramesUntilEachFadeEnds) {
    // Frame counts follow from level and step. With step 8 from level 0, 31 frames reach 248 and
    // the 32nd would give 256, which is held at 255. Fading in from 255, 31 frames leave 7 and the
    // 32nd ends at 0.
    struct Case {
        int32_t state, kind, step, level;
        int32_t frames, endState, endLevel;
    };
    const Case cases[] = {
        {kTransitionRoomChange, 0, 8, 0, 32, kTransitionRoomChange, 255},  // the last step is clamped
        {kTransitionZoneChange, 2, 8, 0, 32, kTransitionZoneChange, 255},
        {kTransitionFadeOutHold, 1, 8, 0, 32, kTransitionHeld, 255},
        {kTransitionFadeIn, 0, 8, 255, 32, kTransitionNone, 0},
        {kTransitionFadeIn, 0, 20, 10, 1, kTransitionNone, 0},  // a step above the level ends at once
        {kTransitionFadeInAfterHold, 0, 300, 255, 1, kTransitionNone, 0},
        {kTransitionRoomChange, 0, 0, 0, 255, kTransitionRoomChange, 255},  // a step below 1 is taken as 1
        {kTransitionFadeIn, 0, -4, 255, 255, kTransitionNone, 0},
    };
    for (const Case& c : cases) {
        // ScreenTransition takes its level second, while Case lists it fourth, so the values are
        // reordered here.
        g_ScreenTransition = {c.state, c.level, c.kind, c.step, 0};
        int32_t frames = 0;
        // A room or zone change stays in its own state at full level, so only the level shows that
        // its fade is over. The other fades end by changing state, to held or to none.
        auto ended = [&] {
            const ScreenTransition& t = g_ScreenTransition;
            return t.state == kTransitionNone || t.state == kTransitionHeld ||
                   ((t.state == kTransitionRoomChange || t.state == kTransitionZoneChange) && t.level == 255);
        };
        // The bound turns a fade that never ends into a failed frame count of 1000 instead of a
        // hang.
        while (!ended() && frames < 1000) {
            // The step links its packets into this table, so each frame starts from an empty
            // chain, not from the links of the frame before.
            Render::ClearOrderingTableReversed(table_.data(), table_.size());
            StepScreenTransition(table_.data());
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << "state " << c.state << " step " << c.step << " level " << c.level;
        EXPECT_EQ(g_ScreenTransition.state, c.endState) << "state " << c.state << " step " << c.step;
        EXPECT_EQ(g_ScreenTransition.level, c.endLevel) << "state " << c.state << " step " << c.step;
    }
}

TEST_F(ScreenTransitionTest, AFadeOutDoesNotDisturbARoomOrZoneChange) {
    g_ScreenTransition.state = kTransitionRoomChange;
    // The results are easy to misread: 0 comes back when a running change is left alone, -1 when
    // the fade out has begun.
    EXPECT_EQ(BeginScreenFadeOut(1, 4, 0), 0);
    EXPECT_EQ(g_ScreenTransition.state, kTransitionRoomChange);
    g_ScreenTransition.state = kTransitionNone;
    EXPECT_EQ(BeginScreenFadeOut(1, 4, 0), -1);
    EXPECT_EQ(g_ScreenTransition.state, kTransitionFadeOutHold);
    EXPECT_EQ(g_ScreenTransition.kind, 1);
    EXPECT_EQ(GetScreenTransitionPhase(), 4);
}

// The transition drawn once at full level over a field of one colour, through the software GPU.
uint16_t PixelAfterFullFade(int32_t kind, int32_t field) {
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    SetupScreenBuffers(320, 240, 512, 0, 0, 0);
    gpu.FillRect({0, 0, 320, 240}, field, field, field);
    std::vector<PacketTag> table(kOrderingTableEntries);
    Render::ClearOrderingTableReversed(table.data(), table.size());
    // Starting held at 255 gives the full-level picture in a single step, without running the ramp
    // first.
    g_ScreenTransition = {kTransitionHeld, 255, kind, 8, 0};
    StepScreenTransition(table.data());
    Render::DrawOrderingTable(&table[kChainHeadEntry]);
    // The mask drops bit 15 and keeps the three 5-bit colours, so white reads as 0x7FFF whatever
    // the top bit holds.
    return gpu.VramAt(100, 100) & 0x7FFF;
}

TEST_F(ScreenTransitionTest, FullFadesDrawBlackAndOpaqueWhite) {
    EXPECT_EQ(PixelAfterFullFade(0, 255), 0);       // subtracted to black
    EXPECT_EQ(PixelAfterFullFade(5, 255), 0);
    EXPECT_EQ(PixelAfterFullFade(1, 0), 0x7FFF);    // white over black
    EXPECT_EQ(PixelAfterFullFade(1, 255), 0x7FFF);
    EXPECT_EQ(PixelAfterFullFade(3, 255), 0x7FFF);  // kind 3 draws nothing
    EXPECT_EQ(PixelAfterFullFade(2, 255), 0);       // the wipe covers the screen at full level
}

TEST_F(ScreenTransitionTest, DisablingTheOverlayFreesItsQuadsAfterTwoFrames) {
    EnableScreenOverlay(1);
    // The quads exist as soon as the overlay is enabled, before the first draw. The pointer is
    // kept because the global is cleared later, and the heap check at the end needs the old
    // address.
    OverlayQuadSet* quads = g_ScreenOverlay.quads;
    ASSERT_NE(quads, nullptr);
    DrawScreenOverlay(table_.data());
    EXPECT_EQ(g_ScreenOverlay.state, 2);
    EnableScreenOverlay(0);
    DrawScreenOverlay(table_.data());
    EXPECT_EQ(g_ScreenOverlay.state, 4);
    // Disabling frees nothing by itself: the first draw afterwards moves to state 4 with the quads
    // still allocated, and the second one releases them.
    EXPECT_EQ(g_ScreenOverlay.quads, quads);
    DrawScreenOverlay(table_.data());
    EXPECT_EQ(g_ScreenOverlay.state, 0);
    EXPECT_EQ(g_ScreenOverlay.quads, nullptr);
    // The 720 bytes are back: the next block from the top is the same one.
    EXPECT_EQ(GameHeapAllocTop(sizeof(OverlayQuadSet)), quads);
}

TEST_F(ScreenTransitionTest, TheOverlayCopiesTheShownPictureIntoTheDrawnOne) {
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    SetupScreenBuffers(320, 240, 512, 0, 0, 0);  // buffer 0: draws at x 0, shows x 320
    gpu.FillRect({320, 0, 320, 224}, 200, 40, 40);
    EnableScreenOverlay(1);
    SetScreenOverlayDepth(40);
    DrawScreenOverlay(table_.data());  // the capture frame
    EXPECT_EQ(GetScreenOverlayState(), 2);
    DrawScreenOverlay(table_.data());
    Render::DrawOrderingTable(&table_[kChainHeadEntry]);
    // The columns take in both edges of the picture and the two sides of x 64.
    for (int32_t x : {0, 63, 64, 200, 319}) EXPECT_EQ(gpu.VramAt(x, 100), gpu.VramAt(320 + x, 100)) << x;
    // Two black pixels would also compare equal, so this makes sure that a picture really arrived.
    EXPECT_NE(gpu.VramAt(100, 100), 0);

    // Turned a half turn, the copy lands mirrored about the screen centre (160, 112).
    gpu.FillRect({0, 0, 320, 224}, 0, 0, 0);
    // Only the left half is refilled; the right half keeps the 200, 40, 40 from the first fill.
    // The change comes after the capture frame, so the checks below also show that a later draw
    // picks up the current shown picture.
    gpu.FillRect({320, 0, 160, 224}, 0, 0, 200);  // left half blue, right half red
    SetScreenOverlayRotation(2048);
    // Without this the unrotated quads linked earlier would still be in the chain.
    Render::ClearOrderingTableReversed(table_.data(), table_.size());
    DrawScreenOverlay(table_.data());
    Render::DrawOrderingTable(&table_[kChainHeadEntry]);
    EXPECT_EQ(gpu.VramAt(40, 100), gpu.VramAt(320 + 280, 100));  // red on the left now
    EXPECT_EQ(gpu.VramAt(280, 100), gpu.VramAt(320 + 40, 100));
}

TEST_F(ScreenTransitionTest, TwoAreasSideBySideOneDrawnWhileTheOtherIsShown) {
    SetupScreenBuffers(320, 240, 512, 1, 2, 3);
    const ScreenBuffers& b = g_ScreenBuffers;
    // Plain vectors let the test framework compare a whole rectangle at once and print its numbers
    // on failure.
    auto rect = [](const Render::ScreenRect& r) { return std::vector<int>{r.x, r.y, r.width, r.height}; };
    // A height of 240 is asked for, yet the areas are 224 lines high.
    EXPECT_EQ(rect(b.draw[0].clip), (std::vector<int>{0, 0, 320, 224}));
    EXPECT_EQ(rect(b.display[0].displayed), (std::vector<int>{320, 0, 320, 224}));
    EXPECT_EQ(rect(b.draw[1].clip), (std::vector<int>{320, 0, 320, 224}));
    EXPECT_EQ(rect(b.display[1].displayed), (std::vector<int>{0, 0, 320, 224}));
    EXPECT_EQ(rect(b.display[1].screen), (std::vector<int>{0, 8, 256, 224}));
    EXPECT_EQ(rect(b.capture), (std::vector<int>{0, 0, 320, 224}));
    EXPECT_EQ(b.draw[1].dither, 1);
    EXPECT_EQ(b.draw[1].blue, 3);
    EXPECT_EQ(Render::GetSoftwareGpu().display.x, 320);  // buffer 0's display applied
    int32_t x = 0, y = 0;
    Render::GetScreenOffset(x, y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 128);
}

TEST_F(ScreenTransitionTest, OverlayDepthOutsideTheTableIsIgnored) {
    // The accepted range is 0 to 2047. The refused values leave the depth at the 0 it has after
    // the reset.
    for (int32_t depth : {-1, -2048, 2048, 32767}) SetScreenOverlayDepth(depth);
    EXPECT_EQ(GetScreenOverlayDepth(), 0);
    SetScreenOverlayDepth(2047);
    EXPECT_EQ(GetScreenOverlayDepth(), 2047);
}

TEST_F(ScreenTransitionTest, ExitTransitionsLoadWhatChangesAndRefuseBadIndices) {
    OV::Test::LogRecorder log;
    g_RoomScene.currentZone = 3;
    g_RoomScene.currentRoom = 1;
    // Each room has a pair of words, the first being its start sector. Room 2 begins at rooms[4],
    // hence the 902 expected below.
    const uint32_t rooms[6] = {900, 64, 901, 64, 902, 64};
    SetZoneRoomTable(reinterpret_cast<const uint8_t*>(rooms), sizeof rooms);
    g_ZoneFileTable[7] = {800, 64};
    g_RoomList[10] = {3, 1};  // this room
    g_RoomList[11] = {3, 2};  // another room of the zone
    g_RoomList[511] = {7, 0};
    struct Case {
        int32_t index;
        int32_t result, state;
        bool roomLoad, zoneLoad;
    };
    // Index 511 is the last entry of the list and 512 the first one refused. An exit to the
    // current room still starts a room change but loads nothing.
    for (const Case c : {Case{10, 1, kTransitionRoomChange, false, false}, Case{11, 1, kTransitionRoomChange, true, false},
                         Case{511, 1, kTransitionZoneChange, false, true}, Case{512, 0, kTransitionNone, false, false},
                         Case{-1, 0, kTransitionNone, false, false}}) {
        g_ScreenTransition = {};
        EXPECT_EQ(RequestExitTransition(5, 9, c.index, 0, 8), c.result) << c.index;
        EXPECT_EQ(g_ScreenTransition.state, c.state) << c.index;
        EXPECT_EQ(g_RoomScene.load.slot != nullptr, c.roomLoad) << c.index;
        EXPECT_EQ(g_ZoneState.load.slot != nullptr, c.zoneLoad) << c.index;
        // The cases judge a load by its slot being non-null, so buffers, load records and slots
        // are all cleared before the next one. Otherwise the room load of index 11 would still be
        // seen at index 511.
        for (PendingFileLoad* load : {&g_RoomScene.load, &g_ZoneState.load}) {
            if (load->slot != nullptr) { EXPECT_EQ(load->slot->request.startSector, c.roomLoad ? 902u : 800u); }
            GameHeapFreeTop(load->buffer);
            *load = {};
        }
        ResetFileLoadSlots();
    }
    EXPECT_EQ(log.Count("field", "exit transition to room list entry 512 refused (0..511)"), 1u);
    // The last accepted request: zone 7 room 0, tile (5, 9), facing quarter 0.
    EXPECT_EQ(g_RoomDestination.zone, 7);
    // Tile x goes in from bit 8 and tile z from bit 26, so (5, 9) gives 0x500 + 0x24000000 =
    // 0x24000500. Two refused requests ran after the accepted one, so this also shows that a
    // refusal leaves the destination unchanged.
    EXPECT_EQ(g_RoomDestination.entryWord, (5u << 8) | (9u << 26));
}

}  // namespace
}  // namespace OV::Game
