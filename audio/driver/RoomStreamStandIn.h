#pragma once
// Stand-in for the room and cutscene streams until they are built: stepping and
// resetting them does nothing.

namespace OV::Audio {

inline void StepRoomStream() {}
inline void ResetRoomStream() {}

}  // namespace OV::Audio
