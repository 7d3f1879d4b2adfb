/*
 * Turns an actor's pose into world matrices and then into packets, and keeps the palette rows
 * those packets are coloured from. TransformActorLimbs builds the root in g_ActorRootMatrix, walks
 * the limbs from it and stores the results in the model's jointMatrices; drawing, culling,
 * attachments and limb queries then read those stored matrices, so they depend on the last
 * successful transform. An attached model starts from its parent's stored limb, so the parent has
 * to be transformed first. Equipment and crates skip the pose but share the limb transform, the
 * frame target and the polygon submission. The palette functions recompute colours from the saved
 * palettes and upload them to the rows that the polygons' CLUTs select.
 */
#include "game/field/ActorRenderer.h"

#include "core/Log.h"
#include "game/base/ViewContext.h"
#include "game/field/ActorJoints.h"
#include "game/field/ModelDraw.h"
#include "game/field/ModelFiles.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomRenderer.h"
#include "game/field/RoomServices.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

// Shared scratch, overwritten by each root transform: it holds the last model's root only, so it
// has to be read before another model is set up.
Render::Matrix4096 g_ActorRootMatrix;

namespace {

using Render::Matrix4096;

// Joint kinds of the limb records.
inline constexpr uint8_t kJointHead = 1, kJointNeck = 2, kJointSpinX = 3, kJointSpinY = 4, kJointSpinZ = 5,
                         kJointSpinBackY = 6;
// The spin counter advances only when this display bit and kFlagsCSpin are both set.
inline constexpr uint8_t kDisplayActive = 0x04;
inline constexpr uint8_t kFlagsCSpin = 0x20;
inline constexpr int32_t kGimmickHalfHeight = 64;  // a crate is a tile high
inline constexpr int32_t kJointIdWeaponHand = 240, kJointIdShieldArm = 241;

// The memcpy calls below move whole matrices and pose entries between these type pairs. Only the
// sizes are checked here, so a change to the field order of one type must be mirrored in the
// other.
static_assert(sizeof(JointMatrix) == sizeof(Matrix4096) && sizeof(PoseEntry) == sizeof(LimbEntry));

// An id out of range gives null just as an empty table entry does, so callers need a single test.
ActorModel* ModelAt(int32_t id) { return id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr; }

Matrix4096 ToMatrix(const JointMatrix& j) {
    Matrix4096 m;
    for (int i = 0; i < 9; ++i) m.m[i] = j.m[i];
    m.pad = j.pad;
    for (int i = 0; i < 3; ++i) m.t[i] = j.t[i];
    return m;
}

void RootTransform(const ActorModel* model, bool scaled);

}  // namespace

// Each check guards the next read: the id before the table, the parent before its joint count, the
// count before the matrix. The result points into the parent's own storage and shows the parent as
// it was last transformed.
const JointMatrix* ResolveAttachmentParent(const ActorModel* child) {
    constexpr const char* kChannel = "actors.attachment";
    if (child == nullptr) {
        Core::LogFormatPlain(Core::LogLevel::Error, kChannel, "Cannot resolve a null child actor");
        return nullptr;
    }
    const uint32_t parentId = child->parentId, bone = child->parentJoint;
    // 255, the id of a model with no parent, would fail here as an error, which is why callers
    // test for it before asking.
    if (parentId >= static_cast<uint32_t>(kActorModelCount)) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "Invalid parent actor={} parent={} bone={}", child->actorId,
                        parentId, bone);
        return nullptr;
    }
    const ActorModel* parent = g_ActorModelTable[parentId];
    // A parent that is not loaded yet is an ordinary state, so this logs at debug level and the
    // child is simply not drawn this time.
    if (parent == nullptr || parent->modelData == nullptr || parent->jointCount == 0) {
        Core::LogFormat(Core::LogLevel::Debug, kChannel, "Deferred draw actor={} parent={} bone={}: parent unavailable",
                        child->actorId, parentId, bone);
        return nullptr;
    }
    // At most 42 joints are accepted, and the bone must lie below the count: a parent with 20
    // joints offers bones 0 to 19.
    if (parent->jointCount >= 43 || parent->jointCount <= bone) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "Invalid bone actor={} parent={} bone={} parent_bones={}",
                        child->actorId, parentId, bone, parent->jointCount);
        return nullptr;
    }
    return &parent->jointMatrices[bone];
}

