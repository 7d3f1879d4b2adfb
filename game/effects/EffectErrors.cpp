#include "game/effects/EffectErrors.h"

#include "core/PrintBridge.h"

#include <cstdlib>

namespace OV::Game {

void FatalEffectsError(const char* message) {
    Core::LogErrorPrintf("effects", "%s", message);
    std::abort();
}

}  // namespace OV::Game
