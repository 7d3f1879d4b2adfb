#pragma once
// The small drawing routines the menu screens (and the pages and windows drawn like
// them) share: the menu's own ordering table (linked into the frame's front entry once
// a frame), the backdrop picture's fade, the header strip, the help line in message
// window 7, cursors, markers, icons, numbers, shading lines and the page hint.

#include "render/gpu/Packets.h"
#include "render/gte/GeometryTypes.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

// Entries of the menu's ordering table, drawn from entry 0 (behind) to 33 (in front).
inline constexpr int32_t kMenuTableEntries = 34;
inline constexpr int32_t kMenuLayerRows = 8;     // windows 0..31: shadow, bar, text
inline constexpr int32_t kMenuLayerPopups = 16;  // windows 32..39
inline constexpr int32_t kMenuLayerFront = 30;   // cursors, markers, labels
inline constexpr int32_t kMenuShadowOffset = 0, kMenuBarOffset = 1, kMenuTextOffset = 2;

// The entry of the current menu table (clamped to 0..33).
Render::PacketTag* MenuEntry(int32_t index);
// Links this frame's menu table in front of the frame's front entry and starts the next.
void LinkMenuOrderingTable();

// Sprite palettes of the menu art (row 223).
inline constexpr uint16_t kPaletteCursor = 0x37F8, kPaletteCursorBlink = 0x37FA, kPaletteArrow = 0x37F9,
                          kPaletteMarker = 0x37FB, kPaletteIconLow = 0x37FE, kPaletteIconHigh = 0x37FD,
                          kPaletteHeader = 0x37F5;
// The menu art's texture page (896, 0), 4-bit; the marker's second page (960, 0).
inline constexpr uint32_t kMenuArtDrawMode = 0xE100000Eu, kMenuArtDrawModeHigh = 0xE100000Fu;

// A 16 x 16 (or size) sprite of the menu art with its own draw mode.
Render::PacketTag* DrawMenuSprite(uint32_t drawMode, int32_t x, int32_t y, int32_t u, int32_t v, int32_t w,
                                  int32_t h, uint16_t clut, int32_t brightness, Render::PacketTag* entry);

struct MenuDrawState {
    bool backdropOn = false;
    int32_t backdropLevel = 0;
    int32_t backdropDepth = -4;
    int32_t backdropBrightness = 128;
    bool layerFlag = false;
    int32_t headerWanted = 0, headerShown = 0, headerOffset = 0;
    bool headerStripShown = false;
    int32_t headerSlide = 8;
    struct HeaderEntry {
        std::array<char, 15> text{};
        int32_t shift = 0, x = 0;
    };
    std::array<HeaderEntry, 2> headerEntries{};
    bool cursorBlink = false;
    int32_t listPulse = 0, itemPulse = 0;
    int32_t pageHintCounter = 11;
    std::array<uint8_t, 96> helpText{};
    bool helpShown = false;
    int32_t helpStyle = 0;
};
extern MenuDrawState g_MenuDraw;

void ResetMenuDrawState();

// The help line: message window 7.
void ShowMenuHelpText(std::span<const uint8_t> text);
// Style 1 (a reason) or 2 (a description) of the help line, keeping its text.
void SetMenuHelpStyle(int32_t style);
void UpdateMenuHelpStyle(int32_t row, int32_t step);
void CloseMenuHelpWindow();
void ResetMenuHelpWindow();

// The hand cursor at the packed position; returns (slot + 1) mod 16.
int32_t DrawMenuCursor(int32_t slot, uint32_t position);
void DrawMenuMarker(int32_t kind, int32_t x, int32_t y, Render::PacketTag* entry);
int32_t DrawMenuNumber(int32_t value, int32_t x, int32_t y, Render::PacketTag* entry);
void DrawMenuNumberCompared(int32_t value, uint32_t position, int32_t reference, Render::PacketTag* entry);
void DrawMenuNumberPlain(int32_t value, uint32_t position, Render::PacketTag* entry);
void DrawMenuIcon(uint32_t code, int32_t x, int32_t y);
void DrawMenuIconStrip(int32_t direction, uint32_t position, uint32_t texture, Render::PacketTag* entry);
void DrawMenuShadeLines(int32_t x, int32_t y, int32_t length, int32_t count);
void DrawPageHint(bool labelled);

void SetMenuHeaderMode(int32_t mode);
void SetMenuHeaderText(int32_t entry, const char* text, int32_t x, int32_t shift);
void HideMenuHeaderText();
void DrawMenuHeader();
void SetMenuBackdropDim(bool on);
void SetMenuBackdropLayer(int32_t depthOffset, int32_t brightness);
void DrawMenuBackdropDim(int32_t level);
void MenuNoOp();
// Rotations (4096 = 1.0) about x by the angle and about y by minus the angle.
void MakeMenuRotationX(Render::Matrix4096& matrix, int32_t angle);
void MakeMenuRotationY(Render::Matrix4096& matrix, int32_t angle);

void ResetMenuFrameState();

}  // namespace OV::Game
