/*
 * Supplies the steps from which the plug-in effect programs build their frames. Create gives an
 * object a cleared record whose header names a definition row; each Step can then reread that row,
 * sample its tracks at the frame counter, anchor a position, load a matrix and fetch texels
 * through a cursor. Lookups go through shared effect globals, namely the current block table, the
 * current instance and the bound request, so these must belong to the running object before a
 * call. Tables that belong to a plug-in are found by its number in an array filled at start-up and
 * refilled on reset.
 */
#include "game/effects/programs/ProgramCommon.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectPackage.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

namespace {

// The stride of the frame records; only the first eight bytes of each are read here.
constexpr uint32_t kFrameRecordBytes = 24;

// The ring profile table the closed rings of plug-ins 47, 151, 248, 251, 258 (one
// block) and 51, 245, 259 (another) carry.
constexpr uint8_t kRingProfiles[32] = {
    255, 255, 255, 0, 128, 128, 128, 0, 255, 128, 0, 0, 0, 128, 255, 0,
    0, 255, 0, 0, 255, 0, 255, 0, 0, 128, 0, 0, 128, 0, 128, 0,
};
const EffectPluginData kSingleWrapRingBlock{nullptr, nullptr, kRingProfiles, nullptr, nullptr, nullptr};
const EffectPluginData kFourWrapRingBlock{nullptr, nullptr, kRingProfiles, nullptr, nullptr, nullptr};
// Stands in for an absent block, so callers test its table pointers and never a null block.
const EffectPluginData kEmptyBlock{};

// Indexed by plug-in number. The pointers are borrowed and nothing here frees them.
const EffectPluginData* g_EffectPluginData[kEffectPluginCount] = {};
// One bit per PluginTable value for each plug-in; the six values fit in the byte.
uint8_t g_MissingTableLogged[kEffectPluginCount] = {};

// Clears the whole array first, so blocks set through SetEffectPluginData are dropped and must be
// installed again after a reset.
void InstallKnownBlocks() {
    std::fill(std::begin(g_EffectPluginData), std::end(g_EffectPluginData), nullptr);
    for (uint32_t plugin : {47u, 151u, 248u, 251u, 258u}) g_EffectPluginData[plugin] = &kSingleWrapRingBlock;
    for (uint32_t plugin : {51u, 245u, 259u}) g_EffectPluginData[plugin] = &kFourWrapRingBlock;
}

// Runs the installation during static initialisation, so the ring blocks are present without an
// earlier reset call.
struct KnownBlocksInstaller {
    KnownBlocksInstaller() { InstallKnownBlocks(); }
} g_KnownBlocksInstaller;

const char* TableName(PluginTable table) {
    switch (table) {
        case PluginTable::Intensities: return "intensity";
        case PluginTable::Counter: return "rotating counter";
        case PluginTable::Profiles: return "ring profile";
        case PluginTable::ShellShape: return "shell shape";
        case PluginTable::SolidPoints: return "solid shape";
        case PluginTable::SolidTriangles: return "solid triangle";
    }
    return "data";
}

}  // namespace

// A countdown of 3 returns 1, 1 and then 0. The caller has to end the object on that 0, because a
// countdown of 0 on another Step would read as running freely.
int32_t EndProgramStep(ProgramHeader& header) {
    if (header.endCountdown == 0) return 1;
    --header.endCountdown;
    return header.endCountdown == 0 ? 0 : 1;
}

void* CreateProgramState(EffectObject* object, uint32_t bytes, uint32_t argument) {
    if (object == nullptr) return nullptr;
    const uint32_t definition = EffectProgramArgument::Definition(argument);
    if (EffectDefinitionBytes(definition) == nullptr) {
        Core::LogFormat(Core::LogLevel::Warn, "effects",
                        "effect program argument 0x{:X}: definition {} is not in the table of {}; not created",
                        argument, definition, CurrentEffectBlockTable()->definitionCount);
        return nullptr;
    }
    auto* state = static_cast<uint8_t*>(GameHeapAllocTop(bytes));
    if (state == nullptr) {
        Core::LogFormat(Core::LogLevel::Warn, "effects", "effect program state of {} bytes: the heap is full", bytes);
        return nullptr;
    }
    // Programs rely on this clearing: their frame counter, speeds and offsets have no other
    // initialisation.
    std::memset(state, 0, bytes);
    // Life and index are written by byte position, so every state type has to begin with
    // ProgramHeader.
    state[0] = uint8_t(EffectProgramArgument::Life(argument));
    state[1] = uint8_t(definition);
    object->state = state;
    return state;
}

bool ProgramDefinition(const ProgramHeader& header, EffectDefinition& out) {
    return ReadEffectDefinition(header.definitionIndex, out);
}

