/*
 * Carries the game from one zone or room to the next and draws the room in between. Entering waits
 * for a file that was requested earlier or is requested on the spot, copies what must last into
 * heap tables, and frees the file buffer. The zone's tables come first, because a room request is
 * checked against the zone's room table and placements take their actor definitions from it.
 * EnterRoom then places the player, spawns the placements and ends either in free movement or in
 * an event. LeaveRoom gives back what the entry took, and DrawRoomScene does the per-frame work on
 * the shared room scene state.
 */
#include "game/session/RoomEntry.h"

#include "content/ContentStore.h"
#include "content/DiscDrive.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/console/ConsoleStubs.h"
#include "core/host/Sessions.h"
#include "core/platform/Platform.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/FrameWait.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattleModes.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatCamera.h"
#include "game/combat/StatusEffects.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/Locomotion.h"
#include "game/field/MapProgress.h"
#include "game/field/Mechanisms.h"
#include "game/field/MeshMotions.h"
#include "game/field/Minimap.h"
#include "game/field/ModelLoader.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomCache.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomExits.h"
#include "game/field/RoomRenderer.h"
#include "game/field/RoomServices.h"
#include "game/field/ScreenTransition.h"
#include "game/field/Terrain.h"
#include "game/save/ResumeStaging.h"
#include "game/screens/BattleHud.h"
#include "game/script/EventHandover.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/script/ScriptTimer.h"
#include "game/sound/SoundSlots.h"
#include "game/trace/CombatLabHooks.h"
#include "render/gte/Geometry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

