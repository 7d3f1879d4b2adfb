/*
 * Turns numbered pieces of the result pictures into textured quads for the PlayStation GPU. The
 * atlas gives a piece its texture rectangle, page and palette; the drawing functions combine it
 * with a position and a level and link the packets at ResultDrawEntry. Level 0 draws nothing, 1..7
 * blend the piece in with the neighbouring palette, and higher levels draw it solid. Colour
 * records hold their own level byte and start zeroed, so the Reset functions must fill them before
 * use. g_ResultPalette mirrors the palette row in VRAM and is uploaded again whenever a pulse
 * changes it.
 */
#include "game/screens/ResultSprites.h"

#include "game/base/ViewContext.h"
#include "game/screens/Ending.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuText.h"  // calls DrawAsciiText
#include "render/gpu/Packets.h"

#include <algorithm>
#include <cstdio>

namespace OV::Game {

namespace {

// Coordinates are cut to bytes, so they have to stay within 0..255.
constexpr ResultAtlasPiece P(int u, int v, int w, int h, uint16_t page, uint16_t clut) {
    return {uint8_t(u), uint8_t(v), uint8_t(w), uint8_t(h), page, clut};
}
// Three neighbouring texture pages at VRAM x 832, 896 and 960, y 256, the row to which
// UploadResultPictureFile sends its images.
constexpr uint16_t kPageA = 0x1D, kPageB = 0x1E, kPageC = 0x1F;
// Palette positions on VRAM row 511. 0x7FF0 is x 768, entry 0 of g_ResultPalette, and each step of
// 1 moves 16 entries on. kC8 therefore points at entry 128, the strip that BlendResultPalette
// rewrites, which makes pieces using it pulse.
constexpr uint16_t kC0 = 0x7FF0, kC2 = 0x7FF2, kC4 = 0x7FF4, kC6 = 0x7FF6, kC8 = 0x7FF8;

constexpr ResultAtlas MakeAtlas() {
    ResultAtlas a{};
    // Digits come first so that a digit's value is also its piece number; 7 lies at u 98.
    for (int i = 0; i < 10; ++i) a[size_t(i)] = P(14 * i, 0, 14, 20, kPageA, kC0);
    // Piece numbers follow from position, so inserting an entry shifts all later ones. Groups
    // overlap on the same page (94 covers the area of 100 and 101), so a piece shows its picture
    // only while the matching file is in VRAM.
    const ResultAtlasPiece rest[] = {
        // 10..26
        P(240, 16, 4, 8, kPageA, kC0), P(148, 4, 60, 16, kPageA, kC0), P(6, 24, 154, 16, kPageA, kC0),
        P(4, 44, 38, 18, kPageA, kC0), P(50, 44, 44, 18, kPageA, kC0), P(98, 44, 38, 18, kPageA, kC0),
        P(144, 44, 30, 18, kPageA, kC0), P(182, 44, 34, 18, kPageA, kC0), P(0, 64, 66, 22, kPageA, kC0),
        P(104, 70, 12, 12, kPageA, kC0), P(118, 70, 28, 14, kPageA, kC0), P(0, 88, 170, 22, kPageA, kC0),
        P(8, 118, 136, 24, kPageA, kC0), P(8, 150, 134, 24, kPageA, kC0), P(200, 82, 10, 10, kPageA, kC0),
        P(216, 82, 8, 6, kPageA, kC0), P(232, 82, 6, 12, kPageA, kC0),
        // 27..47
        P(30, 12, 66, 24, kPageB, kC0), P(98, 12, 70, 24, kPageB, kC0), P(170, 12, 76, 24, kPageB, kC0),
        P(70, 36, 72, 24, kPageB, kC0), P(144, 36, 102, 24, kPageB, kC0), P(78, 60, 70, 24, kPageB, kC0),
        P(152, 60, 94, 24, kPageB, kC0), P(38, 84, 80, 24, kPageB, kC0), P(118, 84, 122, 24, kPageB, kC0),
        P(46, 108, 118, 24, kPageB, kC0), P(166, 108, 74, 24, kPageB, kC0), P(78, 132, 94, 24, kPageB, kC0),
        P(172, 132, 74, 24, kPageB, kC0), P(82, 156, 86, 24, kPageB, kC0), P(170, 156, 76, 24, kPageB, kC0),
        P(60, 180, 96, 24, kPageB, kC0), P(158, 180, 88, 24, kPageB, kC0), P(120, 204, 54, 24, kPageB, kC0),
        P(178, 204, 68, 24, kPageB, kC0), P(56, 228, 114, 24, kPageB, kC0), P(172, 228, 72, 24, kPageB, kC0),
        // 48..68
        P(110, 12, 26, 24, kPageC, kC0), P(138, 12, 54, 24, kPageC, kC0), P(194, 12, 52, 24, kPageC, kC0),
        P(64, 36, 88, 24, kPageC, kC0), P(182, 36, 64, 24, kPageC, kC0), P(90, 60, 90, 24, kPageC, kC0),
        P(184, 60, 62, 24, kPageC, kC0), P(82, 84, 66, 24, kPageC, kC0), P(148, 84, 98, 24, kPageC, kC0),
        P(42, 108, 102, 24, kPageC, kC0), P(144, 108, 102, 24, kPageC, kC0), P(50, 132, 116, 24, kPageC, kC0),
        P(168, 132, 78, 24, kPageC, kC0), P(74, 156, 92, 24, kPageC, kC0), P(166, 156, 80, 24, kPageC, kC0),
        P(58, 180, 68, 24, kPageC, kC0), P(130, 180, 52, 24, kPageC, kC0), P(184, 180, 62, 24, kPageC, kC0),
        P(106, 204, 78, 24, kPageC, kC0), P(188, 204, 58, 24, kPageC, kC0), P(106, 228, 140, 24, kPageC, kC0),
        // 69..95
        P(146, 2, 88, 14, kPageA, kC8), P(0, 24, 144, 24, kPageA, kC6), P(0, 48, 144, 24, kPageA, kC6),
        P(176, 78, 56, 18, kPageA, kC2), P(144, 16, 8, 8, kPageA, kC2), P(152, 16, 8, 8, kPageA, kC2),
        P(192, 18, 32, 20, kPageA, kC2), P(180, 38, 44, 20, kPageA, kC2), P(184, 58, 40, 20, kPageA, kC2),
        P(2, 72, 116, 20, kPageA, kC4), P(0, 96, 70, 20, kPageA, kC4), P(72, 96, 68, 20, kPageA, kC4),
        P(122, 72, 46, 20, kPageA, kC4), P(144, 96, 100, 20, kPageA, kC4), P(238, 4, 12, 16, kPageA, kC0),
        P(166, 20, 76, 18, kPageA, kC4), P(4, 32, 140, 24, kPageA, kC8), P(4, 56, 114, 24, kPageA, kC8),
        P(4, 80, 204, 24, kPageA, kC8), P(4, 104, 198, 24, kPageA, kC8), P(4, 128, 232, 24, kPageA, kC8),
        P(4, 152, 204, 24, kPageA, kC8), P(4, 176, 114, 24, kPageA, kC8), P(122, 56, 100, 24, kPageA, kC8),
        P(4, 200, 176, 24, kPageA, kC8), P(4, 227, 212, 28, kPageA, kC6), P(146, 180, 100, 18, kPageA, kC2),
        // 96..99
        P(158, 14, 86, 106, kPageB, kC0), P(50, 14, 92, 106, kPageB, kC0), P(16, 14, 30, 106, kPageB, kC0),
        P(30, 132, 204, 106, kPageB, kC0),
        // 100..106
        P(4, 227, 106, 28, kPageA, kC0), P(110, 227, 106, 28, kPageA, kC0), P(4, 120, 111, 30, kPageA, kC0),
        P(115, 120, 111, 30, kPageA, kC0), P(4, 150, 160, 24, kPageA, kC0), P(8, 176, 170, 24, kPageA, kC0),
        P(8, 200, 116, 24, kPageA, kC0),
        // 107..122
        P(8, 8, 170, 20, kPageB, kC8), P(8, 28, 134, 20, kPageB, kC8), P(102, 48, 118, 20, kPageB, kC8),
        P(8, 48, 94, 20, kPageB, kC8), P(142, 28, 88, 20, kPageB, kC8), P(8, 68, 142, 20, kPageB, kC8),
        P(8, 88, 144, 20, kPageB, kC8), P(8, 108, 128, 20, kPageB, kC8), P(8, 128, 98, 20, kPageB, kC8),
        P(136, 108, 104, 20, kPageB, kC8), P(8, 148, 156, 20, kPageB, kC8), P(8, 168, 174, 20, kPageB, kC8),
        P(106, 128, 88, 20, kPageB, kC8), P(8, 188, 154, 20, kPageB, kC8), P(8, 208, 156, 20, kPageB, kC8),
        P(8, 228, 194, 20, kPageB, kC8),
        // 123..126
        P(0, 0, 160, 24, kPageA, kC6), P(0, 24, 160, 24, kPageA, kC6), P(0, 48, 160, 24, kPageA, kC4),
        P(0, 72, 160, 24, kPageA, kC4),
    };
    for (size_t i = 0; i < sizeof(rest) / sizeof(rest[0]); ++i) a[10 + i] = rest[i];
    return a;
}

// Red sits in the low byte, the order the GPU expects.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t Grey(uint32_t c) { return Rgb(c, c, c); }
constexpr uint32_t Uv(int32_t u, int32_t v) { return (uint32_t(v & 0xFF) << 8) | uint32_t(u & 0xFF); }

struct QuadCorners {
    int32_t x0, y0, x1, y1;  // screen corners
    int32_t u0, v0, u1, v1;  // texture corners
};

// Flat textured quad (command 0x2C, | 0x02 for semi-transparency).
void EmitFlatQuad(uint32_t command, uint32_t colour, const QuadCorners& q, uint16_t page, uint16_t clut,
                  Render::PacketTag* entry) {
    // Word 0 is the packet's tag, so the nine data words start at 1. Without a packet the quad is
    // dropped.
    Render::PacketTag* p = EmitPacket(entry, 9);
    if (p == nullptr) return;
    p[1] = (command << 24) | (colour & 0xFFFFFF);
    p[2] = PackScreenXY(q.x0, q.y0);
    // The palette travels in the upper half of the first texture word and the page in that of the
    // second. Corners go top left, top right, bottom left, bottom right.
    p[3] = (uint32_t(clut) << 16) | Uv(q.u0, q.v0);
    p[4] = PackScreenXY(q.x1, q.y0);
    p[5] = (uint32_t(page) << 16) | Uv(q.u1, q.v0);
    p[6] = PackScreenXY(q.x0, q.y1);
    p[7] = Uv(q.u0, q.v1);
    p[8] = PackScreenXY(q.x1, q.y1);
    p[9] = Uv(q.u1, q.v1);
}

// Gouraud textured quad (command 0x3E), left colour on the left vertices.
void EmitGouraudQuad(uint32_t left, uint32_t right, const QuadCorners& q, uint16_t page, uint16_t clut) {
    Render::PacketTag* p = EmitPacket(ResultDrawEntry(), 12);
    if (p == nullptr) return;
    // The command has the semi-transparency bit set even for solid pieces. For textured quads the
    // GPU blends just those texels whose palette colour has bit 15 set, so the palette decides.
    p[1] = 0x3E000000u | (left & 0xFFFFFF);
    p[2] = PackScreenXY(q.x0, q.y0);
    p[3] = (uint32_t(clut) << 16) | Uv(q.u0, q.v0);
    p[4] = right & 0xFFFFFF;
    p[5] = PackScreenXY(q.x1, q.y0);
    p[6] = (uint32_t(page) << 16) | Uv(q.u1, q.v0);
    p[7] = left & 0xFFFFFF;
    p[8] = PackScreenXY(q.x0, q.y1);
    p[9] = Uv(q.u0, q.v1);
    p[10] = right & 0xFFFFFF;
    p[11] = PackScreenXY(q.x1, q.y1);
    p[12] = Uv(q.u1, q.v1);
}

QuadCorners WholePiece(const ResultAtlasPiece& piece, int32_t x, int32_t y) {
    // Right and bottom corners lie one past the piece, matching how the GPU leaves out those
    // edges.
    return {x, y, x + piece.width, y + piece.height, piece.u, piece.v, piece.u + piece.width, piece.v + piece.height};
}

// Numbers outside the atlas give null, and the callers then draw nothing.
const ResultAtlasPiece* PieceAt(const ResultAtlas& atlas, int32_t piece) {
    if (piece < 0 || piece >= kResultAtlasPieceCount) return nullptr;
    return &atlas[size_t(piece)];
}

uint32_t ColourOf(const uint8_t* c) { return Rgb(c[0], c[1], c[2]); }
// Multiplies by k and divides by 2 to the power of shift. Fades use k of 8 and wipes k of 64: 128
// at k 4 and shift 3 gives 64.
uint32_t Scaled(const uint8_t* c, int32_t k, int32_t shift) {
    return Rgb(uint32_t(c[0] * k) >> shift, uint32_t(c[1] * k) >> shift, uint32_t(c[2] * k) >> shift);
}

// The left and right colours at levels 1..7 and 8.., or false for level 0.
bool FadedColours(ResultColourView colour, uint32_t& left, uint32_t& right, bool& fading) {
    // A colour view is eight bytes: left red, green, blue, the level, then the right colour from
    // byte 4.
    const int32_t level = colour[3];
    if (level == 0) return false;
    fading = level < 8;
    left = fading ? Scaled(colour, level, 3) : ColourOf(colour);
    right = fading ? Scaled(colour + 4, level, 3) : ColourOf(colour + 4);
    return true;
}

}  // namespace

const ResultAtlas kResultAtlas = MakeAtlas();

ResultColours g_ResultColours{};
// Entries 0..127 come from the picture file; 128..159 receive the blended pulse.
std::array<uint16_t, 160> g_ResultPalette{};

namespace {
// The level starts at 0, so a record stays invisible until a screen writes one.
constexpr ResultColour Colour(uint8_t lr, uint8_t lg, uint8_t lb, uint8_t rr, uint8_t rg, uint8_t rb) {
    return {{lr, lg, lb}, 0, {rr, rg, rb}, 0};
}
// Runs from 128, 96, 64 to a paler middle and back to the same colour.
constexpr ResultTitleColour kWarmTitle{Colour(128, 96, 64, 200, 180, 160), {128, 96, 64}, 0};
constexpr ResultColour kNeutral = Colour(128, 128, 128, 128, 128, 128);
constexpr ResultColour kRowBlue = Colour(100, 180, 220, 100, 180, 220);
}  // namespace

// Assigning whole records also puts their levels back to 0. The three colour resets cover
// different fields and can be called separately.
void ResetResultScreenColors() {
    ResultColours& c = g_ResultColours;
    // The trial countdown begins with the second tint, takes the first at count 45 and the third
    // at count 55.
    c.overlayTints = {{{220, 80, 64}, {64, 128, 220}, {128, 128, 128}}};
    c.challengeStartTitle = kWarmTitle;
    c.challengeRecordTitle = kNeutral;
    c.timeClassLabel = kNeutral;
}

void ResetResultDigitColors() {
    ResultColours& c = g_ResultColours;
    c.tallyTitle = kWarmTitle;
    c.scoreRowFade = kRowBlue;
    c.scoreRowWipe = kRowBlue;
    c.completionRowFade = kRowBlue;
    c.completionRowWipe = kRowBlue;
    c.rankLabel = Colour(200, 80, 20, 200, 80, 20);
    c.rankTitle = kNeutral;
    c.bonusLabel = Colour(128, 96, 64, 200, 180, 160);
}

void ResetFadeColors() {
    ResultColours& c = g_ResultColours;
    c.referenceTitle = kWarmTitle;
    c.gradeLabel = kWarmTitle;
    c.gradeName = kNeutral;
}

// Result pieces share the entry seven before the overlay entry; null when the view has no overlay
// entry.
Render::PacketTag* ResultDrawEntry() {
    return g_ViewContext.overlayEntry != nullptr ? g_ViewContext.overlayEntry - 7 : nullptr;
}

void DrawResultQuadClut(int32_t x, int32_t y, int32_t piece, int32_t level, uint16_t clut) {
    const ResultAtlasPiece* p = PieceAt(kResultAtlas, piece);
    if (p == nullptr || level <= 0) return;
    const bool fading = level < 8;
    // 128 is neutral brightness, and 16 per level leads up to it: level 7 gives 112. While fading,
    // page bit 0x20 selects additive blending and clut + 1 the next 16 colours, so the piece
    // brightens out of the background.
    EmitFlatQuad(0x2E, fading ? Grey(uint32_t(level) * 16) : Grey(128), WholePiece(*p, x, y),
                 fading ? uint16_t(p->page | 0x20) : p->page, fading ? uint16_t(clut + 1) : clut, ResultDrawEntry());
}

void DrawResultQuad(int32_t x, int32_t y, int32_t piece, int32_t level) {
    const ResultAtlasPiece* p = PieceAt(kResultAtlas, piece);
    if (p != nullptr) DrawResultQuadClut(x, y, piece, level, p->clut);
}

void DrawResultPiece(const ResultAtlas& atlas, int32_t x, int32_t y, int32_t piece, ResultColourView colour) {
    const ResultAtlasPiece* p = PieceAt(atlas, piece);
    uint32_t left = 0, right = 0;
    bool fading = false;
    // The piece is tested first; a level of 0 ends here as well.
    if (p == nullptr || !FadedColours(colour, left, right, fading)) return;
    EmitGouraudQuad(left, right, WholePiece(*p, x, y), fading ? uint16_t(p->page | 0x20) : p->page,
                    fading ? uint16_t(p->clut + 1) : p->clut);
}

// Adds a flash between fade and rest. Levels up to 7 and from 14 are drawn as by DrawResultPiece,
// 8 and 9 as a bright additive grey, and 10..13 lead over to the set colours.
void DrawResultPieceStaged(const ResultAtlas& atlas, int32_t x, int32_t y, int32_t piece, ResultColourView colour) {
    const int32_t level = colour[3];
    if (level < 8 || level >= 14) {
        DrawResultPiece(atlas, x, y, piece, colour);
        return;
    }
    const ResultAtlasPiece* p = PieceAt(atlas, piece);
    if (p == nullptr) return;
    if (level < 10) {
        // Above the neutral 128, so the piece is drawn at 1.5 and then 1.75 times its brightness.
        const uint32_t grey = Grey(level == 8 ? 192 : 224);
        EmitGouraudQuad(grey, grey, WholePiece(*p, x, y), uint16_t(p->page | 0x20), uint16_t(p->clut + 1));
        return;
    }
    const int32_t k = level - 10;
    // k runs 0..3 over levels 10..13, and each colour byte goes through ScaleGlyphOffset on the
    // solid page and palette.
    const auto settle = [k](const uint8_t* c) {
        return Rgb(uint32_t(ScaleGlyphOffset(c[0], k)), uint32_t(ScaleGlyphOffset(c[1], k)),
                   uint32_t(ScaleGlyphOffset(c[2], k)));
    };
    EmitGouraudQuad(settle(colour), settle(colour + 4), WholePiece(*p, x, y), p->page, p->clut);
}

// Reveals a piece from left to right. Brightness at a point is its distance behind the edge,
// limited to 0..64, over 64. The level byte in the colour is not used.
void DrawResultPieceWipe(const ResultAtlas& atlas, int32_t x, int32_t y, int32_t piece, ResultColourView colour,
                         int32_t edge) {
    const ResultAtlasPiece* p = PieceAt(atlas, piece);
    if (p == nullptr) return;
    // The whole piece is more than 64 pixels behind the edge, so one solid quad is enough.
    if (x + p->width < edge - 64) {
        EmitGouraudQuad(ColourOf(colour), ColourOf(colour + 4), WholePiece(*p, x, y), p->page, p->clut);
        return;
    }
    if (x >= edge) return;
    // Gouraud shading is linear across a quad, but the ramp bends where it reaches 0 and 64, so
    // narrow strips are needed to follow it. The last one may be narrower: a 70-pixel piece ends
    // with 10.
    for (int32_t column = 0; column < p->width; column += 12) {
        const int32_t width = std::min(12, p->width - column);
        const int32_t left = x + column, right = left + width;
        // With a piece at x 16 and the edge at 56, the first strip runs from 40 to 28 and the one
        // at x 52 from 4 to 0.
        const int32_t kLeft = std::clamp(edge - left, 0, 64), kRight = std::clamp(edge - right, 0, 64);
        const QuadCorners q{left, y, right, y + p->height, p->u + column, p->v, p->u + column + width,
                            p->v + p->height};
        EmitGouraudQuad(Scaled(colour, kLeft, 6), Scaled(colour + 4, kRight, 6), q, uint16_t(p->page | 0x20),
                        uint16_t(p->clut + 1));
    }
}

void DrawResultTime(int32_t x, int32_t y, int32_t level, uint32_t time, bool highlight) {
    const uint16_t clut = highlight ? kResultHighlightClut : kResultDigitClut;
    // Three pairs of digits; the gaps after the second and fourth leave room for the separators at
    // 24 and 54.
    static constexpr int32_t kOffsets[6] = {0, 12, 30, 42, 60, 72};
    // This value marks an entry without a time and shows six dashes.
    if ((time & 0xFFFFFF) == 0x800000) {
        for (int32_t offset : kOffsets) DrawResultQuadClut(x + offset, y, kPieceDash, level, clut);
    } else {
        // Each field is two digits; a byte above 99 (outside data) shows 99.
        const int32_t fields[3] = {std::min(int32_t((time >> 16) & 0xFF), 99), std::min(int32_t((time >> 8) & 0xFF), 99),
                                   std::min(int32_t(time & 0xFF), 99)};
        for (int32_t i = 0; i < 6; ++i) {
            // Even positions take the tens of a field and odd ones the units; the result is
            // directly the digit's piece number.
            const int32_t digit = (i & 1) == 0 ? fields[i / 2] / 10 : fields[i / 2] % 10;
            DrawResultQuadClut(x + kOffsets[i], y - 3, digit, level, clut);
        }
    }
    DrawResultQuadClut(x + 24, y - 2, kPieceTimeSeparator1, level, clut);
    DrawResultQuadClut(x + 54, y - 2, kPieceTimeSeparator2, level, clut);
}

// Draws the piece one pixel row at a time, because brightness depends on the screen row and not on
// the piece. Rows 190..205 are solid and the rows around them fade out.
void DrawTallyReelPiece(int32_t x, int32_t y, int32_t piece) {
    const ResultAtlasPiece* p = PieceAt(kResultAtlas, piece);
    Render::PacketTag* entry = ResultDrawEntry();
    if (p == nullptr) return;
    for (int32_t i = 0; i < p->height; ++i) {
        const int32_t sy = y + i;
        const QuadCorners q{x, sy, x + p->width, sy + 1, p->u, p->v + i, p->u + p->width, p->v + i + 1};
        if (sy >= 190 && sy <= 205) {
            EmitFlatQuad(0x2E, Grey(128), q, p->page, kResultDigitClut, entry);
            continue;
        }
        // Row 189 gets 128 and row 182 gets 16; below the window, 206 gets 128 and 213 gets 16.
        // Anything further out is 0 and skipped.
        const int32_t shade = sy < 190 ? std::max(16 * (sy - 181), 0) : std::max(16 * (214 - sy), 0);
        if (shade == 0) continue;  // both passes would leave the screen as it is
        // A faded row uses two passes over the same pixels, one with additive blending (0x20) and
        // one with subtractive (0x40).
        EmitFlatQuad(0x2E, Grey(uint32_t(std::min(shade, 255))), q, uint16_t(p->page | 0x20), kResultDigitClut + 1,
                     entry);
        EmitFlatQuad(0x2E, Grey(uint32_t(std::min(shade, 255))), q, uint16_t(p->page | 0x40), kResultDigitClut + 1,
                     entry);
    }
}

void DrawPressButtonPrompt(int32_t x, int32_t y, int32_t level, int32_t counter) {
    if (level < 0) return;
    Render::PacketTag* entry = ResultDrawEntry();
    // Slides in from the right, 6 pixels per level for 48 levels. With x 214 the text starts at
    // 520, off the screen, and rests at 232 with the arrow at 214, so x is the arrow's final
    // position.
    const int32_t e = x - 6 * std::min(level, 48);
    DrawAsciiText("PRESS", PackScreenXY(e + 306, y), 0x8080FF, entry);
    DrawAsciiText("BUTTON", PackScreenXY(e + 306, y + 10), 0x8080FF, entry);
    // Bobs over 16 counts: the offset from y rises from 6 to 10 during counts 0..8, stays at 10
    // until 11, is 9 for 12..15 and then returns to 6.
    const int32_t arrowY = (counter & 15) > 8 ? y + (12 - ((counter >> 2) & 3)) : y + ((counter >> 1) & 7) + 6;
    const QuadCorners q{e + 288, arrowY - 2, e + 304, arrowY + 14, 32, 128, 48, 144};
    // Command 0x2D draws the texture unmodified, so the grey has no effect. Page 0x0C is in the
    // upper half of VRAM, away from the result pictures.
    EmitFlatQuad(0x2D, Grey(128), q, 0x0C, 0x37FB, entry);
}

uint16_t BlendResultColour(uint16_t a, uint16_t b, int32_t weight) {
    // Weight 16 gives a alone and 0 gives b alone; the limit also keeps 16 - weight from turning
    // negative.
    weight = std::clamp(weight, 0, 16);
    uint32_t out = 0;
    // Blends the three 5-bit channels in place. The mask after the shift drops fractions that
    // would spill into the channel below: red 31 and 0 at weight 8 give 15. Bit 15, the blending
    // flag, is taken from a.
    for (uint32_t mask : {0x1Fu, 0x3E0u, 0x7C00u})
        out |= (((a & mask) * uint32_t(weight) + (b & mask) * uint32_t(16 - weight)) >> 4) & mask;
    return uint16_t(out | (a & 0x8000u));
}

void BlendResultPalette(int32_t aFirst, int32_t bFirst, int32_t weight) {
    // Both sources must lie within 0..127, so the strip being written is never its own input.
    if (aFirst < 0 || bFirst < 0 || aFirst + 32 > 128 || bFirst + 32 > 128) return;
    for (int32_t i = 0; i < 32; ++i)
        g_ResultPalette[size_t(128 + i)] =
            BlendResultColour(g_ResultPalette[size_t(aFirst + i)], g_ResultPalette[size_t(bFirst + i)], weight);
    // Sends the whole row, so the pulse appears in whatever uses that strip without redrawing any
    // texture.
    Render::UploadVramRect({768, 511, 160, 1}, g_ResultPalette.data());
}

void BlendResultPaletteAlt(int32_t weight) { BlendResultPalette(96, 64, weight); }

void ResetResultSpritesState() {
    // Clearing has to come before the three colour resets, which fill in the starting colours.
    g_ResultColours = {};
    ResetResultScreenColors();
    ResetResultDigitColors();
    ResetFadeColors();
    g_ResultPalette = {};
}

}  // namespace OV::Game
