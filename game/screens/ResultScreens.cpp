/*
 * Drives the result cards as small state machines that advance by one step per call.
 * RunResultScreen takes the caller's step byte through preparation and the screen itself, then
 * back to 0. Preparation loads and uploads a picture file and clears the counters; the screen then
 * draws its rows from the frame count until a timer or Circle ends it, and gives its VRAM slots
 * back. Both stages choose the kind by reading script flag 182 afresh, so the flag has to keep its
 * value from first call to last. The counters in g_ResultScreenState are shared between kinds, so
 * two cards cannot run at once.
 */
#include "game/screens/ResultScreens.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/field/ModelTextures.h"
#include "game/field/ScreenTransition.h"
#include "game/field/TimImage.h"
#include "game/screens/ResultSprites.h"
#include "game/screens/ScoreRecords.h"
#include "game/screens/ScoreTally.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/sound/SoundSlots.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

using namespace Audio;
using Render::SineFixed;

// Starts zeroed; the non-zero defaults (reference 600, offset 1, placement 3) come from
// ResetResultScreensState.
ResultScreenState g_ResultScreenState{};

namespace {

constexpr uint32_t kResultSfxBank = 126;
constexpr uint32_t kCircle = 0x20;
// Ceiling for the frame counter, so a card left waiting for a button cannot overflow it. It is
// also passed as a frame number that satisfies every "f >= n" row test at once.
constexpr int32_t kCounterLimit = 32767;

// Indexed by kind, so row order matters. Columns after the disc request are images, VRAM slots and
// palette width. The zero image count of kind 3 is what makes ResultPictureFileOf return null.
// Width 160 includes the 32 entries that the pulse rewrites.
constexpr std::array<ResultPictureFile, kResultKindCount> kPictureFiles = {{
    {{86183, 100352}, 3, 3, 128},
    {{86249, 67584}, 2, 2, 160},
    {{86232, 34816}, 1, 1, 160},
    {{0, 0}, 0, 0, 0},
    {{86282, 67584}, 2, 2, 160},
    {{86282, 67584}, 2, 2, 160},
    {{86315, 34816}, 1, 1, 160},
}};

ResultScreenState& S() { return g_ResultScreenState; }
int32_t CurrentKind() { return GetScriptFlag(182); }
bool CirclePressed() { return (g_Pads.pressed & kCircle) != 0; }
void Sfx(int32_t id) { PlaySfx(kResultSfxBank, id); }
void StopSfx(int32_t id) { StopBankedSfx(kResultSfxBank, id); }
void StopResultSfx() { StopAllSfx(); }
// Fade-in level of a row: 0 up to frame start, then one more per frame, held at 64. With start 15,
// frame 16 gives 1 and frame 79 gives 64. Drawing fades over 1..7 and is solid from 8; the rest of
// the range times count-ups and wipes.
int32_t Level(int32_t f, int32_t start) { return std::clamp(f - start, 0, 64); }
void AdvanceFrame() { S().frame = std::min(S().frame + 1, kCounterLimit); }
int32_t Width(int32_t piece) { return kResultAtlas[size_t(piece)].width; }
int32_t Height(int32_t piece) { return kResultAtlas[size_t(piece)].height; }

// The count has to equal the vramSlots that kPictureFiles reserved for the kind; each screen
// passes its own number as it ends.
void ReleaseResultVram(int32_t count) { ReleaseVramSlots(kResultVramFirstSlot, count, kResultVramOwner); }

// The pulse of kinds 4, 5 and 6: entries 96..127 towards 64..95 by 8 + sin / 512.
void StepWarmPulse() {
    BlendResultPalette(96, 64, 8 + SineFixed(S().pulseAngle) / 512);
    // The angle wraps at 4096, so one full pulse takes 64 calls.
    S().pulseAngle = (S().pulseAngle + 64) & 0xFFF;
}

// A two-piece title centred on x 160.
void DrawTitlePair(int32_t y, int32_t left, int32_t right, ResultTitleColour& colour, int32_t level) {
    // The level is stored in the shared colour record first, because the two halves taken from it
    // below carry it to the drawing code.
    SetTitleLevel(colour, level);
    // Two halves of 106 pixels, for example, start at x 54 and 160.
    const int32_t x = 160 - (Width(left) + Width(right)) / 2;
    DrawResultPiece(kResultAtlas, x, y, left, LeftHalf(colour));
    DrawResultPiece(kResultAtlas, x + Width(left), y, right, RightHalf(colour));
}

// Same layout as DrawTitlePair, but both pieces get the identical colour record instead of a left
// and a right half of one title colour.
void DrawPiecePair(int32_t y, int32_t left, int32_t right, ResultColour& colour, int32_t level) {
    colour.level = uint8_t(level);
    const int32_t x = 160 - (Width(left) + Width(right)) / 2;
    DrawResultPiece(kResultAtlas, x, y, left, ColourBytes(colour));
    DrawResultPiece(kResultAtlas, x + Width(left), y, right, ColourBytes(colour));
}

// Times are packed as minutes, seconds and hundredths, one byte each from bit 16 down. 0x011E32 is
// 1:30.50 and gives 6000 + 3000 + 50 = 9050; FromHundredths turns 9050 back into 0x011E32.
uint32_t ToHundredths(uint32_t time) {
    return ((time >> 16) & 0xFF) * 6000 + ((time >> 8) & 0xFF) * 100 + (time & 0xFF);
}
uint32_t FromHundredths(uint32_t h) { return ((h / 6000) << 16) | (((h / 100) % 60) << 8) | (h % 100); }
// A time counting up from 0 over levels 16..64.
uint32_t CountingTime(uint32_t time, int32_t level) {
    // Holds zero during the first 16 levels, while the row fades in; this also keeps the
    // subtraction below from wrapping.
    if (level < 16) return 0;
    // Scaling is done in hundredths because the packed form is not linear, and multiplies before
    // dividing to keep precision. 1:00.00 at level 40 gives 6000 * 24 / 48 = 3000, shown as
    // 0:30.00; level 64 gives the exact time.
    return FromHundredths(uint32_t(uint64_t(ToHundredths(time)) * uint32_t(level - 16) / 48));
}

int32_t CurrentTrial() { return GetScriptFlag(196); }
bool TrialInRange() { return CurrentTrial() < kTrialCount; }

// Picture-kind preparation: 0 load, 1 wait and upload, 2 finish.
int32_t PreparePictureKind(int32_t kind, bool (*onLoaded)(int32_t), bool (*onFinish)()) {
    // Called once a frame until it returns 1, so it takes at least three calls. The kind must own
    // a picture file, since the lookup result is dereferenced directly. onLoaded runs while the
    // file is still in its buffer; onFinish can hold the screen back for something else. Either
    // callback returns false to be asked again on the next call.
    ResultScreenState& s = S();
    const ResultPictureFile& file = *ResultPictureFileOf(kind);
    switch (s.prepareStep) {
        case 0:
            BeginResultPictureLoad(kind, file);
            s.prepareStep = 1;
            return 0;
        case 1:
            if (!FinishResultPictureLoad(kind, file)) return 0;
            // If onLoaded asks to wait, the next call passes through FinishResultPictureLoad
            // again, which then finds no slot and returns true without uploading twice.
            if (onLoaded != nullptr && !onLoaded(kind)) return 0;
            s.prepareStep = 2;
            return 0;
        default:
            if (onFinish != nullptr && !onFinish()) return 0;
            // Freed only here, after onLoaded has had its chance to read extra data from the
            // buffer; the pictures themselves are in VRAM by now.
            FreeResultPictureBuffer(kind);
            // The screen that follows relies on starting at phase 0 and frame 0. Results such as
            // trialTime, placement and the reference values are left alone, because they were set
            // during this preparation.
            s.phase = 0;
            s.frame = 0;
            s.phaseCounter = 0;
            s.pulseAngle = 0;
            s.shownScore = 0;
            s.shownCompletion = 0;
            // Back to 0 so that the next card begins with a new load.
            s.prepareStep = 0;
            return 1;
    }
}

// Used as onLoaded, so the music load is started after the picture read is over; the kind is not
// needed.
bool StartRecordMusic(int32_t) {
    LoadResultMusic();
    return true;
}
bool PlayRecordMusicWhenLoaded() {
    // Polled as onFinish: the record card does not begin until the music loads have ended, and the
    // music starts with it.
    if (PollMusicLoads() != 0) return false;
    PlayMusicSlot(2, 127, 0);
    return true;
}

// Used as onLoaded by kinds 4 and 5, whose file carries the table behind its pictures. It returns
// true on each path, so missing data leaves the defaults in place and does not stall preparation.
bool ReadReferenceTable(int32_t kind) {
    ResultScreenState& s = S();
    s.referenceSeconds = 600;
    s.gradeOffset = 1;
    const uint8_t* buffer = s.buffers[size_t(kind)];
    const uint8_t* variant = GetRoomSection(14);
    // The two keys occupy bytes 12..15 of room section 14, hence the minimum length of 16.
    if (buffer == nullptr || variant == nullptr || GetRoomSectionLength(14) < 16) return true;
    int16_t key1 = 0, key2 = 0;
    std::memcpy(&key1, variant + 12, 2);
    std::memcpy(&key2, variant + 14, 2);
    const uint32_t bytes = ResultPictureFileOf(kind)->request.byteCount;
    // For the 67584-byte file this passes 960 bytes, more than the 64 entries of 8 bytes that the
    // lookup will examine.
    LookUpReferenceTime(buffer + kReferenceTableOffset, bytes - kReferenceTableOffset, key1, key2);
    return true;
}

}  // namespace

