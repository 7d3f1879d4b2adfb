/*
 * Walks built packages into the current block table and reads the results back through the package
 * accessors. Load fills the table's slots; sequences, curves, header keyframes and definitions are
 * then looked up by number. The cases sit on the edges: bad block lengths, numbers past a count,
 * empty sequences and the last frame of a curve.
 */
#include "EffectTestFixture.h"

#include "support/LogCapture.h"

namespace OV::Test {
namespace {

using namespace Game;

class EffectPackageTest : public EffectTest {};

TEST_F(EffectPackageTest, WalkRecordsBlocksAndSkipsUnknownTypes) {
    Load(EffectPackageBuilder()
             .Block(6, Bytes(8, 0xAA))
             .Script({kOpEnd})
             .Block(14, Bytes(4, 0xBB))
             .Block(7, Bytes(0))
             .Header({.phases = 3})
             .Build());
    const EffectBlockTable& t = *g_CurrentEffectBlockTable;
    ASSERT_NE(t.slots[kEffectSlotScript].data, nullptr);
    EXPECT_EQ(t.slots[kEffectSlotScript].length, 1u);
    EXPECT_EQ(t.slots[kEffectSlotScript].data[0], kOpEnd);
    EXPECT_EQ(EffectHeaderByte(20), 3);

    // A package of only the end block leaves every slot as it was.
    const EffectBlockTable before = t;
    // The comparison covers the table's own bytes, pointers and lengths included, not the data
    // they point to.
    Load(EffectPackageBuilder().Build());
    EXPECT_EQ(std::memcmp(&before, g_CurrentEffectBlockTable, sizeof(before)), 0);
}

TEST_F(EffectPackageTest, WalkStopsAtBadLengthsInsteadOfLoopingOrOverreading) {
    struct Case {
        const char* name;
        uint32_t header;
    };
    // The low half of the header word is the length under test. 0x40 asks for 64 bytes although
    // just 8 are appended, and a header of 0 appends nothing, so the data simply runs out.
    for (const Case c : {Case{"length 0", 0x00080000u}, Case{"length 3", 0x00080003u},
                         Case{"past the buffer", 0x00080040u}, Case{"no end block", 0}}) {
        SCOPED_TRACE(c.name);
        // The cases share the global block table, so it is reset to keep a slot filled by one case
        // from passing the next.
        ResetAllGameState();
        LogCapture log;
        Bytes package = EffectPackageBuilder().Header({.phases = 2}).Build();
        package.erase(package.end() - 4, package.end());  // drop the end block
        if (c.header != 0) {
            PutU32(package, c.header);
            PutU32(package, 0);
        }
        Load(package);
        EXPECT_EQ(EffectHeaderByte(20), 2) << "blocks before the bad one are kept";
        EXPECT_EQ(g_CurrentEffectBlockTable->slots[kEffectSlotScript].data, nullptr);
        EXPECT_EQ(log.Messages(Core::LogLevel::Error, "effects").size(), 1u);
    }
}

TEST_F(EffectPackageTest, FrameSequencesKeepAtMost32AndTheirValuesWrapByLength) {
    // Two more sequences than the 32 that are kept. Numbers start at 1, so sequences[31] is number
    // 32, the last one available.
    std::vector<Bytes> sequences(34, Bytes{7});
    sequences[0] = {10, 20, 30};
    sequences[31] = {99};
    LogCapture log;
    Load(EffectPackageBuilder().Sequences(sequences).Build());
    EXPECT_EQ(EffectSequenceCount(), 32u);
    EXPECT_EQ(GetFrameSequenceValue(0, 5), 0) << "value 0 is no sequence";
    EXPECT_EQ(GetFrameSequenceValue(1, 0), 10);
    // The frame wraps by the sequence's length: 4 modulo 3 is 1, which selects 20.
    EXPECT_EQ(GetFrameSequenceValue(1, 4), 20);
    EXPECT_EQ(GetFrameSequenceValue(32, 9), 99);
    EXPECT_EQ(GetFrameSequenceValue(33, 0), 0) << "beyond the count";
    UpdateFrameSequences(2);
    EXPECT_EQ(g_FrameSequenceValues[0], 0);
    EXPECT_EQ(g_FrameSequenceValues[1], 30);
    EXPECT_EQ(g_FrameSequenceValues[32], 99);
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "effects").size(), 1u);
}

TEST_F(EffectPackageTest, EmptySequenceGivesZero) {
    Load(EffectPackageBuilder().Sequences({Bytes{}, Bytes{5}}).Build());
    EXPECT_EQ(GetFrameSequenceValue(1, 3), 0);
    EXPECT_EQ(GetFrameSequenceValue(2, 3), 5);
}

TEST_F(EffectPackageTest, CurveSamplesFollowSegmentsToTheEndValue) {
    Load(EffectPackageBuilder().Curves({{{10, 0}, {20, 100}, {0, 50}}, {{0, 9}}}).Build());
    // Points are a duration and a value. At t=5 half of the first segment gives 50; at t=20, 10 of
    // 20 frames from 100 towards 50 give 75. The end value still counts at t=30, so the length is
    // 10 + 20 + 1 = 31 and t=31 gives -1.
    const std::pair<int32_t, int32_t> samples[] = {{0, 0}, {5, 50}, {10, 100}, {20, 75}, {30, 50}, {31, -1}};
    for (auto [t, value] : samples) EXPECT_EQ(SampleEffectCurve(0, t), value) << "t=" << t;
    EXPECT_EQ(GetEffectCurveLength(0), 31);
    EXPECT_EQ(SampleEffectCurve(1, 0), 9) << "a curve whose first duration is 0";
    EXPECT_EQ(SampleEffectCurve(1, 1), -1);
    EXPECT_EQ(GetEffectCurveLength(1), 1);
    EXPECT_EQ(SampleEffectCurve(2, 0), 0) << "curve number not below the count";
    EXPECT_EQ(GetEffectCurveLength(2), 0);
}

TEST_F(EffectPackageTest, EmissionKeyframesLerpTheHeaderPairsBySequence) {
    EffectHeaderSpec header{.pairs = {0, 128, 100, -28, 0, 0, 10, 20}, .vectorSequence = 1, .scalarSequence = 2};
    Load(EffectPackageBuilder().Sequences({Bytes{64}, Bytes{128}}).Header(header).Build());
    // EvaluateEmissionKeyframes takes no frame number, so the sequence values must be brought to
    // the frame first.
    UpdateFrameSequences(0);
    EvaluateEmissionKeyframes();
    // A sequence value of 128 is the full way from the first to the second number of a pair. With
    // 64, 0 to 128 gives 64 and 100 to -28 gives 36; the scalar uses 128 and reaches 20.
    EXPECT_EQ(g_EmissionVector[0], 64);
    EXPECT_EQ(g_EmissionVector[1], 36);
    EXPECT_EQ(g_EmissionVector[2], 0);
    EXPECT_EQ(g_EmissionScalar, 20);
}

TEST_F(EffectPackageTest, DefinitionsAreBoundedByTheirBlock) {
    EffectDefinition d{};
    d.anchorNode = 7;
    Load(EffectPackageBuilder().Definitions({d, d}).Build());
    EXPECT_EQ(g_CurrentEffectBlockTable->definitionCount, 2u);
    EffectDefinition out{};
    EXPECT_TRUE(ReadEffectDefinition(1, out));
    EXPECT_EQ(out.anchorNode, 7);
    EXPECT_FALSE(ReadEffectDefinition(2, out));
    EXPECT_EQ(EffectDefinitionBytes(2), nullptr);
}

}  // namespace
}  // namespace OV::Test
