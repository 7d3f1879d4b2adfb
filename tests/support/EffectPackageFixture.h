#pragma once
// The smallest effect package the extractor converts: one block holding a QUAV stream
// of 2,048 bytes of ADPCM in one channel, then the end block.

#include <cstdint>
#include <cstring>
#include <string>

namespace OV::Test {

inline std::string OneStreamEffectPackage() {
    std::string stream(64 + 2048, '\0');
    std::memcpy(stream.data(), "QUAV", 4);
    stream[17] = 0x08;  // 2,048 bytes of ADPCM in one channel
    stream[29] = 0x10;  // pitch 4,096
    std::string package;
    const uint16_t size = static_cast<uint16_t>(stream.size() + 4);
    package += static_cast<char>(size & 0xFF);
    package += static_cast<char>(size >> 8);
    package += std::string("\x0D\x00", 2) + stream + std::string("\x04\x00\x00\x00", 4);
    return package;
}

}  // namespace OV::Test

// ---------------------------------------------------------------------------
// The shared effect-package builder: typed blocks in package order, then the end
// block. Offsets inside a block count from its payload, as the runtime reads them.

#include "game/effects/EffectRecords.h"
#include "game/effects/EffectScript.h"

#include <array>
#include <utility>
#include <vector>

namespace OV::Test {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(Bytes& b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}
inline void SetU16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// One timeline track: its kind, its items' bytes laid end to end and their count.
struct TimelineTrackSpec {
    uint8_t kind;
    uint8_t count;
    Bytes items;
};
using TimelineSpec = std::vector<TimelineTrackSpec>;

// The effect header (type 9) fields the runtime reads.
struct EffectHeaderSpec {
    int16_t pairs[8] = {};  // three (from, to) emission pairs, then the scalar pair
    uint8_t vectorSequence = 0;  // byte 18
    uint8_t scalarSequence = 0;  // byte 19
    uint8_t phases = 0;  // byte 20
    uint8_t nodes = 0;  // byte 21
    uint8_t timelineRemap[4] = {};  // bytes 22-25
};

// A texture block payload (type 1): the frame tables of u32 entries (count | first
// << 16) laid one after another behind the header, then `descriptors` 24-byte
// texture descriptors (their bytes from `fill`).
inline Bytes TextureBlockPayload(const std::vector<std::vector<uint32_t>>& tables, uint32_t descriptors,
                                 uint8_t fill = 0) {
    Bytes p;
    PutU16(p, static_cast<uint32_t>(tables.size()));
    PutU16(p, 0);
    uint32_t at = 4 + 4 * static_cast<uint32_t>(tables.size());
    for (const auto& t : tables) {
        PutU32(p, at);
        at += 4 * static_cast<uint32_t>(t.size());
    }
    for (const auto& t : tables)
        for (uint32_t entry : t) PutU32(p, entry);
    SetU16(p, 2, static_cast<uint32_t>(p.size()));
    p.resize(p.size() + 24 * size_t(descriptors), fill);
    return p;
}

class EffectPackageBuilder {
public:
    EffectPackageBuilder& Block(uint16_t type, const Bytes& payload) {
        PutU16(bytes_, static_cast<uint32_t>(payload.size() + 4));
        PutU16(bytes_, type);
        bytes_.insert(bytes_.end(), payload.begin(), payload.end());
        return *this;
    }
    EffectPackageBuilder& Header(const EffectHeaderSpec& h) {
        Bytes p;
        for (int16_t v : h.pairs) PutU16(p, static_cast<uint16_t>(v));
        p.push_back(0);
        p.push_back(0);
        p.push_back(h.vectorSequence);
        p.push_back(h.scalarSequence);
        p.push_back(h.phases);
        p.push_back(h.nodes);
        p.insert(p.end(), h.timelineRemap, h.timelineRemap + 4);
        p.resize(28, 0);
        return Block(9, p);
    }
    EffectPackageBuilder& Script(const Bytes& code) { return Block(8, code); }
    EffectPackageBuilder& Texture(const Bytes& payload) { return Block(1, payload); }
    EffectPackageBuilder& Sequences(const std::vector<Bytes>& sequences) {
        Bytes p;
        PutU16(p, static_cast<uint32_t>(sequences.size()));
        PutU16(p, static_cast<uint32_t>(4 + sequences.size()));
        for (const Bytes& s : sequences) p.push_back(static_cast<uint8_t>(s.size()));
        for (const Bytes& s : sequences) p.insert(p.end(), s.begin(), s.end());
        return Block(4, p);
    }
    // Curves of (duration, value) pairs; a pair with duration 0 ends one.
    EffectPackageBuilder& Curves(const std::vector<std::vector<std::pair<uint8_t, uint8_t>>>& curves) {
        Bytes p;
        PutU32(p, static_cast<uint32_t>(curves.size()));
        const size_t table = p.size();
        for (size_t i = 0; i < curves.size(); ++i) PutU16(p, 0);
        for (size_t i = 0; i < curves.size(); ++i) {
            SetU16(p, table + 2 * i, static_cast<uint32_t>(p.size()));
            p.push_back(1);  // header length: the byte itself
            for (auto [duration, value] : curves[i]) {
                p.push_back(duration);
                p.push_back(value);
            }
        }
        return Block(11, p);
    }
    EffectPackageBuilder& Definitions(const std::vector<Game::EffectDefinition>& rows) {
        Bytes p;
        PutU32(p, static_cast<uint32_t>(rows.size()));
        for (const Game::EffectDefinition& d : rows) {
            const auto* b = reinterpret_cast<const uint8_t*>(&d);
            p.insert(p.end(), b, b + sizeof(d));
        }
        return Block(5, p);
    }
    EffectPackageBuilder& Nodes(const std::vector<Game::EffectNodeDefinition>& rows) {
        Bytes p;
        for (const Game::EffectNodeDefinition& d : rows) {
            const auto* b = reinterpret_cast<const uint8_t*>(&d);
            p.insert(p.end(), b, b + sizeof(d));
        }
        return Block(10, p);
    }
    // Records of the node shape table (type 2), each a run of u32 frame words.
    EffectPackageBuilder& Shapes(const std::vector<std::vector<uint32_t>>& records) {
        Bytes p;
        PutU32(p, static_cast<uint32_t>(records.size()));
        const size_t table = p.size();
        for (size_t i = 0; i < records.size(); ++i) PutU16(p, 0);
        for (size_t i = 0; i < records.size(); ++i) {
            SetU16(p, table + 2 * i, static_cast<uint32_t>(p.size()));
            for (uint32_t w : records[i]) PutU32(p, w);
        }
        return Block(2, p);
    }
    EffectPackageBuilder& Timelines(const std::vector<TimelineSpec>& timelines) {
        Bytes p;
        PutU32(p, static_cast<uint32_t>(timelines.size()));
        const size_t table = p.size();
        for (size_t i = 0; i < timelines.size(); ++i) PutU16(p, 0);
        std::vector<std::vector<size_t>> itemFields(timelines.size());
        for (size_t k = 0; k < timelines.size(); ++k) {
            SetU16(p, table + 2 * k, static_cast<uint32_t>(p.size()));
            PutU32(p, static_cast<uint32_t>(timelines[k].size()));
            for (const TimelineTrackSpec& t : timelines[k]) {
                PutU16(p, t.kind | (t.count << 8));
                itemFields[k].push_back(p.size());
                PutU16(p, 0);
            }
        }
        for (size_t k = 0; k < timelines.size(); ++k) {
            for (size_t j = 0; j < timelines[k].size(); ++j) {
                SetU16(p, itemFields[k][j], static_cast<uint32_t>(p.size()));
                p.insert(p.end(), timelines[k][j].items.begin(), timelines[k][j].items.end());
            }
        }
        return Block(3, p);
    }
    Bytes Build() const {
        Bytes out = bytes_;
        PutU32(out, 0);
        return out;
    }

private:
    Bytes bytes_;
};

// The opcode numbering the test scripts use, installed into the handler table
// (the game's own numbering comes with the battle module).
enum TestEffectOp : uint8_t {
    kOpEnd, kOpNop, kOpJump, kOpJumpAndWait, kOpReturnOperand, kOpSetGlobalRegister, kOpSetRegister,
    kOpJumpIfRegister, kOpJumpIfNodeCount, kOpJumpIfNoObjects, kOpJumpIfNoVariant, kOpJumpIfTimelinesIdle,
    kOpCreateObject, kOpStepObjects, kOpSpawnChild, kOpStartTimeline, kOpStartTimelineByRegister,
    kOpTimelineCommand, kOpFreeTimeline, kOpEmitParticles, kOpEvaluateEmission, kOpFlagSourceActor,
    kOpClearVariant, kOpSetVariantColour, kOpSetDefinitionColours, kOpSetColoursByTarget, kOpSetFiveColours,
    kOpDecrementParent, kOpSetNodeLift, kOpNodeStep, kOpNodeDraw, kOpStepParticles, kTestEffectOpCount
};

// The handler of each test opcode, in the numbering above.
inline const std::array<Game::EffectScriptHandler, kTestEffectOpCount>& TestEffectOpcodeHandlers() {
    using namespace Game;
    static const std::array<EffectScriptHandler, kTestEffectOpCount> handlers = {
        ScriptEnd, ScriptNop, ScriptJump, ScriptJumpAndWait, ScriptReturnOperand, ScriptSetGlobalRegister,
        ScriptSetRegister, ScriptJumpIfRegister, ScriptJumpIfNodeCount, ScriptJumpIfNoObjects,
        ScriptJumpIfNoVariant, ScriptJumpIfTimelinesIdle, ScriptCreateObject, StepInstanceEffectObjects,
        ScriptSpawnChild, ScriptStartTimeline, ScriptStartTimelineByRegister, ScriptTimelineCommand,
        ScriptFreeTimeline, ScriptEmitParticles, ScriptEvaluateEmission, ScriptFlagSourceActor, ScriptClearVariant,
        ScriptSetVariantColour, ScriptSetDefinitionColourSequences, ScriptSetColourSequencesByTarget,
        ScriptSetFiveColourSequencesByTarget, ScriptDecrementParentCount, ScriptSetNodeLift, ScriptNodeStep,
        ScriptNodeDraw, ScriptStepParticles};
    return handlers;
}

inline void InstallTestEffectOpcodes() {
    using namespace Game;
    const auto& handlers = TestEffectOpcodeHandlers();
    for (uint32_t i = 0; i < kEffectOpcodeSlots; ++i) g_EffectOpcodeTable[i] = i < kTestEffectOpCount ? handlers[i] : nullptr;
}

// A script's jump table: entry k (3 bytes) jumps to target k.
inline Bytes JumpTable(const std::vector<uint16_t>& targets) {
    Bytes b;
    for (uint16_t t : targets) {
        b.push_back(kOpJump);
        PutU16(b, t);
    }
    return b;
}

}  // namespace OV::Test

