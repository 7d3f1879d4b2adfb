#pragma once
// Stand-in for the sound effects the field plays until the sound commands land: sounds
// are only counted.

#include <cstdint>
#include <vector>

namespace OV::Audio {

struct SoundStandIn {
    std::vector<int32_t> played;  // sound ids, in order
};
extern SoundStandIn g_SoundStandIn;

void PlaySfx(int32_t group, int32_t sound);
void ResetSoundSlots();

void ResetSoundStandInState();

}  // namespace OV::Audio
