#pragma once
// Stand-in for the sound-data slots and the room and cutscene streams until they are
// built: instrument slot B holds no bank, and stepping or resetting the room stream
// does nothing.

#include <cstdint>

namespace OV::Audio {

inline uint32_t SlotBBankId() { return 0; }
inline void StepRoomStream() {}
inline void ResetRoomStream() {}

}  // namespace OV::Audio
