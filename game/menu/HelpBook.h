#pragma once
// The help book (main-menu row 10): a list of 14 chapters; a chosen chapter reads its
// picture and text files and shows ten text lines at a time in message window 0,
// with pictures and lines drawn over the text and scrolled with it.
//
// The chapter files come from the disc: every count, offset and tile number in them
// is bounded to the file and to VRAM slots 29-31 before it is used; a file that breaks
// them is logged and its pictures or lines are left out.

#include "game/menu/FieldMenuTexts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr int32_t kHelpChapters = 14;
inline constexpr int32_t kHelpPageLines = 10;

struct HelpChapterFiles {
    uint32_t pictureSector, pictureBytes, textSector, textBytes;
};
extern const std::array<HelpChapterFiles, kHelpChapters> kHelpChapterFiles;

// The first 14 bytes of a picture and of a line record.
struct HelpBlink {
    uint16_t enabled, pattern, framesPerStep, repeat;
    uint16_t step, frame, hidden;
    // One frame of the blink: the pattern's bit for the step shows or hides the record.
    void Step();
};
static_assert(sizeof(HelpBlink) == 14);

struct HelpLineRecord {
    HelpBlink blink;
    uint16_t unused14;
    int16_t x1, y1, x2, y2;
    uint8_t red, green, blue, unused27;
};
static_assert(sizeof(HelpLineRecord) == 28 && offsetof(HelpLineRecord, x1) == 16 && offsetof(HelpLineRecord, red) == 24);

// The help module's chapter names and descriptions (module data with no known place).
struct HelpBookTexts {
    std::array<MenuTextSpan, kHelpChapters> names{}, descriptions{};
};
extern HelpBookTexts g_HelpBookTexts;

struct HelpRemembered {
    uint16_t chapter;
    uint16_t unused;
    std::array<uint16_t, kHelpChapters> tops;
};
static_assert(sizeof(HelpRemembered) == 32);

struct HelpBookState {
    int32_t openDelay = 0;
    uint8_t prepared = 0;
    int32_t result = 0;
    int32_t pageState = 0;
    int32_t top = 0, lastTop = 0;
    uint8_t* text = nullptr;     // the chapter's text file (top of the game heap)
    uint8_t* picture = nullptr;  // its picture file until uploaded
    uint32_t textBytes = 0, pictureBytes = 0;
    void* textSlot = nullptr;
    void* pictureSlot = nullptr;
    int32_t slide = 0, blink = 0;
    int32_t chapter = 0;
    bool linesDrawn = false;
    std::array<uint8_t, 1024> pageText{};  // the window's rebuilt text
};
extern HelpBookState g_HelpBook;
extern HelpRemembered g_HelpRemembered;

// The screen: called each frame with its step byte (entered at 3); nonzero when done.
int32_t RunHelpBookScreen(uint8_t* step);
int32_t RunHelpBookPages();

// Line count of a text file; 0 (logged) when its text section does not fit.
int32_t HelpLineCount(std::span<const uint8_t> text);
// L lines: the last top line, a multiple of 10 (ceil(L / 10) x 10 - 10, at least 0).
int32_t ComputeHelpLastTop(int32_t lines);
// Bytes 248 0 251 6 232, lines top .. min(L, top + 10) - 1 each followed by 232 (the
// last one 231), cut at the buffer's end. Returns the bytes written.
size_t BuildHelpPageText(std::span<const uint8_t> text, int32_t top, std::span<uint8_t> out);
// The reading page's moves: the new top line for this frame's pads (Square pages).
int32_t StepHelpTop(int32_t top, int32_t lastTop);
// Uploads of a picture file: tiles and palettes counted by its head, bounded to the
// file and the three VRAM slots. Returns the tiles uploaded.
int32_t UploadHelpPictureTiles(std::span<const uint8_t> picture);
int32_t UploadHelpPalettes(std::span<const uint8_t> picture);
void DrawHelpPictures(std::span<uint8_t> text, int32_t top);

void ResetHelpBookModule();
void ResetHelpBookState();

}  // namespace OV::Game
