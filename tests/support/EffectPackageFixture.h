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

// ---- Block tables for the effect programs --------------------------------------

#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectRecords.h"

#include <vector>

namespace OV::Test {

// The blocks of one effect context as the programs read them: definitions, frame
// sequences, one frame table entry showing frame record 0, and that record. Install
// points the context's block table at them.
struct EffectProgramBlocks {
    std::vector<uint8_t> definitions = std::vector<uint8_t>(4, 0);
    std::vector<std::vector<uint8_t>> sequences;
    std::vector<uint8_t> sequenceHeader = std::vector<uint8_t>(4, 0);
    uint8_t frameEntry[4] = {1, 0, 0, 0};  // count 1, record 0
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
        table = {};
        table.slots[Game::kEffectSlotDefinitions] = {definitions.data(), uint32_t(definitions.size()), 0};
        table.definitionCount = uint32_t((definitions.size() - 4) / 204);
        table.slots[Game::kEffectSlotSequences] = {sequenceHeader.data(), uint32_t(sequenceHeader.size()),
                                                   uint32_t(sequences.size())};
        for (size_t i = 0; i < sequences.size(); ++i)
            table.slots[Game::kEffectSlotFirstSequence + i] = {sequences[i].data(), uint32_t(sequences[i].size()), 0};
        for (uint32_t t = 0; t < 4; ++t) table.slots[Game::kEffectSlotFrameTable0 + t] = {frameEntry, 4, 0};
        table.slots[Game::kEffectSlotFrameTableCount].number = 4;
        table.slots[Game::kEffectSlotFrameRecords] = {frameRecord, 24, 0};
    }
};

}  // namespace OV::Test
