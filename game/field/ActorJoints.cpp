/*
 * Finds points on an actor's body and picks the short animations with which it reacts, evades,
 * guards, casts or spawns. The point queries turn a joint id, group or tag into an index, bound
 * that index by the records the model data can hold, and read the matrices stored in the model, so
 * a result is as fresh as those matrices. Most pose starters measure the height angle to a point,
 * choose an animation by angle band, set a turn toward the point and hand over to
 * PlayActorAnimation. The animation tables and the evade side are shared by all actors. Queries
 * report failure by a negative value or null, while the pose starters simply return.
 */
#include "game/field/ActorJoints.h"

#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorRenderer.h"
#include "game/field/Locomotion.h"
#include "game/field/ModelFiles.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

// Indexed by evade variant. One unit moves the animation id by six: three height bands of two
// sides each.
uint8_t g_EvadeAnimationTable[8];
// Indexed by guard variant: column 0 is the preferred animation, column 1 the fallback when column
// 0 is zero or does not resolve for the model.
uint8_t g_GuardAnimationTable[8][2];

namespace {

// Flips between 0 and 1 across evades of all actors, not per actor.
uint8_t g_EvadeSide = 0;

void Observe(int32_t reaction, int32_t actor, int32_t kind) {
    if (g_TestSeams.reactionObserver != nullptr) g_TestSeams.reactionObserver(reaction, actor, kind);
}

ActorModel* ModelAt(int32_t id) { return id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr; }

// Caps the model's own count by the whole limb records that fit after the header and by
// kMaxActorJoints. Model data shorter than its header gives 0 instead of wrapping in the unsigned
// subtraction.
uint32_t JointCount(const ActorModel& m) {
    if (m.modelData == nullptr) return 0;
    const uint64_t fit = m.modelDataSize < kModelHeaderBytes ? 0 : (m.modelDataSize - kModelHeaderBytes) / kModelLimbRecordBytes;
    return static_cast<uint32_t>(std::min<uint64_t>({m.jointCount, fit, uint64_t(kMaxActorJoints)}));
}
// Does no bounds check: the index must be below JointCount, which also rules out null model data.
const uint8_t* JointRecord(const ActorModel& m, uint32_t index) {
    return m.modelData + kModelHeaderBytes + kModelLimbRecordBytes * index;
}
int32_t JointLength(const ActorModel& m, uint32_t index) {
    int32_t v;
    // Copied bytewise because the record sits at a byte offset that need not be aligned for a
    // 32-bit read.
    std::memcpy(&v, JointRecord(m, index), 4);
    return v;
}

// Turns the model toward the point over `frames` frames (the facing remainder).
void TurnToward(ActorModel& m, const int16_t* point, int32_t frames) {
    // Without a point the facing and any turn already running stay as they are.
    if (point == nullptr) return;
    m.rotationRemainder[1] = static_cast<int16_t>(BearingToPoint(m, point[0], point[2]));
    m.turnFrames = static_cast<uint16_t>(frames);
}

// A missing point counts as level (0), which falls in the middle band of the animation choices
// below.
int32_t HeightAngle(const ActorModel& m, const int16_t* point) {
    return point == nullptr ? 0 : GetRelativeHeightAngle(m, point);
}

// Small models turn in 10 frames instead of 20 in several poses and look around at speed 30
// instead of 20.
bool Small(const ActorModel& m) { return m.radius <= 128; }

}  // namespace

int32_t FindActorJoint(int32_t id, int32_t value, int32_t kind) {
    // Answered before the model is looked up, so 255 gives index 0 even without a model; callers
    // still have to check the actor and the joint count.
    if (value == 255) return 0;
    const ActorModel* m = ModelAt(id);
    const uint32_t count = m == nullptr ? 0 : JointCount(*m);
    if (count == 0 || kind < 0 || kind > 3) return -4;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* j = JointRecord(*m, i);
        // Groups and tags are stored plus one so that a zero nibble can mean none. Looking for
        // group 2 matches a byte 7 of 0x35, whose high nibble is 3. The first matching record
        // wins.
        const bool match = kind == 0   ? j[6] == value
                           : kind == 1 ? (j[7] >> 4) == value + 1
                           : kind == 2 ? (j[7] & 15) == value + 1
                                       : j[8] == value;
        if (match) return static_cast<int32_t>(i);
    }
    return -4;
}

