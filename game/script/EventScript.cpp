/*
 * Runs event scripts as bytecode, advanced by one step call that moves a run state from request
 * through source choice and loading to running. While running, thread 0 goes first and the other
 * live threads follow, and their handlers' results decide how each program counter moves. Camera
 * and overlay channels are stepped after the threads, and an ended event closes only once the
 * camera channels are idle. The interpreter state, the opcode tables and the scratch bytes are
 * shared globals, so the tables must be filled and the heap blocks taken before a script can run.
 */
#include "game/script/EventScript.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/field/Locomotion.h"
#include "game/field/ModelLoader.h"
#include "game/field/ScreenTransition.h"
#include "game/field/Terrain.h"
#include "game/script/ActorOpcodes.h"
#include "game/script/ActorOpcodes.h"
#include "game/script/EventCamera.h"
#include "game/script/EventDiagnostics.h"
#include "game/script/FlowOpcodes.h"
#include "game/script/RoomTriggers.h"
#include "game/script/SceneOpcodes.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/sound/SoundSlots.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

EventInterpreter g_EventInterpreter{};
uint8_t g_EventScratch[8] = {};
// Full instruction size by opcode, counting the opcode byte. A length of 0 marks an opcode that
// can't be executed and makes the bounds check refuse it.
uint8_t g_EventOpLengthTable[256] = {};
EventOpcodeHandler g_EventDispatchTable[256] = {};
BuiltinEventScript g_BuiltinEventScript{};
EventOpcodeHandler g_EventSkipTable[256] = {};

