/*
 * Runs the help book as two nested state machines. RunHelpBookScreen hides the room scene and the
 * HUD, waits for the menu windows, then calls RunHelpBookPages once a frame until it answers
 * nonzero, and undoes the hiding. The pages machine polls the chapter list, reads the chosen
 * chapter's two files into the top of the game heap, moves the picture file into VRAM and then
 * draws from the text file. Both share g_HelpBook, while g_HelpRemembered carries the chapter and
 * its top line from one visit to the next. The loaded text file is also working memory: the blink
 * counters advance inside it.
 */
#include "game/menu/HelpBook.h"

#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/field/ModelTextures.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuServices.h"
#include "game/screens/BattleHud.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace OV::Game {

// Each row gives the picture file's sector and bytes, then the text file's. The text follows the
// picture at 2048 bytes a sector, as in 86007 + 12288 / 2048 = 86013. The byte counts size the
// heap blocks, the reads and the later bounds checks, so they must change together with the files.
const std::array<HelpChapterFiles, kHelpChapters> kHelpChapterFiles{{
    {86007, 12288, 86013, 8192}, {86017, 6144, 86020, 4096},  {86022, 16384, 86030, 8192},
    {86034, 8192, 86038, 4096},  {86040, 2048, 86041, 2048},  {86042, 2048, 86043, 2048},
    {86044, 4096, 86046, 4096},  {86048, 4096, 86050, 4096},  {86052, 2048, 86053, 2048},
    {86054, 32768, 86070, 8192}, {86074, 2048, 86075, 8192},  {86079, 8192, 86083, 2048},
    {86084, 16384, 86092, 4096}, {86094, 2048, 86095, 8192},
}};

HelpBookTexts g_HelpBookTexts{};
HelpBookState g_HelpBook{};
HelpRemembered g_HelpRemembered{};

namespace {

using Render::PacketTag;

constexpr int32_t kVramOwner = 5, kFirstSlot = 29, kSlots = 3;
// Tile n lies at column n % 48 and row n / 48. A tile is 4 VRAM words wide, so 48 columns cover
// 192 words, which is three texture pages of 64 words and the reason for three slots.
constexpr int32_t kTilesPerRow = 48, kTileRows = 16;  // 256 lines of 16-pixel rows
constexpr int32_t kMaxTiles = kTilesPerRow * kTileRows, kMaxPalettes = 256;
// The low byte, 2, is the list number that indexes the cursor memory.
constexpr uint32_t kChapterListCode = 258;
constexpr int32_t kTextWindow = 0;

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }

// Little-endian reads that give 0 when they would cross the end of the file, so a short file
// yields zero counts and offsets.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0;
}

// The byte offset of line i's text, or 0 when it lies outside the file.
size_t LineOffset(std::span<const uint8_t> text, int32_t i) {
    const size_t at = 16 + 2 * (1 + size_t(i));
    const size_t offset = 16 + 2 * size_t(U16(text, at));
    return at + 2 <= text.size() && offset < text.size() ? offset : 0;
}

// The pointer is taken by reference and cleared, so a second call on the same buffer does nothing.
void FreeBuffer(uint8_t*& b) {
    if (b != nullptr) GameHeapFreeTop(b);
    b = nullptr;
}

void CancelSlot(void*& slot) {
    if (slot != nullptr) CancelFileLoad(static_cast<FileLoadSlot*>(slot));
    slot = nullptr;
}

// Loads are cancelled before their target buffers are freed, so that no queued read still points
// at released memory. The picture, allocated last, is freed first.
void FreeBuffers() {
    HelpBookState& h = g_HelpBook;
    CancelSlot(h.pictureSlot);
    CancelSlot(h.textSlot);
    FreeBuffer(h.picture);
    FreeBuffer(h.text);
}