int32_t GetActorJointAttribute(int32_t id, int32_t index, int32_t kind) {
    const ActorModel* m = ModelAt(id);
    if (m == nullptr) return -1;
    if (index < 0 || static_cast<uint32_t>(index) >= JointCount(*m)) return -4;
    const uint8_t* j = JointRecord(*m, static_cast<uint32_t>(index));
    // Undoes the stored plus one: a byte 7 of 0x35 gives tag 4 here and group 2 below.
    if (kind == 2) return (j[7] & 15) == 0 ? -3 : (j[7] & 15) - 1;
    if (kind == 1) return j[7] < 16 ? -3 : (j[7] >> 4) - 1;
    return j[6];
}

int32_t TransformJointPoint(int32_t id, int32_t index, JointPoint* out, int32_t mode) {
    const ActorModel* m = ModelAt(id);
    if (m == nullptr || out == nullptr) return -1;
    if (index == kAnchorRoot) index = 0;
    if (index < 0 || static_cast<uint32_t>(index) >= JointCount(*m)) return -1;
    const JointMatrix& w = m->jointMatrices[static_cast<size_t>(index)];
    // Widened to 64 bits so that the products of axis and length below cannot overflow; x and y
    // are cut back to 16 bits on output.
    int64_t x = w.t[0], y = w.t[1], z = w.t[2];
    if (mode == 1 || mode == 2) {
        // Entries 0, 3 and 6 of the matrix are the joint's x axis in world space, with 4096 as
        // 1.0. A length of 300 in mode 2 gives -150, so an axis entry of 4096 moves that
        // coordinate by -150.
        const int64_t along = -int64_t{JointLength(*m, static_cast<uint32_t>(index))} / (mode == 2 ? 2 : 1);
        x += (w.m[0] * along) >> 12;
        y += (w.m[3] * along) >> 12;
        z += (w.m[6] * along) >> 12;
    }
    *out = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int32_t>(z)};
    return 0;
}

int32_t GetActorJointPosition(int32_t id, int32_t index, JointPoint* out, int32_t mode) {
    return TransformJointPoint(id, index, out, mode);
}

int32_t GetActorAnchorPosition(int32_t id, int32_t anchor, JointPoint* out, int32_t mode) {
    const ActorModel* m = ModelAt(id);
    if (m == nullptr || out == nullptr) return -1;
    // These four values are taken before any joint lookup, so a joint whose id equals one of them
    // cannot be reached here. Mode has no effect on feet, head and top.
    switch (anchor) {
        case kAnchorFeet: *out = {m->x, m->y, m->z}; return 0;
        case kAnchorHead: *out = {m->x, static_cast<int16_t>(m->y - m->headHeight), m->z}; return 0;
        case kAnchorTop:
            *out = {m->x, static_cast<int16_t>(m->y + m->scaledHeight * m->modelScale / 4096), m->z};
            return 0;
        case kAnchorRoot: return TransformJointPoint(id, 0, out, mode);
        default: break;
    }
    const int32_t index = FindActorJoint(id, anchor, 0);
    if (index < 0) return -4;
    return TransformJointPoint(id, index, out, mode);
}

int32_t GetActorJointMatrix(int32_t id, int32_t index, JointMatrix* out, int32_t* length) {
    const ActorModel* m = ModelAt(id);
    if (m == nullptr || out == nullptr) return -1;
    const bool feet = index == kAnchorFeet;
    if (index == kAnchorRoot || feet) index = 0;
    if (index < 0 || static_cast<uint32_t>(index) >= JointCount(*m)) return -1;
    *out = m->jointMatrices[static_cast<size_t>(index)];
    // The feet matrix is joint 0's rotation, x and z with the height replaced by the model's own
    // y.
    if (feet) out->t[1] = m->y;
    if (length != nullptr) *length = (index == 0 && !feet) ? JointLength(*m, 0) : JointLength(*m, static_cast<uint32_t>(index));
    return 0;
}

