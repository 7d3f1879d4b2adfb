/*
 * Drops the texture block and leaves the given table unchanged.
 */
#include "game/effects/TextureBlockStandIn.h"

namespace OV::Game {

void ParseEffectTextureBlock(EffectBlockTable&, uint8_t*, uint32_t) {}

}  // namespace OV::Game
