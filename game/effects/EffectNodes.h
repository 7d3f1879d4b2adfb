#pragma once
// Effect nodes: the 16 moving frames of reference of an instance, set up from the
// package's node table and moved once per frame.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

// Node definitions in the current context that lie inside the node table (the
// header's count, at most 16).
uint32_t EffectNodeDefinitionCount();
void InitEffectNodes(EffectInstance* instance);
void UpdateEffectNodes(EffectInstance* instance);

}  // namespace OV::Game
