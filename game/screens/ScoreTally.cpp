/*
 * Runs two tally screens frame by frame and stores the record of a finished game. For either
 * screen a prepare routine is called until it returns 1: it loads pictures in steps and fills
 * g_TallyResult with score, percent and rank. A run routine then draws from that struct and
 * g_ResultScreenState until it too returns 1. A frame counter drives the first phase, where rows
 * wipe in and numbers count up, and a phase counter serves the later ones. The result screen also
 * spins a reel whose resting position picks a stat bonus, while the ending draws through its own
 * tables over a rank picture. Recording a clear has to judge the titles before it wipes the flags
 * and bitmaps they are read from.
 */
#include "game/screens/ScoreTally.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/field/MapProgress.h"
#include "game/field/ModelTextures.h"
#include "game/field/ScreenTransition.h"
#include "game/field/TimImage.h"
#include "game/screens/ResultScreens.h"
#include "game/screens/ScoreRecords.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/sound/SoundSlots.h"
#include "game/ui/HudPrimitives.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace OV::Game {

using namespace Audio;
using Render::SineFixed;

TallyResult g_TallyResult{};
ResultAtlas g_EndingAtlas{};
std::array<RankTitle, 16> g_EndingRankTitles{};
std::array<uint32_t, 16> g_EndingRankTitleCounts{};
std::array<uint32_t, 16> g_EndingRankScores{};
ResultColours g_EndingColours{};
uint16_t g_CompletionMarker = 0;
uint32_t g_ResultsScreenLeaving = 0;
uint16_t g_TitleCounter16 = 0;

namespace {
constexpr TallyBonus B(int kind, int amount) { return {uint8_t(kind), uint8_t(amount)}; }
}  // namespace

// The row comes from TallyBonusRow and the column from the high four bits of the reel position.
// Each row holds the kind of its weakest attribute four times: strength (13) in row 0,
// intelligence (15) in row 1, agility (14) in row 2. A change to the row order must be made in
// TallyBonusRow as well.
const std::array<std::array<TallyBonus, 16>, 3> kTallyBonusTable = {{
    {B(16, 5), B(16, 3), B(13, 2), B(14, 1), B(16, 4), B(15, 1), B(17, 2), B(16, 3), B(13, 2), B(17, 1), B(16, 4),
     B(16, 4), B(13, 3), B(16, 3), B(17, 2), B(13, 1)},
    {B(17, 1), B(16, 4), B(15, 1), B(16, 3), B(16, 5), B(16, 4), B(15, 2), B(13, 1), B(16, 4), B(17, 2), B(14, 1),
     B(15, 3), B(16, 4), B(15, 2), B(16, 3), B(16, 3)},
    {B(16, 4), B(15, 1), B(14, 2), B(16, 4), B(17, 2), B(14, 1), B(17, 1), B(16, 3), B(14, 3), B(16, 4), B(16, 3),
     B(16, 5), B(14, 2), B(17, 2), B(16, 3), B(13, 1)},
}};

// Indexed by rank. The zeros after the counted words are filler and must stay outside the count,
// because piece 0 is a real piece, the digit 0.
const std::array<RankTitle, 16> kRankTitles = {{{3, {27, 28, 29}},
                                                {2, {27, 30, 0}},
                                                {2, {34, 37, 0}},
                                                {2, {32, 33, 0}},
                                                {2, {66, 67, 0}},
                                                {2, {35, 36, 0}},
                                                {2, {28, 31, 0}},
                                                {2, {44, 28, 0}},
                                                {2, {55, 56, 0}},
                                                {1, {30, 0, 0}},
                                                {1, {59, 0, 0}},
                                                {1, {57, 0, 0}},
                                                {1, {33, 0, 0}},
                                                {1, {42, 0, 0}},
                                                {1, {31, 0, 0}},
                                                {2, {60, 65, 0}}}};

