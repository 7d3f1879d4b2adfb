#include "core/host/ContentHooks.h"

#include "core/AtomicFile.h"
#include "core/host/CommandLine.h"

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
    if (std::filesystem::exists(dataFolder, error) && !std::filesystem::is_directory(dataFolder, error))
        return MakeError("the data folder " + PathToUtf8(dataFolder) +
                         " is a file, not a folder (run OV.Extract extract <disc> <dir>)");
    ReadFileOutcome refusal = ReadFileOutcome::Ok;
    if (Result<UniqueFd> opened = OpenRegularFile(manifest, &refusal); !opened) {
        if (refusal == ReadFileOutcome::Missing)
            return MakeError("no extracted data at " + PathToUtf8(manifest) + " (run OV.Extract extract <disc> <dir>)");
        return MakeError("cannot read " + PathToUtf8(manifest) + ": " + opened.ErrorText());
    }
    return {};
}

}  // namespace OV::Core
