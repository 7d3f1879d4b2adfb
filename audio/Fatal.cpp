#include "audio/Fatal.h"

#include "core/CrashHandler.h"
#include "core/Log.h"

#include <cstdlib>

namespace OV::Audio {

void FatalAudioError(std::string_view message) {
    Core::FatalStop("audio", message);
}

}  // namespace OV::Audio