const ResultPictureFile* ResultPictureFileOf(int32_t kind) {
    if (kind < 0 || kind >= kResultKindCount || kPictureFiles[size_t(kind)].images == 0) return nullptr;
    return &kPictureFiles[size_t(kind)];
}

// Leaves a buffer and a queued load slot in the per-kind arrays. FinishResultPictureLoad polls the
// slot, and FreeResultPictureBuffer returns the buffer to the top of the game heap.
void BeginResultPictureLoad(int32_t kind, const ResultPictureFile& file) {
    ResultScreenState& s = S();
    if (file.vramSlots > 0) ReserveVramSlots(kResultVramFirstSlot, file.vramSlots, kResultVramOwner);
    uint8_t* buffer = static_cast<uint8_t*>(GameHeapAllocTop(file.request.byteCount));
    s.buffers[size_t(kind)] = buffer;
    s.slots[size_t(kind)] = nullptr;
    // The slot stays null, which FinishResultPictureLoad takes as finished, so the card still runs
    // without new pictures instead of waiting for ever.
    if (buffer == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "screens",
                        "result pictures (sector {}, {} bytes): no room in the game heap; shown without them",
                        file.request.startSector, file.request.byteCount);
        return;
    }
    FileLoadSlot* slot = ClaimFileLoadSlot(file.request);
    if (slot == nullptr) return;
    QueueFileLoad(slot, buffer);
    s.slots[size_t(kind)] = slot;
}