namespace {

constexpr uint32_t kPadStart = 0x800;

// Skip-mode defaults: opcodes without a meaning, those that do nothing and those that
// only yield. Every other opcode runs its working handler in skip mode too.
constexpr uint8_t kSkipUnknown[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B,
                                    0x1C, 0x4D, 0x4E, 0x4F, 0x7F, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0xA7,
                                    0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB4, 0xC6, 0xCC, 0xCD, 0xCE,
                                    0xCF, 0xD6, 0xDC, 0xDD, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD};
constexpr uint8_t kSkipNop[] = {0x10, 0x11, 0x13, 0x22, 0x32, 0x35, 0x36, 0x43, 0x44, 0x48,
                                0x54, 0x69, 0x6A, 0x6D, 0x80, 0x81, 0x82, 0x8F, 0x92, 0x93,
                                0x94, 0x95, 0x96, 0x97, 0x98, 0x9B, 0x9C, 0x9F, 0xA9, 0xBB};
constexpr uint8_t kSkipYield[] = {0x14, 0x15, 0x1A, 0x30, 0x5E, 0x6E, 0x9A, 0xE0, 0xF0};
static_assert(std::size(kSkipUnknown) == 43 && std::size(kSkipNop) == 30 && std::size(kSkipYield) == 9);

// Compared as addresses: pc may point anywhere a script's branch sent it.
bool InRegion(const uint8_t* pc, const uint8_t* base, uint32_t size) {
    const auto at = reinterpret_cast<uintptr_t>(pc);
    const auto start = reinterpret_cast<uintptr_t>(base);
    // Testing the distance from the start avoids computing an end address that could overflow. The
    // byte at start + size is already outside.
    return base != nullptr && at >= start && at - start < size;
}

void ClearCustomCurves() {
    for (EventCurve& curve : g_EventInterpreter.curves) curve = {};
}

// A queued or running read still owns its buffer (and the file-load queue counts it).
bool ReadInProgress(const FileLoadSlot* slot) {
    return slot != nullptr && (slot->state == kFileLoadQueued || slot->state == kFileLoadReading);
}

// Frees a next-event buffer whose read is over (or never started).
void ReleaseNextEventRead(FileLoadSlot* slot, uint8_t* buffer) {
    // The load slot is given up before the buffer it was filling is freed.
    if (slot != nullptr) ReleaseFileLoadSlot(slot);
    GameHeapFreeTop(buffer);
}

void ServiceOrphanRead() {
    EventInterpreter& s = g_EventInterpreter;
    // A buffer whose read is still under way can't be freed, so this is tried again on each step
    // until the read has left the queued and reading states.
    if (s.orphanSlot == nullptr || ReadInProgress(s.orphanSlot)) return;
    ReleaseNextEventRead(s.orphanSlot, s.orphanBuffer);
    s.orphanSlot = nullptr;
    s.orphanBuffer = nullptr;
}

// Every occupied actor slot returns to its idle animation.
void ResetActorsToIdleAnimation() {
    for (int32_t slot = 0; slot < kEventActorSlots; ++slot) {
        if (IsActorSlotOccupied(slot)) PlayActorAnimation(slot, 1, 0, 0);
    }
}

// Switches the event into skip mode. It silences sound and vibration, blanks the display and
// raises the skipped flag, so that the rest of the script can run through its skip handlers
// unseen.
void FireEventSkip(uint32_t startBit) {
    EventInterpreter& s = g_EventInterpreter;
    Core::LogFormat(Core::LogLevel::Debug, "event", "skip event={} source={} thread={} start={} forced={}",
                    s.eventNumber, s.source, 0, startBit, s.forcedSkip);
    // Cleared only after the log line above has reported it.
    s.forcedSkip = 0;
    std::memset(g_EventScratch, 0, sizeof g_EventScratch);
    ClearMessageProgressOnSkip();
    if (s.stopMusicOnSkip != 0) Audio::StopMusicSlot(0);
    Audio::StopAllSfx();
    StopVibration(0, 2);
    ResetActorsToIdleAnimation();
    BeginScreenFadeOut(0, 255, 0);
    DisableDisplayOutput();
    SetScriptFlag(kFlagEventSkipped, 1);
    s.skipState = kEventSkipping;
}

// A bad instruction ends its thread; on thread 0 it ends the event.
int32_t EndThreadOnBadInstruction(int32_t thread, const uint8_t* pc, const char* why) {
    EventInterpreter& s = g_EventInterpreter;
    Core::LogFormat(Core::LogLevel::Error, "event", "event={} thread={} pc={}: {}; the {} ends", s.eventNumber, thread,
                    fmt::ptr(pc), why, thread == 0 ? "event" : "thread");
    s.threads[thread] = nullptr;
    // The value follows RunEventThread's convention: 1 tells the step function that the event is
    // over, 0 lets the remaining threads go on.
    return thread == 0 ? 1 : 0;
}

// The offset word at address p of a region, as an address inside the region, or none.
const uint8_t* RegionOffset(const uint8_t* base, uint16_t offset, const uint8_t* regionEnd) {
    // An offset of 0 stands for "no entry". Otherwise only the first byte at the target is known
    // to lie inside the region, so readers of larger data must check its length themselves.
    if (offset == 0) return nullptr;
    const uint8_t* target = base + offset;
    return target < regionEnd ? target : nullptr;
}

}  // namespace

// Reads the low byte first, so the bytes 34 12 give 0x1234. Going byte by byte also permits odd
// addresses, which script offsets may produce.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Looks for the block of script memory that holds pc: the script buffer, then the room's local
// table, then the built-in script. Blocks with a null base are passed over, and on false both
// outputs keep their old values.
bool FindEventRegion(const uint8_t* pc, const uint8_t** base, uint32_t* size) {
    const EventInterpreter& s = g_EventInterpreter;
    uint32_t roomLocalSize = 0;
    const uint8_t* roomLocal = GetRoomLocalEventTable(&roomLocalSize);
    const struct {
        const uint8_t* base;
        uint32_t size;
    } regions[] = {{s.scriptBuffer, kEventScriptBytes},
                   {roomLocal, roomLocalSize},
                   {g_BuiltinEventScript.bytes, kBuiltinEventScriptBytes}};
    for (const auto& region : regions) {
        if (!InRegion(pc, region.base, region.size)) continue;
        *base = region.base;
        *size = region.size;
        return true;
    }
    return false;
}

