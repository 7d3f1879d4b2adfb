#pragma once
// The effect runtime's shared records: effect objects and their programs, position
// records and requests, instances with their node records, particle nodes, texture
// frame cursors, timelines, package definitions and the two contexts' block tables.
// Everything here lives on the game fiber; the layouts are fixed because package
// data and effect programs address them by offset.

#include "render/gte/GeometryTypes.h"

#include <cstddef>
#include <cstdint>

namespace OV::Game {

// ---------------------------------------------------------------------------
// Effect objects and programs

struct EffectObject;

// A native effect program: (object, message, argument) -> result. Step answers
// non-zero while the object lives and 0 when it has finished.
using EffectProgram = int32_t (*)(EffectObject* object, uint32_t message, uint32_t argument);

enum EffectMessage : uint32_t {
    kEffectMessageCreate = 1,
    kEffectMessageStep = 2,
    kEffectMessageStop = 3,
    kEffectMessageDestroy = 4,
};

// One running program with the state block it owns. Objects are linked at the head
// of their instance's list, so a list steps newest first. The state block comes from
// the top end of the game heap; the list owner frees it when the object goes.
struct EffectObject {
    EffectObject* next;
    EffectProgram program;
    void* state;
};
static_assert(sizeof(EffectObject) == 24);

// The Create argument of the plug-in program families: bits 0-7 the life in Steps
// (0 = until stopped or until the instance dies), bits 8-15 the definition index.
struct EffectProgramArgument {
    static constexpr uint32_t Life(uint32_t argument) { return argument & 0xFF; }
    static constexpr uint32_t Definition(uint32_t argument) { return (argument >> 8) & 0xFF; }
    static constexpr uint32_t Make(uint32_t life, uint32_t definition) {
        return (life & 0xFF) | ((definition & 0xFF) << 8);
    }
};

// ---------------------------------------------------------------------------
// Position records and requests

inline constexpr uint32_t kEffectPositionActor = 4;  // data[0] = actor slot, data[1] = limb
inline constexpr uint32_t kEffectPositionPoint = 5;  // data[0..5] = s16 x, y, z (y is height)

struct EffectPositionRecord {
    uint32_t kind;
    uint8_t data[8];
};
static_assert(sizeof(EffectPositionRecord) == 12);

inline constexpr uint32_t kEffectRequestTargetLimit = 18;

struct EffectRequest {
    uint16_t effectId;
    uint16_t targetCount;  // 0..18
    EffectPositionRecord source;
    EffectPositionRecord targets[kEffectRequestTargetLimit];
};
static_assert(sizeof(EffectRequest) == 232);
static_assert(offsetof(EffectRequest, source) == 4 && offsetof(EffectRequest, targets) == 16);

// ---------------------------------------------------------------------------
// Texture frame cursor (40 bytes, cleared by ClearTextureFrameCursor)
//
// The countdown's low byte counts frames (down by 2 per game frame); its high byte
// keeps bits 24-29 of the last show-frame word, the frame's depth-bias code.

struct EffectTextureFrameCursor {
    uint16_t countdown;
    int16_t uOffset;
    int16_t vOffset;
    uint16_t cursor;  // byte offset into the frame table
    uint8_t tableNumber;  // 0..3
    uint8_t reserved0;
    int16_t quadAngle;  // written by the particle renderer
    uint32_t tableLength;  // bytes of the frame table from frameTable (bounds the cursor)
    const uint8_t* frameTable;  // node shape record of the type-2 block holding the frame words
    const uint8_t* currentFrame;  // current frame entry (u16 count, u16 first record)
    const uint8_t* previousFrame;
};
static_assert(sizeof(EffectTextureFrameCursor) == 40 && alignof(EffectTextureFrameCursor) == 8);
static_assert(offsetof(EffectTextureFrameCursor, uOffset) == 2 &&
              offsetof(EffectTextureFrameCursor, cursor) == 6 &&
              offsetof(EffectTextureFrameCursor, tableNumber) == 8 &&
              offsetof(EffectTextureFrameCursor, frameTable) == 16 &&
              offsetof(EffectTextureFrameCursor, currentFrame) == 24);

// ---------------------------------------------------------------------------
// Particle nodes (the shared pool's records)

struct EffectParticleNode {
    EffectParticleNode* previous;
    EffectParticleNode* next;  // also links the free list
    int32_t position[3];  // 1/4096 world units
    int32_t velocity[3];
    int32_t acceleration[3];
    int32_t goal[3];  // homing goal point
    EffectTextureFrameCursor frameCursor;  // the 40-byte block cleared on every take
    int32_t emitFlags;  // the definition's position mode word
    int16_t inertia;
    int16_t windWeight;
    int16_t homing;
    int16_t jerk;
    int16_t life;  // -1: until the frame animation ends
    uint8_t faceMotion;  // bit 0: turn toward the screen direction of motion
    uint8_t scale;
    uint8_t biasMode;  // low 4 bits
    uint8_t transformIndex;  // node record 0..15 of an attached particle
    uint8_t colourSequences[3];
    uint8_t textureFrameIndex;  // the age byte: 255 when taken, +1 per step
    uint8_t shape;
    uint8_t trailRow;  // emits row - 1 from the node every step when non-zero
    uint8_t burstRow;  // emits row - 1 when the node ends, when non-zero
    uint8_t textureTable;
    uint16_t shapeRecord;
    uint16_t reserved1;
    int32_t basePosition[3];  // world base of a rotated local offset
    int32_t localOffset[3];
};
static_assert(offsetof(EffectParticleNode, position) == 16);
static_assert(offsetof(EffectParticleNode, frameCursor) == 64);
static_assert(offsetof(EffectParticleNode, textureFrameIndex) == 125);
static_assert(sizeof(EffectParticleNode) == 160);

// What an effect program emits child particles from: a world position in 20.12
// fixed point in words 3 to 5; byte 96 is cleared by the program before the call.
struct EffectSpawnRecord {
    uint32_t words[3];
    int32_t position[3];
    uint8_t bytes[76];  // byte 96 of the record is bytes[72]
};
static_assert(sizeof(EffectSpawnRecord) == 100 && offsetof(EffectSpawnRecord, position) == 12);

// ---------------------------------------------------------------------------
// Node records (16 per instance, 208 bytes each)

struct EffectNodeRecord {
    uint8_t anchor;  // 0-15 actor slot, 16/17 camera eye/target, 18 fixed point, 255 none
    uint8_t anchorLimb;
    uint8_t aim;
    uint8_t aimLimb;
    uint8_t resolved;  // bit 0 anchor read, bit 1 aim read, bit 2 motion counter running, bit 3 arc set up
    uint8_t commandFlags;  // set and cleared by timeline event commands
    int16_t motionStep;
    int16_t scale[3];
    int16_t reserved0;
    int32_t position[3];  // world position, whole units
    int32_t lift;
    Render::Matrix4096 localMatrix;  // node-local to world (with its translation)
    Render::Matrix4096 worldMatrix;  // node-local to camera: view x node
    int32_t anchorPoint[3];
    int32_t aimPoint[3];
    int32_t startPoint[3];
    int32_t arcOffset[3];
    int32_t arcHeight;
    int16_t rotation[3];
    int16_t reserved1;
    uint8_t reserved2[52];
};
static_assert(sizeof(EffectNodeRecord) == 208);
static_assert(offsetof(EffectNodeRecord, position) == 16 && offsetof(EffectNodeRecord, localMatrix) == 32 &&
              offsetof(EffectNodeRecord, worldMatrix) == 64 && offsetof(EffectNodeRecord, anchorPoint) == 96);

inline constexpr uint32_t kEffectNodeRecordCount = 16;
inline constexpr uint8_t kEffectAnchorNone = 255;

// ---------------------------------------------------------------------------
// Timelines: one heap block of 8 + 24 x n bytes per instance.

struct EffectTimelineTrack {
    const uint8_t* items;  // first item, inside the timeline table
    uint16_t kindAndCount;  // kind in the low byte, item count in the high byte
    int16_t index;  // current item; -1 without items
    int16_t repeat;
    int16_t countdown;
    uint32_t aux;
};
static_assert(sizeof(EffectTimelineTrack) == 24);

struct EffectTimeline {
    uint8_t trackCount;
    uint8_t flags;  // bit 0 frozen, bit 1 per-target
    int16_t frame;
    uint32_t activeTracks;
    // trackCount EffectTimelineTrack records follow.
};
static_assert(sizeof(EffectTimeline) == 8);

inline constexpr uint8_t kEffectTimelineFrozen = 1;
inline constexpr uint8_t kEffectTimelinePerTarget = 2;
inline constexpr uint32_t kEffectTimelineTrackLimit = 32;

inline EffectTimelineTrack* EffectTimelineTracks(EffectTimeline* timeline) {
    return reinterpret_cast<EffectTimelineTrack*>(timeline + 1);
}
inline constexpr uint32_t EffectTimelineBytes(uint32_t trackCount) { return 8 + 24 * trackCount; }

// ---------------------------------------------------------------------------
// Instances

inline constexpr uint8_t kEffectInstanceKindSecondary = 2;
inline constexpr uint8_t kEffectInstanceKindLimbTrail = 4;
inline constexpr uint16_t kEffectInstanceCreated = 3;
inline constexpr uint16_t kEffectInstanceRunning = 4;

struct EffectInstance {
    EffectInstance* next;
    EffectInstance* parent;  // the spawning instance of a per-target child, else null
    uint8_t nodeCount;  // pool nodes held
    uint8_t orderKey;
    uint16_t cursor;  // byte offset of the next opcode in script
    uint32_t scriptLength;  // bytes of the script block (bounds every read)
    const uint8_t* script;
    uint8_t registers[4];
    uint8_t id;
    uint8_t kindAndCount;  // bits 0-2 kind, bits 3-7 child counter
    uint16_t frame;
    EffectParticleNode* nodes;
    EffectNodeRecord nodeRecords[kEffectNodeRecordCount];
    EffectPositionRecord sourceA;
    EffectPositionRecord sourceB;
    EffectPositionRecord targetA;
    EffectPositionRecord targetB;
    EffectTimeline* timeline;
    EffectObject* objects;
    uint16_t effectId;
    uint16_t state;  // secondary: 3 created, 4 running
    uint32_t spawnArgument;
};
static_assert(offsetof(EffectInstance, nodeRecords) % 8 == 0);
static_assert(offsetof(EffectInstance, sourceB) == offsetof(EffectInstance, sourceA) + 12 &&
              offsetof(EffectInstance, targetB) == offsetof(EffectInstance, sourceA) + 36);

inline uint8_t EffectInstanceKind(const EffectInstance& instance) { return instance.kindAndCount & 7; }
inline uint8_t EffectInstanceChildCount(const EffectInstance& instance) { return instance.kindAndCount >> 3; }

// What an instance is made from.
struct EffectSpawnParams {
    const EffectPositionRecord* sourceA;
    const EffectPositionRecord* sourceB;
    const EffectPositionRecord* targetA;
    const EffectPositionRecord* targetB;
    uint8_t orderKey;
    const uint8_t* script;
    uint32_t scriptLength;
    uint16_t startCursor;
    EffectInstance* parent;
    uint8_t id;
};

// ---------------------------------------------------------------------------
// Package records

// One row of the definition table (type-5 block): definition k at payload 4 + 204 k.
// Package data need not be aligned: read rows through ReadEffectDefinition.
struct EffectDefinition {
    uint8_t frameProgram;  // 0
    uint8_t textureTable;  // 1
    uint8_t byte2;
    uint8_t emitter;  // 3: emitter definition + 1 (0 = none)
    uint32_t flags;  // 4: position mode word
    uint8_t sequences[16];  // 8..23: frame-sequence numbers driving the key pairs
    int16_t keys[82];  // 24..187: (from, to) pairs
    int16_t countPair[2];  // 188: emission count
    int16_t periodPair[2];  // 192: emission period
    uint8_t colourSequences[3];  // 196..198
    uint8_t byte199;
    uint8_t anchorNode;  // 200
    uint8_t byte201;
    uint8_t byte202;
    uint8_t byte203;
};
static_assert(sizeof(EffectDefinition) == 204);
static_assert(offsetof(EffectDefinition, flags) == 4 && offsetof(EffectDefinition, keys) == 24 &&
              offsetof(EffectDefinition, countPair) == 188 && offsetof(EffectDefinition, periodPair) == 192 &&
              offsetof(EffectDefinition, colourSequences) == 196 && offsetof(EffectDefinition, anchorNode) == 200);

// One node definition of the node table (type-10 block): definition i at payload 56 i.
struct EffectNodeDefinition {
    uint16_t flags;
    uint8_t anchor;
    uint8_t anchorLimb;
    uint8_t rotationSequence;
    uint8_t arcSequence;
    uint8_t translationSequence;
    uint8_t scaleSequence;
    int16_t scaleX;
    uint8_t aim;  // low 5 bits
    uint8_t aimLimb;
    int16_t scaleY;
    uint8_t motionLength;  // frames - 1
    uint8_t reserved15;
    int16_t scaleZ;
    uint16_t arcShape;
    int16_t translationKeys[6];
    int16_t rotationKeys[6];
    int16_t scaleKeys[6];
};
static_assert(sizeof(EffectNodeDefinition) == 56);
static_assert(offsetof(EffectNodeDefinition, scaleX) == 8 && offsetof(EffectNodeDefinition, aim) == 10 &&
              offsetof(EffectNodeDefinition, scaleY) == 12 && offsetof(EffectNodeDefinition, motionLength) == 14 &&
              offsetof(EffectNodeDefinition, scaleZ) == 16 && offsetof(EffectNodeDefinition, arcShape) == 18 &&
              offsetof(EffectNodeDefinition, translationKeys) == 20 &&
              offsetof(EffectNodeDefinition, rotationKeys) == 32 && offsetof(EffectNodeDefinition, scaleKeys) == 44);

// ---------------------------------------------------------------------------
// Block tables of the two effect contexts

inline constexpr uint32_t kEffectBlockSlotCount = 52;

enum EffectBlockSlot : uint32_t {
    kEffectSlotDefinitions = 1,  // type 5
    kEffectSlotFirstSequence = 2,  // type 4 sequences 0..31 in slots 2..33
    kEffectSlotSequences = 34,  // type 4 payload
    kEffectSlotScript = 35,  // type 8
    kEffectSlotFrameTableCount = 36,  // texture block: number of frame tables (number)
    kEffectSlotFrameTable0 = 37,  // texture block: frame tables 0..3 in 37..40
    kEffectSlotFrameRecords = 41,  // texture block: 24-byte frame records
    kEffectSlotShapeCount = 42,  // type 2 count (number)
    kEffectSlotShapes = 43,  // type 2
    kEffectSlotHeader = 44,  // type 9
    kEffectSlotNodes = 45,  // type 10
    kEffectSlotTimelines = 46,  // type 3
    kEffectSlotCurves = 47,  // type 11
    kEffectSlotSfx = 48,  // type 12
    kEffectSlotStream = 49,  // type 13
    kEffectSlotStreamValue = 50,  // BindRoomStream's result (number)
    kEffectSlotRequest = 51,  // the context's EffectRequest
};

// A slot records a payload with its length; the number slots (36, 42, 50) keep
// their 32-bit value in `number`.
struct EffectBlockEntry {
    uint8_t* data;
    uint32_t length;
    uint32_t number;
};
static_assert(sizeof(EffectBlockEntry) == 16);

struct EffectBlockTable {
    EffectBlockEntry slots[kEffectBlockSlotCount];
    uint32_t definitionCount;  // rows of the type-5 block that lie inside its payload
    EffectRequest* request;  // slot 51
};

inline constexpr uint32_t kFrameSequenceLimit = 32;
// Value 0 is always 0; value i + 1 is sequence i's value for the current frame.
inline constexpr uint32_t kFrameSequenceValueCount = kFrameSequenceLimit + 1;

// ---------------------------------------------------------------------------
// Program tables

inline constexpr uint32_t kEffectProgramTableSlots = 344;  // 343 listed and a trailing null
inline constexpr uint32_t kEffectPluginCount = 400;
inline constexpr uint32_t kActiveEffectProgramSlots = 8;
inline constexpr uint32_t kBuiltinEffectProgramSlots = 2;

}  // namespace OV::Game