namespace {

constexpr uint32_t kBank = 126;
constexpr uint32_t kCircle = 0x20;
constexpr ResultPictureFile kEndingTallyFile{{86332, 100352}, 3, 0, 128};
// The sixteen rank pictures lie one after another: 145408 bytes are 71 sectors of 2048 bytes, so
// the stride leaves no gap. Rank 4 starts at 86381 + 4 x 71 = 86665.
constexpr uint32_t kRankPictureSector = 86381, kRankPictureStride = 71, kRankPictureBytes = 145408;

ResultScreenState& S() { return g_ResultScreenState; }
TallyResult& T() { return g_TallyResult; }
bool CirclePressed() { return (g_Pads.pressed & kCircle) != 0; }
void Sfx(int32_t id) { PlaySfx(kBank, id); }
void StopSfx(int32_t id) { StopBankedSfx(kBank, id); }

// The tables one copy draws with: the result screens' or the ending's.
struct TallyTables {
    const ResultAtlas* atlas;
    const std::array<RankTitle, 16>* rankTitles;
    // Not const, unlike the other two: the draw routines write the current level into these
    // colours just before using them.
    ResultColours* colours;
};
TallyTables ResultTables() { return {&kResultAtlas, &kRankTitles, &g_ResultColours}; }
TallyTables EndingTables() { return {&g_EndingAtlas, &g_EndingRankTitles, &g_EndingColours}; }

int32_t W(const TallyTables& t, int32_t piece) { return (*t.atlas)[size_t(piece)].width; }

// The pieces of a number row: label, colon, digits (groups of three after a separator
// when grouped), suffix; laid out from x.
struct RowPiece {
    int32_t piece;
    int32_t dx;
    int32_t dy;
};
// Positions are relative to the row's left edge, so the caller can centre the row once the width
// is known. Nine grouped digits give 14 pieces: label, colon, nine digits, two separators and the
// suffix.
size_t LayoutNumberRow(const TallyTables& t, int32_t label, int32_t suffix, const char* digits, bool grouped,
                       std::array<RowPiece, 20>& out, int32_t& width) {
    size_t n = 0;
    int32_t x = 0;
    out[n++] = {label, x, 0};
    x += W(t, label);
    out[n++] = {kPieceColon, x, 7};
    x += W(t, kPieceColon) + 4;
    // One pass can add a separator and a digit, and the suffix still has to follow. With n at 17
    // the pass fills slots 17 and 18, and the suffix takes 19, the last one.
    for (size_t i = 0; digits[i] != '\0' && n + 2 < out.size(); ++i) {
        // Groups are counted from the left, which is right only because the text is zero-padded to
        // a multiple of three digits: 001234567 splits before digits 3 and 6.
        if (grouped && i != 0 && i % 3 == 0) {
            out[n++] = {kPieceSeparator, x, 14};
            x += W(t, kPieceSeparator) + 2;
        }
        out[n++] = {digits[i] - '0', x, 3};
        x += 12;
    }
    x += 4;
    out[n++] = {suffix, x, 8};
    width = x + W(t, suffix);
    return n;
}

// A score or completion row at level, centred on x: wiped in (edge x + 8 level) or faded.
void DrawNumberRow(const TallyTables& t, int32_t x, int32_t y, int32_t label, int32_t suffix, const char* digits,
                   bool grouped, ResultColour& colour, int32_t level, bool wipe) {
    std::array<RowPiece, 20> pieces{};
    int32_t width = 0;
    const size_t n = LayoutNumberRow(t, label, suffix, digits, grouped, pieces, width);
    const int32_t left = x - width / 2;
    const int32_t c = std::clamp(level, 0, 64);
    // A wipe keeps full brightness and moves its edge by 8 pixels a level, while a fade shows the
    // whole row and changes the brightness instead.
    colour.level = uint8_t(wipe ? 64 : c);
    for (size_t i = 0; i < n; ++i) {
        if (wipe)
            DrawResultPieceWipe(*t.atlas, left + pieces[i].dx, y + pieces[i].dy, pieces[i].piece, ColourBytes(colour),
                                left + 8 * c);
        else
            DrawResultPiece(*t.atlas, left + pieces[i].dx, y + pieces[i].dy, pieces[i].piece, ColourBytes(colour));
    }
}

// The cap keeps the text at exactly the asked width, on which the grouping and centring rely: 1000
// at width 3 becomes 999, and 7 becomes 007. The buffer needs width + 1 bytes.
void Digits(uint32_t value, int width, char* out, size_t size) {
    const uint32_t cap = width >= 9 ? kScoreCap : 999;
    std::snprintf(out, size, "%0*u", width, std::min(value, cap));
}

// The score row counts up from level 32 to 64 with its tick sounds.
void DrawTallyScoreRow(const TallyTables& t, int32_t x, int32_t y, int32_t level) {
    TallyResult& r = T();
    const int32_t c = std::min(level, 64);
    uint32_t shown = r.shownScore;
    if (c >= 32 && r.score != 0) {
        // The shown score is still 0 on the first counting frames, so the ticking flag is what
        // prevents a second start of the loop. Once the count has ended the nonzero shown score
        // prevents it.
        if (r.shownScore == 0 && r.scoreTicking == 0) {
            r.scoreTicking = 1;
            Sfx(114);
        }
        // The division drops the remainder, so level 64 assigns the exact score. A score of 100
        // goes up by 3 a level, reaches 93 at level 63 and then jumps to 100.
        shown = c < 64 ? (r.score / 32) * uint32_t(c - 32) : r.score;
        r.shownScore = shown;
        if (r.shownScore == r.score && r.scoreTicking != 0) {
            r.scoreTicking = 0;
            StopSfx(114);
            Sfx(115);
        }
    }
    char digits[16];
    Digits(shown, 9, digits, sizeof digits);
    DrawNumberRow(t, x, y, kPieceScoreLabel, kPieceScoreSuffix, digits, true, t.colours->scoreRowWipe, level, true);
}

// Works like the score row but with level frame - 112, so the percentage counts from frame 144 to
// frame 176, after the score has finished.
void DrawTallyCompletionRow(const TallyTables& t, int32_t x, int32_t y, int32_t level) {
    TallyResult& r = T();
    const int32_t c = std::min(level, 64);
    const uint32_t p = r.percent;
    if (c >= 32 && p != 0) {
        if (r.shownCompletion == 0 && r.completionTicking == 0) {
            r.completionTicking = 1;
            Sfx(114);
        }
        // A percentage below 32 goes up by one a call and gets there before the 32 levels are
        // over. Larger ones follow the level, multiplying before dividing to keep the precision:
        // 75 at level 48 shows 75 x 16 / 32 = 37.
        if (p < 32)
            r.shownCompletion = std::min(r.shownCompletion + 1, p);
        else
            r.shownCompletion = c < 64 ? uint32_t(uint64_t(p) * uint32_t(c - 32) / 32) : p;
        if (r.shownCompletion == p && r.completionTicking != 0) {
            r.completionTicking = 0;
            StopSfx(114);
            Sfx(115);
        }
    }
    char digits[8];
    Digits(r.shownCompletion, 3, digits, sizeof digits);
    DrawNumberRow(t, x, y, kPieceCompletionLabel, kPiecePercent, digits, false, t.colours->completionRowWipe, level,
                  true);
}

// Draws the final values rather than the counted ones, at the same positions as DrawTallyElements,
// so the rows stay in place when a screen switches from its intro to its fade.
void DrawTallyRowsFaded(const TallyTables& t, int32_t level) {
    char digits[16];
    Digits(T().score, 9, digits, sizeof digits);
    DrawNumberRow(t, 160, 80, kPieceScoreLabel, kPieceScoreSuffix, digits, true, t.colours->scoreRowFade, level, false);
    Digits(T().percent, 3, digits, sizeof digits);
    DrawNumberRow(t, 160, 102, kPieceCompletionLabel, kPiecePercent, digits, false, t.colours->completionRowFade, level,
                  false);
}

void DrawTallyTitle(const TallyTables& t, int32_t level) {
    ResultTitleColour& colour = t.colours->tallyTitle;
    SetTitleLevel(colour, std::clamp(level, 0, 64));
    const int32_t x = 160 - (W(t, kPieceTallyTitle) + W(t, kPieceTallyTitle + 1)) / 2;
    DrawResultPieceStaged(*t.atlas, x, 40, kPieceTallyTitle, LeftHalf(colour));
    DrawResultPieceStaged(*t.atlas, x + W(t, kPieceTallyTitle), 40, kPieceTallyTitle + 1, RightHalf(colour));
}

// The two levels are separate so the label can appear before the title. A level of 0 or less
// leaves that part out.
void DrawRankRows(const TallyTables& t, int32_t labelLevel, int32_t titleLevel) {
    if (labelLevel > 0) {
        ResultColour& c = t.colours->rankLabel;
        c.level = uint8_t(std::min(labelLevel, 64));
        DrawResultPiece(*t.atlas, 160 - W(t, kPieceRankLabel) / 2, 138, kPieceRankLabel, ColourBytes(c));
    }
    if (titleLevel > 0) {
        const RankTitle& title = (*t.rankTitles)[size_t(std::clamp(T().rank, 0, 15))];
        const int32_t count = std::min<int32_t>(title.count, 3);
        int32_t width = 0;
        // The total width is needed before the first word is drawn, because the words are centred
        // as one group.
        for (int32_t i = 0; i < count; ++i) width += W(t, title.pieces[size_t(i)]);
        ResultColour& c = t.colours->rankTitle;
        c.level = uint8_t(std::min(titleLevel, 64));
        int32_t x = 160 - width / 2;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t piece = title.pieces[size_t(i)];
            if (piece >= kResultAtlasPieceCount) continue;
            DrawResultPieceStaged(*t.atlas, x, 154, piece, ColourBytes(c));
            x += W(t, piece);
        }
    }
}

