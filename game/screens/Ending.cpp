/*
 * Plays the ending from a byte-code sequence held in the ending module, then records the clear and
 * runs the score tally. In each frame RunEndingFrame reads sequence codes, which start tasks in a
 * fixed slot array, then runs those tasks, which put packets into the current ordering table, and
 * then decodes an armed picture. Sequence and tasks share g_EndingState: scroll speed, brightness,
 * hold times and the done flag that ends the loop. RunEnding sets up display, heap, images and
 * picture files before the first of these frames, because the tasks rely on them.
 */
#include "game/screens/Ending.h"

#include "content/DiscDrive.h"
#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/FrameWait.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/screens/ResultScreens.h"
#include "game/screens/ScoreTally.h"
#include "game/ui/HudPrimitives.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

// Holds both the sequence codes, from kEndingSequenceOffset, and the embedded images. Credits
// tasks keep pointers into it, so its bytes must stay unchanged while the sequence runs.
std::array<uint8_t, kEndingModuleBytes> g_EndingModule{};
// Slot 0 is reserved for the brightness fade; SpawnEndingTask hands out the slots from 1 up. A
// slot is free when its step is null.
std::array<EndingTask, kEndingTaskCount> g_EndingTasks{};
EndingState g_EndingState{};
std::array<std::array<uint8_t, kEmbeddedTimSlotBytes>, kEmbeddedTimCount> g_EmbeddedTims{};
bool g_EmbeddedTimsReady = false;
// Entry i belongs to slideshow picture i + 4; an entry with zero bytes is not loaded.
std::array<EndingDataFile, 11> g_EndingPictureFiles{};
// Two halves of 112 widths each. Text codes 1 and 2 choose the half, and code 32 is the first
// entry of the chosen one.
std::array<uint8_t, 224> g_CreditsFontWidths{};
int32_t (*g_EndingReadPads)() = ReadPads;

// Byte offsets into g_EndingModule, in image number order rather than ascending, so the end of one
// image can't be taken from the next entry.
const std::array<uint32_t, kEmbeddedTimCount> kEmbeddedTimOffsets = {
    0, 389856, 425760, 431872, 426784, 438336, 438800, 28736, 100960, 173184, 245408, 317632};

