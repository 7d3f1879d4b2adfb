/*
 * Moves the field between free play and its paused states by setting the mode globals and calling
 * the field, HUD and menu code. The pausing runs through Dim and Restore, which belong together as
 * a pair. DispatchPlayerCommand takes the player's menu choice and either starts a combat action
 * or closes the menu and restores the field. EnterTileEventMode and EnterContainerMode fill
 * g_Interaction, and SetActionSubMode10 takes its actor from there, so that record must be set
 * first.
 */
#include "game/combat/BattleModes.h"

#include "game/base/InGameState.h"
#include "game/base/MenuStatus.h"
#include "game/base/OptionSettings.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatCamera.h"
#include "game/combat/CombatResults.h"
#include "game/combat/CurrentAction.h"
#include "game/combat/EffectLaunches.h"
#include "game/combat/Targeting.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/MapProgress.h"
#include "game/field/Mechanisms.h"
#include "game/field/PaletteFades.h"
#include "game/field/ScreenTransition.h"
#include "game/combat/TileEvents.h"
#include "game/screens/BattleHud.h"  // calls SetHudHidden, SetHudStanceIcon
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"  // calls ShowBattleInfoMessage

namespace OV::Game {

int32_t g_RoomMotionFrozen = 0;
int32_t g_FieldOverlayShown = 1;

namespace {

inline constexpr int32_t kExitTakenFlag = 183;

// The full form also covers the platforms and the actor markers, so the matching Restore needs the
// same argument: Restore(false) after Dim(true) would leave platforms paused and markers
// suppressed.
void Dim(bool full) {
    FlashPaletteSlots(13, 4, -4, -4, 0);
    SetPaletteEffectsEnabled(0);
    PauseAllActors();
    SetAmbientFreeze(1);
    if (full) SetPlatformsPaused(1);
    SetFieldOverlayShown(0);
    SetBattleAmbience(1);
    if (full) SetActorMarkersSuppressed(1);
    g_RoomMotionFrozen = 1;
}

void Restore(bool full) {
    SetPaletteEffectsEnabled(1);
    FlashPalettesAndLight(8, 4, 0, 0, 0);
    ResumeAllActors();
    SetAmbientFreeze(0);
    if (full) SetPlatformsPaused(0);
    // After a short dim the overlay stays at 0 here; showing it again takes a separate
    // SetFieldOverlayShown(1).
    if (full) SetFieldOverlayShown(1);
    SetBattleAmbience(0);
    if (full) SetActorMarkersSuppressed(0);
    g_RoomMotionFrozen = 0;
}

}  // namespace





void EnterDimmedPause() { Dim(true); }
void LeaveDimmedPause() { Restore(true); }
void DimFieldShort() { Dim(false); }
void RestoreFieldShort() { Restore(false); }

void OpenShortcutChoice() {
    g_InGameMode = kModeShortcutChoice;
    Dim(true);
}
void LeaveDimmedMode() {
    g_InGameMode = kModeFreeMovement;
    Restore(true);
}
void OpenCommandMenuDimmed() {
    g_InGameMode = kModeCommandMenu;
    g_InGameSubMode = 1;
    // The icon value is 2 or 3 while the menu is open; DispatchPlayerCommand puts back the plain 0
    // or 1.
    SetHudStanceIcon(GetActorStanceBit(0) | 2);
    Dim(true);
}
// The mode globals are left alone, so changing the mode is up to the caller.
void CloseMenuAndRestoreField(MenuStatusBlock* command) {
    FreeMenuWindows();
    if (command != nullptr) command->status = 0;
    Restore(true);
}
void ReturnToFreeMovement() {
    g_InGameMode = kModeFreeMovement;
    g_InGameSubMode = 0;
    MarkRoomVisited();
}
void FreezeFieldForContainer() {
    // The loop starts at 1 because slot 0 is the player, who is not halted here.
    for (int32_t slot = 1; slot < 16; ++slot) HaltActorMotion(slot);
    SetFieldOverlayShown(0);
    SetActorMarkersSuppressed(1);
    g_RoomMotionFrozen = 1;
}
void FreezeFieldForDoor() {
    for (int32_t slot = 1; slot < 16; ++slot) HaltActorMotion(slot);
    SetActorMarkersSuppressed(1);
    g_RoomMotionFrozen = 1;
}

void EnterGimmickSettleMode() {
    g_InGameMode = kModeGimmickSettle;
    g_InGameSubMode = 0;
    HaltActorMotion(0);
}

void EnterTileEventMode(TileEventRecord* record, const ObjectPosition& position, int32_t actor) {
    g_InGameMode = kModeTileEvent;
    g_InGameSubMode = 1;
    g_Interaction = {record, position, actor, GetFieldCameraDistance()};
    StoreActionCameraDistance();  // the distance the camera eases back to when the action ends
    HaltAllActors();
    // Kind 2 passes 8 as the second argument. Without a record the mode still starts, but with no
    // message.
    if (record != nullptr && InfoMessagesEnabled()) ShowBattleInfoMessage(11, record->kind + 6, 0);
    ClearActionStateFlags();
}

void EnterContainerMode(RoomContainerRecord* record, int32_t actor) {
    ObjectPosition position{};
    GetObjectPosition(actor, &position);
    g_InGameMode = kModeContainer;
    g_InGameSubMode = 1;
    g_Interaction = {record, position, actor, GetFieldCameraDistance()};
    StoreActionCameraDistance();  // the distance the camera eases back to when the action ends
    HaltAllActors();
    PoseTowardContainer(actor, record, 1);
}

void SetActionSubMode10() {
    g_InGameSubMode = 10;
    EndLimbTrails(g_Interaction.actor, 240);
}

// The full value is stored, but only its low byte is answered.
int32_t SetFieldOverlayShown(int32_t on) {
    g_FieldOverlayShown = on;
    return on & 0xFF;
}

void SetHudHiddenWithOverlay(int32_t hidden) {
    SetHudHidden(hidden);
    SetFieldOverlayShown(hidden == 0 ? 1 : 0);
}

int32_t GetActorStanceBit(int32_t slot) {
    const Actor* a = GetActor(slot);
    return a != nullptr ? static_cast<int32_t>(a->stance & 1) : 0;
}

// A how of 2 flips the stance bit of the actor in any slot. 0 and 1 set that bit for the player
// only and choose the kind word for other actors; other values do nothing.
void SetActorBattleStance(int32_t slot, int32_t how) {
    Actor* a = GetActor(slot);
    if (a == nullptr) return;
    if (how == 2) {
        a->stance ^= 1;
        SetActorWeaponDrawn(slot, static_cast<int32_t>(a->stance & 1), 0);
        if (slot == 0) SetHudStanceIcon(static_cast<int32_t>(a->stance & 1));
        return;
    }
    if (how != 0 && how != 1) return;
    if (slot == 0) {
        // Only bit 0 is replaced: stance 5 with how 0 becomes 4.
        a->stance = (a->stance & ~1u) | static_cast<uint32_t>(how);
        SetActorWeaponDrawn(0, how, 1);
        SetHudStanceIcon(how);
        return;
    }
    // Another actor's movement style is its kind word: hostile (4) with the weapon drawn,
    // non-hostile (8) with it sheathed; other kinds keep theirs.
    if (a->kind == kActorKindHostile || a->kind == kActorKindPeaceful)
        a->kind = how == 1 ? kActorKindHostile : kActorKindPeaceful;
}

void DispatchPlayerCommand(const MenuStatusBlock* command) {
    SetFieldOverlayShown(1);
    SetHudStanceIcon(GetActorStanceBit(0));
    const int32_t kind = command != nullptr ? command->followUp : 0;
    const uint32_t argument = command != nullptr ? command->value : 0;
    // Kinds 6 to 8 take the action number from the low 16 bits and leave early, so the closing
    // steps at the end of this function, including the status reset and Restore, do not run for
    // them.
    if (kind >= 6 && kind <= 8) {
        BeginCombatAction(0, static_cast<int32_t>(argument & 0xFFFF));
        return;
    }
    if (kind == 10) {
        ObjectPosition p{};
        GetObjectPosition(0, &p);
        SpawnTileEffect(p);
        SetScriptFlag(kExitTakenFlag, 1);
        // The travel word: room list entry in bits 0-8, the arrival tile's x and z in 9-13 and 14-18.
        RequestExitTransition(static_cast<int32_t>((argument >> 9) & 0x1F), static_cast<int32_t>((argument >> 14) & 0x1F),
                              static_cast<int32_t>(argument & 0x1FF), 0, 8);
        // The exit's cost is paid from the player's MP when it is enough, else nothing is paid.
        if (ActorStats* st = GetActorStats(0)) {
            // The cost is the 13 bits from bit 19 up. A word of 6407685 means room entry 5, tile x
            // 3, tile z 7 and cost 12; with 11 MP the exit is still taken and the MP stay at 11.
            const uint32_t cost = argument >> 19;
            if (static_cast<uint16_t>(st->mp) >= cost) st->mp = static_cast<int16_t>(static_cast<uint16_t>(st->mp) - cost);
        }
        PlayActorInteractionPose(0, nullptr, 7);
    }
    // Kind 10, kinds without a branch above and a null command all end here.
    ReturnToFreeMovement();
    FreeMenuWindows();
    // The const is cast away to clear the status, so the block passed in must not itself be a
    // const object.
    if (MenuStatusBlock* mutableCommand = const_cast<MenuStatusBlock*>(command)) mutableCommand->status = 0;
    Restore(true);
}












// Works without Dim. ReturnToFreeMovementAfterAction is the counterpart that shows the HUD and
// overlay again and sets the pacing to 2.
void PlayFieldEffect(int32_t effect) {
    g_InGameMode = kModeEffect;
    BeginFieldEffectRequest(effect);
    g_FramePacing = 4;
    SetHudHidden(1);
    SetFieldOverlayShown(0);
}

void ReturnToFreeMovementAfterAction() {
    ReturnToFreeMovement();
    g_FramePacing = 2;
    SetHudHidden(0);
    SetFieldOverlayShown(1);
}

// Resets just the two variables defined above; the mode, the sub-mode and g_Interaction keep their
// values.
void ResetBattleModesState() {
    g_RoomMotionFrozen = 0;
    g_FieldOverlayShown = 1;
}

}  // namespace OV::Game
