#pragma once
// Stand-in for the actors' movement until it lands: locomotion and the player's walk
// answer what a test gives them.

#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::Game {

struct ActorsStandIn {
    // Calls seen (tests).
    int32_t positionSpawns = 0, lastSpawnSlot = -1;
    uint32_t lastSpawnPosition = 0;
};
extern ActorsStandIn g_ActorsStandIn;

void QueueAbilityModelLoad(int32_t actionId);
void PlayInteractionPose(int32_t actor, int32_t pose);


void EndFrameModelRequestFlags();
void InitActorDrawState();

// The placement actor made from its own position bytes (no zone definition); the
// creation code has no entry for it yet.
void* SpawnPositionActor(int32_t slot, uint32_t position, int32_t flags);
// Actor operations the event scripts call: each records its call, in order, as
// "Name(arguments)"; the Event* movement shapes then run the real movement command.
struct ActorServicesStandIn {
    std::vector<std::string> calls;
};
extern ActorServicesStandIn g_ActorServicesStandIn;

void RecordStandInCall(const std::string& line);
void ApplyEventActorSetting(int32_t slot, int32_t value);
void EventSlideActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed);
void EventClearActorModelMotion(int32_t slot);
void EventMoveActorToTile(int32_t slot, uint32_t tile, int32_t speed, int32_t turn);
void EventMoveActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t facing, int32_t speed, int32_t turn);
void SetActorTileTarget(int32_t slot, int32_t x, int32_t layer, int32_t z, int32_t turn);
void EventTurnActorToAngle(int32_t slot, int32_t angle, int32_t turn);
void TurnActorBy(int32_t slot, int32_t delta, int32_t turn);
void TurnActorTowardPoint(int32_t slot, uint32_t point, int32_t turn);
void PlaceActorModel(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t relative);
void MoveActorWithSpeed(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed);
void AimActorAtPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed);
void SetActorIdleAnimation(int32_t slot, int32_t animation);
void QueueActorAnimationLoadVariant(int32_t bank, int32_t id, int32_t variant);
void ReleaseSharedAnimationSlot(int32_t slot);
void ApplyActorPreset(int32_t slot, int32_t preset);
void EventResetActorMotion(int32_t slot);

void ResetActorsStandInState();

}  // namespace OV::Game
