#include "game/session/InGameModes.h"
#include "game/combat/ActionCycle.h"

#include "core/Log.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/RoomAi.h"
#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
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
#include "game/field/TileEvents.h"
#include "game/field/TileOccupancy.h"
#include "game/menu/MenuDrive.h"
#include "game/screens/BattleHud.h"
#include "game/script/EventHandover.h"
#include "game/script/RoomTriggers.h"
#include "game/session/SessionFlow.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/MessageWindows.h"

#include <cstring>

namespace OV::Game {

int32_t g_MenuOpenPending = 0;
int32_t g_ActionBegun = 0;
InteractionState g_Interaction{};

namespace {

// Plays an interaction pose of the actor turned toward the container's tile centre.
void PoseTowardContainer(int32_t actor, const RoomContainerRecord* record, int32_t kind) {
    int16_t point[3] = {};
    const int16_t* toward = nullptr;
    if (record != nullptr) {
        point[0] = static_cast<int16_t>(record->tileX * 128 + 64);
        point[2] = static_cast<int16_t>(record->tileZ * 128 + 64);
        toward = point;
    }
    PlayActorInteractionPose(actor, toward, kind);
}

constexpr int32_t kMenuSoundGroup = 126;
constexpr int32_t kLastPlainKey = 465;

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }

bool InDemo() { return g_Session.sessionStartKind == 3 || g_Session.sessionStartKind == 4; }

bool ContainerOpened(const RoomContainerRecord* record) { return record != nullptr && IsContainerOpened(*record); }

// Step 4 of free movement; true when the frame's handling ends.
bool HandleCrossInFreeMovement(uint32_t flags) {
    if (FindGimmickAhead(0) >= 0) {
        if (!IsActorWeaponDrawn(0)) {
            PushGimmick(0);
            return true;
        }
        return false;
    }
    if ((flags & 0x3F4000) != 0) return false;
    const int32_t actor = FindNearestActorAhead(0, 160, 128);
    if ((actor >= 0 && EvaluateRoomTriggers(4, actor) == 1) || ExamineTileAhead(0) != 0) {
        BeginEventMode();
        return true;
    }
    if (DoorRecord* door = FindDoorAhead(0)) {
        if (TryOpenDoorAhead(door) == 0) EnterDoorMode();
        return true;
    }
    if (RoomContainerRecord* container = FindContainerAhead(0)) {
        EnterContainerMode(container, 0);
        return true;
    }
    return false;
}

void FreeMovement() {
    const uint32_t flags = g_PlayerStateFlags;
    if ((flags & 0x2000) != 0) return;
    if (EvaluateRoomTriggers(32) == 1) {
        BeginEventMode();
        return;
    }
    if (CheckPlayerEnteredTile(0, g_PlayerPosition) == 1) return;

    const bool blocked = GetPlayerMenuBlockWord() != 0 || (flags & 0x4000) != 0;
    if (!blocked && g_MenuOpenPending == 0 && Held(kPadL2)) {
        OpenShortcutChoice();
        return;
    }
    if (g_MenuOpenPending != 0 && !blocked && OpenInGameMenu(0, 0) != 0) {
        OpenCommandMenuDimmed();
        g_MenuOpenPending = 0;
        return;
    }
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
        bool crossWithWeapon = Pressed(kPadCross);
        if (Pressed(kPadCircle)) {
            if (IsActorWeaponDrawn(0)) {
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

bool AnyActorBusyForEvent() {
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot)
        if (GetActor(slot) != nullptr && (GetActorStateFlags(slot) & 0x20004000) != 0) return true;
    return false;
}

void EventMode() {
    if (g_InGameSubMode == 1) {
        UpdateFieldCameraRotation();
        UpdateRoomObjectMotion();
        CameraTrackingStep();
        if (FieldCameraAtRest() && !AnyActorBusyForEvent()) ReleaseEventAndHandOver();
        return;
    }
    UpdateScanlineWave();
    UpdateActorLocomotion();
    if (EvaluateRoomTriggers(255) == 0) {
        if (InDemo()) ReturnToTitle();
        ReturnFromEvent();
        OpenGameOverAfterEvent();
    }
}

void EffectMode() {
    if (CanLaunchEffectPhase() != 0) LaunchEffectPhase(0);
    if ((g_EffectBusyFlags & 3) == 0) ReturnToFreeMovementAfterAction();
}

void CommandMenuMode() {
    if (g_InGameSubMode != 1) return;
    UpdateInGameMenu();
    const MenuStatusBlock* status = GetMenuStatusBlock();
    if (status != nullptr && status->status == 2) DispatchPlayerCommand(status);
}

void ShortcutChoiceMode() {
    if (!Held(kPadL2)) {
        LeaveDimmedMode();
        return;
    }
    SetHudRefresh();
    static constexpr uint32_t kOrder[8] = {kPadCircle, kPadTriangle, kPadSquare, kPadCross,
                                           kPadUp,     kPadDown,     kPadRight,  kPadLeft};
    for (int32_t i = 0; i < 8; ++i) {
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
            if (Pressed(kPadStart | kPadR3)) EnterFirstPersonView();
            break;
        default: break;
    }
}

bool CameraBackOnPlayer() {
    const ObjectPosition& p = g_PlayerPosition;
    ClampCameraToRoomBounds(p.x, p.y - 90, p.z, 1, 40);
    return IsCameraOnPlayer() != 0;
}

bool CameraAtInteraction() {
    const ObjectPosition& p = g_Interaction.from;
    return ClampCameraToRoomBounds(p.x, p.y, p.z, 0, 40) == 0;
}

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
                MarkNavTileBlocked(g_Interaction.from.x / 128, g_Interaction.from.z / 128);
            }
            break;
        case 4:
            if (CameraBackOnPlayer()) {
                // The trap's action is the current one: the actors it struck react to it.
                PlanAllActorActions(g_ActionState != nullptr ? &CurrentRingSlot(*g_ActionState) : nullptr);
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
    const bool poseDone = (g_PlayerStateFlags & 0x8000000) != 0;
    switch (g_InGameSubMode) {
        case 1:
            if (CameraAtInteraction() && poseDone) StartTileInteraction();
            break;
        case 2:
            if (poseDone && IsBattleInfoMessageShown() == 0) OpenContainerContents();
            break;
        case 3: {
            if (IsBattleInfoMessageShown() != 0) break;
            if (record != nullptr && record->lockKind == 0) {
                UpdateInGameMenu();
                const MenuStatusBlock* status = GetMenuStatusBlock();
                if (status != nullptr && status->status == 1) break;
                if (status != nullptr && status->followUp != 0) {
                    if (const int32_t flag = ContainerOpenedFlag(*record); flag >= 0) SetScriptFlag(flag, 1);
                } else {
                    ToggleRoomSwitch(record);
                }
                FreeMenuWindows();
            }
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

void RunActionPhase() {
    switch (g_InGameSubMode) {
        case 1: StepCommandTargeting(); break;
        case 2: StepAreaTargeting(); break;
        case 3: StepCursorTargeting(); break;
        case 4: StepCombatCamera(); break;
        case 5: CheckActionReadyToPlay(); break;
        case 6: StartActionEffects(); break;
        case 7: StepCombatFlow(); break;
        case 8: StartActionEffect(); break;
        case 9: ReplanForCurrentAction(); break;
        case 10: CheckActionOutcome(); break;
        case 11: EaseCameraScaleToDefault(); break;
        case 12: FinishActionMenuStep(); break;
        case 13: StepArtAnnouncement(); break;
        case 14: FinishArtAnnouncementStep(); break;
        default: break;
    }
}

void RunInGameModeHandler() {
    switch (g_InGameMode) {
        case kModeFreeMovement: FreeMovement(); break;
        case kModeAction: UpdateFieldCameraRotation(); break;
        case kModeEvent: EventMode(); break;
        case kModeEffect: EffectMode(); break;
        case kModeCommandMenu: CommandMenuMode(); break;
        case kModeShortcutChoice: ShortcutChoiceMode(); break;
        case kModeFirstPerson: FirstPersonMode(); break;
        case kModeTileEvent: TileEventMode(); break;
        case kModeContainer: ContainerMode(); break;
        case kModeStanceChange:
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

void EnterGimmickSettleMode() {
    g_InGameMode = kModeGimmickSettle;
    g_InGameSubMode = 0;
    HaltActorMotion(0);
}

void BeginStanceToggle() {
    HaltAllActors();
    SetActorBattleStance(0, 2);
    g_InGameMode = kModeStanceChange;
}

void EndStanceToggle() { ReturnToFreeMovement(); }

void EnterDoorMode() {
    g_InGameMode = kModeDoor;
    FreezeFieldForDoor();
}

void LeaveDoorMode() {
    CloseBattleInfoMessage();
    LeaveDimmedPause();
    ReturnToFreeMovement();
}

void EnterTileEventMode(TileEventRecord* record, const ObjectPosition& position, int32_t actor) {
    g_InGameMode = kModeTileEvent;
    g_InGameSubMode = 1;
    g_Interaction = {record, position, actor, GetFieldCameraDistance()};
    StoreActionCameraDistance();  // the distance the camera eases back to when the action ends
    HaltAllActors();
    if (record != nullptr && InfoMessagesEnabled())
        ShowBattleInfoMessage(11, static_cast<TileEventRecord*>(record)->kind + 6, 0);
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

void ClearInGameSubMode() { g_InGameSubMode = 0; }

void SetActionSubMode6() {
    g_InGameSubMode = 6;
    g_PendingResultCount = 0;
}

void SetActionSubMode9() { g_InGameSubMode = 9; }

void SetActionSubMode10() {
    g_InGameSubMode = 10;
    EndLimbTrails(g_Interaction.actor, 240);
}

void ContinueAfterAction() {
    if (GetScriptFlag(kSettleThresholdFlag) < 3) {
        EnterGimmickSettleMode();
    } else if (const void* loot = GetLootQueueHead()) {
        OpenLootMenu(loot);
        g_InGameMode = kModeAction;
        g_InGameSubMode = 12;
        EnterDimmedPause();
    } else {
        CheckActionLearnThresholds();
    }
}

int32_t ExamineTileAhead(int32_t actor) {
    ObjectPosition here;
    if (GetObjectPosition(actor, &here) != 0) return 0;
    int32_t tile[2];
    GetFacingTile(here, GetActorFacing(actor), tile);
    // The tile ahead as the triggers' tile condition reads it: x in the low byte, z in the third.
    const uint32_t packed = static_cast<uint32_t>(tile[0] & 0xFF) | static_cast<uint32_t>(tile[1] & 0xFF) << 16;
    return EvaluateRoomTriggers(4, 0, packed, 1) == 1 ? 1 : 0;
}

namespace {
// The floor height at the centre of a tile: its low 15 bits, sign-extended.
int32_t FloorHeightAt(int32_t tileX, int32_t tileZ) {
    return FloorHeightToY(GetFloorHeight(tileX * 128 + 64, tileZ * 128 + 64));
}
}  // namespace

DoorRecord* FindDoorAhead(int32_t actor) {
    ObjectPosition here;
    if (GetObjectPosition(actor, &here) != 0) return nullptr;
    int32_t tile[2];
    GetFacingTile(here, GetActorFacing(actor), tile);
    // Only a door on a floor within 63 units of the actor's height.
    const int32_t step = FloorHeightAt(tile[0], tile[1]) - here.y;
    if (step < -63 || step > 63) return nullptr;
    return FindDoorAt(tile[0], tile[1], 0);
}

RoomContainerRecord* FindContainerAhead(int32_t actor) {
    ObjectPosition here;
    if (GetObjectPosition(actor, &here) != 0) return nullptr;
    int32_t tile[2];
    const int32_t direction = GetFacingTile(here, GetActorFacing(actor), tile);
    int32_t count = 0;
    RoomContainerRecord* records = GetRoomContainerRecords(&count);
    for (int32_t i = 0; records != nullptr && i < count; ++i) {
        RoomContainerRecord& r = records[i];
        if (r.tileX == tile[0] && r.tileZ == tile[1] && r.facing == direction && !ContainerOpened(&r) &&
            FloorHeightAt(tile[0], tile[1]) + 96 == here.y)
            return &r;
    }
    return nullptr;
}

int32_t TryOpenDoorAhead(DoorRecord* exit) {
    if (exit == nullptr || exit->busy != 0 || exit->open != 0) return 1;
    if (exit->lockKind == 0) {
        PlayActorInteractionPose(0, nullptr, 5);
        RequestDoorMotion(exit);
        return 0;
    }
    const int32_t key = exit->keyId;
    if (exit->lockKind == 1 || exit->lockKind == 3) {
        if (InventoryHasItem(key) != 0) {
            if (key > kLastPlainKey) {
                SetScriptFlag(key + kKeyFlagBase, 2);
                ConsumeInventoryItem(key);
            }
            exit->lockKind = 0;
            ShowBattleInfoMessage(key <= kLastPlainKey ? 7 : 9, key, 0);
            RequestDoorMotion(exit);
            return 0;
        }
        if (GetScriptFlag(key + kKeyFlagBase) != 0) {
            exit->lockKind = 0;
            RequestDoorMotion(exit);
            return 0;
        }
    }
    int32_t message = 5;
    if (exit->lockKind == 3) message = 10;
    else if (exit->lockKind == 1) message = key <= kLastPlainKey ? 6 : 8;
    ShowBattleInfoMessage(message, key, 0);
    Audio::PlaySfx(kMenuSoundGroup, 101);
    Audio::PlaySfx(kMenuSoundGroup, 102);
    HaltActorMotion(0);
    return 0;
}

void TryOpenContainer(RoomContainerRecord* record) {
    if (record == nullptr) return;
    if (record->lockKind == 1 || record->lockKind == 3) {
        const int32_t key = record->keyId;
        if (GetScriptFlag(key + kKeyFlagBase) == 0) {
            if (InventoryHasItem(key) == 0) {
                PoseTowardContainer(0, record, 3);
                return;
            }
            SetScriptFlag(key + kKeyFlagBase, 1);
            if (key > kLastPlainKey) ConsumeInventoryItem(key);
        }
        record->lockKind = 0;
        ShowBattleInfoMessage(4, key, 0);
    }
    if (record->lockKind == 0) {
        PoseTowardContainer(0, record, 2);
        ToggleRoomSwitch(record);
    }
}

void OpenContainerContents() {
    g_InGameSubMode = 3;
    auto* record = static_cast<RoomContainerRecord*>(g_Interaction.record);
    if (record == nullptr) return;
    if (record->lockKind != 0) {
        ShowBattleInfoMessage(record->lockKind == 3 ? 3 : record->lockKind == 2 ? 1 : 2, record->keyId, 0);
        FreezeFieldForContainer();
        return;
    }
    if (record->contents > 63)
        OpenContainerMenu(record->contents - 64);
    else
        OpenChestLootMenu(record->body);
    EnterDimmedPause();
}

void StartTileInteraction() {
    g_InGameSubMode = 2;
    if (g_InGameMode == kModeContainer) {
        TryOpenContainer(static_cast<RoomContainerRecord*>(g_Interaction.record));
    } else if (g_InGameMode == kModeTileEvent) {
        g_FramePacing = 4;
        StartTrapAction(static_cast<TileEventRecord*>(g_Interaction.record), g_Interaction.from, g_Interaction.actor);
    }
}

void StartTrapAction(TileEventRecord* record, const ObjectPosition&, int32_t actor) {
    if (record == nullptr) return;
    // The trap acts as an action of id kind + 6 on the one actor that stepped on it.
    const int32_t actionId = record->kind + 6;
    LoadTrapAction(actionId, actor);
    // Its effect runs as a secondary effect on the actor (kind 4), at its feet (0xFD in
    // the third byte); the effect's timeline applies the results.
    EffectRequest request{};
    request.effectId = GetActionRecord(actionId).effectId;
    request.targetCount = 1;
    request.source.kind = kEffectPositionActor;
    request.source.data[0] = static_cast<uint8_t>(actor);
    request.source.data[2] = kAnchorFeet;
    request.targets[0] = request.source;
    SpawnSecondaryEffect(request, 0x50001);
}

namespace {

// The tile a position stands on, packed as x, layer and z (8 bits each).
uint32_t PackTile(const ObjectPosition& p, int32_t layer) {
    return (static_cast<uint32_t>(p.x / 128) & 0xFF) | (static_cast<uint32_t>(layer) & 0xFF) << 8 |
           (static_cast<uint32_t>(p.z / 128) & 0xFF) << 16;
}

int32_t PlayerLayer(uint32_t flags) { return static_cast<int32_t>((flags >> 16) & 7); }

void StorePlayerTile(uint32_t packed, const ObjectPosition& position) {
    g_PlayerTile.packed = packed;
    g_PlayerTile.position = position;
    g_PlayerTile.stored = 1;
}

// A change into the room or zone of the destination, entering at the tile of the position.
void RequestChangeTo(int32_t zone, int32_t room, const ObjectPosition& position) {
    RoomDestination destination{};
    destination.zone = static_cast<uint8_t>(zone);
    destination.room = static_cast<uint8_t>(room);
    destination.entryWord = (static_cast<uint32_t>(position.x / 128) & 0x1F) << 8 |
                            (static_cast<uint32_t>(position.z / 128) & 0x1F) << 26;
    if (zone == GetCurrentZoneId())
        RequestRoomChangeFromTile(destination, 0, 8);
    else
        RequestZoneChangeFromTile(destination, 0, 8);
}

int32_t FallIntoPit(const ObjectPosition& position) {
    int32_t zone = 0, room = 0;
    if (GetPitDestination(&zone, &room)) {
        RequestChangeTo(zone, room, position);
        return 0;
    }
    const int32_t hp = GetActorHp(0);
    if (hp > 20) {
        SetActorHp(0, hp - 20);
        QueueDamagePopup(0, -1, 20, 0);
        RequestChangeTo(GetCurrentZoneId(), GetCurrentRoomId(), g_PlayerTile.position);
    } else {
        SetActorHp(0, 0);
        HandleZeroHpActor(0);
    }
    return 1;
}

}  // namespace

PlayerTileState g_PlayerTile{};

int32_t CheckPlayerEnteredTile(int32_t actor, const ObjectPosition& position) {
    const uint32_t flags = g_PlayerStateFlags;
    if ((flags & 0x1000000) != 0 || g_ScreenTransition.state != kTransitionNone) return 0;
    const int32_t layer = PlayerLayer(flags);
    const uint32_t packed = PackTile(position, layer);
    const uint32_t moving = flags & 0x4000;
    const uint32_t tile = GetTileWordValue(position.x / 128, position.z / 128, layer);
    const bool onPlatform = (flags & 0x70000) != 0;
    if (g_PlayerTile.stored == 0 || packed != g_PlayerTile.packed || onPlatform || moving != g_PlayerTile.moving) {
        g_PlayerTile.moving = moving;
        if (g_InGameMode != kModeEvent) {
            TileEventRecord* event = FindTileEvent(position.x / 128, position.z / 128, layer);
            if ((tile & 0x2000) != 0 && EvaluateRoomTriggers(2) == 1) {
                BeginEventMode();
                StorePlayerTile(packed, position);
                if (event != nullptr && event->kind == kSavePointKind) SpawnTileEffect(position);
                HaltActorMotion(actor);
                return 1;
            }
            if ((tile & 0x10000) != 0 && (flags & 0x504000) == 0 && event != nullptr) {
                if (event->kind != kSavePointKind) {
                    // The tile is stored, so that the trap springs once per entry: the
                    // player still stands on it when its action ends.
                    StorePlayerTile(packed, position);
                    EnterTileEventMode(event, position, actor);
                    return 1;
                }
                SpawnTileEffect(position);
            }
            if ((tile & 0x4000) != 0 && (flags & 0x4000) == 0) {
                const TransitionMatches* exits = FindTransitionRecords(position.x / 128, position.z / 128, layer);
                for (int32_t i = 0; exits != nullptr && i < exits->count; ++i) {
                    const TransitionRecord& exit = *exits->records[static_cast<size_t>(i)];
                    if (GetScriptFlag(exit.flagWord & 0x3FF) < exit.threshold) continue;
                    // The transition is the room-change destination, copied whole.
                    RoomDestination destination{};
                    std::memcpy(&destination, &exit, sizeof destination);
                    if (destination.zone == GetCurrentZoneId())
                        RequestRoomChangeFromTile(destination, 0, 8);
                    else
                        RequestZoneChangeFromTile(destination, 0, 8);
                    HaltActorMotion(actor);
                    SelectEntryRoomVariant(&exit);
                    return 1;
                }
            }
        }
        if ((flags & 0x104000) == 0) StorePlayerTile(packed, position);
    }
    if ((tile & 0x40000) != 0 && position.y > 16) return FallIntoPit(position);
    return 0;
}

int32_t CheckActorEnteredTile(int32_t actor, const ObjectPosition& position) {
    const uint32_t flags = GetActorStateFlags(actor);
    const int32_t layer = PlayerLayer(flags);
    const uint32_t tile = GetTileWordValue(position.x / 128, position.z / 128, layer);
    if ((tile & 0x10000) != 0 && (flags & 0x16704000) == 0) {
        TileEventRecord* event = FindTileEvent(position.x / 128, position.z / 128, layer);
        if (event != nullptr && event->kind != kSavePointKind) {
            EnterTileEventMode(event, position, actor);
            return 3;
        }
    }
    if ((tile & 0x40000) != 0 && position.y > 16) {
        SetActorHp(actor, 0);
        ResolveActorDefeat(0, actor, 0);
        return EvaluateRoomTriggers(12) == 1 ? 1 : 2;
    }
    return 0;
}

void ResetInGameModesState() {
    g_InGameMode = 0;
    g_InGameSubMode = 0;
    g_MenuOpenPending = 0;
    g_PendingResultCount = 0;
    g_ActionBegun = 0;
    g_PlayerStateFlags = 0;
    g_PlayerPosition = {};
    g_Interaction = {};
    g_PlayerTile = {};
}

}  // namespace OV::Game
