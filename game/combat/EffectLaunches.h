#pragma once
// Thin launchers through which combat, animation events, locomotion and event scripts
// start visual effects: each builds an effect request (an effect id, a source and its
// targets, each an actor slot or a world point) and hands it to the effect manager.

// Kept pair with effects: combat launches the effects its actions play, and an effect's
// timeline lands the action's hits.
#include "game/effects/EffectRecords.h"  // uses EffectRequest
#include "game/field/Actors.h"

#include <array>
#include <cstdint>

namespace OV::Game {

struct TileEventRecord;

int32_t GetEffectBusyBits();
int32_t SpawnActionHitEffects(int32_t soundArgument);
// Begins the current action's own effect (its record's effect id) as the primary request:
// the attacker as source, each result entry (actor or area point) a target.
void StartCurrentActionEffect();
void SpawnEffectOnActionTarget(int32_t effect, int32_t entry, int32_t value);
void SpawnPositionEffect(const int16_t* point);
void SpawnTileEffect(const ObjectPosition& position);
// The trap of a tile event acts as an action on the actor that stepped on it.
void StartTrapAction(TileEventRecord* record, const ObjectPosition& position, int32_t actor);
void SpawnPlayerAuraEffect();
void BeginScriptEffect(int32_t effect, int32_t slot);
// The field effect of the effect-playing mode: effect, one target, player source and target.
void BeginFieldEffectRequest(int32_t effect);
void StartLimbTrail(int32_t actor, int32_t limb);
void EndLimbTrails(int32_t actor, int32_t limb);
uint32_t GetEffectStateForScript();
void StartScreenTint(uint32_t colour);
void EndScreenTint();
// The actor-model flag setter (bit 2 of the model's flag byte); the model, or null.
ActorModel* FlagActorModelForEffect(int32_t slot);
void LaunchEffectPhaseForScript(int32_t phase);
// An animation key frame's effects: launch phase `phase`, the manager's state, and the
// follow-up effect at the primary request's source.
void LaunchEffectPhaseForAnimation(int32_t phase);
uint32_t GetEffectStateForAnimation();
void SpawnFollowUpEffectForAnimation();
int32_t CanLaunchEffectPhaseForScript();
// The player's status groups cleared with their popups: bit 20, bits 21-24, bits 25-28.
void ClearPlayerStatusBit20();
void ClearPlayerStatusBits21To24();
void ClearPlayerStatusBits25To28();

void ResetEffectLaunchesState();

}  // namespace OV::Game
