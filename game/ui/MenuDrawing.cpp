/*
 * Draws the small pieces of the menu screens as GPU packets in the menu's own ordering table.
 * Drawing calls pick a layer through MenuEntry, and LinkMenuOrderingTable then hands the table to
 * the frame and starts the next one, so it has to run after the frame's menu drawing. The backdrop
 * goes straight into the frame's current table instead. g_MenuDraw carries what lasts between
 * frames, such as the help text, the header slide and the page hint counter, while
 * g_MenuModuleTables supplies brightness pulses and slide offsets.
 */
#include "game/ui/MenuDrawing.h"

#include "core/Log.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

MenuDrawState g_MenuDraw{};
MenuModuleTables g_MenuModuleTables{};

namespace {

// The frame's table is drawn while the next frame is built: three tables in turn.
constexpr int32_t kMenuTableCount = 3;
std::array<std::array<PacketTag, kMenuTableEntries>, kMenuTableCount> g_MenuTables{};
int32_t g_MenuTableIndex = 0;
// False until the first clear: a table of zeros is not yet a linked list, so MenuEntry and
// LinkMenuOrderingTable check this before using it.
bool g_MenuTableReady = false;

void ClearMenuTable() {
    Render::ClearOrderingTable(g_MenuTables[size_t(g_MenuTableIndex)].data(), kMenuTableEntries);
    g_MenuTableReady = true;
}

}  // namespace

PacketTag* MenuEntry(int32_t index) {
    if (!g_MenuTableReady) ClearMenuTable();
    return g_MenuTables[size_t(g_MenuTableIndex)].data() + std::clamp(index, 0, kMenuTableEntries - 1);
}

// With no front entry the frame's menu packets are dropped, but the tables still rotate. The next
// table is cleared at once, so no link to an old packet stays in it.
void LinkMenuOrderingTable() {
    if (!g_MenuTableReady) ClearMenuTable();
    auto& table = g_MenuTables[size_t(g_MenuTableIndex)];
    if (g_ViewContext.frontEntry != nullptr)
        Render::LinkPacketRun(g_ViewContext.frontEntry, table.data(), table.data() + kMenuTableEntries - 1);
    g_MenuTableIndex = (g_MenuTableIndex + 1) % kMenuTableCount;
    ClearMenuTable();
}

// The draw mode word travels in the same packet, so the sprite does not depend on the texture page
// a neighbour has set. Brightness goes into all three colour channels, and 128 shows the texture
// unchanged. A null entry means the front layer.
PacketTag* DrawMenuSprite(uint32_t drawMode, int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                          uint16_t clut, int32_t brightness, PacketTag* entry) {
    if (entry == nullptr) entry = MenuEntry(kMenuLayerFront);
    PacketTag* p = EmitPacket(entry, 5);
    if (p == nullptr) return nullptr;
    p[1] = drawMode;
    p[2] = 0x64000000u | uint32_t(std::clamp(brightness, 0, 255)) * 0x010101u;
    p[3] = PackScreenXY(x, y);
    p[4] = (uint32_t(clut) << 16) | (uint32_t(v & 0xFF) << 8) | uint32_t(u & 0xFF);
    p[5] = PackScreenXY(w, h);
    return p;
}

// The help window may still point into helpText, so the bytes go back into the same storage and
// that pointer stays valid. The help style is not kept and returns to 0.
void ResetMenuDrawState() {
    // The help text stays with its window.
    const auto help = g_MenuDraw.helpText;
    const bool shown = g_MenuDraw.helpShown;
    g_MenuDraw = MenuDrawState{};
    g_MenuDraw.helpText = help;
    g_MenuDraw.helpShown = shown;
}

