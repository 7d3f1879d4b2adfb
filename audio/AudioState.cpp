#include "audio/AudioState.h"

#include "audio/NativeVoiceEngine.h"
#include "audio/XaPlayback.h"

namespace OV::Audio {

void ResetAudioState() {
    ResetXaPlayback();
    GetNativeVoiceEngine().ResetNativeVoices();
}

}  // namespace OV::Audio
