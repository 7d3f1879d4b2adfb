#pragma once
// The registry of console-library calls that the native system does not carry out:
// each name with the number of times it was called. The first call of a name logs
// it at warn on channel `unported`.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OV::Core {

void ReportUnported(const char* name);
void RecordUnportedCall(const char* name);

// (name, count) pairs, highest count first.
std::vector<std::pair<std::string, uint64_t>> SnapshotUnportedCalls();

// Logs every entry at info on `unported` as "{:>8}  {}" (count, name).
void DumpUnportedCalls();

}  // namespace OV::Core
