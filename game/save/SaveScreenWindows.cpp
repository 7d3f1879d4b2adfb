/*
 * Moves and draws the windows, text, icons, digits and gauges of the save screens, for two
 * separate sets: the title's (1) and the menu's (0). Callers fill windows through the text
 * setters, then call the set's update once a frame; it steps each window's slide, draws it and
 * lays the help text, pointer and fade over it. Each primitive becomes a small GPU packet; those
 * built here go through Emit, while the menu set's sprites go through DrawSaveSprite. The animated
 * glyph counter, the sweep divisor and the module data are shared by both sets.
 */
#include "game/save/SaveScreenWindows.h"

#include "game/base/Pads.h"
#include "game/base/TestSeams.h"
#include "game/save/SaveScreenModuleData.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/DrawingServices.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace OV::Game::Save {

SaveScreenState g_TitleSaveScreen{};
SaveScreenState g_MenuSaveScreen{};
int32_t g_SaveSweepDivisor = 384;
// A writable copy: the pointer blink and window slides read their tables from here, and the state
// reset restores the constants.
SaveScreenModuleData g_SaveScreenModuleData = kSaveScreenModuleData;

// DrawSaveSlotSummary lives with the save controller, the card-slot contents with the card pages.
void DrawSaveSlotSummary(int32_t fromTitle);
void DrawCardSlotWindowContents(int32_t set, int32_t kind, int32_t x, int32_t y, int32_t fade);
void DrawCardProgress(int32_t set, int32_t x, int32_t y);

