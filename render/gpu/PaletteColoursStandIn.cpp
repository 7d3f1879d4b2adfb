/*
 * Clips a run of palette colours and hands it to the software GPU as a one-pixel-high rectangle.
 */
#include "render/gpu/PaletteColoursStandIn.h"

#include "render/gpu/SoftwareGpu.h"

#include <algorithm>

namespace OV::Render {

int32_t SetPaletteColours(int32_t slot, int32_t first, int32_t count, const uint16_t* colours) {
    if (slot < 0 || slot > 31 || first < 0 || first >= 256 || count <= 0 || colours == nullptr) return 0;
    // Slot 3, first 250, count 10 writes 6 colours at x 1018..1023, y 227.
    count = std::min(count, 256 - first);
    GetSoftwareGpu().WriteRect({768 + first, 224 + slot, count, 1}, colours);
    return 0;
}

}  // namespace OV::Render
