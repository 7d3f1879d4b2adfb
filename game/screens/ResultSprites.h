#pragma once
// The sprite atlas of the result and tally screens and its drawing primitives: piece
// quads with their fade levels, Gouraud pieces (plain, staged and wiped in), the time
// digits, the tally reel rows, the "PRESS" / "BUTTON" prompt and the palette pulse.
// Every primitive links its packet into the menus' overlay depth, seven entries in
// front of the view's overlay entry.

#include "render/gpu/Packets.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// One rectangle of an uploaded result picture: texels inside its page, the texture page
// word and the 16-colour palette word (the word + 1 is the fade variant 16 entries on).
struct ResultAtlasPiece {
    uint8_t u;
    uint8_t v;
    uint8_t width;
    uint8_t height;
    uint16_t page;
    uint16_t clut;
};
static_assert(sizeof(ResultAtlasPiece) == 8 && offsetof(ResultAtlasPiece, page) == 4 &&
              offsetof(ResultAtlasPiece, clut) == 6);

inline constexpr int32_t kResultAtlasPieceCount = 127;
using ResultAtlas = std::array<ResultAtlasPiece, kResultAtlasPieceCount>;
extern const ResultAtlas kResultAtlas;

// Piece numbers the screens name.
inline constexpr int32_t kPieceSeparator = 10, kPieceBonusLabel = 11, kPieceRankLabel = 12,
                         kPieceBonusStats = 13, kPieceScoreLabel = 18, kPiecePercent = 19, kPieceScoreSuffix = 20,
                         kPieceCompletionLabel = 21, kPieceTallyTitle = 22, kPiecePlus = 24, kPieceColon = 26,
                         kPieceNewRecord = 69, kPieceRecordTitle = 70, kPieceTimeLabel = 72,
                         kPieceTimeSeparator1 = 73, kPieceTimeSeparator2 = 74, kPiecePlaces = 75,
                         kPieceTimeClasses = 78, kPieceDash = 83, kPieceTrialLabel = 84, kPieceTrialNames = 85,
                         kPieceBestTime = 95, kPieceCountdown = 96, kPieceStartTitle = 100,
                         kPieceReferenceTitle = 102, kPieceReferenceLabel = 104, kPieceGradeLabel = 105,
                         kPieceGradeNames = 107, kPieceBanner = 123;

// Palette words of the digit colours.
inline constexpr uint16_t kResultDigitClut = 0x7FF2;      // normal digits
inline constexpr uint16_t kResultHighlightClut = 0x7FF8;  // the pulsing highlight
inline constexpr uint16_t kResultTrialClut = 0x7FF4;      // the trial digit

// A colour record: left colour, fade level (0..64, set by the caller each frame), right
// colour and a fourth byte. A two-piece title passes the bytes from offset 4 to its right
// half: left colour = this record's right colour, level = the fourth byte, right colour =
// the three bytes after the record (ResultTitleColour).
struct ResultColour {
    std::array<uint8_t, 3> left;
    uint8_t level;
    std::array<uint8_t, 3> right;
    uint8_t rightLevel;
};
static_assert(sizeof(ResultColour) == 8 && offsetof(ResultColour, level) == 3 && offsetof(ResultColour, right) == 4);

// A title record with the right half's right colour behind it.
struct ResultTitleColour {
    ResultColour colour;
    std::array<uint8_t, 3> tail;
    uint8_t unused;
};
static_assert(sizeof(ResultTitleColour) == 12 && offsetof(ResultTitleColour, tail) == 8);

// The colour view a primitive reads: eight bytes laid out as a ResultColour.
using ResultColourView = const uint8_t*;
inline ResultColourView ColourBytes(const ResultColour& c) { return &c.left[0]; }
inline ResultColourView LeftHalf(const ResultTitleColour& c) { return &c.colour.left[0]; }
inline ResultColourView RightHalf(const ResultTitleColour& c) { return &c.colour.right[0]; }
// Sets both halves' levels.
inline void SetTitleLevel(ResultTitleColour& c, int32_t level) {
    c.colour.level = uint8_t(level);
    c.colour.rightLevel = uint8_t(level);
}

// The colour records of the result screens, the tally and the fades.
struct ResultColours {
    std::array<std::array<uint8_t, 3>, 3> overlayTints;  // (220, 80, 64), (64, 128, 220), neutral
    ResultTitleColour challengeStartTitle;               // kind 1
    ResultColour challengeRecordTitle;                   // kind 2
    ResultColour timeClassLabel;                         // kind 2
    ResultTitleColour tallyTitle;
    ResultColour scoreRowFade;
    ResultColour scoreRowWipe;
    ResultColour completionRowFade;
    ResultColour completionRowWipe;
    ResultColour rankLabel;
    ResultColour rankTitle;
    ResultColour bonusLabel;
    ResultTitleColour referenceTitle;  // kind 4
    ResultTitleColour gradeLabel;      // kind 5
    ResultColour gradeName;            // kind 5
};
extern ResultColours g_ResultColours;

// The resets the menu module runs when it is (re)initialised.
void ResetResultScreenColors();
void ResetResultDigitColors();
void ResetFadeColors();

// The entry the result primitives link into (null without a view table).
Render::PacketTag* ResultDrawEntry();

// Flat textured quad of the piece, top left at (x, y). Level <= 0 nothing; 1..7 grey
// level x 16, additive, fade palette; 8.. grey 128 with the piece's page and palette.
void DrawResultQuad(int32_t x, int32_t y, int32_t piece, int32_t level);
void DrawResultQuadClut(int32_t x, int32_t y, int32_t piece, int32_t level, uint16_t clut);
// Gouraud textured piece: left colour at the left vertices, right colour at the right.
void DrawResultPiece(const ResultAtlas& atlas, int32_t x, int32_t y, int32_t piece, ResultColourView colour);
// Fades in over 7 levels, flashes grey at 8 and 9, settles over 10..13, final from 14.
void DrawResultPieceStaged(const ResultAtlas& atlas, int32_t x, int32_t y, int32_t piece, ResultColourView colour);
// Reveals the piece left to right up to edge: 12-texel columns shaded by their distance
// behind the edge; whole once the edge is more than 64 pixels past the right end.
void DrawResultPieceWipe(const ResultAtlas& atlas, int32_t x, int32_t y, int32_t piece, ResultColourView colour,
                         int32_t edge);
// A time word as minutes, seconds, hundredths; 0x800000 as six dashes.
void DrawResultTime(int32_t x, int32_t y, int32_t level, uint32_t time, bool highlight);
// The piece in one-texel rows fading out above 190 and below 205 (the reel window).
void DrawTallyReelPiece(int32_t x, int32_t y, int32_t piece);
// Slides in from the right over 48 levels; the arrow bobs in a 16-frame cycle.
void DrawPressButtonPrompt(int32_t x, int32_t y, int32_t level, int32_t counter);

// (a x w + b x (16 - w)) / 16 per 5-bit channel, bit 15 from a.
uint16_t BlendResultColour(uint16_t a, uint16_t b, int32_t weight);
// The 160-entry copy of the result palette row kept for the pulse; entries 128..159 are
// its output.
extern std::array<uint16_t, 160> g_ResultPalette;
// Blends 32 entries from aFirst with 32 from bFirst into 128..159 and uploads the row.
void BlendResultPalette(int32_t aFirst, int32_t bFirst, int32_t weight);
void BlendResultPaletteAlt(int32_t weight);

void ResetResultSpritesState();

}  // namespace OV::Game