void UploadResultPictureFile(const uint8_t* buffer, uint32_t bytes, const ResultPictureFile& file) {
    if (buffer == nullptr) return;
    for (int32_t i = 0; i < file.images; ++i) {
        const uint32_t offset = uint32_t(i) * kResultImageStride;
        if (offset >= bytes) break;
        // An image before the last may not read past its stride; the last one gets the remainder.
        // In the 67584-byte file the second image is offered 34272 bytes, which include the
        // reference table behind it.
        const uint32_t length = i + 1 < file.images ? std::min(kResultImageStride, bytes - offset) : bytes - offset;
        TimImage tim{};
        // An unreadable image is skipped on its own; the following ones are still tried.
        if (!ReadTimImage(buffer + offset, length, &tim, "result picture")) continue;
        if (tim.pixels != nullptr) {
            // Every image goes to the pages' row at y 256, at most 255 rows, only the rows it has.
            const TimRect& r = tim.imageRect;
            // 255 rows from y 256 end at row 510, which keeps row 511 free for the palette
            // uploaded below.
            const int32_t rows = std::min<int32_t>(r.height, 255);
            // VRAM is 1024 units wide; a rectangle outside it is logged and dropped.
            if (r.x < 0 || r.width <= 0 || r.x + r.width > 1024 || rows <= 0) {
                Core::LogFormat(Core::LogLevel::Error, "screens",
                                "result picture {} of sector {}: rectangle x {} width {} is outside VRAM; not uploaded",
                                i + 1, file.request.startSector, r.x, r.width);
            } else {
                // The image keeps its own x but its y is replaced by 256.
                Render::UploadVramRect({r.x, 256, r.width, int16_t(rows)}, tim.pixels);
            }
        }
        // The first image supplies the palette for the whole file; palettes in later images are
        // ignored.
        if (i == 0 && tim.clut != nullptr) {
            const int32_t entries =
                std::min<int32_t>(int32_t(tim.clutRect.width) * tim.clutRect.height, file.paletteWidth);
            // Clearing first removes colours of the previous kind when this file brings fewer
            // entries.
            g_ResultPalette.fill(0);
            std::copy_n(tim.clut, std::max(entries, 0), g_ResultPalette.begin());
            // On the PlayStation GPU a texel colour of 0 is not drawn, so the first two entries
            // become transparent.
            g_ResultPalette[0] = g_ResultPalette[1] = 0;
            Render::UploadVramRect({768, 511, int16_t(file.paletteWidth), 1}, g_ResultPalette.data());
        }
    }
}

