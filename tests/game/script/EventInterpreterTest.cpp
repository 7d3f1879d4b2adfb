/*
 * Steps the event script interpreter frame by frame and checks which instructions ran, where the
 * threads then stand and what run state the event is in. The scripts contain a probe instruction
 * whose operand picks the result code its handler returns, and whose calls are logged in
 * g_ProbeCalls with thread, offset and skip state. A script either starts straight from the script
 * buffer or is requested by number from the disc or the room's table, and then has to be released
 * before it runs. The interpreter, flags, probe log and file-load slots are globals, so a test
 * that runs several cases sets the state up afresh before each one.
 */
#include "ScriptTestFixture.h"

#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/script/EventCamera.h"
#include "game/script/RoomTriggers.h"
#include "game/sound/SoundSlots.h"
#include "render/gte/Geometry.h"
#include "support/LogCapture.h"

#include <map>

namespace OV::Game {
namespace {

using OV::Test::EventScriptBuilder;

// Disc events by number, read through the real file-load slots.
std::map<int32_t, std::vector<uint8_t>> g_DiscEvents;
// Undoes the sector arithmetic of the request: an event takes 3 sectors, so the read for event 4
// starts 12 sectors past the base and (12 / 3) gives 4 again. The destination is zeroed first, so
// a script shorter than the read is padded with zeros and a number missing from the map reads as
// zeros but still succeeds.
int32_t ReadDiscEvent(int32_t sector, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    const int32_t event = (sector - static_cast<int32_t>(kEventScriptSectorBase)) / 3;
    auto it = g_DiscEvents.find(event);
    if (it != g_DiscEvents.end()) std::memcpy(destination, it->second.data(), std::min<size_t>(bytes, it->second.size()));
    return 1;
}

class EventInterpreterTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The map is a global and outlives a test, so events left by an earlier test would
        // otherwise still be readable.
        g_DiscEvents.clear();
        Content::g_ContentSeams.discSectorReader = &ReadDiscEvent;
    }
    // One game frame of the interpreter and the file-load service.
    void Frame() {
        // The scripts step before the file service, so a read queued by an instruction reaches the
        // service in the same frame.
        StepEventScripts();
        ServiceFileLoadSlots();
    }
};

// Builds one two-byte probe instruction per result code, so the first lies at offset 16, behind
// the header, the second at 18 and so on. The codes, as the cases below show, are 0 continue, 1
// retry, 2 event over, 3 thread end, 4 yield, 5 branch and 6 a branch to null.
std::vector<uint8_t> ProbeScript(std::initializer_list<uint8_t> results) {
    EventScriptBuilder b;
    for (uint8_t r : results) b.Op(kProbe, {r});
    return b.Build();
}

