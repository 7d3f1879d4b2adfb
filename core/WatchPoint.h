#pragma once
// A data watch point: a hardware write breakpoint on a few bytes, armed for the
// calling thread; every write is reported on channel `watch` (the first 32 with the
// new value and the writing stack). A debugging aid that nothing arms by default.

#include <cstddef>
#include <cstdint>

namespace OV::Core {

// Arms the watch point on length bytes at address (a null address disarms it) and
// logs "watching {} bytes at {}". Where the system refuses hardware breakpoints the
// refusal is logged and the program goes on unwatched.
void WatchMemory(const void* address, size_t length);
void WatchMemoryThunk(const void* address, size_t length);

// The breakpoint width armed for a watched length: 2, 4 or 8 bytes for those
// lengths, 1 byte for any other.
size_t WatchBreakpointBytes(size_t length);

// Writes seen since the last WatchMemory.
uint32_t WatchHitCount();

// Whether the last WatchMemory armed a breakpoint.
bool WatchPointArmed();

}  // namespace OV::Core