// Polled once a frame. After the upload the slot is null, so further calls return true at once and
// have no effect.
bool FinishResultPictureLoad(int32_t kind, const ResultPictureFile& file) {
    ResultScreenState& s = S();
    FileLoadSlot* slot = s.slots[size_t(kind)];
    if (slot == nullptr) return true;  // nothing was read (no buffer)
    if (slot->state != kFileLoadDone) return false;
    ReleaseFileLoadSlot(slot);
    s.slots[size_t(kind)] = nullptr;
    UploadResultPictureFile(s.buffers[size_t(kind)], file.request.byteCount, file);
    return true;
}

void FreeResultPictureBuffer(int32_t kind) {
    ResultScreenState& s = S();
    // A read still under way has to be cancelled before its destination goes back to the heap. On
    // the normal path the slot is already null here.
    if (s.slots[size_t(kind)] != nullptr) {
        CancelFileLoad(s.slots[size_t(kind)]);
        s.slots[size_t(kind)] = nullptr;
    }
    GameHeapFreeTop(s.buffers[size_t(kind)]);
    s.buffers[size_t(kind)] = nullptr;
}

// The caller keeps the step byte, starts it at 0 and calls until 1 comes back. A null pointer or a
// step above 2 does nothing and returns 0.
int32_t RunResultScreen(uint8_t* step) {
    if (step == nullptr) return 0;
    switch (*step) {
        case 0: *step = 1; [[fallthrough]];
        case 1:
            // The call that completes preparation still returns 0, so drawing begins on the next
            // one.
            if (PrepareResultScreen() != 0) *step = 2;
            return 0;
        case 2: {
            const int32_t kind = CurrentKind();
            // Kind 3 has no screen: the test ends before RunResultScreenKind, the bonus is applied
            // and the card is over in the same call.
            if (kind == 3 || kind >= kResultKindCount || RunResultScreenKind() != 0) {
                if (kind == 3) ApplyActionBonus();
                *step = 0;
                return 1;
            }
            return 0;
        }
        default: return 0;
    }
}

int32_t PrepareResultScreen() {
    switch (CurrentKind()) {
        case 0: return PrepareScoreTally();
        case 1: return PrepareChallengeStart();
        case 2: return PrepareChallengeRecord();
        case 4: return PrepareReferenceTime();
        case 5: return PrepareTimeGrade();
        case 6: return PrepareResultBanner();
        default: return 1;  // kind 3 and unknown kinds need nothing
    }
}

int32_t RunResultScreenKind() {
    switch (CurrentKind()) {
        case 0: return RunScoreTallyScreen();
        case 1: return RunChallengeStartScreen();
        case 2: return RunChallengeRecordScreen();
        case 4: return RunReferenceTimeScreen();
        case 5: return RunTimeGradeScreen();
        case 6: return RunResultBannerScreen();
        default: return 1;
    }
}

// ---- Kind 1: trial start and countdown -------------------------------------------

int32_t PrepareChallengeStart() {
    // Returning 1 reports ready with nothing reserved. RunChallengeStartScreen makes the same test
    // and ends at once, so there is nothing to release either.
    if (!TrialInRange()) {
        Core::LogFormat(Core::LogLevel::Error, "screens", "trial start: trial {} is outside the eight trials",
                        CurrentTrial());
        return 1;
    }
    return PreparePictureKind(1, nullptr, nullptr);
}

namespace {

// A negative fixedLevel fades the rows in one after another from f; a value of 0 or more gives all
// rows that level, which is how the card fades out. Rows begin one frame after their start value,
// where the level first becomes 1.
void DrawChallengeStartRows(int32_t f, int32_t fixedLevel) {
    const auto level = [&](int32_t start) { return fixedLevel >= 0 ? fixedLevel : Level(f, start); };
    const int32_t trial = CurrentTrial();
    if (f >= 1) DrawTitlePair(48, kPieceStartTitle, kPieceStartTitle + 1, g_ResultColours.challengeStartTitle, level(0));
    if (f >= 16) {
        const int32_t x = 160 - (Width(kPieceTrialLabel) + Width(0)) / 2;
        DrawResultQuad(x, 92, kPieceTrialLabel, level(15));
        // Pieces 0..9 are the digits, so trial + 1 is both the number shown and its piece.
        DrawResultQuadClut(x + Width(kPieceTrialLabel), 92, trial + 1, level(15), kResultTrialClut);
    }
    if (f >= 31) {
        // This trial's name is split over two pieces, 114 and 176 pixels wide, so the pair starts
        // at x 160 - 145 = 15 and the second piece at 129.
        if (trial == 6) {
            const int32_t x = 160 - (Width(91) + Width(93)) / 2;
            DrawResultQuad(x, 120, 91, level(30));
            DrawResultQuad(x + Width(91), 120, 93, level(30));
        } else {
            DrawResultQuad(160 - Width(kPieceTrialNames + trial) / 2, 120, kPieceTrialNames + trial, level(30));
        }
    }
    if (f >= 46) {
        // 8 is the gap and 86 the width of a drawn time: the last digit begins at 72 and is 14
        // wide.
        const int32_t x = 160 - (Width(kPieceBestTime) + 8 + 86) / 2;
        DrawResultQuad(x, 156, kPieceBestTime, level(45));
        DrawResultTime(x + Width(kPieceBestTime) + 8, 159, level(45),
                       g_ScoreRecord.trials[size_t(trial)][0], false);
    }
}

void SetCountdownOverlay(int32_t scale, const std::array<uint8_t, 3>& tint) {
    SetScreenOverlayScale(scale, scale);
    SetScreenOverlayColour(tint[0], tint[1], tint[2]);
}

}  // namespace

