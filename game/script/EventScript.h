#pragma once
// The event script interpreter: room events and cutscenes are byte-coded scripts
// that run on up to four threads. Each instruction is an opcode byte with its
// operands; a native handler per opcode does the work and answers how the thread
// goes on. StepEventScripts runs once per game frame from the in-game loop: it
// moves the interpreter through idle, requested, choosing the source, loading and
// running, runs the threads, steps the event camera and ends or chains the event.
//
// Scripts are outside data: every instruction, opcode byte to last operand, must lie
// inside the region it runs in (the script buffer, the room-local table or the
// built-in block); one that does not, or whose opcode has length 0, ends its thread
// (on thread 0 the event) with a line on "event". A thread runs at most
// kEventInstructionsPerFrame instructions a frame and resumes where it stopped.

#include "game/base/EventInterpreter.h"
#include "game/base/FileLoad.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

// ---- handler contract ---------------------------------------------------------------

// A handler's answer (EventOpResult, with the handler types in base/EventInterpreter.h):
// the codes below, or the address of the next instruction (branch).
inline constexpr EventOpResult kEventContinue = 0;    // next instruction, same frame
inline constexpr EventOpResult kEventRetry = 1;       // this instruction again next frame
inline constexpr EventOpResult kEventOver = 2;        // stop without moving; thread 0 ends the event
inline constexpr EventOpResult kEventThreadEnds = 3;  // the thread's slot becomes none
inline constexpr EventOpResult kEventYield = 4;       // next instruction, next frame

inline EventOpResult EventBranchTo(const uint8_t* target) {
    return static_cast<EventOpResult>(reinterpret_cast<uintptr_t>(target));
}

// ---- records --------------------------------------------------------------------------

inline constexpr uint32_t kEventScriptBytes = 6144;
inline constexpr uint32_t kEventWorkBufferBytes = 128;
inline constexpr uint32_t kEventSkipTableBytes = 2048;
inline constexpr uint32_t kBuiltinEventScriptBytes = 468;
inline constexpr uint32_t kEventScriptSectorBase = 110000;
// Instructions one thread may run in one frame before it is stopped until the next.
inline constexpr int32_t kEventInstructionsPerFrame = 1024;

enum EventSourceValue : uint16_t {
    kEventSourceDisc = 0,
    kEventSourceBuffer = 1,
    kEventSourceRoomLocal = 2,
};

enum EventSkipStateValue : uint8_t {
    kEventSkipNone = 0,
    kEventSkipArmed = 1,
    kEventSkipping = 2,
};

enum RoomExitStateValue : uint16_t {
    kRoomExitNone = 0,
    kRoomExitCarryOn = 1,
    kRoomExitArrived = 2,
    kRoomExitEndWithRoom = 3,
};

// The head of an event script (disc format). Offsets are bytes from the script start.
struct EventScriptHeader {
    uint16_t word0;
    uint16_t dataOffset;
    uint16_t tableAOffset;  // words 1..7: message-window shapes 9..15, relative to table A
    uint16_t tableBOffset;  // words 0..7, relative to table B
    uint8_t reserved[8];
};
static_assert(sizeof(EventScriptHeader) == 16);
inline constexpr uint32_t kEventFirstInstruction = 16;

// Cleared at initialisation, at every script load and when a skip fires; read by the trace.
extern uint8_t g_EventScratch[8];

// Copied at boot from the battle module.
extern uint8_t g_EventOpLengthTable[256];
extern EventOpcodeHandler g_EventDispatchTable[256];
// 468 bytes of script, with zero guard bytes behind for operand reads at its end.
struct BuiltinEventScript {
    uint8_t bytes[kBuiltinEventScriptBytes];
    uint8_t guard[16];
};
extern BuiltinEventScript g_BuiltinEventScript;
// The skip-mode table built into the program (copied into the heap at initialisation).
extern EventOpcodeHandler g_EventSkipTable[256];

// ---- interface -----------------------------------------------------------------------

void InitEventInterpreter();
// 0 while idle or while a request waits for its permission, else 2.
int32_t StepEventScripts();
uint8_t GetEventRunState();
uint32_t GetCurrentEventKey();
// Lets a requested event start; always 1.
int32_t ReleasePendingEvent();
// Asks for an event: the requester's event number and source, state Requested.
void RequestEvent(int32_t eventNumber, uint16_t source);
void LoadEventScript(const uint8_t* script);
// 1 when the event is over, else 0.
int32_t RunEventThread(int32_t thread);
void EndEventScript();
void RequestEventScriptRead(uint32_t ignored, uint8_t* buffer);
uint32_t GetEventOpLength(const uint8_t* pc);
// 4.12 progress 0..4096 of curve type at elapsed t of duration d.
int32_t EvaluateEventCurve(int32_t type, int32_t t, int32_t d);

// The actor-moved marks: EndEventScript resets the motion of each marked actor.
void MarkEventActorMoved(int32_t slot);
bool IsEventActorMoved(int32_t slot);

// True when the whole instruction at pc lies inside one region scripts may run in.
bool IsEventInstructionInBounds(const uint8_t* pc);
// The region holding pc (base and size), or false.
bool FindEventRegion(const uint8_t* pc, const uint8_t** base, uint32_t* size);

// Drops the preloaded next event: its read released, its buffer freed. False (nothing
// done) while its read is queued or running; force parks it until the read is over.
bool DropPendingNextEvent(bool force);

// Fills the heap copy of the skip table from g_EventSkipTable.
void CopyEventSkipTable();
// Registers the skip-mode handler of an opcode (handler families add theirs at start).
struct EventOpcodeRow {
    uint8_t opcode;
    EventOpcodeHandler handler;
};
void RegisterEventSkipHandlers(std::span<const EventOpcodeRow> rows);
// The built-in defaults plus every family's rows; the dispatch table back to the
// unknown-opcode handler and the length table to zero (no disc).
void InitEventTables();

void ResetEventInterpreterState();

}  // namespace OV::Game
