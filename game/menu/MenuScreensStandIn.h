#pragma once
// Stand-ins for the menu screens that are not built yet: each finishes at once, so a
// row or direct screen opens and returns straight to the main menu (or closes the
// menu).

#include <cstdint>

namespace OV::Game {

int32_t RunSaveLoadScreen(uint8_t* step);
int32_t RunOptionsScreen(uint8_t* step);
int32_t RunHelpBookScreen(uint8_t* step);
int32_t RunContainerScreen(uint8_t* step);
int32_t RunGameOverScreen(uint8_t* step);
int32_t RunNameEntryScreen(uint8_t* step);
int32_t RunCombineScreen(uint8_t* step);

}  // namespace OV::Game
