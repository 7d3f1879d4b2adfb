#pragma once
// The drawing layer of the save screens: the page background, ten sliding windows with
// gradient frames and text, the bottom panel with its help line and blinking pointer,
// and the glyphs, icons, digits and gauges of the slot panel. Two sets with the same
// design and separate state: the title's pages and the in-game pages. Every primitive
// is one packet executed at once, so the drawing order is the call order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game::Save {

inline constexpr int32_t kSaveScreenWindows = 10;
inline constexpr uint8_t kSaveWindowTextKind = 255;

struct SaveScreenWindow {
    uint8_t state;         // 0 free, 1 shown, 2 to target x, 3 up to target y, 4 left to target x
    uint8_t kind;          // 255 text window; 0-4 card-slot window
    uint8_t fade;          // 0..8
    uint8_t colourPhase;   // frame colour pair; advances to a multiple of 8
    uint8_t highlighted;
    uint8_t dimmed;
    uint8_t area;          // card-slot windows: the slot's area number
    uint8_t spare7;
    int16_t target;
    int16_t spare10;
    int16_t x, y;
    int16_t width, height;
    std::array<uint8_t, 32> text;  // GameText, ends at 255
};
static_assert(sizeof(SaveScreenWindow) == 52 && offsetof(SaveScreenWindow, target) == 8 &&
              offsetof(SaveScreenWindow, x) == 12 && offsetof(SaveScreenWindow, text) == 20);

struct SaveScreenState {
    const uint8_t* helpText;  // GameText, null: no help line
    uint8_t blinkPhase;       // 0..15
    uint32_t pointer;         // packed x, y of the blinking pointer; 0: none
    int32_t progress;         // card flows
    uint8_t fadeLevel;        // screen fade, 0: none
    std::array<SaveScreenWindow, kSaveScreenWindows> windows;
    const uint8_t* textBlock;  // the save-screen text block of the loaded resources
    size_t textBlockBytes;
};

// Set 1 is the title's, set 0 the in-game one.
extern SaveScreenState g_TitleSaveScreen;
extern SaveScreenState g_MenuSaveScreen;
// The card flows' sweep divisor, shared by both sets.
extern int32_t g_SaveSweepDivisor;
SaveScreenState& SaveScreenSet(int32_t fromTitle);

inline constexpr uint32_t PackXY(int32_t x, int32_t y) {
    return (uint32_t(uint16_t(int16_t(x)))) | (uint32_t(uint16_t(int16_t(y))) << 16);
}

void ResetTitleSaveScreenState();
void ResetMenuSaveScreenState();
// length: how far the text may be read (a text of the loaded block stops at its end).
SaveScreenWindow& SetTitleSaveWindowText(int32_t n, uint32_t position, uint32_t size, const uint8_t* text,
                                         size_t length = 64);
SaveScreenWindow& SetMenuSaveWindowText(int32_t n, uint32_t position, uint32_t size, const uint8_t* text,
                                        size_t length = 64);
bool AreTitleSaveWindowsIdle();
bool AreMenuSaveWindowsIdle();
void UpdateTitleSaveWindows(int32_t drawBuffer);
void UpdateMenuSaveWindows(int32_t drawBuffer);
void DrawTitleSaveWindow(SaveScreenWindow& w);
void DrawMenuSaveWindow(SaveScreenWindow& w);
int32_t DrawTitleSaveGlyph(int32_t code, int32_t x, int32_t y, int32_t paletteRow);
int32_t DrawMenuSaveGlyph(int32_t code, int32_t x, int32_t y, int32_t paletteRow);
// The help line and card texts: a walk that stops at the span's end.
void DrawSaveScreenText(std::span<const uint8_t> text, int32_t x, int32_t y, int32_t paletteRow);
void DrawTitleSaveIcon(uint32_t position, int32_t icon);
void DrawMenuSaveIcon(uint32_t position, int32_t icon);
void DrawSaveDigits(uint32_t position, int32_t value, int32_t power);
int32_t CountDecimalDigits(int32_t value);
void DrawSaveNumberField(uint32_t position, int32_t kind, int32_t value, int32_t maximum);
void DrawSaveGauge(uint32_t position, int32_t kind, int32_t value, int32_t maximum);
void DrawTitleSaveSprite(uint32_t position, uint32_t texture, uint32_t size, uint32_t mode);
// The upper 176 rows of the page background (the lower rows are the windows' update).
void DrawTitleSaveBackground();

// The window set's routines by set number (1 title, 0 in-game).
int32_t DrawSaveGlyphOf(int32_t set, int32_t code, int32_t x, int32_t y, int32_t paletteRow);
void DrawSaveSpriteOf(int32_t set, uint32_t position, uint32_t texture, uint32_t size, uint32_t mode);
void DrawSaveIconOf(int32_t set, uint32_t position, int32_t icon);
void DrawSaveGaugeOf(int32_t set, uint32_t position, int32_t kind, int32_t value, int32_t maximum);
void DrawSaveWindowOf(int32_t set, SaveScreenWindow& w);

// The frame colour of a window: blend(A(phase), B(phase), t).
uint32_t SaveWindowColour(int32_t t, int32_t phase);
// The pen advance of a glyph code.
int32_t SaveGlyphAdvance(int32_t code);
// The next slide offset below an offset (the slide table's largest entry below it).
int32_t SaveSlideStep(int32_t offset);

void ResetSaveScreenWindowsState();

}  // namespace OV::Game::Save