namespace {

constexpr const char* kArtChannel = "ending.art";
constexpr uint32_t kStartButton = 0x0800;
constexpr uint32_t kPictureBufferBytes = kEmbeddedTimSlotBytes;

// Two sets of ordering table, packet buffer and environments; index names the set being built. The
// tables and packets come from the game heap in RunEnding, while space describes the current
// packet buffer to the renderer.
struct EndingFrameBuffers {
    std::array<FrameOrderingTable*, 2> tables{};
    std::array<uint8_t*, 2> packets{};
    std::array<Render::DrawEnvironment, 2> draw{};
    std::array<Render::DisplayEnvironment, 2> display{};
    int32_t index = 0;
    Render::PacketSpace space{};
};
EndingFrameBuffers g_EndingFrame{};
// Compressed picture streams in the game heap, null where a file was absent or could not be
// loaded. RunEnding owns them and frees them after the last frame.
std::array<uint8_t*, 11> g_EndingPictureData{};
// Destination of the decompressor. It points at the first embedded image's slot, so that image has
// to be in video memory before the first picture is decoded over it.
uint8_t* g_CurrentPicture = nullptr;

// One pending decode job. The spans only refer to their memory, so source and destination must
// stay alive until StepEndingDecompression has run; written is -1 after a failed decode.
struct Decompressor {
    std::span<uint8_t> out;
    std::span<const uint8_t> in;
    bool armed = false;
    int64_t written = 0;
};
Decompressor g_Decompressor{};

uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The image at the module offset checked block by block; its size, or 0 when invalid.
uint32_t CheckEmbeddedTim(uint32_t offset) {
    // The caller has already checked that offset lies inside the module, so this subtraction can't
    // wrap.
    const uint32_t available = kEndingModuleBytes - offset;
    const uint8_t* p = g_EndingModule.data() + offset;
    if (available < 12 || Read32(p) != 16) return 0;
    const uint32_t flags = Read32(p + 4);
    // Bit 3 marks a palette block, and the low bits give 4-bit or 8-bit pixels. Other TIM kinds
    // are refused because the checks below expect a palette first.
    if (flags != 8 && flags != 9) return 0;
    const uint32_t paletteLength = Read32(p + 8);
    // The length is bounded before the size fields at p + 16 and p + 18 are read: at least 12
    // bytes of block fit after the 8-byte header, which covers both fields.
    if (paletteLength < 12 || paletteLength >= 72217 || paletteLength > available - 8) return 0;
    const uint32_t pw = Read16(p + 16), ph = Read16(p + 18);
    // A block is a 12-byte header plus 16-bit units. A 16 by 1 palette must therefore state 12 + 2
    // * 16 * 1 = 44 bytes.
    if (pw == 0 || ph == 0 || paletteLength != 12 + 2 * pw * ph) return 0;
    const uint32_t rest = available - 8 - paletteLength;
    if (rest < 12) return 0;
    const uint8_t* image = p + 8 + paletteLength;
    const uint32_t imageLength = Read32(image);
    if (imageLength < 12 || imageLength > rest) return 0;
    const uint32_t iw = Read16(image + 8), ih = Read16(image + 10);
    if (iw == 0 || ih == 0 || imageLength != 12 + 2 * iw * ih) return 0;
    const uint64_t total = 8ull + paletteLength + imageLength;
    // The result must fit a g_EmbeddedTims slot, as PrepareEmbeddedTims copies that many bytes
    // without another check.
    return total <= kEmbeddedTimSlotBytes ? uint32_t(total) : 0;
}

// Turns an ordering table index into a pointer by stepping from the front entry, so it follows
// whichever table BeginEndingFrame selected. Null means no table is bound yet.
Render::PacketTag* EndingEntry(int32_t entry) {
    Render::PacketTag* front = g_ViewContext.frontEntry;
    return front != nullptr ? front + (entry - kFrontEntry) : nullptr;
}

// Maps t in 0..n to 0..4096 and holds the end values outside that range. A length of zero or less
// counts as already complete, which also avoids the division. Linear example: t 20 of n 80 gives
// 1024.
int32_t Ease(int32_t curve, int32_t t, int32_t n) {
    if (n <= 0) return 4096;
    t = std::clamp(t, 0, n);
    const int32_t angle = t * 1024 / n;  // a quarter turn
    switch (curve) {
        case 2: return 4096 - Render::CosineFixed(angle);  // sine in
        case 3: return Render::SineFixed(angle);           // sine out
        default: return t * 4096 / n;
    }
}
// Rescales the curve to 0..128, where 128 is full brightness: halfway through a linear fade, 2048
// * 128 / 4096 = 64.
int32_t Brightness(int32_t curve, int32_t t, int32_t n) { return Ease(curve, t, n) * 128 / 4096; }
// Applies the global fade on top of a task's own level. Level 64 under brightness 64 gives 32.
int32_t Scaled(int32_t level) { return level * std::clamp(g_EndingState.brightness, 0, 128) / 128; }

void DrawFlatRect(Render::PacketTag* entry, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                  bool subtract) {
    Render::PacketTag* p = EmitPacket(entry, subtract ? 5 : 3);
    if (p == nullptr) return;
    size_t i = 1;
    // The mode word must precede the rectangle in the packet, since it selects the blend that
    // subtracts the colour from the picture behind it.
    if (subtract) p[i++] = Render::DrawModeWord(false, false, 0x40);
    p[i++] = (subtract ? 0x62000000u : 0x60000000u) | (colour & 0xFFFFFF);
    p[i++] = PackScreenXY(x, y);
    p[i++] = PackScreenXY(w, h);
    if (subtract) p[i++] = 0;
    // The length excludes the tag word: 3 for the plain form, 5 for the subtracting one with its
    // mode word and closing zero.
    p[0] = Render::WithLength(p[0], uint32_t(i - 1));
}

// Only marks the slot. RunEndingTasks frees it on its next pass, so it stays occupied for the rest
// of this frame.
void Finish(EndingTask& task) { task.state = -1; }

// A line's characters from the credits font page, 16 pixels high.
void DrawCreditsLine(std::span<const uint8_t> text, int32_t x, int32_t y, int32_t level) {
    if (level <= 0) return;
    Render::PacketTag* entry = EndingEntry(20);
    int32_t pen = x;
    int32_t half = 0;
    for (uint8_t code : text) {
        // Codes below 32 are controls and draw nothing: 1 and 2 pick the font half, 31 pulls the
        // next glyph one pixel left. The half starts at the first one again for each line.
        if (code == 1) half = 0;
        if (code == 2) half = 112;
        if (code == 31) --pen;
        if (code < 32) continue;
        const size_t index = size_t(code - 32 + half);
        if (index >= g_CreditsFontWidths.size()) continue;
        const int32_t width = g_CreditsFontWidths[index];
        if (width > 0) {
            Render::PacketTag* p = Render::AddSpritePacket(level, PackScreenXY(pen, y), PackScreenXY(width, 16), entry);
            // The font page is a grid of 16 by 16 cells, u in the low byte and v above it. Code 65
            // in the first half is index 33, giving u 16 and v 32; in the second half it is index
            // 145, giving u 16 and v 144.
            if (p != nullptr) p[4] = uint32_t(((index % 16) * 16) | (((index / 16) * 16) & 0xFF) << 8);
        }
        // Glyphs overlap by one pixel. MeasureCreditsText adds up the same advances, so a change
        // here must be made there too or centred lines shift.
        pen += width - 1;
    }
}

std::span<const uint8_t> CountedText(const uint8_t* data) {
    if (data == nullptr) return {};
    // A pointer below the module wraps to a huge offset and is refused by the next test, so one
    // comparison covers both ends.
    const size_t offset = size_t(data - g_EndingModule.data());
    if (offset >= kEndingModuleBytes) return {};
    // The first byte is the count. It is cut to what remains of the module after that byte.
    const size_t length = std::min<size_t>(data[0], kEndingModuleBytes - offset - 1);
    return {data + 1, length};
}

void StartNextPicture(EndingTask& task) {
    const int32_t n = task.parameter;
    if (n < 0 || n >= kEndingPictureCount) {
        Finish(task);
        return;
    }
    // This only arms the decoder; the bytes arrive when StepEndingDecompression runs after the
    // tasks of this frame.
    if (n >= 4) {
        const uint8_t* data = g_EndingPictureData[size_t(n - 4)];
        const uint32_t bytes = g_EndingPictureFiles[size_t(n - 4)].bytes;
        if (data != nullptr && g_CurrentPicture != nullptr)
            StartEndingDecompression({g_CurrentPicture, kPictureBufferBytes}, {data, bytes});
    }
    // The upload takes what an earlier start decoded, not the stream just armed. At picture 5 the
    // buffer still holds file 0, armed at picture 4, while file 1 has just been armed to replace
    // it. The first word must be the TIM identifier 16.
    if (n >= 5 && g_CurrentPicture != nullptr && Read32(g_CurrentPicture) == 16) UploadTimImage(g_CurrentPicture);
    task.state = 2;
    task.frame = 0;
}

void DrawPictureHalves(int32_t picture, int32_t level) {
    if (level <= 0) return;
    Render::PacketTag* entry = EndingEntry(1000);
    // Each picture uses two neighbouring texture pages, and the pages repeat after five pictures:
    // picture 7 uses 0x104 and 0x105, the same as picture 2.
    const uint32_t page = uint32_t(0x100 + 2 * (picture % 5));
    for (int32_t half = 0; half < 2; ++half) {
        Render::PacketTag* p = EmitPacket(entry, 9);
        if (p == nullptr) return;
        const int32_t x0 = 160 * half, x1 = x0 + 160;
        const uint32_t shade = uint32_t(level);
        // Equal red, green and blue shade the texture; 128 leaves its colours unchanged.
        p[1] = 0x2C000000u | shade | shade << 8 | shade << 16;
        p[2] = PackScreenXY(x0, 32);
        p[3] = 0;
        p[4] = PackScreenXY(x1, 32);
        // The upper half of this word carries the texture page and the lower half the coordinates
        // of the second corner, here u 160, v 0.
        p[5] = (page + uint32_t(half)) << 16 | 160;
        p[6] = PackScreenXY(x0, 32 + 160);
        p[7] = 160u << 8;
        p[8] = PackScreenXY(x1, 32 + 160);
        p[9] = 160u << 8 | 160;
    }
}

}  // namespace

