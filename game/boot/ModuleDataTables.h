#pragma once
// The game's module data: every subsystem's section, the modules the game loads
// with their address spaces, and initialisation from the extracted module files.
//
// A subsystem adds its section beside its records:
//   - in its own .cpp, constant arrays of rows made with the typed makers of
//     content/ModuleData.h (CopyRecord for records it fills, FunctionAt, RecordAt,
//     RecordStartAt and PointerArrayAt for the console addresses of its functions
//     and records, PointerTableAt and LfoTableAt for its pointer tables);
//   - a function in its header returning them as one Content::ModuleDataSection;
//   - that function added to GameModuleDataSections() in ModuleDataTables.cpp.
// Counts come from the arrays; the module-data tests walk every section.

#include "content/ModuleData.h"

#include <cstdint>
#include <span>

namespace OV::Game {

// Every subsystem's section, in initialisation order; the boot image comes last.
std::span<const Content::ModuleDataSection> GameModuleDataSections();
// The modules with an address space, and the resident boot executable.
Content::ModuleList GameModules();
Content::ModuleDataSet GameModuleDataSet();

// Fills every listed record and native table from the extracted module files of
// the content store. Returns the number of failed rows and tables (0 = success).
int32_t InitModuleData();
// The same from the module files a reader delivers (none: no extracted data).
int32_t InitModuleData(const Content::ModuleFileReader* reader);

}  // namespace OV::Game
