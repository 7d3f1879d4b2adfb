#pragma once
// Tables the menu reads from the main menu module. They are native records of the
// menu's module data: nothing places them inside the module, so nothing fills them
// when a module is read; the game's data installer (and tests) fill them directly.
// Every reader bounds its index against these fixed sizes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr size_t kMenuTextTableEntries = 24;  // 0..9 main-menu rows, 12..21 restriction reasons
inline constexpr int32_t kMenuReasonTextFirst = 12;
inline constexpr size_t kMenuLabelCount = 25;        // row value codes 103..127
inline constexpr size_t kMenuBackdropTableWords = 6016;
inline constexpr size_t kMenuBackdropBytes = 46080;  // 320 x 240 8-bit pixels, as 96 x 240 VRAM words
inline constexpr size_t kMenuBackdropPaletteColours = 256;

struct MenuModuleTables {
    // Remaining distances of an eased slide, increasing; entry 0 is unused.
    std::array<uint8_t, 17> slideSteps{};
    // Bar colours 16, 24, 32, 40: four left colours, then four right colours.
    std::array<uint32_t, 8> barColours{};
    // Brightness of the hand cursor, one entry a frame.
    std::array<uint8_t, 16> cursorPulse{};
    // ASCII labels of row value codes 103..127.
    std::array<const char*, kMenuLabelCount> labels{};
    // GameText of the main-menu rows and of the reasons a row is restricted.
    std::array<std::span<const uint8_t>, kMenuTextTableEntries> texts{};
    // The three learned-action ranges [first, last) that enable rows 1..3.
    std::array<std::array<uint8_t, 2>, 3> learnedRanges{};
    // The backdrop's run-length table and its 256-colour palette.
    std::span<const uint32_t> backdropTable;
    std::span<const uint16_t> backdropPalette;
    // Nonzero: the page hint keeps its arrows moving.
    uint8_t pageHintRunning = 0;
};
extern MenuModuleTables g_MenuModuleTables;

}  // namespace OV::Game
