#pragma once
// The effect program protocol and the services programs call: effect objects, the
// program tables, the current instance and block table, frame sequences, keyframe
// interpolation, texture frame cursors, particle emission and the line helper.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

// ---------------------------------------------------------------------------
// Effect objects

// Allocates an object from the top end of the game heap, links it at the head of
// the list, sends Create with the argument and returns it. Null (logged) when the
// heap cannot supply it or the program is null: the spawn is skipped.
EffectObject* CreateEffectObject(EffectObject** list, EffectProgram program, uint32_t argument);
// Frees the object's state (when set), unlinks it from the instance's list and frees it.
void RemoveEffectObject(EffectInstance* instance, EffectObject* object);
// Steps every object of the list once; objects answering 0 are removed without Destroy.
void StepEffectObjects(EffectInstance* instance);
// Destroy to each object, then its state (when still set) and the object are freed.
void DestroyEffectObjects(EffectInstance* instance);

// ---------------------------------------------------------------------------
// Program tables

// The programs of every plug-in in plug-in order; empty slots are null.
extern const EffectProgram g_EffectProgramTable[kEffectProgramTableSlots];
// Plug-in n's programs are the table slots [start n, start n + 1).
extern const uint16_t g_EffectPluginStartIndex[kEffectPluginCount];
extern EffectProgram g_ActiveEffectPrograms[kActiveEffectProgramSlots];
extern uint32_t g_ActiveEffectProgramCount;
// The battle module's own two programs, filled at boot from module data.
extern EffectProgram g_BuiltinEffectPrograms[kBuiltinEffectProgramSlots];

uint32_t RegisterActiveEffectProgram(EffectProgram program, uint32_t slot);
// Binds the programs of the primary request's plug-in; 1 when it has any.
uint32_t BindEffectPluginPrograms();

// The protocol answers of a program whose body is not known: Create and Stop do
// nothing, Step answers 0 (the object ends), Destroy answers 0.
int32_t EndOnFirstStepProgram(EffectObject* object, uint32_t message, uint32_t argument);

// The program families of the plug-ins, in the table's names.
int32_t RotatingQuadEmitterProgram(EffectObject*, uint32_t, uint32_t);
int32_t RotatingQuadEmitterProgram2(EffectObject*, uint32_t, uint32_t);
int32_t MultiQuadRingProgram(EffectObject*, uint32_t, uint32_t);
int32_t MultiQuadRingProgram2(EffectObject*, uint32_t, uint32_t);
int32_t TransposedMultiQuadRingProgram(EffectObject*, uint32_t, uint32_t);
int32_t ArcParticleProgram(EffectObject*, uint32_t, uint32_t);
int32_t StackedRingProgram(EffectObject*, uint32_t, uint32_t);
int32_t RepeatedStackedRingProgram(EffectObject*, uint32_t, uint32_t);
int32_t WaveGridProgram(EffectObject*, uint32_t, uint32_t);
int32_t WaveGridProgram2(EffectObject*, uint32_t, uint32_t);
int32_t ArcBoltEmitterProgram(EffectObject*, uint32_t, uint32_t);
int32_t LineArcBoltEmitterProgram(EffectObject*, uint32_t, uint32_t);
int32_t ClosedRingProgram(EffectObject*, uint32_t, uint32_t);
int32_t FourWrapClosedRingProgram(EffectObject*, uint32_t, uint32_t);
int32_t WideArcParticleProgram(EffectObject*, uint32_t, uint32_t);
int32_t RingVariantProgramA(EffectObject*, uint32_t, uint32_t);
int32_t LayeredShellProgram(EffectObject*, uint32_t, uint32_t);
int32_t FourWrapLayeredShellProgram(EffectObject*, uint32_t, uint32_t);
int32_t RotatingTriangleProgram(EffectObject*, uint32_t, uint32_t);
int32_t WideLayeredShellProgram(EffectObject*, uint32_t, uint32_t);
int32_t FourWrapWideLayeredShellProgram(EffectObject*, uint32_t, uint32_t);
int32_t RingVariantProgramB(EffectObject*, uint32_t, uint32_t);
int32_t EffectCameraProgram(EffectObject*, uint32_t, uint32_t);
int32_t RotatingQuadEmitterVariantProgram(EffectObject*, uint32_t, uint32_t);

// ---------------------------------------------------------------------------
// The context a program runs in

// The instance being stepped (null outside the effect step).
extern EffectInstance* g_CurrentEffectInstance;
// The block table of the context being stepped.
EffectBlockTable* CurrentEffectBlockTable();
bool IsPrimaryEffectContext();
// The effect id of the current context's request (what log lines print).
uint16_t CurrentEffectRequestId();
// The runtime's effect origin that anchor mode 1 adds.
extern Render::ShortVector g_EffectOrigin;

