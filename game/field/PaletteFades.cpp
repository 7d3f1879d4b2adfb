/*
 * Palette rows, the background gradient and the coloured lights are faded or set at once through
 * parallel paths: a start call computes a target from the current or saved colour, and a Step
 * function advances the active fades by one tick per call. Palette fades move small integer
 * channels through precomputed increments into g_WorkingPalette, which FlushPaletteUpload copies
 * to VRAM when g_PaletteDirty is set, so a flush has to follow the steps for a change to show.
 * Gradient and light fades add 16.16 fixed-point steps and send their values on directly. Effect
 * types 9 and 10 hand over to each other when a fade finishes, which makes an endless pulse. The
 * Flash functions test g_PaletteEffectsEnabled before starting anything, while the Apply functions
 * for palettes and coloured lights do not.
 */
#include "game/field/PaletteFades.h"

#include "core/Log.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomRenderer.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

// Each slot keeps its current channels in entries and the colours that effects return to in saved.
// A fade changes entries but leaves saved alone.
std::array<PaletteSlot, kPaletteSlots> g_PaletteSlots{};
// Packed colours in the layout that is uploaded, one row per slot. A pixel colour here can differ
// from its entry: a faded entry that reaches black is shown as blue 1.
std::array<std::array<uint16_t, kPaletteColours>, kPaletteSlots> g_WorkingPalette{};
uint16_t g_PaletteDirty = 0;
// Gates the start of effects. Clearing it does not freeze a palette fade that is already running,
// because StepPaletteFades never reads it.
uint16_t g_PaletteEffectsEnabled = 1;
LightColourFade g_LightColourFade{};
// Light 0 tints the room, and light n + 1 belongs to actor n. Channels are 16.16 fixed point with
// 64 as the neutral value.
std::array<ColourLight, kColourLights> g_ColourLights{};

namespace {

// Bias added to a stored change so that -31..31 fits an unsigned byte as 0..62; 31 therefore means
// a change of zero. Going from 10 to 4 is stored as 25.
constexpr int32_t kNoChange = 31;

// ---- Fade increments: four tables of 63 changes (-31..31) by 16, 8, 4 and 2 steps.

constexpr int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Total change reached after step k. The last step returns d itself, so rounding on the way never
// leaves a fade short of its target. For d = 5 and n = 2 the totals are 2 and 5; for d = -5 they
// are -3 and -5.
constexpr int32_t FadeSum(int32_t d, int32_t n, int32_t k) {
    if (k < 0) return 0;
    if (k == n - 1) return d;
    return d >= 0 ? FloorDiv((k + 1) * d, n) : FloorDiv((k + 1) * d - 1, n);
}

// The first index is the change plus 31 and the second is the step, giving the amount to add at
// that step.
struct FadeTables {
    int8_t steps16[63][16];
    int8_t steps8[63][8];
    int8_t steps4[63][4];
    int8_t steps2[63][2];
};

constexpr FadeTables MakeFadeTables() {
    FadeTables t{};
    for (int32_t d = -31; d <= 31; ++d) {
        // Each increment is the difference of two neighbouring totals, so a row adds up to exactly
        // d. A change of 5 in two steps becomes 2 then 3, and -5 becomes -3 then -2.
        for (int32_t k = 0; k < 16; ++k) t.steps16[d + 31][k] = int8_t(FadeSum(d, 16, k) - FadeSum(d, 16, k - 1));
        for (int32_t k = 0; k < 8; ++k) t.steps8[d + 31][k] = int8_t(FadeSum(d, 8, k) - FadeSum(d, 8, k - 1));
        for (int32_t k = 0; k < 4; ++k) t.steps4[d + 31][k] = int8_t(FadeSum(d, 4, k) - FadeSum(d, 4, k - 1));
        for (int32_t k = 0; k < 2; ++k) t.steps2[d + 31][k] = int8_t(FadeSum(d, 2, k) - FadeSum(d, 2, k - 1));
    }
    return t;
}
constexpr FadeTables kFadeTables = MakeFadeTables();

// Picks the table by duration. Together with the wait of duration / 8 calls per step in
// StepPaletteFades this gives 16 calls for duration 8, 32 for duration 16 and 8 for duration 4.
int32_t StepsFor(int32_t duration) {
    if (duration >= 8) return 16;
    if (duration >= 4) return 8;
    if (duration >= 2) return 4;
    return 2;
}

bool SlotInRange(int32_t slot, const char* what) {
    if (slot >= 0 && slot < kPaletteSlots) return true;
    Core::LogFormat(Core::LogLevel::Warn, "render", "{}: palette slot {} refused (0-13)", what, slot);
    return false;
}

bool LightInRange(int32_t light, const char* what) {
    if (light >= 0 && light < kColourLights) return true;
    Core::LogFormat(Core::LogLevel::Warn, "render", "{}: light {} refused (0-16)", what, light);
    return false;
}

int32_t Red(uint16_t c) { return c & 31; }
int32_t Green(uint16_t c) { return (c >> 5) & 31; }
int32_t Blue(uint16_t c) { return (c >> 10) & 31; }
// Channels must already be within 0..31 and mask 0 or 1, since nothing is masked here and a larger
// value would spill into the next channel.
uint16_t Pack(int32_t r, int32_t g, int32_t b, int32_t mask) {
    return static_cast<uint16_t>(r | g << 5 | b << 10 | mask << 15);
}

// Never turns a visible colour into the transparent colour 0.
void KeepVisible(int32_t rgb[3]) {
    for (int k = 0; k < 3; ++k) rgb[k] = std::clamp(rgb[k], 0, 31);
    // Blue 1 packs to 0x0400, which looks almost black but is not the value 0.
    if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) rgb[2] = 1;
}