// Phases: 0 rows appear, 1 rows fade, 2 overlay set up, 3 countdown, 4 clean-up.
int32_t RunChallengeStartScreen() {
    if (!TrialInRange()) return 1;
    ResultScreenState& s = S();
    const auto& tints = g_ResultColours.overlayTints;
    // Circle skips the rows, but not the countdown once phase 2 is reached.
    if (s.phase <= 1 && CirclePressed()) {
        s.phase = 2;
        s.phaseCounter = 0;
    }
    switch (s.phase) {
        case 0:
            if (s.frame == 0 || s.frame == 15 || s.frame == 30 || s.frame == 45)
                for (int32_t id : {122, 123, 124}) Sfx(id);
            DrawChallengeStartRows(s.frame, -1);
            AdvanceFrame();
            if (s.frame > 88) {
                s.phase = 1;
                // Phase 1 uses this counter as the common level: 8 is still solid, then 7 down to
                // 1 fade.
                s.phaseCounter = 8;
            }
            return 0;
        case 1:
            DrawChallengeStartRows(s.frame, s.phaseCounter);
            if (--s.phaseCounter <= 0) s.phase = 2;
            return 0;
        case 2: {
            // The countdown runs at frame interval 4; the last phase sets it to 2 again, so
            // leaving between these phases would keep the slower pace.
            SetFrameInterval(4);
            static constexpr int32_t kCentre[4] = {0, 0, 0, 0};
            SetScreenOverlayRotation(0);
            SetCountdownOverlay(4137, tints[1]);
            SetScreenOverlayPosition(kCentre);
            SetScreenOverlayBlend(0);
            SetScreenOverlayDepth(0);
            SetScreenOverlaySource(0);
            EnableScreenOverlay(1);
            s.phase = 3;
            s.phaseCounter = 0;
            return 0;
        }
        case 3: {
            const int32_t c = s.phaseCounter;
            // Counts 0, 15 and 30 play sounds 125, 126 and 127 as each of the first three pieces
            // starts.
            if (c == 0 || c == 15 || c == 30) Sfx(125 + c / 15);
            if (c == 45)
                for (int32_t id : {128, 129, 130}) Sfx(id);
            if (c < 45) {
                // Offsets to the right of the centre for the first eight counts of a piece; the
                // index stays at 7 afterwards, so the piece rests in the middle.
                static constexpr int32_t kSlide[8] = {121, 93, 67, 43, 25, 12, 3, 0};
                const int32_t piece = kPieceCountdown + c / 15;
                const int32_t d = kSlide[std::min(c % 15, 7)];
                // The level is the count within the piece, so nothing shows at 0. The piece is
                // first seen at offset 93, fades until 7 and is solid for 8..14.
                DrawResultQuad(160 + d - Width(piece) / 2, 120 - Height(piece) / 2, piece, c % 15);
            } else {
                const int32_t piece = kPieceCountdown + 3;
                // Gives 59 % 15 = 14 at count 45, falls to 8 at count 51, then fades to 0 at 59.
                // The floor of 45 keeps the level at 0 afterwards; without it count 60 would give
                // 44 % 15 = 14 and the piece would flash back.
                DrawResultQuad(160 - Width(piece) / 2, 120 - Height(piece) / 2, piece, std::max(104 - c, 45) % 15);
            }
            // Blend mode 1 lasts for a single count, together with the change to the second scale
            // and tint.
            if (c == 45) {
                SetScreenOverlayBlend(1);
                SetCountdownOverlay(4218, tints[0]);
            } else if (c == 46) {
                SetScreenOverlayBlend(0);
            } else if (c == 55) {
                SetScreenOverlayColour(tints[2][0], tints[2][1], tints[2][2]);
            } else if (c == 60) {
                SetScreenOverlayScale(4137, 4137);
            }
            if (++s.phaseCounter > 61) s.phase = 4;
            return 0;
        }
        default:
            // Undoes phase 2 and releases the two slots that kind 1 reserved.
            SetFrameInterval(2);
            SetScreenOverlayScale(0, 0);
            EnableScreenOverlay(0);
            ReleaseResultVram(2);
            return 1;
    }
}