// Keeps its own copy because the caller's text may not last: a menu list frees its rows when it
// ends. Filling the rest with end codes lets whole arrays be compared.
void ShowMenuHelpText(std::span<const uint8_t> text) {
    std::array<uint8_t, 96> copy;
    copy.fill(kTextEnd);
    std::copy_n(text.begin(), std::min(text.size(), copy.size()), copy.begin());
    // Shown again each frame: an unchanged text keeps typing where it is.
    const MessageWindow* window = GetMessageWindow(kHelpWindow);
    // The pointer test notices when the window has been given another text since; the help text is
    // then set again although it has not changed.
    if (g_MenuDraw.helpShown && copy == g_MenuDraw.helpText && window != nullptr &&
        window->text >= g_MenuDraw.helpText.data() && window->text < g_MenuDraw.helpText.data() + copy.size())
        return;
    g_MenuDraw.helpText = copy;
    g_MenuDraw.helpShown = true;
    g_MenuDraw.helpStyle = 0x20;
    if (MessageWindow* w = GetMessageWindow(kHelpWindow)) w->flags = (w->flags & ~(0x3Fu << 24)) | (0x20u << 24);
    SetMessageWindowText(kHelpWindow, std::span<const uint8_t>(g_MenuDraw.helpText));
}

// The caller keeps the returned slot and passes it in next time, which walks through the 16
// brightness steps. A blink lasts for one call: it uses slot 0 and its own palette, then the flag
// is cleared and the pulse goes on from 1.
int32_t DrawMenuCursor(int32_t slot, uint32_t position) {
    const bool blink = g_MenuDraw.cursorBlink;
    if (blink) slot = 0;
    slot &= 15;
    DrawMenuSprite(kMenuArtDrawMode, int16_t(position & 0xFFFF), int16_t(position >> 16), 32, 48, 16, 16,
                   blink ? kPaletteCursorBlink : kPaletteCursor, g_MenuModuleTables.cursorPulse[size_t(slot)],
                   MenuEntry(kMenuLayerFront));
    g_MenuDraw.cursorBlink = false;
    return (slot + 1) % 16;
}

void SetMenuHelpStyle(int32_t style) {
    g_MenuDraw.helpStyle = style;
    ConfigureHelpWindow(style);
}

void CloseMenuHelpWindow() {
    g_MenuDraw.helpShown = false;
    CloseMessageWindow(kHelpWindow);
}

void SetMenuHeaderMode(int32_t mode) { g_MenuDraw.headerWanted = std::clamp(mode, 0, 6); }

// Does nothing until step reaches 16. A row with bit 0 set in its value gets style 1 even with the
// information option off, but then only while neither up nor down is held. Other rows get style 2,
// or no help window when the option is off.
void UpdateMenuHelpStyle(int32_t row, int32_t step) {
    if (step < 16 || g_MenuWindowBlock == nullptr || row < 0 || row >= kMenuRowValueCount) return;
    const bool information = g_OptionSettings.information != 0;
    if ((g_MenuWindowBlock->rowValues[size_t(row)] & 1) != 0) {
        if (information || (g_Pads.held & (kPadUp | kPadDown)) == 0) SetMenuHelpStyle(1);
    } else if (information) {
        SetMenuHelpStyle(2);
    } else {
        CloseMenuHelpWindow();
    }
}

void ResetMenuHelpWindow() {
    if (g_OptionSettings.information != 0)
        SetMenuHelpStyle(2);
    else
        CloseMenuHelpWindow();
}

// Bits 0..1 of kind pick a 16 pixel column and bit 2 picks the page, so kind 6 is column 2 of the
// high page.
void DrawMenuMarker(int32_t kind, int32_t x, int32_t y, PacketTag* entry) {
    DrawMenuSprite((kind & 4) != 0 ? kMenuArtDrawModeHigh : kMenuArtDrawMode, x, y, 16 * (kind & 3), 128, 16, 16,
                   kPaletteMarker, 128, entry);
}

namespace {

int32_t DrawDigits(int32_t value, int32_t x, int32_t y, uint32_t colour, PacketTag* entry, int32_t minusOffset) {
    // Negating as an unsigned number also gives the right magnitude for the smallest int32_t.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    char digit[2] = {0, 0};
    do {
        digit[0] = char('0' + magnitude % 10);
        DrawAsciiText(digit, PackScreenXY(x, y), colour, entry);
        magnitude /= 10;
        x -= 8;
    } while (magnitude != 0);
    // x is already one digit past the leftmost one. For -42 at x = 100 with offset -7 the digits
    // sit at 100 and 92, x is 84 and the minus lands at 85; the returned 84 leaves the sign out of
    // account.
    if (value < 0) DrawAsciiText("-", PackScreenXY(x + 8 + minusOffset, y), colour, entry);
    return x;
}

}  // namespace

