#include "game/field/ActorsStandIn.h"

namespace OV::Game {

ActorsStandIn g_ActorsStandIn;

void HaltActorMotion(int32_t) { ++g_ActorsStandIn.halts; }
void HaltAllActors() { ++g_ActorsStandIn.halts; }
void HaltMovingActors() {}
void QueueAbilityModelLoad(int32_t) {}
int32_t ApplyPlayerMovementInput() {
    ++g_ActorsStandIn.movementInputs;
    return g_ActorsStandIn.movementResult;
}
int32_t UpdateActorLocomotion() { return g_ActorsStandIn.locomotionResult; }
int32_t IsActorBusy(int32_t) { return g_ActorsStandIn.busy; }
void PlayInteractionPose(int32_t, int32_t) {}
void UpdateRoomObjectMotion() {}
void RunActorScriptedMove(int32_t, ActorModel*) {}
void SetObjectSpeedLimits(int32_t, int32_t, int32_t) {}
void SetActorRootTransform(const void*) { ++g_ActorsStandIn.rootTransforms; }
void SetActorRootTransformUnscaled(const void*) {}
void RenderAttachedModel(const void*, const Render::Matrix4096&) { ++g_ActorsStandIn.attachedModelsDrawn; }
void DrawGimmickModel(const void*, const Render::Matrix4096&) { ++g_ActorsStandIn.gimmicksDrawn; }

void ServiceModelLoadQueue() { ++g_ActorsStandIn.modelQueueSteps; }
void EndFrameModelRequestFlags() {}
void InitActorDrawState() {}

ActorServicesStandIn g_ActorServicesStandIn;

namespace {
template <typename... Args>
void RecordActorCall(const char* name, Args... args) {
    std::string line = std::string(name) + "(";
    const char* separator = "";
    ((line += separator, line += std::to_string(args), separator = ","), ...);
    g_ActorServicesStandIn.calls.push_back(line + ")");
}
}  // namespace

void RecordStandInCall(const std::string& line) { g_ActorServicesStandIn.calls.push_back(line); }
void ApplyEventActorSetting(int32_t slot, int32_t value) { RecordActorCall("ApplyEventActorSetting", slot, value); }
void SlideActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed) { RecordActorCall("SlideActorToPoint", slot, x, y, z, speed); }
void ClearActorModelMotion(int32_t slot) { RecordActorCall("ClearActorModelMotion", slot); }
void MoveActorToTile(int32_t slot, uint32_t tile, int32_t speed, int32_t turn) { RecordActorCall("MoveActorToTile", slot, tile, speed, turn); }
void MoveActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t facing, int32_t speed, int32_t turn) { RecordActorCall("MoveActorToPoint", slot, x, y, z, facing, speed, turn); }
void SetActorTileTarget(int32_t slot, int32_t x, int32_t layer, int32_t z, int32_t turn) { RecordActorCall("SetActorTileTarget", slot, x, layer, z, turn); }
void TurnActorToAngle(int32_t slot, int32_t angle, int32_t turn) { RecordActorCall("TurnActorToAngle", slot, angle, turn); }
void TurnActorBy(int32_t slot, int32_t delta, int32_t turn) { RecordActorCall("TurnActorBy", slot, delta, turn); }
void TurnActorTowardPoint(int32_t slot, uint32_t point, int32_t turn) { RecordActorCall("TurnActorTowardPoint", slot, point, turn); }
void PlaceActorModel(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t relative) { RecordActorCall("PlaceActorModel", slot, x, y, z, relative); }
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
void PlayActorWeaponAnimation(int32_t slot, int32_t animation) { RecordActorCall("PlayActorWeaponAnimation", slot, animation); }
void SetActorShadePulse(int32_t slot, int32_t rate) { RecordActorCall("SetActorShadePulse", slot, rate); }
void ApplyActorPreset(int32_t slot, int32_t preset) { RecordActorCall("ApplyActorPreset", slot, preset); }
void ResetActorMotion(int32_t slot) { RecordActorCall("ResetActorMotion", slot); }
int32_t RetireSharedAnimationBank(int32_t bank) {
    RecordActorCall("RetireSharedAnimationBank", bank);
    if (g_ActorServicesStandIn.bankRetireWaits <= 0) return 0;
    --g_ActorServicesStandIn.bankRetireWaits;
    return -1;
}
bool GetActorJointMatrixById(int32_t slot, int32_t joint, Render::Matrix4096* out) {
    RecordActorCall("GetActorJointMatrixById", slot, joint);
    *out = {};
    return GetActorModel(slot) != nullptr;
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
