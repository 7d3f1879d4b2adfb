#pragma once
// Child programs: started from an argument vector (never through a shell), waited for,
// with standard output and standard error optionally appended to one file.

#include "core/Result.h"

#include <chrono>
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
// A child still running after a nonzero timeLimit is ended (SIGTERM, then SIGKILL after
// a grace period) and the result is an error saying so. While the program interrupts
// (EndChildrenOnInterrupt), the child is ended the same way and the result is an error;
// once interrupted, no further child is started.
Result<int32_t> RunProcess(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile = {},
                           std::chrono::milliseconds timeLimit = {});

// From here on SIGINT and SIGTERM end the children RunProcess waits for before this
// program ends: a signal that comes while a child runs is passed on to the child and
// noted, so that the caller can remove what the child left half-written and report
// the interruption (InterruptSignal); one that comes while no child runs ends the
// program at once, as if no handler were there.
void EndChildrenOnInterrupt();
// The signal noted while a child ran (SIGINT, SIGTERM), or 0.
int InterruptSignal();
// Forgets a noted signal (the interruption was dealt with).
void ClearInterruptSignal();

// A time limit of base plus perMebibyte for every started MiB of bytes, for a child
// whose work grows with its input.
std::chrono::milliseconds TimeLimitForInput(uint64_t bytes, std::chrono::seconds base, std::chrono::seconds perMebibyte);

}  // namespace OV::Core