namespace {

// Builds rotation, optional scale and translation in a local matrix, then publishes it. If the
// parent of an attached model cannot be resolved, the global keeps the model's offsets from its
// parent uncomposed; TransformActorLimbs tests the parent beforehand to avoid drawing from that.
void RootTransform(const ActorModel* model, bool scaled) {
    Matrix4096 m;
    Render::RotationMatrixFromAngles({model->pitch, model->facing, model->roll, 0}, m);
    if (scaled) {
        // A model scale of 0 counts as 4096 (1.0). The factors multiply: an axis scale of 4096
        // with a model scale of 2048 gives 2048, half size.
        const int32_t s = model->modelScale == 0 ? 4096 : model->modelScale;
        const Render::LongVector scale{model->scale[0] * s / 4096, model->scale[1] * s / 4096, model->scale[2] * s / 4096, 0};
        Render::ScaleMatrix(m, scale);
    }
    const PoseEntry& root = model->currentPose.rootTranslation;
    // The pose's root offset is in half units: a root.x of 100 moves the model by 50. The
    // translation is written after the scaling, so the model's position is not scaled.
    m.t[0] = model->x + root.x / 2;
    m.t[1] = model->y + root.y / 2;
    m.t[2] = model->z + root.z / 2;
    g_ActorRootMatrix = m;
    // An attached model's place and facing are offsets from its parent's limb.
    if (model->parentId != 255) {
        if (const JointMatrix* joint = ResolveAttachmentParent(model)) Render::ComposeMatrix(ToMatrix(*joint), m, g_ActorRootMatrix);
    }
}

// Head tracking and spin on a limb's pose angles (8192 a turn). The head angles count
// 4096 a turn: kind 1 (the head) takes them whole, kind 2 (the neck) half of them, so
// a turn of the head is shared along the neck. Kinds 3-6 turn by the model's spin
// counter (256 a turn): 3 about x, 4 about y, 5 about z, 6 about y the other way.
void AddTrackingAndSpin(const ActorModel& m, uint8_t kind, LimbEntry& a) {
    if (kind == kJointHead || kind == kJointNeck) {
        // With 4096 a turn against the pose's 8192, a headYaw of 512 (an eighth of a turn) adds
        // 1024 to the head and 512, a sixteenth of a turn, to a neck limb.
        const int32_t share = kind == kJointHead ? 2 : 1;
        a.x = static_cast<int16_t>(a.x + share * m.headPitch);
        a.y = static_cast<int16_t>(a.y + share * m.headYaw);
        return;
    }
    if (kind < kJointSpinX || kind > kJointSpinBackY) return;
    // 256 counter steps x 32 make the 8192 of a full turn: a counter of 64 gives 2048, a quarter
    // turn. Narrowing to 16 bits may wrap, which does no harm because 65536 is a whole number of
    // turns.
    const int32_t spin = int32_t{m.spinAngle} * 32;
    if (kind == kJointSpinX) a.x = static_cast<int16_t>(a.x + spin);
    if (kind == kJointSpinY) a.y = static_cast<int16_t>(a.y + spin);
    if (kind == kJointSpinZ) a.z = static_cast<int16_t>(a.z + spin);
    if (kind == kJointSpinBackY) a.y = static_cast<int16_t>(a.y - spin);
}

// The frame's ordering table and packet buffer, culling to the room's view rectangle
// and far depth.
ModelDrawTarget FrameTarget() {
    // A null table is the sign that there is nothing to draw into; the draw functions test it
    // before they submit.
    if (g_CurrentOrderingTable == nullptr || Render::BoundPacketSpace() == nullptr) return {nullptr, 0, nullptr};
    ModelDrawTarget t{g_CurrentOrderingTable->data(), kOrderingTableEntries, Render::BoundPacketSpace(), kOverlayEntry + 1};
    // CulledByDistance already drops a model at g_RoomFarDepth itself, so the deepest polygon kept
    // lies one below it.
    t.farthestDepth = g_RoomFarDepth - 1;
    t.minX = g_RoomViewBounds.minX, t.minY = g_RoomViewBounds.minY;
    t.maxX = g_RoomViewBounds.maxX, t.maxY = g_RoomViewBounds.maxY;
    return t;
}

// A model is culled by distance when its root, widened by its collision radius and
// height, lies wholly behind the eye or wholly past the room's far depth (view z / 4).
bool CulledByDistance(const ActorModel& m, const Matrix4096& view) {
    // Reads the stored root joint, so the limbs must have been transformed this frame before the
    // test means anything.
    const JointMatrix& root = m.jointMatrices[0];
    // The view's third row gives the depth. The matrix has 12 fraction bits, hence the shift, and
    // the products are summed in 64 bits so that large rooms cannot overflow them.
    const int64_t z = ((int64_t{view.m[6]} * root.t[0] + int64_t{view.m[7]} * root.t[1] + int64_t{view.m[8]} * root.t[2]) >> 12) +
                      view.t[2];
    const int64_t reach = int64_t{m.radius} + m.height;
    // With radius 100 and height 200 the reach is 300: a root at z -300 is culled and one at -299
    // is kept. With a far depth of 1000, culling begins again at z 4300.
    return z + reach <= 0 || (z - reach) / 4 >= g_RoomFarDepth;
}

}  // namespace

