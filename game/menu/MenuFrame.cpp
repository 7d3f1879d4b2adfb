#include "game/menu/MenuFrame.h"

#include "core/Log.h"
#include "game/field/ViewContext.h"
#include "game/menu/MenuModuleData.h"
#include "game/menu/MenuText.h"
#include "game/menu/MenuWindows.h"
#include "game/screens/GameText.h"
#include "game/screens/HudPrimitives.h"
#include "game/screens/MessageWindows.h"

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

void LinkMenuOrderingTable() {
    if (!g_MenuTableReady) ClearMenuTable();
    auto& table = g_MenuTables[size_t(g_MenuTableIndex)];
    if (g_ViewContext.frontEntry != nullptr)
        Render::LinkPacketRun(g_ViewContext.frontEntry, table.data(), table.data() + kMenuTableEntries - 1);
    g_MenuTableIndex = (g_MenuTableIndex + 1) % kMenuTableCount;
    ClearMenuTable();
}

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

void ResetMenuDrawState() {
    g_MenuDraw = MenuDrawState{};
}

void ShowMenuHelpText(std::span<const uint8_t> text) {
    std::array<uint8_t, 96> copy;
    copy.fill(kTextEnd);
    std::copy_n(text.begin(), std::min(text.size(), copy.size()), copy.begin());
    // Shown again each frame: an unchanged text keeps typing where it is.
    const MessageWindow* window = GetMessageWindow(kHelpWindow);
    if (g_MenuDraw.helpShown && copy == g_MenuDraw.helpText && window != nullptr &&
        window->text >= g_MenuDraw.helpText.data() && window->text < g_MenuDraw.helpText.data() + copy.size())
        return;
    g_MenuDraw.helpText = copy;
    g_MenuDraw.helpShown = true;
    g_MenuDraw.helpStyle = 0x20;
    if (MessageWindow* w = GetMessageWindow(kHelpWindow)) w->flags = (w->flags & ~(0x3Fu << 24)) | (0x20u << 24);
    SetMessageWindowText(kHelpWindow, std::span<const uint8_t>(g_MenuDraw.helpText));
}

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

void ResetMenuFrameState() {
    g_MenuDraw = MenuDrawState{};
    g_MenuModuleTables = MenuModuleTables{};
    g_MenuTables = {};
    g_MenuTableIndex = 0;
    g_MenuTableReady = false;
}

}  // namespace OV::Game