int32_t GetActorJointPositionByGroup(int32_t id, int32_t n, JointPoint* out, int32_t mode) {
    // The lookup's -4 is passed on, while a bad actor with n 255 gets past it and is caught by
    // TransformJointPoint as -1.
    const int32_t index = n == 255 ? 0 : FindActorJoint(id, n, 1);
    return index < 0 ? index : TransformJointPoint(id, index, out, mode);
}

int32_t GetActorJointPositionByTag(int32_t id, int32_t n, JointPoint* out, int32_t mode) {
    const int32_t index = n == 255 ? 0 : FindActorJoint(id, n, 2);
    return index < 0 ? index : TransformJointPoint(id, index, out, mode);
}

int32_t GetActorJointMatrixById(int32_t id, int32_t jointId, JointMatrix* out, int32_t* length) {
    if (ModelAt(id) == nullptr) return -1;
    const int32_t index = FindActorJoint(id, jointId, 0);
    return index < 0 ? -4 : GetActorJointMatrix(id, index, out, length);
}

int32_t GetActorJointScreenPosition(int32_t id, int32_t joint, int32_t out[3], int32_t mode) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr || out == nullptr) return -1;
    if (joint == kAnchorHead) {
        // The head is placed from the model's y and headHeight rather than from a joint, so it is
        // refused in the postures of the low nibble.
        if (m->posture & 0x0F) return -1;
        // Replaces the rotation and translation in the geometry registers with the view's; a
        // caller that relies on its own must load them again.
        Render::SetRotationMatrix(g_ViewContext.viewMatrix);
        Render::SetTranslationFromMatrix(g_ViewContext.viewMatrix);
        const Render::ShortVector head{m->x, static_cast<int16_t>(m->y - m->headHeight), m->z, 0};
        uint32_t xy = 0, flags = 0;
        int32_t cue = 0;
        const int32_t depth = Render::TransformPerspectiveFull(head, xy, cue, flags);
        // The projection packs x in the low and y in the high 16 bits; the casts restore their
        // signs.
        out[0] = static_cast<int16_t>(xy & 0xFFFF);
        out[1] = static_cast<int16_t>(xy >> 16);
        out[2] = depth;
    } else {
        int32_t limb[2];
        const int32_t index = joint == kAnchorRoot ? 0 : FindActorJoint(id, joint, 0);
        if (index < 0) return -1;
        if (GetActorLimbPosition(id, index, limb, mode) != 0) return -1;
        out[0] = static_cast<int16_t>(limb[0] & 0xFFFF);
        out[1] = static_cast<int16_t>(static_cast<uint32_t>(limb[0]) >> 16);
        out[2] = limb[1];
    }
    // The result is also kept in the model. Failures return earlier, so the last good position
    // survives them.
    m->screenX = static_cast<int16_t>(out[0]);
    m->screenY = static_cast<int16_t>(out[1]);
    m->screenDepth = out[2];
    return 0;
}

int32_t GetRelativeHeightAngle(const ActorModel& m, const int16_t point[3]) {
    const int32_t rootY = m.jointMatrices[0].t[1];
    const int32_t dx = point[0] - m.x, dz = point[2] - m.z;
    const int32_t distance = Render::IntegerSquareRoot(dx * dx + dz * dz);
    // Negative when the point's y is smaller than joint 0's. The pose choices compare this sign
    // and size with -228 and 171.
    return Render::Atan2Fixed(point[1] - rootY, distance);
}

void ResetActorLookSpeed(ActorModel& m) { m.lookSpeed = static_cast<int16_t>(Small(m) ? 30 : 20); }

int32_t SetActorLookTarget(int32_t id, int32_t target, const int16_t* point, int32_t speed) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr) return -1;
    // Needs a joint of type 2; without one the call fails with -2 and the old target stays.
    if (FindActorJoint(id, 2, 3) < 0) return -2;
    m->lookTargetId = static_cast<int8_t>(target);
    if (point != nullptr) std::copy(point, point + 3, m->lookTarget.begin());
    else if (target == -3 || target == -4) m->lookTarget = {m->headPitch, m->headYaw, 0};
    m->lookSpeed = static_cast<int16_t>(speed == -1 ? (Small(*m) ? 30 : 20) : speed);
    return 0;
}

