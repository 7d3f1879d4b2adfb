#pragma once
// Switching the field between free play and the frozen, dimmed state of menus,
// targeting and result screens; the start of the tile-event and container modes; the
// battle stance; and the dispatch of command-menu choices.

#include "game/base/Actor.h"

#include <cstdint>

namespace OV::Game {

struct MenuStatusBlock;
struct RoomContainerRecord;
struct TileEventRecord;

extern int32_t g_FieldOverlayShown;

void EnterDimmedPause();
void LeaveDimmedPause();
void DimFieldShort();
void RestoreFieldShort();
void OpenShortcutChoice();
void LeaveDimmedMode();
void OpenCommandMenuDimmed();
void CloseMenuAndRestoreField(MenuStatusBlock* command);
void ReturnToFreeMovement();
void FreezeFieldForContainer();
void FreezeFieldForDoor();
// Waits for the pushed room objects to come to rest (the player halted).
void EnterGimmickSettleMode();
// The tile event (a trap) or the container the actor reached starts its mode: the
// interaction record, the camera distance to ease back to, every actor halted.
void EnterTileEventMode(TileEventRecord* record, const ObjectPosition& position, int32_t actor);
void EnterContainerMode(RoomContainerRecord* record, int32_t actor);
// The action mode's sub-mode 10 (the outcome check), the acting actor's limb trails ended.
void SetActionSubMode10();
int32_t SetFieldOverlayShown(int32_t on);
// The battle HUD's hidden flag, with the field overlay fading out while it is hidden.
void SetHudHiddenWithOverlay(int32_t hidden);
int32_t GetActorStanceBit(int32_t slot);
void SetActorBattleStance(int32_t slot, int32_t how);
void DispatchPlayerCommand(const MenuStatusBlock* command);

void PlayFieldEffect(int32_t effect);
void ReturnToFreeMovementAfterAction();

void ResetBattleModesState();

}  // namespace OV::Game
