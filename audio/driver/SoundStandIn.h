#pragma once
// Stand-in for the sound effects the field plays until the sound commands land: sounds
// are only counted.

#include <cstdint>
#include <utility>
#include <vector>

namespace OV::Audio {

struct SoundStandIn {
    std::vector<int32_t> played;  // sound ids, in order
    std::vector<int32_t> stopped;  // banked sounds stopped, in order
    std::vector<std::pair<int32_t, int32_t>> volumes;  // {sound id, volume} of loop volume changes
};
extern SoundStandIn g_SoundStandIn;

void PlaySfx(int32_t group, int32_t sound);
void StopBankedSfx(int32_t group, int32_t sound);
// Sets the volume (0-127) of a playing loop sound over `ticks`.
void PlayBankedSfx161(int32_t group, int32_t sound, int32_t volume, int32_t ticks);
void ResetSoundSlots();

void ResetSoundStandInState();

}  // namespace OV::Audio