namespace {

// Runs from 0 to 11 and advances once per animated glyph drawn, not once per frame, so two such
// glyphs on screen double its speed.
int32_t g_SaveAnimatedGlyphCounter = 0;

constexpr uint32_t kGlyphMode = 0x2D;  // glyph page (832, 0), 4-bit, additive
constexpr uint32_t kIconMode = 0x0C;   // icon page (768, 0), 4-bit
// A palette word holds the VRAM row from bit 6 up and x / 16 below it, so palette x positions must
// be multiples of 16.
constexpr uint32_t kIconPalette = (223u << 6) | (832u >> 4);

struct IconSpec {
    uint8_t u, v, width, height;
    uint16_t paletteX;
};
constexpr std::array<IconSpec, 10> kIcons{{{248, 8, 3, 8, 832},
                                           {242, 0, 13, 8, 832},
                                           {224, 120, 17, 8, 848},
                                           {128, 56, 22, 8, 848},
                                           {224, 112, 26, 8, 848},
                                           {104, 56, 19, 8, 848},
                                           {170, 76, 10, 10, 864},
                                           {144, 0, 16, 9, 864},
                                           {160, 0, 18, 9, 864},
                                           {32, 9, 5, 7, 832}}};

// Advances in pixels for codes 189 to 255, indexed by code - 189: code 190 moves 5 pixels.
constexpr std::array<uint8_t, 67> kWideAdvances{
    8, 5, 7, 8, 7, 7, 7, 6, 6, 6, 7, 7, 7, 9, 7, 7, 7, 7, 6, 7, 7, 6, 8, 7, 8, 8, 9, 8, 8, 4, 7, 5, 7, 7,
    6, 8, 7, 7, 7, 6, 8, 6, 8, 8, 7, 6, 7, 6, 8, 8, 7, 7, 8, 7, 5, 6, 7, 6, 7, 7, 7, 8, 12, 7, 7, 7, 7};

// The array has room for the header word and 23 command words; the longest lists here, the window
// and the gauge, have 12. The observer gets the finished packet, header included, before it is
// drawn.
void Emit(std::initializer_list<uint32_t> commands) {
    std::array<uint32_t, 24> p{};
    p[0] = Render::WithLength(Render::kEndOfChain, uint32_t(commands.size()));
    std::copy(commands.begin(), commands.end(), p.begin() + 1);
    if (g_TestSeams.savePacketObserver != nullptr) g_TestSeams.savePacketObserver(p.data(), commands.size() + 1);
    Render::DrawPacket(p.data());
}

// The double modulo keeps the column within 0 to 63 even for a negative row, so it can't spill
// into the palette's row bits. Row 0 gives column 56, row 8 wraps to 0.
uint32_t GlyphPalette(int32_t row) { return (222u << 6) | uint32_t(((row + 56) % 64 + 64) % 64); }

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The upper half of mode is a signed darkening amount: 0 gives the neutral 128, 64 gives 64, and
// -112 brightens to 240.
uint32_t SpriteColour(uint32_t mode) {
    const int32_t k = int32_t(mode) >> 16;
    const int32_t c = std::clamp(128 - k, 0, 255);
    return uint32_t(c) * 0x010101u;
}

void DrawGlyphPacket(int32_t code, int32_t x, int32_t y, int32_t row) {
    // The glyph page has 21 cells of 12 by 12 pixels to a row: code 25 is column 4 of row 1, so u
    // is 48 and v is 12.
    const uint32_t u = uint32_t(12 * (code % 21)), v = uint32_t(12 * (code / 21));
    Emit({0xE1000000u | kGlyphMode, 0x66808080u, PackXY(x, y), u | (v << 8) | (GlyphPalette(row) << 16),
          PackXY(12, 12)});
}

// Returns the x for the next glyph. Codes 3584 to 3839 are pure spacing of 0 to 255 pixels, 143 is
// a blank, 229 to 255 advance without drawing, and other values outside the byte range leave x
// alone.
int32_t DrawGlyph(int32_t code, int32_t x, int32_t y, int32_t row) {
    if (code >= 3584 && code <= 3839) return x + (code - 3584);
    if (code < 0 || code > 255) return x;
    if (code != 143 && code <= 228) DrawGlyphPacket(code, x, y, row);
    return x + SaveGlyphAdvance(code);
}

void DrawIcon(int32_t set, uint32_t position, int32_t icon) {
    if (icon < 0 || icon >= int32_t(kIcons.size())) return;
    const IconSpec& s = kIcons[size_t(icon)];
    const uint32_t palette = (223u << 6) | (uint32_t(s.paletteX) >> 4);
    DrawSaveSpriteOf(set, position, uint32_t(s.u) | (uint32_t(s.v) << 8) | (palette << 16),
                     PackXY(s.width, s.height), kIconMode);
}

void DrawSmallDigit(int32_t set, int32_t x, int32_t y, int32_t d) {
    DrawSaveSpriteOf(set, PackXY(x, y), uint32_t(6 * d) | (kIconPalette << 16), PackXY(6, 10), kIconMode);
}

void DrawLargeDigit(int32_t set, int32_t x, int32_t y, int32_t d) {
    DrawSaveSpriteOf(set, PackXY(x, y), uint32_t(64 + 8 * d) | (kIconPalette << 16), PackXY(7, 12), kIconMode);
}

void DrawGauge(int32_t set, uint32_t position, int32_t kind, int32_t value, int32_t maximum) {
    const int32_t x = int16_t(position & 0xFFFF), y = int16_t(position >> 16);
    int32_t f = 0;
    // Rounds up, so any positive value shows at least one pixel: 1 of 500 gives 563 / 500 = 1. The
    // 64-bit product can't overflow, and a maximum of 0 or less leaves the bar empty.
    if (maximum > 0) f = int32_t((int64_t{64} * value + maximum - 1) / maximum);
    f = std::clamp(f, 0, 64);
    const uint32_t kr = kind == 0 ? 45 : 220, kg = kind == 0 ? 224 : 120, kb = kind == 0 ? 207 : 159;
    // The left end's colour depends on the fill, while the right end stays at the base colour. For
    // kind 0 at f = 32, red is (32 * 255 + 32 * 45) / 64 = 150; at f = 0 both ends match.
    const uint32_t er = (uint32_t(f) * 255 + uint32_t(64 - f) * kr) / 64,
                   eg = (uint32_t(f) * 240 + uint32_t(64 - f) * kg) / 64,
                   eb = (uint32_t(f) * 158 + uint32_t(64 - f) * kb) / 64;
    const uint32_t e = Rgb(er, eg, eb), k = Rgb(kr, kg, kb);
    Emit({0xE1000200u, 0x60000000u | Rgb(0, 40, 64), PackXY(x, y + 8), PackXY(66, 5), 0x38000000u | e,
          PackXY(x + 1, y + 9), k, PackXY(x + f + 1, y + 9), e, PackXY(x + 1, y + 12), k, PackXY(x + f + 1, y + 12)});
    DrawIcon(set, position, kind == 0 ? 0 : 1);
    const int32_t nv = CountDecimalDigits(value), nm = CountDecimalDigits(maximum);
    // Aligns the numbers to the right: the last digit of the maximum starts at x + 57 whatever the
    // digit counts. For 45 of 120, s is x + 35, the large digits start at x + 29 and x + 35, and
    // the small ones at x + 47.
    const int32_t s = x + 62 - 6 * nv - 5 * nm;
    int32_t v = std::max(value, 0), power = 1;
    for (int32_t i = 1; i < nv; ++i) power *= 10;
    for (int32_t k2 = 0; k2 < nv; ++k2, power /= 10) DrawLargeDigit(set, s - 6 + 6 * k2, y - 1, (v / power) % 10);
    DrawSaveSpriteOf(set, PackXY(s + 6 * nv - 5, y), 32u | (80u << 8) | (kIconPalette << 16), PackXY(5, 7),
                     kIconMode);
    int32_t m = std::max(maximum, 0);
    power = 1;
    for (int32_t i = 1; i < nm; ++i) power *= 10;
    for (int32_t k2 = 0; k2 < nm; ++k2, power /= 10) DrawSmallDigit(set, s + 6 * nv + 5 * k2, y, (m / power) % 10);
}

void DrawWindow(int32_t set, SaveScreenWindow& w) {
    // A highlighted window holds fade at 8; after that it falls by one per draw. The dimmed flag
    // is tested last and so wins over the highlight.
    if (w.highlighted != 0) w.fade = 8;
    else if (w.fade > 0) --w.fade;
    if (w.dimmed != 0) w.fade = 0;
    // Kinds up to 4 are the card slot windows, skipped while outside the list's vertical range.
    // Their fade has already been updated by then, but their colour phase stands still.
    if (w.kind <= 4 && (w.y < 72 || w.y > 152)) return;
    // The two edges take opposite blend positions, so a highlight mirrors the gradient: at fade 3
    // the left edge uses 5 and the right edge 3.
    const uint32_t left = SaveWindowColour(8 - w.fade, w.colourPhase), right = SaveWindowColour(w.fade, w.colourPhase);
    // A phase moves until it reaches a multiple of 8 and rests there, so setting it to 1 starts a
    // change that ends at 8. Multiples of 8, 0 included, stay still.
    if (w.colourPhase % 8 != 0) ++w.colourPhase;
    Emit({0xE1000200u, 0x60000000u, PackXY(w.x + 2, w.y + 2), PackXY(w.width, w.height), 0x38000000u | left,
          PackXY(w.x, w.y), right, PackXY(w.x + w.width, w.y), left, PackXY(w.x, w.y + w.height), right,
          PackXY(w.x + w.width, w.y + w.height)});
    int32_t x = w.x + 6;
    for (size_t i = 0; i < w.text.size(); ++i) {
        const uint8_t c = w.text[i];
        if (c == 255) break;
        if (c == 143) {
            x += SaveGlyphAdvance(c);
            continue;
        }
        // The byte after 250 is an unsigned advance here, whereas DrawSaveScreenText reads values
        // from 240 up as negative.
        if (c == 250) {
            if (i >= 30 || i + 1 >= w.text.size()) break;
            x += w.text[++i];
            continue;
        }
        if (c <= 228) DrawGlyphPacket(c, x, w.y, 0);
        x += SaveGlyphAdvance(c);
    }
    if (w.kind <= 4) {
        DrawCardSlotWindowContents(set, w.kind, w.x, w.y, w.fade);
        if (w.highlighted != 0) DrawCardProgress(set, w.x, w.y);
    }
}

// Replaces the whole window and leaves it at rest as a text window, so any slide state, target,
// highlight or other kind has to be set afterwards, through the returned reference. An n out of
// range is clamped to the first or last window.
SaveScreenWindow& SetWindowText(SaveScreenState& s, int32_t n, uint32_t position, uint32_t size, const uint8_t* text,
                                size_t length) {
    SaveScreenWindow& w = s.windows[size_t(std::clamp(n, 0, kSaveScreenWindows - 1))];
    w = SaveScreenWindow{};
    w.state = 1;
    w.kind = kSaveWindowTextKind;
    w.x = int16_t(position & 0xFFFF);
    w.y = int16_t(position >> 16);
    w.width = int16_t(size & 0xFFFF);
    w.height = int16_t(size >> 16);
    size_t out = 0;
    if (text != nullptr) {
        for (size_t i = 0; out < w.text.size() && i < std::min<size_t>(length, 64); ++i) {
            const uint8_t c = text[i];
            // Source text ends at 231 but window text ends at 255, so the terminator is translated
            // while copying. A completely full array gets none, and DrawWindow then stops at the
            // array's end.
            if (c == 231) break;
            if (c == 250) {
                if (i + 1 >= length) break;
                // A spacing code and its operand are stored together or not at all, since half a
                // pair would make the drawing loop take the following byte as the advance.
                if (out + 2 <= w.text.size()) {
                    w.text[out++] = c;
                    w.text[out++] = text[i + 1];
                }
                ++i;
                continue;
            }
            if (c >= 229) continue;
            w.text[out++] = c;
        }
    }
    if (out < w.text.size()) w.text[out] = 255;
    return w;
}

// Advances one window by one frame. States 2, 3 and 4 are slides that fall back to 1 on arrival; 0
// and 1 do nothing.
void StepWindow(SaveScreenWindow& w) {
    switch (w.state) {
    case 2:
        // From the left the window moves 32 pixels a frame and is stopped at the target; from the
        // right it eases in along the slide table.
        if (w.x < w.target) {
            w.x = int16_t(w.x + 32);
            if (w.x >= w.target) {
                w.x = w.target;
                w.state = 1;
            }
        } else {
            const int32_t offset = SaveSlideStep(w.x - w.target);
            w.x = int16_t(w.target + offset);
            // Widens the window so that its right edge reaches at least x = 320 during the slide:
            // at x = 100 the width is at least 220. It is never narrowed again.
            w.width = int16_t(std::max<int32_t>(w.width, 320 - w.x));
            if (offset == 0) w.state = 1;
        }
        break;
    case 3:
        if (w.target < w.y) w.y = int16_t(w.target + SaveSlideStep(w.y - w.target));
        else w.y = w.target;  // a window below its target snaps to it, so the set can idle
        if (w.y == w.target) w.state = 1;
        break;
    case 4:
        if (w.x >= w.target) {
            w.x = int16_t(w.x - 32);
            if (w.x <= w.target) {
                w.x = w.target;
                w.state = 1;
            }
        } else {
            // Left of its target, the window eases toward x = 0 instead of the target: -100 goes
            // to -80, then -56, then -32.
            w.x = int16_t(-SaveSlideStep(-w.x));
            if (w.x == 0) w.state = 1;
        }
        break;
    default:
        break;
    }
}

// Draws one frame of a set from back to front, so the order of the blocks decides what covers
// what.
void UpdateWindows(int32_t set, int32_t drawBuffer) {
    SaveScreenState& s = SaveScreenSet(set);
    const uint32_t bgPalette = (227u << 6) | (768u >> 4);
    // The backdrop is 320 pixels wide but a texture u has only 8 bits, hence one piece of 256 and
    // one of 64.
    DrawSaveSpriteOf(set, PackXY(256, 176), (176u << 8) | (bgPalette << 16), PackXY(64, 64), 0x80u | 12u | 0x10u);
    DrawSaveSpriteOf(set, PackXY(0, 176), (176u << 8) | (bgPalette << 16), PackXY(256, 64), 0x80u | 10u | 0x10u);
    for (SaveScreenWindow& w : s.windows) {
        if (w.state == 0) continue;
        StepWindow(w);
        DrawWindow(set, w);
    }
    // Redraws rows 186, 185 and 184 from the frame buffer at VRAM x 0 or 320, with colour levels
    // 32, 64 and 96, so the picture darkens toward the black strip at 187. The windows must
    // already be drawn to be included.
    for (int32_t r = 0; r < 3; ++r) {
        const int32_t y = 186 - r;
        const uint32_t dark = uint32_t(128 - (32 + 32 * r)) << 16;
        DrawSaveSpriteOf(set, PackXY(0, y), uint32_t(y) << 8, PackXY(256, 1), 0x100u | (drawBuffer == 1 ? 5u : 0u) | dark);
        DrawSaveSpriteOf(set, PackXY(256, y), uint32_t(y) << 8, PackXY(64, 1), 0x100u | (drawBuffer == 1 ? 9u : 4u) | dark);
    }
    DrawSaveSpriteOf(set, PackXY(10, 181), 64u | (145u << 8) | (((223u << 6) | (848u >> 4)) << 16), PackXY(33, 7),
                     kIconMode);
    Emit({0x60000000u, PackXY(0, 187), PackXY(320, 52)});
    // The pointer is a packed position and 0 means hidden, so it can't be shown at (0, 0). The
    // blink table holds negative darkening: phase 2 is -112, level 240, after which the pointer
    // dims back to neutral.
    if (s.pointer != 0) {
        const int32_t level = 128 - g_SaveScreenModuleData.cursorBlinkTable[s.blinkPhase % 16];
        DrawSaveSpriteOf(set, s.pointer, 32u | (48u << 8) | (((223u << 6) | (896u >> 4)) << 16), PackXY(16, 16),
                         kIconMode | (uint32_t(128 - level) << 16));
        s.blinkPhase = uint8_t((s.blinkPhase + 1) % 16);
        if ((g_Pads.pressed & 0x10u) != 0) Audio::PlaySystemSfx7();
    } else {
        s.blinkPhase = 0;
    }
    if (s.helpText != nullptr) {
        // A help text is at most a prompt line or a text of the loaded block.
        size_t limit = 50;
        if (s.textBlock != nullptr && s.helpText >= s.textBlock && s.helpText < s.textBlock + s.textBlockBytes)
            limit = size_t(s.textBlock + s.textBlockBytes - s.helpText);
        DrawSaveScreenText({s.helpText, limit}, 16, 192, 0);
    }
    DrawSaveSlotSummary(set);
    // Comes last to cover everything. The rectangle subtracts its colour from the picture: level
    // 10 takes 80 from each channel, and from level 32 on the screen is black.
    if (s.fadeLevel != 0) {
        const uint32_t c = std::min<uint32_t>(8u * s.fadeLevel, 255);
        Emit({0xE1000140u, 0x62000000u | c * 0x010101u, PackXY(0, 0), PackXY(320, 224)});
    }
}

// Keeps the text block, which belongs to the loaded resources and not to the window state.
// Resetting either set also restores the shared sweep divisor.
void ResetSet(SaveScreenState& s) {
    const uint8_t* block = s.textBlock;
    const size_t bytes = s.textBlockBytes;
    s = SaveScreenState{};
    s.textBlock = block;
    s.textBlockBytes = bytes;
    g_SaveSweepDivisor = 384;
}

}  // namespace

