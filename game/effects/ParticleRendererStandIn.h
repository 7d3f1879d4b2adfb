#pragma once
// Stand-in for the particle renderer until it lands: the particle pass of an
// instance draws nothing.

#include "game/effects/EffectRecords.h"

namespace OV::Game {

void DrawParticleNodes(EffectParticleNode* first);

}  // namespace OV::Game