// ---- Embedded images -------------------------------------------------------------------

bool PrepareEmbeddedTims() {
    // Cleared first, so a failure part of the way through leaves GetEmbeddedTim refusing the
    // images already copied.
    g_EmbeddedTimsReady = false;
    for (uint32_t i = 0; i < uint32_t(kEmbeddedTimCount); ++i) {
        const uint32_t offset = kEmbeddedTimOffsets[i];
        if (offset >= kEndingModuleBytes) {
            Core::LogFormat(Core::LogLevel::Error, kArtChannel, "embedded TIM{} source is outside its module", i + 1);
            return false;
        }
        const uint32_t size = CheckEmbeddedTim(offset);
        if (size == 0) {
            Core::LogFormat(Core::LogLevel::Error, kArtChannel, "embedded TIM{} has invalid source blocks", i + 1);
            return false;
        }
        g_EmbeddedTims[i].fill(0);
        std::memcpy(g_EmbeddedTims[i].data(), g_EndingModule.data() + offset, size);
    }
    g_EmbeddedTimsReady = true;
    // The first slot doubles as the decode buffer of the slideshow, see StartNextPicture.
    g_CurrentPicture = g_EmbeddedTims[0].data();
    return true;
}

const uint8_t* GetEmbeddedTim(uint32_t image) {
    if (image >= uint32_t(kEmbeddedTimCount) || !g_EmbeddedTimsReady) {
        Core::LogFormat(Core::LogLevel::Error, kArtChannel, "unprepared or invalid embedded TIM index={}", image);
        return nullptr;
    }
    return g_EmbeddedTims[image].data();
}

// Fills pointers into the image itself, so the result is valid only as long as the image is. It
// checks no lengths; the caller must pass a complete TIM. A null image gives an empty result.
void ParseTimImage(const uint8_t* image, ParsedTim& out) {
    out = {};
    if (image == nullptr) return;
    out.flags = Read32(image + 4);
    const uint8_t* block = image + 8;
    const auto rect = [](const uint8_t* b) {
        return Render::ScreenRect{int16_t(Read16(b + 4)), int16_t(Read16(b + 6)), int16_t(Read16(b + 8)),
                                  int16_t(Read16(b + 10))};
    };
    if ((out.flags & 8) != 0) {
        out.paletteRect = rect(block);
        out.palette = reinterpret_cast<const uint16_t*>(block + 12);
        // The stored block length includes its own 12-byte header, so adding it lands on the pixel
        // block.
        block += Read32(block);
    }
    out.imageRect = rect(block);
    out.pixels = reinterpret_cast<const uint16_t*>(block + 12);
}

void UploadTimImage(const uint8_t* image) {
    ParsedTim tim{};
    ParseTimImage(image, tim);
    if (tim.palette != nullptr) Render::UploadVramRect(tim.paletteRect, tim.palette);
    if (tim.pixels != nullptr) Render::UploadVramRect(tim.imageRect, tim.pixels);
}

