#pragma once
// Child programs: started from an argument vector (never through a shell), waited for,
// with standard output and standard error optionally appended to one file.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::Core {

// Exit code reported for a child that a signal ended: 128 plus the signal number,
// as shells report it, so callers see a failure rather than a success.
constexpr int32_t kSignalExitBase = 128;

// Runs arguments[0] (looked up on PATH when it has no slash) with the rest as its
// arguments and waits for it. With a non-empty outputFile both of the child's output
// streams are appended to that file. The result is the child's exit code.
Result<int32_t> RunProcess(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile = {});

}  // namespace OV::Core
