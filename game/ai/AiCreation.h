#pragma once
// AI creation: the AI state an actor gets when it spawns (allocation, links, body and
// reach, the options of its parameter word, its behaviour, its action grid).

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

struct Actor;

// Spawn options, alliance group and behaviour from an actor's parameter word.
void InitAiStateFromParams(AiActorState* state, uint32_t parameterWord);
// The parameter word AI creation uses: the actor's, with bits 21-31 replaced by the
// override word's bits 1 and up when the override's bit 0 is set.
uint32_t EffectiveAiParameterWord(const Actor& actor);
// Allocates and fills the actor's AiActorState; whether the actor starts engaged.
// An allocation failure is logged and leaves the actor without AI.
bool BindActorAiState(Actor* actor, int32_t resumeWord);
// A spawned actor's AI: its bit in the active mask, a special-actor slot for a gimmick
// model, and for an enemy or ally its AI state, the relations toward the player and a new
// plan for the room. 1 when the actor starts engaged.
int32_t BindActorAi(Actor* actor, int32_t resumeWord);

}  // namespace OV::Game