// The palette effect's target of one colour; false for type 11 (no change).
bool PaletteTarget(int32_t type, const int32_t c[3], const int32_t s[3], const int32_t p[3], int32_t out[3]) {
    // Green, red and blue weigh 3, 2 and 1, which sum to 6. White (31, 31, 31) gives 186, so
    // dividing by 6 yields full grey 31 and dividing by 12 yields half grey 15.
    const int32_t grey = 3 * c[1] + 2 * c[0] + c[2];
    // The same weights times 171 sum to 1026, close to 1024, so a shift replaces the division:
    // saved white gives 31806, which is 31 after >> 10 and 15 after >> 11.
    const int32_t savedGrey = (513 * s[1] + 342 * s[0] + 171 * s[2]);
    for (int k = 0; k < 3; ++k) {
        switch (type) {
            case 1: out[k] = p[k] + c[k] / 2; break;
            case 2: out[k] = p[k] + grey / 6; break;
            case 3: out[k] = p[k] + grey / 12; break;
            case 4:
            case 9: out[k] = s[k] + p[k]; break;
            case 5: out[k] = p[k] + s[k] / 2; break;
            case 6: out[k] = p[k] + (savedGrey >> 10); break;
            case 7: out[k] = p[k] + (savedGrey >> 11); break;
            case 8:
            case 15: out[k] = s[k]; break;
            case 11: return false;
            // Inverts the current colour: with no offset, 10 becomes 21 and 31 becomes 0.
            case 12: out[k] = p[k] - c[k] + 31; break;
            case 13: out[k] = p[k] + ((3 * s[k]) >> 2); break;
            // Types 0, 10 and 14 land here too and shift the current colour by the offset.
            default: out[k] = c[k] + p[k]; break;
        }
    }
    KeepVisible(out);
    return true;
}

void WriteWorking(int32_t slot, int32_t i) {
    const PaletteEntry& e = g_PaletteSlots[slot].entries[i];
    g_WorkingPalette[slot][i] = Pack(e.red, e.green, e.blue, e.mask);
}

void StoreEntry(PaletteEntry& e, uint16_t colour) {
    e.red = uint8_t(Red(colour)), e.green = uint8_t(Green(colour)), e.blue = uint8_t(Blue(colour));
    e.mask = uint8_t(colour >> 15);
    // Clearing the changes keeps a later step from moving the entry by an amount left over from an
    // earlier fade.
    e.changeRed = e.changeGreen = e.changeBlue = kNoChange;
}

// Callers fill in the entries' changes themselves. The duration is kept in eight bits, so frames
// has to be within 1..255.
void StartSlotFade(PaletteSlot& s, int32_t frames, int32_t type) {
    s.active = 1;
    s.stepIndex = 0;
    s.frameCounter = 0;
    s.duration = uint8_t(frames);
    s.effectType = uint8_t(type);
}

// Fades (or, without frames, sets) one slot to 256 new colours; the entries' mask
// bits stay.
void FadeSlotTo(int32_t frames, int32_t slot, const uint16_t* colours, bool markDirty) {
    PaletteSlot& s = g_PaletteSlots[slot];
    for (int i = 0; i < kPaletteColours; ++i) {
        PaletteEntry& e = s.entries[i];
        const uint16_t c = colours[i];
        if (frames > 0) {
            // Measured from the entry's present value, so a fade started in the middle of another
            // one continues from the colour reached so far without a jump.
            e.changeRed = uint8_t(Red(c) - e.red + kNoChange);
            e.changeGreen = uint8_t(Green(c) - e.green + kNoChange);
            e.changeBlue = uint8_t(Blue(c) - e.blue + kNoChange);
        } else {
            e.red = uint8_t(Red(c)), e.green = uint8_t(Green(c)), e.blue = uint8_t(Blue(c));
            WriteWorking(slot, i);
        }
    }
    if (frames > 0)
        StartSlotFade(s, frames, 0);
    else
        s.active = 0;
    // Without markDirty a colour set at once waits in the working palette until something else
    // raises the flag. A timed fade raises it on its own in StepPaletteFades.
    if (markDirty) g_PaletteDirty = 1;
}

// ---- Lights ----

int32_t Whole(int32_t fixed) { return fixed / 65536; }