// ---- Block tables for the effect programs --------------------------------------

#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace OV::Test {

// The blocks of one effect context as the programs read them: definitions, frame
// sequences, a frame program (shape record 0: show entry 0, then hold) in every
// frame table, the entry naming frame record 0, and that record. Install points the
// context's block table at them.
struct EffectProgramBlocks {
    std::vector<uint8_t> definitions = std::vector<uint8_t>(4, 0);
    std::vector<std::vector<uint8_t>> sequences;
    std::vector<uint8_t> sequenceHeader = std::vector<uint8_t>(4, 0);
    uint8_t frameEntry[4] = {1, 0, 0, 0};  // count 1, record 0
    // Type-2 payload: count 1, record 0 at offset 8: a show-frame word, then hold.
    uint8_t shapes[16] = {1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30};
    uint8_t frameRecord[24] = {};

    // A zeroed definition; its bytes are filled through the returned record.
    Game::EffectDefinition& AddDefinition() {
        definitions.resize(definitions.size() + sizeof(Game::EffectDefinition), 0);
        return *reinterpret_cast<Game::EffectDefinition*>(definitions.data() + definitions.size() -
                                                           sizeof(Game::EffectDefinition));
    }
    Game::EffectDefinition& Definition(size_t i) {
        return *reinterpret_cast<Game::EffectDefinition*>(definitions.data() + 4 + 204 * i);
    }
    // Sequence n (numbered from 1, as the programs name curves).
    uint32_t AddSequence(std::vector<uint8_t> bytes) {
        sequences.push_back(std::move(bytes));
        return uint32_t(sequences.size());
    }
    void SetFrame(uint16_t clut, uint16_t page, uint8_t u, uint8_t v, uint8_t w, uint8_t h) {
        std::memcpy(frameRecord, &clut, 2);
        std::memcpy(frameRecord + 2, &page, 2);
        frameRecord[4] = u;
        frameRecord[5] = v;
        frameRecord[6] = w;
        frameRecord[7] = h;
    }
    void Install(Game::EffectBlockTable& table) {
        Game::EffectRequest* request = table.request;  // the context keeps its request
        table = {};
        table.request = request;
        table.slots[Game::kEffectSlotDefinitions] = {definitions.data(), uint32_t(definitions.size()), 0};
        table.definitionCount = uint32_t((definitions.size() - 4) / 204);
        table.slots[Game::kEffectSlotSequences] = {sequenceHeader.data(), uint32_t(sequenceHeader.size()),
                                                   uint32_t(std::min<size_t>(sequences.size(), Game::kFrameSequenceLimit))};
        for (size_t i = 0; i < sequences.size() && i < Game::kFrameSequenceLimit; ++i)
            table.slots[Game::kEffectSlotFirstSequence + i] = {sequences[i].data(), uint32_t(sequences[i].size()), 0};
        for (uint32_t t = 0; t < 4; ++t) table.slots[Game::kEffectSlotFrameTable0 + t] = {frameEntry, 4, 0};
        table.slots[Game::kEffectSlotFrameTableCount].number = 4;
        table.slots[Game::kEffectSlotFrameRecords] = {frameRecord, 24, 0};
        table.slots[Game::kEffectSlotShapes] = {shapes, sizeof shapes, 0};
        table.slots[Game::kEffectSlotShapeCount].number = 1;
    }
};

}  // namespace OV::Test