SaveScreenState& SaveScreenSet(int32_t fromTitle) { return fromTitle != 0 ? g_TitleSaveScreen : g_MenuSaveScreen; }

int32_t SaveGlyphAdvance(int32_t code) {
    code &= 0xFF;
    if (code >= 189) return kWideAdvances[size_t(code - 189)];
    if (code == 62 || code == 85 || (code >= 174 && code <= 188)) return 12;
    return 6;
}

// Finds the largest table entry strictly below the offset, so each step gets closer and a slide
// always ends: 200 gives 176, 1 gives 0. Any offset over 248 drops to 248 at once, and zero or
// negative offsets give 0.
int32_t SaveSlideStep(int32_t offset) {
    int32_t best = 0;
    for (uint8_t step : g_SaveScreenModuleData.slideStepTable)
        if (step < offset) best = std::max<int32_t>(best, step);
    return best;
}

// Phases 16 to 23 and 24 to 31 select fixed colour pairs; the others blend between two pairs and
// count as 8 from 8 upward. A window started at 17 therefore rests at 24, on the second fixed
// pair. The pairs are literals, so editing windowColourSets does not alter them.
uint32_t SaveWindowColour(int32_t t, int32_t phase) {
    uint32_t a, b;
    if (phase >= 16 && phase < 24) {
        a = 0x663040;
        b = 0x200808;
    } else if (phase >= 24 && phase < 32) {
        a = 0x203840;
        b = 0x081010;
    } else {
        const int32_t n = std::clamp(phase, 0, 8);
        a = BlendColorEighths(0x6B4100, 0x6C8219, n);
        b = BlendColorEighths(0x330500, 0x262801, n);
    }
    return BlendColorEighths(a, b, std::clamp(t, 0, 8));
}

