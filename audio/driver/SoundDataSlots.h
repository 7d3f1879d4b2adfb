#pragma once
// The three sound-data slots: sound data loaded into the game heap (slot 3 is the room
// and cutscene stream slot), played through the sound-data commands.

#include "audio/driver/DriverRecords.h"

#include <cstddef>
#include <cstdint>

namespace OV::Audio {

inline constexpr uint32_t kSoundDataSlots = 3;
// Slot k + 1 with its extent; an empty span when the slot is empty.
extern ByteSpan g_SoundDataSlots[kSoundDataSlots];
// The slot's data, or null for an index outside 1..3 or an empty slot.
ByteSpan* SoundDataSlot(int32_t index);

int32_t PlaySoundDataSlotWith(int32_t index, int32_t a, int32_t b);
int32_t PlaySoundDataSlot(int32_t index);
int32_t StopSoundData();
int32_t RestoreCdVolume();

void ResetSoundDataSlots();

}  // namespace OV::Audio