void SetActorRootTransform(const ActorModel* model) {
    if (model != nullptr) RootTransform(model, true);
}
// Leaves out the model's own size factors only; an attached model still takes on whatever scale
// its parent's limb matrix carries.
void SetActorRootTransformUnscaled(const ActorModel* model) {
    if (model != nullptr) RootTransform(model, false);
}

// A poseSource other than 1 means the current pose; the root offset comes from the current pose in
// both cases. The joint matrices are written only at the very end, so a return of 0 leaves the
// previous ones in place, though g_ActorRootMatrix may already have changed.
int32_t TransformActorLimbs(ActorModel* model, int32_t poseSource) {
    if (model == nullptr || model->modelData == nullptr) return 0;
    const ActorPose& pose = poseSource == 1 ? model->targetPose : model->currentPose;
    const uint32_t limbs = model->jointCount;
    if (limbs == 0 || limbs > static_cast<uint32_t>(kMaxModelLimbs)) return 0;
    // The loops below read a byte from each limb's record, so the data must hold the header and
    // all the records. The sum is 64-bit and cannot wrap.
    if (model->modelDataSize < kModelHeaderBytes + uint64_t{kModelLimbRecordBytes} * limbs) return 0;
    if (model->parentId != 255 && ResolveAttachmentParent(model) == nullptr) return 0;  // drawn once its parent is
    // Has to come before TransformModelLimbs, which takes g_ActorRootMatrix as the root of the
    // whole chain.
    SetActorRootTransform(model);
    Matrix4096 world[kMaxModelLimbs];
    // Limb 0 takes the root entry's angles: the pose's rotation entries 0..40 are limbs 0..40.
    LimbEntry angles[kMaxModelLimbs] = {};
    LimbEntry scales[kMaxModelLimbs];
    for (uint32_t i = 0; i < limbs; ++i) {
        // Limbs beyond the end of the pose keep zero angles and, below, the neutral scale of 64.
        if (i < pose.jointRotations.size()) std::memcpy(&angles[i], &pose.jointRotations[i], sizeof(LimbEntry));
        if (i < pose.jointScales.size()) std::memcpy(&scales[i], &pose.jointScales[i], sizeof(LimbEntry));
        else scales[i] = {64, 64, 64, 0};
        // A scale of zero on all three axes is taken as not set. A limb with only one or two zero
        // axes keeps its values.
        if (scales[i].x == 0 && scales[i].y == 0 && scales[i].z == 0) scales[i] = {64, 64, 64, 0};
        // Works on the local copy of the angles. Adding to the stored pose instead would pile
        // tracking and spin up frame after frame.
        AddTrackingAndSpin(*model, model->modelData[kModelHeaderBytes + kModelLimbRecordBytes * i + 8], angles[i]);
    }
    if (!TransformModelLimbs({model->modelData, model->modelDataSize}, limbs, angles, scales, g_ActorRootMatrix, world))
        return 0;
    // Joint kinds 7-9 turn to face the camera: in yaw with the view's pitch (7), in yaw
    // and pitch (8), in yaw only (9).
    const Render::LongVector& eye = g_ViewContext.eye;
    // Runs once all limbs are placed and replaces only the 3x3 part: the limb keeps its position
    // but loses its scale, and limbs below it keep the matrices computed from its posed rotation.
    for (uint32_t i = 0; i < limbs; ++i) {
        const uint8_t kind = model->modelData[kModelHeaderBytes + kModelLimbRecordBytes * i + 8];
        if (kind < 7 || kind > 9) continue;
        // The eye is held in 4096ths of a unit and the limb positions in whole units.
        const int32_t dx = eye.x / 4096 - world[i].t[0], dy = eye.y / 4096 - world[i].t[1], dz = eye.z / 4096 - world[i].t[2];
        const int32_t yaw = Render::Atan2Fixed(dx, dz);
        int32_t pitch = 0;
        if (kind == 7) pitch = g_ViewContext.angles.pitch;
        // Pitch is measured from the height difference against the horizontal distance: dx 300 and
        // dz 400 give a distance of 500.
        if (kind == 8) pitch = -Render::Atan2Fixed(dy, Render::IntegerSquareRoot(dx * dx + dz * dz));
        Matrix4096 facing;
        Render::RotationMatrixFromAngles({static_cast<int16_t>(pitch), static_cast<int16_t>(yaw), 0, 0}, facing);
        std::memcpy(world[i].m, facing.m, sizeof facing.m);
    }
    for (uint32_t i = 0; i < limbs; ++i) std::memcpy(&model->jointMatrices[i], &world[i], sizeof(JointMatrix));
    return 1;
}

