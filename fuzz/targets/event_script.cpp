// One input run as an event script from the script buffer for a bounded number of
// frames (the opcode tables of the shared builder, pads changing each frame), and as
// a room-local event table whose events are started by number.
#include "content/ContentSeams.h"
#include "audio/driver/NativeFrontEnd.h"
#include "fuzz/FuzzTarget.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/TestSeams.h"
#include "game/script/EventScript.h"
#include "game/script/FlowOpcodes.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "support/EventScriptBuilder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The ending leaves the session, which has no fiber here: the script just waits on.
void NoEnding() {}

int32_t ZeroReader(int32_t, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    return 1;
}

void RunFrames(int32_t frames) {
    namespace Game = OV::Game;
    for (int32_t frame = 0; frame < frames && Game::GetEventRunState() != Game::kEventIdle; ++frame) {
        Game::g_Pads.pressed = frame % 7 == 3 ? 0x0820 : 0;
        Game::g_Pads.held = Game::g_Pads.pressed | 0x10;
        Game::StepEventScripts();
        Game::ServiceFileLoadSlots();
    }
}

}  // namespace

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    Game::ResetAllGameState();
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    OV::Content::g_ContentSeams.discSectorReader = &ZeroReader;
    Game::InitEventInterpreter();
    Game::g_TestSeams.endingHook = &NoEnding;
    OV::Test::InstallEventTestTables();
    const std::vector<uint8_t> bytes(data, data + size);

    // As the room's entry script (refused when it overruns the buffer).
    Game::InstallRoomTriggers({}, bytes, {}, 1);
    if (Game::EvaluateRoomTriggers(1) == 1) {
        Game::ReleasePendingEvent();
        RunFrames(48);
    }
    // As a room-local table: its first events by number.
    Game::EndEventScript();
    Game::g_EventInterpreter.runState = Game::kEventIdle;
    Game::InstallRoomTriggers({}, {}, bytes, 1);
    for (int16_t event = 0; event < 3; ++event) {
        Game::RequestEvent(event, Game::kEventSourceRoomLocal);
        Game::ReleasePendingEvent();
        RunFrames(16);
        Game::EndEventScript();
        Game::g_EventInterpreter.runState = Game::kEventIdle;
    }
    Game::ReleaseRoomTriggers();
    // Posted voice commands go to the engine each input, as the game's sound tick does.
    OV::Audio::RenderNativeTick();
}
