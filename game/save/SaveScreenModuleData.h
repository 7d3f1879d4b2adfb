#pragma once
// The save menu module's constant block: container capacities, the pointer blink and
// window slide tables, digit powers, the window colour sets and the play-time text.
// The module's reset writes these values again.

#include <array>
#include <cstdint>

namespace OV::Game::Save {

struct SaveScreenModuleData {
    std::array<uint16_t, 8> containerCapacities;  // weapons, blades, grips, shields, armor, gems, misc, then 2
    std::array<int8_t, 16> cursorBlinkTable;
    std::array<uint8_t, 16> slideStepTable;
    int32_t spare;
    std::array<uint8_t, 4> digitPowers;
    std::array<uint32_t, 4> windowColourSets;
    std::array<char, 12> playTimeText;
};
static_assert(sizeof(SaveScreenModuleData) == 84);

inline constexpr SaveScreenModuleData kSaveScreenModuleData{
    {32, 64, 64, 32, 64, 192, 256, 2},
    {0, -56, -112, -104, -96, -88, -80, -72, -64, -56, -48, -40, -32, -24, -16, -8},
    {0, 1, 2, 4, 8, 16, 32, 56, 80, 104, 128, 152, 176, 200, 224, 248},
    -1,
    {0, 1, 10, 100},
    {0x663040, 0x203840, 0x200808, 0x081010},
    {'0', '0', ':', '0', '0', ':', '0', '0', ':', '0', '0', '\0'},
};

extern SaveScreenModuleData g_SaveScreenModuleData;

}  // namespace OV::Game::Save
