#include "audio/AudioSeams.h"

namespace OV::Audio {

AudioSeams g_AudioSeams;

void ResetAudioSeams() { g_AudioSeams = {}; }

}  // namespace OV::Audio
