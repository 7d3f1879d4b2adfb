/*
 * Turns label strings and GameText into draw packets, and expands and measures GameText. A label
 * is built as a private run of packets that joins the ordering table only once complete, while
 * game-font glyphs are emitted one by one. Labels depend on the tables in g_LabelFont; glyphs take
 * bank, shade and palette from g_GameTextGlyphStyle, so the style must be set before the glyphs it
 * should affect. When packet space runs out mid-text, the pen still advances, so later glyphs keep
 * their places.
 */
#include "game/ui/MenuText.h"

#include "core/Log.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"

#include <algorithm>

namespace OV::Game {

LabelFontTables g_LabelFont{};
// Shade 384 is 0x180: grey level 0x80 with bit 8 set, which gives a semi-transparent glyph.
GameTextGlyphStyle g_GameTextGlyphStyle{0, 384, 0};

namespace {

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Appends a packet to the run that starts at first.
void Chain(PacketTag*& last, PacketTag* packet) {
    *last = Render::WithLink(*last, Render::RegisterPacketAddress(packet));
    last = packet;
}

// The extra word holds the tag, whose length field counts only the words after it. Returns null
// when no packet space is bound, so callers must test the result.
PacketTag* Allocate(uint32_t words) {
    Render::PacketSpace* space = Render::BoundPacketSpace();
    if (space == nullptr) return nullptr;
    PacketTag* p = Render::AllocatePacket(*space, (words + 1) * 4);
    if (p != nullptr) p[0] = Render::WithLength(0, words);
    return p;
}

// Once a code does not fit, nothing after it is written either: a cut text is a prefix.
size_t Expand(std::span<uint8_t> destination, size_t at, std::span<const uint8_t> source, int32_t depth,
              bool& full) {
    const size_t length = GameTextLength(source);
    const auto put = [&](std::span<const uint8_t> codes) {
        // The extra 1 reserves room for the end code. With 4 bytes and at = 2, a two-byte code
        // needs 5, so it is dropped whole and the end code lands at 2.
        if (at + codes.size() + 1 > destination.size()) full = true;
        if (full) return false;
        for (uint8_t c : codes) destination[at++] = c;
        return true;
    };
    for (size_t i = 0; i < length && !full;) {
        const uint8_t code = source[i];
        const size_t n = GameTextCodeLength(code);
        // A code whose operand lies past the end of the text stops the copy.
        if (i + n > length) break;
        const uint8_t operand = n == 2 ? source[i + 1] : 0;
        i += n;
        if (code == kTextInsertString) {
            // Without this limit, a string slot that inserts itself would recurse forever.
            if (depth >= kTextMaxInsertDepth) {
                Core::LogFormat(Core::LogLevel::Warn, "text", "string inserts nested past {} levels; nothing inserted",
                                kTextMaxInsertDepth);
                continue;
            }
            // The nested call writes its own end code at the returned position, where the next
            // code overwrites it. Sharing full stops the outer levels too once an insert has been
            // cut.
            at = Expand(destination, at, TextInsertString(operand), depth + 1, full);
        } else if (code == kTextInsertHex || code == kTextInsertDecimal) {
            std::array<uint8_t, kTextNumberCodesMax> digits{};
            const size_t count = FormatTextInsertNumber(code, operand, digits);
            // The digits go in as one unit, so a number that does not fit is left out rather than
            // shortened.
            if (!put(std::span<const uint8_t>(digits.data(), count))) break;
        } else {
            const uint8_t codes[2] = {code, operand};
            if (!put(std::span<const uint8_t>(codes, n))) break;
        }
    }
    destination[at] = kTextEnd;
    return at;
}

}  // namespace

int32_t LabelCharWidth(char c) {
    if (c < ' ' || c > '[') return 0;
    const int32_t i = c - ' ';
    // 'A' is i = 33: byte 16, high half.
    const uint8_t byte = g_LabelFont.widths[size_t(i / 2)];
    return (i % 2) == 0 ? byte & 15 : byte >> 4;
}

int32_t LabelKerning(char first, char second) {
    if (!IsLetter(first) || !IsLetter(second)) return 0;
    // The pair "AV" gives i = 21: byte 5, bits 2-3.
    const int32_t i = (first - 'A') * 26 + (second - 'A');
    return (g_LabelFont.kerning[size_t(i / 4)] >> ((i % 4) * 2)) & 3;
}

int32_t MeasureLabelWidth(const char* text) {
    int32_t width = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        width += LabelCharWidth(*p);
        width -= LabelKerning(p[0], p[1]);
    }
    return width;
}

