#pragma once
// Engagement: how many AI actors may close in at once, the engagement list of the
// room, the HUD markers that show an engagement maturing, and the highlight pulse
// of the engaged actors.

#include <cstdint>

namespace OV::Game {

struct AiActorState;

inline constexpr uint16_t kEngagementReady = 32;
inline constexpr uint16_t kEngagementEnds = 120;

int32_t RequestEngagement(AiActorState* state);
void Disengage(AiActorState* state);
void DisengageActorId(int32_t actorId);
int32_t IsEngagementReady(const AiActorState* state);
void StepEngagementTimers(AiActorState* state);
void StepTemporaryMarker(AiActorState* state);
void UnlinkEngaged(AiActorState* state);
void StepEngagementHighlight();
void SetActorMarker(int32_t actorId, int32_t value);
void ResetActorMarker(AiActorState* state);
void StartReactionDelay(int32_t actorId);
void SetMarkerTimer(AiActorState* state, int32_t value, int32_t frames);
// The target memory of an engagement that ran out: the first ranked candidate's target.
void RememberTarget(AiActorState* state);

// The number of actors in the linked actor list (the player first).
int32_t CountListedActors();

}  // namespace OV::Game
