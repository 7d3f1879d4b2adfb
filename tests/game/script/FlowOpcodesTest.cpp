/*
 * Calls the handlers of the flow instructions one at a time and checks their result codes and what
 * they change in the flags, counters, threads, timers and pending reads. An instruction is written
 * into the script buffer at offset 16 and dispatched from there, so no interpreter step, file
 * service or window step runs in between. The position does not move on and state carries over
 * from one call to the next, which is how a test plays a wait or a loop over several frames. Where
 * a handler waits for work done elsewhere, such as a finished read or a closed window, the test
 * sets that state by hand.
 */
#include "ScriptTestFixture.h"

#include "game/base/ActionTable.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ScriptTimerRecord.h"
#include "game/base/TestSeams.h"
#include "game/combat/BattleModes.h"
#include "game/effects/ScanlineWave.h"
#include "game/effects/ScreenEffect.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/MeshMotions.h"
#include "game/field/ModelLoader.h"
#include "game/field/RoomExits.h"
#include "game/menu/MenuDrive.h"
#include "game/screens/BattleHud.h"
#include "game/script/FlowOpcodes.h"
#include "game/ui/MessageWindows.h"
#include "support/LogCapture.h"

namespace OV::Game {
namespace {

using OV::Test::FlagByte1;
using OV::Test::FlagByte2;
using OV::Test::Lo;
namespace Op = OV::Test::EventOp;

class FlowOpcodesTest : public ScriptTest {
protected:
    // Runs one instruction at offset 16 of the script buffer on a thread.
    EventOpResult Run(std::initializer_list<uint8_t> instruction, int32_t thread = 0) {
        std::vector<uint8_t> bytes(instruction);
        // The length table tells the interpreter where the next instruction starts, so a test
        // instruction with too few or too many operands is reported here.
        EXPECT_EQ(bytes.size(), g_EventOpLengthTable[bytes[0]]) << "opcode " << int(bytes[0]);
        std::memcpy(Pc(), bytes.data(), bytes.size());
        return g_EventDispatchTable[bytes[0]](Pc(), thread, bytes[0]);
    }
    // Offset 16 is the first byte behind the script header. Every instruction a test runs lands
    // here and overwrites the one before it.
    uint8_t* Pc() const { return g_EventInterpreter.scriptBuffer + 16; }
    // Branch distances are measured from the first byte of the instruction, not from the byte
    // behind it.
    EventOpResult Branch(int32_t offset) const { return EventBranchTo(Pc() + offset); }
};

TEST_F(FlowOpcodesTest, FlagBranchesCompareByKind) {
    struct Case {
        int32_t kind;
        uint8_t flag, other;
        bool holds;
    };
    // Kind 6 tests for common bits: 6 & 4 is 4 and holds, 6 & 1 is 0 and does not. Kind 7 fails
    // even for two equal values.
    const Case cases[] = {
        {0, 5, 5, true},  {0, 6, 5, false}, {1, 5, 5, true},  {1, 4, 5, false}, {2, 5, 5, true},
        {2, 4, 5, false}, {3, 4, 5, true},  {3, 5, 5, false}, {4, 4, 5, true},  {4, 5, 5, false},
        {5, 6, 5, true},  {5, 5, 5, false}, {6, 6, 4, true},  {6, 6, 1, false}, {7, 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << int(c.flag) << " " << int(c.other));
        g_ScriptFlags.bytes[700] = c.flag;
        g_ScriptFlags.bytes[701] = c.other;
        // The branch is taken when the comparison fails, so the script runs straight on into the
        // block guarded by the condition. The last two operands hold the distance, low byte first.
        EXPECT_EQ(Run({0x40, FlagByte1(c.kind, 700), FlagByte2(700), c.other, 0x20, 0}),
                  c.holds ? kEventContinue : Branch(0x20));
        // The pair form knows kinds 0..5 only.
        const bool pairHolds = c.kind <= 5 && c.holds;
        // The bytes 0xF0, 0xFF form the signed distance -16, so this form also covers a branch
        // backwards.
        EXPECT_EQ(Run({0x41, FlagByte1(c.kind, 700), FlagByte2(700, 701), Lo(701), 0xF0, 0xFF}),
                  pairHolds ? kEventContinue : Branch(-16));
    }
}

TEST_F(FlowOpcodesTest, FlagArithmeticByOperator) {
    struct Case {
        int32_t op;
        uint8_t value, operand;
        uint8_t expected;
    };
    // Results wrap to one byte: 250 + 10 = 260 gives 4, 3 - 5 gives 254 and 20 * 13 = 260 gives 4.
    // A division or remainder by 0 leaves the flag as it was; otherwise 200 / 7 is 28 with
    // remainder 4.
    const Case cases[] = {
        {0, 250, 10, 4},  {1, 3, 5, 254},   {2, 20, 13, 4},   {3, 200, 7, 28}, {3, 200, 0, 200},
        {4, 200, 7, 4},   {4, 200, 0, 200}, {5, 0xF0, 0x3C, 0x30}, {6, 0xF0, 0x0F, 0xFF}, {7, 1, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " " << int(c.value) << " " << int(c.operand));
        g_ScriptFlags.bytes[600] = c.value;
        EXPECT_EQ(Run({0x50, FlagByte1(c.op, 600), FlagByte2(600), c.operand}), kEventContinue);
        EXPECT_EQ(GetScriptFlag(600), c.expected);
        // Operator 7 of the pair form is checked further down together with 8 and 9, the operators
        // that the immediate form does not have.
        if (c.op == 7) continue;
        // The first call has changed the flag, so the start value is restored before the pair form
        // runs with its operand taken from flag 601.
        g_ScriptFlags.bytes[600] = c.value;
        g_ScriptFlags.bytes[601] = c.operand;
        Run({0x51, FlagByte1(c.op, 600), FlagByte2(600, 601), Lo(601)});
        EXPECT_EQ(GetScriptFlag(600), c.op == 7 ? c.operand : c.expected);
    }
    g_ScriptFlags.bytes[600] = 3;
    Run({0x50, static_cast<uint8_t>(0x80 | FlagByte1(0, 600)), FlagByte2(600), 1});
    EXPECT_EQ(GetScriptFlag(600), 3) << "bit 7 of the immediate form does nothing";

    const std::pair<int32_t, std::pair<uint8_t, uint8_t>> pairs[] = {{7, {4, 4}}, {8, {6, 9}}, {9, {9, 3}}};
    for (const auto& [op, after] : pairs) {
        // Starting from 3 and 9, operator 7 copies the second flag into the first, 8 changes the
        // first to 6 and leaves the second alone, and 9 exchanges the two.
        g_ScriptFlags.bytes[600] = 3;
        g_ScriptFlags.bytes[601] = 9;
        OV::Test::LogCapture log(Core::LogLevel::Debug, "state-flag");
        Run({0x51, FlagByte1(op, 600), FlagByte2(600, 601), Lo(601)});
        const std::pair<uint8_t, uint8_t> got{GetScriptFlag(600), GetScriptFlag(601)};
        if (op == 7) {
            EXPECT_EQ(got, (std::pair<uint8_t, uint8_t>{9, 9}));
        }
        if (op == 8) {
            EXPECT_EQ(got, (std::pair<uint8_t, uint8_t>{6, 9}));
        }
        if (op == 9) {
            EXPECT_EQ(got, (std::pair<uint8_t, uint8_t>{9, 3}));
            EXPECT_EQ(log.Messages(Core::LogLevel::Debug, "state-flag").size(), 2u) << "the exchange reports both";
        }
    }
    g_ScriptFlags.bytes[600] = 3;
    Run({0x51, 0xA0, FlagByte2(600, 601), Lo(601)});
    EXPECT_EQ(GetScriptFlag(600), 3) << "operators from 10 do nothing";
}

TEST_F(FlowOpcodesTest, WaitFramesCountsFromItsByte) {
    struct Case {
        uint8_t frames;
        int32_t retries;  // -1: waits for ever
    };
    // The wait retries once per frame of its count and then continues. The byte is taken as
    // signed, so 128 and 200 are negative and end after a single retry, while 0 does not run out.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{5, 5}, Case{0, -1}, Case{128, 1}, Case{200, 1}}) {
        SCOPED_TRACE(int(c.frames));
        // The counter belongs to the thread, here thread 2, and has to be 0 for a new wait to
        // begin. A finished wait leaves it at 0 again, so the next wait on that thread can start.
        g_FlowOpcodes.waitCounters[2] = 0;
        // The loop stops at 50 retries, which stands for waiting without end.
        int32_t retries = 0;
        while (retries < 50 && Run({Op::kWaitFrames, c.frames}, 2) == kEventRetry) ++retries;
        EXPECT_EQ(retries, c.retries < 0 ? 50 : c.retries);
        if (c.retries >= 0) {
            EXPECT_EQ(g_FlowOpcodes.waitCounters[2], 0);
        }
    }

