#pragma once
// Checked views of the model files that come from the disc: the actor model file, the
// equipment (weapon and shield) model file, the model geometry, animation banks,
// shared banks, bank images and sequence banks. Every reader takes the file as a byte
// span and bounds every length, count and offset before it hands out an offset; a bad
// file is logged on "actors" naming the source and the cause, and refused.
//
// The views hold offsets into the span, never pointers, so a caller can keep them
// while the bytes move (a disc buffer copied into a heap block).

#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr int32_t kMaxModelLimbs = 42;             // a model has 1..42 limbs
inline constexpr uint32_t kModelHeaderBytes = 64;         // geometry header before the limb table
inline constexpr uint32_t kModelLimbRecordBytes = 16;
inline constexpr uint32_t kModelParameterOffset = 12;     // in the actor model file
inline constexpr uint32_t kModelParameterBytes = 232;
inline constexpr uint32_t kActorGeometryOffset = 248;
inline constexpr uint32_t kEquipmentGeometryBytes = 2048; // the fixed and shared equipment buffers
inline constexpr uint32_t kEquipmentMaxWidth = 64;        // two 32-unit strips
inline constexpr uint32_t kEquipmentMaterialCount = 7;
inline constexpr uint32_t kSharedBankMaxKeys = 15;
inline constexpr uint32_t kCompanionBankBytes = 18432;
inline constexpr uint32_t kExtraBankBytes = 30720;        // the player's extra bank and a pose buffer
inline constexpr uint32_t kBankImageMaxHeight = 256;
inline constexpr uint32_t kModelTextureMaxHeight = 256;   // one texture page
inline constexpr uint32_t kTextureKindShared = 4;         // the texture of a resident model

// Polygon packets of a model (both layouts, see ForEachModelPolygon).
inline constexpr uint8_t kPolyTexturedTriangle = 0x24;
inline constexpr uint8_t kPolyTexturedQuad = 0x2C;
inline constexpr uint8_t kPolyShadedTriangle = 0x34;
inline constexpr uint8_t kPolyShadedQuad = 0x3C;

// The model header word shared by actor and equipment files: limb count, a byte and the
// polygon counts of the triangle, quadrilateral and mixed runs.
struct ModelHeaderWords {
    uint8_t limbCount;
    uint8_t byte1;
    uint16_t polygonCounts[3];
};

struct ActorModelTexture {
    uint32_t kind;
    uint32_t sharedModelId;  // kind 4: the resident model whose texture is used
    uint8_t flags;           // bit 0 8-bit palette texture, bit 4 second polygon layout
    uint8_t width;           // 16-bit VRAM units; 128 = a full double-width texture
    uint8_t halfHeight;      // half the height in lines
    uint8_t paletteWords;    // N: N x 4 bytes of palette data
    uint32_t paletteOffset;
    uint32_t imageOffset;    // width x 2 bytes per line, 2 x halfHeight lines
    uint32_t imageBytes;
};

struct ActorModelFile {
    ModelHeaderWords header;
    uint32_t geometryLength;  // L, above 63
    uint32_t geometryOffset;  // 248
    uint32_t bankOffset;      // 248 + L: the embedded bank's 8-byte header
    uint32_t bankLength;      // B
    uint32_t textureOffset;   // 256 + L + B
    ActorModelTexture texture;
};

// 0 when the file is good; -2 (logged) when it is not: a geometry length of 63 or less
// is "no model data", and lengths, the bank and the texture must lie inside the file.
int32_t ReadActorModelFile(std::span<const uint8_t> file, ActorModelFile* out, const char* source);

struct EquipmentModelFile {
    ModelHeaderWords header;
    uint32_t secondWord;
    uint32_t geometryLength;  // L, 64..2048
    uint32_t geometryOffset;  // 16
    uint8_t width;            // W, 1..64 VRAM units
    bool eightBit;            // palette set byte 96
    uint32_t basePaletteOffset;
    uint32_t basePaletteBytes;      // 32 or 64
    uint32_t materialOffset;        // seven palettes
    uint32_t materialPaletteBytes;  // 64 or 128 each
    uint32_t imageOffset;           // W x 32 lines
    uint32_t imageBytes;
    uint32_t extraOffset;           // limb count x 8 bytes
    uint32_t extraBytes;
};
int32_t ReadEquipmentModelFile(std::span<const uint8_t> file, EquipmentModelFile* out, const char* source);