// Opens the list with the remembered chapter stored as its cursor position: a row within the
// window and a scroll offset that add up to the chapter. Chapter 6 becomes 6 and 0, chapter 10
// becomes 5 and 5. The cursor memory option is switched on just for the opening call, and the
// player's own setting is put back right after it.
void OpenHelpChapterList() {
    std::array<MenuListEntry, kHelpChapters> rows{};
    std::array<uint32_t, kHelpChapters> values{};
    for (size_t i = 0; i < size_t(kHelpChapters); ++i) rows[i] = {g_HelpBookTexts.names[i], g_HelpBookTexts.descriptions[i]};
    values[kHelpChapters - 1] = kRowPalette1;
    const int32_t n = std::clamp<int32_t>(g_HelpRemembered.chapter, 0, kHelpChapters - 1);
    const uint8_t listNumber = uint8_t(kChapterListCode & 0xFF);
    g_MenuCursorMemory.pairs[listNumber] = n < 8 ? MenuCursorPair{uint8_t(n), 0} : MenuCursorPair{uint8_t(n - 5), 5};
    const uint8_t memory = g_OptionSettings.cursorMemory;
    g_OptionSettings.cursorMemory = 1;
    OpenMenuList(kHelpChapters, kChapterListCode, rows, values);
    g_OptionSettings.cursorMemory = memory;
}

// Passes the list's answer on to the caller and closes windows on the way. An answer below -1 is a
// cancel or a close, and -1 leaves the windows alone. A choice is turned from a chapter number
// into its visible row by taking off the list's scroll offset.
int32_t PollChapterList() {
    const int32_t r = PollMenuListChoice();
    if (r < -1) CloseOtherMenuWindows(5);
    else if (r >= 0) CloseMenuWindowBank(std::clamp(r - g_MenuList.top, 0, 9), g_MenuList.bank);
    return r;
}

// A gradient box: top colour to bottom colour.
void DrawHelpFrameBox(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom) {
    // A four-point shaded polygon: a colour and a corner for each point, with the command in the
    // high byte of the first colour word. When no packet can be had, the box is left out.
    if (PacketTag* p = EmitPacket(MenuEntry(2), 8)) {
        p[1] = 0x38000000u | top;
        p[2] = PackScreenXY(x, y);
        p[3] = top;
        p[4] = PackScreenXY(x + w, y);
        p[5] = bottom;
        p[6] = PackScreenXY(x, y + h);
        p[7] = bottom;
        p[8] = PackScreenXY(x + w, y + h);
    }
}

void DrawHelpLabelBox(int32_t x, int32_t y, int32_t w, int32_t h) { DrawHelpFrameBox(x, y, w, h, 0x203840, 0x081010); }

// b is the blink counter, 0 to 15. The up arrow goes from y 40 to 36 at b = 8 and then drifts back
// to 37; the down arrow mirrors it, from 184 to 188 and back to 187.
void DrawHelpScrollArrow(bool up, int32_t b) {
    const int32_t y = up ? (b <= 8 ? 40 - b / 2 : 34 + b / 4) : (b <= 8 ? 184 + b / 2 : 190 - b / 4);
    const uint16_t clut = Held(kPadSquare) ? kPaletteArrow : kPaletteCursorBlink;
    DrawMenuSprite(kMenuArtDrawMode, 152, y, up ? 0 : 16, 48, 16, 16, clut, 128, MenuEntry(kMenuLayerFront));
}

void DrawFade(bool top) {
    static constexpr uint8_t kStrength[16] = {128, 115, 121, 88, 76, 64, 53, 42, 33, 24, 17, 11, 6, 3, 1, 0};
    DrawHelpScrollArrow(top, g_HelpBook.blink);
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t y = top ? 52 + i : 187 - i;
        const uint32_t s = kStrength[i];
        const uint32_t colour = s | s << 8 | s << 16;
        for (const auto& band : {std::array<int32_t, 2>{0, 128}, std::array<int32_t, 2>{128, 256}, std::array<int32_t, 2>{256, 320}})
            EmitThreeWordPacket(MenuEntry(3), 0x62000000u | colour, PackScreenXY(band[0], y), PackScreenXY(band[1] - band[0], 1));
    }
}

// Both page numbers count from 0 and are shown from 1: a last top line of 20 gives last page 2,
// shown as 3.
void DrawPageLabels(int32_t page, int32_t lastPage) {
    DrawMenuButtonIcon(1, 8, 16, nullptr);
    DrawAsciiText("TURN    PAGE", PackScreenXY(28, 18), kTextNeutral, nullptr);
    DrawHelpLabelBox(16, 18, 96, 12);
    DrawMenuButtonIcon(2, 8, 34, nullptr);
    DrawAsciiText("MENU", PackScreenXY(28, 36), kTextNeutral, nullptr);
    DrawHelpLabelBox(16, 36, 64, 12);
    char text[16];
    DrawAsciiText("PAGE", PackScreenXY(216, 196), kTextNeutral, nullptr);
    std::snprintf(text, sizeof(text), "#%d/", page + 1);
    DrawAsciiText(text, PackScreenXY(280, 196), kTextNeutral, nullptr);
    std::snprintf(text, sizeof(text), "#%d", lastPage + 1);
    DrawAsciiText(text, PackScreenXY(304, 196), kTextNeutral, nullptr);
}

