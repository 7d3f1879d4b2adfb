/*
 * Gives each instance a set of moving frames of reference built from the node table of the current
 * package context. Set-up copies scale and resolves where each node's anchor and aim come from;
 * the per-frame update then reads those points, applies keyed translation and rotation, moves the
 * node toward its aim if asked, and composes the result with the view matrix. The context must be
 * selected, and the frame sequence values and view matrix brought up to date, before the update
 * runs. What has been done once per node is remembered in the bits of its resolved field.
 */
#include "game/effects/EffectNodes.h"

#include "core/Log.h"
#include "game/base/Random.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/field/ActorJoints.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <cstring>

namespace OV::Game {

namespace {

// The bits not named here form two-bit numbers: 3-4 the anchor's source, 10-11 the aim's source,
// 12-13 the kind of motion.
constexpr uint16_t kAnimated = 1 << 0, kAnchorUsed = 1 << 1, kKeepAnchorLimb = 1 << 2, kRereadAnchor = 1 << 5,
                   kAbsolute = 1 << 6, kAimUsed = 1 << 7, kRereadAim = 1 << 8, kKeepAimLimb = 1 << 9,
                   kAimAtAimAnchor = 1 << 14, kFaceAim = 1 << 15;

// Copies the definition out, since the table is raw package bytes with no promised alignment. On
// false, out is untouched.
bool ReadDefinition(uint32_t i, EffectNodeDefinition& out) {
    if (i >= EffectNodeDefinitionCount()) return false;
    std::memcpy(&out, g_CurrentEffectBlockTable->slots[kEffectSlotNodes].data + sizeof(EffectNodeDefinition) * i,
                sizeof(out));
    return true;
}

// Lets 0 to 18 and 255 through and turns the rest into no anchor, so 19 or 31 cannot reach the
// anchor lookup.
uint8_t CleanAnchor(uint32_t value) { return value <= 18 || value == 255 ? static_cast<uint8_t>(value) : kEffectAnchorNone; }

// Anchor (or aim) from its source: 0 the definition's byte, 1 sourceB, 2 targetB, 3 unchanged.
void ResolveSource(const EffectInstance& instance, uint32_t source, uint32_t definitionValue, uint8_t& anchor,
                   uint8_t& limb, int32_t point[3]) {
    if (source == 0) {
        anchor = CleanAnchor(definitionValue);
        limb = 0;
        return;
    }
    if (source == 3) return;
    const EffectPositionRecord& record = source == 1 ? instance.sourceB : instance.targetB;
    // An actor record holds the actor number and the limb; numbers above 15 become 255, because 16
    // to 18 would otherwise select the camera or the effect origin.
    if (record.kind == kEffectPositionActor) {
        anchor = CleanAnchor(record.data[0] <= 15 ? record.data[0] : 255);
        limb = record.data[1];
        return;
    }
    // Other kinds of record hold three 16-bit coordinates. They are copied now and the node gets
    // no anchor, so later updates have nothing to read over them.
    anchor = kEffectAnchorNone;
    int16_t xyz[3];
    std::memcpy(xyz, record.data, sizeof(xyz));
    for (int i = 0; i < 3; ++i) point[i] = xyz[i];
}

// out = a x b (rotations and translations, 4096 = 1).
void Compose(const Render::Matrix4096& a, const Render::Matrix4096& b, Render::Matrix4096& out) {
    // The product is built in a local matrix, so out may be the same object as a or b.
    Render::Matrix4096 r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            int32_t sum = 0;
            for (int k = 0; k < 3; ++k) sum += a.m[3 * i + k] * b.m[3 * k + j];
            // The shift takes out one factor of 4096: 4096 * 2048 >> 12 gives 2048, that is 1
            // times 0.5.
            r.m[3 * i + j] = static_cast<int16_t>(sum >> 12);
        }
        int64_t t = a.t[i];
        // Translations are full 32-bit values, so each product is formed in 64 bits before it is
        // scaled down.
        for (int k = 0; k < 3; ++k) t += (int64_t{a.m[3 * i + k]} * b.t[k]) >> 12;
        r.t[i] = static_cast<int32_t>(t);
    }
    out = r;
}

void Identity(Render::Matrix4096& m) {
    m = Render::Matrix4096{};
    m.m[0] = m.m[4] = m.m[8] = 4096;
}

int32_t SequenceValue(uint8_t n) { return n < kFrameSequenceValueCount ? g_FrameSequenceValues[n] : 0; }

}  // namespace

// Takes the smallest of the header's count, the record array's size and the whole definitions that
// fit in the block, so loops over it stay inside both the table and nodeRecords.
uint32_t EffectNodeDefinitionCount() {
    const EffectBlockEntry& table = g_CurrentEffectBlockTable->slots[kEffectSlotNodes];
    if (table.data == nullptr) return 0;
    uint32_t count = EffectHeaderByte(21);
    if (count > kEffectNodeRecordCount) count = kEffectNodeRecordCount;
    const uint32_t fits = table.length / sizeof(EffectNodeDefinition);
    return count < fits ? count : fits;
}

