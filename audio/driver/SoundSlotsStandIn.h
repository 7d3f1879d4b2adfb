#pragma once
// Stand-in for the room and cutscene streams until they are built: stepping or
// resetting the room stream does nothing.

#include <cstdint>

namespace OV::Audio {

inline void StepRoomStream() {}
inline void ResetRoomStream() {}

}  // namespace OV::Audio