// Definition k of the current table's definition table, null when k is not below
// the definition count.
const uint8_t* EffectDefinitionBytes(uint32_t index);
// Copies definition k; false (out untouched) when k is not below the count.
bool ReadEffectDefinition(uint32_t index, EffectDefinition& out);
// Shape record i of the type-2 block (null when absent), with the bytes from it to
// the end of the payload.
const uint8_t* EffectShapeRecord(uint32_t index, uint32_t* bytesLeft);
// Number of texture frame tables of the current context.
int32_t EffectFrameTableCount();

// ---------------------------------------------------------------------------
// Frame sequences (the package's per-frame byte strings, type 4)

extern int32_t g_FrameSequenceValues[kFrameSequenceValueCount];
// 0 when n is 0 or above the sequence count; else byte (frame mod length) of sequence n - 1.
int32_t GetFrameSequenceValue(uint32_t n, uint32_t frame);
void UpdateFrameSequences(uint32_t frame);

// ---------------------------------------------------------------------------
// Keyframe and interpolation routines (7-bit fractions, 128 = 1; 8192 = 1 for
// the ease forms; 4096 units per turn)

int32_t LerpPair(const int16_t* pair, int32_t f);
void LerpPairs2(const int16_t* pairs, int32_t f, int32_t* out);
void LerpPairs3(const int16_t* pairs, int32_t f, int32_t* out);
void LerpPairs3Short(const int16_t* pairs, int32_t f, int16_t* out);
int32_t LerpTowardRounded(int32_t a, int32_t b, int32_t f);
int32_t CosineEase(int32_t a, int32_t b, int32_t d, int32_t t);
int32_t LinearOver4096(int32_t a, int32_t b, int32_t t, int32_t d);
void CubicInterpolate3(const int16_t* p, const int16_t* q, const int16_t* r, const int16_t* s, int32_t t,
                       int16_t* out);
int32_t CubicInterpolate(int32_t p, int32_t q, int32_t r, int32_t s, int32_t t);
int32_t LerpBy8192(int32_t a, int32_t b, int32_t c);
void LerpBy8192Short3(const int16_t* a, const int16_t* b, int32_t c, int16_t* out);
void CosineEaseShort3(const int16_t* a, const int16_t* b, int32_t d, int32_t t, int16_t* out);
void LinearEaseShort3(const int16_t* a, const int16_t* b, int32_t d, int32_t t, int16_t* out);
void LerpBy8192Long3(const int32_t* a, const int32_t* b, int32_t c, int32_t* out);
void CosineEaseLong3(const int32_t* a, const int32_t* b, int32_t d, int32_t t, int32_t* out);
void LinearEaseLong3(const int32_t* a, const int32_t* b, int32_t d, int32_t t, int32_t* out);
int32_t CosineEaseScalar(int32_t a, int32_t b, int32_t d, int32_t t);
int32_t LinearEaseScalar(int32_t a, int32_t b, int32_t d, int32_t t);
int32_t EvaluateEaseCurve(int16_t kind, int16_t t, int16_t d);
int32_t SineFromOctantTable(int32_t angle);
// Moves the current point of a {packed target, packed current} pair one unit toward
// the target; returns the current point as it was (x low 16 bits, y high).
uint32_t StepPointToward(uint32_t* record);
void MarkEffectFlagAbove457(int32_t id);

// ---------------------------------------------------------------------------
// Texture frame cursors and particle emission

void ClearTextureFrameCursor(EffectTextureFrameCursor* cursor);
void BindTextureFrames(EffectTextureFrameCursor* cursor, int32_t tableNumber, int32_t shapeRecord);
void StepTextureFrame(EffectTextureFrameCursor* cursor);
// Lets definition `row` of the current context emit into the instance's particle list.
void EmitParticles(EffectInstance* instance, uint32_t row, uint32_t countOverride, uint32_t shapeOverride,
                   const EffectParticleNode* source);

// The programs' form: definition `row` emits from the spawn record's position (as a
// source particle of shape 0 there).
void EmitEffectParticles(EffectInstance* instance, uint32_t row, uint32_t countOverride, uint32_t shapeOverride,
                         const EffectSpawnRecord* spawn);

// ---------------------------------------------------------------------------
// Node pool

EffectParticleNode* TakeEffectNode(EffectInstance* instance);
void ReleaseEffectNode(EffectParticleNode* node, EffectInstance* instance);

}  // namespace OV::Game
