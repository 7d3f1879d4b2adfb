#pragma once
// Small services around an actor's AI: reactions, hostility, reservations,
// partner links, the AI status word that saves keep, the orbit state of the room's
// flyer, and removing an actor from the AI.

#include <cstdint>

namespace OV::Game {

struct Actor;
struct AiActorState;
struct AiOrbitState;

extern AiOrbitState* g_AiOrbitState;

void RequestReaction(AiActorState* state, int32_t code, int32_t range);
void MakeHostile(AiActorState* state, int32_t otherId);
int32_t RefreshActorReservation(int32_t actorId);
void ReleaseReservation(AiActorState* state);
void ClearActorFromAi(int32_t actorId);
void ClearPartnerLinks(int32_t actorId);
// Bit 0 ally, 1-2 class toward the player, 3-4 the saved class, 5 no hit reaction
// pending, 6-12 the hostility countdown; 0xffff without AI.
uint16_t GetActorAiStatus(int32_t actorId);
void ClearReservationHold(int32_t actorId);
void HoldReservation(int32_t actorId);
void FreeScriptedRoute(AiActorState* state);
void AllocateOrbitState(AiActorState* state);
void TeardownActorAi(Actor* actor);

// The enemy kinds that circle the room (the orbit state's owners).
bool IsOrbitingActor(const Actor* actor);

}  // namespace OV::Game
