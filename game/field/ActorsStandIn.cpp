#include "game/field/ActorsStandIn.h"

namespace OV::Game {

ActorsStandIn g_ActorsStandIn;

uint32_t GetActorStateFlags(int32_t actor) {
    if (actor == 0) return g_ActorsStandIn.playerFlags;
    return actor > 0 && actor < 17 ? g_ActorServicesStandIn.stateFlags[actor] : 0;
}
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
bool IsActorOfKind(int32_t slot, int32_t kind) {
    const StandInActorSlot* s = StandInSlot(slot);
    return s != nullptr && s->occupied && s->kind == kind;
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
void ApplyEventActorSetting(int32_t slot, int32_t value) { RecordActorCall("ApplyEventActorSetting", slot, value); }
void SpawnScriptActor(int32_t slot, int32_t model, uint32_t spawnWord) { RecordActorCall("SpawnScriptActor", slot, model, spawnWord); }
void SlideActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed) { RecordActorCall("SlideActorToPoint", slot, x, y, z, speed); }
void ClearActorModelMotion(int32_t slot) { RecordActorCall("ClearActorModelMotion", slot); }
void SetActorEnabled(int32_t slot, int32_t on) { RecordActorCall("SetActorEnabled", slot, on); }
void RefreshEquipmentModelShade(int32_t slot) { RecordActorCall("RefreshEquipmentModelShade", slot); }
void ConfigureActorSounds(int32_t slot, int32_t a, int32_t b, int32_t c, int32_t d) { RecordActorCall("ConfigureActorSounds", slot, a, b, c, d); }
void MoveActorToTile(int32_t slot, uint32_t tile, int32_t speed, int32_t turn) { RecordActorCall("MoveActorToTile", slot, tile, speed, turn); }
void MoveActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t facing, int32_t speed, int32_t turn) { RecordActorCall("MoveActorToPoint", slot, x, y, z, facing, speed, turn); }
void SetActorTileTarget(int32_t slot, int32_t x, int32_t layer, int32_t z, int32_t turn) { RecordActorCall("SetActorTileTarget", slot, x, layer, z, turn); }
void AttachActorToParent(int32_t slot, int32_t parent, int32_t a, int32_t b) { RecordActorCall("AttachActorToParent", slot, parent, a, b); }
void CheckActorParentLoaded(int32_t slot) { RecordActorCall("CheckActorParentLoaded", slot); }
void TurnActorToAngle(int32_t slot, int32_t angle, int32_t turn) { RecordActorCall("TurnActorToAngle", slot, angle, turn); }
void TurnActorBy(int32_t slot, int32_t delta, int32_t turn) { RecordActorCall("TurnActorBy", slot, delta, turn); }
void TurnActorTowardPoint(int32_t slot, uint32_t point, int32_t turn) { RecordActorCall("TurnActorTowardPoint", slot, point, turn); }
void PlaceActorModel(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t relative) { RecordActorCall("PlaceActorModel", slot, x, y, z, relative); }
void ScriptReleaseActor(int32_t slot) { RecordActorCall("ScriptReleaseActor", slot); }
void SetActorFixedLight(int32_t slot, int32_t on, int32_t r, int32_t g, int32_t b) { RecordActorCall("SetActorFixedLight", slot, on, r, g, b); }
void SetActorNextAnimation(int32_t slot, int32_t animation, int32_t blend, int32_t frame) { RecordActorCall("SetActorNextAnimation", slot, animation, blend, frame); }
void MoveActorWithSpeed(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed) { RecordActorCall("MoveActorWithSpeed", slot, x, y, z, speed); }
void AimActorAtPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed) { RecordActorCall("AimActorAtPoint", slot, x, y, z, speed); }
void SetActorLookTarget(int32_t slot, int32_t target, int32_t x, int32_t y, int32_t z, int32_t speed, int32_t scale) { RecordActorCall("SetActorLookTarget", slot, target, x, y, z, speed, scale); }
void PlayActorAnimationFrom(int32_t slot, int32_t animation, int32_t blend, int32_t frame) { RecordActorCall("PlayActorAnimationFrom", slot, animation, blend, frame); }
void SetActorIdleAnimation(int32_t slot, int32_t animation) { RecordActorCall("SetActorIdleAnimation", slot, animation); }
void QueueActorAnimationLoad(int32_t bank, int32_t id) { RecordActorCall("QueueActorAnimationLoad", bank, id); }
void QueueActorAnimationLoadVariant(int32_t bank, int32_t id, int32_t variant) { RecordActorCall("QueueActorAnimationLoadVariant", bank, id, variant); }
void QueueSharedAnimationLoad(int32_t bank, int32_t id, int32_t variant) { RecordActorCall("QueueSharedAnimationLoad", bank, id, variant); }
void ReleaseSharedAnimationSlot(int32_t slot) { RecordActorCall("ReleaseSharedAnimationSlot", slot); }
void SelectSharedAnimationBank(int32_t bank) { RecordActorCall("SelectSharedAnimationBank", bank); }
void SetActorModelLink(int32_t slot, int32_t on, uint32_t link, int32_t r, int32_t g, int32_t b) { RecordActorCall("SetActorModelLink", slot, on, link, r, g, b); }
void PlayActorWeaponAnimation(int32_t slot, int32_t animation) { RecordActorCall("PlayActorWeaponAnimation", slot, animation); }
void SetAllEnemiesPaused(int32_t on) { RecordActorCall("SetAllEnemiesPaused", on); }
void RestoreActorFully(int32_t slot) { RecordActorCall("RestoreActorFully", slot); }
void LoadActorEquipmentFromStats(int32_t slot) { RecordActorCall("LoadActorEquipmentFromStats", slot); }
void LoadActorEquipmentModels(int32_t slot, int32_t equipment, int32_t option) { RecordActorCall("LoadActorEquipmentModels", slot, equipment, option); }
void SetActorShadePulse(int32_t slot, int32_t rate) { RecordActorCall("SetActorShadePulse", slot, rate); }
void ApplyActorPreset(int32_t slot, int32_t preset) { RecordActorCall("ApplyActorPreset", slot, preset); }
void SetActorPaused(int32_t slot, int32_t on) { RecordActorCall("SetActorPaused", slot, on); }
void SetActorDisplayFlags(int32_t slot, int32_t flags) {
    RecordActorCall("SetActorDisplayFlags", slot, flags);
    if (slot >= 0 && slot < 17) g_ActorServicesStandIn.displayFlags[slot] = static_cast<uint32_t>(flags);
}
uint32_t GetActorDisplayFlags(int32_t slot) { return slot >= 0 && slot < 17 ? g_ActorServicesStandIn.displayFlags[slot] : 0; }
int32_t ScriptFindFreeModelLoadSlot() {
    if (g_ActorServicesStandIn.busyModelLoads <= 0) return 0;
    --g_ActorServicesStandIn.busyModelLoads;
    return 1;
}
int32_t RetireSharedAnimationBank(int32_t bank) {
    RecordActorCall("RetireSharedAnimationBank", bank);
    if (g_ActorServicesStandIn.bankRetireWaits <= 0) return 0;
    --g_ActorServicesStandIn.bankRetireWaits;
    return -1;
}
void RecordStandInCall(const std::string& line) { g_ActorServicesStandIn.calls.push_back(line); }
bool GetActorJointMatrixById(int32_t slot, int32_t joint, Render::Matrix4096* out) {
    RecordActorCall("GetActorJointMatrixById", slot, joint);
    *out = {};
    return IsActorSlotOccupied(slot);
}
void GetActorJointScreenPosition(const Render::Matrix4096&, int32_t* x, int32_t* y) {
    *x = g_ActorServicesStandIn.jointScreen[0];
    *y = g_ActorServicesStandIn.jointScreen[1];
}


void ResetActorsStandInState() {
    g_ActorsStandIn = ActorsStandIn{};
    g_ActorServicesStandIn = ActorServicesStandIn{};
}

}  // namespace OV::Game