// Draws line segments, not filled shapes. Their section follows the 16-byte head and two sections
// whose sizes are the words at 0 and 4; it holds a 16-bit count and then records of 28 bytes. The
// first record that leaves the file ends the loop, as later ones lie further out.
void DrawHelpRectangles(std::span<uint8_t> text, int32_t top) {
    const size_t section = 16 + size_t(U32(text, 0)) + size_t(U32(text, 4));
    const int32_t count = U16(text, section);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = section + 2 + 28 * size_t(i);
        if (at + sizeof(HelpLineRecord) > text.size()) {
            Core::LogFormat(Core::LogLevel::Warn, "menu", "help line {} of {} outside the text file; not drawn", i, count);
            return;
        }
        HelpLineRecord r;
        std::memcpy(&r, text.data() + at, sizeof(r));
        // The blink steps before the hidden test, since a hidden record must keep counting to show
        // again. Just its 14 bytes are written back, which keeps the counters from frame to frame
        // and is why the span has to be writable.
        r.blink.Step();
        std::memcpy(text.data() + at, &r, sizeof(r.blink));
        if (r.blink.hidden != 0) continue;
        // Record positions are relative to the text area, whose origin is (13, 55), and one line
        // of scroll is 13 pixels. With top 4, a y of 100 becomes 100 + 55 - 52 = 103.
        const int32_t y1 = r.y1 + 55 - 13 * top, y2 = r.y2 + 55 - 13 * top;
        // A segment is dropped when both ends lie beyond the same edge; one that crosses an edge
        // is still emitted whole.
        if (y1 < 55 && y2 < 55) continue;
        if (y1 > 185 && y2 > 185) continue;
        const uint32_t colour = uint32_t(r.red) | uint32_t(r.green) << 8 | uint32_t(r.blue) << 16;
        EmitThreeWordPacket(MenuEntry(4), 0x40000000u | colour, PackScreenXY(r.x1 + 13, y1), PackScreenXY(r.x2 + 13, y2));
    }
}

}  // namespace

// A step lasts framesPerStep calls, with 0 counted as 1. After step 15 a nonzero repeat starts
// again at 0; otherwise step stays at 16 and the record keeps its last shown or hidden state. A
// record that is not enabled keeps the hidden value it was loaded with.
void HelpBlink::Step() {
    if (enabled == 0 || step >= 16) return;
    if (++frame >= std::max<uint16_t>(framesPerStep, 1)) {
        frame = 0;
        ++step;
        if (step >= 16 && repeat != 0) step = 0;
    }
    // A set bit shows the record and a clear bit hides it: pattern 0x00FF shows it for steps 0 to
    // 7 and hides it for 8 to 15.
    if (step < 16) hidden = ((pattern >> step) & 1) == 0 ? 1 : 0;
}

int32_t HelpLineCount(std::span<const uint8_t> text) {
    // 18 bytes are the head plus the count. The offset table must fit as well, so 30 lines need at
    // least 78 bytes; the line texts are checked one at a time in LineOffset.
    if (text.size() < 18) return 0;
    const int32_t count = U16(text, 16);
    if (18 + 2 * size_t(count) > text.size()) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "help text of {} bytes cannot hold {} lines; none shown", text.size(),
                        count);
        return 0;
    }
    return count;
}

// Integer division does the rounding: 23 lines give 32 / 10 * 10 - 10 = 20, 20 lines give 10, and
// 0 lines give -10, raised to 0.
int32_t ComputeHelpLastTop(int32_t lines) { return std::max(0, (lines + 9) / 10 * 10 - 10); }

