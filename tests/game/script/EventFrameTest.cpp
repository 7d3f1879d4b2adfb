// A room-entry trigger starts a disc event over real game frames: the field hands
// over to the event, the event moves the camera, sets a flag and ends, and the field
// goes back to free movement.
#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/ScriptFlags.h"
#include "game/field/Mechanisms.h"
#include "game/field/RoomExits.h"
#include "game/script/EventCamera.h"
#include "game/script/EventHandover.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "game/session/InGameLoop.h"
#include "render/RenderState.h"
#include "support/EventScriptBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Game {
namespace {

// The script bytes that ReadEvent serves. Global because the disc reader is a plain function
// without a context argument.
std::vector<uint8_t> g_Event;
// Stands in for the disc. The whole destination is zeroed first, so a script shorter than the
// request is followed by zeros, and any other sector reads as zeros but still succeeds.
int32_t ReadEvent(int32_t sector, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    // An event takes three sectors, so event 21, the one the trigger names, starts 63 sectors
    // after the base.
    if (sector == static_cast<int32_t>(kEventScriptSectorBase + 3 * 21))
        std::memcpy(destination, g_Event.data(), std::min<size_t>(bytes, g_Event.size()));
    return 1;
}

TEST(EventFrameTest, AnEntryTriggerRunsADiscEventThatMovesTheCameraSetsAFlagAndEnds) {
    ResetAllGameState();
    Render::ResetRenderState();
    InitInGameSession();
    OV::Test::InstallEventTestTables();
    Content::g_ContentSeams.discSectorReader = &ReadEvent;
    g_ViewContext.target = {0, 0, 0, 0};

    OV::Test::EventScriptBuilder event;
    event.Op(0xC0, {0x2C, 0x01, 0, 0, 0x40, 0x01});  // look-at to (300, 0, 320)
    event.Op(0xC2, {0, 6});                           // over 6 frames
    // Runs right after the move is started, so flag 250 is set while the camera still has frames
    // to go. The loop below looks for that overlap.
    event.Op(0x50, {OV::Test::FlagByte1(7, 250), OV::Test::FlagByte2(250), 1});
    event.Op(0xFF);
    g_Event = event.Build();
    InstallRoomTriggers(OV::Test::TriggerProgramBuilder().Entry(0x01, 21, {}).Build(), {}, {}, 0);

    ASSERT_EQ(EvaluateRoomTriggers(1), 1);
    BeginEventMode();
    int32_t frames = 0;
    bool flagSetWhileMoving = false;
    // Free movement counts as the end only after a frame has run; 60 frames bound a handover that
    // never finishes.
    for (; frames < 60 && !(frames > 0 && g_InGameMode == kModeFreeMovement); ++frames) {
        BuildGameFrame();
        // Serves the queued file loads between frames; the event's script arrives through them.
        ServiceFileLoadSlots();
        g_DrawBufferIndex = 1 - g_DrawBufferIndex;
        // The null check comes first because the camera record is gone once the event has ended.
        if (GetScriptFlag(250) == 1 && g_EventCamera != nullptr && GetEventCameraIdleMask() != 255)
            flagSetWhileMoving = true;
    }
    EXPECT_EQ(GetScriptFlag(250), 1);
    EXPECT_TRUE(flagSetWhileMoving) << "the event waits for its camera move before it ends";
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
    EXPECT_EQ(g_Platforms.paused, 0) << "the return from the event resumed the field";
    EXPECT_EQ(GetEventRunState(), kEventIdle);
    EXPECT_EQ(g_EventCamera, nullptr);
    EXPECT_EQ(g_ViewContext.target.x, 300 * 4096);
    EXPECT_EQ(g_ViewContext.target.z, 320 * 4096);
    EXPECT_LT(frames, 60);
    // The event's load must have given its slot back.
    for (const FileLoadSlot& slot : g_FileLoadSlots) EXPECT_EQ(slot.state, kFileLoadFree);
    ReleaseRoomTriggers();
    ResetAllGameState();
    Render::ResetRenderState();
}

}  // namespace
}  // namespace OV::Game
