/*
 * Turns one block of disc data into VRAM images, palette colours and the menu system's data.
 * LoadCommonBattleData reads eight 32-bit offsets from the block's head: those at 0, 4, 12, 16, 20
 * and 24 lead to TIM images, the one at 8 to colours and the one at 28 to the menu block. A
 * refused part is logged and passed over, so the parts after it still load. The block is given
 * back before the function returns.
 */
#include "game/menu/CommonBattleData.h"

#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/field/PaletteFades.h"
#include "game/field/TimImage.h"
#include "game/menu/MenuDrive.h"
#include "render/gpu/Packets.h"

#include <cstring>

namespace OV::Game {

namespace {

uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Uploads a TIM image of the common battle data (at its own place, or at x, y when
// given), clipped to VRAM. False (logged) when the image is refused.
bool UploadCommonImage(const uint8_t* data, uint32_t offset, int32_t x = -1, int32_t y = -1) {
    constexpr int32_t kVramWidth = 1024, kVramHeight = 512;
    TimImage tim;
    if (offset >= kCommonBattleDataBytes || (offset & 3) != 0 ||
        !ReadTimImage(data + offset, kCommonBattleDataBytes - offset, &tim, "common battle data")) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "common battle data: image at {} refused", offset);
        return false;
    }
    if (tim.clut) {
        const TimRect& c = tim.clutRect;
        // Palette rows go up one by one, so a row above or below VRAM is left out while the others
        // still land; a row too wide for VRAM is left out whole, not cut.
        for (int32_t row = 0; row < c.height; ++row)
            if (c.y + row >= 0 && c.y + row < kVramHeight && c.x >= 0 && c.x + c.width <= kVramWidth)
                Render::UploadVramRect({c.x, static_cast<int16_t>(c.y + row), c.width, 1},
                                       tim.clut + size_t(row) * c.width);
    }
    if (!tim.pixels) return true;
    const TimRect& r = tim.imageRect;
    const int32_t left = x < 0 ? r.x : x, top = y < 0 ? r.y : y;
    for (int32_t row = 0; row < r.height; ++row) {
        if (top + row < 0 || top + row >= kVramHeight || left < 0 || left + r.width > kVramWidth) continue;
        Render::UploadVramRect({static_cast<int16_t>(left), static_cast<int16_t>(top + row), r.width, 1},
                               tim.pixels + size_t(row) * r.width);
    }
    return true;
}

}  // namespace

void LoadCommonBattleData() {
    auto* data = static_cast<uint8_t*>(GameHeapAllocTop(kCommonBattleDataBytes));
    if (data == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "no heap block for the common battle data");
        return;
    }
    // A failed read ends the game with its message (FileLoad).
    if (ReadDiscSync(kCommonBattleDataSector, static_cast<int32_t>(kCommonBattleDataBytes), data)) {
        for (uint32_t at : {0u, 4u, 12u, 16u, 20u}) UploadCommonImage(data, ReadU32(data + at));
        const uint32_t colours = ReadU32(data + 8);
        // Fifteen colours of two bytes take 30 bytes, so the last offset accepted is 188416 - 30 =
        // 188386. Subtracting from the constant, not adding to the offset, keeps a huge offset
        // from wrapping past the check.
        if (colours <= kCommonBattleDataBytes - 30 && (colours & 1) == 0)
            SetPaletteColours(reinterpret_cast<const uint16_t*>(data + colours), 15, 0, 15);
        else
            Core::LogFormat(Core::LogLevel::Error, "actors", "common battle data: colours at {} refused", colours);
        UploadCommonImage(data, ReadU32(data + 24), 768, 240);
        const uint32_t menu = ReadU32(data + 28);
        // The menu images are 16-bit words: an odd offset would misalign every one of them.
        if (menu < kCommonBattleDataBytes && (menu & 1) == 0)
            ResetMenuSystem(data + menu, kCommonBattleDataBytes - menu);
        else
            Core::LogFormat(Core::LogLevel::Error, "actors", "common battle data: menu block at {} refused", menu);
    }
    GameHeapFreeTop(data);
}

}  // namespace OV::Game
