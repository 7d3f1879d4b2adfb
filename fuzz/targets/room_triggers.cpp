// One input installed as a room's trigger program and evaluated with every kind of
// call the field makes (conditions read their operands from the program).
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"

#include <vector>

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    Game::ResetAllGameState();
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    Game::InitEventInterpreter();
    const std::vector<uint8_t> bytes(data, data + size);
    Game::InstallRoomTriggers(bytes, {}, {}, 0);
    for (int32_t kind : {2, 4, 8, 10, 12, 16, 32, 255, 1}) {
        Game::g_EventInterpreter.runState = Game::kEventIdle;
        (void)Game::EvaluateRoomTriggers(kind, 5, 3 | 4u << 16, kind == 4 ? 1 : 0);
    }
    Game::ReleaseRoomTriggers();
}