bool IsEventInstructionInBounds(const uint8_t* pc) {
    const uint8_t* base = nullptr;
    uint32_t size = 0;
    if (pc == nullptr || !FindEventRegion(pc, &base, &size)) return false;
    const uint32_t length = g_EventOpLengthTable[*pc];
    // The whole instruction must fit, not just its opcode. In a region of 100 bytes, an
    // instruction at offset 98 may be 2 bytes long but not 3.
    return length != 0 && static_cast<size_t>(pc - base) + length <= size;
}

// Marks an actor whose motion EndEventScript has to reset. Slots outside the range are ignored, so
// callers may pass an unchecked number.
void MarkEventActorMoved(int32_t slot) {
    if (slot >= 0 && slot < kEventActorSlots) g_EventInterpreter.actorMoved[slot] = 1;
}

bool IsEventActorMoved(int32_t slot) {
    return slot >= 0 && slot < kEventActorSlots && g_EventInterpreter.actorMoved[slot] != 0;
}

// RunEventThread takes its skip handlers from this heap copy, so a change to g_EventSkipTable has
// no effect on scripts until it is copied again.
void CopyEventSkipTable() {
    if (g_EventInterpreter.skipTableCopy == nullptr) return;
    std::copy(std::begin(g_EventSkipTable), std::end(g_EventSkipTable), g_EventInterpreter.skipTableCopy);
}

void RegisterEventSkipHandlers(std::span<const EventOpcodeRow> rows) {
    for (const EventOpcodeRow& row : rows) g_EventSkipTable[row.opcode] = row.handler;
}

void InitEventTables() {
    // The order of these fills decides who wins, since each later one overwrites the earlier.
    // Working handlers replace the do-nothing and yield defaults, and the list of unknown opcodes
    // is applied last so that it overrides even a registered handler.
    std::fill(std::begin(g_EventSkipTable), std::end(g_EventSkipTable), &ReportUnknownEventOpcode);
    for (uint8_t op : kSkipNop) g_EventSkipTable[op] = &EventOpNop;
    for (uint8_t op : kSkipYield) g_EventSkipTable[op] = &EventOpYield;
    RegisterEventSkipHandlers(FlowOpcodeRows());
    RegisterEventSkipHandlers(EventCameraOpcodeRows());
    RegisterEventSkipHandlers(ActorOpcodeRows());
    RegisterEventSkipHandlers(SceneOpcodeRows());
    for (uint8_t op : kSkipUnknown) g_EventSkipTable[op] = &ReportUnknownEventOpcode;
    std::fill(std::begin(g_EventDispatchTable), std::end(g_EventDispatchTable), &ReportUnknownEventOpcode);
    // With lengths of 0 the bounds check refuses any instruction, so scripts can't run until real
    // lengths are filled in.
    std::fill(std::begin(g_EventOpLengthTable), std::end(g_EventOpLengthTable), 0);
    g_BuiltinEventScript = {};
}

namespace {
// Without a disc every opcode reaches the unknown-opcode handler; the module data
// overwrites the tables at boot.
const bool g_EventTablesFilled = (InitEventTables(), true);
}  // namespace

void InitEventInterpreter() {
    EventInterpreter& s = g_EventInterpreter;
    ClearSceneStateOnInit();
    // The heap was made afresh for the session: nothing taken from the last one is kept,
    // nor the room's trigger blocks (a session that ended in its room never freed them).
    s = EventInterpreter{};
    g_RoomTriggers = RoomTriggers{};
    std::memset(g_EventScratch, 0, sizeof g_EventScratch);
    ForgetEventCamera();
    const struct {
        uint32_t bytes;
        const char* what;
    } blocks[] = {{kEventScriptBytes, "event script buffer"},
                  {kEventWorkBufferBytes, "event work buffer"},
                  {kEventSkipTableBytes, "event skip table"}};
    void* taken[3] = {};
    for (int i = 0; i < 3; ++i) {
        taken[i] = GameHeapAllocBottom(blocks[i].bytes);
        if (taken[i] == nullptr) {
            Core::FatalStopFormat("event", "the game heap has no room for the {} ({} bytes)", blocks[i].what,
                                  blocks[i].bytes);
        }
    }
    s.scriptBuffer = static_cast<uint8_t*>(taken[0]);
    s.workBuffer = static_cast<uint8_t*>(taken[1]);
    s.skipTableCopy = static_cast<EventOpcodeHandler*>(taken[2]);
    // Ties the size of the heap block to 256 handler pointers; a different pointer size stops the
    // build here instead of overrunning the block in CopyEventSkipTable.
    static_assert(sizeof(EventOpcodeHandler) * 256 == kEventSkipTableBytes);
    CopyEventSkipTable();
}

