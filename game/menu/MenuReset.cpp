#include "game/menu/MenuReset.h"

#include "game/menu/MenuFrame.h"
#include "game/menu/MenuText.h"
#include "game/menu/MenuWindows.h"

namespace OV::Game {

void ResetMenuState() {
    ResetMenuWindowsState();
    ResetMenuTextState();
    ResetMenuFrameState();
}

}  // namespace OV::Game