// ---- Texture blocks of a whole package ------------------------------------------

#include "game/effects/TextureBlock.h"

namespace OV::Test {

// False when a texture block of the package would be refused (the walk would stop
// the game there), or, with `required`, when it has none (drawing particles needs
// one); the walk's own framing rules decide where blocks lie.
inline bool PackageTextureBlocksPass(const uint8_t* package, size_t bytes, bool required = false) {
    bool found = false;
    size_t at = 0;
    while (bytes - at >= 4) {
        const uint32_t length = uint32_t(package[at]) | uint32_t(package[at + 1]) << 8;
        const uint32_t type = uint32_t(package[at + 2]) | uint32_t(package[at + 3]) << 8;
        if (type == 0 || length < 4 || length > bytes - at) break;
        if (type == 1) {
            // The block must pass both as a shared-table block and as a plain one: which rule the
            // game applies depends on the context and effect that read it.
            Game::TextureBlockLayout layout{};
            if (Game::CheckEffectTextureBlock(package + at + 4, length - 4, true, layout) != nullptr) return false;
            if (Game::CheckEffectTextureBlock(package + at + 4, length - 4, false, layout) != nullptr) return false;
            found = true;
        }
        at += length;
    }
    return found || !required;
}

}  // namespace OV::Test

// ---------------------------------------------------------------------------
// Scanline-wave picture files: grids of tile entries, the palette block and the
// pixel rows, as little-endian words. Colour c of the palette block is 0x1000 + c,
// and pixel halfword k of the rows is k & 0x7FFF, so uploads can be checked by value.

