#pragma once
// Flow, flag, wait and thread opcodes: branches on script flags, a selector register
// and loop counters, flag arithmetic, waits on frames, buttons and disc reads, the
// skip sections, the four threads, chaining to the next event, the end of an event
// and the special sub-operations. Branch targets are computed from the address of the
// instruction's own opcode byte; the interpreter checks them before they run.

#include "game/script/EventScript.h"

#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr int32_t kLoopCounterCount = 64;
inline constexpr uint8_t kNoLoopCounter = 255;
// The battle module's tables at console 0x800E9BF4 (timer modes), 0x800E9BF8 (timer
// values) and 0x800E9C00 (camera pitches), s16 each; each runs to the next, the last
// to the opcode length table at 0x800E9C30: 2, 4 and 24 entries.
inline constexpr int32_t kScriptTimerModeEntries = 2;
inline constexpr int32_t kScriptTimerValueEntries = 4;
inline constexpr int32_t kCameraPitchPresetEntries = 24;

struct FlowOpcodeState {
    uint8_t selector;
    uint8_t battleTransition;  // special sub-operation 1: 1 while the transition runs
    uint8_t loopCounters[kLoopCounterCount];
    int16_t waitCounters[kEventThreadCount];
    const uint8_t* returnAddress;  // where the built-in script returns to
};
extern FlowOpcodeState g_FlowOpcodes;

// Battle-module tables read by the timer opcode and special sub-operation 10.
extern int16_t g_ScriptTimerValues[kScriptTimerValueEntries];
extern int16_t g_ScriptTimerModes[kScriptTimerModeEntries];
extern int16_t g_CameraPitchPresets[kCameraPitchPresetEntries];
// The skip-end pattern (4 bytes, 0x800E9BE8) and the template instruction (8 bytes up to
// the pattern, 0x800E9BE0) that FinishEventSkip rewrites.
extern uint8_t g_SkipEndPattern[4];
extern uint8_t g_SkipEndTemplate[8];

uint16_t ReadU16(const uint8_t* p);
// Comparison kinds 0..6 (first <= >= == != < > second, and (first & second) != 0).
bool CompareEventValues(int32_t kind, int32_t first, int32_t second);
void FinishEventSkip(const uint8_t* instruction);

void CopyScreenPatch();

EventOpcodeFunction ReportUnknownEventOpcode;
EventOpcodeFunction EventOpNop;
EventOpcodeFunction EventOpYield;
EventOpcodeFunction EventOpWaitEventRead;
EventOpcodeFunction EventOpArmSkip;
EventOpcodeFunction EventOpEndSkippable;
EventOpcodeFunction EventOpEndSkip;
EventOpcodeFunction EventOpBranchOnFlag;
EventOpcodeFunction EventOpBranchOnFlagPair;
EventOpcodeFunction EventOpJump;
EventOpcodeFunction EventOpLoadSelector;
EventOpcodeFunction EventOpBranchOnSelector;
EventOpcodeFunction EventOpReturn;
EventOpcodeFunction EventOpSetLoopCounter;
EventOpcodeFunction EventOpLoopBack;
EventOpcodeFunction EventOpFlagArithmeticImmediate;
EventOpcodeFunction EventOpFlagArithmetic;
EventOpcodeFunction EventOpSetFlagFromValue;
EventOpcodeFunction EventOpStorePadButtons;
EventOpcodeFunction EventOpScriptTimer;
EventOpcodeFunction EventOpDefineCurve;
EventOpcodeFunction EventOpSpecial;
EventOpcodeFunction EventOpSetFrameInterval;
EventOpcodeFunction EventOpThreadControl;
EventOpcodeFunction EventOpStartThread;
EventOpcodeFunction EventOpEndThread;
EventOpcodeFunction EventOpLoadNextEvent;
EventOpcodeFunction EventOpEndEvent;
EventOpcodeFunction EventOpWaitButton;
EventOpcodeFunction EventOpWaitFramesOrButton;
EventOpcodeFunction EventOpWaitFrames;

// Skip-mode opcodes of this family.
std::span<const EventOpcodeRow> FlowOpcodeRows();

void ResetFlowOpcodesState();

}  // namespace OV::Game