// The light effect's target channels from current c and saved or base s.
bool LightTarget(int32_t type, const int32_t c[3], const int32_t s[3], const int32_t p[3], int32_t limit,
                 int32_t out[3]) {
    const int32_t grey = (3 * c[1] + 2 * c[0] + c[2]) / 6;
    const int32_t savedGrey = (3 * s[1] + 2 * s[0] + s[2]) / 6;
    for (int k = 0; k < 3; ++k) {
        switch (type) {
            case 1: out[k] = p[k] + c[k] / 2; break;
            case 2: out[k] = p[k] + grey; break;
            case 3: out[k] = p[k] + grey / 2; break;
            case 4:
            case 9: out[k] = p[k] + s[k]; break;
            case 5: out[k] = p[k] + s[k] / 2; break;
            case 6: out[k] = p[k] + savedGrey; break;
            case 7: out[k] = p[k] + savedGrey / 2; break;
            case 8:
            case 15: out[k] = s[k]; break;
            case 11: return false;
            default: out[k] = p[k] + c[k]; break;
        }
        out[k] = std::clamp(out[k], 0, limit);
    }
    return true;
}

// Amount to add per call so that the target is reached after 2 * frames calls. Going from 64 to
// 128 with frames 4 gives 64 * 65536 / 8 = 524288, which is 8 per call for 8 calls. frames must be
// above zero, as it is the divisor.
int32_t FadeStep(int32_t target, int32_t current, int32_t frames) {
    return static_cast<int32_t>((int64_t{target} - Whole(current)) * 65536 / (2 * frames));
}

void SendGradient() {
    uint8_t packed[kLightColourCount * 4];
    for (int i = 0; i < kLightColourCount; ++i) {
        const LightColourValue& v = g_LightColourFade.current[i];
        // Red goes in the low byte, then green and blue, and the top byte stays 0.
        const uint32_t word = (uint32_t(Whole(v.red)) & 0xFF) | (uint32_t(Whole(v.green)) & 0xFF) << 8 |
                              (uint32_t(Whole(v.blue)) & 0xFF) << 16;
        std::memcpy(packed + 4 * i, &word, 4);
    }
    SetBackgroundGradient(packed);
}

// Turns a light's channels into signed offsets around neutral: 64 gives 0, 0 gives -64 and 128
// gives 64. Callers invoke it after changing current, otherwise the change stays unseen.
void OutputLight(int32_t light) {
    const ColourLight& l = g_ColourLights[light];
    const int8_t offsets[3] = {int8_t(Whole(l.current.red) - 64), int8_t(Whole(l.current.green) - 64),
                               int8_t(Whole(l.current.blue) - 64)};
    if (light == 0) {
        // The level travels only with light 0; its highest effect target, 0x4000, is passed on as
        // 0x1000.
        SetRoomTintOverride(offsets, l.level >> 2);
    } else {
        // The actor record keeps its offsets as B, G, R.
        const int8_t blueFirst[3] = {offsets[2], offsets[1], offsets[0]};
        SetActorLightOffset(light - 1, reinterpret_cast<const uint8_t*>(blueFirst));
    }
}

void StartLightFadeTo(int32_t frames, int32_t light, const int32_t target[3]) {
    ColourLight& l = g_ColourLights[light];
    if (frames > 0) {
        l.step = {FadeStep(target[0], l.current.red, frames), FadeStep(target[1], l.current.green, frames),
                  FadeStep(target[2], l.current.blue, frames)};
        // A fade to a given colour leaves the level where it is. A levelStep left over from an
        // earlier effect would keep moving it.
        l.levelStep = 0;
        l.active = 1, l.frameCounter = 0, l.duration = uint8_t(frames), l.effectType = 0;
    } else {
        l.current = {target[0] * 65536, target[1] * 65536, target[2] * 65536};
        l.active = 0;
        OutputLight(light);
    }
}

}  // namespace

int32_t PaletteFadeIncrement(int32_t change, int32_t steps, int32_t k) {
    // Anything outside the tables counts as no movement, so callers can pass a finished step or an
    // odd change without reading out of bounds.
    if (change < -31 || change > 31 || k < 0 || k >= steps) return 0;
    switch (steps) {
        case 16: return kFadeTables.steps16[change + 31][k];
        case 8: return kFadeTables.steps8[change + 31][k];
        case 4: return kFadeTables.steps4[change + 31][k];
        case 2: return kFadeTables.steps2[change + 31][k];
        default: return 0;
    }
}

// ---- Palette slots -------------------------------------------------------------

