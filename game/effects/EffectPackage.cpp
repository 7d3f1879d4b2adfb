/*
 * Turns an effect package, a chain of typed blocks, into a table of pointers and lengths, and
 * answers lookups for definitions, shapes, sequences, curves and header bytes from it. There are
 * two such tables, and readers and writers here work on whichever is current, so the context must
 * be selected before a package is filled in or read. Nothing is copied at fill time: slots point
 * into the package buffer, which must stay in place while they are used. The emission and sequence
 * values are single globals shared by both contexts and must be evaluated again after a switch.
 */
#include "game/effects/EffectPackage.h"

#include "audio/driver/RoomStream.h"
#include "core/Log.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/TextureBlock.h"
#include "game/sound/SoundSlots.h"

#include <cstring>

namespace OV::Game {

// Entry 0 is the secondary context and entry 1 the primary one.
EffectBlockTable g_EffectBlockTables[2];
EffectBlockTable* g_CurrentEffectBlockTable = &g_EffectBlockTables[0];
EffectBlockTable* g_SavedEffectBlockTable = &g_EffectBlockTables[0];
EffectRequest g_EffectRequests[2];
uint8_t g_BuiltinEffectPackage[kBuiltinEffectPackageBytes];
int32_t g_EmissionVector[3];
int32_t g_EmissionScalar;
// Sequence n keeps its value at index n; index 0 stands for no sequence and is held at 0.
int32_t g_FrameSequenceValues[kFrameSequenceValueCount];

namespace {

// Joins single bytes, low byte first, so it works at odd addresses: 34 12 in hexadecimal reads as
// 0x1234.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
uint32_t ReadU32(const uint8_t* p) { return ReadU16(p) | (static_cast<uint32_t>(ReadU16(p + 2)) << 16); }

const char* ContextName(const EffectBlockTable* table) {
    return table == &g_EffectBlockTables[1] ? "primary" : "secondary";
}

// The block holds a 16-bit count, a 16-bit offset to the first sequence, one length byte per
// sequence, and then the data end to end. With count 2, offset 6 and lengths 3 and 5, the
// sequences cover bytes 6-8 and 9-13.
void RecordSequences(EffectBlockTable& table, uint8_t* payload, uint32_t length) {
    // Recorded with a number of 0 first, so a block too short for its header counts as having no
    // sequences.
    table.slots[kEffectSlotSequences] = {payload, length, 0};
    if (length < 4) return;
    uint32_t count = ReadU16(payload);
    if (count > kFrameSequenceLimit) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "frame sequence block of {} sequences: keeping {}", count,
                        kFrameSequenceLimit);
        count = kFrameSequenceLimit;
    }
    if (4 + count > length) {
        Core::LogFormat(Core::LogLevel::Error, "effects",
                        "frame sequence block of {} bytes cannot hold {} lengths: keeping {}", length, count,
                        length - 4);
        count = length - 4;
    }
    uint32_t offset = ReadU16(payload + 2);
    uint32_t kept = 0;
    for (; kept < count; ++kept) {
        const uint32_t bytes = payload[4 + kept];
        // Testing the offset first keeps length - offset from wrapping below zero.
        if (offset > length || bytes > length - offset) {
            Core::LogFormat(Core::LogLevel::Error, "effects",
                            "frame sequence {} runs past its block of {} bytes: keeping {}", kept, length, kept);
            break;
        }
        table.slots[kEffectSlotFirstSequence + kept] = {payload + offset, bytes, 0};
        offset += bytes;
    }
    // Only now do the sequences become visible to readers. Slots beyond this number may still hold
    // entries of an earlier package, so they must be reached through the count.
    table.slots[kEffectSlotSequences].number = kept;
}