int32_t DrawMenuNumber(int32_t value, int32_t x, int32_t y, PacketTag* entry) {
    return DrawDigits(value, x, y, kTextNeutral, entry, -7);
}

void DrawMenuNumberCompared(int32_t value, uint32_t position, int32_t reference, PacketTag* entry) {
    const uint32_t colour = value < reference ? kTextWorse : value > reference ? kTextBetter : kTextNeutral;
    DrawDigits(value, int16_t(position & 0xFFFF), int16_t(position >> 16), colour, entry, -7);
}

void DrawMenuNumberPlain(int32_t value, uint32_t position, PacketTag* entry) {
    DrawDigits(value, int16_t(position & 0xFFFF), int16_t(position >> 16), kTextNeutral, entry, 1);
}

// Draws the icon as sixteen sprites one pixel high, so that each row can have its own brightness
// from 8 to 128. A direction of 0 or more brightens downwards, a negative one darkens. Only the v
// byte of the texture word changes from row to row.
void DrawMenuIconStrip(int32_t direction, uint32_t position, uint32_t texture, PacketTag* entry) {
    if (entry == nullptr) entry = MenuEntry(kMenuLayerFront);
    const int32_t x = int16_t(position & 0xFFFF), y = int16_t(position >> 16);
    for (int32_t row = 0; row < 16; ++row) {
        const int32_t brightness = 8 * (direction >= 0 ? row + 1 : 16 - row);
        if (PacketTag* p = EmitPacket(entry, 5)) {
            p[1] = kMenuArtDrawMode;
            p[2] = 0x66000000u | uint32_t(brightness) * 0x010101u;
            p[3] = PackScreenXY(x, y + row);
            p[4] = (texture & 0xFFFF00FFu) | (((texture >> 8) + uint32_t(row)) & 0xFF) << 8;
            p[5] = PackScreenXY(16, 1);
        }
    }
}

// Bits 0..7 hold the icon number, and 0 draws nothing. Bit 8 selects brightness 128 instead of 64.
// A value from bit 16 up selects the strip form, where bit 8 has no effect and 2 stands for
// direction -1: code 0x20005 is icon 5 darkening downwards.
void DrawMenuIcon(uint32_t code, int32_t x, int32_t y) {
    const int32_t icon = int32_t(code & 0xFF);
    if (icon < 1 || icon > kMenuIconCount) return;
    const bool high = icon >= 24;
    const uint16_t uv = kMenuIconTable[size_t(icon - 1)];
    const uint16_t clut = high ? kPaletteIconHigh : kPaletteIconLow;
    if (high) x -= 12;
    if (code > 0xFFFF) {
        const int32_t direction = (code >> 16) == 2 ? -1 : int32_t(code >> 16);
        DrawMenuIconStrip(direction, PackScreenXY(x, y), uint32_t(clut) << 16 | uv, nullptr);
        return;
    }
    DrawMenuSprite(kMenuArtDrawMode, x, y, uv & 0xFF, uv >> 8, 16, 16, clut, (code & 0x100) != 0 ? 128 : 64, nullptr);
}

void DrawMenuShadeLines(int32_t x, int32_t y, int32_t length, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (PacketTag* p = EmitPacket(MenuEntry(kMenuLayerRows), 4)) {
            p[1] = 0x50000000u | 0x203840u;
            p[2] = PackScreenXY(x, y + i);
            p[3] = 0x081010u;
            // Each line ends one pixel earlier than the line above, which slants the right edge.
            p[4] = PackScreenXY(x + length - i, y + i);
        }
}