void ApplyPaletteEffect(int32_t type, int32_t frames, int32_t slot, int32_t red, int32_t green, int32_t blue) {
    if (!SlotInRange(slot, "palette effect")) return;
    PaletteSlot& s = g_PaletteSlots[slot];
    // Type 11 does not stop the running fade. It clears the follow-up, so a pulse ends when its
    // current leg is done.
    if (type == 11) {
        s.effectType = 0;
        return;
    }
    const int32_t p[3] = {red, green, blue};
    for (int i = 0; i < kPaletteColours; ++i) {
        PaletteEntry& e = s.entries[i];
        // Fully zero entries are transparent and take no part in effects. The change is still
        // reset, or the new fade would replay the old one.
        if (e.red == 0 && e.green == 0 && e.blue == 0 && e.mask == 0) {
            e.changeRed = e.changeGreen = e.changeBlue = kNoChange;
            continue;
        }
        const int32_t c[3] = {e.red, e.green, e.blue};
        const uint16_t saved = s.saved[i];
        const int32_t base[3] = {Red(saved), Green(saved), Blue(saved)};
        int32_t target[3];
        // The target has passed KeepVisible, so a visible colour does not end as transparent, and
        // both ends lie in 0..31, which keeps the biased change within 0..62.
        PaletteTarget(type, c, base, p, target);
        if (frames > 0) {
            e.changeRed = uint8_t(target[0] - c[0] + kNoChange);
            e.changeGreen = uint8_t(target[1] - c[1] + kNoChange);
            e.changeBlue = uint8_t(target[2] - c[2] + kNoChange);
        } else {
            e.red = uint8_t(target[0]), e.green = uint8_t(target[1]), e.blue = uint8_t(target[2]);
            WriteWorking(slot, i);
        }
    }
    if (frames > 0) {
        StartSlotFade(s, frames, type);
        // Only type 9 stores its offsets. The type 4 leg of a pulse passes halved values through
        // here and must leave the originals for the next upswing.
        if (type == 9) s.paramRed = int8_t(red), s.paramGreen = int8_t(green), s.paramBlue = int8_t(blue);
    } else {
        s.active = 0;
        g_PaletteDirty = 1;
    }
}

void FlashPaletteSlots(int32_t type, int32_t frames, int32_t red, int32_t green, int32_t blue) {
    for (int32_t slot = 0; slot < 3; ++slot)
        if (g_PaletteEffectsEnabled != 0) ApplyPaletteEffect(type, frames, slot, red, green, blue);
}

void FlashPaletteSlot(int32_t type, int32_t frames, int32_t slot, int32_t red, int32_t green, int32_t blue) {
    if (g_PaletteEffectsEnabled != 0) ApplyPaletteEffect(type, frames, slot, red, green, blue);
}

void FlashPalettesAndLight(int32_t type, int32_t frames, int32_t red, int32_t green, int32_t blue) {
    FlashPaletteSlots(type, frames, red, green, blue);
    if (g_PaletteEffectsEnabled != 0) ApplyLightEffect(type, frames, 0, red, green, blue);
    // Slot 13 flashes along with the three room slots and light 0.
    if (g_PaletteEffectsEnabled != 0) ApplyPaletteEffect(type, frames, 13, red, green, blue);
}

void FlashActorPaletteAndLight(int32_t type, int32_t frames, int32_t actor, int32_t red, int32_t green, int32_t blue) {
    // Actors 0..8 map to slots 4..12 and lights 1..9.
    if (actor < 0 || actor > 8) return;
    if (g_PaletteEffectsEnabled != 0) ApplyPaletteEffect(type, frames, actor + 4, red, green, blue);
    if (g_PaletteEffectsEnabled != 0) ApplyLightEffect(type, frames, actor + 1, red, green, blue);
}

void SetPaletteEffectsEnabled(int32_t flag) { g_PaletteEffectsEnabled = static_cast<uint16_t>(flag); }

// Replaces colours outright: the fade stops, and the working, saved and current values all take
// the new colour, so later effects return to it. Only the given range is written, but the fade
// stops for the whole slot.
void SetPaletteColours(const uint16_t* colours, int32_t slot, int32_t first, int32_t count) {
    if (colours == nullptr || first < 0 || count < 0 || first + count > kPaletteColours) {
        Core::LogFormat(Core::LogLevel::Warn, "render", "palette colours {}+{} refused (256 per row)", first, count);
        return;
    }
    // Rows past the managed slots have no fade state, so they go straight to VRAM without waiting
    // for a flush. A negative slot falls through to SlotInRange and is refused.
    if (slot >= kPaletteSlots) {
        if (kPaletteVramY + slot >= 512) {
            Core::LogFormat(Core::LogLevel::Warn, "render", "palette row {} refused: below VRAM", kPaletteVramY + slot);
            return;
        }
        if (count > 0)
            Render::UploadVramRect({int16_t(kPaletteVramX + first), int16_t(kPaletteVramY + slot), int16_t(count), 1},
                                   colours);
        return;
    }
    if (!SlotInRange(slot, "palette colours")) return;
    PaletteSlot& s = g_PaletteSlots[slot];
    s.active = 0;
    for (int32_t i = first; i < first + count; ++i) {
        const uint16_t c = colours[i - first];
        g_WorkingPalette[slot][i] = c;
        s.saved[i] = c;
        StoreEntry(s.entries[i], c);
    }
    g_PaletteDirty = 1;
}

