#pragma once
// Creating the folders a program is told to write into (an output, state or save folder).

#include <filesystem>
#include <string_view>

#include "core/Result.h"

namespace OV::Core {

// Creates `folder` and its missing parents. An error names the folder's role and path and
// says why in words: "Cannot create the output folder /a/b: /a is a file, not a folder."
Status CreateFolders(const std::filesystem::path& folder, std::string_view role);

}  // namespace OV::Core