void RecordShapes(EffectBlockTable& table, uint8_t* payload, uint32_t length) {
    uint32_t count = length >= 4 ? ReadU32(payload) : 0;
    // After the 32-bit count each record takes a 16-bit offset, so a block of 10 bytes has room
    // for (10 - 4) / 2 = 3.
    const uint32_t fits = length >= 4 ? (length - 4) / 2 : 0;
    if (count > fits) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "shape table of {} bytes cannot hold {} records: keeping {}",
                        length, count, fits);
        count = fits;
    }
    table.slots[kEffectSlotShapes] = {payload, length, 0};
    table.slots[kEffectSlotShapeCount] = {nullptr, 0, count};
}

// Size is the payload without its block header. A second block of the same type replaces the slot
// of the first.
void RecordBlock(EffectBlockTable& table, uint32_t type, uint8_t* payload, uint32_t size) {
    switch (type) {
    case kEffectBlockTexture: ParseEffectTextureBlock(payload, size); break;
    case kEffectBlockShapes: RecordShapes(table, payload, size); break;
    case kEffectBlockTimelines: table.slots[kEffectSlotTimelines] = {payload, size, 0}; break;
    case kEffectBlockSequences: RecordSequences(table, payload, size); break;
    case kEffectBlockDefinitions:
        table.slots[kEffectSlotDefinitions] = {payload, size, 0};
        // The count comes from the block's size, not from the four bytes in front of the
        // definitions; a partial definition at the end is dropped.
        table.definitionCount = size >= 4 ? (size - 4) / sizeof(EffectDefinition) : 0;
        break;
    case kEffectBlockScript: table.slots[kEffectSlotScript] = {payload, size, 0}; break;
    case kEffectBlockHeader: table.slots[kEffectSlotHeader] = {payload, size, 0}; break;
    case kEffectBlockNodes: table.slots[kEffectSlotNodes] = {payload, size, 0}; break;
    case kEffectBlockCurves: table.slots[kEffectSlotCurves] = {payload, size, 0}; break;
    case kEffectBlockSfx:
        table.slots[kEffectSlotSfx] = {payload, size, 0};
        Audio::SetRoomSfxBank(Audio::ByteSpan{payload, payload + size});
        break;
    case kEffectBlockStream:
        table.slots[kEffectSlotStream] = {payload, size, 0};
        // This slot has no data of its own: it only keeps the result of the bind in its number.
        table.slots[kEffectSlotStreamValue] = {nullptr, 0,
                                               static_cast<uint32_t>(Audio::BindRoomStream(payload, size))};
        break;
    default: break;  // types 6, 7 and above 13 are skipped
    }
}

}  // namespace

void SelectEffectContext(int32_t primary) {
    g_CurrentEffectBlockTable = &g_EffectBlockTables[primary != 0 ? 1 : 0];
}

EffectBlockTable* CurrentEffectBlockTable() { return g_CurrentEffectBlockTable; }
bool IsPrimaryEffectContext() { return g_CurrentEffectBlockTable == &g_EffectBlockTables[1]; }
uint16_t CurrentEffectRequestId() {
    const EffectRequest* request = g_CurrentEffectBlockTable->request;
    return request != nullptr ? request->effectId : 0;
}

// The definition count lives outside the slots, so it has to be cleared along with its slot.
void ClearEffectBlockSlot(EffectBlockTable& table, uint32_t slot) {
    if (slot < kEffectBlockSlotCount) table.slots[slot] = {};
    if (slot == kEffectSlotDefinitions) table.definitionCount = 0;
}

// Links each table to its request and then loads the built-in package into the secondary one. The
// context is selected just before the fill, because the fill writes to the current table.
void ResetEffectBlockTables() {
    ResetEffectLoader();
    ClearEffectBlockSlot(g_EffectBlockTables[0], kEffectSlotSequences);
    for (int i = 0; i < 2; ++i) {
        g_EffectBlockTables[i].request = &g_EffectRequests[i];
        // The request also gets a slot, so it can be read as bytes like a package block.
        g_EffectBlockTables[i].slots[kEffectSlotRequest] = {reinterpret_cast<uint8_t*>(&g_EffectRequests[i]),
                                                            sizeof(EffectRequest), 0};
    }
    SelectEffectContext(0);
    FillEffectBlockTable(g_BuiltinEffectPackage, sizeof(g_BuiltinEffectPackage));
}

