/*
 * Checks what script flag writes and interpreter steps leave in the log, in places down to the
 * exact text. The flag and script tests open a LogCapture on named channels, act, and read the
 * messages back as parsed JSON or raw strings. Scripts are started before their capture opens, so
 * the first record belongs to the first instruction. The last test needs no game state and checks
 * only the names given to instruction results.
 */
#include "ScriptTestFixture.h"

#include "game/base/ScriptFlags.h"
#include "game/script/EventDiagnostics.h"
#include "support/LogCapture.h"

#include <nlohmann/json.hpp>

namespace OV::Game {
namespace {

using Json = nlohmann::json;

// Messages come back in the order they were logged. One that is not valid JSON makes the parse
// throw, which fails the test.
std::vector<Json> Records(const OV::Test::LogCapture& log, std::string_view channel) {
    std::vector<Json> out;
    for (const std::string& m : log.Messages(Core::LogLevel::Debug, channel)) out.push_back(Json::parse(m));
    return out;
}

class ScriptFlagsTest : public ScriptTest {};

TEST_F(ScriptFlagsTest, EveryWriteIsReportedAndIndexesOutsideTheArrayAreRefused) {
    OV::Test::LogCapture log(Core::LogLevel::Debug, "state-flag,event");
    // 300 - 256 = 44, so the record's "after" holds the stored byte and not the argument.
    SetScriptFlag(1087, 300);  // stored as a byte
    SetScriptFlag(1087, 44);
    SetScriptFlag(1087, 44);
    EXPECT_EQ(GetScriptFlag(1087), 44);
    const std::vector<Json> records = Records(log, "state-flag");
    ASSERT_EQ(records.size(), 3u);
    // Compared as raw text because parsing would hide the order of the keys.
    EXPECT_EQ(log.Messages(Core::LogLevel::Debug, "state-flag")[2],
              R"({"after":44,"before":44,"changed":false,"flag":1087})");
    EXPECT_EQ(records[0]["after"], 44);
    EXPECT_EQ(records[1]["before"], 44);
    EXPECT_EQ(records[1]["changed"], false);

    // 1087 is the last valid index, so 1088 is the first one past the end.
    for (int32_t index : {-1, 1088, 40000}) {
        log.Clear();
        SetScriptFlag(index, 1);
        EXPECT_EQ(GetScriptFlag(index), 0);
        EXPECT_TRUE(Records(log, "state-flag").empty()) << index;
        // One error comes from the refused write and one from the refused read, which still
        // returns 0.
        EXPECT_EQ(log.Messages(Core::LogLevel::Error, "event").size(), 2u) << index;
    }
    for (uint8_t b : g_ScriptFlags.bytes) EXPECT_LE(b, 44);
}

TEST_F(ScriptFlagsTest, ClearLocalFlagsClearsTheZoneFlagsInOrderOnlyWhenNotKept) {
    // Four flags on either side of 64-127 are filled too, so a clear that runs past either end
    // shows.
    for (int32_t i = 60; i < 132; ++i) g_ScriptFlags.bytes[i] = 7;
    OV::Test::LogCapture log(Core::LogLevel::Debug, "state-flag");
    ClearLocalScriptFlags(1);
    EXPECT_EQ(GetScriptFlag(64), 7);
    EXPECT_TRUE(log.Lines().empty());
    ClearLocalScriptFlags(0);
    for (int32_t i = 60; i < 132; ++i) EXPECT_EQ(GetScriptFlag(i), i >= 64 && i < 128 ? 0 : 7) << i;
    const std::vector<Json> records = Records(log, "state-flag");
    // One record for each cleared flag, 64 to 127 in ascending order.
    ASSERT_EQ(records.size(), 64u);
    EXPECT_EQ(records.front()["flag"], 64);
    EXPECT_EQ(records.back()["flag"], 127);
    EXPECT_EQ(records.back()["before"], 7);
}

TEST_F(ScriptFlagsTest, CommandAndResultRecordsDescribeEachInstruction) {
    OV::Test::EventScriptBuilder b;
    b.Op(0x42, {3, 0});  // jump over the next instruction
    b.Op(kProbe, {1});
    b.Op(kProbe, {1});
    StartBufferEvent(b.Build(), 12);
    {
        OV::Test::LogCapture log(Core::LogLevel::Debug, "event-command,event-result");
        StepEventScripts();
        const std::vector<std::string> commands = log.Messages(Core::LogLevel::Debug, "event-command");
        const std::vector<Json> results = Records(log, "event-result");
        // The branch and the probe it lands on; the probe's result 1 is a wait, which ends this
        // step.
        ASSERT_EQ(commands.size(), 2u);
        ASSERT_EQ(results.size(), 2u);
        const Json first = Json::parse(commands[0]);
        // The buffer's address differs between runs, so the expected text is built from it. The
        // first instruction sits at offset 16, after the header.
        const auto base = reinterpret_cast<uintptr_t>(g_EventInterpreter.scriptBuffer);
        const std::string expected = fmt::format(
            R"({{"command":1,"encoded_size":3,"event":12,"opcode":66,"operands":[3,0],"pc":{},"script_base":{},)"
            R"("script_offset":16,"skip_state":0,"source":1,"thread":0}})",
            base + 16, base);
        EXPECT_EQ(commands[0], expected);
        // A branch's result is the address it goes to: 16 + 3 = 19.
        EXPECT_EQ(results[0], Json::parse(fmt::format(R"({{"command":1,"flow":"branch","result":{}}})", base + 19)));
        EXPECT_EQ(results[1], Json::parse(R"({"command":2,"flow":"wait","result":1})"));
        EXPECT_EQ(Json::parse(commands[1])["script_offset"], 19);
    }
    {
        // With the command channel off no numbers are taken and no results written.
        OV::Test::LogCapture log(Core::LogLevel::Debug, "event-result");
        StepEventScripts();
        EXPECT_TRUE(log.Lines().empty());
    }
    OV::Test::LogCapture log(Core::LogLevel::Debug, "event-command,event-result,diagnostics");
    StepEventScripts();
    // Numbering goes on at 3 after the first step's two commands, since the step with the channel
    // off used none.
    EXPECT_EQ(Records(log, "event-command")[0]["command"], 3);

    log.Clear();
    // Only EXPECTs may stand between here and the reset below: a failing ASSERT would leave the
    // test before the fault is switched off.
    SetEventDiagnosticFault(true);
    StepEventScripts();
    SetScriptFlag(3, 1);
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "diagnostics"),
              std::vector<std::string>{"Scene command diagnostic serialization failed"});
    EXPECT_TRUE(Records(log, "event-result").empty()) << "a failed command record takes no number";
    SetEventDiagnosticFault(false);
}