namespace OV::Game {


namespace {

using Core::ReadU16;

// Console error reports (to the no-op hook).
constexpr int32_t kErrorNoActorSlot = 134, kErrorEmptyRoomTable = 139;
constexpr int32_t kMusicSlot = 3;
// The zone's actor definitions are enemy records.
static_assert(sizeof(EnemyRecord) == kZoneActorDefinitionBytes && offsetof(EnemyRecord, modelId) == 2);
// Object placements may search slots 2 to 15, zone actors only 2 to 9. A paired actor also needs
// the slot four higher, so even slot 9 leads to 13 and stays inside the 16 slots.
constexpr int32_t kFirstPlacementSlot = 2, kLastPlacementSlot = 15, kLastZoneActorSlot = 9, kPairedSlotOffset = 4;

// Waits frame by frame for the load and releases its slot. False when the read failed
// (the disc-read failure was reported already).
bool FinishFileLoad(PendingFileLoad& load, std::span<const uint8_t>* file) {
    // The slot is given back on success and on failure alike, but the buffer stays with the
    // caller. The returned span only views that buffer, so it must not be used after
    // FreeFileBuffer.
    bool failed = false;
    while (load.slot->state != kFileLoadDone) {
        if (Content::GetCdRequestState() == Content::kCdRequestFailed) {
            failed = true;
            break;
        }
        WaitFrame(0);
    }
    ReleaseFileLoadSlot(load.slot);
    load.slot = nullptr;
    *file = failed ? std::span<const uint8_t>() : std::span<const uint8_t>(load.buffer, load.bytes);
    return !failed;
}

// Ends the life of each span FinishFileLoad returned for this load. Whatever must outlive the file
// has to be copied before this call.
void FreeFileBuffer(PendingFileLoad& load) {
    GameHeapFreeTop(load.buffer);
    load.buffer = nullptr;
    load.bytes = 0;
}

uint8_t* TakePacketBuffer(int index) {
    auto* buffer = static_cast<uint8_t*>(GameHeapAllocBottom(kFramePacketBufferBytes));
    if (buffer == nullptr)
        FailRoomMemory(fmt::format("frame packet buffer {}", index), kFramePacketBufferBytes);
    return buffer;
}

// The scope the script gave the running timer: 0 reset at every room entry, 1 at every
// zone entry, 2 when the area code changes.
int32_t ScriptTimerResetMode() { return g_ScriptTimer.resetScope; }

// A placement's tile position in the actor's packed form: tile x in bits 0-7, tile z in
// bits 16-23, the layer bits in 30-31 (from four bytes in that order of placement).
int32_t PackPosition(uint8_t x, uint8_t z, uint8_t mid, uint8_t top) {
    // For example x 5, z 9, mid 2, top 3 gives 0xC0090205. Callers must watch the argument order:
    // object placements store x, z, mid, top, while zone actor placements store x, mid, z, top, so
    // the two calls pass their bytes differently.
    return static_cast<int32_t>(uint32_t{x} | uint32_t{mid} << 8 | uint32_t{z} << 16 | uint32_t(top & 3) << 30);
}

// Tests one zone actor record: byte 2 must be zero, and then the conditions chosen by bytes 39, 6
// and 7 must all hold. A selector value without a case of its own counts as no condition and
// passes.
bool ZoneActorConditionsHold(const uint8_t* p) {
    if (p[2] != 0) return false;
    switch (p[39]) {
        case 1:
            if (GetScriptFlag(1) != 0) return false;
            break;
        case 2:
            if (GetScriptFlag(1) != 1) return false;
            break;
        case 3:
            if (GetScriptFlag(2) != 1) return false;
            break;
        default: break;
    }
    // Selector 1 wants flag 130 equal to the operand, 2 wants it at or below the operand, 3 at or
    // above. The cases test for the opposite and reject.
    const int32_t flag130 = GetScriptFlag(130), operand = ReadU16(p + 8);
    switch (p[6]) {
        case 1:
            if (operand != flag130) return false;
            break;
        case 2:
            if (operand < flag130) return false;
            break;
        case 3:
            if (operand > flag130) return false;
            break;
        default: break;
    }
    const uint16_t w = ReadU16(p + 10);
    // One word carries two values: the low ten bits are a hit point limit or a flag index, the
    // high six a flag value up to 63. With w = 0x0C05, i is 5 and k is 3, so selector 3 wants flag
    // 5 to equal 3, and selector 1 wants slot 0 to have at most 5 hit points.
    const int32_t i = w & 0x3FF, k = w >> 10;
    switch (p[7]) {
        case 1: return i >= GetActorHp(0);
        case 2: return GetActorHp(0) >= i;
        case 3: return GetScriptFlag(i) == k;
        case 4: return k >= GetScriptFlag(i);
        case 5: return GetScriptFlag(i) >= k;
        default: return true;
    }
}

// A slot is free when no actor sits in it and no placement of this pass has reserved it. The range
// test comes first because it guards both the table index and the shift.
bool SlotFree(int32_t slot, uint32_t claimed) {
    return slot >= 0 && slot < kActorSlotCount && g_ActorTable[slot] == nullptr && (claimed >> slot & 1) == 0;
}

}  // namespace

// ---- Zone ----

int32_t EnterZone(int32_t zone) {
    // A load that is already pending is taken as it is, so an early request only leaves the rest
    // of the wait to be done here. The slot can still be null after the request, which is the
    // failure branch below.
    if (g_ZoneState.load.slot == nullptr) RequestZoneFileLoad(zone);
    const std::string name = ZoneFileName(zone);
    int32_t result = 0;
    if (g_ZoneState.load.slot == nullptr) {
        // (A heap without room for the file was reported by the request.)
        if (zone < 0 || zone > 255 || g_ZoneFileTable[zone].bytes == 0)
            FailRoomData(name, "the file is not in the data folder");
    } else {
        std::span<const uint8_t> file;
        const bool read = FinishFileLoad(g_ZoneState.load, &file);
        if (ScriptTimerResetMode() == 1) ResetScriptTimer();
        if (!read) {
            FailRoomData(name, "the disc read failed");
        } else if (const FileCheck check = SetUpZoneFromFile(file, name); !check) {
            FailRoomData(name, check.error, true);
        }
        FreeFileBuffer(g_ZoneState.load);
    }
    if (g_ZoneTables.roomCount == 0) Core::NoOpHook(kErrorEmptyRoomTable, 0);
    // A staged resume skips this clearing, so the local flags keep the values they have at this
    // point.
    if (!IsNativeResumeStaged()) ClearLocalScriptFlags(g_Session.sessionStartKind == 1 ? 1 : 0);
    const int32_t musicId = static_cast<int32_t>(g_ZoneTables.musicId);
    // A zone of other music stops the old and loads its own (none for id 0); the same
    // music keeps playing. The first zone loads nothing here.
    if (musicId != Audio::GetCurrentMusicId() && g_ZoneState.enteredBefore != 0) {
        // The old music is stopped before slots 1 to 4 are freed, and the instrument bank is
        // loaded before the music that goes into slot 3. Playback does not start here:
        // musicToStart leaves that to EnterRoom. The function returns the new handle, or 0 when no
        // music was loaded.
        Audio::StopCurrentMusic();
        for (int32_t slot = 1; slot <= 4; ++slot) Audio::FreeMusicSlot(slot);
        g_ZoneState.musicHandle = 0;
        if (musicId != 0) {
            result = Audio::LoadInstrumentBankSync(musicId);
            result = g_ZoneState.musicHandle = Audio::LoadMusicSlotSync(musicId, kMusicSlot);
            g_ZoneState.musicToStart = g_ZoneState.musicHandle != 0 ? 1 : 0;
        }
    } else if (g_ZoneState.musicFaded != 0 && musicId != 0) {
        // The request faded out music that the new zone keeps: back to full volume.
        Audio::SetMusicSlotVolume(Audio::GetCurrentMusicSlot(), 127, 0);
    }
    g_ZoneState.musicFaded = 0;
    g_ZoneState.musicId = g_ZoneTables.musicId;
    g_ZoneState.enteredBefore = 1;
    return result;
}

void LeaveZone() {
    RoomTriggerNoOp();
    ReleaseZoneTables();
}

// The old table goes first, so any early return leaves a null pointer together with a count of
// zero. The count is set only once the copy is in place, and bytes left over after the last whole
// record do not add to it.
void SetZoneRoomTable(const uint8_t* bytes, uint32_t size) {
    if (size == 0) Core::NoOpHook(kErrorEmptyRoomTable, 0);
    GameHeapFreeBottom(g_ZoneTables.rooms);
    g_ZoneTables.rooms = nullptr;
    g_ZoneTables.roomCount = 0;
    if (bytes == nullptr || size < sizeof(ZoneRoomRecord)) return;
    auto* table = static_cast<ZoneRoomRecord*>(GameHeapAllocBottom(size));
    if (table == nullptr) return;
    std::memcpy(table, bytes, size);
    g_ZoneTables.rooms = table;
    g_ZoneTables.roomCount = size / sizeof(ZoneRoomRecord);
}

// The block is a 32-bit count, then that many entries, then that many definitions. No length is
// passed in, so the caller must already know that the block is as long as its count implies. A
// count of zero or above 0x10000 leaves the tables empty.
void SetZoneActorTables(const uint8_t* actorTables) {
    GameHeapFreeBottom(g_ZoneTables.actorDefinitions);
    GameHeapFreeBottom(g_ZoneTables.actorEntries);
    g_ZoneTables.actorDefinitions = nullptr;
    g_ZoneTables.actorEntries = nullptr;
    g_ZoneTables.actorCount = 0;
    if (actorTables == nullptr) return;
    const uint32_t count = Core::ReadU32(actorTables);
    if (count == 0 || count > 0x10000) return;
    auto* entries = static_cast<ZoneActorEntry*>(GameHeapAllocBottom(count * sizeof(ZoneActorEntry)));
    auto* definitions = static_cast<uint8_t*>(GameHeapAllocBottom(count * kZoneActorDefinitionBytes));
    // Both tables exist or neither does: if one allocation fails, the other is given back too. The
    // blocks are freed in the reverse order of their allocation, as at the top of the function.
    if (entries == nullptr || definitions == nullptr) {
        GameHeapFreeBottom(definitions);
        GameHeapFreeBottom(entries);
        return;
    }
    std::memcpy(entries, actorTables + 4, count * sizeof(ZoneActorEntry));
    std::memcpy(definitions, actorTables + 4 + count * sizeof(ZoneActorEntry), count * kZoneActorDefinitionBytes);
    g_ZoneTables.actorEntries = entries;
    g_ZoneTables.actorDefinitions = definitions;
    g_ZoneTables.actorCount = count;
}

void ResetRoomCacheAndScriptTimer() {
    if (ScriptTimerResetMode() == 2) ResetScriptTimer();
    ClearRoomCache();
}

void RoomLoadNoOp() {}

// ---- Room ----

void EnterRoom(int32_t room) {
    ClearFieldFrameActive();
    ++g_RoomScene.entries;
    // A pending load takes precedence over the argument, and the name in the messages then comes
    // from the load's own id. The zone and room recorded further down come from g_RoomDestination,
    // which must therefore be set before this call.
    if (g_RoomScene.load.slot == nullptr) RequestRoomFileLoad(room);
    const std::string name = RoomFileName(g_RoomScene.load.slot != nullptr ? g_RoomScene.load.id : room);
    std::span<const uint8_t> file;
    bool loaded = false;
    if (g_RoomScene.load.slot != nullptr) {
        loaded = FinishFileLoad(g_RoomScene.load, &file);
        if (!loaded) FailRoomData(name, "the disc read failed");
    } else if (room < 0 || static_cast<uint32_t>(room) >= g_ZoneTables.roomCount) {
        // (A heap without room for the file was reported by the request.)
        FailRoomData(name, fmt::format("room {} is not in the zone's table of {} rooms", room, g_ZoneTables.roomCount));
    }

    // Buffers that already exist are kept. LeaveRoom sets both pointers to null, which is what
    // makes the next entry take new ones.
    for (int i = 0; i < 2; ++i)
        if (g_FramePacketBuffers[i] == nullptr) g_FramePacketBuffers[i] = TakePacketBuffer(i);
    ResetPaletteEffects();

    // The header's offsets may be used only after CheckRoomFile has accepted the file, and usable
    // carries that result to each later step that reads from it. With an unusable file those steps
    // are skipped or get empty sources, and the entry still runs to its end.
    RoomFileHeader header{};
    bool usable = false;
    if (loaded) {
        if (const FileCheck check = CheckRoomFile(file, name, &header); !check)
            FailRoomData(name, check.error);
        else
            usable = true;
    }
    if (usable) (void)ParseRoomSections(0, file.subspan(header.pairs[kRoomPairData].offset));

    g_RoomScene.currentZone = g_RoomDestination.zone;
    g_RoomScene.currentRoom = g_RoomDestination.room;

    if (const int32_t area = GetRoomAreaCode(); area != g_RoomScene.lastAreaCode) {
        g_RoomScene.lastAreaCode = area;
        if (ScriptTimerResetMode() == 2) ResetScriptTimer();
        // A loaded game's room cache is the saved room's own, put in place before this
        // entry: cleared here, its defeated enemies would be placed again.
        if (!StagedResumeKeepsRoomCache()) ClearRoomCache();
    }
    if (ScriptTimerResetMode() == 0) ResetScriptTimer();

    SetVisitPending();
    // The extent holds the width in its low half and the height in its high half, each with four
    // extra low bits that are shifted away. 0x01400280 gives 40 by 20.
    const uint32_t extent = GetRoomGridExtent();
    g_RoomCameraBounds = ReadRoomCameraBounds(static_cast<int16_t>((extent & 0xFFFF) >> 4),
                                              static_cast<int16_t>(extent >> 20));
    g_RoomScene.roomCounters = {};
    LoadRoomLightColours();

    if (usable) (void)CopyRoomContainerContents(file, header);

    int32_t eventStarted = 0;
    if (CombatLabKeepsRoomScripts() != 0) {
        RoomTriggerSources sources{};
        if (usable) {
            const auto at = [&](int pair) { return file.data() + header.pairs[pair].offset; };
            sources = {at(kRoomPairTriggers),
                       header.pairs[kRoomPairTriggers].size,
                       at(kRoomPairLocalEvents),
                       header.pairs[kRoomPairLocalEvents].size,
                       at(kRoomPairThirdEvents),
                       static_cast<int16_t>(header.pairs[kRoomPairThirdEvents].size)};
        }
        eventStarted = InstallRoomTriggers(sources, g_Session.sessionStartKind == 1 ? 1 : 0);
    } else {
        eventStarted = LoadEmptyRoomScripts();
    }
    // Start kind 1 is used up by the first room entry. Until something sets it again, later
    // trigger installs and the flag clearing in EnterZone receive 0.
    if (g_Session.sessionStartKind == 1) g_Session.sessionStartKind = 5;

    // Called for an empty table too: a lab session may put its placements in any room.
    if (usable)
        SetRoomPlacements(file.data() + header.pairs[kRoomPairPlacements].offset,
                          header.pairs[kRoomPairPlacements].size);
    // From here on the file span and the header's offsets are dead. The sections, containers,
    // triggers and placements all had to be taken from the file before this point.
    FreeFileBuffer(g_RoomScene.load);

    // This needs the placement records, so it follows SetRoomPlacements, and it precedes the
    // spawning, which ends by storing the placements' states in the room cache.
    SelectRoomCacheSlot(g_RoomScene.currentZone, g_RoomScene.currentRoom, g_RoomPlacements.records,
                        static_cast<int32_t>(g_RoomPlacements.count));
    PlacePlayerAtEntry();
    // The room AI comes with the player's placement: it walks the actor list from the player.
    if (g_ActorTable[0] != nullptr) SetUpRoomAi();
    SpawnRoomPlacements();
    SettleActorsOntoGimmicks();

    QueueStatusPopups(0, 0, 0x21000, 0);
    if (g_PlayerActor != nullptr && g_PlayerActor->stats != nullptr) ClearStatusEffects(0x21000, *g_PlayerActor->stats);
    SetAllEnemiesPaused(1);
    g_ViewContext.viewScale = 4096;

    // The free movement path at the end replaces either value with the fade-in state, so this
    // choice matters when an event takes over instead.
    if (g_ScreenTransition.kind == 3)
        g_ScreenTransition.state = kTransitionNone;
    else
        g_ScreenTransition.state = kTransitionRoomLoaded;
    // The camera keeps its yaw and zoom from room to room; the pitch is the room's.
    SetViewNearDepth(64);
    SetViewProjectionDistance(kDefaultProjectionDistance);
    FieldCamera& camera = g_FieldCamera;
    camera.zoomMode = camera.distance == kNearDistance ? 1 : 3;
    camera.pitch = g_RoomScene.currentZone == 27 && g_RoomScene.currentRoom == 1 ? -128 : -384;
    g_ViewContext.angles.yaw = camera.yaw;
    g_ViewContext.angles.pitch = camera.pitch;
    if (ObjectPosition player; GetObjectPosition(0, &player) == 0) {
        // The target is fixed point with 12 fraction bits, and 0x5A000 is 90 units in that form. A
        // player at y 10 gives a target y of (10 - 90) * 4096. When the player has no position,
        // the previous target stays.
        g_ViewContext.target.x = player.x * 4096;
        g_ViewContext.target.y = player.y * 4096 - 0x5A000;
        g_ViewContext.target.z = player.z * 4096;
    }
    ResetScreenOverlay();
    FlushPaletteUpload();
    SetupScreenBuffers(320, 240, g_ProjectionDistance, 0, 0, 0);

    if (IsNativeResumeStaged() && !ApplyStagedResume()) Core::TransitionToTitle();

    // There are three ways out. An event started by the trigger install goes straight to the event
    // hand-over. Otherwise the triggers are evaluated: none firing leads to free movement and the
    // return, while a firing one releases the pending event and then joins the hand-over.
    if (eventStarted == 0) {
        if (EvaluateRoomTriggers(1) == 0) {
            ShowRoom(0);
            ShowAllActors();
            StartRoomWeather(0);
            StartRoomAmbientSound();
            ReturnToFreeMovement();
            SetHudHiddenWithOverlay(0);
            // Started at the zone's first room; its next rooms keep it playing.
            if (g_ZoneState.musicToStart != 0) {
                Audio::PlayMusicSlot(g_ZoneState.musicHandle, 127, 0);
                g_ZoneState.musicToStart = 0;
            }
            g_ScreenTransition.state = kTransitionFadeIn;
            EnableDisplayOutput();
            ResetActuatorAlignment();
            return;
        }
        ReleasePendingEvent();
    }
    StartRoomWeather(1);
    HandFieldToEvent();
    ResetActuatorAlignment();
}

// Requests still queued name the room's actors: they go, with the head's file slot and
// read buffer.
void ReleaseModelLoadQueue() {
    // Only a buffer of kind 0 is returned to the top of the heap here. The reset must come last,
    // because it wipes the slot, buffer and kind that the two lines above read.
    if (g_ModelLoader.slot != nullptr) ReleaseFileLoadSlot(g_ModelLoader.slot);
    if (g_ModelLoader.buffer != nullptr && g_ModelLoader.bufferKind == 0) GameHeapFreeTop(g_ModelLoader.buffer);
    ResetModelLoaderState();
}

// Undoes EnterRoom, but the actors in slots 0 and 1 stay, which is why their per-room state is
// cleared separately. The room is marked visited before its data is released.
void LeaveRoom() {
    ClearFieldFrameActive();
    EndFrameModelRequestFlags();
    EndFrameModelRequestFlags();
    WaitFrame(0);
    ReleaseRoomTriggers();
    MarkRoomVisited();
    (void)ReleaseRoomData(0);
    ReleaseRoomActorSlots();
    ClearRoomActorState();  // the actors that stay carry no movement or platform of this room
    TeardownRoomAi();
    SetActorMarkerFlags(0, 0);
    ReleaseModelLoadQueue();
    ClearLootQueue();
    GameHeapFreeBottom(g_FramePacketBuffers[1]);
    GameHeapFreeBottom(g_FramePacketBuffers[0]);
    g_FramePacketBuffers[0] = g_FramePacketBuffers[1] = nullptr;
}

void SetRoomPlacements(const uint8_t* bytes, uint32_t size) {
    GameHeapFreeBottom(g_RoomPlacements.records);
    g_RoomPlacements = {};
    // The hook may replace both the pointer and the size, so it has to run before the test for an
    // empty table.
    ApplyCombatLabPlacements(&bytes, &size);
    if (bytes == nullptr || size < sizeof(ActorPlacement)) return;
    // A partial record at the end is dropped before the allocation, so the size copied is exactly
    // the count times the record size.
    size -= size % sizeof(ActorPlacement);
    auto* records = static_cast<ActorPlacement*>(GameHeapAllocBottom(size));
    if (records == nullptr) {
        FailRoomMemory("the room's actor placements", size);
        return;
    }
    std::memcpy(records, bytes, size);
    g_RoomPlacements.records = records;
    g_RoomPlacements.count = size / sizeof(ActorPlacement);
}

// Sets up only the data of a room from a file already in memory: sections, containers, placements
// and camera bounds, with no actors, triggers or transition. The previous room's data is freed
// first, so a refused file does not leave the old room in place.
bool SetUpRoomFromFile(std::span<const uint8_t> file, std::string_view name) {
    FreeRoomData();
    RoomFileHeader header{};
    if (const FileCheck check = CheckRoomFile(file, name, &header); !check) {
        Core::LogFormat(Core::LogLevel::Error, "field", "{}", check.error);
        return false;
    }
    (void)ParseRoomSections(0, file.subspan(header.pairs[kRoomPairData].offset));
    (void)CopyRoomContainerContents(file, header);
    const RoomFilePair& placements = header.pairs[kRoomPairPlacements];
    // A lab session may put its own placements in place of the room's.
    const uint8_t* table = file.data() + placements.offset;
    uint32_t size = placements.size;
    ApplyCombatLabPlacements(&table, &size);
    if (size != 0) {
        g_RoomPlacements.records = static_cast<ActorPlacement*>(GameHeapAllocBottom(size));
        if (g_RoomPlacements.records == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "field", "{}: no heap block for the actor placements ({} bytes)",
                            name, size);
            FreeRoomData();
            return false;
        }
        std::memcpy(g_RoomPlacements.records, table, size);
        g_RoomPlacements.count = size / sizeof(ActorPlacement);
    }
    // A room without a grid section gets bounds computed from a size of 0 by 0.
    int16_t width = 0, height = 0;
    if (const uint8_t* grid = g_RoomSections.sections[1]) {
        width = static_cast<int16_t>(ReadU16(grid));
        height = static_cast<int16_t>(ReadU16(grid + 2));
    }
    g_RoomCameraBounds = ReadRoomCameraBounds(width, height);
    return true;
}

