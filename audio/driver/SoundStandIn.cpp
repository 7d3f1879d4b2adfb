#include "audio/driver/SoundStandIn.h"

namespace OV::Audio {

SoundStandIn g_SoundStandIn;

void PlaySfx(int32_t, int32_t sound) { g_SoundStandIn.played.push_back(sound); }
void ResetSoundSlots() {}
int32_t GetCurrentMusicSlot() { return g_SoundStandIn.currentMusicSlot; }
void StopMusicSlot(int32_t) { ++g_SoundStandIn.musicStops; }

void ResetSoundStandInState() {
    g_SoundStandIn.played.clear();
    g_SoundStandIn.currentMusicSlot = 0;
    g_SoundStandIn.musicStops = 0;
}

}  // namespace OV::Audio