TEST_F(ScriptFlagsTest, StepAndBranchLinesShowTheOperandsTheInstructionHas) {
    OV::Test::EventScriptBuilder b;
    // The distance counts from the branch's own opcode: 16 + 5 = 21, past the two bytes of 0xF4 at
    // 19.
    b.Op(0x42, {5, 0});  // over the next instruction
    b.Op(0xF4, {0x82});
    b.Op(0x49, {7, 9});
    b.Op(0x50, {1, 2, 3});
    b.Op(kProbe, {1});
    StartBufferEvent(b.Build(), 5);
    OV::Test::LogCapture log(Core::LogLevel::Debug, "event-step,event");
    StepEventScripts();
    const std::vector<std::string> steps = log.Messages(Core::LogLevel::Debug, "event-step");
    ASSERT_EQ(steps.size(), 4u);
    const uint8_t* base = g_EventInterpreter.scriptBuffer;
    const auto pc = [&](int offset) { return fmt::format("{}", fmt::ptr(base + offset)); };
    // args has three places whatever the instruction's length, and unused ones read 00. The byte
    // after this branch is 0xF4, so the 00 shows that the next instruction is not read as an
    // operand.
    EXPECT_EQ(steps[0], fmt::format("event=5 thread=0 op=42 result={} args=05,00,00 pc={}",
                                    reinterpret_cast<uintptr_t>(base + 21), pc(16)));
    EXPECT_EQ(steps[1], "event=5 thread=0 op=49 result=0 args=07,09,00 pc=" + pc(21));
    EXPECT_EQ(steps[2], "event=5 thread=0 op=50 result=0 args=01,02,03 pc=" + pc(24));
    EXPECT_EQ(steps[3], "event=5 thread=0 op=A0 result=1 args=01,00,00 pc=" + pc(28));
    EXPECT_EQ(log.Messages(Core::LogLevel::Debug, "event"),
              std::vector<std::string>{fmt::format("thread=0 branch={} -> {} skip=0", pc(16), pc(21))});
}

TEST(EventDiagnosticsTest, FlowNames) {
    // 0 to 4 are fixed codes; the larger values tried here, 5 and an address-sized one, are named
    // as branches.
    const std::pair<uint64_t, const char*> names[] = {{0, "advance"},       {1, "wait"},
                                                      {2, "return_to_vm"},  {3, "thread_finished"},
                                                      {4, "advance_yield"}, {5, "branch"},
                                                      {0x7FFF0000, "branch"}};
    for (auto [result, name] : names) EXPECT_STREQ(EventResultFlowName(result), name);
}

}  // namespace
}  // namespace OV::Game
