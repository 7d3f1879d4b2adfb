/*
 * Runs small byte scripts through RunEffectInstanceScript and checks its answer, 1 to go on next
 * frame and 0 when finished, with the changes left in the instance, its parent or the definitions.
 * Run loads the script as a package and makes an instance on it. Scripts that are malformed must
 * end the instance with one logged error.
 */
#include "game/effects/EffectScript.h"

#include "EffectTestFixture.h"
#include "support/LogCapture.h"

namespace OV::Test {
namespace {

using namespace Game;

uint32_t g_CreatedWith = 0;
int32_t CountingProgram(EffectObject*, uint32_t message, uint32_t argument) {
    if (message == kEffectMessageCreate) g_CreatedWith = argument;
    return message == kEffectMessageStep ? 1 : 0;
}

class EffectScriptTest : public EffectTest {
protected:
    // Load has to come first, since Instance takes the script's address and length from the
    // current block table.
    EffectInstance* Run(const Bytes& script) {
        Load(EffectPackageBuilder().Script(script).Build());
        return Instance();
    }
};

TEST_F(EffectScriptTest, EndFinishesInTheFirstFrame) {
    EffectInstance* instance = Run({kOpEnd});
    EXPECT_EQ(RunEffectInstanceScript(instance), 0);
}

TEST_F(EffectScriptTest, RegistersJumpsAndWaits) {
    // 0: set r2 = 5; 3: if r2 == 5 (zero byte 1: never) -> 20; 9: if r2 == 5 -> 15;
    // 15: jump-and-wait -> 18; 18: nop; 19: end; 20: end
    const Bytes script = {kOpSetRegister, 2, 5, kOpJumpIfRegister, 2, 5, 1, 20, 0, kOpJumpIfRegister, 2, 5, 0, 15, 0,
                          kOpJumpAndWait, 18, 0, kOpNop, kOpEnd, kOpEnd};
    EffectInstance* instance = Run(script);
    EXPECT_EQ(RunEffectInstanceScript(instance), 1);
    EXPECT_EQ(instance->registers[2], 5);
    EXPECT_EQ(instance->cursor, 18) << "waits after the jump";
    // The second run passes the nop at 18 and ends at 19. A cursor of 20 is the byte after that
    // end, so the end at 20 was not the one reached.
    EXPECT_EQ(RunEffectInstanceScript(instance), 0);
    EXPECT_EQ(instance->cursor, 20);
}

TEST_F(EffectScriptTest, CreateObjectTakesTheSpawnArgumentOverTheScriptBytes) {
    g_BuiltinEffectPrograms[1] = CountingProgram;
    const Bytes script = {kOpCreateObject, 1, 0x11, 0x22, 0x33, 0x44, kOpEnd};
    EffectInstance* instance = Run(script);
    RunEffectInstanceScript(instance);
    // The four script bytes are read lowest first. Once the instance has a spawn argument of
    // 0x0305, that value is passed instead.
    EXPECT_EQ(g_CreatedWith, 0x44332211u);
    instance = Instance();
    instance->spawnArgument = 0x0305;
    RunEffectInstanceScript(instance);
    EXPECT_EQ(g_CreatedWith, 0x0305u);
}

TEST_F(EffectScriptTest, BadScriptsEndTheInstance) {
    struct Case {
        const char* name;
        Bytes script;
    };
    // Among the edges here, registers run from 0 to 3, a jump to 9 leaves a 3-byte block, and the
    // nop loop has valid opcodes but must still be cut off.
    const Case cases[] = {
        {"opcode above 48", {49}},
        {"opcode with no handler", {40}},
        {"operand past the block", {kOpJump, 1}},
        {"jump past the block", {kOpJump, 9, 0}},
        {"register above 3", {kOpSetRegister, 4, 1}},
        {"built-in program above 1", {kOpCreateObject, 2, 0, 0, 0, 0}},
        {"a loop that never waits", {kOpNop, kOpJump, 0, 0}},
        {"cursor runs off the end", {kOpNop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EffectInstance* instance = Run(c.script);
        EXPECT_EQ(RunEffectInstanceScript(instance), 0);
        EXPECT_EQ(log.Messages(Core::LogLevel::Error, "effects").size(), 1u) << log.All();
    }
}

TEST_F(EffectScriptTest, ColourSequenceOpcodePacksThreeSixBitNumbers) {
    EffectDefinition d{};
    Load(EffectPackageBuilder().Definitions({d, d}).Script({kOpSetDefinitionColours, 0x41, 0x23, 0x45, kOpEnd}).Build());
    RunEffectInstanceScript(Instance());
    const uint8_t* bytes = EffectDefinitionBytes(1);
    // The operand is 24 bits, lowest byte first. The low six bits of 0x41 select definition 1; the
    // next three groups of six give 13, 18 and 17.
    EXPECT_EQ(bytes[196], ((0x23 << 2) & 63) | (0x41 >> 6));
    EXPECT_EQ(bytes[197], ((0x45 << 4) & 63) | (0x23 >> 4));
    EXPECT_EQ(bytes[198], 0x45 >> 2);
}

TEST_F(EffectScriptTest, ChildCounterAndNodeLift) {
    EffectHeaderSpec header{.nodes = 2};
    Load(EffectPackageBuilder().Header(header).Script({kOpDecrementParent, kOpSetNodeLift, kOpEnd}).Build());
    EffectInstance* parent = Instance();
    // The kind sits in the low three bits and the child count above them, so this is kind 2 with
    // one child. Taking one child away lowers the value by 8 and leaves the kind alone.
    parent->kindAndCount = 2 | (1 << 3);
    EffectInstance* child = Instance();
    child->parent = parent;
    child->kindAndCount = 2;
    child->effectId = 7;
    RunEffectInstanceScript(child);
    EXPECT_EQ(EffectInstanceChildCount(*parent), 0);
    EXPECT_EQ(EffectInstanceKind(*parent), 2);
    EXPECT_EQ(child->nodeRecords[0].lift, -128);
    EXPECT_EQ(child->nodeRecords[1].lift, -128);
    // The header declares two nodes, so the lift stops before record 2.
    EXPECT_EQ(child->nodeRecords[2].lift, 0);
}

}  // namespace
}  // namespace OV::Test