// The geometry (`ModelGeometry`): header, limb table, vertex section (8-byte vertices
// {x, y, z: i16; limb: byte; a byte}), the section after it, and the polygon runs. True
// when every offset, limb record and polygon record of the three runs lies inside it.
struct ModelGeometryInfo {
    uint32_t vertexOffset;
    uint32_t vertexCount;
    uint32_t polygonOffset;
    uint32_t polygonEnd;  // past the last record of the three runs
};
bool ValidateModelGeometry(std::span<const uint8_t> geometry, uint32_t limbCount, const uint16_t polygonCounts[3],
                           bool secondLayout, ModelGeometryInfo* info = nullptr);

// Calls visit(offset, code, size) for each polygon record of the three runs, in order,
// from the polygon offset (the 32-bit at geometry offset 60). Layout one: code in byte 0
// (0x24 a 16-byte triangle, any other a 20-byte quadrilateral); layout two: code in byte
// 11 (0x34 a 24-byte triangle, any other a 32-byte quadrilateral). False when a record
// runs past the geometry (nothing past it is visited).
template <typename Visit>
bool ForEachModelPolygon(std::span<const uint8_t> geometry, uint32_t count, bool secondLayout, Visit&& visit);

// The (u, v) byte pairs of a polygon record, by layout and size.
int32_t ModelPolygonUvOffsets(bool secondLayout, uint32_t recordBytes, uint32_t out[4]);
// Adds du / dv to every texture coordinate of `count` polygons (wrapping in a byte);
// false when the polygon section runs past the geometry (the records before are moved).
bool ShiftModelUvs(std::span<uint8_t> geometry, uint32_t count, bool secondLayout, int32_t du, int32_t dv);

// An animation bank of types 0, 3, 4 and 5: bank byte, the limb count it was made for,
// the sequence data length n and the data (n rounded up to 4 must fit).
struct AnimationBankFile {
    uint8_t bankByte;
    uint16_t limbCount;
    uint32_t dataOffset;  // 8
    uint32_t dataLength;
};
int32_t ReadAnimationBankFile(std::span<const uint8_t> file, AnimationBankFile* out, const char* source);

// A shared bank (types 1 and 2): up to 15 keys, a value byte and an entry offset each
// (from the bank start, 8 bytes of entry header at least inside the bank).
struct SharedBankFile {
    uint32_t count;
    uint16_t keys[kSharedBankMaxKeys];
    uint8_t values[kSharedBankMaxKeys];
    uint32_t entryOffsets[kSharedBankMaxKeys];
};
int32_t ReadSharedBankFile(std::span<const uint8_t> file, SharedBankFile* out, const char* source);

// A shared bank's image: a 16-bit width word (not read), the height and 64 units per line.
struct BankImageFile {
    uint16_t height;  // 1..256
    uint32_t pixelOffset;  // 4
};
int32_t ReadBankImageFile(std::span<const uint8_t> file, BankImageFile* out, const char* source);

// A sequence bank: data base, id table, then headers of 10 + 4 x joints bytes. The
// header of `index` (its offset from the bank start), or -1 (logged) when the header or
// the data base lies outside the bank.
int64_t FindSequenceHeader(std::span<const uint8_t> bank, uint32_t jointCount, uint32_t index, const char* source);
// The id table byte of `idIndex` (255 when it lies outside the bank).
uint8_t ReadSequenceIdTable(std::span<const uint8_t> bank, uint32_t idIndex);

// ---- template ---------------------------------------------------------------------

uint32_t ReadModelU32(std::span<const uint8_t> bytes, uint64_t at);  // 0 outside

template <typename Visit>
bool ForEachModelPolygon(std::span<const uint8_t> geometry, uint32_t count, bool secondLayout, Visit&& visit) {
    if (geometry.size() < kModelHeaderBytes) return count == 0;
    uint64_t at = ReadModelU32(geometry, 60);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size;
        uint8_t code;
        if (!secondLayout) {
            if (at + 1 > geometry.size()) return false;
            code = geometry[at];
            size = code == kPolyTexturedTriangle ? 16 : 20;
        } else {
            if (at + 12 > geometry.size()) return false;
            code = geometry[at + 11];
            size = code == kPolyShadedTriangle ? 24 : 32;
        }
        if (at + size > geometry.size()) return false;
        visit(static_cast<uint32_t>(at), code, size);
        at += size;
    }
    return true;
}

}  // namespace OV::Game