// ---- Kind 2: trial record -----------------------------------------------------------

int32_t TrialTimeClass(uint32_t time) {
    // The fields are ordered from minutes down to hundredths, so packed times compare like plain
    // numbers. 0x11E00 is 1:30.00; 1:29.99 is 0x11D63, which lies below it and falls in class 2.
    time &= 0xFFFFFF;
    if (time < 0x1E00) return 0;
    if (time < 0x10000) return 1;
    if (time < 0x11E00) return 2;
    if (time < 0x20000) return 3;
    return 4;
}

int32_t PrepareChallengeRecord() {
    ResultScreenState& s = S();
    if (!TrialInRange()) {
        Core::LogFormat(Core::LogLevel::Error, "screens", "trial record: trial {} is outside the eight trials",
                        CurrentTrial());
        return 1;
    }
    // Done on the first call only, because PreparePictureKind moves prepareStep on; otherwise the
    // same time would be placed again on each frame of loading.
    if (s.prepareStep == 0) {
        uint32_t t = (uint32_t(GetScriptFlag(197)) << 16) | (uint32_t(GetScriptFlag(198)) << 8) | GetScriptFlag(199);
        // A zero time would rank as the fastest, so it is replaced with the slowest.
        if (t == 0) t = kSlowestTrialTime;
        s.trialTime = t;
        s.placement = PlaceTrialTime(CurrentTrial(), t, GetScriptFlag(0), GetScriptFlag(1));
    }
    return PreparePictureKind(2, StartRecordMusic, PlayRecordMusicWhenLoaded);
}

namespace {

void DrawChallengeRecordRows(int32_t f, int32_t fixedLevel) {
    ResultScreenState& s = S();
    const auto level = [&](int32_t start) { return fixedLevel >= 0 ? fixedLevel : Level(f, start); };
    if (f >= 1) DrawPiecePair(52, kPieceRecordTitle, kPieceRecordTitle + 1, g_ResultColours.challengeRecordTitle, level(0));
    if (f >= 33) {
        DrawResultQuad(16, 164, kPieceTimeLabel, level(32));
        // The count-up moves over levels 16..64, which are frames 48..96, the span during which
        // RunChallengeRecordScreen keeps sound 114 going. With a fixed level the final time is
        // shown.
        DrawResultTime(16 + Width(kPieceTimeLabel) + 8, 167, level(32),
                       fixedLevel >= 0 ? s.trialTime : CountingTime(s.trialTime, level(32)), false);
    }
    if (f >= 97) {
        ResultColour& colour = g_ResultColours.timeClassLabel;
        const int32_t l = level(96);
        colour.level = uint8_t(l);
        const int32_t piece = kPieceTimeClasses + TrialTimeClass(s.trialTime);
        // A fixed level needs the plain piece, whose brightness follows the level byte. The wipe
        // ignores that byte and follows its edge, which moves 8 pixels per level from x 16.
        if (fixedLevel >= 0)
            DrawResultPiece(kResultAtlas, 16, 144, piece, ColourBytes(colour));
        else
            DrawResultPieceWipe(kResultAtlas, 16, 144, piece, ColourBytes(colour), 16 + 8 * l);
    }
    if (s.placement == 0 && f >= 129) DrawResultQuad(70, 184, kPieceNewRecord, level(128));
    const auto& entries = g_ScoreRecord.trials[size_t(CurrentTrial())];
    for (int32_t i = 0; i < 3; ++i) {
        // No frame test is needed: before frames 161, 169 and 177 the level is 0 and nothing is
        // drawn.
        const int32_t l = level(160 + 8 * i);
        const int32_t y = 144 + 20 * i;
        const int32_t place = kPiecePlaces + i;
        // Subtracting the width aligns the place labels on their right edge at x 216.
        DrawResultQuad(216 - Width(place), y, place, l);
        // Highlights the entry just placed; placement 3 matches none of the three rows.
        DrawResultTime(220, y + 3, l, entries[size_t(i)], s.placement == i);
    }
}

}  // namespace