// Walks the blocks up to the end block. Each starts with a word holding its length in the low half
// and its type in the high half, and the length includes that word: length 12 means 8 payload
// bytes, with the next block 12 bytes on. Blocks recorded before an early stop stay in the table,
// and slots with no block in this package keep their old contents.
void FillEffectBlockTable(uint8_t* package, uint32_t bytes) {
    EffectBlockTable& table = *g_CurrentEffectBlockTable;
    if (package == nullptr) return;
    uint32_t at = 0;
    while (true) {
        if (at > bytes || bytes - at < 4) {
            Core::LogFormat(Core::LogLevel::Error, "effects",
                            "{} effect package of {} bytes has no end block: walk stopped at {}",
                            ContextName(&table), bytes, at);
            return;
        }
        const uint32_t header = ReadU32(package + at);
        const uint32_t length = header & 0xFFFF;
        const uint32_t type = header >> 16;
        // Tested before the length, so the end block's own length does not matter.
        if (type == kEffectBlockEnd) return;
        // A length below 4 would make the payload size wrap, and a length of 0 would keep the walk
        // in place forever.
        if (length < 4 || length > bytes - at) {
            Core::LogFormat(Core::LogLevel::Error, "effects",
                            "{} effect package: block of type {} at {} has length {} (package {} bytes): walk stopped",
                            ContextName(&table), type, at, length, bytes);
            return;
        }
        uint8_t* payload = package + at + 4;
        const uint32_t size = length - 4;
        RecordBlock(table, type, payload, size);
        at += length;
    }
}

// This setter and those after it record one block in the current context without a walk; n is the
// payload size, without the four header bytes.
void SetEffectDefinitionsBlock(uint8_t* p, uint32_t n) { RecordBlock(*g_CurrentEffectBlockTable, kEffectBlockDefinitions, p, n); }
void SetEffectTimelinesBlock(uint8_t* p, uint32_t n) { RecordBlock(*g_CurrentEffectBlockTable, kEffectBlockTimelines, p, n); }
void SetEffectSequencesBlock(uint8_t* p, uint32_t n) { RecordBlock(*g_CurrentEffectBlockTable, kEffectBlockSequences, p, n); }
void SetEffectScriptBlock(uint8_t* p, uint32_t n) { RecordBlock(*g_CurrentEffectBlockTable, kEffectBlockScript, p, n); }
void SetEffectHeaderBlock(uint8_t* p, uint32_t n) { RecordBlock(*g_CurrentEffectBlockTable, kEffectBlockHeader, p, n); }
void SetEffectNodesBlock(uint8_t* p, uint32_t n) { RecordBlock(*g_CurrentEffectBlockTable, kEffectBlockNodes, p, n); }
void SetEffectShapesBlock(uint8_t* p, uint32_t n) { RecordBlock(*g_CurrentEffectBlockTable, kEffectBlockShapes, p, n); }
void SetEffectCurvesBlock(uint8_t* p, uint32_t n) { RecordBlock(*g_CurrentEffectBlockTable, kEffectBlockCurves, p, n); }
void SetEffectSfxBlock(uint8_t* p, uint32_t n) { RecordBlock(*g_CurrentEffectBlockTable, kEffectBlockSfx, p, n); }
void SetEffectStreamBlock(uint8_t* p, uint32_t n) { RecordBlock(*g_CurrentEffectBlockTable, kEffectBlockStream, p, n); }

uint32_t EffectSequenceCount() {
    const EffectBlockEntry& entry = g_CurrentEffectBlockTable->slots[kEffectSlotSequences];
    return entry.data != nullptr ? entry.number : 0;
}

