#include "game/menu/MenuScreensStandIn.h"

namespace OV::Game {

int32_t RunWeaponArtsScreen(uint8_t*) { return 1; }
int32_t RunActorStatusScreen(uint8_t*) { return 1; }
int32_t RunMapScreen(uint8_t*) { return 1; }
int32_t RunRecordsScreen(uint8_t*) { return 1; }

}  // namespace OV::Game
