// The map screen through the real frame: the host, the game fiber, the session flow
// and the in-game loop in a one-room zone of area 1, the pause menu opened with
// Triangle, row 6 chosen, and the area's map file of three rooms (one not visited)
// read from the synthetic disc.

#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/TestSeams.h"
#include "game/effects/EffectManager.h"
#include "game/field/MapProgress.h"
#include "game/field/ScreenTransition.h"
#include "game/menu/MapScreen.h"
#include "game/menu/MenuDrive.h"
#include "game/base/OptionSettings.h"
#include "game/screens/TitleScreen.h"
#include "game/session/GameServices.h"
#include "game/session/SessionFlow.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/HostTestSupport.h"
#include "support/MenuDataBuilder.h"
#include "support/NewGameHost.h"
#include "support/RoomSectionBuilder.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <numeric>

namespace OV::Game {
namespace {

constexpr uint32_t kPadR1 = 0x0008;

// A flat 4 x 4 room whose room information names area code 1, with the mesh given.
std::string AreaOneRoom(const std::string& mesh = {}) {
    OV::Test::RoomFileSpec spec;
    spec.sections[0] = mesh;
    spec.sections[1] = OV::Test::BuildTileHeightGrid(4, 4, 100, std::vector<uint8_t>(16, 50));
    spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(16, 0));
    std::string info(88, '\0');
    info[80] = 1;
    spec.sections[10] = info;
    return OV::Test::BuildRoomFile(spec);
}

std::string AsString(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class MapScenarioTest : public OV::Test::NewGameHostTest {
protected:
    void SetUp() override {
        NewGameHostTest::SetUp();
        OV::Test::RoomDataFolder data;
        const auto row = [&](uint32_t sector, uint32_t bytes, const std::string& name, const std::string& content) {
            data.otherRows += fmt::format("{}\t{}\traw\t{}\n", sector, bytes, name);
            OV::Test::WriteFile(dir_ / "disc" / name, content);
        };
        for (size_t m = 0; m < kMenuModuleTable.size(); ++m) {
            const uint32_t sectors = kMenuModuleTable[m] & 0xFF;
            if (sectors != 0)
                row(kMenuModuleTable[m] >> 8, sectors * 2048, fmt::format("MENU{:02}.PRG", m),
                    std::string(sectors * 2048, '\0'));
        }
        // The backdrop picture: palette, then pixels of one colour.
        std::string picture(kMapBackdropPicture.byteCount, PictureByte());
        row(kMapBackdropPicture.startSector, kMapBackdropPicture.byteCount, "MAPBG.BIN", picture);
        const std::vector<uint8_t> map =
            OV::Test::BuildAreaMap({OV::Test::SquareMapRoom(1, 0, -64, 0), OV::Test::SquareMapRoom(1, 1, 0, 0),
                                    OV::Test::SquareMapRoom(1, 2, 64, 0)},
                                   kMapAreaTable[1].byteCount);
        row(kMapAreaTable[1].startSector, kMapAreaTable[1].byteCount, "MAP01.BIN", AsString(map));
        data.AddZone(1, ZoneSpec(), {Room()});
        Install(data);
    }
    virtual std::string Room() const { return AreaOneRoom(); }
    virtual OV::Test::ZoneFileSpec ZoneSpec() const { return {}; }
    virtual char PictureByte() const { return '\x11'; }
    // A press over whole game frames: one frame held, one released.
    void Press(uint32_t button) {
        Frame(button);
        Frame();
    }
    std::vector<uint16_t> SavedBlock() const {
        std::vector<uint16_t> block;
        for (int y = 256; y < 496; ++y)
            for (int x = 672; x < 768; ++x) block.push_back(Render::GetSoftwareGpu().VramAt(x, y));
        return block;
    }
};

TEST_F(MapScenarioTest, RowSixBrowsesTheAreaMapAndTriangleLeavesTheMenu) {
    for (int i = 0; i < 400 && !(g_InGameMode == kModeFreeMovement && g_ScreenTransition.state == kTransitionNone); ++i)
        Frame();
    ASSERT_EQ(g_InGameMode, kModeFreeMovement);
    // Rooms (1, 0) and (1, 2) visited, (1, 1) not; area 2 visited too; row 6 enabled.
    g_RoomList[5] = {1, 0}, g_RoomList[6] = {1, 1}, g_RoomList[7] = {1, 2};
    g_MapProgressBitmap[0] = 1u << 5 | 1u << 7;
    g_VisitedRoomBitmap |= 1u << 1 | 1u << 2;
    g_OptionSettings.menuFlags |= 1u << 5;

    Press(kPadTriangle);
    for (int i = 0; i < 60 && g_MenuDrive.steps[0] != 3; ++i) Frame();
    ASSERT_EQ(g_InGameMode, kModeCommandMenu);
    ASSERT_EQ(g_MenuDrive.steps[0], 3);  // the cursor on row 4
    for (int i = 0; i < 30; ++i) Frame();  // the rows fly in
    Press(kPadDown);
    Press(kPadDown);
    ASSERT_EQ(g_MenuDrive.steps[0], 5);
    Press(kPadCircle);

    std::vector<uint16_t> saved;
    for (int i = 0; i < 200 && !(g_MenuDrive.steps[6] == 7 && g_MapScreen.subState == 1); ++i) {
        Frame();
        if (saved.empty() && g_MenuDrive.steps[6] == 4) saved = SavedBlock();
    }
    ASSERT_EQ(g_MenuDrive.steps[6], 7);
    ASSERT_EQ(g_MapScreen.subState, 1);
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(SavedBlock(), saved) << "the map's picture is over the saved block";
    EXPECT_EQ(g_MapScreen.area, 1);
    EXPECT_EQ(g_MapScreen.selected, 0);

    Press(kPadR1);
    EXPECT_EQ(g_MapScreen.selected, 2) << "the room not visited is skipped";
    Press(kPadCircle);
    EXPECT_EQ(g_MapScreen.subState, 2) << "the area list is open";
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(g_MapScreen.areaRowCount, 2);

    // Triangle closes the list and the whole menu.
    Press(kPadTriangle);
    bool mainMenu = false;
    for (int i = 0; i < 200 && g_MenuDrive.state != kMenuClosed; ++i) {
        Frame();
        mainMenu |= g_MenuDrive.state == 0;
    }
    EXPECT_EQ(g_MenuDrive.state, kMenuClosed);
    EXPECT_FALSE(mainMenu) << "the menu closed without the main menu coming back";
    EXPECT_EQ(SavedBlock(), saved) << "the block under the map is back at (672, 256)";
    for (int i = 0; i < 60 && g_InGameMode != kModeFreeMovement; ++i) Frame();
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
}

// The same room with a textured floor, and a map backdrop of palette colour 0, which
// covers nothing (as a picture the disc leaves empty).
class MapPagePictureTest : public MapScenarioTest {
protected:
    static constexpr int16_t kImageX = 640, kImageY = 0;
    static constexpr uint8_t kImageSize = 16;
    std::string Room() const override {
        return AreaOneRoom(OV::Test::BuildTexturedFloorMesh(4, 4, kImageX, kImageY, kImageSize, 128));
    }
    OV::Test::ZoneFileSpec ZoneSpec() const override {
        OV::Test::ZoneFileSpec zone;
        zone.images.push_back(OV::Test::BuildFlatTim(kImageX, kImageY, kImageSize, 20 | 10 << 5 | 5 << 10));
        return zone;
    }
    char PictureByte() const override { return '\0'; }
};

// A menu page held open gives one steady picture: 60 ticks of the map page, equal. The
// page hides the room, so nothing but the frame's own clear covers what the two buffers
// held before (the room, the backdrop's fade over the shown picture).
TEST_F(MapPagePictureTest, TheMapPageHeldOpenGivesOneSteadyPicture) {
    for (int i = 0; i < 400 && !(g_InGameMode == kModeFreeMovement && g_ScreenTransition.state == kTransitionNone); ++i)
        Frame();
    ASSERT_EQ(g_InGameMode, kModeFreeMovement);
    g_RoomList[5] = {1, 0};
    g_MapProgressBitmap[0] = 1u << 5;
    g_OptionSettings.menuFlags |= 1u << 5;
    Press(kPadTriangle);
    for (int i = 0; i < 60 && g_MenuDrive.steps[0] != 3; ++i) Frame();
    for (int i = 0; i < 30; ++i) Frame();
    Press(kPadDown);
    Press(kPadDown);
    ASSERT_EQ(g_MenuDrive.steps[0], 5);
    Press(kPadCircle);
    for (int i = 0; i < 200 && !(g_MenuDrive.steps[6] == 7 && g_MapScreen.subState == 1); ++i) Frame();
    ASSERT_EQ(g_MapScreen.subState, 1);
    for (int i = 0; i < 40; ++i) Frame();  // the page and its backdrop settle
    ASSERT_EQ(g_RoomSceneVisible, 0) << "the page hides the room";
    std::vector<uint32_t> first, image;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(Render::GetSoftwareGpu().ComposeDisplayImage(first, width, height));
    for (int tick = 1; tick < 60; ++tick) {
        Tick(1);
        Render::GetSoftwareGpu().ComposeDisplayImage(image, width, height);
        const auto differing = std::inner_product(image.begin(), image.end(), first.begin(), size_t{0}, std::plus<>(),
                                                  [](uint32_t a, uint32_t b) { return size_t{a != b}; });
        EXPECT_EQ(differing, 0u) << "tick " << tick;
    }
}

}  // namespace
}  // namespace OV::Game