// One roulette entry: stat name, plus sign and amount, as reel rows or as plain quads.
void DrawBonusEntry(int32_t x, int32_t y, const TallyBonus& bonus, bool reel, int32_t level) {
    // The bonus kinds 13 to 17 are also the atlas pieces of the stat names, so the kind serves
    // directly as a piece index. The clamp keeps other kinds within those names.
    const int32_t name = std::clamp<int32_t>(bonus.kind, 13, 17);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", int(bonus.amount));
    const auto draw = [&](int32_t px, int32_t py, int32_t piece) {
        if (reel)
            DrawTallyReelPiece(px, py, piece);
        else
            DrawResultQuadClut(px, py, piece, level, kResultDigitClut);
    };
    draw(x, y, name);
    int32_t cx = x + kResultAtlas[size_t(name)].width + 2;
    draw(cx, y + 5, kPiecePlus);
    cx += kResultAtlas[size_t(kPiecePlus)].width + 2;
    for (size_t i = 0; digits[i] != '\0'; ++i, cx += 12) draw(cx, y, digits[i] - '0');
}

void EmitDrawArea(const Render::ScreenRect& rect) {
    Render::PacketTag* p = EmitPacket(ResultDrawEntry(), 2);
    if (p != nullptr) Render::InitDrawAreaPacket(p, rect);
}

