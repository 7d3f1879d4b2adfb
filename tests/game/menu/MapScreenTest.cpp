#include "game/menu/MapScreen.h"

#include "MenuTestSupport.h"
#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/field/MapProgress.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

namespace OV::Game {
namespace {

// The disc of these tests: files by first sector, read whole.
std::map<int32_t, std::vector<uint8_t>>& MapDisc() {
    static std::map<int32_t, std::vector<uint8_t>> files;
    return files;
}
int32_t ReadMapDisc(int32_t sector, uint32_t bytes, void* destination) {
    const auto it = MapDisc().find(sector);
    std::memset(destination, 0, bytes);
    if (it != MapDisc().end()) std::memcpy(destination, it->second.data(), std::min<size_t>(bytes, it->second.size()));
    return 1;
}

// Three rooms of area 1 side by side on x; the middle one not visited yet.
std::vector<uint8_t> ThreeRoomMap() {
    return OV::Test::BuildAreaMap({OV::Test::SquareMapRoom(1, 0, -64, 0), OV::Test::SquareMapRoom(1, 1, 0, 0),
                                   OV::Test::SquareMapRoom(1, 2, 64, 0)},
                                  kMapAreaTable[1].byteCount);
}

class MapScreenTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        MapDisc().clear();
        MapDisc()[int32_t(kMapBackdropPicture.startSector)] = std::vector<uint8_t>(kMapBackdropPicture.byteCount, 0);
        Content::g_ContentSeams.discSectorReader = &ReadMapDisc;
        frame_.emplace();
        ASSERT_TRUE(AllocateMenuWindowBlock());
        // Rooms (1, 0), (1, 1), (1, 2) are room-list entries 5, 6, 7; 5 and 7 visited.
        g_RoomList[5] = {1, 0}, g_RoomList[6] = {1, 1}, g_RoomList[7] = {1, 2};
        g_MapProgressBitmap[0] = 1u << 5 | 1u << 7;
    }
    void TearDown() override {
        frame_.reset();
        Content::ResetContentSeams();
        MenuTest::TearDown();
    }
    // One frame of the screen with these buttons newly pressed and held.
    int32_t Frame(uint32_t pressed = 0, uint32_t held = 0) {
        ServiceFileLoadSlots();
        frame_->Restart();
        g_Pads.pressed = pressed;
        g_Pads.held = pressed | held;
        g_Pads.repeat = pressed;
        const int32_t done = RunMapScreen(&step_);
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.held = g_Pads.repeat = 0;
        return done;
    }
    void RunUntilBrowsing() {
        for (int i = 0; i < 60 && !(step_ == 7 && g_MapScreen.subState == 1); ++i) ASSERT_EQ(Frame(), 0);
        ASSERT_EQ(step_, 7);
        ASSERT_EQ(g_MapScreen.subState, 1);
    }
    // Loads a map straight into the screen's state, as the screen does after its read.
    void LoadMap(std::vector<uint8_t> bytes) {
        map_ = std::move(bytes);
        ASSERT_TRUE(LoadMapScene(map_.data(), uint32_t(map_.size())));
    }
    int16_t VertexX(int32_t room, int32_t v) const {
        int16_t x;
        std::memcpy(&x, g_MapScreen.map + g_MapScreen.rooms[size_t(room)].vertices.start + 8 * v, 2);
        return x;
    }
    uint8_t step_ = 3;
    std::vector<uint8_t> map_;
    std::optional<OV::Test::MenuFrameFixture> frame_;
};

TEST_F(MapScreenTest, GlideStepsTowardTheCentre) {
    LoadMap(ThreeRoomMap());
    // Below 8 the whole rest, up to 128 eight, beyond that an eighth (truncated).
    g_MapScreen.glide = {5, 100, -400};
    GlideMapToCentre();
    EXPECT_EQ(g_MapScreen.glide, (std::array<int16_t, 3>{0, 92, -350}));
    EXPECT_EQ(VertexX(0, 0), -64 - 16 - 5);
    g_MapScreen.glide = {-128, 129, -7};
    GlideMapToCentre();
    EXPECT_EQ(g_MapScreen.glide, (std::array<int16_t, 3>{-120, 113, 0}));

    // Centring on room 2 puts its middle at 0 and clears the glide; the centre of
    // room 0 becomes the next glide target.
    CentreMapOnRoom(2);
    EXPECT_EQ(VertexX(2, 0), -16);
    EXPECT_EQ(g_MapScreen.glide, (std::array<int16_t, 3>{}));
    ComputeMapRoomCentre(0);
    EXPECT_EQ(g_MapScreen.glide[0], -128);
}