int32_t TrackFraction(const EffectDefinition& d, size_t curveByte, int32_t frame) {
    return GetFrameSequenceValue(DefinitionByte(d, curveByte), uint32_t(frame));
}

int32_t Track1(const EffectDefinition& d, size_t curveByte, size_t pairs, int32_t frame) {
    return LerpPair(PairsAt(d, pairs), TrackFraction(d, curveByte, frame));
}

void Track2(const EffectDefinition& d, size_t curveByte, size_t pairs, int32_t frame, int32_t* out) {
    LerpPairs2(PairsAt(d, pairs), TrackFraction(d, curveByte, frame), out);
}

void Track3(const EffectDefinition& d, size_t curveByte, size_t pairs, int32_t frame, int32_t* out) {
    LerpPairs3(PairsAt(d, pairs), TrackFraction(d, curveByte, frame), out);
}

void Track3Short(const EffectDefinition& d, size_t curveByte, size_t pairs, int32_t frame, int16_t* out) {
    LerpPairs3Short(PairsAt(d, pairs), TrackFraction(d, curveByte, frame), out);
}

// Curves are numbered from 1, so curve 1 is the first sequence slot. On false the two outputs are
// left untouched.
bool CurveBytes(uint32_t n, const uint8_t*& bytes, uint32_t& length) {
    if (n == 0 || n > EffectSequenceCount() || n > kFrameSequenceLimit) return false;
    const EffectBlockEntry& entry = CurrentEffectBlockTable()->slots[kEffectSlotFirstSequence + n - 1];
    if (entry.data == nullptr || entry.length == 0) return false;
    bytes = entry.data;
    length = entry.length;
    return true;
}

// Needs at least two samples, since it divides by samples - 1, and a length of at least 1.
uint8_t SpreadCurveSample(const uint8_t* bytes, uint32_t length, int32_t k, int32_t samples) {
    const int32_t last = length >= 2 ? int32_t(length) - 1 : int32_t(length);
    // For a curve of one byte the last sample works out at index 1; the minimum brings it back to
    // 0.
    const int32_t index = std::min(k * last / (samples - 1), int32_t(length) - 1);  // inside the curve
    return bytes[index];
}

int32_t RandomInclusive(int32_t a, int32_t b) {
    if (a == b) return a;
    const int64_t low = std::min(a, b);
    // Held in 64 bits because the ends can lie almost 2^32 apart. For -2 and 3 the span is 6, and
    // remainders 0 to 5 give -2 to 3.
    const int64_t span = int64_t(std::max(a, b)) - low + 1;
    return int32_t(low + NextRandom() % span);
}

// The six bits left out are those the layered shells read as a level curve number.
void CopyProgramFlags(const EffectDefinition& d) { g_ViewContext.effect.flags = d.flags & 0x3FFFFFFu; }

EffectNodeRecord* ProgramNode(uint32_t index) {
    if (g_CurrentEffectInstance == nullptr || index >= kEffectNodeRecordCount) return nullptr;
    return &g_CurrentEffectInstance->nodeRecords[index];
}

// Changes the position in place; modes other than 1 and 2 add nothing, and neither does mode 2
// when the node does not exist.
void ApplyAnchor(uint32_t mode, uint8_t node, int32_t* position) {
    if (mode == 1) {
        position[0] = int32_t(uint32_t(position[0]) + uint32_t(g_EffectOrigin.x));
        position[1] = int32_t(uint32_t(position[1]) + uint32_t(g_EffectOrigin.y));
        position[2] = int32_t(uint32_t(position[2]) + uint32_t(g_EffectOrigin.z));
    } else if (mode == 2) {
        if (const EffectNodeRecord* record = ProgramNode(node)) {
            for (int i = 0; i < 3; ++i) position[i] = int32_t(uint32_t(position[i]) + uint32_t(record->position[i]));
        }
    }
    // Done in every mode, so the work area holds the final position. The loop relies on x, y and z
    // lying next to each other.
    for (int i = 0; i < 3; ++i) (&g_ViewContext.effect.position.x)[i] = position[i];
}

void LoadDefinitionMatrix(const EffectDefinition& d) {
    const EffectNodeRecord* node = CameraSpace(d) ? ProgramNode(d.anchorNode) : nullptr;
    LoadProgramMatrix(node != nullptr ? &node->worldMatrix : nullptr);
}

void ResetAndBindCursor(EffectTextureFrameCursor& cursor, int32_t table, int32_t program) {
    // Clearing has to come first, or it would wipe out the new binding.
    ClearTextureFrameCursor(&cursor);
    BindTextureFrames(&cursor, table, program);
}