namespace {

// Copies line i at out[n] (its codes, an operand code with its byte, up to 231), then
// 232. False when `out` has no room left for the line's end.
bool AppendHelpLine(std::span<const uint8_t> text, int32_t i, std::span<uint8_t> out, size_t& n) {
    size_t at = LineOffset(text, i);
    // A line with an unusable offset adds nothing, not even a line break, and the page goes on
    // with the next one.
    if (at == 0) return true;
    while (at < text.size() && text[at] != kTextEnd && n + 2 < out.size()) {
        // Codes above 235 carry an operand byte. Copying the pair together keeps an operand that
        // happens to equal the end code from ending the line.
        const size_t len = text[at] > 235 ? 2 : 1;
        if (at + len > text.size()) break;
        for (size_t k = 0; k < len; ++k) out[n++] = text[at + k];
        at += len;
    }
    // Two free bytes are needed, one for this line break and one for the end code that the caller
    // may still append.
    if (n + 1 >= out.size()) return false;
    out[n++] = kTextNewLine;
    return true;
}

}  // namespace

size_t BuildHelpPageText(std::span<const uint8_t> text, int32_t top, std::span<uint8_t> out) {
    static constexpr uint8_t kHead[5] = {kTextTypingCost, 0, kTextLayout, 6, kTextNewLine};
    if (out.size() < 6) return 0;
    std::memcpy(out.data(), kHead, 5);
    size_t n = 5;
    const int32_t count = HelpLineCount(text);
    const int32_t last = std::min(count, top + kHelpPageLines);
    for (int32_t i = std::max(top, 0); i < last; ++i) {
        if (!AppendHelpLine(text, i, out, n)) break;
    }
    // The final break turns into the end code, so no blank line trails the page. With no lines at
    // all, the break in the head is the one replaced and the result is five bytes. The other
    // branch ends a line that was cut when the buffer ran full.
    if (out[n - 1] == kTextNewLine) out[n - 1] = kTextEnd;
    else out[n++] = kTextEnd;
    return n;
}

// d is the current top line and a the last one. Holding Square moves by pages of ten and lands on
// multiples of ten: with a = 20, Down from 14 gives 20 and Up gives 0. Without Square the text
// moves one line at a time. Wrapping from one end to the other asks for a fresh press, so a
// repeating button stops at the end.
int32_t StepHelpTop(int32_t d, int32_t a) {
    const int32_t b = a / 10, c = d / 10;
    if (Pressed(kPadStart)) return 0;
    if (Held(kPadSquare)) {
        if (Pressed(kPadUp) && d <= 9 && a > 9) return 10 * b;
        if (Pressed(kPadDown) && c == b && a > 9) return 0;
        if (Repeated(kPadUp) && d > 9) return 10 * c - 10;
        if (Repeated(kPadDown) && c < b) return 10 * c + 10;
        return d;
    }
    if (Pressed(kPadUp) && d == 0 && a > 0) return a;
    if (Pressed(kPadDown) && d == a && a > 0) return 0;
    if (Repeated(kPadUp) && d > 0) return d - 1;
    if (Repeated(kPadDown) && d < a) return d + 1;
    return d;
}

// The file is an 8-byte head with the tile and palette counts, then 128 bytes per tile and 32 per
// palette. The size test runs in 64 bits so that huge counts cannot wrap round and pass.
int32_t UploadHelpPictureTiles(std::span<const uint8_t> p) {
    const uint32_t tiles = U32(p, 0), palettes = U32(p, 4);
    if (p.size() < 8 || tiles > uint32_t(kMaxTiles) || 8 + uint64_t(tiles) * 128 + uint64_t(palettes) * 32 > p.size()) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "help picture file of {} bytes: {} tiles, {} palettes do not fit; none shown",
                        p.size(), tiles, palettes);
        return 0;
    }
    for (uint32_t i = 0; i < tiles; ++i) {
        uint16_t words[64];
        std::memcpy(words, p.data() + 8 + 128 * size_t(i), sizeof(words));
        // Tile 50 is column 2 of row 1, so it goes to x = 832 + 8 = 840 and y = 256 + 16 = 272.
        Render::UploadVramRect({int16_t(832 + 4 * (i % kTilesPerRow)), int16_t(256 + 16 * (i / kTilesPerRow)), 4, 16}, words);
    }
    return int32_t(tiles);
}

int32_t UploadHelpPalettes(std::span<const uint8_t> p) {
    const uint32_t tiles = U32(p, 0), palettes = U32(p, 4);
    if (p.size() < 8 || tiles > uint32_t(kMaxTiles) || palettes > uint32_t(kMaxPalettes) ||
        8 + uint64_t(tiles) * 128 + uint64_t(palettes) * 32 > p.size())
        return 0;
    for (uint32_t j = 0; j < palettes; ++j) {
        uint16_t words[16];
        std::memcpy(words, p.data() + 8 + 128 * size_t(tiles) + 32 * size_t(j), sizeof(words));
        Render::UploadVramRect({int16_t(768 + (16 * j) % 256), int16_t(496 + j / 16), 16, 1}, words);
    }
    return int32_t(palettes);
}

