#include "audio/AudioState.h"

#include "audio/NativeVoiceEngine.h"
#include "audio/XaPlayback.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundApi.h"
#include "audio/driver/SoundCommands.h"
#include "audio/driver/SoundEffects.h"
#include "audio/driver/SoundMemory.h"

namespace OV::Audio {

void ResetAudioState() {
    ResetXaPlayback();
    GetNativeVoiceEngine().ResetNativeVoices();
    ResetSoundDriverState();
    ResetSoundCommandState();
    ResetSoundEffectsState();
    ResetSoundMemoryState();
    ResetSoundApiState();
}

}  // namespace OV::Audio
