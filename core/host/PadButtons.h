#pragma once
// The console pad's button mask and the button names of the command line and the log.

#include <cstdint>
#include <string>
#include <string_view>

namespace OV::Core {

// Bit of each button in the console mask; a set bit means pressed.
namespace PadButton {
inline constexpr uint32_t L2 = 0x1, R2 = 0x2, L1 = 0x4, R1 = 0x8;
inline constexpr uint32_t Triangle = 0x10, Circle = 0x20, Cross = 0x40, Square = 0x80;
inline constexpr uint32_t Select = 0x100, L3 = 0x200, R3 = 0x400, Start = 0x800;
inline constexpr uint32_t Up = 0x1000, Right = 0x2000, Down = 0x4000, Left = 0x8000;
}  // namespace PadButton

// Names joined by "+" in table order (Up, Down, Left, Right, Cross, ...); "-" for none.
std::string FormatPadButtons(uint32_t mask);

// The text split at "+"; each piece that names a button (case-sensitive) adds its bit.
uint32_t ParsePadButtons(std::string_view text);

}  // namespace OV::Core
