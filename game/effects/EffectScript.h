#pragma once
// The effect instance script: a byte-coded program in the type-8 block that spawns
// objects, starts timelines, waits and branches, and ends the instance. Opcodes
// index a 49-slot handler table filled at boot from module data.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

// A handler reads its operands at instance->cursor (just past the opcode) and moves
// the cursor past them. 1: next opcode in this frame; 2: the instance has finished;
// anything else: stop for this frame.
using EffectScriptHandler = int32_t (*)(EffectInstance* instance);

inline constexpr uint32_t kEffectOpcodeSlots = 49;
// More handler calls than this in one frame end the instance: a loop never yields.
inline constexpr uint32_t kEffectScriptCallLimit = 4096;

extern EffectScriptHandler g_EffectOpcodeTable[kEffectOpcodeSlots];
// The battle module's small tables the colour opcodes read.
extern uint8_t g_EffectVariantColours[4];
extern uint8_t g_EffectColourPairs[56];  // 8-byte entries
extern uint8_t g_EffectColourFives[140];  // 20-byte entries

// 1 while the instance lives, 0 when it has finished.
int32_t RunEffectInstanceScript(EffectInstance* instance);

int32_t ScriptEnd(EffectInstance*);
int32_t ScriptNop(EffectInstance*);
int32_t ScriptJump(EffectInstance*);
int32_t ScriptJumpAndWait(EffectInstance*);
int32_t ScriptReturnOperand(EffectInstance*);
int32_t ScriptSetGlobalRegister(EffectInstance*);
int32_t ScriptSetRegister(EffectInstance*);
int32_t ScriptJumpIfRegister(EffectInstance*);
int32_t ScriptJumpIfNodeCount(EffectInstance*);
int32_t ScriptJumpIfNoObjects(EffectInstance*);
int32_t ScriptJumpIfNoVariant(EffectInstance*);
int32_t ScriptJumpIfTimelinesIdle(EffectInstance*);
int32_t ScriptCreateObject(EffectInstance*);
int32_t StepInstanceEffectObjects(EffectInstance*);
int32_t ScriptSpawnChild(EffectInstance*);
int32_t ScriptStartTimeline(EffectInstance*);
int32_t ScriptStartTimelineByRegister(EffectInstance*);
int32_t ScriptTimelineCommand(EffectInstance*);
int32_t ScriptFreeTimeline(EffectInstance*);
int32_t ScriptEmitParticles(EffectInstance*);
int32_t ScriptEvaluateEmission(EffectInstance*);
int32_t ScriptFlagSourceActor(EffectInstance*);
int32_t ScriptClearVariant(EffectInstance*);
int32_t ScriptSetVariantColour(EffectInstance*);
int32_t ScriptSetDefinitionColourSequences(EffectInstance*);
int32_t ScriptSetColourSequencesByTarget(EffectInstance*);
int32_t ScriptSetFiveColourSequencesByTarget(EffectInstance*);
int32_t ScriptDecrementParentCount(EffectInstance*);
int32_t ScriptSetNodeLift(EffectInstance*);
int32_t ScriptNodeStep(EffectInstance*);
int32_t ScriptNodeDraw(EffectInstance*);
// Routines of the script unit without native callers: a jump by a flag (non-zero:
// cursor = u16 operand, else past it), a u16 operand read, and an empty routine.
int32_t ScriptConditionalJump(int32_t flag, EffectInstance* instance);
uint16_t ScriptReadWord(EffectInstance* instance);
void ScriptEmptyRoutine();
// The particle step as an opcode: moves, ages and ends the instance's particles.
int32_t ScriptStepParticles(EffectInstance*);

}  // namespace OV::Game
