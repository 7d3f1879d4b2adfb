#include "core/Folders.h"

#include <fmt/format.h>

#include <system_error>

namespace OV::Core {

namespace fs = std::filesystem;

Status CreateFolders(const fs::path& folder, std::string_view role) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error && fs::is_directory(folder, error)) return {};

    // Name the part of the path that is in the way: the nearest existing non-folder on it.
    fs::path prefix;
    for (const fs::path& part : folder) {
        prefix /= part;
        std::error_code ignored;
        const fs::file_status status = fs::symlink_status(prefix, ignored);
        if (ignored || !fs::exists(status)) break;
        if (!fs::is_directory(fs::status(prefix, ignored)))
            return MakeError(fmt::format("Cannot create the {} {}: {} is a file, not a folder.", role,
                                         folder.string(), prefix.string()));
    }
    const std::string reason = error ? error.message() : std::string("it is not a folder");
    return MakeError(fmt::format("Cannot create the {} {}: {}.", role, folder.string(), reason));
}

}  // namespace OV::Core