namespace OV::Test {

struct WaveGrid {
    uint8_t width = 1, height = 1;
    uint16_t kind = 0;  // 0 4-bit, 1 8-bit working palette, 2 8-bit own palette
    std::vector<uint16_t> tiles;  // width x height entries; empty: 1, 2, 3, ...
};

struct WavePicture {
    std::vector<WaveGrid> grids{WaveGrid{}};
    uint8_t rows = 1;          // tile rows of 15 lines
    uint8_t pixelOffset = 0;   // 32-byte units from the palette block; 0: just after the colours
    int32_t furtherGrids = -1;  // word 3 of grid 0; -1: grids.size() - 1

    Bytes Build() const {
        bool own = false;
        for (const WaveGrid& grid : grids) own |= grid.kind == 2;
        const size_t colours = 64 + 256 + (own ? 256 : 0);
        const size_t unit = pixelOffset != 0 ? pixelOffset : colours / 16;
        std::vector<uint16_t> words;
        for (size_t g = 0; g < grids.size(); ++g) {
            const WaveGrid& grid = grids[g];
            words.push_back(uint16_t(grid.width | grid.height << 8));
            words.push_back(uint16_t(rows | unit << 8));
            words.push_back(grid.kind);
            words.push_back(g == 0 ? uint16_t(furtherGrids >= 0 ? furtherGrids : int32_t(grids.size()) - 1) : 0);
            const size_t tiles = size_t(grid.width) * grid.height;
            for (size_t t = 0; t < tiles; ++t) words.push_back(t < grid.tiles.size() ? grid.tiles[t] : uint16_t(t + 1));
        }
        if (words.size() % 2 != 0) words.push_back(0);
        const size_t palette = words.size();
        for (size_t c = 0; c < colours; ++c) words.push_back(uint16_t(0x1000 + c));
        words.resize(palette + unit * 16, 0);
        const size_t pixels = size_t(rows) * 15 * 64;
        for (size_t k = 0; k < pixels; ++k) words.push_back(uint16_t(k & 0x7FFF));
        Bytes out;
        for (uint16_t w : words) PutU16(out, w);
        return out;
    }
};

}  // namespace OV::Test