Render::RgbQuad SampleActorLightColour(const ActorModel& m) {
    Render::RgbQuad light;
    // Both light sources go through the same offset step at the end, so a fixed light is still
    // shifted by lightOffset.
    if (m.flagsB & 1) {
        light = {m.fixedLight[2], m.fixedLight[1], m.fixedLight[0], 0};
    } else {
        // The room light on the ground under the actor, halved around the neutral 128
        // (no room light: grey 128, polygons as their texture).
        uint8_t room[3] = {128, 128, 128};
        // x goes in the low half and z in the high half. The cast to 16 bits first matters for a
        // negative x, whose sign bits would otherwise overwrite z.
        GetRoomLightColorAt(uint32_t{static_cast<uint16_t>(m.x)} | uint32_t{static_cast<uint16_t>(m.z)} << 16, room);
        // Squeezes the range to 64..191: 0 becomes 64, 128 stays 128, 255 becomes 191, so the room
        // light alone never makes an actor fully dark.
        light = {static_cast<uint8_t>(room[0] / 2 + 64), static_cast<uint8_t>(room[1] / 2 + 64),
                 static_cast<uint8_t>(room[2] / 2 + 64), 0};
    }
    // The coloured light's offsets are signed (64 neutral less 64), B, G, R.
    auto add = [](uint8_t c, uint8_t offset) {
        // An offset byte of 0xF0 reads as -16 and takes 64 off: 128 becomes 64. The clamp stops
        // strong offsets from wrapping round.
        return static_cast<uint8_t>(std::clamp(c + 4 * static_cast<int8_t>(offset), 0, 255));
    };
    return {add(light.r, m.lightOffset[2]), add(light.g, m.lightOffset[1]), add(light.b, m.lightOffset[0]), 0};
}

int32_t DrawActorInstancePolygons(const ActorModel* model, const Matrix4096* limbs, const ModelPolygonStyle& style,
                                  const ModelDrawTarget& target) {
    if (model == nullptr) {
        Core::LogFormatPlain(Core::LogLevel::Debug, "render", "Missing actor instance for polygon submission");
        return -1;
    }
    // The submission checks the geometry whole before it writes a packet.
    return SubmitModelPolygons({model->modelData, model->modelDataSize}, model->jointCount, model->polygonCounts.data(),
                               limbs, style, target);
}

// The transform comes before the distance test, which needs the root joint, so a culled model
// still refreshes its joint matrices for attachments and limb queries. A model stopped by its
// display bits does not.
void DrawActorModel(ActorModel* model, int32_t poseSource, int32_t slot) {
    if (model == nullptr || (model->display & 2) == 0 || (model->display & 1) != 0) return;
    // The spin counter moves once per drawn frame of an active spinning model.
    if ((model->display & kDisplayActive) && (model->flagsC & kFlagsCSpin))
        model->spinAngle = static_cast<uint8_t>(model->spinAngle + model->spinSpeed);
    if (!TransformActorLimbs(model, poseSource)) return;
    const bool second = (model->textureFlags & 0x10) != 0;
    auto invalid = [&] {
        Core::LogFormat(Core::LogLevel::Debug, "render", "Invalid actor model {} data or texture slot", model->actorId);
    };
    if (model->textureSlot > 24) return invalid();
    const ModelDrawTarget target = FrameTarget();
    if (target.table == nullptr) return;
    const Matrix4096& view = g_ViewContext.viewMatrix;
    if (CulledByDistance(*model, view)) return;
    Matrix4096 limbs[kMaxModelLimbs];
    // The view is composed into a local array; the model's own matrices stay in world space for
    // its children.
    for (uint32_t i = 0; i < model->jointCount; ++i) Render::ComposeMatrix(view, ToMatrix(model->jointMatrices[i]), limbs[i]);
    // The index is held to the last texture band, so a slot that passed the check above cannot
    // read past the table.
    ModelPolygonStyle style{g_TextureBands[std::min<int32_t>(model->textureSlot, kTextureBandCount - 1)].texturePage,
                            model->cluts[0], SampleActorLightColour(*model), second};
    uint8_t highlighted[kMaxActorJoints];
    // Only models below 16 have a highlight row. The style keeps a pointer to the local array,
    // which therefore has to outlive the submission below.
    if (model->highlightBits != 0 && model->actorId < 16) {
        MarkHighlightedLimbs(model->actorId, *model, highlighted);
        style.limbTakesSecondClut = highlighted;
        style.secondClut = model->cluts[1];
    }
    // Refused geometry also skips the shadow.
    if (DrawActorInstancePolygons(model, limbs, style, target) < 0) return invalid();
    // Attached models and models without a radius cast no shadow, nor does one with motion bit
    // 0x20 set.
    if (slot == 0 && model->parentId == 255 && model->radius > 0 && (model->motion & 0x20) == 0) {
        const Render::RgbQuad light = SampleActorLightColour(*model);
        // The sum over 6 is half the average channel: a neutral light of 128 gives a shadow shade
        // of 64.
        DrawActorShadow(model->x, model->y, model->z, model->radius, (light.r + light.g + light.b) / 6, view, target);
    }
}

