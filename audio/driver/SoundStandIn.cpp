#include "audio/driver/SoundStandIn.h"

namespace OV::Audio {

SoundStandIn g_SoundStandIn;

void PlaySfx(int32_t, int32_t sound) { g_SoundStandIn.played.push_back(sound); }
void ResetSoundSlots() {}

void ResetSoundStandInState() { g_SoundStandIn.played.clear(); }

}  // namespace OV::Audio