TEST_F(EventInterpreterTest, EachResultCodeMovesTheThreadItsWay) {
    struct Case {
        const char* name;
        std::vector<uint8_t> script;
        std::vector<std::vector<int32_t>> callsPerFrame;
        std::vector<int32_t> pcAfterFrame;  // -1: the slot is empty
    };
    // Example for the branch case {4, 5}: in frame 0 the probe at 16 yields, which leaves the
    // thread at 18. In frame 1 the probe at 18 branches to 16, the probe there runs in the same
    // frame and yields again, so the calls are 18, 16 and the thread stands at 18 once more.
    const Case cases[] = {
        {"continue runs on in the frame", ProbeScript({0, 1}), {{16, 18}, {18}}, {18, 18}},
        {"retry runs the same instruction again", ProbeScript({1}), {{16}, {16}}, {16, 16}},
        {"yield moves on next frame", ProbeScript({4, 1}), {{16}, {18}}, {18, 18}},
        {"a branch goes on at its target", ProbeScript({4, 5}), {{16}, {18, 16}}, {18, 18}},
        {"a null branch is a continue", ProbeScript({6, 1}), {{16, 18}}, {18}},
        {"thread end empties the slot", ProbeScript({3}), {{16}}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework calls SetUp once per test, so it is called again here to give every
        // case a fresh interpreter with an empty thread table.
        SetUp();
        StartBufferEvent(c.script);
        for (size_t f = 0; f < c.callsPerFrame.size(); ++f) {
            g_ProbeCalls.clear();
            StepEventScripts();
            EXPECT_EQ(ProbeOffsets(), c.callsPerFrame[f]) << "frame " << f;
            EXPECT_EQ(ThreadOffset(0), c.pcAfterFrame[f]) << "frame " << f;
        }
    }
}

TEST_F(EventInterpreterTest, ThreadZeroEventOverStillRunsTheOthersAndTheEventEndsWhenTheCameraIsIdle) {
    EventScriptBuilder b;
    b.Op(0xEA, {0, 0, 6});  // projection back to 512 over 6 frames
    const int32_t start = b.Op(0xF5, {1, 0, 0});
    const int32_t threadOne = b.Op(kProbe, {4});  // thread 1: yields each frame
    b.Op(kProbe, {5});
    const int32_t over = b.Op(kProbe, {2});
    // The jump distance is counted from the start instruction itself. That instruction lies at 20
    // and the event-over probe at 28, so 8 is stored; thread 0 goes there while thread 1 begins
    // right behind the start instruction, at 24.
    b.Patch16(start + 2, over - start);
    StartBufferEvent(b.Build());
    g_EventCamera->projection.value = 100;  // the channel starts away from its target

    g_ProbeCalls.clear();
    StepEventScripts();
    // Thread 0 ends the event first, yet thread 1 still gets its turn in that frame, so two calls
    // are logged in thread order.
    ASSERT_EQ(g_ProbeCalls.size(), 2u);
    EXPECT_EQ(g_ProbeCalls[0].offset, over);
    EXPECT_EQ(g_ProbeCalls[1].thread, 1);
    EXPECT_EQ(g_ProbeCalls[1].offset, threadOne);
    EXPECT_EQ(g_EventInterpreter.eventOver, 1);

    int frames = 1;
    // The event stays in the running state while a camera channel is still moving, which shows as
    // an idle mask other than 255. The limit of 10 frames keeps an event that fails to end from
    // hanging the test.
    while (GetEventRunState() == kEventRunning && frames < 10) {
        g_ProbeCalls.clear();
        EXPECT_NE(GetEventCameraIdleMask(), 255);
        StepEventScripts();
        EXPECT_TRUE(g_ProbeCalls.empty()) << "no thread runs once the event is over";
        ++frames;
    }
    // The step above counts as the first, so six steps in all match the six frames of the
    // projection move.
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(GetEventRunState(), kEventIdle);
    EXPECT_EQ(g_EventCamera, nullptr) << "the camera record is freed at the end";
}

TEST_F(EventInterpreterTest, DiscEventLoadsThroughTheFileLoadSlotsAndChainsToThePreloadedNext) {
    EventScriptBuilder first;
    first.Op(0xF7, {9, 0});     // load event 9 next
    first.Op(0x0A);             // wait for its read
    first.Op(0x50, {OV::Test::FlagByte1(7, 200), OV::Test::FlagByte2(200), 1});  // flag 200 = 1
    first.Op(0xFF);
    g_DiscEvents[4] = first.Build();
    EventScriptBuilder second;
    second.Op(0x50, {OV::Test::FlagByte1(7, 201), OV::Test::FlagByte2(201), 2});
    second.Op(OV::Test::EventOp::kWaitFrames, {2});
    second.Op(0xFF);
    g_DiscEvents[9] = second.Build();

    RequestEvent(4, kEventSourceDisc);
    Frame();
    EXPECT_EQ(GetEventRunState(), kEventRequested) << "waits for the start permission";
    // A request stays pending until it is released. After that the state moves on by one stage per
    // frame, first to the choice of source and then to loading.
    ReleasePendingEvent();
    Frame();
    EXPECT_EQ(GetEventRunState(), kEventChooseSource);
    Frame();  // chooses the disc, queues the read
    EXPECT_EQ(GetEventRunState(), kEventLoading);
    // Event 4 starts 4 * 3 = 12 sectors past the base of 110000, and its 3 sectors of 2048 bytes
    // make 6144 bytes.
    EXPECT_EQ(g_EventInterpreter.readRequest.startSector, 110012u);
    EXPECT_EQ(g_EventInterpreter.readRequest.byteCount, 6144u);
    std::vector<uint8_t> states;
    // Runs until event 9 has set flag 201, with a limit in case the chain breaks. The two-frame
    // wait behind that flag keeps event 9 running in the last recorded frame, so an idle state in
    // the list could come only from the hand-over between the two events.
    for (int i = 0; i < 20 && GetScriptFlag(201) == 0; ++i) {
        Frame();
        states.push_back(GetEventRunState());
    }
    EXPECT_EQ(GetScriptFlag(200), 1);
    EXPECT_EQ(GetScriptFlag(201), 2);
    EXPECT_EQ(std::count(states.begin(), states.end(), kEventIdle), 0) << "the chain never passes through idle";
    EXPECT_EQ(std::count(states.begin(), states.end(), kEventRequested), 0);
    EXPECT_EQ(g_EventInterpreter.eventNumber, 9);
    // The wait in event 9 retries in the frame that sets the flag and in the next one, then runs
    // on to the end instruction, so three more frames are enough to reach idle.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(GetEventRunState(), kEventIdle);
    EXPECT_EQ(g_EventInterpreter.nextEventBuffer, nullptr);
    for (const FileLoadSlot& slot : g_FileLoadSlots) EXPECT_EQ(slot.state, kFileLoadFree);
}

TEST_F(EventInterpreterTest, RoomLocalEventRunsInsideItsTableAndLeavesTheBufferAlone) {
    EventScriptBuilder other;
    other.Op(0xFF);
    EventScriptBuilder event;
    event.Op(kProbe, {2});
    const std::vector<uint8_t> table = OV::Test::BuildRoomLocalTable({other.Build(), event.Build()});
    InstallRoomTriggers({}, {}, table, 1);
    // The fill pattern makes a copy into the script buffer visible, because a room-local event has
    // to run in place in its table.
    std::memset(g_EventInterpreter.scriptBuffer, 0xAB, kEventScriptBytes);
    uint32_t size = 0;
    // Probe offsets are counted from this base, so it has to point at the table instead of the
    // script buffer for the offset check below.
    g_ProbeBase = GetRoomLocalEventTable(&size);

    RequestEvent(1, kEventSourceRoomLocal);
    ReleasePendingEvent();
    for (int i = 0; i < 4; ++i) StepEventScripts();
    ASSERT_EQ(g_ProbeCalls.size(), 1u);
    // The sum is 4 bytes for two 16-bit offsets, 17 for the first script with its 16-byte header
    // and single end instruction, and 16 for the header of the event itself, which gives 37.
    EXPECT_EQ(g_ProbeCalls[0].offset, 4 + 17 + 16) << "two offsets, the first script, then the event's first instruction";
    EXPECT_EQ(GetEventRunState(), kEventIdle);
    for (uint32_t i = 0; i < kEventScriptBytes; ++i) ASSERT_EQ(g_EventInterpreter.scriptBuffer[i], 0xAB);

    // An event number past the table, or a negative one, is refused.
    for (int16_t number : {100, -1}) {
        // A new capture per number makes each refusal prove itself with its own message.
        OV::Test::LogCapture log;
        RequestEvent(number, kEventSourceRoomLocal);
        ReleasePendingEvent();
        StepEventScripts();
        StepEventScripts();
        EXPECT_EQ(GetEventRunState(), kEventIdle) << number;
        EXPECT_TRUE(LogContains(log, "refused")) << number;
    }
}

TEST_F(EventInterpreterTest, SkipFiresBeforeThreadZerosFirstInstructionAndThenEveryThreadUsesTheSkipTable) {
    EventScriptBuilder b;
    b.Op(0x0D, {0});  // arm the skip; music stops with it
    const int32_t start = b.Op(0xF5, {1, 0, 0});
    b.Op(kProbe, {4});  // thread 1
    b.Op(kProbe, {4});
    const int32_t main = b.Op(kProbe, {4});
    b.Op(kProbe, {4});
    b.Op(0xFF);
    b.Patch16(start + 2, main - start);
    StartBufferEvent(b.Build());
    // Once the skip fires, handlers come from the skip table, so the probe has to be entered there
    // too or its calls would stop being logged.
    g_EventInterpreter.skipTableCopy[kProbe] = &ProbeOp;
    PlaceTestActor(0, {.kind = 1});
    PlaceTestActor(3, {});
    // A slot other than 0 has to be current beforehand, or the check that the skip stopped the
    // music would pass without a stop.
    Audio::g_SoundSlots.currentSlot = 2;
    StepEventScripts();
    ASSERT_EQ(g_ProbeCalls.size(), 2u);
    EXPECT_EQ(g_ProbeCalls[0].skipState, kEventSkipArmed);
    EXPECT_EQ(g_ProbeCalls[1].skipState, kEventSkipArmed);

    // A handler the skip table does not hold never runs once the skip fired.
    g_ProbeCalls.clear();
    // This press fires the armed skip. Both calls of the frame already report the skipping state,
    // which shows that the skip is handled before thread 0 runs the probe at main + 2.
    g_Pads.pressed = 0x800;
    StepEventScripts();
    ASSERT_EQ(g_ProbeCalls.size(), 2u);
    EXPECT_EQ(g_ProbeCalls[0].offset, main + 2);
    EXPECT_EQ(g_ProbeCalls[0].skipState, kEventSkipping);
    EXPECT_EQ(g_ProbeCalls[1].thread, 1);
    EXPECT_EQ(g_ProbeCalls[1].skipState, kEventSkipping);
    EXPECT_EQ(GetScriptFlag(kFlagEventSkipped), 1);
    EXPECT_EQ(Audio::GetCurrentMusicSlot(), 0) << "the music stopped with the skip";

    // Thread 1 has yielded past its second probe and now stands on the one at main. The empty log
    // therefore shows that the probe's own handler is no longer used, although the instruction is
    // reached.
    g_EventInterpreter.skipTableCopy[kProbe] = &ReportUnknownEventOpcode;
    g_ProbeCalls.clear();
    StepEventScripts();
    EXPECT_TRUE(g_ProbeCalls.empty());
}

TEST_F(EventInterpreterTest, BadInstructionsEndTheirThreadAndARunawayLoopResumesNextFrame) {
    struct Case {
        const char* name;
        std::vector<uint8_t> tail;  // thread 0 from offset 16
        bool onThreadZero;
        const char* message;
    };
    // The operand bytes 0x00, 0x80 form the signed offset -32768, which leads from offset 16 to
    // far in front of the script. In the last case the start instruction at 16 sends thread 0 to
    // 24 and starts thread 1 at 20, on the bad jump, so the failure ends thread 1 alone.
    const Case cases[] = {
        {"branch outside the script", {0x42, 0x00, 0x80}, true, "outside the script"},
        {"opcode of length 0", {0xA1}, true, "length 0"},
        {"ended thread 0", {0xF6}, true, "thread 0 has ended"},
        {"thread 1 jumps out", {0xF5, 1, 8, 0, 0x42, 0x00, 0x80, 0, 0xA0, 1}, false, "outside the script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        g_EventOpLengthTable[0xA1] = 0;
        // The 16 zero bytes take the place of the header, which puts the first byte of the tail
        // where thread 0 starts.
        std::vector<uint8_t> script(16, 0);
        script.insert(script.end(), c.tail.begin(), c.tail.end());
        StartBufferEvent(script);
        OV::Test::LogCapture log;
        StepEventScripts();
        StepEventScripts();
        EXPECT_TRUE(LogContains(log, c.message));
        if (c.onThreadZero) {
            EXPECT_EQ(GetEventRunState(), kEventIdle);
        } else {
            EXPECT_EQ(ThreadOffset(1), -1);
            EXPECT_EQ(GetEventRunState(), kEventRunning) << "thread 0 goes on";
        }
    }

    // The last instruction of the buffer may not run past its end.
    SetUp();
    std::vector<uint8_t> script(kEventScriptBytes, 0);
    // Branch offsets count from the jump itself at 16, hence the - 16 to reach the third byte from
    // the end. The two 0x10 bytes there run one after the other and lead to a 0x42 in the last
    // byte, whose two operand bytes no longer fit.
    script[16] = 0x42;  // a jump to three no-ops, then a jump whose operands would lie outside
    script[17] = OV::Test::Lo(kEventScriptBytes - 3 - 16);
    script[18] = OV::Test::Hi(kEventScriptBytes - 3 - 16);
    script[kEventScriptBytes - 3] = script[kEventScriptBytes - 2] = 0x10;
    script[kEventScriptBytes - 1] = 0x42;
    StartBufferEvent(script);
    {
        OV::Test::LogCapture log;
        StepEventScripts();
        StepEventScripts();
        EXPECT_TRUE(LogContains(log, "past the script's end"));
    }

    SetUp();
    EventScriptBuilder loop;
    loop.Op(0x42, {0, 0});  // jumps to itself
    StartBufferEvent(loop.Build());
    OV::Test::LogCapture log;
    // The loop neither yields nor retries, so it is the interpreter's limit on instructions per
    // frame that returns control. The thread keeps its place at 16 and the event stays alive.
    StepEventScripts();
    EXPECT_TRUE(LogContains(log, "instructions this frame"));
    EXPECT_EQ(ThreadOffset(0), 16);
    EXPECT_EQ(GetEventRunState(), kEventRunning);
    StepEventScripts();
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "event").size(), 1u) << "logged once";
}