// ---- Tasks -----------------------------------------------------------------------------

EndingTask* SpawnEndingTask(EndingTaskStep step) {
    for (int32_t i = 1; i < kEndingTaskCount; ++i) {
        EndingTask& task = g_EndingTasks[size_t(i)];
        if (task.step != nullptr) continue;
        task = {};
        task.step = step;
        task.state = 1;
        return &task;
    }
    return nullptr;
}

// Refuses while a fade occupies slot 0, including a finished one that has not been freed yet.
EndingTask* SetEndingFadeTask(EndingTaskStep step) {
    EndingTask& task = g_EndingTasks[0];
    if (task.step != nullptr) return nullptr;
    task = {};
    task.step = step;
    task.state = 1;
    return &task;
}

void ClearEndingTasks() { g_EndingTasks = {}; }

// Runs the slots in index order. The fade in slot 0 goes first, so its new brightness already
// applies to what the other tasks draw in this frame. Returns how many steps ran; slots freed in
// this pass are not counted.
int32_t RunEndingTasks() {
    int32_t count = 0;
    for (EndingTask& task : g_EndingTasks) {
        if (task.step == nullptr) continue;
        if (task.state < 0) {
            task = {};
            continue;
        }
        task.step(task);
        ++count;
    }
    return count;
}

// Never finishes, since the two bands have to be emitted again for each frame's ordering table.
// They cover y 0..31 and 192..223, leaving the 160 lines between them for the pictures.
void EndingBackdropTask(EndingTask& task) {
    task.state = 2;
    Render::PacketTag* deepest = EndingEntry(kMaskEntry - 1);
    DrawFlatRect(deepest, 0, 0, 320, 32, 0x101010, false);
    DrawFlatRect(deepest, 0, 192, 320, 32, 0x101010, false);
}

void EndingCreditsTask(EndingTask& task) {
    const std::span<const uint8_t> text = CountedText(task.data);
    if (task.state == 1) {
        // Positions are pixels times 256. A line starts just below the visible area at y 224; at
        // the initial speed of -128 it rises half a pixel per frame and finishes on its 474th run.
        task.value = 224 * 256;
        task.position = 160 - MeasureCreditsText(text) / 2;
        task.state = 2;
    }
    task.value += g_EndingState.scrollSpeed;
    const int32_t y = task.value / 256;
    DrawCreditsLine(text, task.position, y, Scaled(128));
    if (y < -12) Finish(task);
}

void EndingScrollSpriteTask(EndingTask& task) {
    if (task.state == 1) {
        task.value = 224 * 256;
        task.state = 2;
    }
    task.value += g_EndingState.scrollSpeed;
    if (task.value / 256 < -16) Finish(task);
}

void EndingTwoPartPictureTask(EndingTask& task) {
    if (task.state == 1) {
        task.value = 72 * 256;
        task.state = 2;
        task.frame = 0;
    }
    ++task.frame;
    if (task.state == 2 && task.frame >= 120) task.state = 3;  // 60 frames rising, 60 held
    if (task.state == 3) task.value += g_EndingState.scrollSpeed;
    if (task.value / 256 + 96 < -60) Finish(task);
}

// Fades in over 60 frames, holds until frame 300 and fades out over 60 more. At frame 330 the
// level is 128 - 64 = 64, and at 360 it reaches 0 as the task finishes.
void EndingCaptionTask(EndingTask& task) {
    const int32_t f = task.frame++;
    int32_t level = 128;
    if (f < 60)
        level = Brightness(0, f, 60);
    else if (f >= 300)
        level = 128 - Brightness(0, f - 300, 60);
    Render::PacketTag* p = Render::AddSpritePacket(Scaled(level), PackScreenXY(248, 184), PackScreenXY(64, 17),
                                                   EndingEntry(20));
    if (p != nullptr) p[4] = 0;
    if (f >= 360) Finish(task);
}

void EndingGridTask(EndingTask& task) {
    const int32_t f = task.frame++;
    int32_t level = 128;
    if (f < 90)
        level = Brightness(0, f, 90);
    else if (f >= 210)
        level = 128 - Brightness(0, f - 210, 90);
    // The wave grows along a quarter sine during the first 90 frames, up to 4096 * 65 / 1024 =
    // 260.
    const int32_t amplitude = Ease(3, f, 90) * 65 / 1024;
    // Angles count 4096 to a full turn. With 400 per pixel of distance and 200 per frame, the
    // crests move half a pixel per frame towards the centre.
    const int32_t phase = 200 * f;
    Render::PacketTag* entry = EndingEntry(1500);
    const uint32_t shade = uint32_t(std::max(Scaled(level), 0));
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 16; ++column) {
            Render::PacketTag* p = EmitPacket(entry, 8);
            // Leaving here also skips the end test below. The frame count has already advanced, so
            // the >= test still finishes the task on a later run.
            if (p == nullptr) return;
            // The height depends only on the corner's resting position, so neighbouring cells
            // compute the same value for a shared corner and the grid shows no gaps.
            const auto height = [&](int32_t cx, int32_t cy) {
                const int32_t r = EndingDistanceFromCentre(cx, cy);
                return amplitude * Render::SineFixed(400 * r + phase) / 4096;
            };
            const int32_t x0 = 20 * column, x1 = x0 + 20, y0 = 150 + 16 * row, y1 = y0 + 16;
            // The level fills just the lowest colour byte, which is red.
            p[1] = 0x38000000u | shade;
            p[2] = PackScreenXY(x0, y0 + height(x0, y0));
            p[3] = shade;
            p[4] = PackScreenXY(x1, y0 + height(x1, y0));
            p[5] = shade;
            p[6] = PackScreenXY(x0, y1 + height(x0, y1));
            p[7] = shade;
            p[8] = PackScreenXY(x1, y1 + height(x1, y1));
        }
    }
    if (f >= 300) Finish(task);
}

