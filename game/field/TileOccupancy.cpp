/*
 * Keeps the reserved and blocked bits of navigation tiles, the gimmick counts per tile and the
 * room's eight event bits. Adding and removing a gimmick share one method that changes its tile's
 * cell by a 16-bit step. Without the navigation grid the tile marks are skipped, while a tile
 * outside it stops the game.
 */
#include "game/field/TileOccupancy.h"

#include "core/CrashHandler.h"
#include "game/base/Actor.h"
#include "game/base/AiActorState.h"
#include "game/base/RoomGrids.h"

namespace OV::Game {

namespace {

// A fault in the grids stops the game on the room AI's channel, as the AI's own do.
constexpr const char* kChannel = "ai";

}  // namespace

void ReserveNavTile(int32_t x, int32_t z) {
    if (g_NavTileGrid == nullptr) return;
    if (x < 0 || x > 31 || z < 0 || z > 31)
        Core::FatalStopPrintf(kChannel, "AI navigation tile (%d,%d) is out of bounds", x, z);
    // A bit, not a count: reserving twice is the same as once, and a single release frees the
    // tile.
    g_NavTileGrid->cells[z][x] |= kNavReserved;
}

void MarkNavTileBlocked(int32_t x, int32_t z) {
    if (g_NavTileGrid == nullptr) return;
    if (x < 0 || x > 31 || z < 0 || z > 31)
        Core::FatalStopPrintf(kChannel, "AI navigation tile (%d,%d) is out of bounds", x, z);
    g_NavTileGrid->cells[z][x] |= kNavBlocked;
}

// A null gimmick is fatal even in a room without grids, as that test comes first.
void AdjustGimmickOccupancy(const Gimmick* gimmick, uint16_t delta) {
    if (gimmick == nullptr) {
        Core::FatalStop(kChannel, "Gimmick occupancy requires an instance");
    }
    if (g_NavTileGrid == nullptr) return;
    const uint32_t tile = gimmick->tilePosition;
    // A position of 0x00050103 is x 3, layer 1, z 5.
    const uint32_t x = tile & 0xff, layer = (tile >> 8) & 0xff, z = (tile >> 16) & 0xff;
    // Only tiles of the 32 x 32 grid on layers 0..3 have a cell; anything else would
    // land in another cell or past the record.
    if (g_GimmickOccupancyGrid == nullptr || x > 31 || z > 31 || layer > 3) {
        Core::FatalStopPrintf(kChannel, "Gimmick occupancy placement (%u,%u,%u) is invalid", x, layer, z);
    }
    uint16_t& cell = g_GimmickOccupancyGrid->cells[z][x];
    // The sum wraps at 16 bits, which is how a removal subtracts.
    cell = static_cast<uint16_t>(cell + delta);
}

void AddGimmickOccupancy(const Gimmick* gimmick) { AdjustGimmickOccupancy(gimmick, kOccupancyGimmickUnit); }
// Adding 0xfc00 takes away 0x400: 0x0800 becomes 0x0400. The low ten bits stay as they are.
void RemoveGimmickOccupancy(const Gimmick* gimmick) { AdjustGimmickOccupancy(gimmick, 0xfc00); }

void ReleaseTileReservation(int32_t x, int32_t z) {
    if (g_NavTileGrid == nullptr) return;
    if (x < 0 || x > 31 || z < 0 || z > 31) Core::FatalStop(kChannel, "AI reservation release tile is out of bounds");
    g_NavTileGrid->cells[z][x] &= static_cast<uint16_t>(~kNavReserved);
}

// Numbers 8 to 30 are accepted but change nothing, since the mask has eight bits.
void SetRoomAiEventBit(int32_t n) {
    if (g_RoomAiState == nullptr || n < 0 || n > 31) return;
    if (n == 31)
        g_RoomAiState->eventMask = 0;
    else if (n < 8)
        g_RoomAiState->eventMask = static_cast<uint8_t>(g_RoomAiState->eventMask | (1u << n));
}

void ClearRoomAiEventBit(int32_t n) {
    if (g_RoomAiState == nullptr || n < 0 || n > 31) return;
    if (n == 31)
        g_RoomAiState->eventMask = 0xff;
    else if (n < 8)
        g_RoomAiState->eventMask = static_cast<uint8_t>(g_RoomAiState->eventMask & ~(1u << n));
}

void ReleaseActorContact(int32_t actorId) {
    if (actorId < 0 || actorId > 15) Core::FatalStop(kChannel, "AI cleanup actor ID is out of bounds");
    const Actor* actor = g_ActorTable[actorId];
    const AiActorState* s = g_AiStateTable[actorId];
    if (actor == nullptr && s == nullptr) return;
    if (actor == nullptr || s == nullptr) Core::FatalStop(kChannel, "AI contact release requires matching actor and AI state");
    // The layer sits in bits 8 to 15 of the reserved tile, and doubles as the event bit number:
    // layer 2 clears bit 2.
    const uint32_t layer = (s->reservedTile >> 8) & 0xff;
    if ((actor->command != 11 && actor->command != 14) || layer == 0) return;
    const auto* model = static_cast<const ActorModel*>(actor->model);
    // Reached only for commands 11 and 14 with a layer, so other actors may lack a model.
    if (model == nullptr) Core::FatalStop(kChannel, "AI contact release requires actor model");
    if ((model->platform & 0x0f) == 0) ClearRoomAiEventBit(static_cast<int32_t>(layer));
}

}  // namespace OV::Game
