// What the player sees over whole frames of the real host, game fiber and in-game
// loop, in a 5 x 5 room with a textured floor: the picture after a camera turn, zoomed
// out and back in, and in first person.
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/ViewContext.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/ScreenTransition.h"
#include "game/session/InGameLoop.h"
#include "game/session/InGameModes.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/ActorFixture.h"
#include "support/NewGameHost.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace OV::Game {
namespace {

constexpr uint32_t kPadL1 = 0x0004, kPadR1 = 0x0008, kPadSelect = 0x0100;
constexpr int16_t kRoomSize = 5;
// The zone's image, 16 x 16 of one colour, and beside it (one page to the left) its
// half-resolution copy, which far polygons use; the loader moves both 320 left and
// 256 down.
constexpr int16_t kImageX = 640, kImageY = 0, kHalfImageX = kImageX - 64;
constexpr uint8_t kImageSize = 16;
constexpr uint16_t kFloorTexel = 20 | 10 << 5 | 5 << 10;

struct Picture {
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
};

Picture Shown() {
    Picture p;
    Render::GetSoftwareGpu().ComposeDisplayImage(p.pixels, p.width, p.height);
    return p;
}

size_t Differing(const Picture& a, const Picture& b) {
    if (a.pixels.size() != b.pixels.size()) return SIZE_MAX;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

// The share of the picture in the floor's colour: the texel as the display shows it,
// within one dither step (one 5-bit level) per channel.
double FloorShare(const Picture& p) {
    if (p.pixels.empty()) return 0;
    auto near = [](uint32_t pixel) {
        for (int channel = 0; channel < 3; ++channel) {
            const int shown = int(pixel >> (8 * channel) & 0xFF) >> 3;
            if (std::abs(shown - int(kFloorTexel >> (5 * channel) & 31)) > 1) return false;
        }
        return true;
    };
    return double(std::count_if(p.pixels.begin(), p.pixels.end(), near)) / double(p.pixels.size());
}

class FramePictureTest : public OV::Test::NewGameHostTest {
protected:
    void SetUp() override {
        NewGameHostTest::SetUp();
        OV::Test::RoomDataFolder data;
        OV::Test::RoomFileSpec room = OV::Test::SaveRoomSpec(kRoomSize, kRoomSize, 0);
        room.sections[0] = OV::Test::BuildTexturedFloorMesh(kRoomSize, kRoomSize, kImageX, kImageY, kImageSize, 128);
        room.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(size_t(kRoomSize) * kRoomSize, 0));
        OV::Test::ZoneFileSpec zone;
        zone.images = {OV::Test::BuildFlatTim(kImageX, kImageY, kImageSize, kFloorTexel),
                       OV::Test::BuildFlatTim(kHalfImageX, kImageY, kImageSize / 2, kFloorTexel)};
        data.AddZone(1, zone, {OV::Test::BuildRoomFile(room)});
        Install(data);
    }
    // Free movement with the player standing in the middle of the room and the camera on him.
    void EnterRoom() {
        for (int i = 0; i < 400 && !(g_InGameMode == kModeFreeMovement && g_ScreenTransition.state == kTransitionNone);
             ++i)
            Frame();
        ASSERT_EQ(g_InGameMode, kModeFreeMovement);
        // The player's block as a spawn leaves it (no model file is in this folder).
        if (GetActorModel(0) == nullptr) g_PlayerActor = OV::Test::PlaceTestActor(0).actor;
        ActorModel* player = GetActorModel(0);
        ASSERT_NE(player, nullptr);
        player->x = kRoomSize * 64, player->y = 0, player->z = kRoomSize * 64;
        ResetFieldCamera(-1, 1);
        // The look-at reaches the player and the HUD slides in.
        for (int i = 0; i < 60; ++i) Frame();
        ASSERT_EQ(IsCameraOnPlayer(), 1);
        Settle();
    }
    // Frames until the camera is at rest, then two more (both buffers drawn at rest).
    void Settle() {
        for (int i = 0; i < 200 && !FieldCameraAtRest(); ++i) Frame();
        ASSERT_TRUE(FieldCameraAtRest());
        Frame();
        Frame();
    }
    void Turn(uint32_t button) {
        Frame(button);
        Settle();
    }
};

// A turn shows each angle once: turned away the picture is another, turned back it is the
// one before, pixel for pixel, and so is the picture drawn over buffers full of another
// screen (as a room entered fresh at that angle shows it).
TEST_F(FramePictureTest, ACameraTurnLeavesNoEarlierAngleBehind) {
    EnterRoom();
    const Picture before = Shown();
    ASSERT_GT(FloorShare(before), 0.05);
    Turn(kPadL1);
    EXPECT_EQ(g_FieldCamera.yaw, 2048 + 512);
    const Picture away = Shown();
    EXPECT_GT(Differing(away, before), 1000u) << "L1 did not turn the view";
    EXPECT_GT(FloorShare(away), 0.05);
    Turn(kPadR1);
    EXPECT_EQ(g_FieldCamera.yaw, 2048);
    EXPECT_EQ(Differing(Shown(), before), 0u) << "an earlier angle of the floor is still on screen";

    // Both frame buffers (320 x 224 each) filled with another picture. Two frames draw each
    // buffer once, two more settle the HUD icons whose palette this folder leaves at VRAM
    // (0, 0), inside the buffer shown while the other is drawn.
    Render::GetSoftwareGpu().FillRect({0, 0, 640, 224}, 0, 200, 0);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(Differing(Shown(), before), 0u) << "the earlier picture shows through";
}

// Select zooms out to the far distance and back: the floor stays on screen, its share of
// the picture shrinking about as the square of the distances (1,536 / 2,304)^2 = 0.44 (the
// near view crops the floor's edges, so a little more), and zoomed back in the picture is
// the one before.
TEST_F(FramePictureTest, ZoomingOutAndInKeepsTheFloor) {
    EnterRoom();
    const Picture near = Shown();
    const double nearShare = FloorShare(near);
    ASSERT_GT(nearShare, 0.05);
    Turn(kPadSelect);
    ASSERT_EQ(g_FieldCamera.distance, kFarDistance);
    const double ratio = FloorShare(Shown()) / nearShare;
    EXPECT_GT(ratio, 0.35) << "the floor is (partly) gone in the far view";
    EXPECT_LT(ratio, 0.6);
    Turn(kPadSelect);
    ASSERT_EQ(g_FieldCamera.distance, kNearDistance);
    EXPECT_EQ(Differing(Shown(), near), 0u);
}

// Start moves the eye to the player's head, looking the way the camera looked: the floor
// ahead fills much of the picture.
TEST_F(FramePictureTest, TheFirstPersonViewShowsTheFloor) {
    EnterRoom();
    Frame(kPadStart);
    for (int i = 0; i < 60 && !(g_InGameMode == kModeFirstPerson && g_InGameSubMode == 1); ++i) Frame();
    ASSERT_EQ(g_InGameMode, kModeFirstPerson);
    ASSERT_EQ(g_InGameSubMode, 1);
    Frame();
    Frame();
    EXPECT_GT(FloorShare(Shown()), 0.25);
}

}  // namespace
}  // namespace OV::Game