// Steps through the pictures with one task: state 1 loads the picture named by parameter, state 2
// shows it. StartNextPicture finishes the task past the last picture, so the return below keeps
// holdTimes from being indexed with that number.
void EndingSlideshowTask(EndingTask& task) {
    if (task.state == 1) StartNextPicture(task);
    if (task.state < 0) return;
    const int32_t n = task.parameter;
    const int32_t f = task.frame++;
    const int32_t hold = std::max<int32_t>(g_EndingState.holdTimes[size_t(n)], 0);
    int32_t level = 128;
    if (f < 80)
        level = Brightness(0, f, 80);
    else if (f >= 80 + hold)
        level = (80 - std::min(f - 80 - hold, 80)) * 128 / 80;
    DrawPictureHalves(n, Scaled(level));
    // The shown time is 80 frames in, the hold, and 80 out. With a hold of 240 the fade-out begins
    // at frame 320 and level 0 is reached at 400, where the next picture is requested for the
    // following frame.
    if (f >= 160 + hold) {
        task.parameter = int16_t(n + 1);
        task.state = 1;
    }
}

void EndingFadeInTask(EndingTask& task) {
    const int32_t f = task.frame++;
    g_EndingState.brightness = Brightness(0, f, 128);
    if (f >= 128) {
        g_EndingState.fadeFlag = 0;
        Finish(task);
    }
}

// Lowers the brightness from 128 to 0 over 128 frames. A nonzero parameter also ends the ending
// when it is dark; the sequence code passes 0, so there the sequence goes on.
void EndingFadeOutTask(EndingTask& task) {
    g_EndingState.fadeFlag = 1;
    const int32_t f = task.frame++;
    g_EndingState.brightness = 128 - Brightness(0, f, 128);
    if (f >= 128) {
        if (task.parameter != 0) g_EndingState.done = 1;
        Finish(task);
    }
}

void EndingSkipTask(EndingTask& task) {
    const int32_t f = task.frame++;
    // Doubling takes the final 128 to 256, so it is capped to fit a colour byte. The curve starts
    // slowly: halfway, at frame 64, about 74 is subtracted.
    const uint32_t level = uint32_t(std::min(Brightness(2, f, 128) * 2, 255));
    DrawFlatRect(EndingEntry(kFrontEntry), 0, 0, 320, 240, level | level << 8 | level << 16, true);
    // The sequence and its tasks keep running under the darkening; done is set once the screen has
    // been fully subtracted.
    if (f >= 128) {
        g_EndingState.done = 1;
        Finish(task);
    }
}

// ---- Sequence --------------------------------------------------------------------------

void StepEndingSequence() {
    EndingState& s = g_EndingState;
    if (s.done != 0) return;
    if (s.wait != 0) {
        --s.wait;
        return;
    }
    const auto stop = [&s](const char* why) {
        Core::LogFormat(Core::LogLevel::Error, "ending", "sequence at byte {}: {}; the ending ends", s.cursor, why);
        s.done = 1;
    };
    // Each code reads its operands only when they lie inside the data.
    const auto has = [&s](uint32_t bytes) { return uint64_t(s.cursor) + bytes <= kEndingModuleBytes; };
    // Bounds the codes read in one frame. After 4096 the cursor keeps its place and reading
    // continues in the next frame.
    for (int32_t guard = 0; guard < 4096; ++guard) {
        if (!has(1)) return stop("the data ends");
        const uint8_t* p = g_EndingModule.data() + s.cursor;
        switch (p[0]) {
            case 1:
                if (!has(2)) return stop("the data ends");
                // The operand counts pairs of frames: 30 gives 60, which the next 60 calls count
                // down before the following code is read.
                s.wait = 2 * p[1];
                s.cursor += 2;
                return;
            case 2: {
                if (!has(2) || !has(2u + p[1])) return stop("a credits line runs past the data");
                // The task keeps the address of the count byte, which CountedText expects. With no
                // free slot the line is dropped, but the cursor still passes it.
                if (EndingTask* t = SpawnEndingTask(EndingCreditsTask)) t->data = p + 1;
                s.cursor += 2u + p[1];
                break;
            }
            case 3:
                if (EndingTask* t = SpawnEndingTask(EndingSlideshowTask)) t->parameter = 0;
                s.cursor += 1;
                break;
            case 4: {
                if (!has(2)) return stop("the data ends");
                static constexpr EndingTaskStep kEffects[4] = {EndingScrollSpriteTask, EndingTwoPartPictureTask,
                                                               EndingCaptionTask, EndingGridTask};
                if (p[1] <= 3)
                    SpawnEndingTask(kEffects[p[1]]);
                else
                    Core::LogFormat(Core::LogLevel::Warn, "ending", "effect task {} is not one of 0..3; not started",
                                    p[1]);
                s.cursor += 2;
                break;
            }
            case 5:
                SetEndingFadeTask(EndingFadeInTask);
                s.cursor += 1;
                break;
            case 6: {
                // Writes slot 0 directly instead of using SetEndingFadeTask, so the fade-out
                // replaces a fade-in that is still running.
                EndingTask& fade = g_EndingTasks[0];
                fade = {};
                fade.step = EndingFadeOutTask;
                fade.state = 1;
                fade.parameter = 0;
                s.cursor += 1;
                break;
            }
            case 7:
                // Credits lines on screen stop where they are and stay, since they finish only by
                // leaving the top.
                s.scrollSpeed = 0;
                s.cursor += 1;
                break;
            case 8:
                if (!has(4)) return stop("the data ends");
                if (p[1] < kEndingPictureCount)
                    s.holdTimes[p[1]] = int16_t(Read16(p + 2) - 160);
                else
                    Core::LogFormat(Core::LogLevel::Warn, "ending", "hold time of picture {}: no such picture", p[1]);
                s.cursor += 4;
                break;
            case 255: s.done = 1; return;
            default: return stop("an unknown code");
        }
    }
}

