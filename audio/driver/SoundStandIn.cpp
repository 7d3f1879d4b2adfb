#include "audio/driver/SoundStandIn.h"

namespace OV::Audio {

SoundStandIn g_SoundStandIn;

void PlaySfx(int32_t, int32_t sound) { g_SoundStandIn.played.push_back(sound); }
void StopBankedSfx(int32_t, int32_t sound) { g_SoundStandIn.stopped.push_back(sound); }
void PlayBankedSfx161(int32_t, int32_t sound, int32_t volume, int32_t) {
    g_SoundStandIn.volumes.emplace_back(sound, volume);
}
void ResetSoundSlots() {}

void ResetSoundStandInState() { g_SoundStandIn = SoundStandIn{}; }

}  // namespace OV::Audio