    // The button form ends on a button and takes every new press with it.
    g_FlowOpcodes.waitCounters[1] = 0;
    EXPECT_EQ(Run({Op::kWaitFramesOrButton, 0x20, 10}, 1), kEventRetry);
    EXPECT_EQ(Run({Op::kWaitFramesOrButton, 0x20, 10}, 1), kEventRetry);
    // 0x60 holds the awaited button 0x20 and one more. Both are gone afterwards, so a later
    // instruction in the same frame cannot react to the same press.
    g_Pads.pressed = 0x60;
    EXPECT_EQ(Run({Op::kWaitFramesOrButton, 0x20, 10}, 1), kEventContinue);
    EXPECT_EQ(g_Pads.pressed, 0u);
    EXPECT_EQ(g_FlowOpcodes.waitCounters[1], 0);
    EXPECT_EQ(Run({Op::kWaitButton, 0x20}), kEventRetry);
    g_Pads.pressed = 0x20;
    // Unlike the timed form, this one yields, so the next instruction has to wait for the next
    // frame.
    EXPECT_EQ(Run({Op::kWaitButton, 0x20}), kEventYield);
}

TEST_F(FlowOpcodesTest, LoopCountersSelectorAndBounds) {
    // Sets counter 3 to 2. The loop instruction counts down first and branches while the result is
    // not 0, so a count of 2 gives one jump back and two passes through the body.
    EXPECT_EQ(Run({0x49, 3, 2}), kEventContinue);
    // The distance is stored as a positive number and subtracted, unlike the plain jump 0x42,
    // whose offset is signed.
    EXPECT_EQ(Run({0x4A, 3, 8, 0}), Branch(-8));
    EXPECT_EQ(Run({0x4A, 3, 8, 0}), kEventContinue) << "the count was 1";
    Run({0x49, 3, 0});
    EXPECT_EQ(Run({0x4A, 3, 8, 0}), Branch(-8));
    EXPECT_EQ(g_FlowOpcodes.loopCounters[3], 255) << "a counter of 0 wraps";
    EXPECT_EQ(Run({0x4A, 255, 8, 0}), Branch(-8)) << "no counter loops for ever";
    {
        OV::Test::LogCapture log;
        // Counter 64 lies past the table. Both instructions log an error and continue, so a bad
        // loop falls through instead of repeating.
        EXPECT_EQ(Run({0x49, 64, 2}), kEventContinue);
        EXPECT_EQ(Run({0x4A, 200, 8, 0}), kEventContinue);
        EXPECT_EQ(log.Messages(Core::LogLevel::Error, "event").size(), 2u);
    }
    g_ScriptFlags.bytes[900] = 4;
    // The flag index is stored low byte first: 900 is 3 * 256 + 132. The instruction copies the
    // value of that flag, 4, into the selector, and the following ones branch when their operand
    // equals it.
    Run({0x46, Lo(900), 3});
    EXPECT_EQ(Run({0x47, 4, 9, 0}), Branch(9));
    EXPECT_EQ(Run({0x47, 5, 9, 0}), kEventContinue);
    Run({0x46, 0xFF, 0xFF});  // an index outside the flags reads 0
    EXPECT_EQ(g_FlowOpcodes.selector, 0);
    EXPECT_EQ(Run({0x42, 0xFD, 0xFF}), Branch(-3));
}

TEST_F(FlowOpcodesTest, ThreadsStartEndAndWait) {
    EXPECT_EQ(Run({0xF5, 2, 12, 0}), Branch(12));
    // The new thread starts behind the four-byte start instruction, while the calling thread jumps
    // over that code to offset 12.
    EXPECT_EQ(g_EventInterpreter.threads[2], Pc() + 4);
    EXPECT_EQ(Run({0xF4, 2}), kEventRetry) << "thread 2 runs";
    // Bit 7 turns the wait for thread 2 into a stop, which empties its slot at once, so the plain
    // wait that follows goes straight on.
    EXPECT_EQ(Run({0xF4, 0x82}), kEventContinue);
    EXPECT_EQ(g_EventInterpreter.threads[2], nullptr);
    EXPECT_EQ(Run({0xF4, 2}), kEventContinue);
    OV::Test::LogCapture log;
    // The branch is taken even when the thread number is refused. Otherwise the calling thread
    // would run into code written for the other thread.
    EXPECT_EQ(Run({0xF5, 4, 12, 0}), Branch(12));
    EXPECT_TRUE(LogContains(log, "thread 4 refused"));
    for (const uint8_t* t : g_EventInterpreter.threads) EXPECT_NE(t, Pc() + 4);
    EXPECT_EQ(Run({0xF6}), kEventThreadEnds);
}

TEST_F(FlowOpcodesTest, EndEventWaitsForTheMessageWindows) {
    g_MessageWindows[5].openState = 3;  // open
    // A pacing other than 2 is set beforehand, so that the check after the event's end shows it
    // was put back to 2.
    g_FramePacing = 4;
    EXPECT_EQ(Run({0xFF}), kEventRetry);
    EXPECT_LT(g_MessageWindows[5].openState, 0) << "it was told to close";
    // A window that is still closing holds the event back as well, until its state has come to 0.
    EXPECT_EQ(Run({0xFE}), kEventRetry);
    g_MessageWindows[5].openState = 0;  // the window steps have closed it
    EXPECT_EQ(Run({0xFF}), kEventOver);
    EXPECT_EQ(g_FramePacing, 2);
    EXPECT_EQ(Run({0xF1, 4}), kEventContinue);
    EXPECT_EQ(g_FramePacing, 4);
    Run({0xF1, 3});
    EXPECT_EQ(g_FramePacing, 4) << "only 2 and 4 change it";
}

TEST_F(FlowOpcodesTest, LoadNextEventReplacesAPendingOneAndSubOperationSixDropsIt) {
    EXPECT_EQ(Run({0xF7, 9, 0}), kEventContinue);
    uint8_t* first = g_EventInterpreter.nextEventBuffer;
    FileLoadSlot* firstSlot = g_EventInterpreter.readSlot;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_EventInterpreter.eventNumber, 9);
    EXPECT_EQ(g_EventInterpreter.nextEventPending, 1);
    // Event 9 starts 9 * 3 = 27 sectors past 110000.
    EXPECT_EQ(firstSlot->request.startSector, 110027u);

