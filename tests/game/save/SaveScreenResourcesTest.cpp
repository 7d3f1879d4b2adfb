/*
 * Steps the save screen's resource loading by hand and checks how live game state is collected
 * into the save block. No real read runs: a test marks the load slot done itself, then calls the
 * loader again to see the next step. The game state is global, so the fixture resets it and
 * rebuilds the heap before each test.
 */
#include "game/save/SaveScreenResources.h"

#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/SaveBlock.h"
#include "game/field/FieldCamera.h"
#include "game/field/ModelTextures.h"
#include "game/session/GameServices.h"

#include <gtest/gtest.h>

namespace OV::Game::Save {
namespace {

class SaveScreenResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    }
    // Looked up again at every use, because the slot changes between the image and the icon
    // request and is null when nothing is loading.
    static FileLoadSlot* Slot() { return static_cast<FileLoadSlot*>(g_SaveScreenResources.loadSlot); }
};

TEST_F(SaveScreenResourcesTest, LoadsTheImageThenTheIconFileAndFreesItsVramSlots) {
    // Argument 1 starts the load and 0 advances it; the result is 0 while it runs, 1 at the end
    // and -1 on failure.
    EXPECT_EQ(LoadSaveScreenResourcesInGame(1), 0);
    ASSERT_NE(Slot(), nullptr);
    EXPECT_EQ(Slot()->request.startSector, kSaveScreenImageSector);
    EXPECT_EQ(Slot()->request.byteCount, kSaveScreenBufferBytes);
    for (int32_t p = 29; p < 32; ++p) EXPECT_EQ(g_VramSlotOwners[p], 6) << p;
    EXPECT_EQ(LoadSaveScreenResourcesInGame(0), 0);
    EXPECT_EQ(g_SaveScreenResources.step, 0);  // no upload and no icon request before the read ends
    Slot()->state = kFileLoadDone;
    EXPECT_EQ(LoadSaveScreenResourcesInGame(0), 0);
    EXPECT_EQ(g_SaveScreenResources.step, 1);
    EXPECT_EQ(LoadSaveScreenResourcesInGame(0), 0);
    ASSERT_NE(Slot(), nullptr);
    EXPECT_EQ(Slot()->request.startSector, kSaveIconFileSector);
    EXPECT_EQ(Slot()->buffer, g_SaveScreenResources.buffer + kIconFileOffset);
    // Set beforehand so that the finishing call can be seen to clear it and the free call to set
    // it again.
    g_Pads.softResetEnabled = true;
    Slot()->state = kFileLoadDone;
    EXPECT_EQ(LoadSaveScreenResourcesInGame(0), 1);
    EXPECT_FALSE(g_Pads.softResetEnabled);
    FreeSaveScreenResourcesInGame();
    EXPECT_TRUE(g_Pads.softResetEnabled);
    EXPECT_EQ(g_SaveScreenResources.buffer, nullptr);
    for (int32_t p = 29; p < 32; ++p) EXPECT_NE(g_VramSlotOwners[p], 6) << p;

    LoadSaveScreenResourcesAtTitle(1);
    for (int32_t p = 29; p < 32; ++p) EXPECT_NE(g_VramSlotOwners[p], 6) << p;
    FreeSaveScreenResourcesAtTitle();
}

TEST_F(SaveScreenResourcesTest, WithoutHeapRoomTheLoadEndsWithMinusOne) {
    // Too little for the screen's buffer. The start call still returns 0; the failure shows in the
    // next call.
    InitGameHeap(GetGameHeapArena(), 4096);
    EXPECT_EQ(LoadSaveScreenResourcesInGame(1), 0);
    EXPECT_EQ(LoadSaveScreenResourcesInGame(0), -1);
    for (int32_t p = 29; p < 32; ++p) EXPECT_NE(g_VramSlotOwners[p], 6) << p;
    FreeSaveScreenResourcesInGame();
}

TEST_F(SaveScreenResourcesTest, CollectPacksLearnedActionsAndKeepsPlacementBits) {
    g_ActionTable.records[0].knownFlags = kActionKnownBit;
    // Bits are packed from the top: record 9 is byte 1, second bit, so 0x40. The extra low flag
    // must not matter, just as 0x7F in record 255 leaves byte 31 at 0.
    g_ActionTable.records[9].knownFlags = kActionKnownBit | 1;
    g_ActionTable.records[255].knownFlags = 0x7F;
    g_RoomPlacementRecord.zone = 3;
    g_RoomPlacementRecord.tileWord = 0x1ABC;
    g_RoomPlacementRecord.entryWord = 0x800080FFu;
    CollectSaveState();
    EXPECT_EQ(g_SaveBlock.learnedActions[0], 0x80);
    EXPECT_EQ(g_SaveBlock.learnedActions[1], 0x40);
    EXPECT_EQ(g_SaveBlock.learnedActions[31], 0);
    EXPECT_EQ(g_SaveBlockPlacement.zone, 3);
    EXPECT_EQ(g_SaveBlockPlacement.tileWord & 0x1FFF, 0x1ABC);
    EXPECT_EQ(g_SaveBlockPlacement.entryWord & (0xFFu | (1u << 15) | (1u << 31)), 0x800080FFu);
    EXPECT_EQ(g_SaveBlockPlayer.player.hp, 0);  // no player: the record stays

    Actor player{};
    ActorStats stats{};
    stats.hp = 77, stats.maximumHp = 120, stats.bodyParts[5].maximumHp = 33;
    player.stats = &stats;
    player.stance = 2;
    g_PlayerActor = &player;
    g_FieldCamera.distance = 2304;
    CollectSaveState();
    // Cleared before the checks, since it points to a local that dies with this test.
    g_PlayerActor = nullptr;
    EXPECT_EQ(g_SaveBlockPlayer.player.hp, 77);
    EXPECT_EQ(g_SaveBlockPlayer.player.maximumHp, 120);
    EXPECT_EQ(g_SaveBlockPlayer.player.limbs[5].maximumHp, 33);
    EXPECT_EQ(g_SaveBlockPlayer.player.weaponDrawn, 2);
    EXPECT_EQ(g_SaveBlockPlayer.player.cameraDistance, 2304);
    EXPECT_EQ(g_SaveBlockPlayer.player.headWord, 0u);
    MarkGameLoaded();
    EXPECT_EQ(g_SaveBlockPlayer.player.headWord, 1u);
}

}  // namespace
}  // namespace OV::Game::Save
