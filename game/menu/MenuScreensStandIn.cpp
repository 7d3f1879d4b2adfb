/*
 * Every screen returns 1 from its first call and neither reads nor changes its step byte.
 */
#include "game/menu/MenuScreensStandIn.h"

namespace OV::Game {

int32_t RunSaveLoadScreen(uint8_t*) { return 1; }
int32_t RunOptionsScreen(uint8_t*) { return 1; }
int32_t RunHelpBookScreen(uint8_t*) { return 1; }
int32_t RunContainerScreen(uint8_t*) { return 1; }
int32_t RunGameOverScreen(uint8_t*) { return 1; }
int32_t RunNameEntryScreen(uint8_t*) { return 1; }
int32_t RunCombineScreen(uint8_t*) { return 1; }

}  // namespace OV::Game
