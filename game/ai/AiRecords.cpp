/*
 * Defines the AI's shared globals with their starting values and puts them back to those values on
 * a reset.
 */
#include "game/ai/AiRecords.h"
#include "game/ai/AiModuleData.h"

#include "game/ai/AiAreas.h"

namespace OV::Game {

std::array<AiActorState*, kAiActorCount> g_AiStateTable{};
uint32_t g_AiActiveMask = 0;
uint32_t g_AiRoundRobinCursor = 0;
uint32_t g_AiFrameBudget = kAiDefaultFrameBudget;
uint32_t g_AiActionCommitted = 0;
uint32_t g_AiRandomAccumulator = 0;
std::array<uint8_t, 8> g_AiDirectionOffsets = kAiCompassOffsets;
std::array<uint8_t, 4> g_AiHesitationLengths = kAiDefaultHesitationLengths;

RoomAiState* g_RoomAiState = nullptr;
NavTileGrid* g_NavTileGrid = nullptr;
GimmickOccupancyGrid* g_GimmickOccupancyGrid = nullptr;
uint8_t* g_RoomAiSection = nullptr;
uint8_t* g_RoomAiPatrol = nullptr;
uint8_t* g_RoomAiSpawnWords = nullptr;
uint8_t* g_RoomAiRouteGates = nullptr;
RoomAiHeader g_RoomAiHeader{};

void ResetAiState() {
    // This runs first, so the defaults set below win over whatever it leaves in these tables.
    Content::ClearModuleData(AiModuleData());
    g_AiStateTable = {};
    g_AiActiveMask = 0;
    g_AiRoundRobinCursor = 0;
    g_AiFrameBudget = kAiDefaultFrameBudget;
    g_AiActionCommitted = 0;
    g_AiRandomAccumulator = 0;
    g_AiDirectionOffsets = kAiCompassOffsets;
    g_AiHesitationLengths = kAiDefaultHesitationLengths;
    // The pointers are only dropped; nothing they point to is freed here.
    g_RoomAiState = nullptr;
    g_NavTileGrid = nullptr;
    g_GimmickOccupancyGrid = nullptr;
    g_RoomAiSection = nullptr;
    g_RoomAiPatrol = nullptr;
    g_RoomAiSpawnWords = nullptr;
    g_RoomAiRouteGates = nullptr;
    // The header holds copies of the pointers above, so it has to be cleared along with them.
    g_RoomAiHeader = RoomAiHeader{};
    // Directions count counter-clockwise from north, so the even ones are the four straight steps.
    g_AiRouteStepDirections = {0, 2, 4, 6};
}

}  // namespace OV::Game
