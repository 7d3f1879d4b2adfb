/*
 * Defines the per-frame actor model steps as empty functions, leaving every model unchanged.
 */
#include "game/field/ModelsStandIn.h"

namespace OV::Game {

void SetupActorViewMatrices() {}
void StepActorModelTextures(int32_t, ActorModel*) {}
void StepActorFadeLevels(ActorModel*) {}
void StepActorTextureAnimations(ActorModel*) {}

void ResetModelsStandInState() {}

}  // namespace OV::Game
