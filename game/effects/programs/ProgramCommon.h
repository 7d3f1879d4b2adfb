#pragma once
// What every plug-in effect program shares: the state header and the end
// countdown, the definition of the current context, tracks (key pairs driven by
// frame sequences), random values between two ends, anchors, texture frames,
// child particles and the data block of the bound plug-in.

#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectRecords.h"
#include "game/effects/programs/ProgramDraw.h"
#include "render/gte/GeometryTypes.h"

#include <cstddef>
#include <cstdint>

namespace OV::Game {

// 32-bit arithmetic with the console's wrap (no signed overflow).
constexpr int32_t Mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
constexpr int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
constexpr int32_t Sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
// a × b >> 12 in 32 bits.
constexpr int32_t MulShift12(int32_t a, int32_t b) { return Mul32(a, b) >> 12; }
// a × b / 4096 (signed division) in 32 bits.
constexpr int32_t MulDiv4096(int32_t a, int32_t b) { return Mul32(a, b) / 4096; }

// Every state record begins with the Create argument: byte 0 the end countdown
// (0 = runs freely), byte 1 the definition index.
struct ProgramHeader {
    uint8_t endCountdown;
    uint8_t definitionIndex;
};
static_assert(sizeof(ProgramHeader) == 2);

// The end of a Step: 1 while the program runs, 0 on its last frame.
int32_t EndProgramStep(ProgramHeader& header);

// Allocates a cleared state record from the top of the game heap, writes the
// argument into its header and stores it in the object. Null when the heap is full
// or the argument's definition is not in the current table (logged): the object
// then has no state and its first Step ends it.
void* CreateProgramState(EffectObject* object, uint32_t bytes, uint32_t argument);

// The definition row a header names, copied; false when it is not in the table.
bool ProgramDefinition(const ProgramHeader& header, EffectDefinition& out);

// Key pairs at a byte offset of the definition (24..195).
inline const int16_t* PairsAt(const EffectDefinition& d, size_t offset) {
    return reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(&d) + offset);
}
inline uint8_t DefinitionByte(const EffectDefinition& d, size_t offset) {
    return reinterpret_cast<const uint8_t*>(&d)[offset];
}
inline int16_t DefinitionHalf(const EffectDefinition& d, size_t offset) { return *PairsAt(d, offset); }

// Tracks: the curve named by the definition byte, sampled at the frame counter,
// interpolates the pairs at the offset.
int32_t TrackFraction(const EffectDefinition& d, size_t curveByte, int32_t frame);
int32_t Track1(const EffectDefinition& d, size_t curveByte, size_t pairs, int32_t frame);
void Track2(const EffectDefinition& d, size_t curveByte, size_t pairs, int32_t frame, int32_t* out);
void Track3(const EffectDefinition& d, size_t curveByte, size_t pairs, int32_t frame, int32_t* out);
void Track3Short(const EffectDefinition& d, size_t curveByte, size_t pairs, int32_t frame, int16_t* out);

// The bytes of curve n (the numbering of GetFrameSequenceValue); false when n is 0,
// beyond the count or of length 0.
bool CurveBytes(uint32_t n, const uint8_t*& bytes, uint32_t& length);
// Sample k of `samples` evenly spread over a curve of length g (index k × last /
// (samples − 1), last = g − 1, or g when g is 1).
uint8_t SpreadCurveSample(const uint8_t* bytes, uint32_t length, int32_t k, int32_t samples);

// A value between a and b with both ends included; a when they are equal (no draw).
int32_t RandomInclusive(int32_t a, int32_t b);

// Copies definition flags bits 0-25 into the work area.
void CopyProgramFlags(const EffectDefinition& d);
inline bool CameraSpace(const EffectDefinition& d) { return (d.flags & (1u << 17)) != 0; }
// Node record of the current instance, null when there is none or the index is 16 or more.
EffectNodeRecord* ProgramNode(uint32_t index);
// Anchor mode 1 adds the effect origin, 2 the world position of the node.
void ApplyAnchor(uint32_t mode, uint8_t node, int32_t* position);
// The matrix for projection: the anchor node's camera matrix with flags bit 17
// (the view matrix when that node does not exist), else the view matrix.
void LoadDefinitionMatrix(const EffectDefinition& d);

// Texture frame cursors.
void ResetAndBindCursor(EffectTextureFrameCursor& cursor, int32_t table, int32_t program);
// The frame record of the cursor's current frame entry; null when it has none.
struct FrameRecordView {
    uint16_t clut;
    uint16_t texturePage;
    uint8_t u, v, width, height;
};
bool CurrentFrameRecord(const EffectTextureFrameCursor& cursor, FrameRecordView& out);

// Child particles from a position in whole units (taken through the anchor node's
// local-to-world matrix first with flags bit 17), when definition byte 3 is set.
void EmitChildParticles(const EffectDefinition& d, const int32_t* position);

// Colour channel scaled by a curve: level × curve / 128 (level when the curve byte is 0).
int32_t ScaledChannel(int32_t level, uint8_t curve, int32_t frame);
// Doubled channel: 128 without curve, else min(2 × value, 255).
int32_t DoubledChannel(uint32_t curve, int32_t frame);

// ---- Plug-in data blocks ------------------------------------------------------

// The small tables a plug-in's data block gives its programs; null where the block
// has none (or its place in the block is not known).
struct EffectPluginData {
    const uint8_t* intensities = nullptr;            // 8 × 4: inner, middle, outer, unused
    uint32_t* rotatingCounter = nullptr;             // shared by the plug-in's arc programs
    const uint8_t* ringProfiles = nullptr;           // 8 × 4: inner, middle, outer, unused
    const Render::ShortVector* shellShape = nullptr; // 5 rings × 16 points, 4.12 factors
    const Render::ShortVector* solidPoints = nullptr;  // 10 points, pad = colour selector
    const uint8_t* solidTriangles = nullptr;          // 16 × 6: 3 point indices, 3 texel offsets
};

enum class PluginTable : uint32_t { Intensities, Counter, Profiles, ShellShape, SolidPoints, SolidTriangles };

// The block of the plug-in whose programs are bound.
const EffectPluginData& BoundPluginData();
uint32_t BoundPluginNumber();
// Installs or clears (null) a plug-in's block; the data must outlive its use.
void SetEffectPluginData(uint32_t plugin, const EffectPluginData* data);
// Logs once per plug-in and table that a program runs without its table.
void ReportMissingPluginTable(PluginTable table, const char* program);

void ResetEffectProgramsState();

// The message protocol of a program with one state record: Create makes the state and reads its
// definition, then `setUp` fills the program's own fields; Step draws a frame through `step`,
// advances the frame counter and counts down the end; Stop starts the end countdown.
template <class State, class SetUp, class StepFrame>
int32_t RunStateProgram(EffectObject* object, uint32_t message, uint32_t argument, SetUp setUp, StepFrame step) {
    auto* s = object != nullptr ? static_cast<State*>(object->state) : nullptr;
    switch (message) {
        case kEffectMessageCreate: {
            s = static_cast<State*>(CreateProgramState(object, sizeof(State), argument));
            if (s == nullptr) return 1;
            EffectDefinition d{};
            ProgramDefinition(s->header, d);
            setUp(*s, d);
            return 1;
        }
        case kEffectMessageStep:
            if (s == nullptr) return 0;
            step(*s);
            ++s->frame;
            return EndProgramStep(s->header);
        case kEffectMessageStop:
            if (s != nullptr) s->header.endCountdown = 1;
            return 1;
        case kEffectMessageDestroy: return 0;
        default: return 1;
    }
}

}  // namespace OV::Game