uint8_t GetEventRunState() { return g_EventInterpreter.runState; }

// Packs source and number into one key, in effect source << 12 | number. Source 0x12 with event 3
// gives a low half of 0x2003 and a high half of 1, so 0x12003. Numbers of 0x1000 and above run
// into the source bits, and source 0 with event 0 gives 0, which BeginEventMode takes as "no
// event".
uint32_t GetCurrentEventKey() {
    const EventInterpreter& s = g_EventInterpreter;
    const uint32_t source = s.source;
    const uint32_t low = (source << 12 | static_cast<uint16_t>(s.eventNumber)) & 0xFFFF;
    return (source >> 4) << 16 | low;
}

// Grants permission only to an event that is waiting in the requested state; in other states the
// call does nothing. The result is 1 either way, so it doesn't tell whether an event was released.
int32_t ReleasePendingEvent() {
    if (g_EventInterpreter.runState == kEventRequested) g_EventInterpreter.startPermission = 1;
    return 1;
}

// Only records the request, replacing any earlier one. The event starts when StepEventScripts
// finds permission granted by ReleasePendingEvent.
void RequestEvent(int32_t eventNumber, uint16_t source) {
    EventInterpreter& s = g_EventInterpreter;
    // Narrowing to 16 bits turns 40000 into -25536, which the checks for negative numbers later
    // refuse.
    s.eventNumber = static_cast<int16_t>(eventNumber);
    s.source = source;
    s.runState = kEventRequested;
}

void RequestEventScriptRead(uint32_t, uint8_t* buffer) {
    EventInterpreter& s = g_EventInterpreter;
    if (s.eventNumber < 0) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event number {} refused: no such event", s.eventNumber);
        return;
    }
    // Scripts lie three sectors apart, so event 10 starts 30 sectors after the base.
    s.readRequest = {kEventScriptSectorBase + 3u * static_cast<uint32_t>(s.eventNumber), kEventScriptBytes};
    FileLoadSlot* slot = ClaimFileLoadSlot(s.readRequest);
    // With no free slot nothing is queued and readSlot keeps its former value.
    if (slot == nullptr) return;
    QueueFileLoad(slot, buffer);
    s.readSlot = slot;
}

uint32_t GetEventOpLength(const uint8_t* pc) { return g_EventOpLengthTable[*pc]; }