TEST_F(EventInterpreterTest, ScriptLoadClearsTheEventsState) {
    // Flags 31 and 32 lie on either side of the point where clearing stops: 31 is reset by the
    // load and 32 keeps its value.
    SetScriptFlag(16, 5);
    SetScriptFlag(31, 5);
    SetScriptFlag(32, 5);
    SetScriptFlag(kFlagEventSkipped, 1);
    g_EventScratch[3] = 9;
    g_EventInterpreter.curves[2] = {1, 3};
    g_EventInterpreter.cameraReturned = 1;
    EventScriptBuilder b;
    // The header places the data block at 40, table A at 18, right behind the one probe
    // instruction, and table B at 0xF000, beyond the buffer.
    b.SetHeader(40, 18, 0xF000);
    b.Op(kProbe, {1});
    b.Raw({0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // table A at 18: window shape 10 at 20
    StartBufferEvent(b.Build());
    EXPECT_EQ(GetScriptFlag(16), 0);
    EXPECT_EQ(GetScriptFlag(31), 0);
    EXPECT_EQ(GetScriptFlag(32), 5);
    EXPECT_EQ(GetScriptFlag(kFlagEventSkipped), 0);
    EXPECT_EQ(g_EventScratch[3], 0);
    EXPECT_EQ(g_EventInterpreter.curves[2].exponent, 0);
    EXPECT_EQ(g_EventInterpreter.cameraReturned, 0);
    const uint8_t* base = g_EventInterpreter.scriptBuffer;
    EXPECT_EQ(g_EventInterpreter.dataBlock, base + 40);
    // A zero offset in table A gives a null shape. The offset 2 counts from the table's own start,
    // so it gives 18 + 2 = 20.
    EXPECT_EQ(g_EventInterpreter.windowShapes[0], nullptr);
    EXPECT_EQ(g_EventInterpreter.windowShapes[1], base + 20);
    EXPECT_EQ(g_EventInterpreter.tableB[0], nullptr) << "table B lies outside the buffer";
}

TEST(EventInterpreterHelpers, CurrentEventKeyAndStickDeadZone) {
    g_EventInterpreter.source = kEventSourceRoomLocal;
    g_EventInterpreter.eventNumber = 5;
    // The key holds the source above the low 12 bits and the event number within them: source 2
    // and number 5 give 0x2005, source 0x13 and number 0x123 give 0x13123.
    EXPECT_EQ(GetCurrentEventKey(), 0x2005u);
    g_EventInterpreter.source = 0x13;
    g_EventInterpreter.eventNumber = 0x123;
    EXPECT_EQ(GetCurrentEventKey(), 0x13123u);
    g_EventInterpreter = EventInterpreter{};
    // Values from 64 to 192 count as centred. Outside that range the offset is measured from the
    // nearer edge, so 63 gives 63 - 64 = -1 and 255 gives 255 - 192 = 63.
    const std::pair<uint8_t, int32_t> stick[] = {{0, -64}, {63, -1}, {64, 0}, {191, 0}, {192, 0}, {255, 63}};
    for (auto [axis, offset] : stick) EXPECT_EQ(ApplyStickDeadZone(axis), offset) << int(axis);
}

TEST(EventCurveTest, CurvesOfEachTypeAndTheCustomExponents) {
    g_EventInterpreter = EventInterpreter{};
    struct Case {
        int32_t type, t, d;
        int32_t expected;
    };
    // Sine of a quarter turn is 4096; half-way points of each curve.
    const Case cases[] = {
        {0, 5, 10, 2048},   {0, 12, 10, 4096},  {0, 3, 0, 4096},    {0, 3, -5, 4096},
        {1, 10, 10, 4096},  {1, 0, 10, 0},      {2, 5, 10, 2048},   {2, 10, 10, 4096},
        {3, 0, 10, 0},      {3, 10, 10, 4096},  {9, 5, 10, 2048},   {15, 5, 10, 2048},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EvaluateEventCurve(c.type, c.t, c.d), c.expected) << c.type << " " << c.t << "/" << c.d;
    }
    EXPECT_EQ(EvaluateEventCurve(1, 5, 10), Render::SineFixed(512));
    EXPECT_EQ(EvaluateEventCurve(3, 5, 10), Render::SineFixed(-512) + 4096);

    struct Custom {
        uint8_t shape;
        int8_t exponent;
        int32_t expected;  // at t 5 of 10 (v 2048)
    };
    // A positive exponent squares the progress that many times: 2048 * 2048 / 4096 = 1024, and
    // once more gives 256. A negative one squares the remaining part and subtracts it from 4096,
    // giving 3072 and 3840. The shape is applied to the result, so shape 2 with exponent 1 works
    // on 1024, which is where its angle of 512 + 2048 comes from.
    const Custom custom[] = {
        {0, 0, 2048}, {0, 1, 1024}, {0, 2, 256}, {0, -1, 3072}, {0, -2, 3840},
        {1, 0, Render::SineFixed(512)}, {2, 1, (Render::CosineFixed(512 + 2048) + 4096) >> 1},
        {3, 0, Render::SineFixed(512 - 1024) + 4096},
    };
    for (int type = 4; type <= 7; ++type) {
        for (const Custom& c : custom) {
            // Types 4 to 7 read curve records 0 to 3, so the same cases are run through each
            // record.
            g_EventInterpreter.curves[type - 4] = {c.shape, c.exponent};
            EXPECT_EQ(EvaluateEventCurve(type, 5, 10), c.expected) << type << " " << int(c.shape) << " " << int(c.exponent);
        }
    }
    // The curve records are global and these tests have no fixture, so they are put back for
    // whatever runs next.
    g_EventInterpreter = EventInterpreter{};
}

}  // namespace
}  // namespace OV::Game