// Sequence numbers start at 1, and the frame wraps round the sequence: with 3 values, frame 7
// reads entry 1. An unknown or empty sequence gives 0.
int32_t GetFrameSequenceValue(uint32_t n, uint32_t frame) {
    if (n == 0 || n > EffectSequenceCount()) return 0;
    const EffectBlockEntry& sequence = g_CurrentEffectBlockTable->slots[kEffectSlotFirstSequence + n - 1];
    if (sequence.length == 0 || sequence.data == nullptr) return 0;
    return sequence.data[frame % sequence.length];
}

// Stores this frame's value of each sequence in the current context, for the nodes and the
// emission keys to read. Entries above the count are left as they were.
void UpdateFrameSequences(uint32_t frame) {
    const uint32_t count = EffectSequenceCount();
    for (uint32_t i = 0; i < count; ++i) g_FrameSequenceValues[i + 1] = GetFrameSequenceValue(i + 1, frame);
    g_FrameSequenceValues[0] = 0;
}

// A missing header or a byte beyond its end reads as 0, so callers need no check of their own.
uint8_t EffectHeaderByte(uint32_t n) {
    const EffectBlockEntry& header = g_CurrentEffectBlockTable->slots[kEffectSlotHeader];
    return header.data != nullptr && n < header.length ? header.data[n] : 0;
}

void EvaluateEmissionKeyframes() {
    const EffectBlockEntry& header = g_CurrentEffectBlockTable->slots[kEffectSlotHeader];
    // A header too short to hold bytes 18 and 19 leaves the previous emission values standing.
    if (header.data == nullptr || header.length < 20) return;
    const auto value = [](uint8_t n) { return n < kFrameSequenceValueCount ? g_FrameSequenceValues[n] : 0; };
    const int32_t a = value(header.data[18]);
    const int32_t b = value(header.data[19]);
    int16_t pairs[8];
    // The first 16 bytes are four pairs of keys: three for the vector, blended by the sequence
    // named in byte 18, and one for the scalar, blended by byte 19.
    for (int i = 0; i < 8; ++i) pairs[i] = ReadS16(header.data + 2 * i);
    for (int i = 0; i < 3; ++i) g_EmissionVector[i] = LerpPair(pairs + 2 * i, a);
    g_EmissionScalar = LerpPair(pairs + 6, b);
}

// The table is a 32-bit count, a 16-bit offset per curve, then the curves, whose first byte gives
// the size of their own header. In a table of 40 bytes, a curve at 20 with a 4-byte header has its
// segments at 24 and 16 bytes left. On null, bytesLeft is not written.
const uint8_t* EffectCurveSegments(uint32_t curve, uint32_t* bytesLeft) {
    const EffectBlockEntry& table = g_CurrentEffectBlockTable->slots[kEffectSlotCurves];
    if (table.data == nullptr || table.length < 4) return nullptr;
    const uint32_t count = ReadU32(table.data);
    if (curve >= count || 4 + 2 * (curve + 1) > table.length) return nullptr;
    const uint32_t offset = static_cast<uint16_t>(ReadS16(table.data + 4 + 2 * curve));
    if (offset >= table.length) return nullptr;
    const uint32_t headerBytes = table.data[offset];
    if (headerBytes > table.length - offset) return nullptr;
    *bytesLeft = table.length - offset - headerBytes;
    return table.data + offset + headerBytes;
}

const uint8_t* EffectCurveRecord(uint32_t curve) {
    uint32_t left = 0;
    // Called only for its checks, which also cover the offset read again below.
    const uint8_t* segments = EffectCurveSegments(curve, &left);
    if (segments == nullptr) return nullptr;
    const EffectBlockEntry& table = g_CurrentEffectBlockTable->slots[kEffectSlotCurves];
    return table.data + static_cast<uint16_t>(ReadS16(table.data + 4 + 2 * curve));
}

