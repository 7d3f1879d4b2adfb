/*
 * Calls the message, choice and weapon-mode instruction handlers one at a time and checks the code
 * each returns and the globals it leaves behind. SetUp loads a small script with a text table; Run
 * then writes an instruction into the script buffer at Pc() and hands that address to the handler.
 * A handler that has to wait returns kEventRetry, so the tests play the interpreter's part by
 * running the same instruction again. What carries a wait from one pass to the next lives in
 * g_EventMessages and g_MessageWindows, not in the instruction.
 */
#include "game/script/MessageOpcodes.h"

#include "ScriptTestFixture.h"
#include "game/base/ScriptFlags.h"
#include "game/field/Actors.h"
#include "game/script/ActorOpcodes.h"
#include "game/script/SceneOpcodes.h"
#include "game/ui/GameText.h"
#include "game/ui/MessageWindows.h"
#include "support/LogCapture.h"

#include <initializer_list>
#include <vector>

namespace OV::Game {
namespace {

class MessageOpcodesTest : public ScriptTest {
protected:
    // A script whose data block holds a text table of two texts, loaded as the running
    // script; instructions then run at offset 16.
    void SetUp() override {
        ScriptTest::SetUp();
        OV::Test::EventScriptBuilder b;
        b.Raw({0x10, 0x10, 0x10, 0x10});
        const int32_t data = b.Here();
        // Little-endian words counted from the start of the table: 3 words is byte 6, just behind
        // the table, and 5 words is byte 10, behind the four bytes of text 0. The third entry,
        // 0xFFFF, points 131070 bytes on, which gives the refusal test a text outside the script.
        b.Raw({3, 0, 5, 0, 0xFF, 0xFF});      // offsets of texts 0, 1 and 2, in words
        b.Raw({0x21, 0x22, 0xE7, 0xE7});      // text 0
        b.Raw({0x23, 0xE7});                  // text 1
        b.SetHeader(uint16_t(data), 0, 0);
        StartBufferEvent(b.Build());
    }
    // The list must hold at least the opcode, since its first byte is also passed to the handler
    // as the third argument.
    EventOpResult Run(EventOpcodeFunction* handler, std::initializer_list<uint8_t> instruction) {
        const std::vector<uint8_t> bytes(instruction);
        std::memcpy(Pc(), bytes.data(), bytes.size());
        return handler(Pc(), 0, bytes[0]);
    }
    uint8_t* Pc() const { return g_EventInterpreter.scriptBuffer + 16; }
};

TEST_F(MessageOpcodesTest, TextProgressWaitsUnlessNoWaitAndSkipsClearWindows0To3) {
    const std::span<const uint8_t> text = EventScriptText(1);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], 0x23);
    // The operands are window, text and the no-wait mark. The first pass starts text 0 in window
    // 2, raises that window's progress to 1 and asks to be run again.
    EXPECT_EQ(Run(&EventOpShowText, {0x00, 2, 0, 0}), kEventRetry);
    EXPECT_EQ(g_EventMessages.progress[2], 1);
    EXPECT_EQ(g_MessageWindows[2].text[0], 0x21);
    EXPECT_EQ(Run(&EventOpShowText, {0x00, 2, 0, 0}), kEventRetry) << "still typing";
    g_MessageWindows[2].typingPosition = kTypingRead;  // the reader has read it
    EXPECT_EQ(Run(&EventOpShowText, {0x00, 2, 0, 0}), kEventContinue);
    EXPECT_EQ(g_EventMessages.progress[2], 0);

    // No wait: progress stays 0, so the next show on that window starts a new text.
    EXPECT_EQ(Run(&EventOpShowText, {0x00, 5, 1, 1}), kEventContinue);
    EXPECT_EQ(g_EventMessages.progress[5], 0);
    // Text 0 replaces text 1 although window 5 was not marked as read; with progress at 1 this
    // call would have waited, as window 2 did above.
    EXPECT_EQ(Run(&EventOpShowText, {0x00, 5, 0, 1}), kEventContinue);
    EXPECT_EQ(g_MessageWindows[5].text[0], 0x21);

    for (int w = 0; w < 8; ++w) g_EventMessages.progress[w] = 1;
    ClearMessageProgressOnSkip();
    for (int w = 0; w < 8; ++w) EXPECT_EQ(g_EventMessages.progress[w], w < 4 ? 0 : 1) << w;
}

TEST_F(MessageOpcodesTest, WindowsTextsAndVariablesOutsideTheirTablesAreRefused) {
    OV::Test::LogCapture log(Core::LogLevel::Trace, "*");
    EXPECT_EQ(Run(&EventOpShowText, {0x00, 9, 0, 0}), kEventContinue);
    EXPECT_EQ(Run(&EventOpShowText, {0x00, 1, 2, 0}), kEventContinue) << "text 2 lies outside the script";
    // A refused text must leave progress at 0, or the next show on window 1 would wait for a text
    // that never started.
    EXPECT_EQ(g_EventMessages.progress[1], 0);
    EXPECT_EQ(Run(&EventOpOpenWindow, {0x00, 0xF3, 0, 0, 20, 40, 10, 2, 0xFF, 0xFF, 0}), kEventContinue);
    EXPECT_EQ(Run(&EventOpCloseWindow, {0x12, 12}), kEventContinue);
    EXPECT_EQ(Run(&EventOpWindowSpeaker, {0x5B, 0x0E, 0, 0x10}), kEventContinue);
    EXPECT_EQ(Run(&EventOpSetMessageVariable, {0x1B, uint8_t(kTextSlotCount), 5, 0}), kEventContinue);
    // Six refused calls, one error each. All of them return kEventContinue, so a bad operand lets
    // the script go on instead of stalling it.
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "event").size(), 6u) << log.All();

    // Formats: byte, signed byte, u16 and s16 from flag F and F + 1.
    SetScriptFlag(600, 0xF0);
    SetScriptFlag(601, 0x80);
    struct Case {
        uint8_t format;
        int32_t value;
    };
    // Flag 600 is 0x258, so byte 2 is 0x58 and the low bits of byte 3 hold 2; the format sits in
    // the top two bits, so format 3 gives 0xC2. Read as s16, 0x80F0 is 33008 - 65536 = -32528.
    for (const Case& c : {Case{0, 0xF0}, Case{1, -16}, Case{2, 0x80F0}, Case{3, int16_t(0x80F0)}}) {
        Run(&EventOpSetMessageVariable, {0x1B, 3, uint8_t(600 & 0xFF), uint8_t(600 >> 8 | c.format << 6)});
        EXPECT_EQ(g_TextNumberSlots[3], c.value) << int(c.format);
    }
}