void SetRoomPaletteSlots(int32_t frames, const uint16_t* colours, int32_t, int32_t offset) {
    // The offset counts groups of 16 colours and moves the source of slot 0 only. The limit 16
    // keeps that read inside the 768 colours the three slots draw on: 16 * 16 + 256 = 512.
    if (g_PaletteEffectsEnabled == 0 || colours == nullptr || offset < 0 || offset > 16) return;
    FadeSlotTo(frames, 0, colours + 16 * offset, true);
    FadeSlotTo(frames, 1, colours + 256, true);
    FadeSlotTo(frames, 2, colours + 512, true);
}

void SetPaletteSlotColours(int32_t frames, int32_t slot, const uint16_t* colours, int32_t offset) {
    if (g_PaletteEffectsEnabled == 0 || colours == nullptr || offset < 0) return;
    if (!SlotInRange(slot, "palette slot colours")) return;
    // saved is not updated, so an effect such as type 8 still brings back the earlier colours.
    FadeSlotTo(frames, slot, colours + 16 * offset, true);
}

void SetActorPaletteSlotColours(int32_t frames, int32_t actor, const uint16_t* colours, int32_t offset) {
    SetPaletteSlotColours(frames, actor + 4, colours, offset);
}

void LoadPaletteSlot(int32_t frames, int32_t slot, const uint16_t* colours) {
    if (colours == nullptr || !SlotInRange(slot, "palette slot load")) return;
    FadeSlotTo(frames, slot, colours, false);
}

namespace {

// Builds new saved colours from the given ones, and with apply also shows them. Types 5, 6 and 7
// use half, grey or half grey; other types just add the offset. A red of 20 with offset 3 becomes
// 13 under type 5 and 23 under type 0.
void SetSlotDerived(int32_t type, const uint16_t* colours, int32_t slot, const int32_t p[3], int32_t apply) {
    if (colours == nullptr || !SlotInRange(slot, "palette slot tint")) return;
    PaletteSlot& s = g_PaletteSlots[slot];
    for (int i = 0; i < kPaletteColours; ++i) {
        const uint16_t given = colours[i];
        uint16_t out = given;
        // A colour whose channels are all 0 is kept as it is, mask bit included; PaletteTarget
        // would have raised it to blue 1.
        if ((given & 0x7FFF) != 0) {
            const int32_t c[3] = {Red(given), Green(given), Blue(given)};
            int32_t rgb[3];
            // The given colour serves as both current and saved, so the types that read saved work
            // on the new colours and not on the slot's old ones.
            if (type == 5 || type == 6 || type == 7)
                PaletteTarget(type, c, c, p, rgb);
            else
                PaletteTarget(0, c, c, p, rgb);
            out = Pack(rgb[0], rgb[1], rgb[2], given >> 15);
        }
        s.saved[i] = out;
        if (apply != 0) {
            g_WorkingPalette[slot][i] = out;
            // During a fade the entries are left alone, since its remaining increments were
            // computed from them and would otherwise end on the wrong colour.
            if (s.active == 0) StoreEntry(s.entries[i], out);
        }
    }
    g_PaletteDirty = 1;
}

}  // namespace

void SetPaletteSlotTinted(int32_t type, const uint16_t* colours, int32_t slot, int32_t red, int32_t green,
                          int32_t blue, int32_t apply) {
    const int32_t p[3] = {red, green, blue};
    SetSlotDerived(type, colours, slot, p, apply);
}

void SetPaletteSlotOffset(const uint16_t* colours, int32_t slot, int32_t red, int32_t green, int32_t blue,
                          int32_t apply) {
    const int32_t p[3] = {red, green, blue};
    SetSlotDerived(0, colours, slot, p, apply);
}

void StopPaletteFade(int32_t slot) {
    // Entries stay at the colour reached so far, part of the way to the target.
    if (SlotInRange(slot, "palette fade stop")) g_PaletteSlots[slot].active = 0;
}

