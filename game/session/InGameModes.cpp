/*
 * Decides what the player and the field do in each in-game mode. BuildGameFrame calls
 * RunInGameModeHandler once per frame outside a fade, and the handler either stays in its mode,
 * moves the shared sub-mode on or switches to another mode. Action mode is split: its handler only
 * turns the camera, and RunActionPhase does the work later in the frame. Handlers judge the player
 * by g_PlayerStateFlags and g_PlayerPosition, which are taken at the start of the frame, and pass
 * the object being used through g_Interaction.
 */
#include "game/session/InGameModes.h"
#include "game/base/MenuStatus.h"
#include "game/base/OptionSettings.h"
#include "game/combat/ActionCycle.h"

#include "core/Log.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/RoomAi.h"
#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/SessionRequest.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattleModes.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatCamera.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/CombatResults.h"
#include "game/combat/CurrentAction.h"
#include "game/combat/Defeat.h"
#include "game/combat/EffectLaunches.h"
#include "game/combat/Inventory.h"
#include "game/combat/Targeting.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ScanlineWave.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/Crates.h"
#include "game/field/DefeatLoot.h"
#include "game/field/FieldCamera.h"
#include "game/field/Locomotion.h"
#include "game/field/Mechanisms.h"
#include "game/field/RoomExits.h"
#include "game/field/ScreenTransition.h"
#include "game/field/Terrain.h"
#include "game/combat/TileEvents.h"
#include "game/field/TileOccupancy.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/PostBattleScreens.h"
#include "game/screens/BattleHud.h"
#include "game/script/EventHandover.h"
#include "game/script/RoomTriggers.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"

#include <cstring>

namespace OV::Game {

// Remembers a Triangle press made while the menu was blocked. FreeMovement tries again each frame
// until the menu opens, and entering a room drops the request.
int32_t g_MenuOpenPending = 0;
// Set when an attack starts in free movement and cleared before the next mode handler runs.
// RunStatusAndCombat does nothing while it is set.
int32_t g_ActionBegun = 0;

namespace {

constexpr int32_t kMenuSoundGroup = 126;

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }

bool InDemo() { return g_Session.sessionStartKind == 3 || g_Session.sessionStartKind == 4; }

// Step 4 of free movement; true when the frame's handling ends.
bool HandleCrossInFreeMovement(uint32_t flags) {
    if (FindGimmickAhead(0) >= 0) {
        if (!IsActorWeaponDrawn(0)) {
            PushGimmick(0);
            return true;
        }
        // With the weapon drawn the press is not used up here, so FreeMovement can spend it on
        // changing the stance.
        return false;
    }
    if ((flags & 0x3F4000) != 0) return false;
    const int32_t actor = FindNearestActorAhead(0, 160, 128);
    // The tile ahead is examined only if no actor in reach started an event, so one press cannot
    // set off both.
    if ((actor >= 0 && EvaluateRoomTriggers(4, actor) == 1) || ExamineTileAhead(0) != 0) {
        BeginEventMode();
        return true;
    }
    if (DoorRecord* door = FindDoorAhead(0)) {
        // Door mode is entered only on a result of 0. The press is used up in either case, so it
        // cannot go on to a container or the stance.
        if (TryOpenDoorAhead(door) == 0) EnterDoorMode();
        return true;
    }
    if (RoomContainerRecord* container = FindContainerAhead(0)) {
        EnterContainerMode(container, 0);
        return true;
    }
    return false;
}

// The checks run in order of priority, and most that succeed end the frame: room triggers, the
// tile entered, menus, Cross, first person, Circle, and walking last. Moving one changes which
// action wins when two are possible in the same frame.
void FreeMovement() {
    const uint32_t flags = g_PlayerStateFlags;
    if ((flags & 0x2000) != 0) return;
    if (EvaluateRoomTriggers(32) == 1) {
        BeginEventMode();
        return;
    }
    if (CheckPlayerEnteredTile(0, g_PlayerPosition) == 1) return;

    // Either the block word or flag 0x4000 keeps both the menu and the shortcut choice shut.
    const bool blocked = GetPlayerMenuBlockWord() != 0 || (flags & 0x4000) != 0;
    if (!blocked && g_MenuOpenPending == 0 && Held(kPadL2)) {
        OpenShortcutChoice();
        return;
    }
    // The request is cleared only after the menu has really opened; a refusal leaves it for the
    // next frame.
    if (g_MenuOpenPending != 0 && !blocked && OpenInGameMenu(0, 0) != 0) {
        OpenCommandMenuDimmed();
        g_MenuOpenPending = 0;
        return;
    }
    // Triangle with L2 held belongs to the shortcut choice, where it picks an entry, so it must
    // not open the menu here.
    if (Pressed(kPadTriangle) && !Held(kPadL2)) {
        if (!blocked) {
            if (OpenInGameMenu(0, 0) != 0) {
                OpenCommandMenuDimmed();
                return;
            }
        } else {
            g_MenuOpenPending = 1;
        }
    }

    if (Pressed(kPadCross) && HandleCrossInFreeMovement(flags)) return;

    if ((flags & 0x4000) == 0) {
        if (Pressed(kPadStart | kPadR3) && (flags & 0x180000) == 0) {
            EnterFirstPersonView();
            return;
        }
        // Holds only the button press; the weapon is tested further down. A press gets this far
        // only if HandleCrossInFreeMovement found no use for it.
        bool crossWithWeapon = Pressed(kPadCross);
        if (Pressed(kPadCircle)) {
            if (IsActorWeaponDrawn(0)) {
                // An attack needs both a clear block word and a clear ban bit 0x20. A refused one
                // plays another sound and falls through, so the player can still walk in this
                // frame.
                if (GetPlayerMenuBlockWord() == 0 && (GetPlayerActionBanBits() & 0x20) == 0) {
                    Audio::PlaySfx(kMenuSoundGroup, 9);
                    BeginCombatAction(0, 1);
                    g_ActionBegun = 1;
                    return;
                }
                Audio::PlaySfx(kMenuSoundGroup, 12);
            } else if ((flags & 0x180000) == 0) {
                BeginStanceToggle();
                return;
            }
        }
        if (crossWithWeapon && IsActorWeaponDrawn(0)) {
            BeginStanceToggle();
            return;
        }
    }

    // Only a result of 0 lets the actors step and the locomotion results count.
    if (ApplyPlayerMovementInput() == 0) {
        // The models take this frame's steps (the player's pad walk among them).
        StepAllActorMotion();
        switch (UpdateActorLocomotion()) {
            case 2:
                g_PendingResultCount = 0;
                ContinueAfterAction();
                break;
            case 1: BeginEventMode(); break;
            default: break;
        }
    }
}

// One occupied slot with either of the two flag bits set is enough to hold an event back.
bool AnyActorBusyForEvent() {
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot)
        if (GetActor(slot) != nullptr && (GetActorStateFlags(slot) & 0x20004000) != 0) return true;
    return false;
}

