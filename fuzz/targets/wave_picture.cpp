// The scanline wave's picture file: the input is read as the picture, checked,
// uploaded and drawn in every mode for a few frames, then the wave is stopped.
#include "fuzz/FuzzTarget.h"
#include "fuzz/GameFrame.h"
#include "game/base/FileLoad.h"
#include "game/effects/ScanlineWave.h"

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    OV::Fuzz::GameFrame frame(data, size);
    StartScanlineWave(25, 25);  // the largest picture: 95 sectors
    for (int i = 0; i < 8; ++i) {
        ServiceFileLoadSlots();
        UpdateScanlineWave();
        if (g_ScanlineWave != nullptr && i == 4) {
            for (int32_t layer = 0; layer < kWaveLayerCount; ++layer) {
                ScanlineWaveLayer& l = g_ScanlineWave->layers[layer];
                l.flags = uint16_t((l.flags & ~kWaveModeMask) | (layer + (size & 1)) << 3);
                l.scale = uint16_t(size * 97);
                l.offsetX = int16_t(size);
                SetScanlineWaveLayer(layer);
            }
        }
        frame.Next();
    }
    StopScanlineWave();
}