// The joint must already include the view, because the limb matrices built from it go straight to
// the submission.
void RenderAttachedModel(const EquipmentModel* e, const Matrix4096& joint) {
    if (e == nullptr || e->geometry == nullptr || e->loaded == 0 || (e->flags & 0x10) == 0) return;
    const std::span<const uint8_t> geometry(e->geometry, e->geometryLength);
    uint32_t limbs = 0;
    // The instance's limb count is its first limb record run: as many as the geometry's
    // vertex offset leaves room for.
    const uint32_t vertex = ReadModelU32(geometry, 52);
    // An offset of the header plus three records gives 3 limbs, and a partial record is dropped.
    // An offset inside the header would wrap the unsigned subtraction, so it leaves 0 limbs and
    // nothing is drawn.
    if (vertex >= kModelHeaderBytes) limbs = std::min<uint32_t>((vertex - kModelHeaderBytes) / kModelLimbRecordBytes, kMaxModelLimbs);
    if (limbs == 0) return;
    // Equipment has no pose: its limbs get zero angles and no scale list, and follow the joint.
    const LimbEntry angles[kMaxModelLimbs] = {};
    Matrix4096 matrices[kMaxModelLimbs];
    if (!TransformModelLimbs(geometry, limbs, angles, nullptr, joint, matrices)) return;
    const ModelDrawTarget target = FrameTarget();
    // The strip index is checked before the table is read below.
    if (target.table == nullptr || e->textureStrip >= kEquipmentStripCount) return;
    const EquipmentStripEntry& strip = g_EquipmentStrips[e->textureStrip];
    const ModelPolygonStyle style{strip.texturePage, strip.clut, {e->shade[0], e->shade[1], e->shade[2], 0}, false};
    SubmitModelPolygons(geometry, limbs, e->polygonCounts.data(), matrices, style, target);
}

// Borrows the model's display state and the global view for one draw, then puts them back. The
// spin counter is not put back, so an active spinning model moves one step further for this draw.
void DrawActorModelNow(int32_t id, const Matrix4096& view) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr) return;
    const uint8_t display = m->display;
    const uint8_t step = m->sequenceStep;
    // Clearing bit 0 gets the model past the first test in DrawActorModel; bit 1 must still be set
    // for it to appear.
    m->display = static_cast<uint8_t>(display & ~1);
    m->sequenceStep = 1;
    const Matrix4096 saved = g_ViewContext.viewMatrix;
    // DrawActorModel takes its view from the context, so the argument has to be installed there.
    // The eye is left alone: camera-facing limbs still turn to the context's eye.
    g_ViewContext.viewMatrix = view;
    DrawActorModel(m, 0, 0);
    if (id < 10) {
        for (int hand = 0; hand < 2; ++hand) {
            // Two entries per model: model 3 owns entries 6 and 7.
            const EquipmentModel* e = g_EquipmentModelTable[static_cast<size_t>(id * 2 + hand)];
            if (e == nullptr || e->jointIndex >= m->jointCount) continue;
            Matrix4096 joint;
            // Uses the joint matrices that the draw above has just refreshed, so this loop has to
            // follow it.
            Render::ComposeMatrix(view, ToMatrix(m->jointMatrices[e->jointIndex]), joint);
            RenderAttachedModel(e, joint);
        }
    }
    g_ViewContext.viewMatrix = saved;
    m->display = display;
    m->sequenceStep = step;
}

int32_t GetActorLimbPosition(int32_t actor, int32_t limb, int32_t out[2], int32_t mode) {
    // Actor 0 and ids above 16 turn into a null model, which the callee answers with -1.
    return GetModelLimbPosition(actor >= 1 && actor <= 16 ? ModelAt(actor) : nullptr, limb, out, mode);
}

void UploadActorPalettes(int32_t actor) {
    ActorModel* m = ModelAt(actor);
    if (m == nullptr) return;
    // Overwrites the working palette, so any fade or pulse in progress is undone before the
    // upload.
    m->workingPalette = m->savedPalettes[0];
    UploadActorModelPalette(actor, *m);
}

