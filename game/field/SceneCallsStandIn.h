#pragma once
// Stand-in for the field calls of the event scripts' scene opcodes that the field
// does not build yet: the map-progress value, the model-load option, the room
// subdivision depth, the environment flag, the background picture offset, the
// zone-change music reload and the weapon-mode display bits. Each keeps its arguments.

#include <cstdint>

namespace OV::Game {

struct SceneCallsStandIn {
    int32_t mapProgress[2] = {};
    int32_t modelLoadOption = 0;
    int32_t subdivisionDepth = 0;
    int32_t environmentFlag = 0;
    int32_t backgroundOffset[2] = {};
    int32_t zoneMusicReload = 0;
    uint32_t displayBits[17] = {};
};
extern SceneCallsStandIn g_SceneCallsStandIn;

void SetMapProgressValue(int32_t value, int32_t index);
void SetModelLoadOption(int32_t option);
void SetRoomSubdivisionDepth(int32_t depth);
void SetEnvironmentFlag(int32_t flag);
void SetBackgroundPictureOffset(int32_t x, int32_t y);
void SetZoneMusicReload(int32_t reload);
// Sets (on) or clears the bits of an actor's display flags (the weapon-mode visibility).
void SetActorDisplayBits(int32_t id, uint32_t bits, bool on);

void ResetSceneCallsStandInState();

}  // namespace OV::Game
