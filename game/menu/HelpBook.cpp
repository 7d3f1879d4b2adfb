#include "game/menu/HelpBook.h"

namespace OV::Game {

int32_t RunHelpBookScreen(uint8_t* step) {
    if (step != nullptr) *step = 0;
    return 1;
}

void ResetHelpBookState() {}

}  // namespace OV::Game