void EventMode() {
    // Sub-mode 1 is the lead-in. The event's hand-over waits until the camera has come to rest and
    // no actor is busy, however many frames that takes.
    if (g_InGameSubMode == 1) {
        UpdateFieldCameraRotation();
        UpdateRoomObjectMotion();
        CameraTrackingStep();
        if (FieldCameraAtRest() && !AnyActorBusyForEvent()) ReleaseEventAndHandOver();
        return;
    }
    UpdateScanlineWave();
    UpdateActorLocomotion();
    // A result of 0 means that no event is running any more. The field is restored before the
    // game-over check, and a demo goes back to the title.
    if (EvaluateRoomTriggers(255) == 0) {
        if (InDemo()) ReturnToTitle();
        ReturnFromEvent();
        OpenGameOverAfterEvent();
    }
}

void EffectMode() {
    if (CanLaunchEffectPhase() != 0) LaunchEffectPhase(0);
    // The busy flags are those of the previous frame's StepEffectManager, as BuildGameFrame
    // updates them after the mode handler.
    if ((g_EffectBusyFlags & 3) == 0) ReturnToFreeMovementAfterAction();
}

void CommandMenuMode() {
    if (g_InGameSubMode != 1) return;
    UpdateInGameMenu();
    const MenuStatusBlock* status = GetMenuStatusBlock();
    // Status 2 means a command was chosen. Until then, or while there is no status block, the menu
    // just stays open.
    if (status != nullptr && status->status == 2) DispatchPlayerCommand(status);
}

void ShortcutChoiceMode() {
    // The choice lasts only while L2 is held; letting go leaves it without opening anything.
    if (!Held(kPadL2)) {
        LeaveDimmedMode();
        return;
    }
    SetHudRefresh();
    static constexpr uint32_t kOrder[8] = {kPadCircle, kPadTriangle, kPadSquare, kPadCross,
                                           kPadUp,     kPadDown,     kPadRight,  kPadLeft};
    for (int32_t i = 0; i < 8; ++i) {
        // The position in the table plus one is the shortcut number: Circle is 1, Cross 4 and Left
        // 8. If two buttons go down together, the earlier one in the table wins.
        if (Pressed(kOrder[i])) {
            if (OpenMenuShortcut(i + 1) != 0) OpenCommandMenuDimmed();
            return;
        }
    }
}