// Phases 0 and 1 draw a moving reel clipped to a narrow window; later phases draw just the chosen
// entry. Packets run in reverse order of their submission here, so the clip that is to act on the
// reel rows must be submitted after them.
void DrawTallyBonusReel(int32_t x, int32_t y, int32_t level, int32_t phase) {
    if (level <= 0) return;
    const TallyResult& r = T();
    const ResultScreenState& s = S();
    const auto& row = kTallyBonusTable[size_t(std::clamp(r.bonusRow, 0, 2))];
    const int32_t entryX = x + kResultAtlas[kPieceBonusLabel].width + kResultAtlas[kPieceColon].width + 2;
    // Later packets draw first: the label goes in first so it is drawn after the full area is back.
    ResultColour& label = g_ResultColours.bonusLabel;
    label.level = uint8_t(std::min(level, 64));
    DrawResultPiece(kResultAtlas, x, y, kPieceBonusLabel, ColourBytes(label));
    DrawResultPiece(kResultAtlas, x + kResultAtlas[kPieceBonusLabel].width, y + 4, kPieceColon, ColourBytes(label));
    // The position is a byte: the high four bits select one of 16 entries and the low four are a
    // pixel offset within a 16-pixel row. Position 0x38 is entry 3 at offset 8.
    const int32_t entry = s.reelPosition >> 4;
    if (phase <= 1) {
        const Render::ScreenRect& clip = g_ScreenBuffers.draw[g_DrawBufferIndex & 1].clip;
        // Submitted before the reel rows and so executed after them: it restores the full drawing
        // area.
        EmitDrawArea(clip);
        for (int32_t k : {-1, 0, 1}) {
            const TallyBonus& bonus = row[size_t((entry + k) & 15)];
            // At offset 8 the middle row lands on y - 1, exactly where the settled entry is drawn,
            // with its neighbours at y - 17 and y + 15. A growing offset moves the rows down, and
            // the mask above makes entry 15 the neighbour of entry 0.
            DrawBonusEntry(entryX, y + (s.reelPosition & 15) - 9 - 16 * k, bonus, true, level);
        }
        // The window grows with the speed: 16 lines at rest, and at speed 48 a band of 6 above and
        // below makes 28.
        const int32_t band = s.reelSpeed / 8;
        EmitDrawArea({clip.x, int16_t(clip.y + y - band), 320, int16_t(band * 2 + 16)});
    } else {
        DrawBonusEntry(entryX, y - 1, row[size_t(entry & 15)], false, level);
    }
}

// Starts the slide only; the two loops are stopped outright in phase 1 of RunScoreTallyScreen,
// once the reel has come to rest.
void StopReelSounds() {
    // The reel loop slows and fades: volume 64 and pitch offset 240 over 48 ticks.
    for (int32_t id : {116, 117}) SlideBankedSfxVolume(kBank, id, 64, 48);
    for (int32_t id : {116, 117}) SlideBankedSfxPitch(kBank, id, 240, 48);
}

// The timetable of the intro: title from frame 1, score from 32, completion from 112, rank label
// from 193 and rank title from 209. The last of them reaches level 64 at frame 272, the frame
// RunScoreTallyScreen jumps to when the intro is skipped.
void DrawTallyElements(const TallyTables& t, int32_t f) {
    if (f >= 1) DrawTallyTitle(t, std::min(f, 64));
    DrawTallyScoreRow(t, 160, 80, f - 32);
    DrawTallyCompletionRow(t, 160, 102, f - 112);
    if (f >= 193) DrawRankRows(t, f - 192, f >= 209 ? f - 208 : 0);
}

// Used when the intro is skipped. Without it the rows, next drawn at full level, would start the
// tick sound and play the closing sound at once.
void ShowFinalValues() {
    TallyResult& r = T();
    r.scoreTicking = r.completionTicking = 0;
    r.shownScore = r.score;
    r.shownCompletion = r.percent;
}