TEST_F(MessageOpcodesTest, ChoiceNeverBlocksInSkipMode) {
    SetScriptFlag(kFlagChoiceResult, 7);
    g_EventInterpreter.skipState = kEventSkipping;
    EXPECT_EQ(Run(&EventOpChoice, {0x00, 0x03}), kEventContinue);
    // The earlier result must survive a skipped choice, and the toggle must stay 0 so that no
    // half-started choice is left behind.
    EXPECT_EQ(GetScriptFlag(kFlagChoiceResult), 7);
    EXPECT_EQ(g_EventMessages.choiceToggle, 0);
    g_EventInterpreter.skipState = kEventSkipNone;
    EXPECT_EQ(Run(&EventOpChoice, {0x00, 0x03}), kEventRetry);
    EXPECT_EQ(g_EventMessages.choiceToggle, 1);
    EXPECT_EQ(Run(&EventOpChoice, {0x00, 0x03}), kEventRetry) << "nothing pressed";
}

TEST_F(MessageOpcodesTest, WeaponModeSteps) {
    PlaceTestActor(0, {});
    EquipmentModel weapon{}, shield{};
    g_EquipmentModelTable[0] = &weapon;
    g_EquipmentModelTable[1] = &shield;
    // Both bits of the mask are set or cleared together in the steps below, so the checks compare
    // with 0x1800 or 0.
    const auto weaponShown = [] { return GetActorStateFlags(0) & 0x1800u; };
    SetScriptFlag(kFlagEventStance, 0);
    EXPECT_EQ(Run(&EventOpScriptWeaponMode, {0x72, 1, 0}), kEventContinue) << "not in stance: nothing";
    EXPECT_EQ(weaponShown(), 0u);
    SetScriptFlag(kFlagEventStance, 1);
    {
        OV::Test::LogCapture log(Core::LogLevel::Trace, "*");
        EXPECT_EQ(Run(&EventOpScriptWeaponMode, {0x72, 121, 0}), kEventContinue);
        EXPECT_TRUE(log.Has("Script weapon-mode table index is out of bounds"));
    }
    // No pose: the stance and the weapon's visibility at once.
    EXPECT_EQ(Run(&EventOpScriptWeaponMode, {0x72, 1, 0}), kEventContinue);
    EXPECT_EQ(weaponShown(), 0x1800u);
    EXPECT_EQ(Run(&EventOpScriptWeaponMode, {0x72, 0, 0}), kEventContinue);
    EXPECT_EQ(weaponShown(), 0u);
    // A pending pose in skip mode goes straight to the visibility step.
    g_EventMessages.weaponModePending = 1;
    g_EventInterpreter.skipState = kEventSkipping;
    EXPECT_EQ(Run(&EventOpScriptWeaponMode, {0x72, 1, 3}), kEventContinue);
    EXPECT_EQ(g_EventMessages.weaponModePending, 0);
    EXPECT_EQ(weaponShown(), 0x1800u);
}

TEST_F(MessageOpcodesTest, WeaponModeWithoutThePlayerStops) {
    SetScriptFlag(kFlagEventStance, 1);
    // No actor is placed, but the stance is on, because with the stance off the handler does
    // nothing. The death test runs its statement in a child process, so the abort does not end the
    // test run.
    EXPECT_DEATH(Run(&EventOpScriptWeaponMode, {0x72, 1, 0}),
                 "Script weapon mode requires Tavrek's battle and model state");
}

TEST_F(MessageOpcodesTest, SpeechPlacementClampsIntoTheScreen) {
    SpeechPlacement p{};
    EXPECT_EQ(PlaceSpeechWindow(100, 100, 0, 0, 10, 2, &p), 1);
    // Icon 0's anchor is 0: the corner is (x - 6 x 10 - 5, y - 13) from the point.
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 87);
    // Unclamped, the corner would be (310 - 65, 230 - 13) = (245, 217). The window is 120 by 26,
    // so it is pushed back to (192, 186), by 53 and 31. The return value is 0 when the window had
    // to be moved and 1 when it fitted.
    EXPECT_EQ(PlaceSpeechWindow(310, 230, 0, 0, 10, 2, &p), 0);
    EXPECT_EQ(p.x, 312 - 120);
    EXPECT_EQ(p.y, 212 - 26);
    EXPECT_EQ(g_EventMessages.lastClampDistance, 61) << "sqrt(53^2 + 31^2) rounded down";
}

}  // namespace
}  // namespace OV::Game
