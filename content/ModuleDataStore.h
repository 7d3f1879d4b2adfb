#pragma once
// Module data from the installed content store: module files are read whole by
// their disc path from the extracted data folder.

#include "content/ModuleData.h"

namespace OV::Content {

// A reader over InstalledContentStore(); empty when no store is installed.
ModuleFileReader ContentStoreModuleFileReader();

// InitModuleData over the installed content store (none: every entry fails).
int32_t InitModuleDataFromContentStore(const ModuleDataSet& set);

}  // namespace OV::Content
