// Stand-in for the two plug-in programs without a body yet, the effect camera program
// (plug-in 128 slot 6) and the rotating quad emitter variant (plug-in 300 slot 3):
// each answers the protocol through EffectProgramStandIn, so its objects end on
// their first Step.

#include "game/effects/EffectPrograms.h"

namespace OV::Game {

int32_t EffectProgramStandIn(EffectObject*, uint32_t message, uint32_t) {
    switch (message) {
    case kEffectMessageCreate:
    case kEffectMessageStop: return 1;
    case kEffectMessageStep:
    case kEffectMessageDestroy: return 0;
    default: return 1;
    }
}

int32_t EffectCameraProgram(EffectObject* o, uint32_t m, uint32_t a) { return EffectProgramStandIn(o, m, a); }
int32_t RotatingQuadEmitterVariantProgram(EffectObject* o, uint32_t m, uint32_t a) { return EffectProgramStandIn(o, m, a); }

}  // namespace OV::Game
