#pragma once
// Small file helpers of the converted-asset writers and readers. Writes go straight to
// file descriptors so that every failure (write, fsync, close) is seen, and the data is
// on disk before a completion marker is published.

#include "core/AtomicFile.h"
#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace OV::Audio {

// Creates or truncates `path`, writes `bytes` and flushes them to disk before closing.
// For files whose completeness is vouched for by a marker written afterwards.
Core::Status WriteFileDurably(const std::filesystem::path& path, std::string_view bytes);

// Removes `path` if it exists and flushes its folder, so that a removed completion
// marker stays removed even if the process or the machine stops next.
Core::Status RemoveFileDurably(const std::filesystem::path& path);

enum class ReadFileOutcome : uint8_t { Ok, CannotOpen, TooLarge, ReadFailed };

struct ReadFileResult {
    ReadFileOutcome outcome = ReadFileOutcome::CannotOpen;
    std::string bytes;
    std::string error;  // the system's text for CannotOpen and ReadFailed
};

// Reads a whole regular file of at most `maxBytes` bytes. A folder cannot be opened.
ReadFileResult ReadSmallFile(const std::filesystem::path& path, uint64_t maxBytes);

}  // namespace OV::Audio
