#pragma once
// What the actor pass asks of the actor models and is not built yet: the per-frame view
// matrices and fade levels of the model renderer, and the texture scroll and
// frame-sequence steps of the model textures.

#include "game/field/Actor.h"

#include <cstdint>

namespace OV::Game {

void SetupActorViewMatrices();
void StepActorModelTextures(int32_t id, ActorModel* model);
void StepActorFadeLevels(ActorModel* model);
void StepActorTextureAnimations(ActorModel* model);

void ResetModelsStandInState();

}  // namespace OV::Game
