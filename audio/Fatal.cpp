#include "audio/Fatal.h"

#include "core/Log.h"

#include <cstdlib>

namespace OV::Audio {

void FatalAudioError(std::string_view message) {
    Core::WriteLog(Core::LogLevel::Error, "audio", message);
    Core::FlushLogFiles();
    std::abort();
}

}  // namespace OV::Audio