void FirstPersonMode() {
    switch (g_InGameSubMode) {
        case 0: StepFirstPersonEnter(); break;
        case 1:
            BeginFirstPersonExit();
            UpdateFirstPersonLook();
            break;
        case 2:
            StepFirstPersonExit();
            // A new press during the way out turns straight back into first person.
            if (Pressed(kPadStart | kPadR3)) EnterFirstPersonView();
            break;
        default: break;
    }
}

// Aims the camera at a point offset by 90 from the player's position and reports whether it has
// arrived. Callers ask every frame and stay in their sub-mode until it is true.
bool CameraBackOnPlayer() {
    const ObjectPosition& p = g_PlayerPosition;
    ClampCameraToRoomBounds(p.x, p.y - 90, p.z, 1, 40);
    return IsCameraOnPlayer() != 0;
}

bool CameraAtInteraction() {
    const ObjectPosition& p = g_Interaction.from;
    return ClampCameraToRoomBounds(p.x, p.y, p.z, 0, 40) == 0;
}

// Sub-mode 1 brings the camera to the tile and starts the interaction, 2 waits for its effects to
// end, and 4 takes the camera back to the player. Then the action phase takes over.
void TileEventMode() {
    switch (g_InGameSubMode) {
        case 1:
            if (CameraAtInteraction()) StartTileInteraction();
            break;
        case 2:
            if (GetEffectBusyBits() == 0) {
                g_InGameSubMode = 4;
                g_FramePacing = 2;
                CloseBattleInfoMessage();
                MarkTileEventDone(g_Interaction.record);
                // A tile is 128 units wide, so a position of x 300 and z 130 marks tile 2, 1.
                MarkNavTileBlocked(g_Interaction.from.x / 128, g_Interaction.from.z / 128);
            }
            break;
        case 4:
            if (CameraBackOnPlayer()) {
                // The trap's action is the current one: the actors it struck react to it.
                PlanAllActorActions(g_ActionState != nullptr ? &CurrentRingSlot(*g_ActionState) : nullptr);
                // The reactions are planned from the current ring slot first, and only then is the
                // action ended.
                EndAction(0);
                g_InGameMode = kModeAction;
            }
            break;
        default: break;
    }
    CameraTrackingStep();
}

void ContainerMode() {
    auto* record = static_cast<RoomContainerRecord*>(g_Interaction.record);
    // Read from the snapshot taken at the start of the frame, so a pose that ends later in this
    // frame counts from the next one.
    const bool poseDone = (g_PlayerStateFlags & 0x8000000) != 0;
    switch (g_InGameSubMode) {
        case 1:
            // The camera test stands first, so it runs every frame even while the pose is
            // unfinished.
            if (CameraAtInteraction() && poseDone) StartTileInteraction();
            break;
        case 2:
            if (poseDone && IsBattleInfoMessageShown() == 0) OpenContainerContents();
            break;
        case 3: {
            // A locked container shows a message in place of a menu. This waits for it to go, then
            // skips the menu part and leaves.
            if (IsBattleInfoMessageShown() != 0) break;
            if (record != nullptr && record->lockKind == 0) {
                UpdateInGameMenu();
                const MenuStatusBlock* status = GetMenuStatusBlock();
                // Status 1 means the menu is still open, so nothing below may run yet.
                if (status != nullptr && status->status == 1) break;
                // A follow-up marks the container as opened in its script flag, if it has one; a
                // negative flag number means none. Without a follow-up the record's room switch is
                // toggled instead.
                if (status != nullptr && status->followUp != 0) {
                    if (const int32_t flag = ContainerOpenedFlag(*record); flag >= 0) SetScriptFlag(flag, 1);
                } else {
                    ToggleRoomSwitch(record);
                }
                FreeMenuWindows();
            }
            // Ends the pause that OpenContainerContents began, for the locked and the open case
            // alike.
            LeaveDimmedPause();
            g_InGameSubMode = 4;
            g_FramePacing = 2;
            PoseTowardContainer(0, record, 4);
            CloseBattleInfoMessage();
            break;
        }
        case 4:
            if (CameraBackOnPlayer()) {
                CloseBattleInfoMessage();
                EndAction(0);
                g_InGameMode = kModeAction;
            }
            break;
        default: break;
    }
    CameraTrackingStep();
}

}  // namespace