    // While the first read is queued or running the second request waits for it.
    EXPECT_EQ(Run({0xF7, 10, 0}), kEventRetry);
    firstSlot->state = kFileLoadReading;
    EXPECT_EQ(Run({0xF7, 10, 0}), kEventRetry);
    // No file service runs here, so the test finishes the read by hand. The queue count has to go
    // down along with the slot state, or it would no longer match the slots.
    firstSlot->state = kFileLoadDone;
    --g_FileLoadQueue.queued;
    EXPECT_EQ(Run({0xF7, 10, 0}), kEventContinue);
    EXPECT_EQ(std::count_if(std::begin(g_FileLoadSlots), std::end(g_FileLoadSlots),
                            [](const FileLoadSlot& s) { return s.state != kFileLoadFree; }),
              1)
        << "the first read was released";
    EXPECT_EQ(g_EventInterpreter.readSlot->request.startSector, 110030u);
    // Getting the same address back shows that the old buffer is freed before the new one is
    // taken, so the heap needs room for one pending event, not two.
    EXPECT_EQ(g_EventInterpreter.nextEventBuffer, first) << "its buffer went back to the heap and came out again";

    // The buffer can be given back only after its read has ended, because until then the file
    // service may still write into it.
    EXPECT_EQ(Run({0xB7, 6, 0}), kEventRetry) << "its read is still queued";
    g_EventInterpreter.readSlot->state = kFileLoadDone;
    --g_FileLoadQueue.queued;
    EXPECT_EQ(Run({0xB7, 6, 0}), kEventContinue);
    EXPECT_EQ(g_EventInterpreter.nextEventBuffer, nullptr);
    EXPECT_EQ(g_EventInterpreter.nextEventPending, 0);
    EXPECT_EQ(g_EventInterpreter.readSlot, nullptr);
    for (const FileLoadSlot& slot : g_FileLoadSlots) EXPECT_EQ(slot.state, kFileLoadFree);

