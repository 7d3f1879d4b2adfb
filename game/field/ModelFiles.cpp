/*
 * Turns the raw bytes of model and bank files into small records of offsets and lengths, copying
 * none of the payload. The file readers clear their result, then walk the layout from front to
 * back, because the place of a later section follows from the lengths before it, and leave through
 * Refuse at the first mismatch. Geometry has a second step: ValidateModelGeometry checks the
 * offsets and indices inside it, and ShiftModelUvs later rewrites its texture coordinates in
 * place. No state is kept between calls.
 */
#include "game/field/ModelFiles.h"

#include "core/Log.h"

#include <cstring>

namespace OV::Game {

namespace {

constexpr const char* kChannel = "actors";

// Yields 0 when the two bytes are not there, so a caller that must tell a missing field from a
// zero one has to check the size itself. memcpy is used because the offset may be odd.
uint16_t U16(std::span<const uint8_t> b, uint64_t at) {
    if (at + 2 > b.size()) return 0;
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// Returns -2 so that a reader can log and fail in one return statement. The two numbers are the
// value found or needed and the limit it was held against.
int32_t Refuse(const char* source, const char* what, uint64_t a, uint64_t b) {
    Core::LogFormat(Core::LogLevel::Error, kChannel, "{}: {} ({} against {})", source, what, a, b);
    return -2;
}

// Indexes bytes 4 and 5 directly, so the caller must have checked the file length first. The
// polygon counts follow at bytes 6, 8 and 10.
ModelHeaderWords ReadHeaderWords(std::span<const uint8_t> file) {
    ModelHeaderWords h{};
    h.limbCount = file[4];
    h.byte1 = file[5];
    for (int i = 0; i < 3; ++i) h.polygonCounts[i] = U16(file, 6 + 2 * i);
    return h;
}

}  // namespace

uint32_t ReadModelU32(std::span<const uint8_t> bytes, uint64_t at) {
    if (at + 4 > bytes.size()) return 0;
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Fields are filled in as they are proven, so after a -2 the record may be half written and must
// not be used.
int32_t ReadActorModelFile(std::span<const uint8_t> file, ActorModelFile* out, const char* source) {
    *out = {};
    const uint64_t size = file.size();
    if (size < kActorGeometryOffset) return Refuse(source, "model file shorter than its header", size, kActorGeometryOffset);
    out->header = ReadHeaderWords(file);
    // Read as signed: a length with the top bit set turns negative and is refused by the test
    // below, where it is logged as 0.
    const int32_t length = static_cast<int32_t>(ReadModelU32(file, 244));
    if (length <= 63) return Refuse(source, "model has no model data: geometry length", static_cast<uint64_t>(length < 0 ? 0 : length), 64);
    // The sums from here on are 64-bit, so a huge length in the file cannot wrap around and slip
    // under the size check.
    const uint64_t L = static_cast<uint32_t>(length);
    // The extra 8 bytes are the header of the embedded bank, whose second word is read next.
    if (kActorGeometryOffset + L + 8 > size) return Refuse(source, "model geometry runs past the file", kActorGeometryOffset + L + 8, size);
    out->geometryLength = static_cast<uint32_t>(L);
    out->geometryOffset = kActorGeometryOffset;
    out->bankOffset = static_cast<uint32_t>(kActorGeometryOffset + L);
    // The bank header starts at 248 + L, so its length word lies at 252 + L. With L = 1000 and B =
    // 200 the bank starts at 1248, its data at 1256 and the texture at 1456.
    const uint64_t B = ReadModelU32(file, 252 + L);
    // The last 4 bytes leave room for the texture kind, the one texture word that is read before
    // its kind is known.
    if (256 + L + B + 4 > size) return Refuse(source, "embedded animation bank runs past the file", 256 + L + B + 4, size);
    out->bankLength = static_cast<uint32_t>(B);
    const uint64_t t = 256 + L + B;
    out->textureOffset = static_cast<uint32_t>(t);
    ActorModelTexture& tex = out->texture;
    tex.kind = ReadModelU32(file, t);
    // A shared texture has just the kind and a model id. Flags, sizes and offsets stay zero, so
    // callers must test the kind before they use them.
    if (tex.kind == kTextureKindShared) {
        if (t + 8 > size) return Refuse(source, "shared texture reference runs past the file", t + 8, size);
        tex.sharedModelId = ReadModelU32(file, t + 4);
        return 0;
    }
    if (t + 8 > size) return Refuse(source, "texture header runs past the file", t + 8, size);
    tex.flags = file[t + 4];
    tex.width = file[t + 5];
    tex.halfHeight = file[t + 6];
    tex.paletteWords = file[t + 7];
    if (tex.width == 0 || tex.width > 128) return Refuse(source, "texture width outside 1..128 VRAM units", tex.width, 128);
    if (2u * tex.halfHeight > kModelTextureMaxHeight || tex.halfHeight == 0)
        return Refuse(source, "texture height outside 2..256 lines", 2u * tex.halfHeight, kModelTextureMaxHeight);
    tex.paletteOffset = static_cast<uint32_t>(t + 8);
    const uint64_t image = t + 8 + uint64_t{tex.paletteWords} * 4;
    // Two bytes per VRAM unit times 2 x halfHeight lines: width 64 and halfHeight 64 give 64 x 2 x
    // 128 = 16384 bytes.
    const uint64_t imageBytes = uint64_t{tex.width} * 2 * 2 * tex.halfHeight;
    if (image + imageBytes > size) return Refuse(source, "texture image runs past the file", image + imageBytes, size);
    tex.imageOffset = static_cast<uint32_t>(image);
    tex.imageBytes = static_cast<uint32_t>(imageBytes);
    return 0;
}

int32_t ReadEquipmentModelFile(std::span<const uint8_t> file, EquipmentModelFile* out, const char* source) {
    *out = {};
    const uint64_t size = file.size();
    if (size < 16) return Refuse(source, "equipment file shorter than its header", size, 16);
    out->header = ReadHeaderWords(file);
    out->secondWord = ReadModelU32(file, 8);
    const uint64_t L = ReadModelU32(file, 12);
    // The upper limit is also what lets the geometry fit the fixed 2048-byte equipment buffers.
    if (L < kModelHeaderBytes || L > kEquipmentGeometryBytes)
        return Refuse(source, "equipment geometry length outside 64..2048", L, kEquipmentGeometryBytes);
    out->geometryLength = static_cast<uint32_t>(L);
    out->geometryOffset = 16;
    const uint64_t t = 16 + L;
    // The texture header starts where the geometry ends, so this one check covers both.
    if (t + 8 > size) return Refuse(source, "equipment texture header runs past the file", t + 8, size);
    out->width = file[t + 5];
    if (out->width == 0 || out->width > kEquipmentMaxWidth)
        return Refuse(source, "equipment texture width outside 1..64", out->width, kEquipmentMaxWidth);
    out->eightBit = file[t + 7] == 96;
    // Doubles the palette sizes below by shifting, and moves the sections behind them to match.
    const uint32_t extra8 = out->eightBit ? 1 : 0;
    out->basePaletteOffset = static_cast<uint32_t>(t + 8);
    out->basePaletteBytes = 32u << extra8;
    // The base palette follows the 8-byte texture header, so the materials start at t + 40, or at
    // t + 72 with the 64-byte base palette.
    out->materialOffset = static_cast<uint32_t>(t + 40 + 32 * extra8);
    out->materialPaletteBytes = 64u << extra8;
    // Seven material palettes end here: 40 + 7 x 64 = 488, or 72 + 7 x 128 = 968 = 488 + 480.
    out->imageOffset = static_cast<uint32_t>(t + 488 + 480 * extra8);
    // 32 lines of two bytes per unit.
    out->imageBytes = uint32_t{out->width} * 64;
    out->extraOffset = out->imageOffset + out->imageBytes;
    out->extraBytes = uint32_t{out->header.limbCount} * 8;
    // The sections lie end to end with this one last, so checking its end bounds the palettes and
    // the image too.
    if (uint64_t{out->extraOffset} + out->extraBytes > size)
        return Refuse(source, "equipment palettes, image or extra words run past the file",
                      uint64_t{out->extraOffset} + out->extraBytes, size);
    return 0;
}

// Stricter than ForEachModelPolygon, which takes an unknown code for a quadrilateral: here an
// unknown code, or one in the wrong run, fails the model. `info` may be null and is written on
// success only.
bool ValidateModelGeometry(std::span<const uint8_t> g, uint32_t limbs, const uint16_t counts[3], bool second,
                           ModelGeometryInfo* info) {
    const uint64_t size = g.size();
    if (size <= 63 || limbs == 0 || limbs > static_cast<uint32_t>(kMaxModelLimbs)) return false;
    const uint64_t vertex = ReadModelU32(g, 52), after = ReadModelU32(g, 56), poly = ReadModelU32(g, 60);
    if (vertex % 4 || after % 4 || poly % 4) return false;
    // The vertex section may not overlap the limb table: with 3 limbs it starts at 64 + 3 x 16 =
    // 112 or later.
    if (vertex < kModelHeaderBytes + uint64_t{kModelLimbRecordBytes} * limbs) return false;
    // The vertex count comes from this distance, so it must be a whole number of 8-byte vertices.
    if (after < vertex || (after - vertex) % 8 || after > size) return false;
    if (poly < after || poly > size) return false;
    for (uint32_t i = 0; i < limbs; ++i) {
        const uint64_t rec = kModelHeaderBytes + uint64_t{kModelLimbRecordBytes} * i;
        // Byte 4 names another limb, which must come earlier in the table. That rules out cycles
        // and lets a single forward pass meet the named limb first. Limb 0 has none before it, so
        // its byte is not checked.
        if (i > 0 && g[rec + 4] >= i) return false;
        if (g[rec + 12] > 2) return false;
    }
    const uint32_t vertexCount = static_cast<uint32_t>((after - vertex) / 8);
    for (uint32_t v = 0; v < vertexCount; ++v)
        if (g[vertex + 8 * uint64_t{v} + 6] >= limbs) return false;
    // Triangles, quadrilaterals, then either; every vertex index inside the vertex section.
    uint64_t at = poly;
    for (int run = 0; run < 3; ++run) {
        for (uint32_t i = 0; i < counts[run]; ++i) {
            // Makes sure the code byte can be read. The full record size depends on that code and
            // is checked after it.
            if (at + (second ? 12 : 1) > size) return false;
            const uint8_t code = second ? g[at + 11] : g[at];
            const uint8_t tri = second ? kPolyShadedTriangle : kPolyTexturedTriangle;
            const uint8_t quad = second ? kPolyShadedQuad : kPolyTexturedQuad;
            if (code != tri && code != quad) return false;
            if ((run == 0 && code != tri) || (run == 1 && code != quad)) return false;
            const uint32_t bytes = second ? (code == tri ? 24 : 32) : (code == tri ? 16 : 20);
            if (at + bytes > size) return false;
            const int corners = code == tri ? 3 : 4;
            // The 16-bit vertex indices follow the code word in layout one, at bytes 2, 4, 6 and
            // 8, and open the record in layout two, at bytes 0, 2, 4 and 6.
            const uint64_t first = second ? at : at + 2;
            for (int c = 0; c < corners; ++c)
                if (U16(g, first + 2 * c) >= vertexCount) return false;
            at += bytes;
        }
    }
    if (info) *info = {static_cast<uint32_t>(vertex), vertexCount, static_cast<uint32_t>(poly), static_cast<uint32_t>(at)};
    return true;
}

// Returns the number of corners and fills that many entries of `out`, so out[3] stays untouched
// for a triangle. A size other than 16 or 24 for its layout counts as a quadrilateral.
int32_t ModelPolygonUvOffsets(bool second, uint32_t bytes, uint32_t out[4]) {
    if (!second) {
        if (bytes == 16) { out[0] = 10; out[1] = 12; out[2] = 14; return 3; }
        out[0] = 12; out[1] = 14; out[2] = 16; out[3] = 18;
        return 4;
    }
    if (bytes == 24) { out[0] = 6; out[1] = 20; out[2] = 22; return 3; }
    out[0] = 24; out[1] = 26; out[2] = 28; out[3] = 30;
    return 4;
}

// The shift adds to what is stored, so a second call moves the coordinates again. The bytes it
// writes never include the code byte, so the walk reads unchanged record sizes while it edits.
bool ShiftModelUvs(std::span<uint8_t> geometry, uint32_t count, bool second, int32_t du, int32_t dv) {
    return ForEachModelPolygon(std::span<const uint8_t>(geometry), count, second,
                               [&](uint32_t at, uint8_t, uint32_t bytes) {
                                   uint32_t uv[4];
                                   const int32_t n = ModelPolygonUvOffsets(second, bytes, uv);
                                   for (int32_t i = 0; i < n; ++i) {
                                       // The cast keeps the low 8 bits, which also makes negative
                                       // shifts work: 10 with a shift of -32 becomes 234.
                                       geometry[at + uv[i]] = static_cast<uint8_t>(geometry[at + uv[i]] + du);
                                       geometry[at + uv[i] + 1] = static_cast<uint8_t>(geometry[at + uv[i] + 1] + dv);
                                   }
                               });
}

int32_t ReadAnimationBankFile(std::span<const uint8_t> file, AnimationBankFile* out, const char* source) {
    *out = {};
    if (file.size() < 8) return Refuse(source, "animation bank shorter than its header", file.size(), 8);
    out->bankByte = file[0];
    out->limbCount = U16(file, 2);
    const uint64_t n = ReadModelU32(file, 4);
    // Rounds up to a multiple of 4: n = 5 needs 8 bytes of data, so a file of 16. The stored
    // length stays 5.
    const uint64_t rounded = (n + 3) & ~uint64_t{3};
    if (8 + rounded > file.size()) return Refuse(source, "animation bank data runs past the file", 8 + rounded, file.size());
    out->dataOffset = 8;
    out->dataLength = static_cast<uint32_t>(n);
    return 0;
}

int32_t ReadSharedBankFile(std::span<const uint8_t> file, SharedBankFile* out, const char* source) {
    *out = {};
    if (file.size() < 4) return Refuse(source, "shared bank shorter than its count", file.size(), 4);
    const int32_t count = static_cast<int32_t>(ReadModelU32(file, 0));
    if (count < 1) return 0;  // an empty list
    if (static_cast<uint32_t>(count) > kSharedBankMaxKeys)
        return Refuse(source, "shared bank lists more than 15 entries", static_cast<uint32_t>(count), kSharedBankMaxKeys);
    const uint64_t n = static_cast<uint32_t>(count);
    // Three lists of n 4-byte elements follow the count. With n = 3 the keys start at 4, the
    // values at 16, the offsets at 28, and the lists end at 40.
    const uint64_t listEnd = 4 + 12 * n;
    if (listEnd > file.size()) return Refuse(source, "shared bank lists run past the file", listEnd, file.size());
    for (uint64_t i = 0; i < n; ++i) {
        out->keys[i] = U16(file, 4 + 4 * i);
        out->values[i] = file[4 + 4 * n + 4 * i];
        // The file counts entry offsets from the end of the lists. Adding listEnd makes the stored
        // offset count from the bank start.
        const uint64_t entry = listEnd + ReadModelU32(file, 4 + 8 * n + 4 * i);
        if (entry + 8 > file.size()) return Refuse(source, "shared bank entry lies outside the file", entry + 8, file.size());
        out->entryOffsets[i] = static_cast<uint32_t>(entry);
    }
    // Set last, so a bank refused inside the loop still reports no entries.
    out->count = static_cast<uint32_t>(n);
    return 0;
}

int32_t ReadBankImageFile(std::span<const uint8_t> file, BankImageFile* out, const char* source) {
    *out = {};
    if (file.size() < 4) return Refuse(source, "bank image shorter than its header", file.size(), 4);
    out->height = U16(file, 2);
    if (out->height == 0 || out->height > kBankImageMaxHeight)
        return Refuse(source, "bank image height outside 1..256", out->height, kBankImageMaxHeight);
    // 64 units of two bytes make 128 bytes a line; the full 256 lines need a file of 4 + 32768
    // bytes.
    if (4 + uint64_t{out->height} * 128 > file.size())
        return Refuse(source, "bank image runs past the file", 4 + uint64_t{out->height} * 128, file.size());
    out->pixelOffset = 4;
    return 0;
}

int64_t FindSequenceHeader(std::span<const uint8_t> bank, uint32_t joints, uint32_t index, const char* source) {
    const uint64_t base = ReadModelU32(bank, 0);
    // Headers start after the two leading offset words. With 20 joints a header takes 90 bytes, so
    // index 2 lies at 8 + 180 = 188.
    const uint64_t header = 8 + uint64_t{index} * (10 + 4 * uint64_t{joints});
    const uint64_t end = header + 10 + 4 * uint64_t{joints};
    if (bank.size() < 8 || base > bank.size() || end > bank.size() || joints > static_cast<uint32_t>(kMaxModelLimbs)) {
        Core::LogFormat(Core::LogLevel::Error, "actors.sequence", "{}: sequence header {} lies outside the {}-byte bank",
                        source, index, bank.size());
        return -1;
    }
    return static_cast<int64_t>(header);
}

// The word at byte 4 gives the table's offset from the bank start.
uint8_t ReadSequenceIdTable(std::span<const uint8_t> bank, uint32_t idIndex) {
    const uint64_t at = uint64_t{ReadModelU32(bank, 4)} + idIndex;
    return bank.size() >= 8 && at < bank.size() ? bank[at] : 255;
}

}  // namespace OV::Game
