/*
 * Drives the menu camera zoom through one function whose argument picks the action: 1 starts it, 0
 * advances it by a frame, 2 ends it and puts the view back. Progress lives in global state, so the
 * checks depend on the order of the calls.
 */
#include "game/menu/MenuServices.h"

#include "MenuTestSupport.h"
#include "game/base/FileLoad.h"
#include "game/base/ViewContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

class MenuServicesTest : public OV::Test::MenuTest {};

TEST_F(MenuServicesTest, CameraZoomSwingsInPullsOutAndRestoresTheView) {
    // These differ from the 512 and 4096 the zoom sets, so the final checks prove a real restore.
    g_ViewContext.eye = {100, 200, 300, 0};
    g_ViewContext.viewScale = 3000;
    g_ProjectionDistance = 400;
    RunMenuCameraZoom(1);
    EXPECT_EQ(g_ProjectionDistance, 512);
    EXPECT_EQ(g_ViewContext.viewScale, 4096);
    EXPECT_EQ(g_MenuDraw.backdropDepth, 2046);
    EXPECT_TRUE(g_MenuDraw.layerFlag);
    EXPECT_TRUE(g_StatusScreenFlags.equipmentDisplay);
    std::vector<int32_t> distances;
    for (int i = 0; i < 11; ++i) {
        RunMenuCameraZoom(0);
        distances.push_back(g_MenuCameraZoom.distance);
    }
    // The opening swing: step table entries 10 down to 1 above 128, then held at 128.
    EXPECT_EQ(distances, (std::vector<int32_t>{224, 192, 176, 160, 144, 136, 132, 130, 129, 128, 128}));
    g_MenuCameraZoom.phase = 1;
    RunMenuCameraZoom(0);
    EXPECT_EQ(g_MenuCameraZoom.distance, 96);
    g_MenuCameraZoom.phase = 3;
    RunMenuCameraZoom(0);
    // 48 is step table entry 8 (176 - 128 in the swing above), giving 608 - 384 = 224.
    EXPECT_EQ(g_MenuCameraZoom.distance, 608 - 48 * 8);
    // The counter still at 8 shows that a second start leaves the running phase alone.
    RunMenuCameraZoom(1);  // already zooming: nothing restarts
    EXPECT_EQ(g_MenuCameraZoom.counter, 8);

    RunMenuCameraZoom(2);
    EXPECT_FALSE(g_MenuCameraZoom.active);
    EXPECT_EQ(g_ProjectionDistance, 400);
    EXPECT_EQ(g_ViewContext.eye.z, 300);
    EXPECT_EQ(g_ViewContext.viewScale, 3000);
    EXPECT_EQ(g_MenuDraw.backdropDepth, -4);
    EXPECT_FALSE(g_MenuDraw.layerFlag);
    EXPECT_FALSE(g_StatusScreenFlags.equipmentDisplay);
}

}  // namespace
}  // namespace OV::Game
