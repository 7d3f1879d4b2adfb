#include "game/ui/DrawingServices.h"

#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuText.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <array>

namespace OV::Game {

namespace {

Render::ScreenRect Rect(uint32_t position, uint32_t size) {
    return {int16_t(position & 0xFFFF), int16_t(position >> 16), int16_t(size & 0xFFFF), int16_t(size >> 16)};
}

std::array<Render::PacketTag, 6> g_SaveSpritePacket{};

}  // namespace

void UploadImageToVram(uint32_t position, const uint16_t* pixels, uint32_t size) {
    const Render::ScreenRect rect = Rect(position, size);
    if (pixels == nullptr || rect.width <= 0 || rect.height <= 0) return;
    Render::UploadVramRect(rect, pixels);
}

void ReadImageFromVram(uint32_t position, uint16_t* buffer, uint32_t size) {
    const Render::ScreenRect rect = Rect(position, size);
    if (buffer == nullptr || rect.width <= 0 || rect.height <= 0) return;
    Render::DownloadVramRect(rect, buffer);
}

void DrawSaveSprite(uint32_t position, uint32_t texture, uint32_t size, uint32_t mode) {
    auto& p = g_SaveSpritePacket;
    // The upper half darkens from the neutral 128 (a negative amount brightens).
    const int32_t level = std::clamp(128 - (int32_t(mode) >> 16), 0, 255);
    p[0] = Render::WithLength(Render::kEndOfChain, 5);
    p[1] = 0xE1000000u | (mode & 0x9FF);
    p[2] = 0x64000000u | uint32_t(level) * 0x010101u;
    p[3] = position;
    p[4] = texture;
    p[5] = size;
    Render::DrawPacket(p.data());
}

uint32_t BlendColorEighths(uint32_t a, uint32_t b, int32_t t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
        out |= (uint32_t((ca * (8 - t) + cb * t) >> 3) & 0xFF) << shift;
    }
    return out;
}

void ShowQuantityWindow(int32_t amount, int32_t total, int32_t digit, bool open) {
    amount = std::clamp(amount, 0, 999);
    total = std::clamp(total, 0, 999);
    const uint8_t text[] = {kTextPenMove, 48, uint8_t(amount / 100), uint8_t(amount / 10 % 10), uint8_t(amount % 10),
                            kTextSlash, uint8_t(total / 100), uint8_t(total / 10 % 10), uint8_t(total % 10), kTextEnd};
    MenuWindow* w = open ? SetupMenuWindow(34, -126, 130, 126, 0, text) : GetMenuWindow(34);
    if (w == nullptr) return;
    if (open) {
        w->state = kWindowSlideX;
        w->targetX = 0;
        return;
    }
    CopyMenuWindowText(*w, text);
    const int32_t x = w->x + 66 - 6 * std::clamp(digit, 0, 2);
    EmitThreeWordPacket(MenuEntry(kMenuLayerFront), 0x40000000u | 0x808080u, PackScreenXY(x, w->y + 13),
                                PackScreenXY(x + 5, w->y + 13));
}

void CloseMenuWindowsExcept8() { CloseOtherMenuWindows(8); }
bool MenuWindowsIdleWrapper() { return AreMenuWindowsIdle(); }

int32_t DrawMenuRowCursor(int32_t slot, int32_t row) {
    return DrawMenuCursor(slot, PackScreenXY(180, 10 + 16 * row));
}

}  // namespace OV::Game