// ---- Decompressor ----------------------------------------------------------------------

void StartEndingDecompression(std::span<uint8_t> destination, std::span<const uint8_t> source) {
    g_Decompressor = {destination, source, true, 0};
}

bool IsEndingDecompressionArmed() { return g_Decompressor.armed; }
int64_t EndingDecompressedBytes() { return g_Decompressor.written; }

// Decodes the whole stream in a single call. The codes are literals (0..124), one-byte and
// two-byte runs (125, 126), the end (127) and back copies (128 and up).
void StepEndingDecompression() {
    Decompressor& d = g_Decompressor;
    if (!d.armed) return;
    // Disarmed before decoding, so a bad stream is reported once and not tried again in the next
    // frame.
    d.armed = false;
    size_t in = 0, out = 0;
    const auto fail = [&d](const char* why, size_t at) {
        Core::LogFormat(Core::LogLevel::Error, "ending", "picture stream at byte {}: {}; decompression stopped", at, why);
        d.written = -1;
    };
    const auto put = [&](uint8_t b) {
        if (out >= d.out.size()) return false;
        d.out[out++] = b;
        return true;
    };
    while (true) {
        if (in >= d.in.size()) return fail("the stream ends without its end code", in);
        const uint8_t code = d.in[in];
        if (code >= 0x80) {
            if (in + 1 >= d.in.size()) return fail("a copy runs past the stream", in);
            // Lengths are 3..10 and distances 1..4096. The bytes 0x92 0x05 copy 4 bytes from
            // (0x205) + 1 = 518 bytes back.
            const size_t length = size_t((code >> 4) & 7) + 3;
            const size_t distance = ((size_t(code & 0x0F) << 8) | d.in[in + 1]) + 1;
            in += 2;
            // Each following byte 124 repeats the same copy.
            for (bool again = true; again;) {
                if (distance > out) return fail("a copy reaches before the picture's start", in);
                // Copied one byte at a time because source and destination may overlap: a distance
                // of 1 repeats the last byte. A block copy would read bytes that are not written
                // yet.
                for (size_t i = 0; i < length; ++i)
                    if (!put(d.out[out - distance])) return fail("the picture is larger than its buffer", in);
                // Directly after a copy, 124 means repeat; anywhere else it is a literal run of
                // 125 bytes. An encoder can't place such a run straight after a copy.
                again = in < d.in.size() && d.in[in] == 124;
                if (again) ++in;
            }
            continue;
        }
        if (code == 125 || code == 126) {
            const size_t operands = code == 125 ? 2 : 3;
            if (in + operands >= d.in.size()) return fail("a run runs past the stream", in);
            // The stored count is one less than the real one. 126, 3, A, B writes the pair A B
            // four times, 8 bytes in total.
            const size_t count = size_t(d.in[in + 1]) + 1;
            for (size_t i = 0; i < count; ++i) {
                if (!put(d.in[in + 2])) return fail("the picture is larger than its buffer", in);
                if (code == 126 && !put(d.in[in + 3])) return fail("the picture is larger than its buffer", in);
            }
            in += 1 + operands;
            continue;
        }
        if (code == 127) {
            d.written = int64_t(out);
            return;
        }
        // Here code is 0..124, so a literal run has 1..125 bytes.
        const size_t count = size_t(code) + 1;
        if (in + count >= d.in.size()) return fail("a literal run runs past the stream", in);
        for (size_t i = 0; i < count; ++i)
            if (!put(d.in[in + 1 + i])) return fail("the picture is larger than its buffer", in);
        in += 1 + count;
    }
}

// ---- Helpers ---------------------------------------------------------------------------

