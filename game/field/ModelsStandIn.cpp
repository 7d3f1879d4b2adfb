#include "game/field/ModelsStandIn.h"

#include "game/field/ActorRenderer.h"
#include "game/field/ViewContext.h"
#include "render/gte/Geometry.h"

#include <cstring>

namespace OV::Game {

ModelsStandIn g_ModelsStandIn;

const uint8_t* ResolveActorAnimation(ActorModel* model, int32_t id, const uint8_t** header) {
    AnimationRef ref;
    const bool found = ResolveActorAnimation(static_cast<const ActorModel*>(model), id, &ref);
    if (header) *header = found ? ref.bank + ref.header : nullptr;
    return found ? ref.bank : nullptr;
}

int32_t GetActorAnchorPosition(int32_t id, int32_t anchor, int16_t* out, int32_t mode) {
    JointPoint p{};
    const int32_t result = GetActorAnchorPosition(id, anchor, &p, mode);
    if (result == 0 && out != nullptr) {
        out[0] = p.x;
        out[1] = p.y;
        out[2] = static_cast<int16_t>(p.z);
    }
    return result;
}

void UploadActorHighlightPalette(int32_t, bool) {}
void QueueActorAnimationSet(ActorModel*, int32_t) {}
void QueueWeaponAnimationSet(ActorModel*, int32_t, int32_t, int32_t) {}

void SetupActorViewMatrices() {}
void StepActorModelTextures(int32_t, ActorModel*) {}
void StepActorFadeLevels(ActorModel*) {}
void StepActorTextureAnimations(ActorModel*) {}
void UpdateActorSkeleton(ActorModel* model) {
    g_ModelsStandIn.skeletonSteps.push_back(model->sequenceStep);
    UpdateActorSkeleton(*model);
}
void UpdateActorBodyTransform(ActorModel* model, int32_t flag) { UpdateActorBodyTransform(*model, flag); }
void DrawActorModel(ActorModel* model, const Render::Matrix4096& source, int32_t slot) {
    g_ModelsStandIn.drawnSlots.push_back(slot);
    g_ModelsStandIn.drawnOnParent.push_back(&source == g_ModelsStandIn.attachmentParent);
    // The renderer draws through the view and hangs an attached model on its parent itself.
    DrawActorModel(model, 0, slot);
}
const Render::Matrix4096* ResolveAttachmentParent(ActorModel* child) {
    if (g_ModelsStandIn.attachmentParent != nullptr) return g_ModelsStandIn.attachmentParent;
    static Render::Matrix4096 g_ParentLimb;
    const JointMatrix* joint = ResolveAttachmentParent(static_cast<const ActorModel*>(child));
    if (joint == nullptr) return nullptr;
    Render::Matrix4096 world;
    std::memcpy(&world, joint, sizeof world);
    Render::ComposeMatrix(g_ViewContext.viewMatrix, world, g_ParentLimb);
    return &g_ParentLimb;
}

void ResetModelsStandInState() {
    g_ModelsStandIn = ModelsStandIn{};
    SetModelLoadObserver([](const ModelLoadRequest& r) { g_ModelsStandIn.queued.push_back(r); });
}

}  // namespace OV::Game
