#include "game/base/InGameState.h"

namespace OV::Game {

int32_t g_InGameMode = 0;
int32_t g_InGameSubMode = 0;
uint32_t g_PlayerStateFlags = 0;
ObjectPosition g_PlayerPosition{};

}  // namespace OV::Game