int32_t MeasureCreditsText(std::span<const uint8_t> line) {
    int32_t width = 0;
    int32_t half = 0;
    for (uint8_t code : line) {
        if (code == 1) half = 0;
        if (code == 2) half = 112;
        if (code == 31) --width;
        if (code < 32) continue;
        const size_t index = size_t(code - 32 + half);
        if (index < g_CreditsFontWidths.size()) width += g_CreditsFontWidths[index] - 1;
    }
    return width;
}

// Scales a around the fixed point 192, with b in quarters: b 4 returns a unchanged, and b 8 moves
// 200 to (8 * 8 + 768) / 4 = 208.
int32_t ScaleGlyphOffset(int32_t a, int32_t b) { return (b * (a - 192) + 768) / 4; }

// Whole-pixel distance from (160, 112), rounded down by counting up to the root. (163, 116) gives
// 5. The time taken grows with the distance, and the grid task calls it four times per cell.
int32_t EndingDistanceFromCentre(int32_t x, int32_t y) {
    const int64_t dx = x - 160, dy = y - 112;
    int64_t r = 0;
    while ((r + 1) * (r + 1) <= dx * dx + dy * dy) ++r;
    return int32_t(r);
}

// ---- Frames ----------------------------------------------------------------------------

void BeginEndingFrame() {
    EndingFrameBuffers& b = g_EndingFrame;
    FrameOrderingTable* table = b.tables[size_t(b.index)];
    if (table == nullptr) return;
    // Links the entries from high index to low, so packets at higher entries are drawn first and
    // end up behind the others.
    Render::ClearOrderingTableReversed(table->data(), kOrderingTableEntries);
    g_CurrentOrderingTable = table;
    g_ViewContext.frontEntry = table->data() + kFrontEntry;
    g_ViewContext.overlayEntry = table->data() + kOverlayEntry;
    g_ViewContext.packetCursor = b.packets[size_t(b.index)];
    // The packet space refers to the cursor and front entry in g_ViewContext rather than copying
    // them, so later changes to them are seen through it.
    b.space.cursor = &g_ViewContext.packetCursor;
    b.space.frontEntry = &g_ViewContext.frontEntry;
    b.space.end = b.packets[size_t(b.index)] + kFramePacketBufferBytes;
    b.space.overflowLogged = false;
    Render::BindPacketSpace(&b.space);
}

void EndEndingFrame() {
    EndingFrameBuffers& b = g_EndingFrame;
    FrameOrderingTable* table = b.tables[size_t(b.index)];
    // The index flips before the environments are applied, while table still holds the one just
    // built. That table is thus drawn with the other set's environments, and the next frame builds
    // into the other table.
    b.index ^= 1;
    WaitFrame(2);
    // Read at the end of a frame, so RunEndingFrame tests these presses one frame later.
    g_EndingReadPads();  // the next frame's presses
    Render::ApplyDisplayEnvironment(&b.display[size_t(b.index)]);
    Render::ApplyDrawEnvironment(&b.draw[size_t(b.index)]);
    if (table != nullptr) Render::DrawOrderingTable(table->data() + kChainHeadEntry);
    ++g_EndingState.frame;
}

// The order matters: the sequence starts tasks before they run, and decoding follows them so that
// a picture upload still finds the earlier contents of the buffer.
void RunEndingFrame() {
    BeginEndingFrame();
    StepEndingSequence();
    RunEndingTasks();
    StepEndingDecompression();
    // The spawn stands last in the condition so it happens only for an accepted press. skipStarted
    // is set only if a slot was free, so a press with no free slot doesn't block a later one.
    if ((g_Pads.pressed & kStartButton) != 0 && g_EndingState.skipStarted == 0 &&
        SpawnEndingTask(EndingSkipTask) != nullptr)
        g_EndingState.skipStarted = 1;
    EndEndingFrame();
}

// Sets up two screens side by side in video memory and wipes all of it, so textures must be
// uploaded afterwards. The display stays off until the caller enables it.
void SetEndingDisplay(int32_t width, int32_t height, int32_t projectionDistance, int32_t r, int32_t g, int32_t b) {
    EndingFrameBuffers& f = g_EndingFrame;
    Render::SetDisplayEnabled(0);
    Render::SetScreenOffset(width / 2, height / 2);
    Render::SetProjectionDistance(projectionDistance);
    for (int32_t i = 0; i < 2; ++i) {
        // Set i draws at x = i * width while displaying the other half. At width 320, set 0 draws
        // at 0 and shows 320. The drawing height is 16 less than the display height, 224 of 240
        // lines.
        Render::InitDrawEnvironment(&f.draw[size_t(i)], i * width, 0, width, height - 16);
        Render::InitDisplayEnvironment(&f.display[size_t(i)], (1 - i) * width, 0, width, height);
        // Written after the initialisers, which set up the whole environment and would overwrite
        // these fields.
        f.display[size_t(i)].screen = {0, 8, 256, 224};
        f.draw[size_t(i)].dither = 0;
        f.draw[size_t(i)].backgroundFill = 1;
        f.draw[size_t(i)].red = uint8_t(r);
        f.draw[size_t(i)].green = uint8_t(g);
        f.draw[size_t(i)].blue = uint8_t(b);
    }
    Render::ClearVramRect({0, 0, 1024, 512}, 0, 0, 0);
    Render::ApplyDisplayEnvironment(&f.display[size_t(f.index)]);
    Render::ApplyDrawEnvironment(&f.draw[size_t(f.index)]);
    g_EndingState.frame = 0;
}

