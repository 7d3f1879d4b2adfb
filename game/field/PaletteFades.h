#pragma once
// Palette fades and coloured lights: 14 palette slots of 256 colours (slots 0-2 the
// room's, actor + 4 an actor's, 13 flashed with the room), the room's five
// background light colours and 17 coloured lights (0 the room light, 1 + n actor
// slot n). Effects start fades on them; the frame steps them once per game frame
// and uploads the changed palettes into VRAM at (768, 224) at its end.
// Palette colours are 15-bit console colours; light colours are 8-bit channels kept
// in 16.16 fixed point while they fade. Game fiber only.

#include <array>
#include <cstdint>

namespace OV::Game {

inline constexpr int kPaletteSlots = 14;
inline constexpr int kPaletteColours = 256;
inline constexpr int kLightColourCount = 5;
inline constexpr int kColourLights = 17;
inline constexpr int32_t kPaletteVramX = 768, kPaletteVramY = 224;

struct PaletteEntry {
    uint8_t red, green, blue;  // 0-31
    uint8_t mask;              // bit 15 of the colour
    uint8_t changeRed, changeGreen, changeBlue;  // the fade's change + 31 (31: none)
};

struct PaletteSlot {
    uint8_t active;
    uint8_t stepIndex;
    uint8_t frameCounter;
    uint8_t duration;
    uint8_t effectType;
    int8_t paramRed, paramGreen, paramBlue;  // kept for the pulsing type 9
    std::array<PaletteEntry, kPaletteColours> entries;
    std::array<uint16_t, kPaletteColours> saved;  // the slot's base palette
};
extern std::array<PaletteSlot, kPaletteSlots> g_PaletteSlots;
// Row n is slot n; uploaded whole when dirty.
extern std::array<std::array<uint16_t, kPaletteColours>, kPaletteSlots> g_WorkingPalette;
extern uint16_t g_PaletteDirty;
extern uint16_t g_PaletteEffectsEnabled;

struct LightColourValue {
    int32_t red, green, blue;  // 16.16
};
struct LightColourFade {
    std::array<LightColourValue, kLightColourCount> current;
    std::array<LightColourValue, kLightColourCount> step;
    uint8_t active;
    uint8_t frameCounter;
    uint8_t duration;
    uint8_t effectType;
    int32_t params[3];
    uint8_t saved[kLightColourCount][4];  // the room's light colours: R, G, B, spare
};
extern LightColourFade g_LightColourFade;

struct ColourLight {
    uint8_t active;
    uint8_t spare;
    uint8_t frameCounter;
    uint8_t duration;
    uint8_t effectType;
    int16_t paramRed, paramGreen, paramBlue;
    int16_t level;  // room light only: 0 or 0x4000
    int16_t levelStep;
    LightColourValue current;  // 16.16
    LightColourValue step;
    uint8_t base[4];  // R, G, B, spare
};
extern std::array<ColourLight, kColourLights> g_ColourLights;

// ---- Palette slots ----
void ApplyPaletteEffect(int32_t type, int32_t frames, int32_t slot, int32_t red, int32_t green, int32_t blue);
void FlashPaletteSlots(int32_t type, int32_t frames, int32_t red, int32_t green, int32_t blue);
void FlashPaletteSlot(int32_t type, int32_t frames, int32_t slot, int32_t red, int32_t green, int32_t blue);
void FlashPalettesAndLight(int32_t type, int32_t frames, int32_t red, int32_t green, int32_t blue);
void FlashActorPaletteAndLight(int32_t type, int32_t frames, int32_t actor, int32_t red, int32_t green, int32_t blue);
void SetPaletteEffectsEnabled(int32_t flag);
// Slots 0-13 take the colours as their base palette; higher numbers upload them
// straight to VRAM row 224 + slot. first + count stays within 256.
void SetPaletteColours(const uint16_t* colours, int32_t slot, int32_t first, int32_t count);
void SetRoomPaletteSlots(int32_t frames, const uint16_t* colours, int32_t ignored, int32_t offset);
void SetPaletteSlotColours(int32_t frames, int32_t slot, const uint16_t* colours, int32_t offset);
void SetActorPaletteSlotColours(int32_t frames, int32_t actor, const uint16_t* colours, int32_t offset);
void LoadPaletteSlot(int32_t frames, int32_t slot, const uint16_t* colours);
void SetPaletteSlotTinted(int32_t type, const uint16_t* colours, int32_t slot, int32_t red, int32_t green,
                          int32_t blue, int32_t apply);
void SetPaletteSlotOffset(const uint16_t* colours, int32_t slot, int32_t red, int32_t green, int32_t blue,
                          int32_t apply);
void StopPaletteFade(int32_t slot);
void StepPaletteFades();
void FlushPaletteUpload();
void ResetPaletteEffects();
// Brings the room's slots 0-2 back to their base palettes over 4 frames (the end of
// an action, whether or not effects are enabled).
void RestorePaletteSlots();

// One step of fade kind 0-6 on count colours in place; whether any is still lit.
// Kind 4 fades towards reference[i].
bool FadeColourArray(uint16_t* colours, int32_t count, int32_t amount, int32_t kind, const uint16_t* reference);
// Moves three 8-bit channels towards the target by a signed step; whether any moved.
bool StepColourTowards(uint8_t* colour, const uint8_t* target, int32_t step);

// The fade increment of step k of n (16, 8, 4 or 2) for a change of -31..31; the
// increments of one change sum to it.
int32_t PaletteFadeIncrement(int32_t change, int32_t steps, int32_t k);

// ---- Room light colours ----
void LoadRoomLightColours();
// colours: five (R, G, B, spare) byte quadruples.
void StartLightColourFade(int32_t frames, const uint8_t* colours);
void StartLightColourFadeAlt(int32_t frames, const uint8_t* colours);
void SetRoomLightColours(int32_t frames, const uint8_t* colours);
void OffsetLightColours(int32_t type, int32_t frames, int32_t red, int32_t green, int32_t blue);
// Parameters are signed bytes; the second form takes them whole.
void ApplyLightColourEffect(int32_t type, int32_t frames, int32_t red, int32_t green, int32_t blue);
void ApplyLightColourEffectAlt(int32_t type, int32_t frames, int32_t red, int32_t green, int32_t blue);
void StepLightColourFades();

// ---- Coloured lights ----
void ApplyLightEffect(int32_t type, int32_t frames, int32_t light, int32_t red, int32_t green, int32_t blue);
void FlashColourLight(int32_t type, int32_t frames, int32_t light, int32_t red, int32_t green, int32_t blue);
// colour: R, G, B bytes.
void StartColourLightFade(int32_t frames, int32_t light, const uint8_t* colour);
void SetColourLightBase(int32_t frames, int32_t light, const uint8_t* colour);
void StepColourLights();

void ResetPaletteFadesState();

}  // namespace OV::Game