int32_t RunChallengeRecordScreen() {
    if (!TrialInRange()) return 1;
    ResultScreenState& s = S();
    // The absolute sine makes the strip swell twice per turn of the angle. It runs in each phase,
    // so the pulse continues through the fade-out.
    BlendResultPalette(32, 96, std::abs(SineFixed(s.pulseAngle)) >> 8);
    s.pulseAngle = (s.pulseAngle + 64) & 0xFFF;
    switch (s.phase) {
        case 0: {
            const int32_t f = s.frame;
            if (f == 48) Sfx(114);
            if (f == 96) {
                StopSfx(114);
                Sfx(115);
            }
            if (f == 128 && s.placement == 0) Sfx(118);
            if (f == 160 || f == 168 || f == 176) Sfx(115);
            DrawChallengeRecordRows(f, -1);
            AdvanceFrame();
            // Reached after frame 190 has been drawn, or early through Circle; the sounds are cut
            // because phase 1 shows the finished card.
            if (s.frame > 190 || CirclePressed()) {
                StopResultSfx();
                s.phase = 1;
                s.phaseCounter = 0;
            }
            return 0;
        }
        case 1:
            DrawChallengeRecordRows(kCounterLimit, 64);
            // Holds the card for 449 calls unless Circle is pressed; the system sound plays just
            // for a press.
            if (++s.phaseCounter > 448 || CirclePressed()) {
                if (CirclePressed()) PlaySystemSfx5();
                s.phase = 2;
                // 7 is the highest level that is still drawn translucent, so the fade begins on
                // the next call.
                s.phaseCounter = 7;
            }
            return 0;
        case 2:
            DrawChallengeRecordRows(kCounterLimit, s.phaseCounter);
            if (--s.phaseCounter <= 0) s.phase = 3;
            return 0;
        default: ReleaseResultVram(1); return 1;
    }
}

// ---- Kinds 4 and 5: reference time and time grade --------------------------------------

void LookUpReferenceTime(const uint8_t* table, uint32_t tableBytes, int16_t key1, int16_t key2) {
    ResultScreenState& s = S();
    s.referenceSeconds = 600;
    s.gradeOffset = 1;
    if (table == nullptr) return;
    // Limited by the bytes present as well as by the table size, so a short table is not read past
    // its end.
    const uint32_t entries = std::min<uint32_t>(kReferenceTableEntries, tableBytes / 8);
    for (uint32_t i = 0; i < entries; ++i) {
        // An entry is two keys, the reference in seconds and the grade offset. The first match
        // wins. Copying avoids reading 16-bit values through a byte pointer.
        int16_t e[4];
        std::memcpy(e, table + i * 8, sizeof e);
        if (e[0] == key1 && e[1] == key2) {
            s.referenceSeconds = e[2];
            s.gradeOffset = e[3];
            return;
        }
    }
}

int32_t TimeGrade(int32_t minutes, int32_t seconds, int32_t hundredths, int32_t referenceSeconds, int32_t offset) {
    // Hundredths above the reference, in 64 bits so the products cannot overflow. 2:03.50 against
    // 120 seconds gives -11700 + 12000 + 50 = 350.
    const int64_t d = (int64_t(seconds) - referenceSeconds) * 100 + int64_t(minutes) * 6000 + hundredths;
    int64_t g = 0;
    if (d > 0)
        g = 14 - int64_t(uint64_t(d - 1) / 200) - offset;
    else
        g = 15 - int64_t(offset);
    return int32_t(std::clamp<int64_t>(g, 0, 15));
}

int32_t PrepareReferenceTime() { return PreparePictureKind(4, ReadReferenceTable, nullptr); }

int32_t PrepareTimeGrade() {
    // A set flag 163 replaces the time by 59:59.99 and is cleared. Flags 162, 161 and 160 hold
    // minutes, seconds and hundredths.
    if (S().prepareStep == 0 && GetScriptFlag(163) != 0) {
        SetScriptFlag(160, 99);
        SetScriptFlag(161, 59);
        SetScriptFlag(162, 59);
        SetScriptFlag(163, 0);
    }
    const int32_t done = PreparePictureKind(5, ReadReferenceTable, nullptr);
    // The grade has to wait for the end of preparation, since ReadReferenceTable supplies the
    // reference and offset on the way.
    if (done != 0)
        S().grade = TimeGrade(GetScriptFlag(162), GetScriptFlag(161), GetScriptFlag(160), S().referenceSeconds,
                              S().gradeOffset);
    return done;
}