void PlayEndingMusic() { Content::RequestXaPlay(270000, 0x7FFF); }
void StopEndingMusic() { Content::RequestXaStop(); }

// Reuses the ending's frame buffers for two loops: preparation is called once per frame until it
// reports ready, then the tally screen until it reports done. The display is switched on here
// because RunEnding turned it off.
void RunEndingTally() {
    g_ResultScreenState.prepareStep = 0;
    Render::SetDisplayEnabled(1);
    while (true) {
        BeginEndingFrame();
        const int32_t ready = PrepareEndingTally();
        EndEndingFrame();
        if (ready != 0) break;
    }
    while (true) {
        BeginEndingFrame();
        const int32_t done = RunEndingTallyScreen();
        EndEndingFrame();
        if (done != 0) break;
    }
}

void RunEnding() {
    EndingFrameBuffers& f = g_EndingFrame;
    // Cleared before SetEndingDisplay, which fills the environments inside this same structure.
    f = {};
    SetEndingDisplay(320, 240, 512, 0, 0, 0);
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    for (int32_t i = 0; i < 2; ++i) {
        f.packets[size_t(i)] = static_cast<uint8_t*>(GameHeapAllocBottom(kFramePacketBufferBytes));
        f.tables[size_t(i)] = static_cast<FrameOrderingTable*>(GameHeapAllocBottom(sizeof(FrameOrderingTable)));
    }
    // This way out comes before the picture loads, the music and the tally.
    if (!PrepareEmbeddedTims()) {
        // The completion is still recorded, so the clear is not lost with the pictures.
        Core::LogFormatPlain(Core::LogLevel::Error, "ending", "the ending's images are invalid; the ending is skipped");
        RecordEndingClear();
        return;
    }
    // Uploaded after the video memory wipe in SetEndingDisplay and before the slideshow decodes
    // over the first image's slot.
    for (int32_t i = 0; i < kEmbeddedTimCount; ++i) UploadTimImage(GetEmbeddedTim(uint32_t(i)));
    // The compressed pictures, one read at a time ahead of every other load.
    for (size_t i = 0; i < g_EndingPictureFiles.size(); ++i) {
        const EndingDataFile& file = g_EndingPictureFiles[i];
        g_EndingPictureData[i] = nullptr;
        if (file.bytes == 0) continue;
        auto* buffer = static_cast<uint8_t*>(GameHeapAllocTop(file.bytes));
        if (buffer == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "ending", "picture {}: no room in the game heap; not shown", i + 4);
            continue;
        }
        FileLoadSlot* slot = ClaimFileLoadSlot({file.sector, file.bytes});
        if (slot == nullptr) {
            // Without a load slot the buffer is given back and the picture's pointer stays null,
            // so the slideshow doesn't arm a decode for it.
            GameHeapFreeTop(buffer);
            continue;
        }
        QueueFileLoadFirst(slot, buffer);
        while (slot->state != kFileLoadDone) WaitFrame(2);
        ReleaseFileLoadSlot(slot);
        // Stored only once the read has completed, so a non-null entry is a finished stream.
        g_EndingPictureData[i] = buffer;
    }
    ClearEndingTasks();
    SpawnEndingTask(EndingBackdropTask);
    Render::SetDisplayEnabled(1);
    EndingState& s = g_EndingState;
    // Brightness starts at 0 here, so credits and pictures stay dark until the sequence starts a
    // fade-in. The backdrop bands don't use it.
    s = {};
    s.cursor = kEndingSequenceOffset;
    // As a signed value this is -128, half a pixel upwards per frame.
    s.scrollSpeed = int16_t(0xFF80);
    s.fadeFlag = 1;
    PlayEndingMusic();
    while (s.done == 0) RunEndingFrame();
    StopEndingMusic();
    Render::SetDisplayEnabled(0);
    // The streams are released after the last frame, when no decode step can read them any more.
    for (uint8_t*& data : g_EndingPictureData) {
        GameHeapFreeTop(data);
        data = nullptr;
    }
    StopEndingMusic();
    // Recorded before the tally, so the clear doesn't depend on the player finishing that screen.
    RecordEndingClear();
    RunEndingTally();
}

// Returns the ending to its start-up state and restores ReadPads as the pad reader. The module
// bytes and copied images stay, but PrepareEmbeddedTims must run again before GetEmbeddedTim
// accepts them. With the widths at zero, no credits glyph is drawn until they are filled.
void ResetEndingState() {
    g_EndingTasks = {};
    g_EndingState = {};
    g_EmbeddedTimsReady = false;
    g_EndingPictureFiles = {};
    g_CreditsFontWidths = {};
    g_EndingFrame = {};
    g_EndingPictureData = {};
    g_CurrentPicture = nullptr;
    g_Decompressor = {};
    g_EndingReadPads = ReadPads;
}

}  // namespace OV::Game
