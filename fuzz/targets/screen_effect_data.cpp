// The scripted screen effect's data block: the input is read from the disc as the
// block, then the effect runs its warp and both overlays for some frames and stops.
#include "fuzz/FuzzTarget.h"
#include "fuzz/GameFrame.h"
#include "game/base/FileLoad.h"
#include "game/effects/ScreenEffect.h"

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    OV::Fuzz::GameFrame frame(data, size);
    // The script's settings come from the block's first bytes.
    OV::Fuzz::ByteCursor settings(data, size);
    StartScreenEffect();
    for (int i = 0; i < 8; ++i) {
        ServiceFileLoadSlots();
        if (i == 3) {
            SetDistortionKind(settings.U8() % 8);
            SetDistortionWave(int16_t(settings.U16()), int16_t(settings.U16()));
            SetDistortionParameter(settings.U8() & 1);
        }
        UpdateScreenEffect();
        frame.Next();
    }
    StopScreenEffect();
}