int32_t RunReferenceTimeScreen() {
    ResultScreenState& s = S();
    StepWarmPulse();
    const int32_t f = s.frame;
    if (f == 0 || f == 30) Sfx(125);
    if (f >= 1) DrawTitlePair(64, kPieceReferenceTitle, kPieceReferenceTitle + 1, g_ResultColours.referenceTitle, Level(f, 0));
    if (f >= 16) DrawResultQuad(128 - Width(kPieceReferenceLabel) / 2, 116, kPieceReferenceLabel, Level(f, 15));
    if (f >= 31) {
        // A negative table value counts as 0. The packed form needs minutes and seconds apart: 600
        // becomes 10 << 16, shown as 10:00.00.
        const uint32_t seconds = uint32_t(std::max<int32_t>(s.referenceSeconds, 0));
        DrawResultTime(192, 144, Level(f, 30), (std::min<uint32_t>(seconds / 60, 99) << 16) | ((seconds % 60) << 8), false);
    }
    DrawPressButtonPrompt(214, 187, f - 30, f);
    AdvanceFrame();
    if (CirclePressed()) {
        StopResultSfx();
        // The prompt starts sliding at frame 30 and needs 48 frames. An earlier Circle jumps to
        // frame 78, where everything is in place, and a second press closes the card. There is no
        // timeout.
        if (f < 77) {
            s.frame = 78;
        } else {
            ReleaseResultVram(2);
            return 1;
        }
    }
    return 0;
}

int32_t RunTimeGradeScreen() {
    ResultScreenState& s = S();
    StepWarmPulse();
    const int32_t f = s.frame;
    // Sound 114 accompanies the count-up, which covers levels 16..64 and so the same frames
    // 16..64.
    if (f == 16) Sfx(114);
    if (f == 64) {
        StopSfx(114);
        Sfx(115);
    }
    if (f == 67 || f == 75 || f == 90) Sfx(125);
    if (f >= 1) {
        const uint32_t time = (uint32_t(GetScriptFlag(162)) << 16) | (uint32_t(GetScriptFlag(161)) << 8) | GetScriptFlag(160);
        DrawResultQuad(88, 64, kPieceTimeLabel, Level(f, 0));
        DrawResultTime(88 + Width(kPieceTimeLabel), 66, Level(f, 0), CountingTime(time, Level(f, 0)), false);
    }
    if (f >= 76) DrawTitlePair(100, kPieceGradeLabel, kPieceGradeLabel + 1, g_ResultColours.gradeLabel, Level(f, 75));
    if (f >= 91) {
        ResultColour& colour = g_ResultColours.gradeName;
        colour.level = uint8_t(Level(f, 90));
        const int32_t piece = kPieceGradeNames + std::clamp(s.grade, 0, 15);
        DrawResultPiece(kResultAtlas, 160 - Width(piece) / 2, 124, piece, ColourBytes(colour));
    }
    DrawPressButtonPrompt(214, 187, f - 90, f);
    AdvanceFrame();
    if (CirclePressed()) {
        StopResultSfx();
        // Same two-press rule as the reference card, with the prompt starting at 90 and resting at
        // 138.
        if (f < 137) {
            s.frame = 138;
        } else {
            ReleaseResultVram(2);
            // Applied on the closing call alone, so waiting on the card cannot add the bonus
            // repeatedly.
            AddGradeBonus(s.grade);
            return 1;
        }
    }
    return 0;
}

// ---- Kind 6: banner ---------------------------------------------------------------------

int32_t PrepareResultBanner() { return PreparePictureKind(6, nullptr, nullptr); }

int32_t RunResultBannerScreen() {
    ResultScreenState& s = S();
    StepWarmPulse();
    const int32_t f = s.frame;
    if (f == 0 || f == 15) Sfx(122);
    if (f >= 1) {
        // Each banner line consists of two pieces side by side at x 0 and 160.
        DrawResultQuad(0, 64, kPieceBanner, Level(f, 0));
        DrawResultQuad(160, 64, kPieceBanner + 1, Level(f, 0));
    }
    if (f >= 16) {
        DrawResultQuad(0, 100, kPieceBanner + 2, Level(f, 15));
        DrawResultQuad(160, 100, kPieceBanner + 3, Level(f, 15));
    }
    DrawPressButtonPrompt(214, 187, f - 15, f);
    AdvanceFrame();
    if (CirclePressed()) {
        StopResultSfx();
        // The prompt starts at 15 and rests at 63, which is where an early Circle jumps.
        if (f < 62) {
            s.frame = 63;
        } else {
            ReleaseResultVram(1);
            return 1;
        }
    }
    return 0;
}

// Clears the buffer and slot pointers without freeing or cancelling them, so it belongs at a point
// where no card is loading. Placement 3 stands for not placed.
void ResetResultScreensState() {
    g_ResultScreenState = {};
    g_ResultScreenState.referenceSeconds = 600;
    g_ResultScreenState.gradeOffset = 1;
    g_ResultScreenState.placement = 3;
}

}  // namespace OV::Game