// ---- Crates --------------------------------------------------------------------

void DrawGimmickModel(Gimmick* g, const Matrix4096& view) {
    if (g == nullptr) return;
    Matrix4096 world;
    Render::LongVector place{g->x, g->y + kGimmickHalfHeight, g->z, 0};
    const ActorModel* carrier = g->carrier >= 0 ? ModelAt(g->carrier) : nullptr;
    JointPoint hand{}, arm{};
    // Both joints must resolve (0 is success). If either fails, the crate falls back to its own
    // position and angles.
    if (carrier != nullptr && GetActorAnchorPosition(g->carrier, kJointIdWeaponHand, &hand, 0) == 0 &&
        GetActorAnchorPosition(g->carrier, kJointIdShieldArm, &arm, 0) == 0) {
        Render::RotationMatrixFromAngles({0, carrier->facing, 0, 0}, world);
        // A hand at x 100 and an arm at x 140 put the crate at 120; the half height is not added
        // here.
        place = {(hand.x + arm.x) / 2, (hand.y + arm.y) / 2, (hand.z + arm.z) / 2, 0};
    } else {
        Render::RotationMatrixFromAngles({g->rotation[0], g->rotation[1], g->rotation[2], 0}, world);
    }
    // 64 gives 4096 (1.0), 32 gives 2048, and 0 counts as 64.
    auto scale = [](int16_t own) { return (own == 0 ? 64 : own) * kGimmickDrawScale / 64; };
    Render::ScaleMatrix(world, {scale(g->scale[0]), scale(g->scale[1]), scale(g->scale[2]), 0});
    world.t[0] = place.x, world.t[1] = place.y, world.t[2] = place.z;
    // Stored before the visibility test, so the record's matrix is current for hidden crates too.
    std::memcpy(&g->matrix, &world, sizeof g->matrix);
    if ((g->display & 2) == 0 || (g->display & 1) != 0 || g->model == nullptr) return;
    Matrix4096 root;
    Render::ComposeMatrix(view, world, root);
    if (root.t[2] <= 0) return;  // behind the eye
    const std::span<const uint8_t> geometry(g->model, g->modelBytes);
    const LimbEntry angles[kMaxModelLimbs] = {};
    Matrix4096 limbs[kMaxModelLimbs];
    const ModelDrawTarget target = FrameTarget();
    if (target.table == nullptr) return;
    // Each palette is 16 colours wide: index 3 starts at x 816. Only the low four bits count, so
    // 19 selects the same one.
    const uint16_t clut = Render::MakeClutId(768 + 16 * (g->paletteIndex & 15), g->variant == 0 ? 237 : 255);
    const ModelPolygonStyle style{Render::MakeTexturePageId(0, 0, 0, 256), clut, {128, 128, 128, 0}, false};
    // The order matters: the submission is reached only when the transform has filled the limb
    // matrices. The root already includes the view.
    if (!TransformModelLimbs(geometry, g->modelLimbs, angles, nullptr, root, limbs) ||
        SubmitModelPolygons(geometry, g->modelLimbs, g->polygonCounts.data(), limbs, style, target) < 0)
        Core::LogFormatPlain(Core::LogLevel::Debug, "render", "Invalid gimmick model data");
}

// ---- Palette effects ---------------------------------------------------------

namespace {

inline constexpr int32_t kPulseTop = 128;
inline constexpr uint8_t kHighlightStart = 0, kHighlightRest = 1, kHighlightFirstStep = 2, kHighlightPeak = 8,
                         kHighlightLastStep = 14;
inline constexpr int32_t kHighlightLevelUnit = 12;  // 8-bit channel units per glow step

// Model 0 uses palette slot 4 and model 15 slot 19; model 16 is the exception.
int32_t PaletteSlotOf(int32_t id) { return id == 16 ? 23 : id + 4; }

// Stops at 160 colours, because the weapon's colours start at 160 in the same row.
void UploadPalette(int32_t slot, const uint16_t* colours, int32_t count) {
    SetPaletteColours(colours, slot, 0, std::clamp<int32_t>(count, 0, 160));
}

}  // namespace