// Takes only the size from the picture and places it at (0, 256), where DrawEndingRankPicture
// reads it. The size is limited to the 1024 x 256 area below that line. Returns false for data
// that is no picture or has no pixels.
bool UploadRankPicture(const uint8_t* buffer, uint32_t bytes) {
    TimImage tim{};
    if (!ReadTimImage(buffer, bytes, &tim, "rank picture") || tim.pixels == nullptr) return false;
    const int16_t width = int16_t(std::min<int32_t>(tim.imageRect.width, 1024));
    const int16_t height = int16_t(std::min<int32_t>(tim.imageRect.height, 256));
    if (width <= 0 || height <= 0) return false;
    Render::UploadVramRect({0, 256, width, height}, tim.pixels);
    return true;
}

}  // namespace

// Ties go to strength first and then to intelligence: 10, 10, 12 gives row 0, and 12, 10, 10 gives
// row 1.
int32_t TallyBonusRow(int32_t strength, int32_t intelligence, int32_t agility) {
    if (strength <= intelligence && strength <= agility) return 0;
    if (intelligence <= strength && intelligence <= agility) return 1;
    return 2;
}

namespace {
ActorStats* PlayerStats() { return g_PlayerActor != nullptr ? g_PlayerActor->stats : nullptr; }
// The sum is made in 32 bits and capped before it is narrowed. There is no lower limit.
int16_t Capped(int32_t value) { return int16_t(std::min(value, 999)); }
}  // namespace

// Base and current are raised and capped separately: base 998 and current 990 with 5 added become
// 999 and 995. Without a player actor or its stats nothing happens, as in the four routines that
// follow.
void AddPlayerStrength(int32_t amount) {
    if (ActorStats* s = PlayerStats()) {
        s->strength.base = Capped(s->strength.base + amount);
        s->strength.current = Capped(s->strength.current + amount);
    }
}
void AddPlayerAgility(int32_t amount) {
    if (ActorStats* s = PlayerStats()) {
        s->agility.base = Capped(s->agility.base + amount);
        s->agility.current = Capped(s->agility.current + amount);
    }
}
void AddPlayerIntelligence(int32_t amount) {
    if (ActorStats* s = PlayerStats()) {
        s->intelligence.base = Capped(s->intelligence.base + amount);
        s->intelligence.current = Capped(s->intelligence.current + amount);
    }
}
// Current HP rises with the maximum, and the shared cap means that HP which was within the maximum
// stays within it.
void AddPlayerMaxHp(int32_t amount) {
    if (ActorStats* s = PlayerStats()) {
        s->maximumHp = Capped(s->maximumHp + amount);
        s->hp = Capped(s->hp + amount);
    }
}
void AddPlayerMaxMp(int32_t amount) {
    if (ActorStats* s = PlayerStats()) {
        s->maximumMp = Capped(s->maximumMp + amount);
        s->mp = Capped(s->mp + amount);
    }
}

void ApplyTallyBonus(const TallyBonus& bonus) {
    switch (bonus.kind) {
        case 13: AddPlayerStrength(bonus.amount); break;
        case 14: AddPlayerAgility(bonus.amount); break;
        case 15: AddPlayerIntelligence(bonus.amount); break;
        case 16: AddPlayerMaxHp(bonus.amount); break;
        case 17: AddPlayerMaxMp(bonus.amount); break;
        default: break;
    }
}

void LoadResultMusic() {
    const int32_t current = GetCurrentMusicId();
    const bool themed = (current >= 31 && current <= 39) || (current >= 45 && current <= 49);
    LoadMusicSlot(themed ? 100 + current : 128, 2);
}

