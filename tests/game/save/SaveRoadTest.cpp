// The save road at a save point: the live game captured by a save request into slot 4,
// the file valid and summarised with the room's name, the counters raised.
#include "content/ContentStore.h"
#include "game/boot/GameServices.h"
#include "game/boot/Pads.h"
#include "game/combat/Inventory.h"
#include "game/field/Mechanisms.h"
#include "game/field/RoomData.h"
#include "game/menu/OptionSettings.h"
#include "game/save/NativeSaves.h"
#include "game/save/SaveController.h"
#include "game/save/SaveStateBody.h"
#include "support/RoomSectionBuilder.h"
#include "support/SaveStateBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace OV::Game::Save {
namespace {

namespace Fixture = OV::Test::SaveFixture;
constexpr uint16_t kScene = 5;

class SaveRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        OV::Test::RoomDataFolder data;
        Fixture::WriteSaveContent(data, {0x2A, 0x31}, kScene);
        data.Add("SMALL/SCEN005.ARM", OV::Test::BuildAreaMapFile({{Fixture::kSavedZone, 0, {22, 14, 10, 13, 231}}}));
        data.Write(content_.Path());
        ASSERT_TRUE(Content::LoadContentStore(content_.Path()));
        std::copy(Fixture::kItemBounds.begin(), Fixture::kItemBounds.end(), g_ItemIdBounds);
        SetNativeSaveDirectory(saves_.Path());
        SaveStateBody body = Fixture::ValidBody();
        body.location.scene = kScene;
        live_ = std::make_unique<Fixture::LiveGame>(body);
        // The save point under the player (tile 1, 2 of the 4 x 3 room).
        grid_ = OV::Test::BuildFlatCollisionGrid(Fixture::kRoomWidth, Fixture::kRoomHeight, 0, 0);
        words_.assign(4 * Fixture::kRoomWidth * Fixture::kRoomHeight, '\0');
        words_[4 * (1 + 2 * Fixture::kRoomWidth) + 2] = 1;  // bit 16 of the tile word
        trigger_.assign(12, '\0');
        TileEventRecord savePoint{1, 2, 0, kSavePointKind, {0, 0}, 3, 0};
        std::memcpy(trigger_.data(), &savePoint, sizeof savePoint);
        auto section = [](int n, std::string& bytes) {
            g_RoomSections.sections[size_t(n)] = reinterpret_cast<uint8_t*>(bytes.data());
            g_RoomSections.lengths[size_t(n)] = uint32_t(bytes.size());
        };
        section(1, grid_);
        section(2, words_);
        section(8, trigger_);
    }
    void TearDown() override {
        live_.reset();
        ResetAllGameState();
    }
    int32_t Poll(uint32_t pressed = 0, uint32_t repeat = 0) {
        g_Pads.pressed = pressed;
        g_Pads.repeat = repeat;
        const int32_t r = PollNativeSave(0);
        g_Pads.pressed = g_Pads.repeat = 0;
        return r;
    }
    Content::ScopedContentStore scope_;
    OV::Test::TempDir content_, saves_;
    std::unique_ptr<Fixture::LiveGame> live_;
    std::string grid_, words_, trigger_;
};

TEST_F(SaveRoadTest, TheLiveGameIsSavedIntoSlotFour) {
    ASSERT_EQ(GetSavePointStateAtPlayer(), 3);
    g_OptionSettings.cumulativeSaves = 41;
    g_OptionSettings.currentGameSaves = 2;
    g_OptionSettings.sourceSaveGeneration = 17;
    g_LastSelectedSlot = 4;
    PollNativeSave(1);
    Poll();
    ASSERT_EQ(g_NativeSlotCache.state, kSaveSelectingFile);
    ASSERT_EQ(g_NativeSlotCache.page[size_t(g_NativeSlotCache.cursorRow)].slot, 4);
    Poll(kPadCircle);
    Poll(0, kPadDown);
    Poll(kPadCircle);
    Poll();
    ASSERT_EQ(g_NativeSlotCache.state, kSaveShowingResult);
    ASSERT_EQ(g_NativeSlotCache.result, 1) << "the save failed";
    EXPECT_EQ(Poll(kPadCircle), 1);

    Core::Result<SlotLoadResult> slot = (*OpenNativeSaves())->LoadSlot(4);
    ASSERT_TRUE(slot.Ok()) << slot.ErrorText();
    ASSERT_EQ(slot->status, SlotStatus::Valid) << slot->text;
    const SaveState& saved = slot->record;
    EXPECT_EQ(saved.generation, 1u);
    EXPECT_EQ(saved.settings.cumulativeSaves, 42);
    EXPECT_EQ(saved.settings.currentGameSaves, 3);
    EXPECT_EQ(saved.settings.sourceSaveGeneration, 18u);
    EXPECT_EQ(g_OptionSettings.cumulativeSaves, 42);
    EXPECT_EQ(saved.location.zone, Fixture::kSavedZone);
    EXPECT_EQ(saved.location.scene, kScene);
    EXPECT_EQ(saved.inventory.blades[0].definition, g_Inventory.blades[0].definition);
    EXPECT_EQ(g_NativeSlotCache.state, kSaveIdle);

    // The page read afresh shows the room's name from the area map.
    PollNativeSave(1);
    Poll();
    const SaveSummary& summary = g_NativeSlotCache.summaries[size_t(g_NativeSlotCache.cursorRow)];
    EXPECT_EQ(summary.roomName[0], 22);
    EXPECT_EQ(summary.roomName[4], 231);
}

}  // namespace
}  // namespace OV::Game::Save