void ResetTitleSaveScreenState() { ResetSet(g_TitleSaveScreen); }
void ResetMenuSaveScreenState() { ResetSet(g_MenuSaveScreen); }

SaveScreenWindow& SetTitleSaveWindowText(int32_t n, uint32_t position, uint32_t size, const uint8_t* text,
                                         size_t length) {
    return SetWindowText(g_TitleSaveScreen, n, position, size, text, length);
}
SaveScreenWindow& SetMenuSaveWindowText(int32_t n, uint32_t position, uint32_t size, const uint8_t* text,
                                        size_t length) {
    return SetWindowText(g_MenuSaveScreen, n, position, size, text, length);
}

// Idle means that every window is unused (0) or at rest (1). Slides advance only in the update
// call, so waiting on this without updating never ends once one is moving.
bool AreTitleSaveWindowsIdle() {
    return std::all_of(g_TitleSaveScreen.windows.begin(), g_TitleSaveScreen.windows.end(),
                       [](const SaveScreenWindow& w) { return w.state < 2; });
}
bool AreMenuSaveWindowsIdle() {
    return std::all_of(g_MenuSaveScreen.windows.begin(), g_MenuSaveScreen.windows.end(),
                       [](const SaveScreenWindow& w) { return w.state < 2; });
}

void UpdateTitleSaveWindows(int32_t drawBuffer) { UpdateWindows(1, drawBuffer); }
void UpdateMenuSaveWindows(int32_t drawBuffer) { UpdateWindows(0, drawBuffer); }
void DrawTitleSaveWindow(SaveScreenWindow& w) { DrawWindow(1, w); }
void DrawMenuSaveWindow(SaveScreenWindow& w) { DrawWindow(0, w); }
void DrawSaveWindowOf(int32_t set, SaveScreenWindow& w) { DrawWindow(set, w); }