// Call once a frame until it returns 1. Step 0 starts the picture load, step 1 waits for it and
// requests the music, and the last step waits for the music before it computes the results and
// resets the screen state.
int32_t PrepareScoreTally() {
    ResultScreenState& s = S();
    const ResultPictureFile& file = *ResultPictureFileOf(0);
    switch (s.prepareStep) {
        case 0:
            BeginResultPictureLoad(0, file);
            s.prepareStep = 1;
            return 0;
        case 1:
            if (!FinishResultPictureLoad(0, file)) return 0;
            LoadResultMusic();
            s.prepareStep = 2;
            return 0;
        default: break;
    }
    if (PollMusicLoads() != 0) return 0;
    PlayMusicSlot(2, 127, 0);
    FreeResultPictureBuffer(0);
    TallyResult& r = T();
    r.shownScore = r.shownCompletion = 0;
    r.scoreTicking = r.completionTicking = 0;
    s.phase = s.frame = s.phaseCounter = 0;
    s.reelSpeed = 0;
    // A random entry with offset 8, so the reel starts with that entry centred in the window.
    s.reelPosition = uint8_t((NextRandom() & 0xF0) | 8);
    const ActorStats* stats = PlayerStats();
    // Chosen from the base values before any bonus is given, and kept for both the reel and the
    // award. Without player stats it is row 0.
    r.bonusRow = stats != nullptr ? TallyBonusRow(stats->strength.base, stats->intelligence.base, stats->agility.base) : 0;
    // Adds to the record's miscellaneous score, so it has to come before ComputeTallyScore or the
    // bonus would be absent from the total shown.
    ApplyActionBonus();
    r.round = GetScriptFlag(0);
    // Has to precede the room count, which reads this bitmap.
    if ((g_MapProgressBitmap[1] & (1u << 23)) != 0) g_MapProgressBitmap[1] |= 1u << 22;
    const int32_t rooms = CountCompletedRooms();
    RaiseCompletionRecords();
    // Uses the rooms counted now, not the stored best that PrepareEndingTally uses. The fraction
    // is dropped: 180 of 361 rooms give 49.
    r.percent = PercentOf(uint64_t(rooms), kCountedRooms);
    r.score = ComputeTallyScore();
    // Ranks the score that ComputeTallyScore has just stored, so these two calls cannot be
    // swapped.
    r.rank = ComputeTallyRank();
    s.prepareStep = 0;
    return 1;
}

// Phase 0 plays the intro and spins the reel up, phase 1 slows it, phase 2 holds the result and
// phase 3 fades out and gives the bonus. After it returns 1, PrepareScoreTally must run before the
// next call: phase 3 is still set, and another call would give the bonus again.
int32_t RunScoreTallyScreen() {
    ResultScreenState& s = S();
    TallyResult& r = T();
    const TallyTables t = ResultTables();
    const int32_t f = s.frame;
    if (s.phase <= 2) {
        if (f == 208) {
            Sfx(119);
            Sfx(120);
        }
        DrawTallyElements(t, f);
        DrawTallyBonusReel(130, 190, f - 272, s.phase);
    }
    switch (s.phase) {
        case 0:
            // The speed is in eighths of a pixel per frame, so 8 moves one pixel and 48 moves six.
            // The byte cast wraps the reel after 16 entries of 16 pixels.
            s.reelPosition = uint8_t(s.reelPosition + s.reelSpeed / 8);
            if (f <= 272) {
                if (CirclePressed()) {
                    StopAllSfx();
                    // The shared increment at the end turns this into 273, so the next call takes
                    // the reel branch.
                    s.frame = 272;
                    ShowFinalValues();
                }
            } else {
                // True for a single frame, because the speed grows by one each frame at this
                // point; the loops are therefore started once.
                if (s.reelSpeed == 8) {
                    Sfx(116);
                    Sfx(117);
                }
                // The button is ignored while the reel gains speed. The prompt fades in with the
                // speed, and stopping is possible from speed 48 on.
                if (s.reelSpeed <= 47) {
                    if (f > 288) ++s.reelSpeed;
                    DrawPressButtonPrompt(214, 187, s.reelSpeed, f);
                } else {
                    DrawPressButtonPrompt(214, 187, 48, f);
                    // After frame 2072 the reel stops by itself, without the button sound.
                    if (f > 2072 || CirclePressed()) {
                        if (CirclePressed()) Sfx(118);
                        StopReelSounds();
                        s.phase = 1;
                        s.phaseCounter = 0;
                    }
                }
            }
            break;
        case 1:
            if (s.phaseCounter <= 47) DrawPressButtonPrompt(214, 187, 48 - s.phaseCounter, f);
            s.reelPosition = uint8_t(s.reelPosition + s.reelSpeed / 8);
            if (s.reelSpeed > 8) --s.reelSpeed;
            // At speed 8 the reel moves one pixel a frame, so offset 8 comes up within 16 frames.
            // Stopping there centres an entry and lets phase 2 draw it without a jump.
            if ((s.reelPosition & 15) == 8 && s.reelSpeed == 8) {
                StopSfx(116);
                StopSfx(117);
                Sfx(119);
                Sfx(120);
                s.phase = 2;
                s.phaseCounter = 0;
            }
            break;
        case 2:
            if (CirclePressed() || s.phaseCounter > 450) {
                s.phase = 3;
                s.phaseCounter = 0;
            }
            break;
        default: {
            // The counter was already raised to 1 in the frame that entered this phase, so the
            // levels run from 7 down to 1 over seven frames.
            const int32_t level = 8 - s.phaseCounter;
            DrawTallyTitle(t, level);
            DrawTallyRowsFaded(t, level);
            DrawRankRows(t, level, level);
            DrawTallyBonusReel(130, 190, level, 3);
            if (++s.phaseCounter > 7) {
                // Uses the same row and entry that the reel drew, so the player receives what is
                // on screen. It happens on the last frame of the fade only.
                ApplyTallyBonus(kTallyBonusTable[size_t(std::clamp(r.bonusRow, 0, 2))][size_t(s.reelPosition >> 4)]);
                ReleaseVramSlots(kResultVramFirstSlot, 3, kResultVramOwner);
                return 1;
            }
            return 0;
        }
    }
    s.frame = std::min(s.frame + 1, 32767);
    ++s.phaseCounter;
    return 0;
}

