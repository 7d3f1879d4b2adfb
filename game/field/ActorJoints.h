#pragma once
// Points on an actor's body: joint lookups by id, group, tag and type, anchor
// positions (feet, head, top, joints), the joint matrices the renderer stores, and the
// short reaction poses that combat and field interactions start.

#include "game/base/Actor.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Game {

// Anchors understood by the position queries.
inline constexpr int32_t kAnchorFeet = 253, kAnchorHead = 251, kAnchorTop = 250, kAnchorRoot = 255;

// kind 0 joint id (byte 6), 1 group (value + 1 in the high nibble of byte 7), 2 tag
// (value + 1 in the low nibble), 3 type (byte 8); value 255 is joint 0. The joint's
// index, or -4 without joints, for a kind above 3 or when nothing matches.
int32_t FindActorJoint(int32_t id, int32_t value, int32_t kind);
// 2 tag (-3 when 0), 1 group (-3 when the byte is below 16), 0 and others the joint id.
int32_t GetActorJointAttribute(int32_t id, int32_t index, int32_t kind);

struct JointPoint {
    int16_t x, y;
    int32_t z;
};
// Mode 0 the joint's world translation, 1 at minus its length along its x axis, 2 at
// minus half of it. -1 for a bad actor or joint.
int32_t TransformJointPoint(int32_t id, int32_t index, JointPoint* out, int32_t mode);
int32_t GetActorJointPosition(int32_t id, int32_t index, JointPoint* out, int32_t mode);
// 253 feet, 251 head, 250 top, 255 joint 0, else a joint id: 0, -1 no model, -4 no joint.
int32_t GetActorAnchorPosition(int32_t id, int32_t anchor, JointPoint* out, int32_t mode);
int32_t GetActorJointMatrix(int32_t id, int32_t index, JointMatrix* out, int32_t* length);
// The joint of group / tag n + 1 (255: joint 0), then its point.
int32_t GetActorJointPositionByGroup(int32_t id, int32_t n, JointPoint* out, int32_t mode);
int32_t GetActorJointPositionByTag(int32_t id, int32_t n, JointPoint* out, int32_t mode);
// The stored matrix of the joint with that id (255: joint 0): 0, -1 no model, -4 no joint.
int32_t GetActorJointMatrixById(int32_t id, int32_t jointId, JointMatrix* out, int32_t* length);
// 251 the head projected through the view (refused while the posture nibble is set),
// other joints through the renderer's limb position; out = {x, y, depth}.
int32_t GetActorJointScreenPosition(int32_t id, int32_t joint, int32_t out[3], int32_t mode);

// The pitch from joint 0's height to the point's over the horizontal distance.
int32_t GetRelativeHeightAngle(const ActorModel& model, const int16_t point[3]);
void ResetActorLookSpeed(ActorModel& model);
int32_t SetActorLookTarget(int32_t id, int32_t target, const int16_t* point, int32_t speed);

// Sees every stagger (0), hit reaction (1) and interaction pose (2, with its kind) the
// combat and field code start, model or not (tests of the callers); returns the previous one.
using ReactionObserver = void (*)(int32_t reaction, int32_t actor, int32_t kind);
ReactionObserver SetReactionObserver(ReactionObserver observer);

// Reaction and pose starters (an actor id and, where named, a point {x, y, z}).
void PlayActorInteractionPose(int32_t id, const int16_t* point, int32_t kind);
void PlayActorHitReaction(int32_t target, const int16_t* point);
void PlayActorFlinch(int32_t id, const int16_t* point, int32_t strong);
void PlayActorStagger(int32_t target, const int16_t* point);
void PlayActorEvade(int32_t id, const int16_t* point, int32_t variant, int32_t mode);
void PlayActorGuardPose(int32_t id, const int16_t* point, int32_t variant);
void PlaySpawnPose(int32_t id, int32_t pose);
void PlayActorCastPose(int32_t id, const int16_t* point, int32_t mode);
// The cast pose, then in mode 1 the weapon-type animation 254 next (blend 8) when it exists.
void PlayActorCastPoseNext(int32_t id, const int16_t* point, int32_t mode);
// Turns toward the angle and replays the follow-up of a current 198 / 200; posture kind 6.
void PlayActorTurnStep(int32_t id, int32_t angle);
// The limb's projected position through the renderer (0 or its negative result).
int32_t GetActorJointOffset(int32_t id, int32_t index, int32_t out[2], int32_t mode);
int32_t GetActorJointMatrixAt(int32_t id, int32_t index, JointMatrix* out, int32_t* length);
int32_t GetActorJointMatrixByIndex(int32_t id, int32_t index, JointMatrix* out, int32_t* length);
// Loads the joint's world matrix relative to the view into the geometry registers;
// index 255 the pose's root translation halved and scaled. The matrix, or null.
const Render::Matrix4096* ComputeJointTransform(int32_t id, int32_t index);

// The evade and guard tables (battle-module data of unknown place: zero until set).
extern uint8_t g_EvadeAnimationTable[8];
extern uint8_t g_GuardAnimationTable[8][2];

void ResetActorJointsState();

}  // namespace OV::Game
