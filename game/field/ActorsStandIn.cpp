#include "game/field/ActorsStandIn.h"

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
void SetActorScriptControlFlags(int32_t, int32_t) {}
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

ActorServicesStandIn g_ActorServicesStandIn;

namespace {
StandInActorSlot* StandInSlot(int32_t slot) {
    return slot >= 0 && slot < 17 ? &g_ActorServicesStandIn.slots[slot] : nullptr;
}
template <typename... Args>
void RecordActorCall(const char* name, Args... args) {
    std::string line = std::string(name) + "(";
    const char* separator = "";
    ((line += separator, line += std::to_string(args), separator = ","), ...);
    g_ActorServicesStandIn.calls.push_back(line + ")");
}
}  // namespace

bool IsActorSlotOccupied(int32_t slot) {
    const StandInActorSlot* s = StandInSlot(slot);
    return slot == 0 || (s != nullptr && s->occupied);
}
int32_t FindActorSlotByScriptId(int32_t scriptId) {
    for (int32_t slot = 0; slot < 17; ++slot) {
        const StandInActorSlot& s = g_ActorServicesStandIn.slots[slot];
        if (s.occupied && s.scriptId == scriptId) return slot;
    }
    return 1;
}
int32_t CountActorsOfKind(int32_t kind) {
    int32_t count = 0;
    for (const StandInActorSlot& s : g_ActorServicesStandIn.slots) count += s.occupied && s.kind == kind ? 1 : 0;
    return count;
}
int32_t GetActorHpPercent(int32_t slot) {
    const StandInActorSlot* s = StandInSlot(slot);
    return s != nullptr ? s->hpPercent : 0;
}
int32_t GetActorRetainFlag(int32_t slot) {
    const StandInActorSlot* s = StandInSlot(slot);
    return s != nullptr ? s->retain : 0;
}
int32_t FindLowestGimmickOnTile(int32_t, int32_t) { return g_ActorServicesStandIn.lowestGimmick; }
void PlayActorAnimation(int32_t slot, int32_t animation, int32_t blend, int32_t delay) {
    RecordActorCall("PlayActorAnimation", slot, animation, blend, delay);
}
void ResetActorMotion(int32_t slot) { RecordActorCall("ResetActorMotion", slot); }
void QueueScriptModelLoad(int32_t model) { RecordActorCall("QueueScriptModelLoad", model); }

void ResetActorsStandInState() {
    g_ActorsStandIn = ActorsStandIn{};
    g_ActorServicesStandIn = ActorServicesStandIn{};
}

}  // namespace OV::Game