void DrawPageHint(bool labelled) {
    MenuDrawState& d = g_MenuDraw;
    // The counter rests at 11. Only the running flag takes it from there back to 0, but a run that
    // has begun reaches 11 without it. On the way the arrows move outwards by 0, 1 and 2 pixels,
    // at counts 0..3, 4..7 and 8..10.
    if (d.pageHintCounter < 11 || g_MenuModuleTables.pageHintRunning != 0) d.pageHintCounter = (d.pageHintCounter + 1) % 12;
    if (d.pageHintCounter > 11) d.pageHintCounter = 11;
    const bool idle = d.pageHintCounter >= 11;
    const int32_t bob = idle ? 0 : d.pageHintCounter / 4;
    const uint16_t clut = idle ? kPaletteArrow : kPaletteCursor;
    if (labelled) {
        const uint32_t colour = idle ? kTextDim : kTextNeutral;
        DrawAsciiText("L", PackScreenXY(210, 8), colour, nullptr);
        DrawAsciiText("1", PackScreenXY(216, 8), colour, nullptr);
        DrawAsciiText("R", PackScreenXY(282, 8), colour, nullptr);
        DrawAsciiText("1", PackScreenXY(288, 8), colour, nullptr);
        DrawMenuSprite(kMenuArtDrawMode, 200 - bob, 5, 0, 48, 16, 16, clut, 128, nullptr);
        DrawMenuSprite(kMenuArtDrawMode, 292 + bob, 6, 16, 48, 16, 16, clut, 128, nullptr);
    } else {
        DrawMenuSprite(kMenuArtDrawMode, 16 - bob, 16, 0, 48, 16, 16, clut, 128, nullptr);
        DrawMenuSprite(kMenuArtDrawMode, 162 + bob, 17, 16, 48, 16, 16, clut, 128, nullptr);
    }
}

// At most 14 characters are copied into the cleared array, so the text always ends in a zero. A
// null text blanks the entry, which DrawMenuHeader then skips, but the strip is still shown.
void SetMenuHeaderText(int32_t entry, const char* text, int32_t x, int32_t shift) {
    if (entry < 0 || entry > 1) return;
    MenuDrawState::HeaderEntry& e = g_MenuDraw.headerEntries[size_t(entry)];
    e.text.fill(0);
    for (size_t i = 0; text != nullptr && i < 14 && text[i] != '\0'; ++i) e.text[i] = text[i];
    e.x = x;
    e.shift = shift;
    g_MenuDraw.headerStripShown = true;
}

void HideMenuHeaderText() { g_MenuDraw.headerStripShown = false; }

void DrawMenuHeader() {
    MenuDrawState& d = g_MenuDraw;
    // headerSlide is 0 when the strip is fully in and 8 when it is gone. Showing counts down by
    // one per call. Hiding a strip that is fully in jumps to 5, so it is drawn at 5, 6 and 7 and
    // then disappears.
    if (d.headerStripShown) {
        if (d.headerSlide > 0) --d.headerSlide;
    } else {
        d.headerSlide = d.headerSlide < 5 ? 5 : d.headerSlide + 1;
        if (d.headerSlide > 7) {
            d.headerSlide = 8;
            return;
        }
    }
    const int32_t offset = g_MenuModuleTables.slideSteps[size_t(std::clamp(d.headerSlide + 1, 0, 16))];
    PacketTag* entry = MenuEntry(kMenuLayerFront);
    for (const MenuDrawState::HeaderEntry& e : d.headerEntries) {
        if (e.text[0] == 0) continue;
        DrawAsciiText(e.text.data(), PackScreenXY(e.x - offset + e.shift, 160), kTextNeutral, entry);
    }
    if (PacketTag* p = EmitPacket(MenuEntry(kMenuLayerRows + kMenuBarOffset), 10)) {
        const int32_t x = -offset;
        p[1] = 0xE1000200u;
        p[2] = 0x38000000u | 0x200808u;
        p[3] = PackScreenXY(x, 160);
        p[4] = 0x663040u;
        p[5] = PackScreenXY(x + 80, 160);
        p[6] = 0x200808u;
        p[7] = PackScreenXY(x, 171);
        p[8] = 0x663040u;
        p[9] = PackScreenXY(x + 80, 171);
        p[10] = 0xE1000000u;
    }
    if (PacketTag* p = EmitPacket(MenuEntry(kMenuLayerRows + kMenuShadowOffset), 3)) {
        p[1] = 0x60000000u;
        p[2] = PackScreenXY(-offset, 162);
        p[3] = PackScreenXY(82, 11);
    }
}

