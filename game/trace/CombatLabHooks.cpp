/*
 * Runs a staged encounter inside the normal field game, through hooks called at room entry and on
 * field frames. Room entry swaps in the staged placements and clears the mark that a frame has run
 * there; the field frame sets that mark, applies the stat overrides once, carries out a queued
 * door test and starts the staged events when the field is idle. g_StagedEncounter says what is
 * wanted and g_CombatLab records what has been done. The request must be staged and the lab active
 * before the hooks do anything, and ResetCombatLabState clears it all.
 */
#include "game/trace/CombatLabHooks.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "core/PrintBridge.h"
#include "game/base/Actor.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/SessionRequest.h"
#include "game/base/ViewContext.h"
#include "game/field/Locomotion.h"
#include "game/field/RoomExits.h"
#include "game/field/ScreenTransition.h"
#include "game/script/EventHandover.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/trace/CombatLabRecords.h"
#include "game/trace/CombatLabSession.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

// No door is pending at -1, because 0 is a valid door index.
CombatLabState g_CombatLab{.pendingDoorTest = -1};
EncounterRequest g_StagedEncounter;
// Room loading is given this buffer's address, not a copy, so it has static storage and its
// contents must stay put while the room uses them.
std::array<ActorPlacement, kLabMaxPlacements> g_LabPlacementBuffer{};
// Atomic, so it can be set from outside the game fiber; the field frame picks it up.
std::atomic<bool> g_EncounterAbortRequested{false};

namespace {

// Written and read on the game fiber only.
bool g_FieldFrameActive = false;

constexpr uint32_t kTransitionBytes = sizeof(TransitionRecord);

uint32_t CurrentZone() { return static_cast<uint32_t>(GetCurrentZoneId()); }
uint32_t CurrentRoom() { return static_cast<uint32_t>(GetCurrentRoomId()); }

// Free movement alone is not enough: an event may be running in that mode, and a door or event
// started then would cut into it.
bool FieldIdle() { return g_InGameMode == kModeFreeMovement && GetEventRunState() == kEventIdle; }

RoomDestination DestinationOf(const TransitionRecord& door) {
    RoomDestination d{};
    // Copies the leading bytes of the door record, so TransitionRecord must begin with the same
    // layout as RoomDestination and be at least as large.
    std::memcpy(&d, &door, sizeof d);
    return d;
}

void RunQueuedDoorTest() {
    CombatLabState& lab = g_CombatLab;
    const int32_t index = lab.pendingDoorTest;
    // The index only has meaning in the room where it was queued; elsewhere the same number would
    // name a different door.
    if (CurrentZone() != lab.doorTestSourceZone || CurrentRoom() != lab.doorTestSourceRoom) {
        Core::LogFormat(Core::LogLevel::Error, "field.door-test", "source changed before queued door {} executed", index);
        lab.pendingDoorTest = -1;
        return;
    }
    // Checked again although QueueDoorTest did so, since an event, a transition or a flag may have
    // changed in between. Retry leaves the request pending for the next frame.
    const DoorCheckResult r = CheckDoorRequest(static_cast<uint32_t>(index));
    if (r.status == DoorCheckStatus::Retry) return;
    // Cleared before the outcome is handled, so the door is tried once whether it is rejected or
    // taken.
    lab.pendingDoorTest = -1;
    if (r.status != DoorCheckStatus::Ready) {
        Core::LogFormat(Core::LogLevel::Warn, "field.door-test", "queued door {} rejected: {}", index, r.message);
        return;
    }
    // Ready: the check proved the index lies inside the table.
    TransitionRecord door{};
    // The index is widened before the multiplication, and the record is copied out because the
    // section is a plain byte table with no promised alignment.
    std::memcpy(&door, GetRoomSection(3) + size_t{static_cast<uint32_t>(index)} * kTransitionBytes, sizeof door);
    Core::LogFormat(Core::LogLevel::Info, "field.door-test", "begin source={}/{} door={} destination={}/{}",
                    lab.doorTestSourceZone, lab.doorTestSourceRoom, index, door.zone, door.room);
    const RoomDestination destination = DestinationOf(door);
    if (CurrentZone() == door.zone)
        RequestRoomChange(destination, 0, 8);
    else
        RequestZoneChange(destination, 0, 8);
    ResetObjectMotion(0);
    SelectEntryRoomVariant(&door);
}

// The staged request's external event, queued once in free movement.
bool StartExternalEvent() {
    const EncounterRequest& request = g_StagedEncounter;
    // A result of 1 means the event was queued; anything else stops the program.
    const int32_t result = EvaluateRoomTriggers(64, static_cast<int32_t>(request.externalEvent), 0, 0);
    if (result != 1) {
        Core::FatalStopPrintf("encounter.event", "Cannot queue external event %d: result=%d",
                              static_cast<int>(request.externalEvent), static_cast<int>(static_cast<int16_t>(result)));
    }
    // Besides preventing a second start, this changes later room entries:
    // EncounterRequestMatchesRoom turns false and EncounterRequestKeepsScripts true, so rooms the
    // event leads to get their own placements and scripts.
    g_CombatLab.externalEventStarted = true;
    Core::LogFormat(Core::LogLevel::Info, "encounter.event",
                    "Starting external event {} in zone {} room {}; component fixture, not story progression",
                    request.externalEvent, CurrentZone(), CurrentRoom());
    BeginEventMode();
    return true;
}

void StartRoomLocalEvent() {
    const EncounterRequest& request = g_StagedEncounter;
    const uint32_t e = request.roomLocalEvent;
    uint32_t size = 0;
    const uint8_t* table = GetRoomLocalEventTable(&size);
    // The table holds one 16-bit little-endian offset per event, and offset 0 means there is none.
    // Event 3 uses bytes 6 and 7, so the table must be at least 8 bytes long.
    if (table == nullptr || 2 * e + 2 > size || (table[2 * e] | table[2 * e + 1] << 8) == 0) {
        // Staging refuses such a request; reaching this is a broken invariant.
        Core::FatalStopPrintf("encounter.event", "Room %d/%d has no local event %d", static_cast<int>(CurrentZone()),
                              static_cast<int>(CurrentRoom()), static_cast<int>(e));
    }
    RequestEvent(static_cast<int32_t>(e), kEventSourceRoomLocal);
    g_RoomTriggers.triggerStarted = 0;  // as a trigger entry starts it: not a direct request
    g_CombatLab.roomLocalEventStarted = true;
    Core::LogFormat(Core::LogLevel::Info, "encounter.event",
                    "Starting room-local event {} in zone {} room {}; trigger conditions not evaluated", e,
                    CurrentZone(), CurrentRoom());
    BeginEventMode();
}

}  // namespace