bool CurrentFrameRecord(const EffectTextureFrameCursor& cursor, FrameRecordView& out) {
    // Zeroed before any test, so a caller that ignores the result works with zero texels and not
    // with stale data.
    out = {};
    if (cursor.currentFrame == nullptr) return false;
    uint16_t index = 0;
    std::memcpy(&index, cursor.currentFrame + 2, 2);
    const EffectBlockEntry& records = CurrentEffectBlockTable()->slots[kEffectSlotFrameRecords];
    // The sum is 64-bit and covers the whole record: index 3 needs 96 bytes.
    if (records.data == nullptr || (uint64_t{index} + 1) * kFrameRecordBytes > records.length) return false;
    const uint8_t* r = records.data + size_t(index) * kFrameRecordBytes;
    std::memcpy(&out.clut, r, 2);
    std::memcpy(&out.texturePage, r + 2, 2);
    out.u = r[4];
    out.v = r[5];
    out.width = r[6];
    out.height = r[7];
    return true;
}

void EmitChildParticles(const EffectDefinition& d, const int32_t* position) {
    if (d.emitter == 0 || g_CurrentEffectInstance == nullptr) return;
    // The emitter byte is a row number plus one, which leaves 0 to mean no children; 1 names row
    // 0.
    const uint32_t row = d.emitter - 1u;
    if (row >= CurrentEffectBlockTable()->definitionCount) return;
    int32_t world[3] = {position[0], position[1], position[2]};
    if (CameraSpace(d)) {
        if (const EffectNodeRecord* node = ProgramNode(d.anchorNode)) {
            // Overwrites the loaded rotation and translation, so a program must finish projecting
            // its own points first. Without the node the position is used unchanged.
            Render::SetRotationMatrix(node->localMatrix);
            Render::SetTranslationFromMatrix(node->localMatrix);
            Render::LoadVertex({int16_t(position[0]), int16_t(position[1]), int16_t(position[2]), 0});
            Render::TransformVertexNoProjection();
            Render::LongVector out;
            Render::ReadTransformedLong(out);
            world[0] = out.x;
            world[1] = out.y;
            world[2] = out.z;
        }
    }
    EffectSpawnRecord spawn{};  // byte 96 cleared with the rest
    // Whole units become 20.12, so 3 turns into 12288. Shifting as unsigned keeps negative
    // positions well defined.
    for (int i = 0; i < 3; ++i) spawn.position[i] = int32_t(uint32_t(world[i]) << 12);  // 20.12
    EmitEffectParticles(g_CurrentEffectInstance, row, 0, 0, &spawn);
}

// A curve value of 128 leaves the level as it is: level 200 with value 64 gives 100.
int32_t ScaledChannel(int32_t level, uint8_t curve, int32_t frame) {
    if (curve == 0) return level;
    return level * GetFrameSequenceValue(curve, uint32_t(frame)) / 128;
}

int32_t DoubledChannel(uint32_t curve, int32_t frame) {
    if (curve == 0) return 128;
    // The cap takes effect from 128 upward: 100 gives 200, while 128 and 200 both give 255.
    return std::min(2 * GetFrameSequenceValue(curve, uint32_t(frame)), 255);
}

uint32_t BoundPluginNumber() { return g_EffectRequests[1].effectId; }

// A plug-in number beyond the array and one without a block both yield the empty block, so the
// reference is always valid.
const EffectPluginData& BoundPluginData() {
    const uint32_t plugin = BoundPluginNumber();
    const EffectPluginData* data = plugin < kEffectPluginCount ? g_EffectPluginData[plugin] : nullptr;
    return data != nullptr ? *data : kEmptyBlock;
}

void SetEffectPluginData(uint32_t plugin, const EffectPluginData* data) {
    if (plugin < kEffectPluginCount) g_EffectPluginData[plugin] = data;
}

void ReportMissingPluginTable(PluginTable table, const char* program) {
    const uint32_t plugin = BoundPluginNumber();
    const uint8_t bit = uint8_t(1u << uint32_t(table));
    // A number beyond the array has no place to be remembered, so it is logged on each call.
    if (plugin < kEffectPluginCount) {
        if ((g_MissingTableLogged[plugin] & bit) != 0) return;
        g_MissingTableLogged[plugin] |= bit;
    }
    Core::LogFormat(Core::LogLevel::Warn, "effects", "{}: plug-in {} has no {} table; the program draws nothing",
                    program, plugin, TableName(table));
}

void ResetEffectProgramsState() {
    InstallKnownBlocks();
    std::fill(std::begin(g_MissingTableLogged), std::end(g_MissingTableLogged), uint8_t{0});
}

// Needs no state record: Create succeeds without allocating anything, and the 0 from the first
// Step ends the object.
int32_t EndOnFirstStepProgram(EffectObject*, uint32_t message, uint32_t) {
    switch (message) {
        case kEffectMessageStep:
        case kEffectMessageDestroy: return 0;
        default: return 1;
    }
}

}  // namespace OV::Game
