#pragma once
// GameText: the game's 8-bit text encoding, drawn with the message font. Codes
// below 236 are one byte; codes 236 to 255 carry one operand byte. A string ends
// at the first end code (231) that is not an operand. Every walker of such text
// steps with GameTextCodeLength and stops at the end of its span as well.
//
// The ten number and ten string arguments of the insert codes are global; event
// scripts and anything that shows a text with arguments fill them, and a session
// change clears them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

// Glyphs: 0-228, each one 12x12 cell of the message font.
inline constexpr uint8_t kTextDigitZero = 0;       // 0-9 the digits
inline constexpr uint8_t kTextCapitalA = 10;       // 10-35 A-Z
inline constexpr uint8_t kTextSmallA = 36;         // 36-61 a-z
inline constexpr uint8_t kTextSpace = 143;         // no cell drawn, the pen moves 6 pixels
inline constexpr uint8_t kTextColon = 158;
inline constexpr uint8_t kTextSlash = 161;
inline constexpr uint8_t kTextMinus = 167;         // before a negative inserted number
inline constexpr uint8_t kTextMoreArrowFirst = 186;  // 186-188: the wait mark's arrow frames
inline constexpr uint8_t kTextLastGlyph = 228;
// Controls without an operand.
inline constexpr uint8_t kTextPageEnd = 229;
inline constexpr uint8_t kTextWaitMark = 230;
inline constexpr uint8_t kTextEnd = 231;
inline constexpr uint8_t kTextNewLine = 232;
// Codes with an operand (236-247 are ignored with theirs).
inline constexpr uint8_t kTextFirstOperandCode = 236;
inline constexpr uint8_t kTextTypingCost = 248;
inline constexpr uint8_t kTextTypingSound = 249;
inline constexpr uint8_t kTextPenMove = 250;
inline constexpr uint8_t kTextLayout = 251;
inline constexpr uint8_t kTextMouthEnd = 252;
inline constexpr uint8_t kTextInsertHex = 253;
inline constexpr uint8_t kTextInsertDecimal = 254;
inline constexpr uint8_t kTextInsertString = 255;

// The bytes a code takes, its operand included.
constexpr size_t GameTextCodeLength(uint8_t code) { return code >= kTextFirstOperandCode ? 2 : 1; }
constexpr bool IsGameTextGlyph(uint8_t code) { return code <= kTextLastGlyph; }

inline constexpr int32_t kTextSlotCount = 10;
// Nested string inserts deeper than this insert nothing.
inline constexpr int32_t kTextMaxInsertDepth = 10;
// The codes a number insert writes at most: the minus sign and ten digits.
inline constexpr size_t kTextNumberCodesMax = 11;

// The message font: two banks of 189 glyphs; glyph c of bank b is cell c + 189 b.
inline constexpr int32_t kFontBankGlyphs = 189;
// The pen advance after each glyph, per bank: data of the battle module (a native
// record; its place in the module is not known, so nothing fills it at boot).
extern std::array<std::array<uint8_t, kFontBankGlyphs>, 2> g_GlyphWidthTable;

extern std::array<int32_t, kTextSlotCount> g_TextNumberSlots;
extern std::array<std::span<const uint8_t>, kTextSlotCount> g_TextStringSlots;

// The position of the string's end code, or the span's size when it has none.
size_t GameTextLength(std::span<const uint8_t> text);

// Copies the source up to its end code (or the span's end) and writes an end code.
// The destination holds at most capacity - 1 codes: a longer text is cut before
// the first code that does not fit whole. Returns the end code's position; an
// empty destination gets nothing (and 0 is returned).
size_t CopyGameText(std::span<uint8_t> destination, std::span<const uint8_t> source);
// Writes the source's codes from the destination's end code on, cut as above; an
// empty source leaves the destination unchanged. Returns the new end position.
size_t AppendGameText(std::span<uint8_t> destination, std::span<const uint8_t> source);
// The decimal digits of the value (no leading zeros, "0" for zero) and the end code;
// FormatGameTextNumberSuffixed puts code 37 before the end code. Cut as above.
size_t FormatGameTextNumber(std::span<uint8_t> destination, uint32_t value);
size_t FormatGameTextNumberSuffixed(std::span<uint8_t> destination, uint32_t value);

// The codes of number insert code n (253 hexadecimal, 254 decimal) from slot n % 10:
// n / 10 = 0 as many digits as the value needs, else exactly that many (higher
// digits dropped; clamped to 8 hexadecimal or 10 decimal digits); a negative value
// as the minus sign and its magnitude. Returns the count written to out.
size_t FormatTextInsertNumber(uint8_t code, uint8_t operand, std::span<uint8_t, kTextNumberCodesMax> out);
// The string of insert 255 n: empty for n of 10 or more (logged) and for an empty slot.
std::span<const uint8_t> TextInsertString(uint8_t operand);

// Both slot tables back to zero and empty.
void ClearGameTextSlots();

}  // namespace OV::Game