void StepPaletteFades() {
    for (int32_t slot = 0; slot < kPaletteSlots; ++slot) {
        PaletteSlot& s = g_PaletteSlots[slot];
        if (s.active == 0) continue;
        g_PaletteDirty = 1;
        // The wait is duration / 8 calls per step, rounded down. Duration 20 steps on each second
        // call; below 8 the quotient is 0 and each call makes a step.
        if (++s.frameCounter < (s.duration >> 3)) continue;
        s.frameCounter = 0;
        const int32_t steps = StepsFor(s.duration);
        for (int i = 0; i < kPaletteColours; ++i) {
            PaletteEntry& e = s.entries[i];
            // Colour-0 entries stay transparent: their changes are dropped when the
            // fade begins. An entry that passes through black later keeps stepping,
            // so that it ends exactly on its target.
            if (s.stepIndex == 0 && e.red == 0 && e.green == 0 && e.blue == 0)
                e.changeRed = e.changeGreen = e.changeBlue = kNoChange;
            if (e.changeRed == kNoChange && e.changeGreen == kNoChange && e.changeBlue == kNoChange) continue;
            int32_t rgb[3] = {e.red + PaletteFadeIncrement(e.changeRed - kNoChange, steps, s.stepIndex),
                              e.green + PaletteFadeIncrement(e.changeGreen - kNoChange, steps, s.stepIndex),
                              e.blue + PaletteFadeIncrement(e.changeBlue - kNoChange, steps, s.stepIndex)};
            for (int32_t& c : rgb) c = std::clamp(c, 0, 31);
            // Stored before KeepVisible on purpose: the entry holds the exact running value, while
            // only the packed copy is raised from black.
            e.red = uint8_t(rgb[0]), e.green = uint8_t(rgb[1]), e.blue = uint8_t(rgb[2]);
            KeepVisible(rgb);  // what is shown is never the transparent colour
            g_WorkingPalette[slot][i] = Pack(rgb[0], rgb[1], rgb[2], e.mask);
        }
        // After the last step the effect type decides what follows. The Apply calls below restart
        // stepIndex at 0 and measure new changes from the colours just reached.
        if (++s.stepIndex < steps) continue;
        const int32_t duration = s.duration;
        switch (s.effectType) {
            case 14: ApplyPaletteEffect(15, duration, slot, 0, 0, 0); break;
            case 10: ApplyPaletteEffect(9, duration, slot, s.paramRed, s.paramGreen, s.paramBlue); break;
            case 9:
                // Pulse: back to half the parameters, then up again.
                ApplyPaletteEffect(4, duration, slot, s.paramRed / 2, s.paramGreen / 2, s.paramBlue / 2);
                // Must come after the call, which has set the type to 4; without this the pulse
                // would stop at the half-way colour. Type 10 then leads back to type 9 with the
                // full parameters.
                s.effectType = 10;
                break;
            default: s.active = 0; break;
        }
    }
}

void FlushPaletteUpload() {
    if (g_PaletteDirty == 0) return;
    // The rows lie one after another in memory, so a single rectangle covers all slots.
    Render::UploadVramRect({kPaletteVramX, kPaletteVramY, kPaletteColours, kPaletteSlots}, g_WorkingPalette[0].data());
    g_PaletteDirty = 0;
}

// Stops all fades and returns the lights to neutral 64, but leaves palette colours as they stand
// and sends no light output.
void ResetPaletteEffects() {
    g_PaletteDirty = 0;
    g_PaletteEffectsEnabled = 1;
    for (PaletteSlot& s : g_PaletteSlots) s.active = 0, s.effectType = 0;
    g_LightColourFade.active = 0;
    g_LightColourFade.effectType = 0;
    for (ColourLight& l : g_ColourLights) {
        l.active = 0;
        l.effectType = 0;
        l.level = 0;
        l.current = {64 * 65536, 64 * 65536, 64 * 65536};
        l.base[0] = l.base[1] = l.base[2] = 64;
        l.base[3] = 0;
    }
}

void RestorePaletteSlots() {
    // Type 8 fades back to the saved colours; duration 4 takes 8 steps, one per call.
    for (int32_t slot = 0; slot < 3; ++slot) ApplyPaletteEffect(8, 4, slot, 0, 0, 0);
}

// Changes the colours in place by one step. For the darkening kinds 0, 1, 4 and 5 the result tells
// whether something is still above its floor, so a caller can repeat until it is false. Kinds 2, 3
// and 6 return false.
bool FadeColourArray(uint16_t* colours, int32_t count, int32_t amount, int32_t kind, const uint16_t* reference) {
    if (colours == nullptr || count <= 0) return false;
    bool lit = false;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t c = colours[i];
        int32_t r = Red(c), g = Green(c), b = Blue(c);
        switch (kind) {
            case 0:
                r = std::max(r - 2 * amount, 0), g = std::max(g - 2 * amount, 0);
                colours[i] = Pack(r, g, b, 1);
                // Blue is neither lowered nor counted, so the result turns false while blue may
                // still be bright.
                lit |= r != 0 || g != 0;
                break;
            case 1:
                r = std::max(r - 4 * amount, 0), g = std::max(g - 4 * amount, 0), b = std::max(b - 4 * amount, 0);
                colours[i] = Pack(r, g, b, 1);
                lit |= r != 0 || g != 0 || b != 0;
                break;
            case 2: colours[i] = 0xFFFF; break;
            case 3:
                colours[i] = Pack(std::min(r + amount, 31), std::min(g + 2 * amount, 31), std::min(b + 2 * amount, 31), 1);
                break;
            case 4: {
                const uint16_t ref = reference != nullptr ? reference[i] : 0;
                // The reference is the floor: 10 lowered by 2 * 2 gives 6, but a reference of 7
                // holds it at 7. A channel already below its reference jumps up to it.
                r = std::max(r - 2 * amount, Red(ref)), g = std::max(g - 2 * amount, Green(ref));
                b = std::max(b - 2 * amount, Blue(ref));
                colours[i] = Pack(r, g, b, ref >> 15);
                lit |= (colours[i] & 0x7FFF) != (ref & 0x7FFF);
                break;
            }
            case 5:
                r = std::max(r - amount, 0), g = std::max(g - amount, 0), b = std::max(b - amount, 0);
                colours[i] = Pack(r, g, b, 1);
                lit |= r != 0 || g != 0 || b != 0;
                break;
            case 6: colours[i] = 0x8000; break;
            default: break;
        }
    }
    return lit;
}