void DrawAsciiText(const char* text, uint32_t position, uint32_t colour, PacketTag* entry) {
    if (text == nullptr) return;
    if (entry == nullptr) entry = MenuEntry(kMenuLayerFront);
    PacketTag* first = Allocate(1);
    if (first == nullptr || entry == nullptr) return;
    first[1] = kLabelDrawMode;
    PacketTag* last = first;
    // The 16-bit halves are signed, so 0xFFFF in the low half means x = -1.
    int32_t x = int16_t(position & 0xFFFF);
    const int32_t y = int16_t(position >> 16);
    for (const char* p = text; *p != '\0'; ++p) {
        const char c = *p;
        if (c < ' ' || c > 'Z') {
            if (c == '[') --x;
            continue;
        }
        if (c == '#' || c == '$') {
            // Measuring starts after the marker. If the rest is 30 pixels wide, '#' moves the pen
            // back 30, making the position its right edge, and '$' moves it back 15.
            const int32_t width = MeasureLabelWidth(p + 1);
            x -= c == '#' ? width : width >> 1;
            continue;
        }
        const int32_t width = LabelCharWidth(c);
        // A cleared font table gives every character width 0, so nothing is drawn until it is
        // filled.
        if (width == 0) continue;
        if (PacketTag* g = Allocate(4)) {
            const uint8_t t = g_LabelFont.textures[size_t(c - ' ')];
            const bool star = c == '*';
            g[1] = 0x64000000u | (colour & 0xFFFFFF);
            g[2] = star ? PackScreenXY(x - 1, y - 1) : PackScreenXY(x, y);
            const uint32_t uv = star ? (0x4Bu << 8) | 0xE8u : (uint32_t((t & 1) != 0 ? 86 : 76) << 8) | (t & 0xFEu);
            g[3] = (uint32_t(kLabelClut) << 16) | uv;
            g[4] = PackScreenXY(width, star ? 11 : 10);
            Chain(last, g);
        }
        x += width;
        x -= LabelKerning(c, p[1]);
    }
    // An empty packet closes the run. Nothing in the ordering table points at the run before
    // LinkPacketRun, so returning early leaves the table intact.
    PacketTag* end = Allocate(0);
    if (end == nullptr) {
        // Without its closing packet the run cannot be linked: drop it.
        return;
    }
    Chain(last, end);
    Render::LinkPacketRun(entry, first, end);
}

void DrawAsciiTextPlain(const char* text, uint32_t position, PacketTag* entry) {
    DrawAsciiText(text, position, kTextNeutral, entry);
}

void EndGameText(std::span<uint8_t> buffer) {
    if (!buffer.empty()) buffer[0] = kTextEnd;
}

size_t ExpandGameText(std::span<uint8_t> destination, std::span<const uint8_t> source) {
    if (destination.empty()) return 0;
    bool full = false;
    return Expand(destination, 0, source, 0, full);
}

int32_t GameFontAdvance(int32_t index) {
    if (index < 0 || index >= kGameFontGlyphs) return 6;
    return g_GlyphWidthTable[size_t(index / kFontBankGlyphs)][size_t(index % kFontBankGlyphs)];
}

int32_t MeasureGameTextWidth(std::span<const uint8_t> text) {
    int32_t sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t code = text[i];
        if (code == kTextPageEnd || code == kTextEnd || code == kTextNewLine) break;
        if (code <= kTextLastGlyph) {
            sum += GameFontAdvance(code);
        } else if (code == kTextPenMove || code == kTextInsertDecimal) {
            if (++i >= text.size()) break;
            const uint8_t n = text[i];
            // Operand 25 counts as two digits of 6 pixels; an operand below 10 adds nothing.
            sum += code == kTextPenMove ? n : (n >= 10 ? (n / 10) * 6 : 0);
        } else if (code == kTextTypingCost || code == kTextTypingSound || code == kTextLayout ||
                   code == kTextMouthEnd || code == kTextInsertHex || code == kTextInsertString) {
            // Skips the operand so it is not measured as a glyph. Hex and string inserts add no
            // width here, so expand the text first if they should count.
            ++i;
        }
    }
    // The sum is in pixels and the division rounds down: 15 pixels give 2 units.
    return sum / 6;
}

int32_t DrawGameTextGlyph(int32_t glyph, int32_t x, int32_t y, PacketTag* entry) {
    if (glyph == kTextSpace) return x + 6;
    const int32_t index = glyph + g_GameTextGlyphStyle.bank * kFontBankGlyphs;
    if (glyph < 0 || index >= kGameFontGlyphs) return x + 6;
    if (entry == nullptr) entry = MenuEntry(kMenuLayerFront);
    if (PacketTag* p = EmitPacket(entry, 5)) {
        const uint32_t shade = g_GameTextGlyphStyle.shade;
        p[1] = kGlyphDrawMode;
        p[2] = 0x64000000u | (shade & 0xFF) * 0x010101u | ((shade & 0x100) != 0 ? 0x02000000u : 0u);
        p[3] = PackScreenXY(x, y);
        // The column wraps within 64: palette 0 selects column 52, palette 12 column 0.
        const uint32_t clut = 0x3780u | ((g_GameTextGlyphStyle.palette + 52u) & 63u);
        // Cells are 12 x 12, 21 to a row: index 200 is row 9, column 11, so u = 132 and v = 108.
        p[4] = (clut << 16) | (uint32_t((index / 21) * 12) << 8) | uint32_t((index % 21) * 12);
        p[5] = PackScreenXY(12, 12);
    }
    return x + GameFontAdvance(index);
}

void SetGameTextGlyphStyle(int32_t palette) {
    // Bank and shade return to their defaults here, so set a different bank or shade after this
    // call.
    g_GameTextGlyphStyle.bank = 0;
    g_GameTextGlyphStyle.shade = 384;
    g_GameTextGlyphStyle.palette = uint8_t(palette);
}

void ResetMenuTextState() {
    g_LabelFont = LabelFontTables{};
    g_GameTextGlyphStyle = GameTextGlyphStyle{0, 384, 0};
}

}  // namespace OV::Game
