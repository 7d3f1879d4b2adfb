/*
 * Decides what happens when an actor steps on, faces or examines a room tile: room triggers,
 * traps, exits, pits, doors and containers. The entry checks read the tile's flag word and either
 * hand over to a game mode or request a room change. The look-ahead functions find a door or
 * container record, which the opening functions then unlock by key or script flag. The player's
 * last stored tile is shared state: it keeps a tile from firing on each call and gives a fall its
 * place of return.
 */
#include "game/combat/TileEvents.h"

#include "core/Log.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattleModes.h"  // calls EnterTileEventMode
#include "game/combat/BattlePopups.h"  // calls QueueDamagePopup, QueuePositionPopup
#include "game/combat/CombatResults.h"  // calls ResolveActorDefeat
#include "game/combat/Defeat.h"  // calls HandleZeroHpActor
#include "game/combat/EffectLaunches.h"  // calls SpawnTileEffect, StartTrapAction
#include "game/combat/Inventory.h"  // calls ConsumeInventoryItem, InventoryHasItem
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/Mechanisms.h"
#include "game/field/RoomExits.h"
#include "game/field/ScreenTransition.h"
#include "game/field/Terrain.h"
// Kept pair with script: a tile, an examined spot or an entered trap fires the room's triggers.
#include "game/script/EventHandover.h"  // calls BeginEventMode
#include "game/script/RoomTriggers.h"  // calls EvaluateRoomTriggers
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/MessageWindows.h"

#include <cstring>

namespace OV::Game {

// The stored member is needed beside the packed tile because tile 0,0 on layer 0 packs to 0, the
// same as an empty record.
PlayerTileState g_PlayerTile{};

namespace {

constexpr int32_t kMenuSoundGroup = 126;
// Keys numbered up to this one stay in the inventory when used; from 466 on, a key is consumed and
// its script flag remembers the use.
constexpr int32_t kLastPlainKey = 465;

bool ContainerOpened(const RoomContainerRecord* record) { return record != nullptr && IsContainerOpened(*record); }

}  // namespace

// Aims at the centre of the container's tile: tile 3 gives 3 * 128 + 64 = 448. Without a record
// the pose is requested with a null point.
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

int32_t ExamineTileAhead(int32_t actor) {
    ObjectPosition here;
    if (GetObjectPosition(actor, &here) != 0) return 0;
    int32_t tile[2];
    GetFacingTile(here, GetActorFacing(actor), tile);
    // The tile ahead as the triggers' tile condition reads it: x in the low byte, z in the third.
    const uint32_t packed = static_cast<uint32_t>(tile[0] & 0xFF) | static_cast<uint32_t>(tile[1] & 0xFF) << 16;
    // Tile x 5, z 9 is passed as 0x00090005. Only a result of 1 from the triggers counts as
    // handled; an actor without a position gives 0 before they are asked.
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

// Finds an unopened container on the tile ahead whose facing equals the direction the actor faces.
// The height must match exactly, the actor's y being the tile's floor height plus 96, unlike the
// 63 unit tolerance for doors.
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

// Returns 1 when there is nothing to act on (no door, one in motion or one already open) and 0
// once the attempt was answered, even if the door stays locked. A carried key is tried before the
// script flag.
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
            // The flag is set before the key leaves the inventory, so another lock with the same
            // key id still opens through the flag test below.
            if (key > kLastPlainKey) {
                SetScriptFlag(key + kKeyFlagBase, 2);
                ConsumeInventoryItem(key);
            }
            exit->lockKind = 0;
            ShowBattleInfoMessage(key <= kLastPlainKey ? 7 : 9, key, 0);
            RequestDoorMotion(exit);
            return 0;
        }
        // The key was used up earlier or has already opened a container, so the door opens without
        // a message.
        if (GetScriptFlag(key + kKeyFlagBase) != 0) {
            exit->lockKind = 0;
            RequestDoorMotion(exit);
            return 0;
        }
    }
    // Message 5 stands for lock kinds other than 1 and 3. Kind 3 gives 10, and kind 1 gives 6 or 8
    // by the key's number: key 465 gives 6, key 466 gives 8.
    int32_t message = 5;
    if (exit->lockKind == 3) message = 10;
    else if (exit->lockKind == 1) message = key <= kLastPlainKey ? 6 : 8;
    ShowBattleInfoMessage(message, key, 0);
    Audio::PlaySfx(kMenuSoundGroup, 101);
    Audio::PlaySfx(kMenuSoundGroup, 102);
    HaltActorMotion(0);
    return 0;
}