TEST_F(MapScreenTest, RoomSteppingSkipsHiddenRoomsAndStopsOnBadLinks) {
    struct Case {
        const char* name;
        std::vector<int16_t> next;  // per room
        std::vector<uint32_t> shown;
        int32_t expected;
    };
    const Case cases[] = {
        {"ring: the hidden middle room is skipped", {1, 2, 0}, {1, 0, 1}, 2},
        {"a cycle of hidden rooms ends, the selection stays", {1, 2, 1}, {1, 0, 0}, 0},
        {"a link outside the map stays", {7, 2, 0}, {1, 1, 1}, 0},
        {"the only shown room", {1, 2, 0}, {1, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        std::vector<OV::Test::MapRoomSpec> rooms;
        for (size_t i = 0; i < c.next.size(); ++i) {
            rooms.push_back(OV::Test::SquareMapRoom(1, uint16_t(i), int16_t(64 * i), 0));
            rooms.back().next = c.next[i];
        }
        LoadMap(OV::Test::BuildAreaMap(rooms));
        for (size_t i = 0; i < c.shown.size(); ++i)
            reinterpret_cast<MapRoomEntry*>(g_MapScreen.map + 4 + 12 * i)->shown = c.shown[i];
        g_MapScreen.selected = 0;
        StepMapRoomSelection(1);
        EXPECT_EQ(g_MapScreen.selected, c.expected) << c.name;
    }
}

TEST_F(MapScreenTest, HintWordsAreBrightOrDimByTheControlMode) {
    OV::Test::InstallWhiteLabelGlyphs();
    // Red channel of a glyph texel of BACK, ROTATION, ZOOM and MENU.
    const auto channels = [&](int32_t mode) {
        frame_->Restart();
        g_MapScreen.area = 1;
        g_MapScreen.hintState = 1;
        g_MapScreen.hintOffset = 0;
        g_MapScreen.mode = mode;
        DrawMapScreenLabels();
        frame_->Draw();
        std::array<int, 4> out{};
        const int32_t ys[4] = {18, 36, 54, 72};
        for (size_t i = 0; i < 4; ++i) out[i] = OV::Test::Pixel(29, ys[i] + 1) & 31;
        return out;
    };
    EXPECT_EQ(channels(0), (std::array<int, 4>{31, 31, 31, 31}));
    EXPECT_EQ(channels(2), (std::array<int, 4>{7, 7, 31, 31}));
    EXPECT_EQ(channels(3), (std::array<int, 4>{7, 31, 7, 31}));
    EXPECT_EQ(channels(5), (std::array<int, 4>{7, 7, 7, 7}));
}

TEST_F(MapScreenTest, PadPitchStopsPastItsBoundsAndTheStickClamps) {
    LoadMap(ThreeRoomMap());
    g_MapScreen.area = 1;
    g_MapScreen.subState = 1;
    const auto frames = [&](int n, uint32_t held) {
        for (int i = 0; i < n; ++i) {
            frame_->Restart();
            g_Pads.held = held;
            UpdateMapScreen();
        }
        g_Pads.held = 0;
    };
    frames(12, kPadL2 | kPadUp);
    EXPECT_EQ(g_MapScreen.pitch, 1080);
    EXPECT_EQ(g_MapScreen.mode, 3);
    frames(24, kPadL2 | kPadDown);
    EXPECT_EQ(g_MapScreen.pitch, -8);
    g_Pads.sticks = {128, 0, 128, 128};  // right stick up
    frames(20, 0);
    EXPECT_EQ(g_MapScreen.pitch, 1024);
    g_Pads.sticks = {128, 128, 128, 128};
    // Zoom: R2 with the pad, 512..1024.
    frames(40, 0x0002 | kPadUp);
    EXPECT_EQ(g_MapScreen.distance, 512);
    EXPECT_EQ(g_MapScreen.mode, 2);
    // A jammed area ignores them.
    SetScriptFlag(kMapJamFlag + 1, 1);
    frames(4, 0x0002 | kPadDown);
    EXPECT_EQ(g_MapScreen.distance, 512);
}

TEST_F(MapScreenTest, BrowsingStepsRoomsAndCircleWithNoVisitedAreaComesStraightBack) {
    MapDisc()[int32_t(kMapAreaTable[0].startSector)] = ThreeRoomMap();  // area 0 of a room without an area code
    SetScriptFlag(kMapJamFlag, 0);
    RunUntilBrowsing();
    // Area 0 always counts as jammed: the map is not browsed.
    EXPECT_EQ(g_ScriptFlags.bytes[kMapJamFlag], 1);
    EXPECT_EQ(g_MapScreen.selected, 0);
    SetScriptFlag(kMapJamFlag, 0);  // lift it to browse this map
    EXPECT_EQ(g_MapScreen.rooms.size(), 3u);
    const auto* second = reinterpret_cast<const MapRoomEntry*>(g_MapScreen.map + 16);
    EXPECT_EQ(second->shown, 0u);
    Frame(0x0008);  // R1
    EXPECT_EQ(g_MapScreen.selected, 2);
    Frame(0x0004);  // L1
    EXPECT_EQ(g_MapScreen.selected, 0);
    Frame(0, 0x0004 | 0x0008);
    EXPECT_EQ(g_MapScreen.selected, 0);

    g_VisitedRoomBitmap = 0;
    Frame(kPadCircle);
    EXPECT_EQ(g_MapScreen.subState, 2);
    Frame();
    EXPECT_EQ(g_MapScreen.subState, 1) << "no list to open";

    // Cross goes back to the main menu, the VRAM under the map given back.
    Frame(kPadCross);
    int32_t done = 0;
    for (int i = 0; i < 60 && done == 0; ++i) done = Frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(step_, 0);
    EXPECT_NE(g_MenuDrive.state, 6);
}

TEST_F(MapScreenTest, AMalformedMapIsRefusedAndTheScreenLeaves) {
    OV::Test::LogCapture log;
    std::vector<uint8_t> bad = ThreeRoomMap();
    const uint32_t rooms = 1000;  // more entries than the file holds
    std::memcpy(bad.data(), &rooms, 4);
    MapDisc()[int32_t(kMapAreaTable[0].startSector)] = bad;
    const uint32_t freeBefore = g_GameHeap.sentinel.lower->size;
    int32_t done = 0;
    for (int i = 0; i < 80 && done == 0; ++i) done = Frame(kPadTriangle);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(g_MapScreen.exitResult, 1);
    EXPECT_NE(g_MenuDrive.state, 6);
    EXPECT_TRUE(OV::Test::Logged(log, "Invalid map scene"));
    EXPECT_EQ(g_GameHeap.sentinel.lower->size, freeBefore) << "every buffer given back";
}

}  // namespace
}  // namespace OV::Game
