#include "game/field/ActorsStandIn.h"

#include "game/field/Actor.h"

namespace OV::Game {

ActorsStandIn g_ActorsStandIn;

uint32_t GetActorStateFlags(int32_t actor) { return actor == 0 ? g_ActorsStandIn.playerFlags : 0; }
const ObjectPosition* GetObjectPosition(int32_t actor) { return actor == 0 ? &g_ActorsStandIn.position : nullptr; }
int32_t GetActorFacing(int32_t) { return g_ActorsStandIn.facing; }
bool IsActorWeaponDrawn(int32_t actor) { return actor == 0 && g_ActorsStandIn.weaponDrawn; }
void ResumeAllActors() {}
void HaltMovingActors() {}
void QueueAbilityModelLoad(int32_t) {}
void SetActorScriptControlFlags(int32_t, int32_t) {}
int32_t ApplyPlayerMovementInput() {
    ++g_ActorsStandIn.movementInputs;
    return g_ActorsStandIn.movementResult;
}
int32_t UpdateActorLocomotion() { return g_ActorsStandIn.locomotionResult; }
void SetActorMovementCommand(int32_t, int32_t, int32_t) {}
int32_t FindActorAhead(int32_t, int32_t, int32_t) { return g_ActorsStandIn.actorAhead; }
void PlayInteractionPose(int32_t, int32_t) {}
void UpdateRoomObjectMotion() {}
int32_t GetActorHp(int32_t) { return g_ActorsStandIn.hp; }
void SetActorHp(int32_t, int32_t hp) { g_ActorsStandIn.hp = hp; }
int32_t GetActorWeaponClass(int32_t) { return g_ActorsStandIn.weaponClass; }

void ResetActorModelState(int32_t id) {
    ActorModel* m = id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr;
    if (m == nullptr) return;
    m->scale = {4096, 4096, 4096};
    m->lookTargetId = -2;
    m->display |= 7;
    m->sequenceStep = 1;
    m->resetByte = 4;
}
void AttachActorToParent(int32_t id, int32_t parentId, int32_t joint) {
    ActorModel* m = id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr;
    if (m == nullptr) return;
    if (parentId >= 0) m->parentId = static_cast<uint8_t>(parentId);
    m->parentJoint = static_cast<uint8_t>(joint);
    m->x = m->y = m->z = 0;
    m->state |= 0x20;
}
void PlaceActorOnTile(int32_t id, uint32_t packed, int32_t height, int32_t) {
    ActorModel* m = id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr;
    if (m == nullptr) return;
    m->tilePosition = packed;
    m->x = static_cast<int16_t>((packed & 0xFF) * 128 + 64);
    m->z = static_cast<int16_t>(((packed >> 16) & 0xFF) * 128 + 64);
    m->y = static_cast<int16_t>(height);
    m->facing = static_cast<int16_t>(((packed >> 24) & 0xFF) * 16);
}

void UpdateAndDrawActors(const Render::Matrix4096&) { ++g_ActorsStandIn.actorPasses; }
void EndFrameModelRequestFlags() {}
void InitActorDrawState() {}
void ResetModelAndActorTables() {}
void ResetActorTables() {}

void ResetActorsStandInState() { g_ActorsStandIn = ActorsStandIn{}; }

}  // namespace OV::Game