// Lock kinds 1 and 3 need the key or its script flag. Kind 2 matches neither test, so nothing
// happens until UnsealByEffect clears it.
void TryOpenContainer(RoomContainerRecord* record) {
    if (record == nullptr) return;
    if (record->lockKind == 1 || record->lockKind == 3) {
        const int32_t key = record->keyId;
        if (GetScriptFlag(key + kKeyFlagBase) == 0) {
            if (InventoryHasItem(key) == 0) {
                PoseTowardContainer(0, record, 3);
                return;
            }
            // Set for plain keys too, so later locks with this key id no longer look in the
            // inventory.
            SetScriptFlag(key + kKeyFlagBase, 1);
            if (key > kLastPlainKey) ConsumeInventoryItem(key);
        }
        // Clearing the lock lets the same call go on to the opening step below.
        record->lockKind = 0;
        ShowBattleInfoMessage(4, key, 0);
    }
    if (record->lockKind == 0) {
        PoseTowardContainer(0, record, 2);
        ToggleRoomSwitch(record);
    }
}

void StartTileInteraction() {
    g_InGameSubMode = 2;
    // The mode decides which type the untyped record is cast to, so the mode and
    // g_Interaction.record must be set to match before this runs.
    if (g_InGameMode == kModeContainer) {
        TryOpenContainer(static_cast<RoomContainerRecord*>(g_Interaction.record));
    } else if (g_InGameMode == kModeTileEvent) {
        g_FramePacing = 4;
        StartTrapAction(static_cast<TileEventRecord*>(g_Interaction.record), g_Interaction.from, g_Interaction.actor);
    }
}

namespace {

// The tile a position stands on, packed as x, layer and z (8 bits each).
uint32_t PackTile(const ObjectPosition& p, int32_t layer) {
    // Position x 300, z 700 on layer 1 packs to 0x050102: tile 2, layer 1, tile 5.
    return (static_cast<uint32_t>(p.x / 128) & 0xFF) | (static_cast<uint32_t>(layer) & 0xFF) << 8 |
           (static_cast<uint32_t>(p.z / 128) & 0xFF) << 16;
}

// The layer is bits 16 to 18 of the state flags, so 0x20000 means layer 2.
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
    // The entry tile takes five bits for x from bit 8 and five for z from bit 26. Position x 700,
    // z 400 is tile 5, 3 and gives 0x0C000500; a tile number above 31 would wrap.
    destination.entryWord = (static_cast<uint32_t>(position.x / 128) & 0x1F) << 8 |
                            (static_cast<uint32_t>(position.z / 128) & 0x1F) << 26;
    if (zone == GetCurrentZoneId())
        RequestRoomChangeFromTile(destination, 0, 8);
    else
        RequestZoneChangeFromTile(destination, 0, 8);
}

