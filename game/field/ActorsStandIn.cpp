#include "game/field/ActorsStandIn.h"

#include "game/field/Actor.h"

namespace OV::Game {

ActorsStandIn g_ActorsStandIn;

uint32_t GetActorStateFlags(int32_t actor) { return actor == 0 ? g_ActorsStandIn.playerFlags : 0; }
const ObjectPosition* GetObjectPosition(int32_t actor) { return actor == 0 ? &g_ActorsStandIn.position : nullptr; }
int32_t GetActorFacing(int32_t) { return g_ActorsStandIn.facing; }
bool IsActorWeaponDrawn(int32_t actor) { return actor == 0 && g_ActorsStandIn.weaponDrawn; }
void HaltActorMotion(int32_t) { ++g_ActorsStandIn.halts; }
void HaltAllActors() { ++g_ActorsStandIn.halts; }
void ResumeAllActors() {}
void HaltMovingActors() {}
void QueueAbilityModelLoad(int32_t) {}
int32_t ApplyPlayerMovementInput() {
    ++g_ActorsStandIn.movementInputs;
    return g_ActorsStandIn.movementResult;
}
int32_t UpdateActorLocomotion() { return g_ActorsStandIn.locomotionResult; }
void SetActorMovementCommand(int32_t, int32_t, int32_t) {}
int32_t IsActorBusy(int32_t) { return g_ActorsStandIn.busy; }
int32_t FindActorAhead(int32_t, int32_t, int32_t) { return g_ActorsStandIn.actorAhead; }
void PlayInteractionPose(int32_t, int32_t) {}
void UpdateRoomObjectMotion() {}
int32_t GetActorHp(int32_t) { return g_ActorsStandIn.hp; }
void SetActorHp(int32_t, int32_t hp) { g_ActorsStandIn.hp = hp; }
int32_t GetActorWeaponClass(int32_t) { return g_ActorsStandIn.weaponClass; }
void SetActorRootTransform(const void*) {}
void SetActorRootTransformUnscaled(const void*) {}
void RenderAttachedModel(const void*, const Render::Matrix4096&) {}
void DrawGimmickModel(const void*, const Render::Matrix4096&) {}

void UpdateAndDrawActors(const Render::Matrix4096&) { ++g_ActorsStandIn.actorPasses; }
void ServiceModelLoadQueue() { ++g_ActorsStandIn.modelQueueSteps; }
void EndFrameModelRequestFlags() {}
void InitActorDrawState() {}
void ResetModelAndActorTables() {}
void ResetActorTables() {}

namespace {
void* Spawn(int32_t slot, int32_t kind, int32_t definition, int32_t position, int32_t flags) {
    static Actor standIn{};
    g_ActorsStandIn.spawns.push_back({slot, kind, definition, position, flags});
    if (slot >= 0 && slot < kActorSlotCount) g_ActorTable[slot] = &standIn;
    return &standIn;
}
}  // namespace
void* SpawnObjectActor(int32_t slot, int32_t typeWord, int32_t position, int32_t mode) {
    return Spawn(slot, 0, typeWord, position, mode);
}
void* SpawnEnemyActor(int32_t slot, const ActorPlacement*, const EnemyRecord* definition, int32_t flags) {
    return Spawn(slot, 1, definition != nullptr ? definition->recordId : -1, -1, flags);
}
void* SpawnPositionActor(int32_t slot, int32_t position, int32_t flags) { return Spawn(slot, 2, 127, position, flags); }
void FreeZoneActorModelBuffer() { ++g_ActorsStandIn.zoneModelBufferFrees; }
void PlaceActorOnTile(int32_t, int32_t position, int32_t, int32_t) {
    ++g_ActorsStandIn.placements;
    g_ActorsStandIn.lastPlacementPosition = position;
}
void SetActorSlideVector(int32_t, int32_t x, int32_t, int32_t z) {
    g_ActorsStandIn.slideX = x;
    g_ActorsStandIn.slideZ = z;
}
void ReleaseActorSlot(int32_t slot, int32_t) {
    ++g_ActorsStandIn.releases;
    if (slot > 0 && slot < kActorSlotCount) g_ActorTable[slot] = nullptr;
}
void SetAllEnemiesPaused(int32_t paused) { g_ActorsStandIn.enemiesPaused = paused; }
void ShowAllActors() { ++g_ActorsStandIn.shownAll; }
int32_t SetActorLightOffset(int32_t actor, const int8_t offsets[3]) {
    if (actor < 0 || actor > 15 || offsets == nullptr) return -1;
    ++g_ActorsStandIn.lightOffsetCalls;
    for (int k = 0; k < 3; ++k) g_ActorsStandIn.lightOffsets[actor][k] = offsets[k];
    return 0;
}

void ResetActorsStandInState() { g_ActorsStandIn = ActorsStandIn{}; }

}  // namespace OV::Game
