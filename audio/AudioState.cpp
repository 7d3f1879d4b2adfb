#include "audio/AudioState.h"

#include "audio/AudioSeams.h"
#include "audio/NativeVoiceEngine.h"
#include "audio/XaPlayback.h"
#include "audio/driver/SoundDataSlots.h"
#include "audio/driver/RoomStream.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundApi.h"
#include "audio/driver/SoundCommands.h"
#include "audio/driver/SoundEffects.h"
#include "audio/driver/SoundMemory.h"

namespace OV::Audio {

void ResetAudioState() {
    ResetRoomStream();
    ResetXaPlayback();
    ResetSoundDataSlots();
    GetNativeVoiceEngine().ResetNativeVoices();
    ResetSoundDriverState();
    ResetSoundCommandState();
    ResetSoundEffectsState();
    ResetSoundMemoryState();
    ResetSoundApiState();
    ResetAudioSeams();
}

}  // namespace OV::Audio
