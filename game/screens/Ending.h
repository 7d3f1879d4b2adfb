#pragma once
// The ending: a 320 x 240 display of its own running a byte-coded sequence that starts
// tasks (a picture slideshow, credits lines, captions, a waving grid, fades), a
// decompressor for its pictures, XA music and a skip on Start; then the ending's tally.
// Its twelve palette images live in the ending program's data and are checked before use.

#include "render/gpu/Packets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

// The ending program's code and data as the module data copies them at boot.
inline constexpr uint32_t kEndingModuleBytes = 440236;
inline constexpr uint32_t kEndingLoadAddress = 0x8007005C;
inline constexpr uint32_t kEndingSequenceOffset = 4792;
extern std::array<uint8_t, kEndingModuleBytes> g_EndingModule;

struct EndingTask;
using EndingTaskStep = void (*)(EndingTask& task);

// One task: its step, a data pointer, the state (0 free, 1 just started, 2.. its phases,
// negative finished: freed at its next turn), a frame counter, a parameter (the
// slideshow's picture, the fade-out's end flag) and a position (x low 16 bits, y high).
struct EndingTask {
    EndingTaskStep step;
    const uint8_t* data;
    int16_t state;
    int16_t frame;
    int16_t parameter;
    int16_t pad;
    int32_t position;
    int32_t value;  // a task's own word (the credits line's y in 1/256 pixels)
};
static_assert(sizeof(EndingTask) == 32);
inline constexpr int32_t kEndingTaskCount = 32;
extern std::array<EndingTask, kEndingTaskCount> g_EndingTasks;

inline constexpr int32_t kEndingPictureCount = 15;

struct EndingState {
    uint32_t cursor;  // into g_EndingModule
    int32_t wait;
    int32_t scrollSpeed;  // 1/256 pixels a frame, negative upwards
    int32_t brightness;   // 0..128, of every task
    std::array<int16_t, kEndingPictureCount> holdTimes;
    int16_t pad;
    uint8_t done;
    uint8_t skipStarted;
    uint8_t fadeFlag;
    uint8_t pad2;
    int32_t frame;
};
extern EndingState g_EndingState;

// The embedded images: 12 slots of 72,224 bytes, ready once all are checked.
inline constexpr int32_t kEmbeddedTimCount = 12;
inline constexpr uint32_t kEmbeddedTimSlotBytes = 72224;
extern std::array<std::array<uint8_t, kEmbeddedTimSlotBytes>, kEmbeddedTimCount> g_EmbeddedTims;
extern bool g_EmbeddedTimsReady;
extern const std::array<uint32_t, kEmbeddedTimCount> kEmbeddedTimOffsets;

// The eleven compressed pictures 4..14 as {start sector, byte count}, and the credits
// font's width table: data of the ending whose place is not known (they stay zero, so no
// picture file is read and credits characters have no width).
struct EndingDataFile {
    uint32_t sector;
    uint32_t bytes;
};
extern std::array<EndingDataFile, 11> g_EndingPictureFiles;
extern std::array<uint8_t, 224> g_CreditsFontWidths;
// Reads the pads once an ending frame (tests replace it).
extern int32_t (*g_EndingReadPads)();

// A TIM image split into its blocks.
struct ParsedTim {
    uint32_t flags;
    Render::ScreenRect paletteRect;
    const uint16_t* palette;  // null without a palette
    Render::ScreenRect imageRect;
    const uint16_t* pixels;
};

bool PrepareEmbeddedTims();
// The image's slot, or null (logged) for an image above 11 or before they are ready.
const uint8_t* GetEmbeddedTim(uint32_t image);
void ParseTimImage(const uint8_t* image, ParsedTim& out);
void UploadTimImage(const uint8_t* image);

// Tasks.
EndingTask* SpawnEndingTask(EndingTaskStep step);  // slots 1..31; null when all are busy
EndingTask* SetEndingFadeTask(EndingTaskStep step);  // slot 0; null when busy
void ClearEndingTasks();
int32_t RunEndingTasks();
void StepEndingSequence();

// The task steps the sequence starts.
void EndingBackdropTask(EndingTask& task);
void EndingCreditsTask(EndingTask& task);
void EndingScrollSpriteTask(EndingTask& task);
void EndingTwoPartPictureTask(EndingTask& task);
void EndingCaptionTask(EndingTask& task);
void EndingGridTask(EndingTask& task);
void EndingSlideshowTask(EndingTask& task);
void EndingFadeInTask(EndingTask& task);
void EndingFadeOutTask(EndingTask& task);
void EndingSkipTask(EndingTask& task);

// The picture decompressor: armed with a destination and a source, it runs a whole stream
// in one step. A stream that would write past the destination, read past the source or
// copy from before the output's start stops there (logged).
void StartEndingDecompression(std::span<uint8_t> destination, std::span<const uint8_t> source);
void StepEndingDecompression();
bool IsEndingDecompressionArmed();
// Bytes written by the last stream, or -1 when it was refused.
int64_t EndingDecompressedBytes();

// The pixel width of a counted credits line.
int32_t MeasureCreditsText(std::span<const uint8_t> line);
int32_t ScaleGlyphOffset(int32_t a, int32_t b);
int32_t EndingDistanceFromCentre(int32_t x, int32_t y);

// One ending frame in three parts.
void BeginEndingFrame();
void EndEndingFrame();
// The whole frame: sequence, tasks, decompressor, the Start skip.
void RunEndingFrame();

void SetEndingDisplay(int32_t width, int32_t height, int32_t projectionDistance, int32_t r, int32_t g, int32_t b);
void PlayEndingMusic();
void StopEndingMusic();
void RunEndingTally();
// The whole ending; returns once its tally is done.
void RunEnding();

void ResetEndingState();

}  // namespace OV::Game
