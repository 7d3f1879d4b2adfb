/*
 * Drives the screen effect through its life: claiming the owner token, queueing the read of its
 * data block, warping queued quads and stopping. The disc reader installed by the fixture records
 * the sector and fills the block with 0x5A, so the tests can count reads and recognise loaded
 * data. Control goes from StartScreenEffect through the file-load slots to UpdateScreenEffect,
 * which warps only after the load is over and the parameters have left neutral. The effect state,
 * owner token, page owners and slots are globals, so the fixture resets them around its tests.
 */
#include "game/effects/ScreenEffect.h"

#include "ProgramTestFrame.h"
#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/effects/programs/ProgramDraw.h"
#include "game/field/ModelTextures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace OV::Test {
namespace {

using namespace Game;

std::vector<int32_t> g_ScreenEffectReads;

int32_t ReadScreenEffectDisc(int32_t sector, uint32_t bytes, void* destination) {
    g_ScreenEffectReads.push_back(sector);
    std::memset(destination, 0x5A, bytes);
    return 1;
}

class ScreenEffectTest : public ProgramFrame {
protected:
    void SetUp() override {
        ProgramFrame::SetUp();
        g_ScreenEffectReads.clear();
        // The reader in place before is kept here so that TearDown can put it back, since the seam
        // outlives the fixture.
        previous_ = std::exchange(Content::g_ContentSeams.discSectorReader, &ReadScreenEffectDisc);
        ResetVramSlots();
    }
    void TearDown() override {
        Content::g_ContentSeams.discSectorReader = previous_;
        ProgramFrame::TearDown();
        ResetAllGameState();
    }
    static int32_t ClaimedSlots() {
        int32_t n = 0;
        // The comparison adds 0 or 1, so n ends as the number of slots that are not free.
        for (const FileLoadSlot& s : g_FileLoadSlots) n += s.state != kFileLoadFree;
        return n;
    }
    // Frames until the data block is in, at most 8.
    static void LoadFully() {
        // The bound turns a load that never ends into a failed check in the calling test instead
        // of a hang.
        for (int i = 0; i < 8 && g_ScreenEffectState.loading != 0; ++i) {
            ServiceFileLoadSlots();
            UpdateScreenEffect();
        }
    }
    Content::DiscSectorReader previous_ = nullptr;
};

TEST_F(ScreenEffectTest, OwnerTokenIsExclusive) {
    EXPECT_EQ(ClaimScreenEffectOwner(2), 1);
    EXPECT_EQ(ClaimScreenEffectOwner(6), 0) << "held: refused";
    EXPECT_EQ(g_ScreenEffectOwner, 2);
    EXPECT_EQ(ReleaseScreenEffectOwner(6), 0) << "not the holder";
    EXPECT_EQ(g_ScreenEffectOwner, 2);
    EXPECT_EQ(ReleaseScreenEffectOwner(2), 1);
    EXPECT_EQ(g_ScreenEffectOwner, 0);
}

TEST_F(ScreenEffectTest, StartReadsTheDataBlockOnceAndStopResets) {
    StartScreenEffect();
    ASSERT_EQ(g_ScreenEffect, &g_ScreenEffectState);
    EXPECT_EQ(g_ScreenEffectOwner, kScreenOwnerScreenEffect);
    EXPECT_EQ(g_ScreenEffectState.loading, 1);
    StartScreenEffect();  // a second start: no second read, no second claim
    EXPECT_EQ(ClaimedSlots(), 1);
    LoadFully();
    // A single entry shows both that the second start queued nothing and that the whole block came
    // in one read.
    EXPECT_EQ(g_ScreenEffectReads, (std::vector<int32_t>{int32_t(kScreenEffectDataSector)}));
    EXPECT_EQ(g_ScreenEffectState.loading, 0);
    EXPECT_EQ(ClaimedSlots(), 0) << "the slot goes back once the block is in";
    EXPECT_EQ(g_ScreenEffectData[4095], 0x5A);

    SetDistortionKind(40);
    // Kind 40 needs VRAM: pages 27 to 31 go to owner 6 and vramHeld remembers it, which is how the
    // stop knows to release them.
    EXPECT_EQ(g_ScreenEffectState.vramHeld, 1);
    for (int32_t page = 27; page < 32; ++page) EXPECT_EQ(g_VramSlotOwners[page], 6) << page;
    SetDistortionKind(40);  // reserved once only
    StopScreenEffect();
    for (int32_t page = 27; page < 32; ++page) EXPECT_EQ(g_VramSlotOwners[page], kPageReleasedNow) << page;
    EXPECT_EQ(g_ScreenEffect, nullptr);
    EXPECT_EQ(g_ScreenEffectOwner, 0);
    EXPECT_EQ(g_ScreenEffectState.scale, 4096);
    EXPECT_EQ(g_ScreenEffectState.overlayA, 0);
    StopScreenEffect();  // stopped: nothing
    // The setters do nothing while the effect is stopped.
    SetDistortionWave(8192, 5);
    SetDistortionParameter(1);
    EXPECT_EQ(g_ScreenEffectState.scale, 4096);
    EXPECT_EQ(g_ScreenEffectState.overlayB, 0);
}

TEST_F(ScreenEffectTest, MenuTokenIsTakenOverAndAnEarlyStopGivesTheSlotBack) {
    ASSERT_EQ(ClaimScreenEffectOwner(6), 1);  // the in-game menu is open
    StartScreenEffect();
    EXPECT_EQ(g_ScreenEffect, &g_ScreenEffectState) << "the failed claim is ignored";
    EXPECT_EQ(ClaimedSlots(), 1);
    StopScreenEffect();  // before the read has run
    EXPECT_EQ(g_ScreenEffectOwner, 0) << "the stop releases the menu's token";
    EXPECT_EQ(ClaimedSlots(), 0) << "no slot stays claimed";
    // These passes give a read left in the queue the chance to run; without them the empty list
    // below would prove nothing.
    for (int i = 0; i < 4; ++i) ServiceFileLoadSlots();
    EXPECT_TRUE(g_ScreenEffectReads.empty()) << "the queued read never starts";
}

TEST_F(ScreenEffectTest, UpdateWarpsOnlyAwayFromNeutral) {
    const uint32_t xy = 170u | 112u << 16;
    const PrimitiveCorner corners[4] = {{0, xy, 0, 0}, {0, xy, 0, 0}, {0, xy, 0, 0}, {0, xy, 0, 0}};
    ASSERT_TRUE(AddTexturedQuad(100, corners, 0, 0));
    Render::PacketTag* quad = reinterpret_cast<Render::PacketTag*>(cursor) - 15;
    StartScreenEffect();
    UpdateScreenEffect();  // still loading: no warp even away from neutral
    g_ScreenEffectState.scale = 8192;
    UpdateScreenEffect();
    EXPECT_EQ(quad[3], xy);
    LoadFully();
    g_ScreenEffectState.scale = 4096;
    g_ViewContext.overlayEntry = nullptr;  // a warp now would stop the program
    UpdateScreenEffect();
    g_ViewContext.overlayEntry = table.data() + kOverlayEntry;
    EXPECT_EQ(quad[3], xy) << "neutral scale and falloff: no warp";
    SetDistortionWave(8192, 0);
    UpdateScreenEffect();
    // The scale 8192 is twice the neutral 4096, so x moves from 170 to 160 + 10 * 2 = 180. The
    // vertex lies on the centre line y 112 and keeps its y.
    EXPECT_EQ(quad[3], 180u | 112u << 16);
}

}  // namespace
}  // namespace OV::Test