// Prepares the interpreter for a script that is already in memory: finds its region, resolves the
// header's offsets, places thread 0 on the first instruction and clears what the previous script
// left behind.
void LoadEventScript(const uint8_t* script) {
    EventInterpreter& s = g_EventInterpreter;
    const uint8_t* base = nullptr;
    uint32_t size = 0;
    if (!FindEventRegion(script, &base, &size)) {
        // Outside the known regions the size is taken as 0, so the header can't fit. Thread 0 then
        // stays null, and its next run reports the event as over.
        base = script;
        size = 0;
    }
    const uint8_t* end = base + size;
    const bool headerFits = static_cast<size_t>(end - script) >= sizeof(EventScriptHeader);
    s.regionBase = base;
    s.regionSize = size;
    s.dataBlock = nullptr;
    std::fill(std::begin(s.windowShapes), std::end(s.windowShapes), nullptr);
    std::fill(std::begin(s.tableB), std::end(s.tableB), nullptr);
    for (const uint8_t*& t : s.threads) t = nullptr;
    if (headerFits) {
        s.dataBlock = RegionOffset(script, ReadU16(script + 2), end);
        const uint8_t* tableA = RegionOffset(script, ReadU16(script + 4), end);
        // The table is eight 16-bit words, hence 16 bytes. Its word 0 is not used: words 1 to 7
        // fill shapes 0 to 6, the last read from bytes 14 and 15.
        if (tableA != nullptr && end - tableA >= 16) {
            for (int k = 1; k <= 7; ++k) s.windowShapes[k - 1] = RegionOffset(tableA, ReadU16(tableA + 2 * k), end);
        }
        const uint8_t* tableB = RegionOffset(script, ReadU16(script + 6), end);
        if (tableB != nullptr && end - tableB >= 16) {
            // Unlike the table above, this one uses its word 0 as well.
            for (int k = 0; k < 8; ++k) s.tableB[k] = RegionOffset(tableB, ReadU16(tableB + 2 * k), end);
        }
        s.threads[0] = script + kEventFirstInstruction;
    } else {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} script at {} has no room for its header",
                        s.eventNumber, fmt::ptr(script));
    }
    s.skipState = kEventSkipNone;
    s.forcedSkip = 0;
    SetScriptFlag(kFlagEventSkipped, 0);
    ClearSceneStateOnScriptLoad();
    s.stripeOverlay = 0;
    g_FlowOpcodes.battleTransition = 0;
    s.roomExitState = kRoomExitNone;
    s.cameraReturned = 0;
    std::memset(g_EventScratch, 0, sizeof g_EventScratch);
    s.eventOver = 0;
    s.capLogged = 0;
    ClearCustomCurves();
    s.musicSlot = Audio::GetCurrentMusicSlot();
    s.readSlot = nullptr;
    // Script flags 16 to 31 are local to one script and start at 0 in the next.
    for (int32_t flag = 16; flag < 32; ++flag) SetScriptFlag(flag, 0);
}

// Runs one thread until it waits, yields, ends or uses up its instruction budget for the frame. It
// returns 1 when the event is over and 0 otherwise, so a missing thread counts as over only when
// it is thread 0.
int32_t RunEventThread(int32_t thread) {
    EventInterpreter& s = g_EventInterpreter;
    if (thread < 0 || thread >= kEventThreadCount) return 0;
    const uint8_t* pc = s.threads[thread];
    if (pc == nullptr) {
        if (thread != 0) return 0;
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} thread 0 has ended: the event is over",
                        s.eventNumber);
        return 1;
    }
    // Only thread 0 looks for the skip, before its first instruction. As it runs ahead of the
    // others, they already use the skip handlers in the same frame.
    if (thread == 0 && s.skipState == kEventSkipArmed) {
        const uint32_t startBit = g_Pads.pressed & kPadStart;
        if (s.forcedSkip != 0 || startBit != 0) FireEventSkip(startBit);
    }
    for (int32_t count = 0;; ++count) {
        // Without this cap, a script that loops without yielding would never give the frame back.
        if (count >= kEventInstructionsPerFrame) {
            // Logged once per thread and script: a script that loops for ever would log every frame.
            if ((s.capLogged & (1u << thread)) == 0) {
                Core::LogFormat(Core::LogLevel::Error, "event",
                                "event={} thread={} ran {} instructions this frame; it resumes at {} next frame",
                                s.eventNumber, thread, count, fmt::ptr(pc));
                s.capLogged |= static_cast<uint8_t>(1u << thread);
            }
            s.threads[thread] = pc;
            return 0;
        }
        // Checked before each instruction, because a branch may have set pc to any address and the
        // handler will read operands from it.
        if (!IsEventInstructionInBounds(pc)) {
            const uint8_t* base = nullptr;
            uint32_t size = 0;
            const bool inside = pc != nullptr && FindEventRegion(pc, &base, &size);
            return EndThreadOnBadInstruction(thread, pc,
                                             !inside                            ? "instruction outside the script"
                                             : g_EventOpLengthTable[*pc] == 0 ? "opcode of length 0"
                                                                              : "instruction runs past the script's end");
        }
        const uint8_t opcode = *pc;
        const uint32_t length = g_EventOpLengthTable[opcode];
        const uint64_t command = LogEventCommandDiagnostic(s.eventNumber, s.source, thread, pc, s.scriptBuffer,
                                                           length, s.skipState);
        // The table is chosen anew for each instruction, so a handler that changes the skip state
        // affects the very next one.
        EventOpcodeHandler handler =
            s.skipState == kEventSkipping && s.skipTableCopy != nullptr ? s.skipTableCopy[opcode] : g_EventDispatchTable[opcode];
        if (handler == nullptr) handler = &ReportUnknownEventOpcode;
        const EventOpResult result = handler(pc, thread, opcode);
        LogEventResultDiagnostic(command, result);
        if (Core::IsLogEnabled(Core::LogLevel::Debug, "event-step")) {
            const uint32_t a1 = length >= 2 ? pc[1] : 0;
            const uint32_t a2 = length >= 3 ? pc[2] : 0;
            const uint32_t a3 = length >= 4 ? pc[3] : 0;
            Core::LogFormat(Core::LogLevel::Debug, "event-step",
                            "event={} thread={} op={:02X} result={} args={:02X},{:02X},{:02X} pc={}", s.eventNumber,
                            thread, opcode, static_cast<int64_t>(result), a1, a2, a3, fmt::ptr(pc));
        }
        // For a 4-byte instruction at offset 8, continue goes on at 12 within this frame, yield
        // stores 12 for the next frame, and retry stores 8 so that the same instruction runs
        // again.
        switch (result) {
            case kEventContinue: pc += g_EventOpLengthTable[*pc]; break;
            case kEventRetry: s.threads[thread] = pc; return 0;
            case kEventOver: return 1;
            case kEventThreadEnds: s.threads[thread] = nullptr; return 0;
            case kEventYield: s.threads[thread] = pc + g_EventOpLengthTable[*pc]; return 0;
            default: {
                // A result that is none of the named codes is the address to branch to. It isn't
                // checked here but by the bounds test at the top of the loop.
                const auto* target = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(result));
                Core::LogFormat(Core::LogLevel::Debug, "event", "thread={} branch={} -> {} skip={}", thread,
                                fmt::ptr(pc), fmt::ptr(target), s.skipState);
                pc = target;
                break;
            }
        }
    }
}