// Runs one step of the current action; the functions called move the sub-mode on. Sub-modes 1 to 3
// choose a target, 4 to 10 play the action and check its outcome, and the rest bring the camera
// back, finish the menu or announce an art.
void RunActionPhase() {
    switch (g_InGameSubMode) {
        // A cancelled target choice goes back to the command menu.
        case 1:
            if (StepCommandTargeting() != 0) OpenCommandMenu();
            break;
        case 2:
            if (StepAreaTargeting() != 0) OpenCommandMenu();
            break;
        case 3:
            if (StepCursorTargeting() != 0) OpenCommandMenu();
            break;
        case 4: StepCombatCamera(); break;
        case 5: CheckActionReadyToPlay(); break;
        case 6: StartActionEffects(); break;
        case 7: StepCombatFlow(); break;
        case 8: StartActionEffect(); break;
        case 9: ReplanForCurrentAction(); break;
        case 10: CheckActionOutcome(); break;
        case 11:
            if (EaseCameraScaleToDefault() != 0) ContinueAfterAction();
            break;
        case 12: FinishActionMenuStep(); break;
        case 13: StepArtAnnouncement(); break;
        case 14: FinishArtAnnouncementStep(); break;
        default: break;
    }
}

void RunInGameModeHandler() {
    switch (g_InGameMode) {
        case kModeFreeMovement: FreeMovement(); break;
        // The action itself advances in RunActionPhase, after the event scripts and the camera
        // have had their turn.
        case kModeAction: UpdateFieldCameraRotation(); break;
        case kModeEvent: EventMode(); break;
        case kModeEffect: EffectMode(); break;
        case kModeCommandMenu: CommandMenuMode(); break;
        case kModeShortcutChoice: ShortcutChoiceMode(); break;
        case kModeFirstPerson: FirstPersonMode(); break;
        case kModeTileEvent: TileEventMode(); break;
        case kModeContainer: ContainerMode(); break;
        case kModeStanceChange:
            // A zero movement command each frame keeps the player in place until the stance change
            // has played out.
            SetActorMovementCommand(0, 0, 0);
            if (IsActorBusy(0) == 0) EndStanceToggle();
            break;
        case kModeDoor:
            if (IsBattleInfoMessageShown() == 0) LeaveDoorMode();
            break;
        case kModeGimmickSettle:
            if (CountMovingGimmicks() == 0) ReturnToFreeMovement();
            break;
        default: break;
    }
}

// Stops all actors first, then lets the player change stance. RunInGameModeHandler calls
// EndStanceToggle once the player is no longer busy.
void BeginStanceToggle() {
    HaltAllActors();
    SetActorBattleStance(0, 2);
    g_InGameMode = kModeStanceChange;
}

void EndStanceToggle() { ReturnToFreeMovement(); }

// Freezes the field while the door's message is up. LeaveDoorMode must follow, since it closes the
// message and lifts the pause.
void EnterDoorMode() {
    g_InGameMode = kModeDoor;
    FreezeFieldForDoor();
}

void LeaveDoorMode() {
    CloseBattleInfoMessage();
    LeaveDimmedPause();
    ReturnToFreeMovement();
}

void OpenContainerContents() {
    // The sub-mode moves on before the record is tested. A null record therefore still reaches
    // ContainerMode's third step, which leaves the container in the normal way.
    g_InGameSubMode = 3;
    auto* record = static_cast<RoomContainerRecord*>(g_Interaction.record);
    if (record == nullptr) return;
    if (record->lockKind != 0) {
        // Lock kind 3 selects message 3, kind 2 message 1 and any other kind message 2; the key id
        // goes along with it.
        ShowBattleInfoMessage(record->lockKind == 3 ? 3 : record->lockKind == 2 ? 1 : 2, record->keyId, 0);
        FreezeFieldForContainer();
        return;
    }
    // Contents above 63 name a container menu by their distance from 64, so 70 opens menu 6.
    // Values up to 63 open the loot menu from the record's body.
    if (record->contents > 63)
        OpenContainerMenu(record->contents - 64);
    else
        OpenChestLootMenu(record->body);
    EnterDimmedPause();
}

// Also clears values that other code shares, among them the pending results and the player's flags
// and position.
void ResetInGameModesState() {
    g_InGameMode = 0;
    g_InGameSubMode = 0;
    g_MenuOpenPending = 0;
    g_PendingResultCount = 0;
    g_ActionBegun = 0;
    g_PlayerStateFlags = 0;
    g_PlayerPosition = {};
    g_Interaction = {};
}

}  // namespace OV::Game