    OV::Test::LogCapture log;
    // The bytes 0xFF, 0xFF form the event number -1. The script goes on, since a retry could not
    // succeed later either.
    EXPECT_EQ(Run({0xF7, 0xFF, 0xFF}), kEventContinue);
    EXPECT_EQ(g_EventInterpreter.nextEventPending, 0) << "a negative event number is refused";
}

TEST_F(FlowOpcodesTest, LoadNextEventWithAFullHeapTriesAgainNextFrame) {
    // Takes blocks until the heap refuses one, so no free space of 4096 bytes is left for the
    // event buffer.
    std::vector<void*> taken;
    while (void* block = GameHeapAllocTop(4096)) taken.push_back(block);
    OV::Test::LogCapture log;
    EXPECT_EQ(Run({0xF7, 9, 0}), kEventRetry);
    EXPECT_TRUE(LogContains(log, "no room for the next event"));
    EXPECT_EQ(g_EventInterpreter.nextEventPending, 0);
    // The instruction is tried again every frame, so a slot kept by a failed try would use up the
    // slots one by one.
    for (const FileLoadSlot& slot : g_FileLoadSlots) EXPECT_EQ(slot.state, kFileLoadFree) << "nothing claimed";
    // One block alone is smaller than the 6144 bytes read for an event, so two are freed, the
    // latest first, to make room.
    GameHeapFreeTop(taken.back());
    GameHeapFreeTop(taken[taken.size() - 2]);
    EXPECT_EQ(Run({0xF7, 9, 0}), kEventContinue);
    EXPECT_EQ(g_EventInterpreter.nextEventPending, 1);
}

