#pragma once
// The game's three module-data tables: the pieces of the console modules copied
// into native records, the console addresses of native functions and records, and
// the console pointer tables rebuilt as native tables. Each is one constant table
// with its row count stored beside it.
//
// A subsystem adds its rows in its own section of ModuleDataTables.cpp (one
// section per subsystem in each table, marked with the subsystem's folder), names
// the records and functions through its headers, and raises the stored count; the
// consistency tests check every row.

#include "content/ModuleData.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

// The boot executable as loaded at console address 0x80010000: the file after its
// 2,048-byte header.
inline constexpr size_t kMainExecutableImageSize = 335872;
extern uint8_t MainExecutableImage[kMainExecutableImageSize];

// The owner of the LFO waveform data: the whole boot image, as 16-bit words. Kept
// apart from the console address table.
extern const Content::ConsoleAddressRecord LfoSampleOwner;

extern const uint32_t ModuleDataTableCount;
extern const uint32_t ConsoleAddressTableCount;
extern const uint32_t ModulePointerTablesCount;

std::span<const Content::ModuleDataRecord> ModuleDataRows();
std::span<const Content::ConsoleAddressRecord> ConsoleAddressRows();
std::span<const Content::PointerTableRecord> ModulePointerTableRows();
Content::ModuleDataTables GameModuleDataTables();

// Fills every listed record and native table from the extracted module files of
// the content store. Returns the number of failed rows and tables (0 = success).
int32_t InitModuleData();
// The same from the module files a reader delivers (none: no extracted data).
int32_t InitModuleData(const Content::ModuleFileReader* reader);

// Clears the records this folder owns (the boot image).
void ResetBootGlobals();

}  // namespace OV::Game