// ---- The ending's copy ----------------------------------------------------------------

int32_t EndingRankOf(uint32_t titles, uint32_t score, int32_t previous) {
    const uint32_t n = uint32_t(std::popcount(titles & 0xFFFFu));
    for (size_t row = 0; row < g_EndingRankScores.size(); ++row)
        if (n >= g_EndingRankTitleCounts[row] && score >= g_EndingRankScores[row]) return int32_t(row);
    return previous;
}

// Call once a frame until it returns 1. The rank picture is a second load because its sector
// depends on the rank, which is computed after the first load. There is no reel and no action
// bonus here.
int32_t PrepareEndingTally() {
    ResultScreenState& s = S();
    TallyResult& r = T();
    switch (s.prepareStep) {
        case 0:
            g_ResultsScreenLeaving = 0;
            BeginResultPictureLoad(0, kEndingTallyFile);
            s.prepareStep = 1;
            return 0;
        case 1: {
            if (!FinishResultPictureLoad(0, kEndingTallyFile)) return 0;
            FreeResultPictureBuffer(0);
            r.shownScore = r.shownCompletion = 0;
            r.scoreTicking = r.completionTicking = 0;
            r.round = GetScriptFlag(0);
            // The percentage below comes from the stored record, so the record has to be raised to
            // the current counts first.
            RaiseCompletionRecords();
            r.percent = PercentOf(g_ScoreRecord.mapCompletion, kCountedRooms);
            r.score = ComputeTallyScore();
            // The clamp also covers a previous rank that EndingRankOf hands back. The rank must be
            // within 0 to 15 before it selects a picture sector.
            r.rank = std::clamp(EndingRankOf(uint32_t(g_ScoreRecord.titles), r.score, r.rank), 0, 15);
            const ResultPictureFile picture{
                {kRankPictureSector + kRankPictureStride * uint32_t(r.rank), kRankPictureBytes}, 1, 0, 0};
            BeginResultPictureLoad(1, picture);
            s.prepareStep = 2;
            return 0;
        }
        default: {
            FileLoadSlot* slot = s.slots[1];
            // Waits only while a load slot exists and is unfinished. With no slot, or with data
            // that is no picture, the screen goes on without a new rank picture.
            if (slot != nullptr && slot->state != kFileLoadDone) return 0;
            if (slot != nullptr) {
                ReleaseFileLoadSlot(slot);
                s.slots[1] = nullptr;
                if (!UploadRankPicture(s.buffers[1], kRankPictureBytes))
                    Core::LogFormat(Core::LogLevel::Error, "screens", "rank picture {}: not a picture; not shown",
                                    r.rank);
            }
            FreeResultPictureBuffer(1);
            s.phase = s.frame = s.phaseCounter = 0;
            s.prepareStep = 0;
            return 1;
        }
    }
}

namespace {
// Draws the picture as five strips 64 pixels wide, which cover x 0 to 320 and y 8 to 232. It stops
// quietly when no packet can be had.
void DrawEndingRankPicture(int32_t level) {
    if (level <= 0 || g_ViewContext.frontEntry == nullptr) return;
    Render::PacketTag* entry = g_ViewContext.frontEntry + (2046 - kFrontEntry);
    // Level 64 gives shade 128, at which the hardware shows a texture at its own brightness; lower
    // levels darken it.
    const uint32_t shade = uint32_t(std::min(level, 64)) * 2;
    for (int32_t strip = 0; strip < 5; ++strip) {
        Render::PacketTag* p = EmitPacket(entry, 9);
        if (p == nullptr) return;
        const int32_t x0 = 64 * strip, x1 = x0 + 64;
        p[1] = 0x2C000000u | shade | (shade << 8) | (shade << 16);
        p[2] = PackScreenXY(x0, 8);
        p[3] = 0;
        p[4] = PackScreenXY(x1, 8);
        // The high half selects the texture page. Pages begin every 64 pixels of video memory, so
        // adding the strip number moves on to the next part of the picture.
        p[5] = uint32_t(0x190 + strip) << 16 | 64;
        p[6] = PackScreenXY(x0, 232);
        p[7] = 224u << 8;
        p[8] = PackScreenXY(x1, 232);
        p[9] = (224u << 8) | 64;
    }
}
}  // namespace

