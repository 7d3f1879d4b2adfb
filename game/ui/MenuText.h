#pragma once
// The text routines the menus, the HUD and the message windows share: ASCII labels
// in the small proportional font (with kerning, "#" right-aligns and "$" centres the
// rest of the label), the GameText expander and measurer, and one game-font glyph.
// Packets go to the frame's packet space, linked into the ordering-table entry given
// (or the menu's front entry when none is).

#include "render/gpu/Packets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

// The label font: 4-bit advances of ' '..'[' (two a byte, the even character low),
// a texture byte of ' '..'Z' (bit 0 the glyph row, the rest u) and 26 x 26 two-bit
// kerning values of letter pairs (four a byte, lowest pair first). Native records of
// the battle module's data; nothing places them inside it, so nothing fills them at
// boot.
struct LabelFontTables {
    std::array<uint8_t, 30> widths{};
    std::array<uint8_t, 59> textures{};
    std::array<uint8_t, 169> kerning{};
};
extern LabelFontTables g_LabelFont;

inline constexpr int32_t kGameFontGlyphs = 378;
inline constexpr uint32_t kLabelDrawMode = 0xE100000Cu;  // texture page (768, 0), 4-bit
inline constexpr uint32_t kGlyphDrawMode = 0xE100002Du;  // texture page (832, 0), additive, 4-bit
inline constexpr uint16_t kLabelClut = 0x37F6;
inline constexpr uint32_t kTextNeutral = 0x808080, kTextBetter = 0x804020, kTextWorse = 0x204080,
                          kTextDim = 0x404040;

struct GameTextGlyphStyle {
    uint8_t bank;     // 0 or 1: which 189-glyph half of the font
    uint32_t shade;   // bits 0-7 grey level, bit 8 semi-transparent
    uint8_t palette;  // text colour: palette column
};
static_assert(sizeof(GameTextGlyphStyle) == 12 && offsetof(GameTextGlyphStyle, shade) == 4 &&
              offsetof(GameTextGlyphStyle, palette) == 8);
extern GameTextGlyphStyle g_GameTextGlyphStyle;

// The label's advance in pixels of one character (0 for characters outside ' '..'[').
int32_t LabelCharWidth(char c);
// The kerning of a letter pair (0 unless both are 'A'..'Z').
int32_t LabelKerning(char first, char second);
// Width of the label from text on, as "#" and "$" measure it.
int32_t MeasureLabelWidth(const char* text);

void DrawAsciiText(const char* text, uint32_t position, uint32_t colour, Render::PacketTag* entry);
void DrawAsciiTextPlain(const char* text, uint32_t position, Render::PacketTag* entry);

void EndGameText(std::span<uint8_t> buffer);
// Copies the source into the destination with its inserts resolved: 255 n by string
// slot n (expanded in turn; nesting past ten levels, a slot of 10 or more and an
// empty slot insert nothing), 254 n and 253 n by their digits; codes 236..252 with
// their operands. Stops at the end code or the source's end; cut at the
// destination's capacity, always ended with 231. Returns the end code's position.
size_t ExpandGameText(std::span<uint8_t> destination, std::span<const uint8_t> source);
// Width of the text's first line in 6-pixel units (stops at 229, 231, 232 or the end).
int32_t MeasureGameTextWidth(std::span<const uint8_t> text);
// One glyph of the game font with the current style; returns the next glyph's x.
// A glyph index of 378 or more draws nothing and advances 6.
int32_t DrawGameTextGlyph(int32_t glyph, int32_t x, int32_t y, Render::PacketTag* entry);
void SetGameTextGlyphStyle(int32_t palette);
// The advance of cell index (bank * 189 + glyph), 6 outside the font.
int32_t GameFontAdvance(int32_t index);

void ResetMenuTextState();

}  // namespace OV::Game
