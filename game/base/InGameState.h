#pragma once
// The in-game and session state every subsystem reads: the mode the loop runs this
// frame and its sub-mode, the player's state flags and position as the loop last read
// them, whether the room scene is drawn, the play time and the session's flags.

#include "game/base/Actor.h"

#include <cstdint>

namespace OV::Game {

enum InGameModes : int32_t {
    kModeInitial = 0,
    kModeFreeMovement = 1,
    kModeAction = 2,
    kModeEvent = 3,
    kModeEffect = 4,
    kModeCommandMenu = 5,
    kModeShortcutChoice = 6,
    kModeFirstPerson = 7,
    kModeTileEvent = 8,
    kModeContainer = 9,
    kModeStanceChange = 10,
    kModeDoor = 11,
    kModeGimmickSettle = 12,
};

extern int32_t g_InGameMode;
extern int32_t g_InGameSubMode;
// The results the action mode still has to show when the action ends.
extern int32_t g_PendingResultCount;
// The player's state flags and position, read by the loop for this frame's handler.
extern uint32_t g_PlayerStateFlags;
extern ObjectPosition g_PlayerPosition;

// The record a tile event or a container mode interacts with (the tile event or the
// container), where it was reached from and by whom, and the camera distance then.
struct InteractionState {
    void* record;
    ObjectPosition from;
    int32_t actor;
    int32_t cameraDistance;
};
extern InteractionState g_Interaction;

// Sub-mode switches that only write the mode record.
void ClearInGameSubMode();
// The action mode's sub-mode 6 (the action's effects start), with no results pending.
void SetActionSubMode6();
// The action mode's sub-mode 9 (the actors plan again for the current action).
void SetActionSubMode9();

// Whether the room scene is drawn this frame (menus and screens hide it), and the
// effect manager's busy flags of the frame.
extern int32_t g_RoomSceneVisible;
extern int32_t g_EffectBusyFlags;
// Set while the battle modes freeze the room's motion (menus, the pause, containers and
// doors): the room's animations and scrolls hold still. Kept by the battle modes.
extern int32_t g_RoomMotionFrozen;
void SetRoomSceneVisible(int32_t visible);

// The play-time clock the frame wait advances.
struct PlayTimeClock {
    uint8_t frames = 0, seconds = 0, minutes = 0, hours = 0;
};

extern PlayTimeClock g_PlayTime;

// The session's start kind and flags.
struct SessionGlobals {
    uint32_t sessionStartKind = 0;
    bool endingClearPending = false;
    bool inGameSessionActive = false;
};

extern SessionGlobals g_Session;

}  // namespace OV::Game
