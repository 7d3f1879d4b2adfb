/*
 * Steps and draws the actors, their linked models, attached equipment and gimmicks once per call.
 * Actors go in id order, each one stepped before it is drawn, and equipment follows because it
 * hangs on the joint matrices of its parent actor. Linked models and gimmicks shift the overlay
 * entry of the view context for their own drawing and put it back afterwards. The pass also keeps
 * the shadow-drawn display bit and ends the push-started mark of the crates.
 */
#include "game/base/ViewContext.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorRenderer.h"
#include "game/field/Actors.h"
#include "game/field/Crates.h"
#include "game/field/Locomotion.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"
#include "render/gte/Geometry.h"

namespace OV::Game {

int32_t g_GimmickDrawFrames = 0;
ActorDrawObserver g_ActorDrawObserver = nullptr;

namespace {

// Display byte bits the pass reads and writes.
inline constexpr uint8_t kDisplayHidden = 0x01, kDisplaySkeleton = 0x04, kDisplayShadow = 0x08,
                         kDisplayShadowDrawn = 0x80;
inline constexpr uint8_t kStateAttached = 0x20;
// A whole value of the motion byte, compared for equality, not a bit like the constants above.
inline constexpr uint8_t kMotionUnloaded = 252;
inline constexpr uint8_t kAnimationDoubleStep = 0x08;  // flags C: the sequence runs at two frames per step

// Compares data pointers, so two actors built on the same model data count as sharing it.
// StepModel then leaves the texture animation to the lower id, as a second step would run the
// shared data too fast.
bool SharesModelWithLowerId(int32_t id, const ActorModel& m) {
    for (int32_t lower = 0; lower < id; ++lower)
        if (const ActorModel* other = GetActorModel(lower); other && other->modelData == m.modelData) return true;
    return false;
}

void StepModel(int32_t id, ActorModel& m) {
    StepActorTextureScroll(&m);
    if (m.colourPulse != 0) PulseActorColours(id, m);
    if (m.highlightBits != 0) UpdateActorPaletteEffect(id, m);
    m.display &= static_cast<uint8_t>(~kDisplayShadowDrawn);
    // Without the skeleton bit the model gets just its root transform; fades, texture animations,
    // scripted moves and the sequence do not advance.
    if (!(m.display & kDisplaySkeleton)) {
        SetActorRootTransform(&m);
        return;
    }
    StepActorFadeLevels(&m);
    if (!SharesModelWithLowerId(id, m)) StepActorTextureAnimations(&m);
    if (m.flagsA & 3) RunActorScriptedMove(id, &m);
    // Pacing 4 doubles the step for this update: 1 becomes 2, and 2 becomes 4.
    if (g_FramePacing == 4) m.sequenceStep = static_cast<uint8_t>(m.sequenceStep * 2);
    UpdateActorSkeleton(m);
    // Set afresh after the update so that the doubling cannot build up from frame to frame.
    // Reading flags C here means a change made during the update counts from the next frame.
    m.sequenceStep = (m.flagsC & kAnimationDoubleStep) ? 2 : 1;
}

// The renderer draws through the view and hangs an attached model on its parent limb.
void DrawModel(ActorModel* m, int32_t slot) {
    if (g_ActorDrawObserver != nullptr) g_ActorDrawObserver(slot);
    DrawActorModel(m, 0, slot);
}

// A linked second model drawn with this one: its depth offset (in ordering-table
// entries) and x, y, z offsets are the four bytes of the first link word.
void DrawLinkedModel(int32_t id, ActorModel& m) {
    const int32_t linked = m.linkedId;
    if (linked < 1 || linked >= kActorModelCount || linked == id) return;
    // Link 1 stands for the model itself, which is then drawn a second time at the offset and must
    // not be stepped again.
    ActorModel* other = linked == 1 ? &m : GetActorModel(linked);
    if (!other) return;
    if (other != &m) StepModel(linked, *other);
    // The low byte is the unsigned depth and the rest are signed offsets: 0xFE10F604 gives depth
    // 4, dx -10, dy 16 and dz -2.
    const uint32_t word = static_cast<uint32_t>(m.linkWords[0]);
    const int32_t depth = static_cast<uint8_t>(word);
    const int16_t dx = static_cast<int8_t>(word >> 8), dy = static_cast<int8_t>(word >> 16),
                  dz = static_cast<int8_t>(word >> 24);
    PacketTag* overlay = g_ViewContext.overlayEntry;
    if (overlay) g_ViewContext.overlayEntry = overlay + depth;
    // The position is moved just for this drawing and restored below. The body transform has to
    // run after the move to see the shifted position.
    const int16_t x = other->x, y = other->y, z = other->z;
    other->x = static_cast<int16_t>(x + dx);
    other->y = static_cast<int16_t>(y + dy);
    other->z = static_cast<int16_t>(z + dz);
    UpdateActorBodyTransform(*other, 0);
    DrawModel(other, linked);
    other->x = x;
    other->y = y;
    other->z = z;
    g_ViewContext.overlayEntry = overlay;
}

}  // namespace

ActorDrawObserver SetActorDrawObserver(ActorDrawObserver observer) {
    const ActorDrawObserver previous = g_ActorDrawObserver;
    g_ActorDrawObserver = observer;
    return previous;
}

void UpdateAndDrawActors(const Render::Matrix4096& view) {
    SetupActorViewMatrices();
    for (int32_t id = 0; id < kActorModelCount; ++id) {
        ActorModel* m = GetActorModel(id);
        // A skipped actor also skips its linked model, which is stepped and drawn from this loop
        // body.
        if (!m || m->jointCount == 0 || (m->display & kDisplayHidden) || m->motion == kMotionUnloaded) continue;
        StepModel(id, *m);
        // An attached model is drawn only on a parent limb it can hang on.
        if (!(m->state & kStateAttached) || ResolveAttachmentParent(m) != nullptr) DrawModel(m, id);
        DrawLinkedModel(id, *m);
        // Marks the shadow for models at least 128 high; StepModel clears the bit again at the
        // actor's next step.
        if (m->height >= 128 && (m->display & kDisplayShadow)) m->display |= kDisplayShadowDrawn;
    }

    for (EquipmentModel* e : g_EquipmentModelTable) {
        // The low four flag bits name the parent actor, and joint 0 means no attachment.
        if (!e || !(e->flags & 0x10) || e->jointIndex == 0 || e->jointIndex >= kMaxActorJoints) continue;
        const ActorModel* parent = GetActorModel(e->flags & 0xF);
        // Joins display (low byte) and state (high byte) into one test: display bit 1 set, the
        // hidden bit clear and state bit 0x10 clear. Display 0x0E with state 0x20 passes; state
        // 0x10 fails.
        if (!parent || ((parent->display | parent->state << 8) & 0x1003) != 2) continue;
        // Joint matrices are kept in world space; the instance draws through the view.
        const JointMatrix& j = parent->jointMatrices[e->jointIndex];
        Render::Matrix4096 world{}, joint;
        for (int i = 0; i < 9; ++i) world.m[i] = j.m[i];
        for (int i = 0; i < 3; ++i) world.t[i] = j.t[i];
        Render::ComposeMatrix(view, world, joint);
        RenderAttachedModel(e, joint);
    }

    PacketTag* overlay = g_ViewContext.overlayEntry;
    // Gimmicks draw four ordering-table entries further on; the saved entry is put back after the
    // loop.
    if (overlay) g_ViewContext.overlayEntry = overlay + 4;
    for (int32_t i = 0; i < kGimmickCount; ++i) {
        Gimmick* g = g_GimmickTable[i];
        if (!g || !g->present) continue;
        // A crate stays still in the pass in which its push began and moves from the next one,
        // once the mark is cleared below.
        const bool pushed = i == g_CratePush.pushedGimmick && !g_CratePush.pushStartedThisFrame;
        // The motion step is half the pacing: 1 at pacing 2, 2 at pacing 4.
        if (pushed || g->motionState == 247) UpdateGimmickMotion(g, g_FramePacing / 2);
        DrawGimmickModel(g, view);
    }
    g_ViewContext.overlayEntry = overlay;
    g_CratePush.pushStartedThisFrame = false;
    ++g_GimmickDrawFrames;
}

}  // namespace OV::Game
