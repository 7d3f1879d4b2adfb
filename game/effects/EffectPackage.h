#pragma once
// Effect packages: the block walk that records where each block of a package lies in
// the block table of an effect context, the two contexts' tables, and the readers of
// the frame-sequence, curve and header blocks.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

// Block types of a package (u32 header: low 16 bits length with the header, high 16 type).
enum EffectBlockType : uint16_t {
    kEffectBlockEnd = 0,
    kEffectBlockTexture = 1,
    kEffectBlockShapes = 2,
    kEffectBlockTimelines = 3,
    kEffectBlockSequences = 4,
    kEffectBlockDefinitions = 5,
    kEffectBlockScript = 8,
    kEffectBlockHeader = 9,
    kEffectBlockNodes = 10,
    kEffectBlockCurves = 11,
    kEffectBlockSfx = 12,
    kEffectBlockStream = 13,
};

inline constexpr uint32_t kBuiltinEffectPackageBytes = 20992;

extern EffectBlockTable g_EffectBlockTables[2];  // 0 secondary, 1 primary
extern EffectBlockTable* g_CurrentEffectBlockTable;
extern EffectBlockTable* g_SavedEffectBlockTable;
extern EffectRequest g_EffectRequests[2];  // 0 secondary, 1 primary
// The built-in package of the secondary context, copied at boot from the battle module.
extern uint8_t g_BuiltinEffectPackage[kBuiltinEffectPackageBytes];
// The evaluated header keyframes read by the particle motion.
extern int32_t g_EmissionVector[3];
extern int32_t g_EmissionScalar;

void SelectEffectContext(int32_t primary);
// Clears the loader globals, points each table at its request, selects the secondary
// table and walks the built-in package into it.
void ResetEffectBlockTables();
// Records the blocks of a package of `bytes` bytes into the current table. The walk
// stops at the end block, at a block shorter than its header or one running past
// the buffer (logged); a sequence block keeps at most 32 sequences.
void FillEffectBlockTable(uint8_t* package, uint32_t bytes);
void ClearEffectBlockSlot(EffectBlockTable& table, uint32_t slot);

// Single-slot setters of the console program (no native callers): each records one
// block payload of `length` bytes in the current table, as the walk would.
void SetEffectDefinitionsBlock(uint8_t* payload, uint32_t length);
void SetEffectTimelinesBlock(uint8_t* payload, uint32_t length);
void SetEffectSequencesBlock(uint8_t* payload, uint32_t length);
void SetEffectScriptBlock(uint8_t* payload, uint32_t length);
void SetEffectHeaderBlock(uint8_t* payload, uint32_t length);
void SetEffectNodesBlock(uint8_t* payload, uint32_t length);
void SetEffectShapesBlock(uint8_t* payload, uint32_t length);
void SetEffectCurvesBlock(uint8_t* payload, uint32_t length);
void SetEffectSfxBlock(uint8_t* payload, uint32_t length);
void SetEffectStreamBlock(uint8_t* payload, uint32_t length);

void EvaluateEmissionKeyframes();
// Samples curve `curve` at t: linear within a segment, the end value at exactly the
// end, 0xFFFFFFFF past it; 0 for a curve number not below the count.
int32_t SampleEffectCurve(uint32_t curve, int32_t t);
// Sum of the curve's durations plus 1; 0 for a curve number not below the count.
int32_t GetEffectCurveLength(uint32_t curve);
// The curve's segment bytes (duration, value pairs) and how many bytes remain; null
// for a missing curve.
const uint8_t* EffectCurveSegments(uint32_t curve, uint32_t* bytesLeft);
// The curve's record (its header-length byte first); null for a missing curve.
const uint8_t* EffectCurveRecord(uint32_t curve);
void SaveEffectBlockTable();
void RestoreEffectBlockTable();

// Byte n of the effect header (type 9) of the current table; 0 when absent or short.
uint8_t EffectHeaderByte(uint32_t n);
uint32_t EffectSequenceCount();

void ResetEffectPackageState();

}  // namespace OV::Game
