/*
 * Holds the mode, player and session state as plain globals; the setters just store values and run
 * no mode code themselves.
 */
#include "game/base/InGameState.h"

namespace OV::Game {

int32_t g_InGameMode = 0;
int32_t g_InGameSubMode = 0;
int32_t g_PendingResultCount = 0;
uint32_t g_PlayerStateFlags = 0;
ObjectPosition g_PlayerPosition{};
InteractionState g_Interaction{};

int32_t g_RoomSceneVisible = 1;
int32_t g_EffectBusyFlags = 0;
PlayTimeClock g_PlayTime;
SessionGlobals g_Session;

void SetRoomSceneVisible(int32_t visible) { g_RoomSceneVisible = visible; }

void ClearInGameSubMode() { g_InGameSubMode = 0; }

void SetActionSubMode6() {
    g_InGameSubMode = 6;
    g_PendingResultCount = 0;
}

// Unlike the switch to sub-mode 6, this leaves g_PendingResultCount as it is.
void SetActionSubMode9() { g_InGameSubMode = 9; }

}  // namespace OV::Game