// True only for the staged room under the isolated policy, and no longer once the external event
// has started.
bool EncounterRequestMatchesRoom(uint32_t zone, uint32_t room, bool started) {
    const EncounterRequest& r = g_StagedEncounter;
    return zone == r.zone && room == r.room && r.roomPolicy == kRoomPolicyIsolated && !(started && r.hasExternalEvent);
}

// Under the isolated policy room scripts stay out until the external event starts, because that
// event may need them.
bool EncounterRequestKeepsScripts(bool started) {
    const EncounterRequest& r = g_StagedEncounter;
    return r.roomPolicy == kRoomPolicyProduction || (started && r.hasExternalEvent);
}

void ApplyCombatLabPlacements(const uint8_t** table, uint32_t* size) {
    CombatLabState& lab = g_CombatLab;
    if (!lab.active) return;
    // The new room has not run a frame yet, so CheckDoorRequest answers Retry until
    // CombatLabFieldFrame sets this again.
    lab.roomFrameSeen = false;
    if (EncounterRequestMatchesRoom(CurrentZone(), CurrentRoom(), lab.externalEventStarted)) {
        // Capped at the buffer's length, so the table never announces more records than the buffer
        // has. When the room does not match, the caller's table and size stay as they were.
        const uint64_t count = std::min<uint64_t>(g_StagedEncounter.placements.size(), kLabMaxPlacements);
        *table = g_LabPlacementBuffer[0].bytes.data();
        *size = static_cast<uint32_t>(count * kLabPlacementRecordBytes);
        Core::LogFormat(Core::LogLevel::Debug, "encounter.spawn", "installing {} room placements", count);
        return;
    }
    Core::LogFormat(Core::LogLevel::Debug, "encounter.spawn", "using original placements zone={} room={}",
                    CurrentZone(), CurrentRoom());
}

void ClearFieldFrameActive() { g_FieldFrameActive = false; }

bool FieldFrameActive() { return g_FieldFrameActive; }

bool CombatLabActive() { return g_CombatLab.active; }
bool CombatLabPlayerInField() { return g_CombatLab.playerInField; }