// Undoes the event's hold on actors and camera and drops a preloaded next event. The run state is
// left alone, so callers set it to idle themselves.
void EndEventScript() {
    for (int32_t slot = 0; slot < kEventActorSlots; ++slot) {
        if (g_EventInterpreter.actorMoved[slot] == 0) continue;
        ObserveEventActorCall("ResetActorMotion", {slot});
        ResetActorMotion(slot);
    }
    EndEventCamera();
    // An event ended with its room may still hold a preloaded next event.
    DropPendingNextEvent(true);
}

// Gives up the preloaded next event. It returns false, with nothing changed, only if its read is
// still in progress and force is not set.
bool DropPendingNextEvent(bool force) {
    EventInterpreter& s = g_EventInterpreter;
    if (s.nextEventBuffer == nullptr) {
        s.nextEventPending = 0;
        return true;
    }
    // The read of the pending event is the outstanding one only while it is pending.
    FileLoadSlot* slot = s.nextEventPending != 0 ? s.readSlot : nullptr;
    if (ReadInProgress(slot)) {
        if (!force) return false;
        // There is room for one orphan only, so a second buffer can't be tracked while the first
        // read is still running.
        if (s.orphanSlot != nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "event", "a dropped next-event read is still in progress; "
                                                            "its buffer stays taken");
        } else {
            // Ownership of slot and buffer passes to the orphan fields, and ServiceOrphanRead
            // frees both once the read has ended.
            s.orphanSlot = slot;
            s.orphanBuffer = s.nextEventBuffer;
        }
    } else {
        ReleaseNextEventRead(slot, s.nextEventBuffer);
    }
    if (slot != nullptr) s.readSlot = nullptr;
    s.nextEventBuffer = nullptr;
    s.nextEventPending = 0;
    return true;
}

