#pragma once
// Decisions and behaviours: the checks a planned candidate must pass before it is
// carried out, the behaviour modes and their entry operations, the nine behaviour
// callbacks, and the AI's own random draw.

#include "game/ai/AiThinkRecords.h"

#include <cstdint>

namespace OV::Game {

struct ActionRecord;

inline constexpr uint8_t kModeNone = 0, kModePursuit = 1, kModeMoveToTile = 2, kModeWander = 3, kModeFlee = 4,
                         kModePatrol = 5, kModeTracking = 6;

// The AI's generator word: the same step as NextRandom, seeded at room AI set-up, so
// that the AI's draws repeat with the same inputs and leave the shared generator alone.
extern uint32_t g_AiRandomWord;
void SeedAiRandom(uint32_t seed);
uint32_t NextAiRandom(uint32_t range);

// The battle module's behaviour table (+0x88F90): the callbacks in their default order
// until module data translates it.
extern AiBehaviourTable g_AiBehaviourTable;
// Puts the listed order back (part of ResetAiThinkState).
void RestoreAiBehaviourTable();

int32_t SetBehaviourMode(AiActorState* state, int32_t mode);
void ResetMovementCooldown(AiActorState* state);
int32_t ApproachTarget(AiActorState* state, int32_t targetId, int32_t distance, int32_t flag);
void RefreshPursuitTarget(AiActorState* state);
// The tile an actor heads for to reach a target riding the platform of collision layer
// 2..5: the near tile of the route gate serving the platform's target position (x at
// byte 0, z at byte 2). Another layer, or a room without platform or gate data, is fatal.
void PlatformWaypoint(uint32_t* out, int32_t layer);
// The collision layer a model stands on: its platform byte's low nibble, or the byte
// after it while the model moves between two positions (motion bits 0-4).
int32_t ModelStandingLayer(const ActorModel& model);
void RefreshPursuitPoint(AiActorState* state);
void StartWandering(AiActorState* state);
void WanderWithin(AiActorState* state, uint32_t centre, int32_t radius);
void MoveToTile(AiActorState* state, uint32_t tile, int32_t radius);
void StartPatrol(AiActorState* state);
int32_t Flee(AiActorState* state, int32_t mode);
int32_t TrackPosition(AiActorState* state, int32_t targetId);
int32_t FindRelatedActor(const AiActorState* state, uint32_t* outTile, uint32_t relationClass);
int32_t IsBeyondContact(const AiActorState* state, int32_t target);
int32_t ActionHarmsTarget(int32_t action, int32_t target);
int32_t ActionHelpsTarget(int32_t action, int32_t target);

void SelectActionMovement(AiActorState* state);
int32_t CarryOutCandidate(AiActorState* state, AiCandidate* candidate);
int32_t FollowPlan(AiActorState* state);
int32_t ApproachIfGated(AiActorState* state, AiCandidate* candidate);
int32_t TryCandidate(AiActorState* state, AiCandidate* candidate);
int32_t TryRankedCandidates(AiActorState* state);
int32_t CooldownAfterAction(const AiActorState* state, const AiCandidate* candidate);
int32_t CooldownReady(const AiActorState* state, const AiCandidate* candidate);
int32_t ProximityClear(const AiActorState* state, int32_t target);
int32_t CanExecute(const AiActorState* state, const AiCandidate* candidate);
int32_t ApproachGate(const AiActorState* state, const AiCandidate* candidate);

int32_t BehaviourFollowPartnerClose(AiActorState* state);
int32_t BehaviourHuntWithFriends(AiActorState* state);
int32_t BehaviourShieldPartner(AiActorState* state);
int32_t BehaviourFollowPartner(AiActorState* state);
int32_t BehaviourPlanOrPatrol(AiActorState* state);
int32_t BehaviourPlanOrFlee(AiActorState* state);
int32_t BehaviourCloseIn(AiActorState* state);
int32_t BehaviourStayNearFriend(AiActorState* state);
int32_t BehaviourApproachPlayer(AiActorState* state);

// Walks the linked actor list (the player first), checking each id and refusing a cycle.
template <typename F>
void ForEachListedActor(F&& f);

bool IsGimmickTarget(uint32_t id);

}  // namespace OV::Game

#include "game/ai/AiBehavioursList.h"
