/*
 * Keeps an ordered text log of actor calls so that a test can compare it with what it expects.
 * Several functions first add their line to g_ActorServicesStandIn and then pass the arguments to
 * a movement command, repacking coordinates on the way; others stop after the log line. Position
 * spawns are counted apart, in g_ActorsStandIn. Both records last until ResetActorsStandInState
 * replaces them.
 */
#include "game/field/ActorsStandIn.h"

#include "game/field/ActorRenderer.h"
#include "game/field/Locomotion.h"

namespace OV::Game {

ActorsStandIn g_ActorsStandIn;

void QueueAbilityModelLoad(int32_t) {}
void PlayInteractionPose(int32_t, int32_t) {}

void EndFrameModelRequestFlags() {}
void InitActorDrawState() {}

// Counts the request, keeps its slot and position and returns null, so a caller has no actor to
// work on afterwards.
void* SpawnPositionActor(int32_t slot, uint32_t position, int32_t) {
    ++g_ActorsStandIn.positionSpawns;
    g_ActorsStandIn.lastSpawnSlot = slot;
    g_ActorsStandIn.lastSpawnPosition = position;
    return nullptr;
}


ActorServicesStandIn g_ActorServicesStandIn;

namespace {
template <typename... Args>
void RecordActorCall(const char* name, Args... args) {
    std::string line = std::string(name) + "(";
    // The separator is empty for the first argument and a comma from then on, with no space: 2 and
    // 7 give Name(2,7).
    const char* separator = "";
    ((line += separator, line += std::to_string(args), separator = ","), ...);
    g_ActorServicesStandIn.calls.push_back(line + ")");
}
}  // namespace

void RecordStandInCall(const std::string& line) { g_ActorServicesStandIn.calls.push_back(line); }
void ApplyEventActorSetting(int32_t slot, int32_t value) { RecordActorCall("ApplyEventActorSetting", slot, value); }
namespace {
// Narrows to 16 bits, so coordinates have to lie within -32768..32767: 70000 would arrive as 4464.
// The log lines show the full values.
Render::ShortVector Point(int32_t x, int32_t y, int32_t z, int32_t w = 0) {
    return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), static_cast<int16_t>(w)};
}
}  // namespace
void EventSlideActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed) {
    RecordActorCall("SlideActorToPoint", slot, x, y, z, speed);
    SlideActorToPoint(slot, Point(x, y, z), speed);
}
void EventClearActorModelMotion(int32_t slot) {
    RecordActorCall("ClearActorModelMotion", slot);
    ClearActorModelMotion(slot);
}
void EventMoveActorToTile(int32_t slot, uint32_t tile, int32_t speed, int32_t turn) {
    RecordActorCall("MoveActorToTile", slot, tile, speed, turn);
    MoveActorToTile(slot, tile, speed, turn);
}
void EventMoveActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t facing, int32_t speed, int32_t turn) {
    RecordActorCall("MoveActorToPoint", slot, x, y, z, facing, speed, turn);
    // The facing travels as the fourth component of the point.
    MoveActorToPoint(slot, Point(x, y, z, facing), speed, turn);
}
void SetActorTileTarget(int32_t slot, int32_t x, int32_t layer, int32_t z, int32_t turn) {
    RecordActorCall("SetActorTileTarget", slot, x, layer, z, turn);
    TurnActorTowardTile(slot, PackTile(x, layer, z), -1, turn);
}
void EventTurnActorToAngle(int32_t slot, int32_t angle, int32_t turn) {
    RecordActorCall("TurnActorToAngle", slot, angle, turn);
    TurnActorToAngle(slot, angle, turn);
}
void TurnActorBy(int32_t slot, int32_t delta, int32_t turn) {
    RecordActorCall("TurnActorBy", slot, delta, turn);
    TurnActorByDelta(slot, delta, turn);
}
void TurnActorTowardPoint(int32_t slot, uint32_t point, int32_t turn) {
    RecordActorCall("TurnActorTowardPoint", slot, point, turn);
    // Only the low 24 bits are passed on as the tile: 0x05123456 turns the actor toward
    // 0x00123456, while the log shows the whole word in decimal.
    TurnActorTowardTile(slot, point & 0x00FFFFFFu, -1, turn);
}
void PlaceActorModel(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t relative) { RecordActorCall("PlaceActorModel", slot, x, y, z, relative); }
void MoveActorWithSpeed(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed) {
    RecordActorCall("MoveActorWithSpeed", slot, x, y, z, speed);
    SlideActorToPoint(slot, Point(x, y, z), speed);
}
void AimActorAtPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed) {
    RecordActorCall("AimActorAtPoint", slot, x, y, z, speed);
    // The ShortVector argument picks another overload than the packed-word function above, so one
    // log line is written here.
    TurnActorTowardPoint(slot, Point(x, y, z), speed);
}
void SetActorIdleAnimation(int32_t slot, int32_t animation) { RecordActorCall("SetActorIdleAnimation", slot, animation); }
void QueueActorAnimationLoadVariant(int32_t bank, int32_t id, int32_t variant) { RecordActorCall("QueueActorAnimationLoadVariant", bank, id, variant); }
void ReleaseSharedAnimationSlot(int32_t slot) { RecordActorCall("ReleaseSharedAnimationSlot", slot); }
void ApplyActorPreset(int32_t slot, int32_t preset) { RecordActorCall("ApplyActorPreset", slot, preset); }
void EventResetActorMotion(int32_t slot) {
    RecordActorCall("ResetActorMotion", slot);
    ResetActorMotion(slot);
}

void ResetActorsStandInState() {
    g_ActorsStandIn = ActorsStandIn{};
    g_ActorServicesStandIn = ActorServicesStandIn{};
}

}  // namespace OV::Game
