#include "game/field/ModelsStandIn.h"

namespace OV::Game {

ModelsStandIn g_ModelsStandIn;

int32_t QueueModelLoad(const ModelLoadRequest& load, uint32_t) {
    const ModelLoadRequest* request = &load;
    g_ModelsStandIn.queued.push_back(load);
    // The load finishes at once: the record enters its table (with no model data).
    const int32_t id = request->actor;
    if ((request->kind == 1 || request->kind == 2) && request->record && id >= 0 && id < kActorModelCount) {
        auto* m = static_cast<ActorModel*>(request->record);
        m->actorId = static_cast<uint8_t>(id);
        m->parentId = request->type;
        m->display |= 0x07;
        g_ActorModelTable[id] = m;
    } else if ((request->kind == 3 || request->kind == 4) && request->record && id >= 0 && id < kEquipmentModelCount) {
        auto* e = static_cast<EquipmentModel*>(request->record);
        e->flags = static_cast<uint8_t>((e->flags & 0xF0) | (request->type & 0xF));
        e->modelId = static_cast<uint8_t>(request->model);
        g_EquipmentModelTable[id] = e;
    }
    return 0;
}
int32_t FindFreeModelLoadSlot() { return 0; }
void WaitForModelQueue() {}
int32_t ReleaseActorModel(int32_t id) {
    ++g_ModelsStandIn.releasedModels;
    return id >= 0 && id < kActorModelCount && g_ActorModelTable[id] ? 0 : -1;
}
void ReleaseEquipmentModel(int32_t) { ++g_ModelsStandIn.releasedEquipment; }
int32_t PlayActorAnimation(int32_t, int32_t animation, int32_t, int32_t) {
    g_ModelsStandIn.animations.push_back(animation);
    return 0;
}
void SetActorAnimationLocked(int32_t id, int32_t flag) {
    if (id < 0 || id >= kActorModelCount || !g_ActorModelTable[id]) return;
    ActorModel& m = *g_ActorModelTable[id];
    m.flagsD = static_cast<uint8_t>((m.flagsD & ~1) | (flag & 1));
}
const uint8_t* ResolveActorAnimation(ActorModel*, int32_t, const uint8_t** header) {
    if (header) *header = nullptr;
    return nullptr;
}
void ConfigureActorSounds(int32_t, const uint8_t*) { ++g_ModelsStandIn.soundResets; }
void SetActorWeaponDrawn(int32_t, int32_t, int32_t) { ++g_ModelsStandIn.weaponDrawnCalls; }
void PlaySpawnPose(int32_t, int32_t) { ++g_ModelsStandIn.spawnPoses; }
int32_t FindActorJoint(int32_t, int32_t, int32_t) { return -4; }
int32_t GetActorJointAttribute(int32_t, int32_t, int32_t) { return 0; }
int32_t GetActorAnchorPosition(int32_t id, int32_t, int16_t* out, int32_t) {
    const ActorModel* m = id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr;
    if (!m || !out) return -1;
    out[0] = m->x;
    out[1] = static_cast<int16_t>(m->y - m->headHeight);
    out[2] = m->z;
    return 0;
}
void UploadActorHighlightPalette(int32_t, bool) {}
void QueueActorAnimationSet(ActorModel*, int32_t) {}
void QueueWeaponAnimationSet(ActorModel*, int32_t, int32_t, int32_t) {}

void SetupActorViewMatrices() {}
void StepActorModelTextures(int32_t, ActorModel*) {}
void StepActorFadeLevels(ActorModel*) {}
void StepActorTextureAnimations(ActorModel*) {}
void UpdateActorSkeleton(ActorModel* model) { g_ModelsStandIn.skeletonSteps.push_back(model->sequenceStep); }
void UpdateActorBodyTransform(ActorModel*, int32_t) {}
void DrawActorModel(ActorModel*, const Render::Matrix4096& source, int32_t slot) {
    g_ModelsStandIn.drawnSlots.push_back(slot);
    g_ModelsStandIn.drawnOnParent.push_back(&source == g_ModelsStandIn.attachmentParent);
}
const Render::Matrix4096* ResolveAttachmentParent(ActorModel*) { return g_ModelsStandIn.attachmentParent; }

void ResetModelsStandInState() { g_ModelsStandIn = ModelsStandIn{}; }

}  // namespace OV::Game