void DrawHelpPictures(std::span<uint8_t> text, int32_t top) {
    // The GPU's drawing area is narrowed to (13, 55) through (312, 184) for the text area. bx
    // shifts it by 320 for the second draw buffer.
    const int32_t bx = g_DrawBufferIndex != 0 ? 320 : 0;
    EmitOneWordPacket(0xE3000000u | uint32_t(55 << 10 | (13 + bx)), MenuEntry(5));
    EmitOneWordPacket(0xE4000000u | uint32_t(184 << 10 | (312 + bx)), MenuEntry(5));
    DrawHelpRectangles(text, top);
    const size_t section = 16 + size_t(U32(text, 0));
    const int32_t count = U16(text, section);
    for (int32_t k = 0; k < count; ++k) {
        // Offsets are in 2-byte units from the start of the picture section. U16 gives 0 past the
        // end, so the entry can be read before the bounds test that follows.
        const size_t at = section + 2 * size_t(U16(text, section + 2 + 2 * size_t(k)));
        if (section + 4 + 2 * size_t(k) > text.size() || at + 32 > text.size()) {
            Core::LogFormat(Core::LogLevel::Warn, "menu", "help picture {} of {} outside the text file; not drawn", k, count);
            break;
        }
        HelpBlink blink;
        std::memcpy(&blink, text.data() + at, sizeof(blink));
        blink.Step();
        std::memcpy(text.data() + at, &blink, sizeof(blink));
        if (blink.hidden != 0) continue;
        const int32_t x = int16_t(U16(text, at + 16)), y = int16_t(U16(text, at + 18));
        const int32_t w = U16(text, at + 20), h = U16(text, at + 22);
        const bool fourBit = U16(text, at + 26) == 16;
        const int32_t palette = U16(text, at + 28) & 0xFF;
        // A tile is 4 words wide at either depth, so it is 16 pixels at 4 bits and 8 pixels at 8
        // bits. A 4-bit picture 40 wide takes 3 columns, the last drawn 8 wide.
        const int32_t columnWidth = fourBit ? 16 : 8;
        const int32_t columns = (w + columnWidth - 1) / columnWidth, rows = (h + 15) / 16;
        const uint16_t clut = Render::MakeClutId(768 + 16 * (palette % 16), 496 + palette / 16);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                const size_t tileAt = at + 30 + 2 * size_t(r * columns + c);
                if (tileAt + 2 > text.size()) break;
                const int32_t t = U16(text, tileAt);
                if (t >= kMaxTiles) continue;
                const int32_t sy = y + 16 * r + 55 - 13 * top;
                // A tile is at most 16 high: one starting above 39 ends above the area's first
                // line, 55, and one starting below 184 begins past its last.
                if (sy < 39 || sy > 184) continue;
                // Finds the tile where UploadHelpPictureTiles put it, 16 tiles across in each
                // texture page. Tile 70 gives 70 / 16 = 4 and 4 % 3 = 1, so page 30, column 6, row
                // 1: u = 96 at 4 bits and v = 16.
                const int32_t page = kFirstSlot + (t / 16) % 3;
                const uint32_t mode = 0xE1000000u | uint32_t(page % 16) | uint32_t(page / 16) << 4 | (fourBit ? 0u : 0x80u);
                const int32_t u = fourBit ? 16 * (t % 16) : 8 * (t % 16), v = 16 * (t / 48);
                DrawMenuSprite(mode, x + columnWidth * c + 13, sy, u, v, std::min(columnWidth, w - columnWidth * c),
                               std::min(16, h - 16 * r), clut, 128, MenuEntry(5));
            }
    }
    // Widens the drawing area back to the whole 320 x 240 buffer.
    EmitOneWordPacket(0xE3000000u | uint32_t(bx), MenuEntry(5));
    EmitOneWordPacket(0xE4000000u | uint32_t(239 << 10 | (319 + bx)), MenuEntry(5));
}