uint16_t BrightenColour(uint16_t c, int32_t amount) {
    if (c == 0 || amount <= 0) return c;  // 0 is transparent; 0x8000 is a visible black
    // Widening 5 bits to 8 makes 31 into 248, which is why white is 248 here. A channel of 16
    // becomes 128; an amount of 12 makes it 140, which packs back to 17. Amounts below 8 vanish in
    // that rounding.
    uint8_t channels[3] = {static_cast<uint8_t>((c & 31) << 3), static_cast<uint8_t>(((c >> 5) & 31) << 3),
                           static_cast<uint8_t>(((c >> 10) & 31) << 3)};
    const uint8_t white[3] = {248, 248, 248};
    StepColourTowards(channels, white, amount);
    return static_cast<uint16_t>((c & 0x8000) | (channels[0] >> 3) | (channels[1] >> 3) << 5 | (channels[2] >> 3) << 10);
}

void SetActorShadePulse(int32_t id, int32_t rate) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr) return;
    // Stored doubled and capped to a byte: rate 4 is kept as 8 and takes 16 steps to reach the top
    // of 128.
    m->colourPulse = static_cast<uint8_t>(std::clamp(rate * 2, 0, 255));
    m->pulseLevel = 0;
    m->pulseFalling = 0;
    // Only a rate of exactly 0 goes on to bring the saved palette back.
    if (rate != 0) return;
    m->workingPalette = m->savedPalettes[0];
    UploadPalette(PaletteSlotOf(id), m->workingPalette.data(), m->paletteWordCount);
}

void PulseActorColours(int32_t id, ActorModel& m) {
    if (m.colourPulse == 0) return;
    // The level bounces between 0 and 128 and is cut off at each end: a step of 50 runs 50, 100,
    // 128, 78, 28, 0, then 50 again.
    int32_t level = m.pulseLevel + (m.pulseFalling ? -m.colourPulse : m.colourPulse);
    if (level >= kPulseTop) level = kPulseTop, m.pulseFalling = 1;
    if (level <= 0) level = 0, m.pulseFalling = 0;
    m.pulseLevel = static_cast<uint8_t>(level);
    const int32_t count = std::min<int32_t>(m.paletteWordCount, 160);
    // Starts from the saved palette each time, so rounding never builds up. Halving the level
    // limits the brightening to 64.
    for (int32_t i = 0; i < count; ++i) m.workingPalette[i] = BrightenColour(m.savedPalettes[0][i], level / 2);
    UploadPalette(PaletteSlotOf(id), m.workingPalette.data(), count);
}

int32_t StepPaletteEffectState(int32_t state, int32_t* level) {
    int32_t next = kHighlightRest, glow = 0;
    if (state == kHighlightStart) {
        next = kHighlightFirstStep;
    } else if (state >= kHighlightFirstStep && state <= kHighlightLastStep) {
        // State 2 gives 12, state 8 the peak of 84, state 9 gives 72 and state 14 gives 12 again.
        // State 14 leads back to 2, so the glow repeats without passing through rest.
        glow = state <= kHighlightPeak ? state - 1 : kHighlightLastStep + 1 - state;
        next = state == kHighlightLastStep ? kHighlightFirstStep : state + 1;
    }
    if (level != nullptr) *level = glow * kHighlightLevelUnit;
    return next;
}

void UpdateActorPaletteEffect(int32_t id, ActorModel& m) {
    // Model 16 has one palette row; it has no highlight row of its own.
    if (m.highlightBits == 0 || id < 0 || id >= 16) return;
    int32_t level = 0;
    const uint8_t state = m.highlightState;
    m.highlightState = static_cast<uint8_t>(StepPaletteEffectState(state, &level));
    // Rest leads only to rest, so the row keeps its last upload until the state is set elsewhere.
    // State 0 does upload, at level 0, which is the plain saved palette.
    if (state == kHighlightRest) return;
    const int32_t count = std::min<int32_t>(m.paletteWordCount, 160);
    std::array<uint16_t, 160> glow;
    for (int32_t i = 0; i < count; ++i) glow[i] = BrightenColour(m.savedPalettes[1][i], level);
    UploadPalette(id + 22, glow.data(), count);
}

