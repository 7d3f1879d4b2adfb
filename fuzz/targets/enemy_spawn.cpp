// One input read as a room placement (40 bytes), a zone enemy definition (1,124
// bytes) and the enemy model file the definition names (the rest), spawned into an
// actor slot behind a player.
#include "content/ContentSeams.h"
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"

#include <cstring>

namespace {
std::span<const uint8_t> g_File;
int32_t ReadFile(int32_t, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    std::memcpy(destination, g_File.data(), std::min<size_t>(bytes, g_File.size()));
    return 1;
}
}  // namespace

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    constexpr size_t kPlacement = 40, kEnemy = sizeof(Game::EnemyRecord);
    if (size < kPlacement + kEnemy) return;
    Game::ResetAllGameState();
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    g_File = std::span<const uint8_t>(data + kPlacement + kEnemy, size - kPlacement - kEnemy);
    OV::Content::g_ContentSeams.discSectorReader = &ReadFile;
    Game::ZoneActorEntry entry{};
    const uint32_t words[2] = {100, static_cast<uint32_t>(g_File.size())};
    std::memcpy(entry.bytes.data(), words, 8);
    Game::g_ZoneTables.actorEntries = &entry;
    Game::g_ZoneTables.actorCount = 1;
    OV::Test::PlaceTestActor(0);
    const int32_t slot = data[5] & 15;
    Game::SpawnEnemyActor(slot, data, data + kPlacement, data[6]);
    Game::ReleaseActorSlot(slot, 0);
    Game::FreeZoneActorModelBuffer();
    Game::g_ZoneTables = {};
}
