/*
 * Tallies calls in one shared global, which keeps accumulating until ResetPaletteFadesStandInState
 * replaces it.
 */
#include "render/gpu/PaletteFadesStandIn.h"

namespace OV::Render {

PaletteFadesStandIn g_PaletteFadesStandIn;

void ResetPaletteEffects() {}
void StepLightColourFades() { ++g_PaletteFadesStandIn.lightFadeSteps; }
void StepColourLights() { ++g_PaletteFadesStandIn.colourLightSteps; }
void StepPaletteFades() { ++g_PaletteFadesStandIn.paletteSteps; }
void FlushPaletteUpload() { ++g_PaletteFadesStandIn.uploads; }
void RestorePaletteSlots() {}
void EnablePaletteEffects() {}
// The colours are never read; each call overwrites the slot and count of the one before.
void SetPaletteColours(int32_t slot, const uint16_t*, int32_t count) {
    g_PaletteFadesStandIn.lastColourSlot = slot;
    g_PaletteFadesStandIn.lastColourCount = count;
}

// A fresh value brings lastColourSlot back to -1, not 0.
void ResetPaletteFadesStandInState() { g_PaletteFadesStandIn = PaletteFadesStandIn{}; }

}  // namespace OV::Render
