#pragma once
// The host's minimal disc and data-folder loading, in place until the content
// subsystem's reader and store are installed into the host services.

#include "core/Result.h"
#include "core/host/HostServices.h"

#include <filesystem>

namespace OV::Core {

// Refuses every disc: the host itself reads no disc image.
Result<OpenedDisc> OpenDiscMinimal(const std::filesystem::path& path);

// Accepts a data folder that holds a readable "files.tsv".
Status LoadContentStoreMinimal(const std::filesystem::path& dataFolder);

}  // namespace OV::Core
