#pragma once
// The in-game modes: one handler per frame chosen by g_InGameMode, the phases of the
// action mode, and the field interactions free movement starts (examining, doors,
// containers and switches, tile events, the attack and the stance toggle).

#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/ViewContext.h"
#include "game/combat/Defeat.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"

#include <cstdint>

namespace OV::Game {

struct DoorRecord;
struct TileEventRecord;

// Script flags the field reads: room-object settle threshold, door and container keys, opened containers.
inline constexpr int32_t kSettleThresholdFlag = 171;
inline constexpr int32_t kKeyFlagBase = 438;
inline constexpr int32_t kContainerOpenedFlagBase = 960;

extern int32_t g_MenuOpenPending;
// Set only in the frame in which free movement starts the player's attack.
extern int32_t g_ActionBegun;

// The record being interacted with, where it was reached from and by whom.
struct InteractionState {
    void* record;
    ObjectPosition from;
    int32_t actor;
    int32_t cameraDistance;
};
extern InteractionState g_Interaction;

// Runs the handler of the current mode (none in mode 0).
void RunInGameModeHandler();
// The combat phase of the current sub-mode of the action mode.
void RunActionPhase();

void EnterGimmickSettleMode();
void BeginStanceToggle();
void EndStanceToggle();
void EnterDoorMode();
void LeaveDoorMode();
void EnterTileEventMode(TileEventRecord* record, const ObjectPosition& position, int32_t actor);
void EnterContainerMode(RoomContainerRecord* record, int32_t actor);
void ClearInGameSubMode();
void SetActionSubMode6();
void SetActionSubMode9();
void SetActionSubMode10();
void ContinueAfterAction();

int32_t ExamineTileAhead(int32_t actor);
DoorRecord* FindDoorAhead(int32_t actor);
RoomContainerRecord* FindContainerAhead(int32_t actor);
int32_t TryOpenDoorAhead(DoorRecord* exit);
void TryOpenContainer(RoomContainerRecord* record);
void OpenContainerContents();
void StartTileInteraction();
void StartTrapAction(TileEventRecord* record, const ObjectPosition& position, int32_t actor);
// Tile triggers, tile events, exits and pits under the player; 1 when the frame is taken.
int32_t CheckPlayerEnteredTile(int32_t actor, const ObjectPosition& position);
// The same for another actor: 3 a tile event started, 1 or 2 it fell into a pit (1: an
// event starts for it), 0 nothing.
int32_t CheckActorEnteredTile(int32_t actor, const ObjectPosition& position);

// The tile the player was last seen entering, and where it stood then.
struct PlayerTileState {
    uint32_t packed;
    uint32_t moving;
    ObjectPosition position;
    int32_t stored;
};
extern PlayerTileState g_PlayerTile;

void ResetInGameModesState();

}  // namespace OV::Game
