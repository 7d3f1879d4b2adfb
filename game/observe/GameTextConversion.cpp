/*
 * Walks the text byte by byte, mapping each code to its character, and stops at the end byte or at
 * the end of the span.
 */
#include "game/observe/GameTextConversion.h"

#include <fmt/format.h>

namespace OV::Game::Observe {
namespace {

// A byte is the direct index into this string: 0x0A gives 'A', 0x24 gives 'a' and 0x3D, the last
// glyph, gives 'z'.
constexpr char kGlyphs[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr uint8_t kLastGlyph = 0x3D, kSpace = 0x8F, kHyphen = 0xA7, kEnd = 0xE7, kFirstControl = 0xF8;

}  // namespace

std::string GameTextToUtf8(std::span<const uint8_t> text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = text[i];
        if (b == kEnd) break;
        if (b >= kFirstControl) {
            // The argument is skipped unread, so an 0xE7 there does not end the text; a control
            // code in last place simply ends the loop.
            ++i;  // the control code's argument byte
            continue;
        }
        if (b <= kLastGlyph)
            out += kGlyphs[b];
        else if (b == kSpace)
            out += ' ';
        else if (b == kHyphen)
            out += '-';
        else
            out += fmt::format("[{:02X}]", b);
    }
    return out;
}

}  // namespace OV::Game::Observe