void InitEffectNodes(EffectInstance* instance) {
    const uint32_t count = EffectNodeDefinitionCount();
    if (count < EffectHeaderByte(21)) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "node table holds {} of the {} nodes asked for", count,
                        EffectHeaderByte(21));
    }
    for (uint32_t i = 0; i < count; ++i) {
        EffectNodeDefinition d;
        ReadDefinition(i, d);
        EffectNodeRecord& node = instance->nodeRecords[i];
        node.scale[0] = d.scaleX;
        node.scale[1] = d.scaleY;
        node.scale[2] = d.scaleZ;
        std::memset(node.localMatrix.t, 0, sizeof(node.localMatrix.t));
        node.motionStep = 0;
        // Bit 0 marks the anchor as read, bit 1 the aim, bit 2 the motion's start as stored and
        // bit 3 the arc as drawn. Clearing them makes the first update do all that it needs again.
        node.resolved = 0;
        Identity(node.localMatrix);
        if (d.flags & kAnchorUsed) {
            ResolveSource(*instance, (d.flags >> 3) & 3, d.anchor, node.anchor, node.anchorLimb, node.anchorPoint);
            // Without the keep flag the definition's limb replaces the one from the source record;
            // with it and source 0, the limb stays 0.
            if ((d.flags & kKeepAnchorLimb) == 0) node.anchorLimb = d.anchorLimb;
        }
        if (d.flags & kAimUsed) {
            // The aim uses only the low five bits of its byte: 255 becomes 31, which then counts
            // as no anchor.
            ResolveSource(*instance, (d.flags >> 10) & 3, d.aim & 31, node.aim, node.aimLimb, node.aimPoint);
            if ((d.flags & kKeepAimLimb) == 0) node.aimLimb = d.aimLimb;
        }
    }
}

// Scale goes straight into the node and so lasts, while translation and rotation are handed back
// for this frame only. Each sequence number picks a value that blends between the two keys.
void AnimateEffectNode(const EffectNodeDefinition& d, EffectNodeRecord& node, int16_t translation[3],
                       int16_t rotation[3]) {
    LerpPairs3Short(d.translationKeys, SequenceValue(d.translationSequence), translation);
    LerpPairs3Short(d.rotationKeys, SequenceValue(d.rotationSequence), rotation);
    LerpPairs3Short(d.scaleKeys, SequenceValue(d.scaleSequence), node.scale);
}

bool EffectCameraAnchorPoint(uint8_t anchor, int32_t out[3]) {
    // The camera points are kept in 1/4096 units, hence the shifts: 8192 becomes 2.
    if (anchor != 16 && anchor != 17) return false;
    const Render::LongVector& v = anchor == 16 ? g_ViewContext.eye : g_ViewContext.target;
    out[0] = v.x >> 12;
    out[1] = v.y >> 12;
    out[2] = v.z >> 12;
    return true;
}

bool EffectAnchorPoint(uint8_t anchor, uint8_t limb, int32_t out[3]) {
    if (anchor <= 15) {
        JointPoint joint{};
        // A failed joint lookup returns before out is written, so the caller keeps the last point
        // it had.
        if (GetActorJointPosition(anchor, limb, &joint, 0) < 0) return false;
        out[0] = joint.x;
        out[1] = joint.y;
        out[2] = joint.z;
        return true;
    }
    if (anchor == 16 || anchor == 17) return EffectCameraAnchorPoint(anchor, out);
    if (anchor == 18) {
        out[0] = g_EffectOrigin.x;
        out[1] = g_EffectOrigin.y;
        out[2] = g_EffectOrigin.z;
        return true;
    }
    return false;  // 255: the point copied at set-up stays
}

void StepEffectNodeLinearMotion(const EffectNodeDefinition& d, EffectNodeRecord& node, int32_t base[3]) {
    // The start is taken from base on the first call only. A moving anchor no longer shifts the
    // path after that, while a re-read aim still moves its goal.
    if (!(node.resolved & 4)) {
        std::memcpy(node.startPoint, base, 3 * sizeof(int32_t));
        node.motionStep = 0;
        node.resolved |= 4;
    }
    // The added 1 makes a motionLength of 0 arrive in one step. With motionLength 3, start 0 and
    // goal 100, the calls give 25, 50, 75 and 100, then stay at 100.
    const int32_t length = d.motionLength + 1;
    const int32_t step = node.motionStep < length ? node.motionStep + 1 : length;
    node.motionStep = static_cast<int16_t>(step);
    const int32_t* goal = node.aimPoint;
    for (int k = 0; k < 3; ++k)
        base[k] = static_cast<int32_t>(node.startPoint[k] + (int64_t{goal[k]} - node.startPoint[k]) * step / length);
}