// Stays in phase 0 until a button is pressed, with no time limit. After that it fades for seven
// frames, at levels 7 to 1, and returns 1.
int32_t RunEndingTallyScreen() {
    ResultScreenState& s = S();
    const TallyTables t = EndingTables();
    if (s.phase == 0) {
        const int32_t f = s.frame;
        DrawEndingRankPicture(f);
        DrawTallyElements(t, f);
        if (f > 208)
            s.frame = std::min(f + 1, 4097);
        else
            ++s.frame;
        // Any button will do, even during the intro; the fade then shows the final values whatever
        // the count had reached.
        if (g_Pads.pressed != 0) {
            s.phase = 1;
            s.phaseCounter = 7;
            g_ResultsScreenLeaving = 1;
        }
        return 0;
    }
    const int32_t level = s.phaseCounter;
    DrawEndingRankPicture(level);
    DrawTallyTitle(t, level);
    DrawTallyRowsFaded(t, level);
    DrawRankRows(t, level, level);
    if (--s.phaseCounter >= 1) return 0;
    g_ResultsScreenLeaving = 0;
    return 1;
}

// ---- The completion record -----------------------------------------------------------------

void UpdateEndingTitles() {
    ScoreRecord& r = g_ScoreRecord;
    uint32_t t = uint32_t(r.titles);
    const auto set = [&t](int32_t bit, bool condition) {
        if (condition) t |= 1u << bit;
    };
    // Both ends of a range are included, and one unknown action in any range fails the whole test.
    const auto allKnown = [](std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
        for (const auto& [a, b] : ranges)
            for (int32_t i = a; i <= b; ++i)
                if (IsActionKnown(i) == 0) return false;
        return true;
    };
    set(1, r.completionMinutes < 600);
    set(14, allKnown({{184, 223}}));
    set(15, allKnown({{22, 32}, {34, 35}, {37, 37}, {40, 53}}));
    set(16, g_TitleCounter16 == 0);
    set(17, GetScriptFlag(183) == 0);
    set(18, GetScriptFlag(184) == 0);
    set(19, GetScriptFlag(185) == 0);
    RaiseCompletionRecords();
    // Flags 204 to 209 give title bits 4 to 9.
    for (int32_t i = 0; i < 6; ++i) set(4 + i, GetScriptFlag(204 + i) != 0);
    set(12, GetScriptFlag(899) != 0);
    set(13, GetScriptFlag(903) != 0);
    r.titles = int32_t(t);
}

// The order matters: store the best time, judge the titles, clear the progress, then move to the
// next round. Returns the new round number.
int32_t RecordEndingClearAlt() {
    ScoreRecord& r = g_ScoreRecord;
    const int32_t minutes = int32_t(int8_t(g_PlayTime.hours)) * 60 + int8_t(g_PlayTime.minutes);
    // A stored 0 means no time yet, so the first clear is taken. Later only a shorter time
    // replaces it: 650 minutes beats 700, while an equal time changes nothing. The comparison is
    // made in 64 signed bits because one side is unsigned.
    if (r.completionMinutes == 0 || int64_t(r.completionMinutes) > minutes) {
        r.completionMinutes = uint32_t(std::max(minutes, 0));
        // The round in which this best time was made, read before the round is advanced below.
        r.clearCount = GetScriptFlag(0);
    }
    UpdateEndingTitles();
    g_MapProgressBitmap.fill(0);
    g_VisitedRoomBitmap = 0;
    // Flags 0 to 15 survive into the next round, among them the round number in flag 0 and the
    // completion flags 1 and 2.
    for (int32_t i = 16; i < kScriptFlagCount; ++i) SetScriptFlag(i, 0);
    // The first completion sets flag 1; later ones find it set and set flag 2.
    if (GetScriptFlag(1) != 0)
        SetScriptFlag(2, 1);
    else
        SetScriptFlag(1, 1);
    // The round stops at 99: 98 becomes 99, and 99 stays.
    if (GetScriptFlag(0) <= 98) SetScriptFlag(0, GetScriptFlag(0) + 1);
    g_CompletionMarker = 1;
    g_StartLocation = {1, 0, 0, 0, 0, 0};  // the restart point of the next round
    return GetScriptFlag(0);
}

void RecordEndingClear() { RecordEndingClearAlt(); }

// Leaves g_ResultScreenState alone, although both screens use it; the prepare routines reset the
// fields they need there.
void ResetScoreTallyState() {
    g_TallyResult = {};
    g_EndingAtlas = {};
    g_EndingRankTitles = {};
    g_EndingRankTitleCounts = {};
    g_EndingRankScores = {};
    g_EndingColours = {};
    g_CompletionMarker = 0;
    g_ResultsScreenLeaving = 0;
    g_TitleCounter16 = 0;
}

}  // namespace OV::Game
