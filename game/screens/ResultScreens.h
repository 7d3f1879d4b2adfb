#pragma once
// The result screens of direct screen 15: short full-screen cards about the player's
// performance, chosen by script flag 182 (0 score tally, 1 trial start with its
// countdown, 2 trial record, 3 the action bonus alone, 4 reference time, 5 time grade,
// 6 banner). Each kind loads its pictures from one disc file, then runs one step a frame.

#include "game/base/FileLoad.h"

#include <array>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kResultKindCount = 7;
inline constexpr int32_t kResultVramFirstSlot = 29;
inline constexpr int32_t kResultVramOwner = 5;

// The module's state: preparation step, screen phase and counters, the pulse angle, the
// trial time and its place, the tally's shown values and reel, per kind the heap buffer
// and load slot of its pictures, and the reference time and grade of kinds 4 and 5.
struct ResultScreenState {
    int32_t prepareStep;  // 0 start, 1 loading, 2 finishing
    int32_t phase;        // 0..4
    int32_t frame;
    int32_t phaseCounter;
    int32_t pulseAngle;      // 0..4095
    uint32_t trialTime;      // 24-bit
    int32_t placement;       // 0..2, 3 not placed
    uint32_t shownScore;     // the tally's displayed values
    uint32_t shownCompletion;
    int32_t reelSpeed;    // 0..48
    uint8_t reelPosition;  // entry = position >> 4
    uint8_t pad[3];
    std::array<uint8_t*, kResultKindCount> buffers;
    std::array<FileLoadSlot*, kResultKindCount> slots;
    int16_t referenceSeconds;  // default 600
    int16_t gradeOffset;       // default 1
    int32_t grade;
};
static_assert(sizeof(ResultScreenState) == 48 + 2 * 8 * kResultKindCount + 8);
extern ResultScreenState g_ResultScreenState;

// One picture file: its disc request, the images it holds and the VRAM slots it takes.
struct ResultPictureFile {
    FileLoadRequest request;
    int32_t images;
    int32_t vramSlots;
    int32_t paletteWidth;
};
// The file of a kind (kinds 4 and 5 share one); null for kinds without pictures.
const ResultPictureFile* ResultPictureFileOf(int32_t kind);
inline constexpr uint32_t kResultImageStride = 33312;     // second image; the third at twice this
inline constexpr uint32_t kReferenceTableOffset = 66624;  // kinds 4 and 5: 64 x 4 16-bit values
inline constexpr int32_t kReferenceTableEntries = 64;

// The direct-screen entry: step 0 -> 1 (preparation) -> 2 (the screen); returns 1 once the
// screen is finished, with the step back at 0.
int32_t RunResultScreen(uint8_t* step);
// One preparation step of the current kind; nonzero when it is ready.
int32_t PrepareResultScreen();
// The current kind's screen once (1 for kind 3 and unknown kinds).
int32_t RunResultScreenKind();

// The picture-kind preparation shared with the tally: step 0 reserves VRAM and queues the
// read, step 1 uploads when it is done (returns true then), nothing when it is not.
void BeginResultPictureLoad(int32_t kind, const ResultPictureFile& file);
bool FinishResultPictureLoad(int32_t kind, const ResultPictureFile& file);
void FreeResultPictureBuffer(int32_t kind);
// Splits a loaded picture file into its images and uploads them and the palette row.
void UploadResultPictureFile(const uint8_t* buffer, uint32_t bytes, const ResultPictureFile& file);

int32_t PrepareChallengeStart();
int32_t PrepareChallengeRecord();
int32_t PrepareReferenceTime();
int32_t PrepareTimeGrade();
int32_t PrepareResultBanner();
int32_t RunChallengeStartScreen();
int32_t RunChallengeRecordScreen();
int32_t RunReferenceTimeScreen();
int32_t RunTimeGradeScreen();
int32_t RunResultBannerScreen();

// The grade 0..15 of a time (minutes, seconds, hundredths) against the reference.
int32_t TimeGrade(int32_t minutes, int32_t seconds, int32_t hundredths, int32_t referenceSeconds, int32_t offset);
// The reference seconds and grade offset for the room keys from a loaded kind-4/5 file
// (600 and 1 when no entry matches).
void LookUpReferenceTime(const uint8_t* table, uint32_t tableBytes, int16_t key1, int16_t key2);
// The time class 0..4 of a trial time (under 0:30, 1:00, 1:30, 2:00, slower).
int32_t TrialTimeClass(uint32_t time);

void ResetResultScreensState();

}  // namespace OV::Game