// Unpacks the entry position. Tile x is bits 8-12 of the entry word's low half, the layer its bits
// 13-14, tile z bits 10-14 of the high half, and the top three bits of byte3 land in bits 8-10.
// Entry word 0x2400A500 with byte3 0x40 gives 0x40090205: x 5, z 9, layer 1.
void PlacePlayerAtEntry() {
    const RoomDestination& d = g_RoomDestination;
    const uint32_t a = uint32_t{d.byte2} | uint32_t{d.byte3} << 8;
    const uint32_t b = d.entryWord & 0xFFFF, c = d.entryWord >> 16;
    const uint32_t packed = ((b << 17 | a >> 5) & 0xC0000700u) | ((b >> 8 | c << 6) & 0x001F001Fu);
    PlaceActorOnTile(0, packed, 0xF800, 2);
    // Bit 15 asks for a slide of 64 along one axis, picked by the two layer bits: they become a
    // shift of 0, 16, 32 or 48 into the constants. Values 0 and 2 give x 64, values 1 and 3 give z
    // 64. The 0xA500 of the example above slides along z.
    if ((b & 0x8000) != 0) {
        const uint32_t s = (b >> 9) & 0x30;
        const auto x = static_cast<uint16_t>(0x4000000040ull >> s);
        const auto z = static_cast<uint16_t>(0x40000000400000ull >> s);
        SetActorSlideVector(0, {static_cast<int16_t>(x), 0, static_cast<int16_t>(z), 0}, -1);
    }
    HaltActorMotion(0);
    SetActorScriptControlFlags(0, 0);
}