// Advances the event by one frame. It returns 0 while idle or waiting for permission and 2 when it
// did any work; a state change ends the call, so the next state is handled in the next frame.
int32_t StepEventScripts() {
    EventInterpreter& s = g_EventInterpreter;
    ServiceOrphanRead();
    switch (s.runState) {
        case kEventIdle: return 0;
        case kEventRequested:
            if (s.startPermission == 0) return 0;
            s.runState = kEventChooseSource;
            s.startPermission = 0;
            BeginEventCamera();
            HaltAllActors();
            // Marks from the previous event must go, or EndEventScript would reset actors that
            // this event never moved.
            std::fill(std::begin(s.actorMoved), std::end(s.actorMoved), 0);
            return 2;
        case kEventChooseSource: {
            s.farDepthHold = 0;
            s.nextEventPending = 0;
            if (s.source == kEventSourceDisc) {
                if (s.eventNumber < 0 || s.scriptBuffer == nullptr) {
                    Core::LogFormat(Core::LogLevel::Error, "event", "disc event {} refused", s.eventNumber);
                    EndEventScript();
                    s.runState = kEventIdle;
                    return 2;
                }
                s.readRequest = {kEventScriptSectorBase + 3u * static_cast<uint32_t>(s.eventNumber),
                                 kEventScriptBytes};
                FileLoadSlot* slot = ClaimFileLoadSlot(s.readRequest);
                if (slot == nullptr) return 2;  // every slot busy: claimed again next frame
                QueueFileLoad(slot, s.scriptBuffer);
                s.readSlot = slot;
                s.runState = kEventLoading;
            } else if (s.source == kEventSourceBuffer) {
                // The script is already in the buffer, so the loading state is passed over.
                LoadEventScript(s.scriptBuffer);
                s.runState = kEventRunning;
            } else if (s.source == kEventSourceRoomLocal) {
                uint32_t size = 0;
                const uint8_t* table = GetRoomLocalEventTable(&size);
                const int32_t n = s.eventNumber;
                // The table starts with one 16-bit offset per event. With a size of 10, entry 4
                // needs bytes 8 and 9 and fits, while entry 5 would need 12 bytes.
                const bool entryFits = table != nullptr && n >= 0 && 2u * static_cast<uint32_t>(n) + 2 <= size;
                // The offset is signed, so 0x8000 and above come out negative and are refused
                // together with the -1 of a missing entry.
                const int16_t offset = entryFits ? static_cast<int16_t>(ReadU16(table + 2 * n)) : -1;
                if (!entryFits || offset < 0 || static_cast<uint32_t>(offset) >= size) {
                    Core::LogFormat(Core::LogLevel::Error, "event", "room-local event {} refused: {}", n,
                                    entryFits ? "its offset lies outside the table" : "no such entry");
                    EndEventScript();
                    s.runState = kEventIdle;
                    return 2;
                }
                LoadEventScript(table + offset);
                s.runState = kEventRunning;
            }
            return 2;
        }
        case kEventLoading: {
            if (s.readSlot == nullptr) {
                Core::LogFormat(Core::LogLevel::Error, "event", "event={} has no read to wait for; it ends",
                                s.eventNumber);
                DropPendingNextEvent(true);
                EndEventScript();
                s.runState = kEventIdle;
                return 2;
            }
            if (s.readSlot->state != kFileLoadDone) return 2;
            ReleaseFileLoadSlot(s.readSlot);
            s.readSlot = nullptr;
            if (s.nextEventPending != 0) {
                // A preloaded event was read into its own buffer while the previous script was
                // still running from scriptBuffer; only now may that script be overwritten.
                if (s.nextEventBuffer != nullptr) std::memcpy(s.scriptBuffer, s.nextEventBuffer, kEventScriptBytes);
                GameHeapFreeTop(s.nextEventBuffer);
                s.nextEventBuffer = nullptr;
                s.nextEventPending = 0;
            }
            LoadEventScript(s.scriptBuffer);
            s.runState = kEventRunning;
            return 2;
        }
        default: break;
    }

    UpdateEventCameraAnchor();
    if (s.eventOver == 0) {
        if (RunEventThread(0) != 0) {
            // The camera goes back to the field unless that has already happened, another event
            // follows, or the room is being left.
            if (s.cameraReturned == 0 && s.nextEventPending == 0 && s.roomExitState == kRoomExitNone)
                ReturnEventCameraToField(-1, -1);
            // This stops the threads from the next frame on; the other threads still get their
            // turn in this one.
            s.eventOver = 1;
        }
        for (int32_t thread = 1; thread < kEventThreadCount; ++thread) {
            if (s.threads[thread] != nullptr) RunEventThread(thread);
        }
    }
    // These steps go on after the threads have stopped, because the event can't close until the
    // camera channels have finished.
    StepEventCameraChannels();
    StepEventOverlayChannels();
    ApplyEventCamera();
    StepScanlineWaveFades();
    StepEventWeatherSweep();
    if (s.stripeOverlay != 0) DrawEventStripeOverlay();
    // The mask must have its low eight bits set, and no others, before the event may close.
    if (s.eventOver == 0 || GetEventCameraIdleMask() != 255) return 2;
    if (s.nextEventPending != 0) {
        // A chained event goes straight to loading without EndEventScript, so the camera and the
        // marks on moved actors carry over to it.
        s.source = kEventSourceDisc;
        s.runState = kEventLoading;
    } else {
        EndEventScript();
        s.runState = kEventIdle;
    }
    s.eventOver = 0;
    return 2;
}

