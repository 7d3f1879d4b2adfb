// One input read as a room file that the player observations then print: the tick's
// snapshot (its tile events), the world details (the room's tiles, the navigation
// samples around the player, the items, the doors and containers) and the session
// block. Consistency errors
// are the observations' answer to a room they cannot describe.
#include "fuzz/FuzzTarget.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/observe/SessionObservation.h"
#include "game/observe/WorldDetails.h"
#include "game/session/GameServices.h"
#include "game/session/RoomEntry.h"
#include "game/trace/CombatLabHooks.h"
#include "support/ActorFixture.h"

#include <stdexcept>

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    Game::ResetAllGameState();
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    if (!Game::SetUpRoomFromFile(std::span<const uint8_t>(data, size), "ROOM.MPD")) return;
    // The player somewhere in or around the room, from the input's last bytes.
    const int16_t x = size >= 2 ? static_cast<int16_t>(data[size - 1] * 17 - 300) : 64;
    const int16_t z = size >= 2 ? static_cast<int16_t>(data[size - 2] * 17 - 300) : 64;
    OV::Test::TestActor player = OV::Test::PlaceTestActor(0, {.x = x, .z = z});
    player.model->radius = size >= 3 ? data[size - 3] : 40;
    player.model->height = 64;
    Game::CombatLabFieldFrame();
    Game::g_Session.inGameSessionActive = true;
    Game::g_InGameMode = 1;
    Game::Observe::ObservationSnapshot snapshot;
    try {
        Game::Observe::CaptureEncounterSnapshot(snapshot);
        nlohmann::json frame = nlohmann::json::object();
        Game::Observe::ObserveWorldDetails(frame, snapshot);
        (void)Game::Observe::ObserveSession(snapshot);
    } catch (const std::runtime_error&) {
    }
    Game::Observe::DestroyObservationSnapshot(snapshot);
    Game::ResetAllGameState();
}
