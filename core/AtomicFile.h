#pragma once
// Files that must never be seen half-written: written under a temporary name,
// flushed to disk, moved over the target, and the move made durable.

#include "core/Result.h"

#include <filesystem>
#include <string_view>

namespace OV::Core {

// Writes bytes to <file> followed by temporarySuffix, fsyncs it, renames it over file
// and fsyncs the folder. Errors: "Cannot write <temporary>" or
// "Cannot commit <file>: <reason>"; a failed write leaves the old file as it was.
Status WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                           std::string_view temporarySuffix = ".tmp");

// fsync of a folder, so that a rename inside it survives a power loss.
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace OV::Core