void CombatLabFieldFrame() {
    g_FieldFrameActive = true;
    CombatLabState& lab = g_CombatLab;
    if (!lab.active) return;
    // Actor entry 0 must be filled and be the player's own actor; early frames can have neither.
    lab.playerInField = g_ActorTable[0] != nullptr && g_ActorTable[0] == g_PlayerActor;
    // The overrides go to the player's actor on the first lab frame that has one (the
    // frames before the first room entry have none).
    if (!lab.statsApplied && lab.playerInField) {
        if (const Core::Status applied = ApplyEncounterStatOverrides(g_StagedEncounter.statOverrides); !applied)
            Core::LogFormat(Core::LogLevel::Error, "encounter.stats", "{}", applied.ErrorText());
        // Set even when the overrides were refused, so the error is logged once and not on each
        // frame.
        lab.statsApplied = true;
    }
    // Set before the queued door runs, as the door check requires it and could not pass in this
    // frame otherwise.
    lab.roomFrameSeen = true;
    if (g_EncounterAbortRequested.load()) {
        // Dropped so that no door starts a room change during the return to the title.
        lab.pendingDoorTest = -1;
        ReturnToTitle();
    }
    if (lab.pendingDoorTest >= 0) RunQueuedDoorTest();

    const EncounterRequest& request = g_StagedEncounter;
    // The external event goes first and ends the frame, so two events are not started together. It
    // starts in whichever room is current, while the room-local event below waits for the staged
    // room.
    if (request.hasExternalEvent && !lab.externalEventStarted && FieldIdle()) {
        StartExternalEvent();
        return;
    }
    if (request.hasRoomLocalEvent && !lab.roomLocalEventStarted && FieldIdle() && CurrentZone() == request.zone &&
        CurrentRoom() == request.room)
        StartRoomLocalEvent();
}

int32_t CombatLabKeepsRoomScripts() {
    // Outside a lab session rooms keep their scripts.
    if (!g_CombatLab.active) return 1;
    return EncounterRequestKeepsScripts(g_CombatLab.externalEventStarted) ? 1 : 0;
}

int32_t LoadEmptyRoomScripts() {
    // 16 entry offsets of 0xFFFF: the program ends before its first entry.
    static const std::array<uint8_t, 32> kEmptyProgram = [] {
        std::array<uint8_t, 32> p{};
        p.fill(0xFF);
        return p;
    }();
    // The result is cut to a signed 16-bit value, so 0xFFFF comes back as -1.
    return static_cast<int16_t>(InstallRoomTriggers(kEmptyProgram, {}, {}, 0));
}

// Separates what may pass from what will not: Retry for an event, transition or room entry still
// under way, Invalid for a wrong session or index, and FlagUnmet for a door that is shut for now.
// Changes no state, so it can be called repeatedly.
DoorCheckResult CheckDoorRequest(uint32_t index) {
    const CombatLabState& lab = g_CombatLab;
    if (!lab.active || g_StagedEncounter.roomPolicy != kRoomPolicyProduction)
        return {DoorCheckStatus::Invalid, "original-room session required"};
    if (!g_FieldFrameActive || !lab.roomFrameSeen || !FieldIdle() || GetScreenTransitionPhase() != 0 ||
        g_ActorModelTable[0] == nullptr)
        return {DoorCheckStatus::Retry, "source event/transition still active"};
    const uint8_t* table = GetRoomSection(3);
    const uint32_t length = GetRoomSectionLength(3);
    // The section must be a whole number of records, and the index must lie below their count.
    if (table != nullptr && length % kTransitionBytes == 0 && index < length / kTransitionBytes) {
        TransitionRecord door{};
        std::memcpy(&door, table + size_t{index} * kTransitionBytes, sizeof door);
        // Only the low 10 bits name the flag: 0x1405 gives flag 5. The door is open once that
        // flag's value reaches the threshold, so a threshold of 0 is met at once.
        const uint32_t flag = door.flagWord & 0x3FF;
        const uint32_t value = GetScriptFlag(static_cast<int32_t>(flag));
        const uint32_t required = door.threshold;
        if (value >= required) return {DoorCheckStatus::Ready, ""};
        return {DoorCheckStatus::FlagUnmet, fmt::format("flag {} is {} but requires {}", flag, value, required)};
    }
    return {DoorCheckStatus::Invalid, "door index/storage does not match inventory"};
}

DoorCheckResult QueueDoorTest(int32_t index) {
    CombatLabState& lab = g_CombatLab;
    // Only one door can wait at a time; a second request does not replace the first.
    if (lab.pendingDoorTest >= 0) return {DoorCheckStatus::Retry, "door request already pending"};
    // A negative index reads as a large unsigned one and is refused as outside the table.
    DoorCheckResult r = CheckDoorRequest(static_cast<uint32_t>(index));
    // Retry is returned to the caller here and nothing is queued.
    if (r.status != DoorCheckStatus::Ready) return r;
    lab.pendingDoorTest = index;
    // RunQueuedDoorTest compares this pair with the current room before it uses the index.
    lab.doorTestSourceZone = CurrentZone();
    lab.doorTestSourceRoom = CurrentRoom();
    return {DoorCheckStatus::Ready, ""};
}

void ResetCombatLabState() {
    g_FieldFrameActive = false;
    // The -1 has to be given again here, as 0 would read as a queued door 0.
    g_CombatLab = CombatLabState{.pendingDoorTest = -1};
    g_StagedEncounter = EncounterRequest{};
    g_LabPlacementBuffer = {};
    // A request left set would send the next lab session back to the title on its first frame.
    g_EncounterAbortRequested.store(false);
}

}  // namespace OV::Game