// Works in two passes. The first reserves each slot that a record names itself, so that the search
// for an automatic slot in the second cannot take a slot a later record needs. Automatic markers
// do no harm there: 255 is out of range, and 0 lies below the first slot searched.
void SpawnRoomPlacements() {
    const uint32_t count = g_RoomPlacements.count;
    if (count == 0) return;
    ActorPlacement* placements = g_RoomPlacements.records;
    uint32_t claimed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = placements[i].bytes.data();
        const uint8_t slot = p[0] != 0 ? p[8] : p[5];
        if (slot < 16) claimed |= 1u << slot;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p = placements[i].bytes.data();
        if (!CheckActorPlacement(placements[i], static_cast<int32_t>(i), g_ZoneTables.actorCount)) continue;
        if (p[0] != 0) {
            // The object appears only while the flag lies within bytes 6 to 7, both ends included:
            // with 2 and 4, the values 2, 3 and 4 place it.
            const int32_t v = GetScriptFlag(ReadU16(p + 4) & 0x3FF);
            if (v < p[6] || v > p[7]) continue;
            int32_t slot = p[8];
            if (slot == 255) {
                slot = -1;
                for (int32_t k = kFirstPlacementSlot; k <= kLastPlacementSlot && slot < 0; ++k)
                    if (SlotFree(k, claimed)) slot = k;
                if (slot < 0) {
                    Core::NoOpHook(kErrorNoActorSlot, 0);
                    FreeZoneActorModelBuffer();
                    return;
                }
            }
            // Regroups the bit fields of one word. With w = 0x5320 the second argument is 0x305,
            // from bits 8-11 and 12-15, and bits 5-7 add 4 to the low two bits of byte 13 in the
            // last argument.
            const uint16_t w = ReadU16(p + 14);
            SpawnObjectActor(slot, (w & 0x0F00) | (w >> 12),
                             static_cast<uint32_t>(PackPosition(p[10], p[11], p[12], p[13])),
                             (p[13] & 3) | ((w >> 3) & 0x1C));
            continue;
        }
        // The result is kept until the slot has been claimed. A record whose conditions fail still
        // uses up its slot, so they do not shift the automatic slots of the records after it.
        const bool placed = ZoneActorConditionsHold(p);
        const uint8_t* definition =
            p[4] == 127 ? nullptr : g_ZoneTables.actorDefinitions + size_t{p[4]} * kZoneActorDefinitionBytes;
        const bool paired = definition != nullptr && g_ActorPairTable[definition[2]] != 0;
        int32_t slot = p[5];
        if (slot == 0) {
            slot = -1;
            // A paired actor takes the first k for which k + 4 is free as well, so 2 goes with 6.
            // A fixed slot whose partner would be 16 or more skips just this record, while one
            // whose partner is taken ends the whole pass.
            for (int32_t k = kFirstPlacementSlot; k <= kLastZoneActorSlot && slot < 0; ++k)
                if (SlotFree(k, claimed) && (!paired || SlotFree(k + kPairedSlotOffset, claimed))) slot = k;
        } else if (paired && slot + kPairedSlotOffset >= 16) {
            Core::LogFormat(Core::LogLevel::Error, "field", "placement {}: paired actor slot {} refused", i,
                            slot + kPairedSlotOffset);
            continue;
        } else if (paired && !SlotFree(slot + kPairedSlotOffset, claimed)) {
            slot = -1;
        }
        if (slot < 0) {
            // The pass ends without the cache states; the model file it kept is given back.
            Core::NoOpHook(kErrorNoActorSlot, 0);
            FreeZoneActorModelBuffer();
            return;
        }
        claimed |= 1u << slot;
        if (paired) claimed |= 1u << (slot + kPairedSlotOffset);
        // Creation modes 4 and above have no flags of their own: they get those of mode 0.
        static constexpr int32_t kCreationFlags[4] = {6, 0, 1, 6};
        // Byte 35 picks the base flags and a nonzero byte 36 adds 0x80: mode 2 with byte 36 set
        // gives 0x81.
        int32_t flags = p[35] < 4 ? kCreationFlags[p[35]] : kCreationFlags[0];
        if (p[36] != 0) flags |= 0x80;
        if (!placed) continue;
        if (definition == nullptr)
            SpawnPositionActor(slot, static_cast<uint32_t>(PackPosition(p[12], p[14], p[13], p[15])), flags);
        else
            SpawnEnemyActor(slot, p, definition, flags);
    }
    // At most the first 32 placements have their states stored, however many the room holds.
    StoreRoomCachePlacementStates(placements, static_cast<int32_t>(std::min<uint32_t>(count, 32)));
    FreeZoneActorModelBuffer();
}

