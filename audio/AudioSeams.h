#pragma once
// The places where tests put their own code into the audio library's path. One table,
// one global; a null member means the library's own behaviour (named at each member), so
// the table at its reset value is the production form. ResetAudioSeams puts it back there.

#include "audio/driver/NativeFrontEnd.h"

namespace OV::Audio {

struct AudioSeams {
    // Sees what the driver's front end hands the voice engine; null: nothing sees it.
    FrontEndObserver frontEndObserver = nullptr;
};

extern AudioSeams g_AudioSeams;

void ResetAudioSeams();

}  // namespace OV::Audio