void SetUpEffectNodeArc(const EffectNodeDefinition& d, EffectNodeRecord& node) {
    // Each four-bit field is centred on 8 and scaled by 16: 8 gives 0, 15 gives 112 and 0 gives
    // -128.
    const int32_t spread = ((d.arcShape & 15) - 8) * 128 / 8;
    const int32_t height = (((d.arcShape >> 8) & 15) - 8) * 128 / 8;
    const int32_t reach = spread < 0 ? -spread : spread;
    // The spread sets only the limits of the random offset, so its sign has no effect; a spread of
    // 0 draws no random number.
    node.arcOffset[0] = spread != 0 ? (NextRandom() % (2 * reach + 1)) - reach : 0;
    node.arcOffset[2] = 0;
    node.arcHeight = height;
    node.resolved |= 8;
}

void StepEffectNodeArcMotion(const EffectNodeDefinition& d, EffectNodeRecord& node, int32_t base[3]) {
    // The straight step must come first, because it advances and limits motionStep, which the
    // bulge is computed from.
    StepEffectNodeLinearMotion(d, node, base);
    if (!(node.resolved & 8)) SetUpEffectNodeArc(d, node);
    // The angle reaches 2048, half a turn, on the last step, so the bulge grows and then returns
    // to 0 at the goal. With motionLength 3 the angles are 512, 1024, 1536 and 2048.
    const int32_t bulge = Render::SineFixed(node.motionStep * 2048 / (d.motionLength + 1));
    base[0] += (node.arcOffset[0] * bulge) >> 12;
    base[1] -= (node.arcHeight * bulge) >> 12;
}

void UpdateEffectNodes(EffectInstance* instance) {
    const uint32_t count = EffectNodeDefinitionCount();
    for (uint32_t i = 0; i < count; ++i) {
        EffectNodeDefinition d;
        ReadDefinition(i, d);
        EffectNodeRecord& node = instance->nodeRecords[i];
        int16_t translation[3] = {0, 0, 0}, rotation[3] = {0, 0, 0};
        if (d.flags & kAnimated) AnimateEffectNode(d, node, translation, rotation);
        if ((d.flags & kAnchorUsed) && (!(node.resolved & 1) || (d.flags & kRereadAnchor))) {
            // The result is not checked: when no point is given, the stored one stays, which is
            // how a fixed position from the request survives.
            EffectAnchorPoint(node.anchor, node.anchorLimb, node.anchorPoint);
            node.resolved |= 1;
        }
        if ((d.flags & kAimUsed) && (!(node.resolved & 2) || (d.flags & kRereadAim))) {
            EffectAnchorPoint(node.aim, node.aimLimb, node.aimPoint);
            node.resolved |= 2;
        }
        int32_t base[3];
        for (int k = 0; k < 3; ++k) base[k] = (d.flags & kAnchorUsed) ? node.anchorPoint[k] : 0;
        // Motion toward the aim over motionLength + 1 frames, straight or along an arc.
        const uint32_t motion = (d.flags >> 12) & 3;
        // Kind 2 follows the arc, 1 and 3 go straight. Without an aim there is no goal, so base
        // stays as it is.
        if (motion == 2 && (d.flags & kAimUsed)) {
            StepEffectNodeArcMotion(d, node, base);
        } else if (motion != 0 && (d.flags & kAimUsed)) {
            StepEffectNodeLinearMotion(d, node, base);
        }
        if (d.flags & kAbsolute) {
            for (int k = 0; k < 3; ++k) node.position[k] = base[k] + translation[k];
        } else {
            // With neither anchor nor motion, the translation adds up from frame to frame like a
            // speed: 5 per frame gives 5, 10, 15 from 0. The unsigned sum wraps instead of
            // overflowing a signed value.
            for (int k = 0; k < 3; ++k)
                node.position[k] = static_cast<int32_t>(static_cast<uint32_t>(node.position[k]) +
                                                        static_cast<uint32_t>(int32_t{translation[k]}));
            // An anchored or moving node is placed afresh from base, which replaces the sum just
            // made.
            if (motion != 0 || (d.flags & kAnchorUsed))
                for (int k = 0; k < 3; ++k) node.position[k] = base[k] + translation[k];
        }
        Render::ShortVector angles{rotation[0], rotation[1], rotation[2], 0};
        Render::AnglesToRotationMatrix(angles, node.localMatrix);
        if (d.flags & kFaceAim) {
            Render::LongVector from{node.position[0], node.position[1], node.position[2], 0};
            Render::LongVector to{node.aimPoint[0], node.aimPoint[1], node.aimPoint[2], 0};
            // Equal points give no direction to look in, so the rotation from the angles is kept.
            if (from.x != to.x || from.y != to.y || from.z != to.z) Render::BuildLookAtMatrix(from, to, node.localMatrix);
        }
        // The translation is written after the rotation builders, so it holds whatever they leave
        // in those fields.
        for (int k = 0; k < 3; ++k) node.localMatrix.t[k] = node.position[k];
        Compose(g_ViewContext.viewMatrix, node.localMatrix, node.worldMatrix);
    }
}

}  // namespace OV::Game
