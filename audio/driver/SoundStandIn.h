#pragma once
// Stand-in for the sound effects the field plays until the sound commands land: sounds
// are only counted.

#include <cstdint>
#include <vector>

namespace OV::Audio {

struct SoundStandIn {
    std::vector<int32_t> played;  // sound ids, in order
    int32_t currentMusicSlot = 0;
    int32_t musicStops = 0;
};
extern SoundStandIn g_SoundStandIn;

void PlaySfx(int32_t group, int32_t sound);
void ResetSoundSlots();
// The music slot playing now (scripts record it when they load), and stopping a slot
// (0: all music).
int32_t GetCurrentMusicSlot();
void StopMusicSlot(int32_t slot);

void ResetSoundStandInState();

}  // namespace OV::Audio