// Each segment is a duration and a start value, and runs in a straight line to the next segment's
// value. With (10, 0), (20, 100), (0, 50), t = 5 gives 50, t = 20 gives 75 and t = 30 gives 50. A
// missing curve gives 0, a time past the end -1.
int32_t SampleEffectCurve(uint32_t curve, int32_t t) {
    uint32_t left = 0;
    const uint8_t* p = EffectCurveSegments(curve, &left);
    if (p == nullptr) return 0;
    while (left >= 2) {
        const int32_t duration = p[0];
        const int32_t value = p[1];
        // A duration of 0 ends the curve, and its value holds for exactly one time.
        if (duration == 0) return t == 0 ? value : -1;
        if (t < duration) {
            // A segment cut short by the block's end ends on its own value.
            const int32_t next = left >= 4 ? p[3] : value;
            return value + t * (next - value) / duration;
        }
        t -= duration;
        p += 2;
        left -= 2;
    }
    return -1;
}

int32_t GetEffectCurveLength(uint32_t curve) {
    uint32_t left = 0;
    const uint8_t* p = EffectCurveSegments(curve, &left);
    if (p == nullptr) return 0;
    // Starts at 1 to count the time of the end value: durations 10 and 20 give 31, matching times
    // 0 to 30 in SampleEffectCurve. A missing curve gives 0.
    int32_t length = 1;
    for (; left >= 2 && p[0] != 0; p += 2, left -= 2) length += p[0];
    return length;
}

// There is one saved place, so saves do not nest: a second one replaces the first.
void SaveEffectBlockTable() { g_SavedEffectBlockTable = g_CurrentEffectBlockTable; }
void RestoreEffectBlockTable() { g_CurrentEffectBlockTable = g_SavedEffectBlockTable; }

const uint8_t* EffectDefinitionBytes(uint32_t index) {
    const EffectBlockTable& table = *g_CurrentEffectBlockTable;
    if (table.slots[kEffectSlotDefinitions].data == nullptr || index >= table.definitionCount) return nullptr;
    // The definitions begin after the block's first four bytes.
    return table.slots[kEffectSlotDefinitions].data + 4 + sizeof(EffectDefinition) * index;
}

bool ReadEffectDefinition(uint32_t index, EffectDefinition& out) {
    const uint8_t* bytes = EffectDefinitionBytes(index);
    if (bytes == nullptr) return false;
    // Copied rather than cast, because the bytes may not be aligned for the struct.
    std::memcpy(&out, bytes, sizeof(out));
    return true;
}

// Offsets count from the start of the block. The bytes left run to the end of the block, not of
// the record, so they are only an upper limit for reading.
const uint8_t* EffectShapeRecord(uint32_t index, uint32_t* bytesLeft) {
    const EffectBlockTable& table = *g_CurrentEffectBlockTable;
    const EffectBlockEntry& shapes = table.slots[kEffectSlotShapes];
    if (shapes.data == nullptr || index >= table.slots[kEffectSlotShapeCount].number) return nullptr;
    const uint32_t offset = ReadU16(shapes.data + 4 + 2 * index);
    if (offset >= shapes.length) return nullptr;
    if (bytesLeft != nullptr) *bytesLeft = shapes.length - offset;
    return shapes.data + offset;
}

int32_t EffectFrameTableCount() {
    return static_cast<int32_t>(g_CurrentEffectBlockTable->slots[kEffectSlotFrameTableCount].number);
}

// Also clears the request pointers, so the current request id reads as 0 until
// ResetEffectBlockTables links them again. The built-in package bytes are kept.
void ResetEffectPackageState() {
    std::memset(g_EffectBlockTables, 0, sizeof(g_EffectBlockTables));
    std::memset(g_EffectRequests, 0, sizeof(g_EffectRequests));
    std::memset(g_EmissionVector, 0, sizeof(g_EmissionVector));
    std::memset(g_FrameSequenceValues, 0, sizeof(g_FrameSequenceValues));
    g_EmissionScalar = 0;
    g_CurrentEffectBlockTable = &g_EffectBlockTables[0];
    g_SavedEffectBlockTable = &g_EffectBlockTables[0];
}

}  // namespace OV::Game
