/*
 * Hands the message to the shared crash stop under the effects tag.
 */
#include "game/effects/EffectErrors.h"

#include "core/CrashHandler.h"
#include "core/PrintBridge.h"

#include <cstdlib>

namespace OV::Game {

void FatalEffectsError(const char* message) {
    Core::FatalStop("effects", message);
}

}  // namespace OV::Game
