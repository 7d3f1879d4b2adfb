/*
 * Takes a particle list and returns without reading its nodes.
 */
#include "game/effects/ParticleRendererStandIn.h"

namespace OV::Game {

void DrawParticleNodes(EffectParticleNode*) {}

}  // namespace OV::Game