namespace {

// The loaded chapter's first frame: its text window, last top and remembered top.
void InitHelpBook() {
    // lastTop has to be known before the remembered top can be limited to it.
    HelpBookState& h = g_HelpBook;
    ConfigureMessageWindow(kTextWindow, 0, 8, 52, 25, kHelpPageLines, 8, 52);
    h.lastTop = ComputeHelpLastTop(HelpLineCount({h.text, h.textBytes}));
    h.top = std::clamp<int32_t>(g_HelpRemembered.tops[size_t(h.chapter)], 0, h.lastTop);
    h.slide = 0;
}

}  // namespace

// Returns 0 while the book is open, 1 when the list was cancelled and 2 when the menu is to close.
// Leaving a chapter with Circle or Cross leads back to state 1 and the list; Triangle goes to
// state 7 and ends the book.
int32_t RunHelpBookPages() {
    HelpBookState& h = g_HelpBook;
    switch (h.pageState) {
    case 0:
        SetMenuBackdropFade(2046, 128);
        h.pageState = 1;
        return 0;
    case 1:
        ResetMenuHelpWindow();
        OpenHelpChapterList();
        h.pageState = 2;
        return 0;
    case 2: {
        const int32_t r = PollChapterList();
        if (r == kListOpen) return 0;
        // The chapter under the cursor is remembered on a cancel or close as well as on a choice.
        g_HelpRemembered.chapter = uint16_t(std::clamp(r >= 0 ? r : GetMenuListSelection(), 0, kHelpChapters - 1));
        CloseMenuHelpWindow();
        if (r == kListClose) {
            h.pageState = 7;
            return 0;
        }
        if (r < 0) {
            h.pageState = 6;
            return 0;
        }
        FreeBuffers();
        h.chapter = g_HelpRemembered.chapter;
        const HelpChapterFiles& f = kHelpChapterFiles[size_t(h.chapter)];
        // The text is allocated first because it outlives the picture, which is freed after its
        // upload. If either block is missing, both are released and the list opens again.
        h.text = static_cast<uint8_t*>(GameHeapAllocTop(f.textBytes));
        h.picture = h.text != nullptr ? static_cast<uint8_t*>(GameHeapAllocTop(f.pictureBytes)) : nullptr;
        if (h.picture == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for help chapter {}; not opened", h.chapter);
            FreeBuffers();
            Audio::PlaySystemSfx7();
            h.pageState = 1;
            return 0;
        }
        h.textBytes = f.textBytes;
        h.pictureBytes = f.pictureBytes;
        FileLoadSlot* picture = ClaimFileLoadSlot({f.pictureSector, f.pictureBytes});
        QueueFileLoad(picture, h.picture);
        h.pictureSlot = picture;
        FileLoadSlot* text = ClaimFileLoadSlot({f.textSector, f.textBytes});
        QueueFileLoad(text, h.text);
        h.textSlot = text;
        h.pageState = 3;
        return 0;
    }
    case 3: {
        auto* slot = static_cast<FileLoadSlot*>(h.pictureSlot);
        if (slot != nullptr && slot->state != kFileLoadDone) return 0;
        if (slot != nullptr) ReleaseFileLoadSlot(slot);
        h.pictureSlot = nullptr;
        const std::span<const uint8_t> picture(h.picture, h.pictureBytes);
        // The pictures are drawn from VRAM with positions from the text file, so the picture
        // file's memory can go as soon as both uploads are done.
        UploadHelpPictureTiles(picture);
        UploadHelpPalettes(picture);
        FreeBuffer(h.picture);
        h.pageState = 4;
        return 0;
    }
    case 4: {
        auto* slot = static_cast<FileLoadSlot*>(h.textSlot);
        if (slot != nullptr && slot->state != kFileLoadDone) return 0;
        if (slot != nullptr) ReleaseFileLoadSlot(slot);
        h.textSlot = nullptr;
        InitHelpBook();
        h.pageState = 5;
        return 0;
    }
    case 5: {
        std::span<uint8_t> text(h.text, h.textBytes);
        const int32_t a = h.lastTop, before = h.top;
        int32_t leave = 0;
        if (Pressed(kPadTriangle)) leave = 7;
        else if (Pressed(kPadCircle | kPadCross)) leave = 1;
        // On a one-line scroll the label still shows the page of the old top and catches up on the
        // next frame. Paging, or reaching either end, shows the new page at once.
        int32_t shownPage = before / 10;
        if (leave == 0) {
            h.top = StepHelpTop(before, a);
            if (h.top != before) {
                Audio::PlaySystemSfx4();
                if (Held(kPadSquare) || h.top == 0 || h.top == a) shownPage = h.top / 10;
            }
        }
        DrawPageLabels(shownPage, a / 10);
        g_HelpRemembered.tops[size_t(h.chapter)] = uint16_t(h.top);
        if (leave != 0) {
            if (Pressed(kPadCircle)) Audio::PlaySystemSfx5();
            else Audio::PlaySystemSfx6();
            if (MessageWindow* w = GetMessageWindow(kTextWindow)) w->openState = 0;
            FreeBuffer(h.text);
            h.pageState = leave;
            return 0;
        }
        DrawHelpFrameBox(8, 52, 310, 136, 0x502000, 0x330500);
        h.blink = (h.blink + 1) % 16;
        if (h.top > 0) DrawFade(true);
        if (h.top < a) DrawFade(false);
        // Pictures and lines wait for eight frames after the chapter opens and first appear on the
        // ninth.
        if (h.slide < 8) ++h.slide;
        else DrawHelpPictures(text, h.top);
        if (U32(text, 8) > 0) h.linesDrawn = true;
        const size_t n = BuildHelpPageText(text, h.top, h.pageText);
        SetMessageWindowText(kTextWindow, std::span<const uint8_t>(h.pageText.data(), n));
        return 0;
    }
    case 6:
    case 7: {
        const int32_t r = h.pageState == 6 ? 1 : 2;
        // The page state stays at 6 or 7 here; RunHelpBookScreen sets it back to 0 when the book
        // is next opened.
        FreeBuffers();
        ReleaseVramSlots(kFirstSlot, kSlots, kVramOwner);
        return r;
    }
    default: h.pageState = 0; return 0;
    }
}

