/*
 * Plays sound data from slots numbered from 1; the lookup turns an empty or out-of-range slot into
 * null, and playing then returns 0 without sending a command.
 */
#include "audio/driver/SoundDataSlots.h"

#include "audio/driver/SoundApi.h"

namespace OV::Audio {

ByteSpan g_SoundDataSlots[kSoundDataSlots]{};

ByteSpan* SoundDataSlot(int32_t index) {
    if (index < 1 || index > static_cast<int32_t>(kSoundDataSlots)) return nullptr;
    // Index 3 reads element 2; a null begin marks the slot as empty.
    ByteSpan& slot = g_SoundDataSlots[index - 1];
    return slot.begin != nullptr ? &slot : nullptr;
}

int32_t PlaySoundDataSlotWith(int32_t index, int32_t a, int32_t b) {
    const ByteSpan* slot = SoundDataSlot(index);
    if (slot == nullptr) return 0;
    SoundDataCommand229(0, b);
    SoundDataCommand224(*slot, a, 1);
    return 1;
}

int32_t PlaySoundDataSlot(int32_t index) { return PlaySoundDataSlotWith(index, 128, 127); }

int32_t StopSoundData() { return SoundDataCommand226(); }

int32_t RestoreCdVolume() { return SetCdVolume(0x7FFF); }

void ResetSoundDataSlots() {
    for (ByteSpan& slot : g_SoundDataSlots) slot = {};
}

}  // namespace OV::Audio