// Turning the dim on also restores the default depth and brightness, so another layer has to be
// set after this call.
void SetMenuBackdropDim(bool on) {
    if (on) SetMenuBackdropLayer(-4, 128);
    g_MenuDraw.backdropOn = on;
}

void SetMenuBackdropLayer(int32_t depthOffset, int32_t brightness) {
    g_MenuDraw.backdropDepth = depthOffset;
    g_MenuDraw.backdropBrightness = brightness;
    g_MenuDraw.layerFlag = depthOffset > 0;
}

void DrawMenuBackdropDim(int32_t level) {
    if (g_ViewContext.overlayEntry == nullptr || g_CurrentOrderingTable == nullptr) return;
    const int32_t index = std::clamp(kOverlayEntry + g_MenuDraw.backdropDepth, 0, kOrderingTableEntries - 1);
    PacketTag* entry = g_CurrentOrderingTable->data() + index;
    // Below 16 the two images share a brightness of 128: level 4 gives the backdrop 32 and the
    // display image 96. At 16 the backdrop is drawn alone, opaque and at its set brightness.
    level = std::clamp(level, 0, 16);
    const bool full = level >= 16;
    const int32_t brightness = full ? g_MenuDraw.backdropBrightness : 8 * level;
    const int32_t odd = g_DrawBufferIndex & 1;
    const auto sprite = [&](uint32_t mode, int32_t x, int32_t width, uint32_t uv, bool semi, int32_t shade) {
        if (PacketTag* p = EmitPacket(entry, 5)) {
            p[1] = mode;
            p[2] = (semi ? 0x66000000u : 0x64000000u) | uint32_t(std::clamp(shade, 0, 255)) * 0x010101u;
            p[3] = PackScreenXY(x, 0);
            p[4] = uv;
            p[5] = PackScreenXY(width, 240);
        }
    };
    // The display image drawn again over a part-faded picture: a cross-fade with the scene.
    if (!full) {
        // A sprite's u has eight bits, so the 320 pixel width is split into parts of 256 and 64
        // with a page each.
        sprite(odd != 0 ? 0xE1000125u : 0xE1000120u, 0, 256, 0, false, 128 - 8 * level);
        sprite(odd != 0 ? 0xE1000129u : 0xE1000124u, 256, 64, 0, false, 128 - 8 * level);
    }
    sprite(0xE10000BAu, 0, 256, 0x38F00000u, !full, brightness);
    sprite(0xE10000BCu, 256, 64, 0x38F00000u, !full, brightness);
}

void MenuNoOp() {}

// Sine and cosine lie within -4096..4096 and so fit 16 bits. A quarter turn, angle 1024, gives
// m[5] = -4096 and m[7] = 4096.
void MakeMenuRotationX(Render::Matrix4096& matrix, int32_t angle) {
    const int16_t c = int16_t(Render::CosineFixed(angle)), s = int16_t(Render::SineFixed(angle));
    matrix = Render::Matrix4096{};
    matrix.m[0] = 4096;
    matrix.m[4] = c, matrix.m[5] = int16_t(-s);
    matrix.m[7] = s, matrix.m[8] = c;
}

void MakeMenuRotationY(Render::Matrix4096& matrix, int32_t angle) {
    const int16_t c = int16_t(Render::CosineFixed(-angle)), s = int16_t(Render::SineFixed(-angle));
    matrix = Render::Matrix4096{};
    matrix.m[0] = c, matrix.m[2] = s;
    matrix.m[4] = 4096;
    matrix.m[6] = int16_t(-s), matrix.m[8] = c;
}

// Unlike ResetMenuDrawState this drops the help text as well. With the ready flag down, the next
// MenuEntry links up the zeroed table before anything is drawn into it.
void ResetMenuFrameState() {
    g_MenuDraw = MenuDrawState{};
    g_MenuModuleTables = MenuModuleTables{};
    g_MenuTables = {};
    g_MenuTableIndex = 0;
    g_MenuTableReady = false;
}

}  // namespace OV::Game