void ReleaseRoomActorSlots() {
    for (int32_t slot = 2; slot < 16; ++slot) ReleaseActorSlot(slot, 0);
}

// ---- Room scene ----

void DrawRoomGeometry(uint8_t* mesh) {
    if (!ValidateRoomMesh(mesh, GetRoomSectionLength(0))) {
        Core::LogFormat(Core::LogLevel::Debug, "render", "Invalid room geometry extent");
        return;
    }
    ApplyViewMatrix();
    UpdateRoomGroupMatrices(mesh);
    // Remembering the cursor before drawing limits the tint to the packets this mesh adds.
    uint8_t* first = g_ViewContext.packetCursor;
    DrawRoomMesh(mesh, g_RoomCloseView);
    if (g_RoomTintParams.active != 0) TintRoomPrimitives(first, g_ViewContext.packetCursor, &g_RoomTintParams, 0);
}

void DrawRoomScene() {
    ApplyViewMatrix();
    UpdateRoomWeather();
    UpdateActorMarkers();
    StepDelayedActions();
    // The motions advance by half the frame pacing, rounded down: pacing 2 makes one step, 4 makes
    // two. The environment and the frame counter below go on even when no room is loaded or
    // visible.
    if (g_RoomScene.ambientFreeze == 0)
        for (int32_t i = 0; i < g_FramePacing / 2; ++i) StepRoomMotions();
    DrawPlatformShadows();
    UpdateRoomEnvironment();
    ++g_RoomScene.frameCounter;
    if (g_RoomSections.loaded == 0 || g_RoomSections.visible == 0) return;
    if (uint8_t* mesh = g_RoomSections.sections[0]) {
        const int32_t yaw = g_ViewContext.angles.yaw;
        uint32_t bits = 0;
        // A turn is 4096 units, so the shift by 9 yields one of eight sectors. The two extra
        // offsets lie 192 units to either side and add the neighbouring sector near a border: yaw
        // 0 sets only bit 4, yaw 100 sets bits 3 and 4. The mask wraps negative differences.
        for (int32_t offset : {2304, 2112, 2496}) bits |= 1u << (((offset - yaw) >> 9) & 7);
        g_ViewContext.octantWord = (g_ViewContext.octantWord & ~0xFFu) | bits;
        DrawRoomGeometry(mesh);
        if (g_RoomSections.visible == 0) return;
    }
    // The minimap slides in by one step a frame while it is on and out by two when off. The
    // option "simple map" holds its display flags: bit 0 the map, bit 1 its two markers.
    uint8_t* scene = g_RoomSections.sections[14];
    int32_t& n = g_RoomScene.minimapSlide;
    // The slide runs from 0 to 8, so the map needs eight frames to come in and four to go out. A
    // room without a minimap section counts as switched off.
    n = (g_OptionSettings.simpleMap & 1) != 0 && scene != nullptr ? std::min(n + 1, 8) : std::max(n - 2, 0);
    if (n == 0 || scene == nullptr) return;
    // The map is clipped to its 96 x 64 corner of the buffer the frame is drawn into
    // (the buffers swap before the table is drawn): an area packet drawn before its
    // entries (overlay + 5 and + 4) and one after them restoring the whole buffer.
    Render::PacketSpace* space = Render::BoundPacketSpace();
    PacketTag* overlay = g_ViewContext.overlayEntry;
    if (space == nullptr || overlay == nullptr) return;
    // Both packets are secured before anything is drawn or linked, so the clip to the map's corner
    // is not set without the packet that lifts it.
    PacketTag* area = Render::AllocatePacket(*space, 12);
    PacketTag* restore = area != nullptr ? Render::AllocatePacket(*space, 12) : nullptr;
    if (restore == nullptr) return;  // no packet space this frame: no minimap
    const Render::ScreenRect buffer = g_ScreenBuffers.draw[(g_DrawBufferIndex + 1) & 1].clip;
    // The two frame buffers lie side by side, so the second one's corner is 320 further right: 536
    // instead of 216.
    Render::InitDrawAreaPacket(area, {static_cast<int16_t>(buffer.x >= 320 ? 536 : 216), 156, 96, 64});
    Render::InitDrawAreaPacket(restore, buffer);
    int32_t saved[2];
    ReadScreenOffsetPair(saved);
    // At n = 8 the x offset is 264, the middle of the 96-wide corner starting at 216; at n = 1 it
    // is 376, beyond the corner's right edge. The previous offset is put back after the map is
    // drawn.
    Render::SetScreenOffset(392 - 16 * n, 196);
    // The map turns with the camera at its own fixed tilt.
    Render::Matrix4096 rotation{};
    BuildFixedPitchRotation(&rotation, 2048 - g_ViewContext.angles.yaw);
    Render::SetRotationMatrix(rotation);
    DrawMinimap(scene, g_RoomSections.lengths[14]);
    WriteScreenOffsetPair(saved);
    Render::LinkPacket(overlay + 5, area);
    Render::LinkPacket(overlay + 3, restore);
}

// The clock grows by the frame pacing rather than by one per call, and stands still while
// ambientFreeze is set.
void AdvanceRoomClock() {
    if (g_RoomScene.ambientFreeze == 0) g_RoomScene.clock += g_FramePacing;
}

// Heap blocks are forgotten rather than freed, since the heap they belonged to is being replaced.
// File slots do not belong to that heap, so they are released before the load records are wiped.
void ClearRoomSections() {
    ForgetRoomHeapBlocks();
    // A load the previous session left pending would read into the new heap.
    for (PendingFileLoad* load : {&g_ZoneState.load, &g_RoomScene.load}) {
        if (load->slot != nullptr) ReleaseFileLoadSlot(load->slot);
        *load = {};
    }
}

// This wipes the pending load records without releasing their slots, so ClearRoomSections has to
// deal with any pending load first. It also clears enteredBefore, so the next zone counts as the
// first and loads no music in EnterZone.
void ResetRoomEntryState() {
    g_ZoneState = {};
    g_RoomScene = {};
    g_ZoneMusicTable = {};
    g_ActorPairTable = {};
}

}  // namespace OV::Game