// Maps elapsed time t out of duration d to a progress value in which 4096 is the full way. Both
// are first cut to signed 16 bits, and t is capped at d, so a late frame can't overshoot.
int32_t EvaluateEventCurve(int32_t type, int32_t t, int32_t d) {
    const auto t16 = static_cast<int16_t>(t);
    const auto d16 = static_cast<int16_t>(d);
    // A duration of zero or less counts as finished, which also keeps the divisions below from
    // dividing by zero.
    if (d16 <= 0) return 4096;
    t = std::min<int32_t>(t16, d16);
    d = d16;
    switch (type) {
        // Angles use 4096 units per turn. Halfway, at t=15 and d=30, type 1 gives the sine of 512,
        // about 2896, which is a fast start; type 2 gives 2048, slow at both ends; type 3 gives
        // about 1200, a slow start.
        case 1: return Render::SineFixed(t * 1024 / d);
        case 2: return (Render::CosineFixed(t * 2048 / d + 2048) + 4096) >> 1;
        case 3: return Render::SineFixed(t * 1024 / d - 1024) + 4096;
        case 4:
        case 5:
        case 6:
        case 7: {
            const EventCurve curve = g_EventInterpreter.curves[type - 4];
            int32_t v = t * 4096 / d;
            if (curve.exponent > 0) {
                // Each round squares the fraction, which delays the movement: 2048 becomes 1024
                // after one round and 256 after two.
                for (int i = 0; i < curve.exponent; ++i) v = v * v >> 12;
            } else if (curve.exponent < 0) {
                // A negative exponent applies the same squaring to the remaining distance, so the
                // curve starts fast instead: with -1, 2048 becomes 3072.
                int32_t w = 4096 - v;
                for (int i = 0; i < -curve.exponent; ++i) w = w * w >> 12;
                v = 4096 - w;
            }
            switch (curve.shape) {
                // The shapes repeat types 1 to 3 on the bent value; dividing by 4 turns the full
                // 4096 into a quarter turn of 1024.
                case 1: return Render::SineFixed(v / 4);
                case 2: return (Render::CosineFixed(v / 2 + 2048) + 4096) >> 1;
                case 3: return Render::SineFixed(v / 4 - 1024) + 4096;
                default: return v;
            }
        }
        default: return t * 4096 / d;  // type 0, and any type past the custom curves
    }
}

// Forgets the heap pointers without freeing them and empties the opcode tables.
// InitEventInterpreter has to take new blocks, and the lengths and handlers must be filled again,
// before a script can run.
void ResetEventInterpreterState() {
    g_EventInterpreter = EventInterpreter{};
    std::memset(g_EventScratch, 0, sizeof g_EventScratch);
    InitEventTables();
}

}  // namespace OV::Game
