#pragma once
// Stand-in for the palette fades and coloured lights until they land: nothing fades,
// the steps are only counted.

#include <cstdint>

namespace OV::Render {

struct PaletteFadesStandIn {
    int32_t paletteSteps = 0, lightFadeSteps = 0, colourLightSteps = 0, uploads = 0;
    int32_t lastColourSlot = -1, lastColourCount = 0;
};
extern PaletteFadesStandIn g_PaletteFadesStandIn;

void ResetPaletteEffects();
void StepLightColourFades();
void StepColourLights();
void StepPaletteFades();
void FlushPaletteUpload();
void RestorePaletteSlots();
void EnablePaletteEffects();
// Stores count colours into palette slot `slot` (uploaded with the next flush).
void SetPaletteColours(int32_t slot, const uint16_t* colours, int32_t count);

void ResetPaletteFadesStandInState();

}  // namespace OV::Render