void PlayActorInteractionPose(int32_t id, const int16_t* point, int32_t kind) {
    Observe(2, id, kind);
    ActorModel* m = ModelAt(id);
    if (m == nullptr || kind < 1 || kind > 7) return;
    // Kinds 1 to 4 give animations 96 to 99, 5 gives 30, 6 gives 28 and 7 gives 29.
    int32_t animation = kind <= 4 ? 95 + kind : kind == 5 ? 30 : kind == 6 ? 28 : 29;
    if (kind == 6) {
        if ((m->motion & 7) == 3 || (m->motion & 0x18) == 16) return;
        if (m->flagsA & 8) animation = 1;
    }
    TurnToward(*m, point, 10);
    m->flagsC |= 0x10;
    PlayActorAnimation(id, animation, 0, 6);
    // Cleared after the start so that no follow-up animation is left waiting behind the pose.
    m->nextAnimationId = 0;
}

void PlayActorHitReaction(int32_t target, const int16_t* point) {
    Observe(1, target, 0);
    ActorModel* m = ModelAt(target);
    if (m == nullptr || (m->motion & 0x80) == 0) return;
    // Actors other than 0 ignore the hit when the low three motion bits are 2, 3 or one of the two
    // bits 0x60 is set; actor 0 reacts regardless.
    if (target != 0 && ((m->motion & 6) == 2 || (m->motion & 0x60) != 0)) return;
    int32_t blend = 4;
    if (m->radius < 128) {
        TurnToward(*m, point, 4);
        blend = 8;
    }
    const int32_t angle = HeightAngle(*m, point);
    // Angles below -228 give 79, -228 to 171 give 80, and 172 upward 81.
    const int32_t animation = angle < -228 ? 79 : angle > 171 ? 81 : 80;
    if (target == 0) {
        // Clears actor 0's low three motion bits unless they hold 3, which has to survive the hit.
        if ((m->motion & 7) != 3) m->motion &= static_cast<uint8_t>(~7);
        m->stepMode = 0;
    }
    PlayActorAnimation(target, animation, 0, blend);
    ResetActorLookSpeed(*m);
}

void PlayActorFlinch(int32_t id, const int16_t* point, int32_t strong) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr) return;
    TurnToward(*m, point, Small(*m) ? 10 : 20);
    const int32_t angle = HeightAngle(*m, point);
    int32_t animation = angle < -228 ? 72 : angle < 172 ? 73 : 74;
    // Model kind 40 has a steeper variant: angle 900 plays 78, or stays at 74 when strong is set.
    if (animation == 74 && m->modelKind == 40 && !strong && angle >= 769) animation = 78;
    PlayActorAnimation(id, animation, 0, 6);
    ResetActorLookSpeed(*m);
}

void PlayActorStagger(int32_t target, const int16_t* point) {
    Observe(0, target, 0);
    ActorModel* m = ModelAt(target);
    if (m == nullptr) return;
    int32_t animation;
    if (m->flagsA & 8) {
        animation = 91;
    } else {
        const int32_t angle = HeightAngle(*m, point);
        if (target == 0 && point != nullptr && angle < -228) animation = 69;
        else if (target == 0 && point != nullptr && angle > 171) animation = 68;
        else {
            const int32_t bearing = point == nullptr ? 0 : BearingToPoint(*m, point[0], point[2]);
            // The window is 2,048 units wide and off centre, from -512 to 1536. Bearing 0, also
            // used without a point, plays 64; bearing -600 plays 66.
            animation = bearing >= -512 && bearing <= 1536 ? 64 : 66;
        }
    }
    int32_t blend = 8;
    // This motion state overrides the animation chosen above with 59, unblended, and skips the
    // clean-up in the other branch. It must be tested before that branch clears actor 0's low five
    // motion bits.
    if ((m->motion & 0x18) == 16) {
        m->platform &= 0xF0;
        animation = 59;
        blend = 0;
    } else {
        if ((m->posture & 0x0F) == 3) SnapActorChainToTiles(m);
        // Ends a turn in progress, so the body does not keep rotating during the stagger.
        m->turnFrames = 0;
        if (target == 0) {
            m->stepMode = 0;
            m->state &= static_cast<uint8_t>(~0x40);
            m->motion &= static_cast<uint8_t>(~0x1F);
            blend = 0;
        }
    }
    ResetActorFollowState(m);
    m->boundHeaderIndex = 255;  // the sequence restarts
    PlayActorAnimation(target, animation, 0, blend);
    ResetActorLookSpeed(*m);
}