// Returns 1 on the frame the screen is finished, with the step byte back at 0. A step value it
// does not know starts the sequence at 3.
int32_t RunHelpBookScreen(uint8_t* step) {
    HelpBookState& h = g_HelpBook;
    switch (*step) {
    case 3:
        SetMenuBackdropDim(true);
        h.openDelay = 8;
        h.prepared = 0;
        *step = 4;
        return 0;
    case 4:
        // The preparation runs once, on the first of the delay frames. With the cursor memory
        // option off, the remembered chapter and tops are cleared at each opening.
        if (h.prepared == 0) {
            if (g_OptionSettings.cursorMemory == 0) g_HelpRemembered = {};
            ReserveVramSlots(kFirstSlot, kSlots, kVramOwner);
            h.pageState = 0;
            h.text = h.picture = nullptr;
            h.prepared = 1;
        }
        if (h.openDelay > 0) {
            --h.openDelay;
            return 0;
        }
        SetRoomSceneVisible(0);
        SetHudHidden(1);
        g_HudState.slideOffset = 0x200000;
        *step = 5;
        return 0;
    case 5:
        *step = uint8_t(*step + (AreMenuWindowsIdle() ? 1 : 0));
        return 0;
    case 6:
        h.result = RunHelpBookPages();
        if (h.result == 0) return 0;
        SetMenuBackdropFade(-4, 128);
        SetHudHidden(0);
        g_HudState.slideOffset = 0;
        SetRoomSceneVisible(1);
        SetMenuHeaderMode(0);
        CloseOtherMenuWindows(40);
        *step = 7;
        return 0;
    case 7:
        SetMenuBackdropDim(false);
        *step = 8;
        return 0;
    case 8:
        // Waits for the backdrop fade started at step 6 to reach 0 before the menu windows return.
        // A result of 2 also hands the menu over to its state 10.
        if (g_MenuDraw.backdropLevel != 0) return 0;
        if (h.result == 2) g_MenuDrive.state = 10;
        g_MenuWindowDraw.hidden = false;
        *step = 0;
        return 1;
    default: *step = 3; return 0;
    }
}

// Clears just the screen's progress; the remembered chapter, the texts and the page state stay.
void ResetHelpBookModule() {
    g_HelpBook.openDelay = 0;
    g_HelpBook.prepared = 0;
    g_HelpBook.result = 0;
}

// Overwrites the pointers without freeing buffers or cancelling loads, so a loaded chapter has to
// be released before this runs.
void ResetHelpBookState() {
    g_HelpBook = {};
    g_HelpRemembered = {};
    g_HelpBookTexts = {};
}

}  // namespace OV::Game