int32_t DrawTitleSaveGlyph(int32_t code, int32_t x, int32_t y, int32_t row) { return DrawGlyph(code, x, y, row); }
int32_t DrawMenuSaveGlyph(int32_t code, int32_t x, int32_t y, int32_t row) { return DrawGlyph(code, x, y, row); }
int32_t DrawSaveGlyphOf(int32_t set, int32_t code, int32_t x, int32_t y, int32_t row) {
    return set != 0 ? DrawTitleSaveGlyph(code, x, y, row) : DrawMenuSaveGlyph(code, x, y, row);
}

void DrawSaveScreenText(std::span<const uint8_t> text, int32_t x, int32_t y, int32_t row) {
    const int32_t startX = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = text[i];
        if (c == 231) return;
        // Codes above 235 take an operand byte, skipped even when the code has no effect. Only 250
        // acts: an operand of 252 moves back 4 pixels, 239 moves forward 239.
        if (c > 235) {
            if (i + 1 >= text.size()) return;
            const uint8_t a = text[++i];
            if (c == 250) x += a >= 240 ? int32_t(a) - 256 : int32_t(a);
            continue;
        }
        if (c == 232) {
            y += 13;
            x = startX;
            continue;
        }
        if (c == 230) {
            g_SaveAnimatedGlyphCounter = (g_SaveAnimatedGlyphCounter + 1) % 12;
            // Shows glyphs 188, 187 and 186 in turn, each for four counter values.
            x = DrawGlyph(188 - g_SaveAnimatedGlyphCounter / 4, x, y, row);
            continue;
        }
        if (c >= 229) continue;
        x = DrawGlyph(c, x, y, row);
    }
}