TEST(FlowOpcodesDeathTest, TheInterpreterCannotStartWithoutItsBuffers) {
    ResetAllGameState();  // no heap: every block is refused
    // The statement runs in a child process that is expected to abort. The reset below therefore
    // cleans up only what this process has changed.
    EXPECT_DEATH(InitEventInterpreter(), "no room for the event script buffer");
    ResetAllGameState();
}

TEST_F(FlowOpcodesTest, SpecialSubOperations) {
    PlaceTestActor(4, {.kind = 4});
    PlaceTestActor(6, {.kind = 4});
    // The two actors of kind 4 placed above give the result 2.
    Run({0xB7, 4, 0});
    EXPECT_EQ(GetScriptFlag(kFlagSpecialResult), 2);
    Run({0xB7, 3, 40});
    EXPECT_EQ(GetScriptFlag(kFlagSpecialResult), 1) << "learned now";
    EXPECT_EQ(IsActionKnown(40), 1);
    Run({0xB7, 3, 40});
    EXPECT_EQ(GetScriptFlag(kFlagSpecialResult), 0) << "already known";
    Run({0xB7, 2, 0});
    EXPECT_EQ(g_EventInterpreter.forcedSkip, 1);
    g_CameraPitchPresets[7] = -768;
    Run({0xB7, 10, 7});
    EXPECT_EQ(g_FieldCamera.pitch, -768);
    // The value comes from the table but is still checked: -768 was accepted, while -300 is
    // replaced by -384.
    g_CameraPitchPresets[7] = -300;
    Run({0xB7, 10, 7});
    EXPECT_EQ(g_FieldCamera.pitch, -384) << "a pitch that is not a preset becomes the default";
    g_ScreenEffect = &g_ScreenEffectState;  // a started screen effect
    Run({0xB7, 15, 9});
    EXPECT_EQ(g_ScreenEffectState.overlayB, 9);
    EXPECT_EQ(Run({0xB7, 200, 0}), kEventContinue);

    // 16 runs the built-in script and its return comes back 6 bytes on.
    EXPECT_EQ(Run({0xB7, 16, 0}), EventBranchTo(g_BuiltinEventScript.bytes));
    // The return position is 6 bytes behind the start of the instruction although the instruction
    // is 3 bytes long, so the next 3 bytes are passed over.
    EXPECT_EQ(Run({Op::kReturn}), EventBranchTo(Pc() + 6));

    EXPECT_EQ(Run({0xB7, 10, kCameraPitchPresetEntries}), kEventContinue) << "past the table: refused";
    EXPECT_EQ(g_FieldCamera.pitch, -384);

    Run({0x5A, 1, 3, 2, 1, 2, 3});  // mode 2 is past the table: refused
    EXPECT_FALSE(IsHudTimerShown());
    // The second operand picks the entry of the value table and the third the entry of the mode
    // table, so 3 and 1 lead to a scope of 60 and mode 3. Then come hours, minutes and seconds. A
    // first operand of 0, as used below, hides the timer.
    g_ScriptTimerModes[1] = 3;
    g_ScriptTimerValues[3] = 60;
    Run({0x5A, 1, 3, 1, 1, 2, 3});
    EXPECT_EQ(g_ScriptTimer.mode, 3);
    EXPECT_EQ(g_ScriptTimer.resetScope, 60);
    EXPECT_EQ(g_ScriptTimer.hours, 1);
    EXPECT_EQ(g_ScriptTimer.minutes, 2);
    EXPECT_EQ(g_ScriptTimer.seconds, 3);
    EXPECT_TRUE(IsHudTimerShown());
    Run({0x5A, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(IsHudTimerShown());

    Run({0x5F, 0xB7});  // curve 2: shape 3, exponent -1
    // The operand packs three fields: the top two bits choose the curve, the next two the shape,
    // and the low four hold a signed exponent. 0xB7 is 10 11 0111, which gives curve 2, shape 3
    // and exponent 7. 0x4E is 01 00 1110, where 14 stands for 14 - 16 = -2.
    EXPECT_EQ(g_EventInterpreter.curves[2].shape, 3);
    EXPECT_EQ(g_EventInterpreter.curves[2].exponent, 7);
    Run({0x5F, 0x4E});
    EXPECT_EQ(g_EventInterpreter.curves[1].exponent, -2);

    g_Pads.held = 0x1234;
    g_Pads.pressed = 0x56;
    // The flag takes the low byte of the buttons, so 0x1234 is stored as 0x34. Bit 7 of the last
    // operand selects the newly pressed buttons instead of the held ones and is not part of the
    // flag index.
    Run({0x56, Lo(800), 0x03});
    EXPECT_EQ(GetScriptFlag(800), 0x34);
    Run({0x56, Lo(800), 0x83});
    EXPECT_EQ(GetScriptFlag(800), 0x56);
    // The flag starts at 9, so the 0 read back must have been written by the instruction.
    g_ScriptFlags.bytes[801] = 9;
    Run({0x52, 77, 0, Lo(801), 3});
    EXPECT_EQ(GetScriptFlag(801), 0) << "an empty inventory holds no item";
}

// The hook is a plain function pointer and cannot carry a counter of its own, so the calls are
// counted in a global that the test resets first.
int32_t g_Endings = 0;
void RecordEnding() { ++g_Endings; }

TEST_F(FlowOpcodesTest, TheCompletionTransitionRunsTheEndingOnceItIsOver) {
    g_Endings = 0;
    g_TestSeams.endingHook = &RecordEnding;
    // Flag 171 at 3: the result screen opens and the transition runs until it closes.
    SetScriptFlag(171, 3);
    // The instruction retries for as long as the transition lasts, so the script stands still on
    // it and each frame's run moves the transition one step further.
    EXPECT_EQ(Run({0xB7, 1, 0}), kEventRetry);
    EXPECT_EQ(GetScriptFlag(kFlagBattleTransition), 3);
    EXPECT_EQ(g_InGameSubMode, 3) << "the result screen is open";
    EXPECT_EQ(Run({0xB7, 1, 0}), kEventRetry);
    EXPECT_EQ(g_Endings, 0) << "the screen is still open";
    // No menu code runs here, so the test puts the menu into the state that a close request
    // leaves.
    g_MenuDrive.state = kMenuCloseRequested;  // the player closes it
    int frames = 0;
    while (g_Endings == 0 && frames < 10) {
        // The result is a retry even in the run that calls the ending, so the script does not move
        // on past this instruction.
        EXPECT_EQ(Run({0xB7, 1, 0}), kEventRetry);
        ++frames;
    }
    EXPECT_EQ(g_Endings, 1);
    EXPECT_EQ(GetScriptFlag(kFlagBattleTransition), 0);
    EXPECT_EQ(g_FlowOpcodes.battleTransition, 0);
    // The hook is global and is taken out again, so that a later test does not call it.
    g_TestSeams.endingHook = nullptr;
}

TEST_F(FlowOpcodesTest, SkipSectionsArmEndAndFinish) {
    // An operand of 1 keeps the music playing when the skip fires, while 0, used further down,
    // stops it.
    EXPECT_EQ(Run({0x0D, 1}), kEventContinue);
    EXPECT_EQ(g_EventInterpreter.skipState, kEventSkipArmed);
    EXPECT_EQ(g_EventInterpreter.stopMusicOnSkip, 0);
    g_EventInterpreter.forcedSkip = 1;
    // With a forced skip waiting, arming yields instead of continuing, so no further instruction
    // of the thread runs before the skip can fire at its next turn.
    EXPECT_EQ(Run({0x0D, 0}), kEventYield);
    EXPECT_EQ(g_EventInterpreter.stopMusicOnSkip, 1);
    // An event that was not skipped jumps over the block meant for landing after a skip, and the
    // skip is disarmed so that a later press has no effect.
    EXPECT_EQ(Run({0x0E, 9, 0}), Branch(9)) << "not skipping: over the landing block";
    EXPECT_EQ(g_EventInterpreter.skipState, kEventSkipNone);
    EXPECT_EQ(Run({0x0F}), kEventContinue);

    // While skipping: the screen layers, the patch, and the walk to the end of the section.
    struct Case {
        const char* name;
        std::vector<uint8_t> section;  // after the end-skippable instruction
        bool ambientStops;
    };
    // The walk goes one instruction at a time from behind the end-skippable instruction up to
    // 0x0F. Meeting the four pattern bytes before that keeps the ambient sound. In the third case
    // the 0x0F comes first, so the pattern behind it no longer counts.
    const Case cases[] = {
        {"plain end", {0x10, 0x10, 0x0F}, true},
        {"the skip-end pattern first", {0x10, 0x42, 0x07, 0x00, 0x0F}, false},
        {"the pattern after the section's end", {0x10, 0x0F, 0x42, 0x07, 0x00, 0x0F}, true},
        {"runs off the buffer", {}, true},
    };
    g_SkipEndPattern[0] = 0x42;
    g_SkipEndPattern[1] = 0x07;
    g_SkipEndPattern[2] = 0x00;
    g_SkipEndPattern[3] = 0x0F;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is filled with a one-byte instruction that does not end the section. With an
        // empty section the walk thus meets no 0x0F and has to stop at the end of the buffer.
        std::memset(g_EventInterpreter.scriptBuffer, 0x10, kEventScriptBytes);
        // The three bytes left free at the start are filled in by Run with the end-skippable
        // instruction itself.
        if (!c.section.empty()) std::memcpy(Pc() + 3, c.section.data(), c.section.size());
        g_RoomMotions.ambientSound = 5;  // an ambient loop plays
        // A running wave: the template instruction sets its group 0 layer.
        ScanlineWaveRecord wave{};
        // A value other than 0 is set first, so the check below shows that the template
        // instruction really ran on this wave.
        wave.layers[0].brightness = 77;
        g_ScanlineWave = &wave;
        SetScriptFlag(kFlagEventSkipped, 1);
        g_EventInterpreter.skipState = kEventSkipping;
        EXPECT_EQ(Run({0x0E, 9, 0}), kEventYield);
        // A value of -1 means that no ambient sound plays. The comparison covers both outcomes:
        // stopped when expected and still 5 otherwise.
        EXPECT_EQ(g_RoomMotions.ambientSound == -1, c.ambientStops);
        EXPECT_EQ(GetScriptFlag(kFlagEventSkipped), 0);
        EXPECT_EQ(g_SkipEndTemplate[1], 40) << "the last of the three layer operands";
        EXPECT_EQ(wave.layers[0].flags & kWaveShown, kWaveShown);
        EXPECT_EQ(wave.layers[0].brightness, 0) << "the template's brightness byte";
        // The record is a local of the loop body, so the global pointer has to be cleared before
        // the record goes out of scope.
        g_ScanlineWave = nullptr;
    }
}

TEST_F(FlowOpcodesTest, WaitEventReadWaitsForTheOutstandingRead) {
    // Without a read in progress there is nothing to wait for, so a script may use this
    // instruction even if it has not asked for a next event.
    EXPECT_EQ(Run({0x0A}), kEventContinue);
    Run({0xF7, 9, 0});
    EXPECT_EQ(Run({0x0A}), kEventRetry);
    // A finished read is enough to go on; the slot does not have to be freed first.
    g_EventInterpreter.readSlot->state = kFileLoadDone;
    EXPECT_EQ(Run({0x0A}), kEventContinue);
}

}  // namespace
}  // namespace OV::Game