// The sign of step selects the direction: a positive step raises channels below their target, a
// negative one lowers those above, and others stay. It stops at the target, so 250 towards 255 by
// 10 gives 255. True means a channel changed in this call.
bool StepColourTowards(uint8_t* colour, const uint8_t* target, int32_t step) {
    if (colour == nullptr || target == nullptr) return false;
    bool moved = false;
    for (int k = 0; k < 3; ++k) {
        const int32_t c = colour[k], t = target[k];
        int32_t next = c;
        if (c < t && step > 0) next = std::min(c + step, t);
        if (c > t && step < 0) next = std::max(c + step, t);
        moved |= next != c;
        colour[k] = uint8_t(next);
    }
    return moved;
}

// ---- Room light colours -----------------------------------------------------------

void LoadRoomLightColours() {
    const uint8_t* colours = GetBackgroundGradientColours();
    for (int i = 0; i < kLightColourCount; ++i) {
        std::memcpy(g_LightColourFade.saved[i], colours + 4 * i, 4);
        g_LightColourFade.current[i] = {colours[4 * i] * 65536, colours[4 * i + 1] * 65536, colours[4 * i + 2] * 65536};
    }
}

void StartLightColourFade(int32_t frames, const uint8_t* colours) {
    if (colours == nullptr) return;
    LightColourFade& f = g_LightColourFade;
    for (int i = 0; i < kLightColourCount; ++i) {
        const uint8_t* c = colours + 4 * i;
        if (frames > 0)
            f.step[i] = {FadeStep(c[0], f.current[i].red, frames), FadeStep(c[1], f.current[i].green, frames),
                         FadeStep(c[2], f.current[i].blue, frames)};
        else
            f.current[i] = {c[0] * 65536, c[1] * 65536, c[2] * 65536};
    }
    if (frames > 0) {
        f.active = 1, f.frameCounter = 0, f.duration = uint8_t(frames), f.effectType = 0;
    } else {
        f.active = 0;
        SendGradient();
    }
}

void StartLightColourFadeAlt(int32_t frames, const uint8_t* colours) { StartLightColourFade(frames, colours); }

// The saved colours are replaced even while effects are off, so a later return to them gives the
// new room's values. The array must hold 4 bytes per colour.
void SetRoomLightColours(int32_t frames, const uint8_t* colours) {
    if (colours == nullptr) return;
    if (g_PaletteEffectsEnabled != 0) StartLightColourFade(frames, colours);
    std::memcpy(g_LightColourFade.saved, colours, sizeof g_LightColourFade.saved);
}

void OffsetLightColours(int32_t type, int32_t frames, int32_t red, int32_t green, int32_t blue) {
    LightColourFade& f = g_LightColourFade;
    // As with palettes, a running fade goes on, but a pulse ends after its current leg.
    if (type == 11) {
        f.effectType = 0;
        return;
    }
    const int32_t p[3] = {red, green, blue};
    for (int i = 0; i < kLightColourCount; ++i) {
        LightColourValue& v = f.current[i];
        const int32_t c[3] = {Whole(v.red), Whole(v.green), Whole(v.blue)};
        const int32_t s[3] = {f.saved[i][0], f.saved[i][1], f.saved[i][2]};
        int32_t target[3];
        // The limit is 255 because gradient channels are full bytes.
        LightTarget(type, c, s, p, 255, target);
        if (frames > 0)
            f.step[i] = {FadeStep(target[0], v.red, frames), FadeStep(target[1], v.green, frames),
                         FadeStep(target[2], v.blue, frames)};
        else
            v = {target[0] * 65536, target[1] * 65536, target[2] * 65536};
    }
    if (frames > 0) {
        f.active = 1, f.frameCounter = 0, f.duration = uint8_t(frames), f.effectType = uint8_t(type);
        if (type == 9) f.params[0] = red, f.params[1] = green, f.params[2] = blue;
    } else {
        f.active = 0;
        SendGradient();
    }
}

void ApplyLightColourEffect(int32_t type, int32_t frames, int32_t red, int32_t green, int32_t blue) {
    // Offsets are read as signed bytes here, so 255 means -1. ApplyLightColourEffectAlt passes the
    // full integers.
    if (g_PaletteEffectsEnabled != 0) OffsetLightColours(type, frames, int8_t(red), int8_t(green), int8_t(blue));
}

void ApplyLightColourEffectAlt(int32_t type, int32_t frames, int32_t red, int32_t green, int32_t blue) {
    if (g_PaletteEffectsEnabled != 0) OffsetLightColours(type, frames, red, green, blue);
}

