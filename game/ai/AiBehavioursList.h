#pragma once
// The checked walk over the linked actor list used by the behaviours.

#include "game/ai/AiCommands.h"
#include "game/ai/AiHeights.h"
#include "game/ai/AiLocomotion.h"
#include "game/ai/AiMovementSteps.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"

namespace OV::Game {

template <typename F>
void ForEachListedActor(F&& f) {
    uint32_t seen = 0;
    for (Actor* a = g_ActorTable[0]; a != nullptr; a = a->next) {
        if (a->id < 0 || a->id > 15) FatalAiError("AI behavior actor ID is out of bounds");
        if ((seen >> a->id) & 1) FatalAiError("AI behavior actor list contains a cycle");
        seen |= 1u << a->id;
        if (f(a)) return;
    }
}

}  // namespace OV::Game
