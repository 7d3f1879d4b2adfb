#pragma once
// Stand-in for the field operations the combat rules call until the actors, models
// and platforms provide them: joint positions come from the actor's model position,
// the segment test answers what a test sets, and the reaction calls are counted.

#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Game {

struct FieldCombatStandIn {
    // CollectPlatformHits: -1 nothing hit, 0 terrain, n actor n - 1; the hit point.
    int32_t segmentHit = -1;
    Render::ShortVector segmentPoint{};
    // Calls seen (tests).
    int32_t segmentTests = 0, staggers = 0, hitReactions = 0,
            interactionPoses = 0, lastPoseKind = -1;
};
extern FieldCombatStandIn g_FieldCombatStandIn;

// A joint's world position (joint 0: the actor's position); nonzero when the actor has no model.
int32_t GetActorJointPosition(int32_t actor, int32_t joint, Render::ShortVector* out, int32_t mode);
int32_t GetActorJointPositionByTag(int32_t actor, int32_t tag, Render::ShortVector* out, int32_t mode);
// The first platform or actor hit along the segment: actor number + 1, 0 terrain, -1 nothing.
int32_t CollectPlatformHits(const Render::ShortVector& from, const Render::ShortVector& to, Render::ShortVector* hit);
// The reactions toward a point are the joints' (game/field/ActorJoints.h); the reset
// counts them here.

void ResetFieldCombatStandInState();

}  // namespace OV::Game
