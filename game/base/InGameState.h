#pragma once
// The in-game state every subsystem reads: the mode the loop runs this frame and its
// sub-mode, and the player's state flags and position as the loop last read them.

#include "game/base/Actor.h"

#include <cstdint>

namespace OV::Game {

// Console pad bits.
inline constexpr uint32_t kPadL2 = 0x0001, kPadTriangle = 0x0010, kPadCircle = 0x0020, kPadCross = 0x0040,
                          kPadSquare = 0x0080, kPadR3 = 0x0400, kPadStart = 0x0800, kPadUp = 0x1000,
                          kPadRight = 0x2000, kPadDown = 0x4000, kPadLeft = 0x8000;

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
// The player's state flags and position, read by the loop for this frame's handler.
extern uint32_t g_PlayerStateFlags;
extern ObjectPosition g_PlayerPosition;

}  // namespace OV::Game
