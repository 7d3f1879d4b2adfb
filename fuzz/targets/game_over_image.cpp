// The game-over image: the input is read from the disc as the screen's image, which is
// uploaded, and the screen with its two-choice prompt runs and is drawn for some frames.
#include "fuzz/FuzzTarget.h"
#include "fuzz/GameFrame.h"
#include "game/base/FileLoad.h"
#include "game/save/SaveScreens.h"

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    {
        OV::Fuzz::GameFrame frame(data, size);
        uint8_t step = 0;
        for (int i = 0; i < 24 && step <= 2; ++i) {
            ServiceFileLoadSlots();
            (void)Save::RunGameOverScreen(&step);
            frame.Next();
        }
    }
    ResetAllGameState();
}
