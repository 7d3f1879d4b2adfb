#include "core/host/ContentHooks.h"

#include "core/host/CommandLine.h"

#include <fstream>
#include <system_error>

namespace OV::Core {

Result<OpenedDisc> OpenDiscMinimal(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return MakeError("Cannot open disc " + PathToUtf8(path) + ": not found");
    return MakeError("Cannot open disc " + PathToUtf8(path) + ": no disc reader in this build");
}

Status LoadContentStoreMinimal(const std::filesystem::path& dataFolder) {
    const std::filesystem::path manifest = dataFolder / "files.tsv";
    std::error_code error;
    std::ifstream stream(manifest, std::ios::binary);
    if (!std::filesystem::is_regular_file(manifest, error) || !stream)
        return MakeError("no extracted data at " + PathToUtf8(manifest) + " (run OV.Extract extract <disc> <dir>)");
    return {};
}

}  // namespace OV::Core