void PlayActorEvade(int32_t id, const int16_t* point, int32_t variant, int32_t mode) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr || variant < 0 || variant >= 8) return;
    const int32_t angle = HeightAngle(*m, point);
    // Table entry 1 at angle -300 gives 6 + 202 = 208, and the side may make it 209. Entries 0 to
    // 2 cover ids 202 to 219.
    int32_t animation = 6 * g_EvadeAnimationTable[variant] + (point == nullptr ? 204 : angle < -228 ? 202 : angle < 172 ? 204 : 206);
    int32_t side = 0;
    // Mode 1 keeps side 0 and leaves the shared side alone; other modes alternate it from call to
    // call.
    if (mode != 1) {
        g_EvadeSide ^= 1;
        side = g_EvadeSide;
    }
    animation += side;
    TurnToward(*m, point, 10);
    // A sum above 255 is no animation id, so nothing plays, though the turn is already set and the
    // side may have flipped.
    if (animation <= 255) PlayActorAnimation(id, animation, 0, 8);
}

void PlayActorGuardPose(int32_t id, const int16_t* point, int32_t variant) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr || variant < 0 || variant >= 8) return;
    if (point != nullptr) TurnToward(*m, point, Small(*m) ? 10 : 20);
    int32_t animation = g_GuardAnimationTable[variant][0];
    AnimationRef header;
    if (animation == 0 || !ResolveActorAnimation(m, animation, &header)) animation = g_GuardAnimationTable[variant][1];
    // Bit 0x80 selects the drawn form. The 100 is added after the lookup, which therefore tests
    // the base id: 60 plays as 160, and a sum above 255 is held at 255.
    if (m->motion & 0x80) animation += 100;
    PlayActorAnimation(id, std::min(animation, 255), 0, 6);
    ResetActorLookSpeed(*m);
}

void PlaySpawnPose(int32_t id, int32_t pose) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr || id == 0) return;
    AnimationRef header;
    switch (pose) {
        case 0: PlayActorAnimation(id, 6, 0, 0); break;
        case 1: PlayActorAnimation(id, 198, 0, 0); break;
        case 2: PlayActorAnimation(id, 200, 0, 0); break;
        case 3: {
            // Pose 3 continues what is playing: 198 goes on to 199 and 200 to 201. With no such
            // follow-up, or one the model lacks, animation 6 is blended in over 16 instead.
            const int32_t next = m->animationId == 198 ? 199 : m->animationId == 200 ? 201 : 0;
            if (next != 0 && ResolveActorAnimation(m, next, &header)) PlayActorAnimation(id, next, 0, 0);
            else PlayActorAnimation(id, 6, 0, 16);
            return;
        }
        default: PlayActorAnimation(id, 0, 0, 0); return;
    }
    // Poses 0 to 2 copy the target over the current pose so that the actor appears in it at once,
    // with nothing left to blend from. The other poses return before this.
    m->currentPose = m->targetPose;
}

void PlayActorCastPose(int32_t id, const int16_t* point, int32_t mode) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr) return;
    AnimationRef ref;
    const int32_t angle = HeightAngle(*m, point);
    if (mode == 1) {
        if (ResolveActorAnimation(m, 255, &ref)) {
            // Stores the height band (0 for below -228, 1 for the middle, 2 for above 171) before
            // animation 255 starts, since that id depends on this global. The model does not turn
            // on this path.
            g_GlobalWeaponAnimation = static_cast<uint8_t>(angle < -228 ? 0 : angle > 171 ? 2 : 1);
            PlayActorAnimation(id, 255, 0, 8);
            return;
        }
        TurnToward(*m, point, Small(*m) ? 10 : 20);
        PlayActorAnimation(id, angle < -228 ? 72 : angle < 172 ? 73 : 74, 0, 6);
        return;
    }
    TurnToward(*m, point, Small(*m) ? 10 : 20);
    // Animation 193 stands in for models whose banks have no 191.
    PlayActorAnimation(id, ResolveActorAnimation(m, 191, &ref) ? 191 : 193, 0, 8);
}