void DrawTitleSaveIcon(uint32_t position, int32_t icon) { DrawIcon(1, position, icon); }
void DrawMenuSaveIcon(uint32_t position, int32_t icon) { DrawIcon(0, position, icon); }
void DrawSaveIconOf(int32_t set, uint32_t position, int32_t icon) {
    if (set != 0)
        DrawTitleSaveIcon(position, icon);
    else
        DrawMenuSaveIcon(position, icon);
}

// One routine for both sets' pages: it draws with the title set's sprite (the same packet).
void DrawSaveDigits(uint32_t position, int32_t value, int32_t power) {
    int32_t x = int16_t(position & 0xFFFF);
    const int32_t y = int16_t(position >> 16);
    value = std::max(value, 0);
    // The starting power fixes the field width and keeps leading zeros: 45 from power 100 draws 0,
    // 4, 5. Higher digits are dropped, so 1234 draws 2, 3, 4.
    for (; power >= 1; power /= 10, x += 5) {
        DrawSmallDigit(1, x, y, (value / power) % 10);
        value %= power;
    }
}

// The sign is not counted and 0 has one digit. Widening to 64 bits lets the lowest int32_t be
// negated without overflow.
int32_t CountDecimalDigits(int32_t value) {
    int64_t v = value < 0 ? -int64_t{value} : int64_t{value};
    int32_t n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

void DrawSaveNumberField(uint32_t position, int32_t kind, int32_t value, int32_t maximum) {
    DrawGauge(1, position, kind, value, maximum);
}
void DrawSaveGauge(uint32_t position, int32_t kind, int32_t value, int32_t maximum) {
    DrawGauge(0, position, kind, value, maximum);
}
void DrawSaveGaugeOf(int32_t set, uint32_t position, int32_t kind, int32_t value, int32_t maximum) {
    DrawGauge(set, position, kind, value, maximum);
}

void DrawTitleSaveSprite(uint32_t position, uint32_t texture, uint32_t size, uint32_t mode) {
    // The low bits of mode go into the draw mode command, while its upper half only sets the
    // sprite's brightness.
    Emit({0xE1000000u | (mode & 0x9FF), 0x64000000u | SpriteColour(mode), position, texture, size});
}

void DrawSaveSpriteOf(int32_t set, uint32_t position, uint32_t texture, uint32_t size, uint32_t mode) {
    if (set != 0)
        DrawTitleSaveSprite(position, texture, size, mode);
    else
        DrawSaveSprite(position, texture, size, mode);
}

// Covers rows 0 to 175 only; the update call draws the backdrop from row 176 down.
void DrawTitleSaveBackground() {
    const uint32_t palette = (227u << 6) | (768u >> 4);
    DrawTitleSaveSprite(PackXY(256, 0), palette << 16, PackXY(64, 176), 0x80u | 12u | 0x10u);
    DrawTitleSaveSprite(PackXY(0, 0), palette << 16, PackXY(256, 176), 0x80u | 10u | 0x10u);
}

int32_t& SaveAnimatedGlyphCounter() { return g_SaveAnimatedGlyphCounter; }

// Unlike the per-set resets, this also drops both text block pointers.
void ResetSaveScreenWindowsState() {
    g_TitleSaveScreen = SaveScreenState{};
    g_MenuSaveScreen = SaveScreenState{};
    g_SaveSweepDivisor = 384;
    g_SaveScreenModuleData = kSaveScreenModuleData;
    g_SaveAnimatedGlyphCounter = 0;
}

}  // namespace OV::Game::Save
