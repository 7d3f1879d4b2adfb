#pragma once
// The console's table block for the fixed-point library: 1,296 bytes of the boot
// executable that module-data initialisation copies in at start-up. Nothing here
// computes them; until the copy has happened the block is zero.
//
//   offset 0:           arctangent table, 513 unsigned bytes, indexed by
//                       512 x (smaller magnitude) / (larger one); an entry is half an
//                       angle in 4096 units per turn
//   offset 772 + 2 x i: reciprocal-root table, signed 16-bit little-endian entries,
//                       used for i = 64..255; entry 64 is 4096

#include "content/ModuleData.h"

#include <cstddef>
#include <cstdint>

namespace OV::Render {

inline constexpr std::size_t kConsoleTableBlockSize = 1296;
inline constexpr std::size_t kArctangentTableEntries = 513;
inline constexpr std::size_t kReciprocalRootTableOffset = 772;

extern uint8_t g_ConsoleTableBlock[kConsoleTableBlockSize];

inline uint8_t ArctangentTableEntry(uint32_t index) { return g_ConsoleTableBlock[index]; }

// The table is present only while entry 64 holds exactly 4096 (bytes 0x00, 0x10).
inline bool IsReciprocalRootTablePresent() {
    return g_ConsoleTableBlock[kReciprocalRootTableOffset + 128] == 0x00 &&
           g_ConsoleTableBlock[kReciprocalRootTableOffset + 129] == 0x10;
}

// Clears the block, as before module data is loaded.
void ClearConsoleTableBlock();

// The executable the fixed-point library is linked into, and where the block sits
// in that file.
inline constexpr const char* kFixedMathModule = "SLUS_077.13";
inline constexpr uint32_t kConsoleTableBlockFileOffset = 0x31214;

// The fixed-point library's module data: the table block.
Content::ModuleDataSection FixedMathModuleData();

}  // namespace OV::Render