void PlayActorCastPoseNext(int32_t id, const int16_t* point, int32_t mode) {
    PlayActorCastPose(id, point, mode);
    ActorModel* m = ModelAt(id);
    AnimationRef ref;
    if (m != nullptr && mode == 1 && ResolveActorAnimation(m, 254, &ref)) SetActorNextAnimation(id, 254, 8, 0);
}

void PlayActorTurnStep(int32_t id, int32_t angle) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr) return;
    PlayActorTurnAnimation(id, angle);
    // Read after the turn animation has been started, so it sees whatever id that call left in the
    // model.
    const int32_t next = m->animationId == 198 ? 199 : m->animationId == 200 ? 201 : 0;
    AnimationRef ref;
    if (next != 0 && ResolveActorAnimation(m, next, &ref)) PlayActorAnimation(id, next, 0, 0);
    // Writes 6 into bits 4 to 6 and keeps bit 7 and the low nibble: 0x93 becomes 0xE3.
    m->posture = static_cast<uint8_t>((m->posture & 0x8F) | 0x60);
}

int32_t GetActorJointOffset(int32_t id, int32_t index, int32_t out[2], int32_t mode) {
    return GetActorLimbPosition(id, index, out, mode);
}

int32_t GetActorJointMatrixAt(int32_t id, int32_t index, JointMatrix* out, int32_t* length) {
    return GetActorJointMatrix(id, index, out, length);
}

int32_t GetActorJointMatrixByIndex(int32_t id, int32_t index, JointMatrix* out, int32_t* length) {
    if (ModelAt(id) == nullptr) return -1;
    // Tells a bad index (-4) from a missing model (-1); GetActorJointMatrix alone would return -1
    // for both.
    if (index != kAnchorRoot && (index < 0 || static_cast<uint32_t>(index) >= JointCount(*ModelAt(id)))) return -4;
    return GetActorJointMatrix(id, index, out, length);
}

const Render::Matrix4096* ComputeJointTransform(int32_t id, int32_t index) {
    // One result shared by all calls: the returned pointer is overwritten by the next successful
    // call, so copy the matrix to keep it.
    static Render::Matrix4096 g_JointTransform;
    const ActorModel* m = ModelAt(id);
    if (m == nullptr) return nullptr;
    Render::Matrix4096 world;
    if (index == kAnchorRoot) {
        world = {};
        world.m[0] = world.m[4] = world.m[8] = 4096;
        // A scale of 0 counts as 4096, full size. A root translation of 200 at scale 2048 adds 200
        // / 2 * 2048 / 4096 = 50.
        const int32_t s = m->modelScale == 0 ? 4096 : m->modelScale;
        world.t[0] = m->x + m->currentPose.rootTranslation.x / 2 * s / 4096;
        world.t[1] = m->y + m->currentPose.rootTranslation.y / 2 * s / 4096;
        world.t[2] = m->z + m->currentPose.rootTranslation.z / 2 * s / 4096;
    } else {
        if (index < 0 || static_cast<uint32_t>(index) >= JointCount(*m)) return nullptr;
        // Copies the bytes straight across, which relies on JointMatrix and Matrix4096 having the
        // same layout.
        std::memcpy(static_cast<void*>(&world), &m->jointMatrices[static_cast<size_t>(index)], sizeof world);
    }
    Render::ComposeMatrix(g_ViewContext.viewMatrix, world, g_JointTransform);
    Render::SetRotationMatrix(g_JointTransform);
    Render::SetTranslationFromMatrix(g_JointTransform);
    return &g_JointTransform;
}

void ResetActorJointsState() {
    // With the side back at 0, the next alternating evade uses side 1.
    g_EvadeSide = 0;
    std::memset(g_EvadeAnimationTable, 0, sizeof g_EvadeAnimationTable);
    std::memset(g_GuardAnimationTable, 0, sizeof g_GuardAnimationTable);
}

}  // namespace OV::Game