// A pit with a destination leads there without damage and returns 0. Otherwise the fall returns 1
// and costs 20 HP.
int32_t FallIntoPit(const ObjectPosition& position) {
    int32_t zone = 0, room = 0;
    if (GetPitDestination(&zone, &room)) {
        RequestChangeTo(zone, room, position);
        return 0;
    }
    const int32_t hp = GetActorHp(0);
    // With 21 HP the player survives with 1 and re-enters the current room at the last stored
    // position; with exactly 20 the fall is fatal.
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

// Returns 1 when the step was taken over by an event, a trap, an exit or a damaging fall,
// otherwise 0. The order matters: room triggers come before traps, and traps before exits, and the
// first to take over ends the check.
int32_t CheckPlayerEnteredTile(int32_t actor, const ObjectPosition& position) {
    const uint32_t flags = g_PlayerStateFlags;
    if ((flags & 0x1000000) != 0 || g_ScreenTransition.state != kTransitionNone) return 0;
    const int32_t layer = PlayerLayer(flags);
    const uint32_t packed = PackTile(position, layer);
    const uint32_t moving = flags & 0x4000;
    const uint32_t tile = GetTileWordValue(position.x / 128, position.z / 128, layer);
    const bool onPlatform = (flags & 0x70000) != 0;
    // Standing still on layer 0 skips the block. A change of flag 0x4000 reruns it on the same
    // tile, because traps and exits are refused while that flag is set and must be tested once it
    // clears. A nonzero layer reruns it on each call.
    if (g_PlayerTile.stored == 0 || packed != g_PlayerTile.packed || onPlatform || moving != g_PlayerTile.moving) {
        g_PlayerTile.moving = moving;
        if (g_InGameMode != kModeEvent) {
            TileEventRecord* event = FindTileEvent(position.x / 128, position.z / 128, layer);
            if ((tile & 0x2000) != 0 && EvaluateRoomTriggers(2) == 1) {
                BeginEventMode();
                // Stored before returning, as the normal store further down is not reached on this
                // path.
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
                // A save point only shows its effect; control goes on to the exit test.
                SpawnTileEffect(position);
            }
            if ((tile & 0x4000) != 0 && (flags & 0x4000) == 0) {
                const TransitionMatches* exits = FindTransitionRecords(position.x / 128, position.z / 128, layer);
                for (int32_t i = 0; exits != nullptr && i < exits->count; ++i) {
                    const TransitionRecord& exit = *exits->records[static_cast<size_t>(i)];
                    // Exits are tried in record order and the first whose script flag has reached
                    // its threshold wins. With threshold 2, flag values 0 and 1 skip the exit.
                    if (GetScriptFlag(exit.flagWord & 0x3FF) < exit.threshold) continue;
                    // The transition is the room-change destination, copied whole.
                    RoomDestination destination{};
                    // Relies on TransitionRecord starting with the same byte layout as
                    // RoomDestination and being at least as large.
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
        // While flag 0x4000 or 0x100000 is set, a new tile stays unstored: it is tested again on
        // the next call, and the place of return after a fall remains the earlier one.
        if ((flags & 0x104000) == 0) StorePlayerTile(packed, position);
    }
    // Outside the block above, so the depth is tested even when the tile has not changed.
    if ((tile & 0x40000) != 0 && position.y > 16) return FallIntoPit(position);
    return 0;
}

// The counterpart for other actors keeps no stored tile and tests on each call. It returns 3 for a
// trap, 1 or 2 for a fall (1 when a room trigger fired on the defeat) and 0 for nothing.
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
        // A pit defeats the actor outright, whatever its HP, with no destination lookup.
        SetActorHp(actor, 0);
        ResolveActorDefeat(0, actor, 0);
        return EvaluateRoomTriggers(12) == 1 ? 1 : 2;
    }
    return 0;
}

// Bits 4 to 8 of the word choose the target kind, and for a door the low four bits are its index:
// 0x13 means door 3. If nothing was unsealed, including an index out of range, a popup appears at
// the point instead of the sounds.
void UnsealByEffect(uint32_t positionWord, const int16_t* point) {
    const uint32_t kind = positionWord & 0x1F0;
    bool opened = false;
    if (kind == 16) {
        int32_t doorCount = 0;
        DoorRecord* doors = GetDoorRecords(&doorCount);
        const int32_t index = static_cast<int32_t>(positionWord & 0xF);
        DoorRecord* exit = doors != nullptr && index < doorCount ? &doors[index] : nullptr;
        if (exit == nullptr) {
            Core::LogFormat(Core::LogLevel::Warn, "field", "unseal names exit {} of {}; ignored", positionWord & 0xF,
                            doorCount);
        } else if (exit->sealState == 2 || exit->sealState == 3) {
            exit->sealState = 0;
            RequestDoorMotion(exit);
            opened = true;
        }
    } else if (kind == 32 || kind == 256) {
        int32_t count = 0;
        RoomContainerRecord* records = GetRoomContainerRecords(&count);
        for (int32_t i = 0; records != nullptr && i < count; ++i) {
            RoomContainerRecord& r = records[i];
            // The word does not pick a container: the first unopened one with lock kind 2 or 3 is
            // taken. It is only unlocked, whereas a door is also set in motion, and kind 3 then
            // needs no key either.
            if ((r.lockKind == 2 || r.lockKind == 3) && !ContainerOpened(&r)) {
                r.lockKind = 0;
                opened = true;
                break;
            }
        }
    }
    if (opened) {
        Audio::PlaySfx(kMenuSoundGroup, 63);
        Audio::PlaySfx(kMenuSoundGroup, 64);
    } else {
        QueuePositionPopup(point);
    }
}

// With the stored mark cleared, the next player check treats the current tile as newly entered.
void ResetTileEventsState() { g_PlayerTile = {}; }

}  // namespace OV::Game
