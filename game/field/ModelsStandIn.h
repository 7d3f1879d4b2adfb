#pragma once
// Stand-in for the actor models until they land: the load queue, animation and
// sound calls, joints and poses that the actor table and the spawners use. The
// queue takes requests and finishes them at once; the rest does nothing.

#include "game/field/Actor.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>
#include <vector>

namespace OV::Game {

struct ModelsStandIn {
    std::vector<ModelLoadRequest> queued;  // every request QueueModelLoad took
    std::vector<int32_t> animations;       // PlayActorAnimation ids, in order
    int32_t releasedModels = 0, releasedEquipment = 0, spawnPoses = 0, soundResets = 0;
    int32_t weaponDrawnCalls = 0;
    // The actor pass: models drawn (slot index, and whether on a parent's limb), skeleton steps.
    std::vector<int32_t> drawnSlots;
    std::vector<bool> drawnOnParent;
    std::vector<uint8_t> skeletonSteps;  // the sequence step each skeleton update saw
    const Render::Matrix4096* attachmentParent = nullptr;
};
extern ModelsStandIn g_ModelsStandIn;

// Takes a request (data, when in memory, of dataBytes bytes); its index.
int32_t QueueModelLoad(const ModelLoadRequest& request, uint32_t dataBytes = 0);
// Runs the model load queue, a frame at a time, until it is empty.
void WaitForModelQueue();
int32_t FindFreeModelLoadSlot();
int32_t ReleaseActorModel(int32_t id);
void ReleaseEquipmentModel(int32_t slot);
int32_t PlayActorAnimation(int32_t id, int32_t animation, int32_t reserved, int32_t blend);
void SetActorAnimationLocked(int32_t id, int32_t flag);
const uint8_t* ResolveActorAnimation(ActorModel* model, int32_t id, const uint8_t** header);
void ConfigureActorSounds(int32_t id, const uint8_t* setting);
void SetActorWeaponDrawn(int32_t id, int32_t drawn, int32_t mode);
void PlaySpawnPose(int32_t id, int32_t pose);
int32_t FindActorJoint(int32_t id, int32_t key, int32_t kind);
int32_t GetActorJointAttribute(int32_t id, int32_t joint, int32_t kind);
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

void ResetModelsStandInState();

}  // namespace OV::Game
