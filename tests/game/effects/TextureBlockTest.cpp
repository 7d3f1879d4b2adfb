// The texture block: each check's reason, what a valid block records, and the one
// table that effect 84 shares in the primary context.
#include "game/effects/TextureBlock.h"

#include "EffectTestFixture.h"
#include "core/Log.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::Test {
namespace {

using Game::kEffectSlotFrameRecords;
using Game::kEffectSlotFrameTable0;
using Game::kEffectSlotFrameTableCount;

// The payload with its u16 at `at` replaced.
Bytes With16(Bytes b, size_t at, uint32_t v) {
    // The payload is taken by value, so the caller's valid block stays unchanged and can serve for
    // the next case.
    SetU16(b, at, v);
    return b;
}

TEST(TextureBlockCheckTest, EachBrokenFieldGivesItsReason) {
    // The header is 4 bytes and 4 more per table, so two tables give 12. Each table here is one
    // 4-byte record, which puts the descriptors at 20, and two of them at 24 bytes each end the
    // block at 68.
    const Bytes valid = TextureBlockPayload({{0x00000001}, {0x00010001}}, 2);  // tables at 12 and 16, D = 20
    struct Case {
        const char* name;
        Bytes payload;
        uint32_t lengthCut;  // bytes dropped from the end
        const char* reason;  // null: valid
    };
    // A table ends where the next one starts: moving the second start from 16 to 18 makes the
    // first table 6 bytes, and moving it to 10 puts its end before its start at 12. A frame record
    // holds the first descriptor in its upper half and the count in its lower half, and their sum
    // may not pass the number of descriptors K. With K = 2, 0x00020001 reaches 3 and is refused,
    // while 0x00020000 reaches exactly 2 and passes.
    const std::vector<Case> cases = {
        {"valid", valid, 0, nullptr},
        {"three bytes", Bytes{0, 0, 4}, 0, "truncated field"},
        {"five tables", With16(valid, 0, 5), 0, "too many source tables"},
        {"descriptors inside the header", With16(valid, 2, 11), 0, "texture descriptor offset is outside the block"},
        {"descriptors past the end", With16(valid, 2, 200), 0, "texture descriptor offset is outside the block"},
        {"partial descriptor", valid, 1, "truncated texture descriptor"},
        {"table starts in the header", With16(valid, 4, 8), 0, "texture table offset is outside the block"},
        {"table ends before it starts", With16(valid, 8, 10), 0, "texture table offset is outside the block"},
        {"table of 6 bytes", With16(valid, 8, 18), 0, "truncated texture frame record"},
        {"odd table start", With16(valid, 4, 13), 0, "truncated texture frame record"},
        {"frame after the last descriptor", TextureBlockPayload({{0x00030000}}, 2), 0,
         "frame references unavailable texture descriptors"},
        {"first = K, count 1", TextureBlockPayload({{0x00020001}}, 2), 0,
         "frame references unavailable texture descriptors"},
        {"first = K, count 0", TextureBlockPayload({{0x00020000}}, 2), 0, nullptr},
        {"no tables, no descriptors", TextureBlockPayload({}, 0), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game::TextureBlockLayout layout{};
        const char* reason = Game::CheckEffectTextureBlock(c.payload.data(),
                                                           uint32_t(c.payload.size() - c.lengthCut), false, layout);
        // EXPECT_STREQ takes two null pointers as equal, so a valid block is simply a case whose
        // reason is null.
        EXPECT_STREQ(reason, c.reason);
    }
    Game::TextureBlockLayout layout{};
    EXPECT_STREQ(Game::CheckEffectTextureBlock(nullptr, 8, false, layout), "missing package or source block");
    // Read from its second byte, the array is a well-formed empty block: no tables, descriptors at
    // 4. Its address is the only thing left to refuse.
    alignas(4) uint8_t shifted[1 + 4] = {0, 0, 0, 4, 0};
    EXPECT_STREQ(Game::CheckEffectTextureBlock(shifted + 1, 4, false, layout), "unaligned texture storage");
}

class TextureBlockTest : public EffectTest {};

TEST_F(TextureBlockTest, ValidBlocksRecordTheirTablesAndDescriptors) {
    // No tables and no descriptors: count 0, tables null, descriptors right behind the header.
    Load(EffectPackageBuilder().Texture(TextureBlockPayload({}, 0)).Build());
    // The reference is taken once and serves for the second Load as well, because both loads fill
    // the same table object.
    const Game::EffectBlockTable& t = *Game::g_CurrentEffectBlockTable;
    EXPECT_EQ(t.slots[kEffectSlotFrameTableCount].number, 0u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(t.slots[kEffectSlotFrameTable0 + i].data, nullptr);
    // The first 4 bytes lead to the payload inside the package, the other 4 step over the
    // payload's header.
    EXPECT_EQ(t.slots[kEffectSlotFrameRecords].data, package_.data() + 4 + 4);

    Load(EffectPackageBuilder().Texture(TextureBlockPayload({{0x00000001, 0x00010001}, {0x00000002}}, 2)).Build());
    // After the 12-byte header the first table takes two records (12 to 20), the second takes one
    // (20 to 24), and two 24-byte descriptors follow from 24. The recorded pointers lead into the
    // package itself, so the package must outlive its use.
    uint8_t* payload = package_.data() + 4;
    EXPECT_EQ(t.slots[kEffectSlotFrameTableCount].number, 2u);
    EXPECT_EQ(t.slots[kEffectSlotFrameTable0].data, payload + 12);
    EXPECT_EQ(t.slots[kEffectSlotFrameTable0].length, 8u);
    EXPECT_EQ(t.slots[kEffectSlotFrameTable0 + 1].data, payload + 20);
    EXPECT_EQ(t.slots[kEffectSlotFrameTable0 + 1].length, 4u);
    EXPECT_EQ(t.slots[kEffectSlotFrameTable0 + 2].data, nullptr);
    EXPECT_EQ(t.slots[kEffectSlotFrameRecords].data, payload + 24);
    EXPECT_EQ(t.slots[kEffectSlotFrameRecords].length, 48u);
}

TEST_F(TextureBlockTest, Effect84SharesItsOneTableOnlyInThePrimaryContext) {
    // The id goes into request 1 only, the one that belongs to context 1. Context 0 therefore
    // loads the same package as an ordinary effect.
    Game::g_EffectRequests[1].effectId = 84;
    LogCapture log(Core::LogLevel::Debug, "*");
    const Bytes package = EffectPackageBuilder().Texture(TextureBlockPayload({{0x00000001}}, 1)).Build();
    Load(package, 1);
    const Game::EffectBlockTable& primary = Game::g_EffectBlockTables[1];
    // The package holds one table, yet the count becomes 2 and both table slots point to the same
    // records.
    EXPECT_EQ(primary.slots[kEffectSlotFrameTableCount].number, 2u);
    EXPECT_EQ(primary.slots[kEffectSlotFrameTable0 + 1].data, primary.slots[kEffectSlotFrameTable0].data);
    Load(package, 0);
    EXPECT_EQ(Game::g_EffectBlockTables[0].slots[kEffectSlotFrameTableCount].number, 1u);
    EXPECT_EQ(Game::g_EffectBlockTables[0].slots[kEffectSlotFrameTable0 + 1].data, nullptr);
    // The capture spans both loads, so exactly one message also shows that the load into context 0
    // shared nothing.
    EXPECT_EQ(log.Messages(std::nullopt, "effects.material"),
              std::vector<std::string>{"E084 material channel 1 shares authored source table 0"});
}

TEST(TextureBlockDeathTest, ARefusedBlockLogsItsReasonAndStops) {
    Bytes payload = TextureBlockPayload({}, 0);
    // The descriptor area starts at 4, right at the old end. One extra byte leaves it 1 byte long,
    // which is no whole descriptor.
    payload.push_back(0);
    EXPECT_DEATH(Game::ParseEffectTextureBlock(payload.data(), uint32_t(payload.size())),
                 "Invalid effect texture block: truncated texture descriptor");
}

}  // namespace
}  // namespace OV::Test
