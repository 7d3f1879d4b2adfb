#pragma once
// What the actor code asks of the actor models and is not built yet (animation-set
// loads, the highlight palette, view matrices, texture and fade steps), and the call
// shapes the actor pass and the spawners use, which go to the real model code (the
// pass's calls are recorded for its tests).

#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/ModelLoader.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>
#include <vector>

namespace OV::Game {

struct ModelsStandIn {
    std::vector<ModelLoadRequest> queued;  // every request the model load queue took
    // The actor pass: models drawn (slot index, and whether on a parent's limb), skeleton steps.
    std::vector<int32_t> drawnSlots;
    std::vector<bool> drawnOnParent;
    std::vector<uint8_t> skeletonSteps;  // the sequence step each skeleton update saw
    const Render::Matrix4096* attachmentParent = nullptr;  // a test's parent limb
};
extern ModelsStandIn g_ModelsStandIn;


const uint8_t* ResolveActorAnimation(ActorModel* model, int32_t id, const uint8_t** header);
int32_t GetActorAnchorPosition(int32_t id, int32_t anchor, int16_t* out, int32_t mode);
void UploadActorHighlightPalette(int32_t id, bool gimmick);
void QueueActorAnimationSet(ActorModel* model, int32_t id);
void QueueWeaponAnimationSet(ActorModel* model, int32_t id, int32_t flag, int32_t options);

// The per-model steps of the actor pass.
void SetupActorViewMatrices();
void StepActorModelTextures(int32_t id, ActorModel* model);
void StepActorFadeLevels(ActorModel* model);
void StepActorTextureAnimations(ActorModel* model);
void UpdateActorSkeleton(ActorModel* model);
void UpdateActorBodyTransform(ActorModel* model, int32_t flag);
void DrawActorModel(ActorModel* model, const Render::Matrix4096& source, int32_t slot);
const Render::Matrix4096* ResolveAttachmentParent(ActorModel* child);

// Also starts recording the requests the queue takes.
void ResetModelsStandInState();

}  // namespace OV::Game