void MarkHighlightedLimbs(int32_t id, const ActorModel& m, uint8_t out[kMaxActorJoints]) {
    // Cleared first, so the early returns below mean that no limb is highlighted.
    std::fill(out, out + kMaxActorJoints, uint8_t{0});
    if (m.highlightBits == 0 || m.modelData == nullptr) return;
    const uint32_t limbs = std::min<uint32_t>(m.jointCount, kMaxActorJoints);
    // All eight bits need no body part data, so this works for a model without an actor or stats.
    if (m.highlightBits == 0xFF) {
        std::fill(out, out + limbs, uint8_t{1});
        return;
    }
    const Actor* actor = id >= 0 && id < kActorSlotCount ? g_ActorTable[id] : nullptr;
    if (actor == nullptr || actor->stats == nullptr || m.modelDataSize < kModelHeaderBytes + kModelLimbRecordBytes * limbs)
        return;
    // Each limb belongs to the part sitting on it, else to its parent's part.
    int8_t part[kMaxActorJoints];
    for (uint32_t i = 0; i < limbs; ++i) {
        // Byte 4 of a limb record is its parent limb. Holding it to i - 1 makes sure that only
        // entries already filled are read, even if the data names a later limb.
        part[i] = i == 0 ? -1 : part[std::min<uint32_t>(m.modelData[kModelHeaderBytes + kModelLimbRecordBytes * i + 4], i - 1)];
        for (int8_t n = 0; n < 6; ++n) {
            const ActorBodyPart& p = actor->stats->bodyParts[static_cast<size_t>(n)];
            // Entries with name index 0 are skipped. If two parts name the same joint, the later
            // one wins.
            if (p.nameIndex != 0 && p.jointIndex == i) part[i] = n;
        }
        // The top bit stands for part 0: part 2 is tested with 0x20. Limbs above the first part's
        // joint hold -1 and stay unlit.
        out[i] = part[i] >= 0 && (m.highlightBits & (0x80 >> part[i])) != 0;
    }
}

bool FadeActorPalettes(int32_t id, int32_t kind, int32_t amount) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr) return false;
    const int32_t count = std::min<int32_t>(m->paletteWordCount, 160);
    // Fades the working palette in place, so repeated calls continue from the last step.
    bool lit = FadeColourArray(m->workingPalette.data(), count, amount, kind, m->savedPalettes[0].data());
    UploadPalette(PaletteSlotOf(id), m->workingPalette.data(), count);
    // The weapon's colours follow at colour 160 of the same row.
    EquipmentModel* weapon = id < 10 ? g_EquipmentModelTable[static_cast<size_t>(id * 2)] : nullptr;
    if (weapon != nullptr && weapon->loaded != 0) {
        // 96 is what remains of a 256-colour row after the first 160.
        const int32_t words = std::min<int32_t>(weapon->paletteWordCount, 96);
        uint16_t colours[96];
        std::memcpy(colours, weapon->workingPalette.data(), sizeof(uint16_t) * words);
        // The call stands before the || on purpose: the other way round, a body that is still lit
        // would skip the weapon's fade.
        lit = FadeColourArray(colours, words, amount, kind, nullptr) || lit;
        std::memcpy(weapon->workingPalette.data(), colours, sizeof(uint16_t) * words);
        SetPaletteColours(colours, PaletteSlotOf(id), 160, words);
    }
    return lit;
}

// Works from the joint matrices of the last transform and does not pose the model itself. A mode
// other than 1 or 2 gives the joint.
int32_t GetModelLimbPosition(const ActorModel* m, int32_t limb, int32_t out[2], int32_t mode) {
    if (m == nullptr || m->modelData == nullptr || out == nullptr) return -1;
    if (limb < 0 || limb >= m->jointCount || limb >= kMaxActorJoints) return -4;
    Matrix4096 world = ToMatrix(m->jointMatrices[static_cast<size_t>(limb)]);
    int32_t length = 0;
    if (mode == 1 || mode == 2) std::memcpy(&length, m->modelData + kModelHeaderBytes + kModelLimbRecordBytes * limb, 4);
    // A limb extends along its negative x axis: with a length of 200, mode 1 moves -200 and mode 2
    // moves -100.
    const int32_t along = mode == 2 ? -length / 2 : -length;
    // The projection below uses this loaded state, and the previous rotation and translation are
    // not restored afterwards.
    Render::SetRotationMatrix(g_ViewContext.viewMatrix);
    Render::SetTranslationFromMatrix(g_ViewContext.viewMatrix);
    // Elements 0, 3 and 6 are the limb's x axis in the world, with 12 fraction bits.
    const Render::ShortVector p{static_cast<int16_t>(world.t[0] + ((world.m[0] * along) >> 12)),
                                static_cast<int16_t>(world.t[1] + ((world.m[3] * along) >> 12)),
                                static_cast<int16_t>(world.t[2] + ((world.m[6] * along) >> 12)), 0};
    uint32_t xy = 0, flags = 0;
    int32_t cue = 0;
    const int32_t depth = Render::TransformPerspectiveFull(p, xy, cue, flags);
    out[0] = static_cast<int32_t>(xy);
    out[1] = std::clamp(depth, 0, 0xFFFF);
    return 0;
}

// What the actor drawing state holds is not known: nothing is reset.
void InitActorDrawState() {}

// What the pass's view matrices hold beyond the view context's is not known: nothing is set up.
void SetupActorViewMatrices() {}
// Which fade levels a model keeps is not known: none are stepped.
void StepActorFadeLevels(ActorModel*) {}

}  // namespace OV::Game