void StepLightColourFades() {
    LightColourFade& f = g_LightColourFade;
    if (f.active == 0) return;
    for (int i = 0; i < kLightColourCount; ++i) {
        f.current[i].red += f.step[i].red;
        f.current[i].green += f.step[i].green;
        f.current[i].blue += f.step[i].blue;
    }
    SendGradient();
    // FadeStep spread the change over 2 * duration calls, so both have to keep the same factor.
    if (++f.frameCounter < 2 * f.duration) return;
    const int32_t duration = f.duration;
    switch (f.effectType) {
        case 10:
            OffsetLightColours(9, duration, f.params[0], f.params[1], f.params[2]);
            break;
        case 9:
            OffsetLightColours(4, duration, f.params[0] / 2, f.params[1] / 2, f.params[2] / 2);
            // Set after the call, which stored type 4, so that the next end of fade starts the
            // upswing again.
            f.effectType = 10;
            break;
        default: f.active = 0; break;
    }
}

// ---- Coloured lights -------------------------------------------------------------

void ApplyLightEffect(int32_t type, int32_t frames, int32_t light, int32_t red, int32_t green, int32_t blue) {
    if (!LightInRange(light, "light effect")) return;
    ColourLight& l = g_ColourLights[light];
    if (type == 11) {
        l.effectType = 0;
        return;
    }
    const int32_t c[3] = {Whole(l.current.red), Whole(l.current.green), Whole(l.current.blue)};
    const int32_t s[3] = {l.base[0], l.base[1], l.base[2]};
    const int32_t p[3] = {red, green, blue};
    int32_t target[3];
    // The limit of 128 keeps the offset that OutputLight derives within -64..64.
    LightTarget(type, c, s, p, 128, target);
    const bool greyLevel = type == 2 || type == 3 || type == 5 || type == 6 || type == 7;
    // Only the room light has a level target, and only for the grey and half-brightness types;
    // other effects bring the level back to 0.
    const int32_t levelTarget = light == 0 && greyLevel ? 0x4000 : 0;
    if (frames > 0) {
        l.step = {FadeStep(target[0], l.current.red, frames), FadeStep(target[1], l.current.green, frames),
                  FadeStep(target[2], l.current.blue, frames)};
        // From level 0 with frames 4 this is 16384 / 8 = 2048 per call, in step with the colour
        // channels.
        l.levelStep = int16_t((levelTarget - l.level) / (2 * frames));
        l.active = 1, l.frameCounter = 0, l.duration = uint8_t(frames), l.effectType = uint8_t(type);
        if (type == 9) l.paramRed = int16_t(red), l.paramGreen = int16_t(green), l.paramBlue = int16_t(blue);
    } else {
        l.current = {target[0] * 65536, target[1] * 65536, target[2] * 65536};
        l.level = int16_t(levelTarget);
        l.active = 0;
        OutputLight(light);
    }
}

void FlashColourLight(int32_t type, int32_t frames, int32_t light, int32_t red, int32_t green, int32_t blue) {
    if (g_PaletteEffectsEnabled != 0) ApplyLightEffect(type, frames, light, red, green, blue);
}

void StartColourLightFade(int32_t frames, int32_t light, const uint8_t* colour) {
    if (colour == nullptr || !LightInRange(light, "light fade")) return;
    const int32_t target[3] = {colour[0], colour[1], colour[2]};
    StartLightFadeTo(frames, light, target);
}

void SetColourLightBase(int32_t frames, int32_t light, const uint8_t* colour) {
    if (colour == nullptr || !LightInRange(light, "light base")) return;
    // The fade is optional but the base below is always stored, so effects that return to the base
    // use the new colour even if this fade was held back.
    if (g_PaletteEffectsEnabled != 0) StartColourLightFade(frames, light, colour);
    std::memcpy(g_ColourLights[light].base, colour, 3);
}

void StepColourLights() {
    for (int32_t light = 0; light < kColourLights; ++light) {
        ColourLight& l = g_ColourLights[light];
        if (l.active == 0) continue;
        l.current.red += l.step.red;
        l.current.green += l.step.green;
        l.current.blue += l.step.blue;
        if (light == 0) l.level = int16_t(l.level + l.levelStep);
        // Sent before the end-of-fade test, so the last step is shown before a following effect
        // replaces the steps.
        OutputLight(light);
        if (++l.frameCounter < 2 * l.duration) continue;
        const int32_t duration = l.duration;
        switch (l.effectType) {
            case 9:
                // While effects are off the pulse cannot go on: it ends.
                if (g_PaletteEffectsEnabled == 0) {
                    l.active = 0;
                    break;
                }
                ApplyLightEffect(4, duration, light, l.paramRed / 2, l.paramGreen / 2, l.paramBlue / 2);
                // The call stored type 4; type 10 marks the downswing, and paramRed and the others
                // still hold the full offsets for the next upswing.
                l.effectType = 10;
                break;
            case 10: ApplyLightEffect(9, duration, light, l.paramRed, l.paramGreen, l.paramBlue); break;
            case 14: ApplyLightEffect(15, duration, light, 0, 0, 0); break;
            default: l.active = 0; break;
        }
    }
}

void ResetPaletteFadesState() {
    g_PaletteSlots = {};
    g_WorkingPalette = {};
    g_LightColourFade = {};
    g_ColourLights = {};
    // Has to come last: the clearing above leaves the lights at 0, which would mean an offset of
    // -64, and effects may still be switched off.
    ResetPaletteEffects();
}

}  // namespace OV::Game
