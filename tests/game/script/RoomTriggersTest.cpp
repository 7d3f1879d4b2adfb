/*
 * Installs small trigger programs and checks which event, if any, EvaluateRoomTriggers requests
 * for a given kind of call. A program is a table of 16-bit offsets closed by 0xFFFF; each entry
 * has a mask byte, an event selector, conditions and an end byte 255. The conditions look at the
 * actors and flags that SetUp places, and some write a value back to a flag. Requests end up in
 * g_EventInterpreter, whose run state and room exit state also steer installing and releasing a
 * room, so tests that fire more than once call Idle in between.
 */
#include "ScriptTestFixture.h"

#include "game/base/ScriptFlags.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/field/Terrain.h"
#include "game/script/ActorOpcodes.h"
#include "game/script/RoomTriggers.h"
#include "support/LogCapture.h"

namespace OV::Game {
namespace {

using OV::Test::FlagByte1;
using OV::Test::FlagByte2;
using OV::Test::Hi;
using OV::Test::Lo;
using OV::Test::TriggerProgramBuilder;

class RoomTriggersTest : public ScriptTest {
protected:
    // Tiles are 128 units wide. Actor 5 stands at (778, 996), which is tile (6, 7), and is the one
    // actor of kind 4. The case tables depend on these positions, ids and flag values, so a change
    // here changes their expected results.
    void SetUp() override {
        ScriptTest::SetUp();
        PlaceTestActor(0, {.kind = 1, .x = 3 * 128 + 64, .z = 4 * 128 + 64});  // the player on tile (3, 4)
        PlaceTestActor(5, {.scriptId = 0x21, .kind = 4, .x = 6 * 128 + 10, .z = 7 * 128 + 100, .hp = 55, .retain = 1});
        PlaceTestActor(9, {.scriptId = 0x40, .kind = 2});
        g_ScriptFlags.bytes[300] = 9;
        g_ScriptFlags.bytes[301] = 10;
    }
    void Install(const std::vector<uint8_t>& program) { InstallRoomTriggers(program, {}, {}, 1); }
    // Puts the interpreter back to where a new request is accepted, without running the requested
    // event.
    void Idle() {
        g_EventInterpreter.runState = kEventIdle;
        g_RoomTriggers.triggerStarted = 0;
    }
};

TEST_F(RoomTriggersTest, EachConditionHoldsOrFailsItsEntry) {
    struct Case {
        const char* name;
        std::vector<uint8_t> conditions;
        bool fires;
        int32_t second = 0;
        uint32_t third = 0;
        int32_t fourth = 0;
    };
    // Actor operands are little-endian words: 0x05, 0x10 is 0x1005 and names slot 5, while 0x21,
    // 0x00 is looked up as a script id. Rectangles are a corner and a size: {2, 3, 2, 2} covers x
    // 2 to 3 and z 3 to 4, which holds the player on (3, 4). A 254 inverts the one condition after
    // it, but an actor that is absent fails the entry either way.
    const Case cases[] = {
        {"no condition", {}, true},
        {"player on the tile", {1, 3, 4}, true},
        {"player elsewhere", {1, 3, 5}, false},
        {"player in the rectangle", {2, 2, 3, 2, 2}, true},
        {"player outside the rectangle", {2, 4, 4, 1, 1}, false},
        {"flag equals the immediate", {3, FlagByte1(2, 300), FlagByte2(300), 9}, true},
        {"flag kind 6 fails in triggers", {3, FlagByte1(6, 300), FlagByte2(300), 9}, false},
        {"party slot occupied", {4, 0x05, 0x10}, true},
        {"party slot empty", {4, 0x06, 0x10}, false},
        {"party slot past 16", {4, 0x11, 0x10}, false},
        {"script id found", {4, 0x21, 0x00}, true},
        {"script id missing", {4, 0x99, 0x00}, false},
        {"actor count", {5, 4, 0, 0}, true},
        {"no actor of the kind", {5, 7, 0, 0}, false},
        {"the actors are the call's", {6, 0x05, 0x10, 0x00, 0x10}, true, 5, 0, 0},
        {"the actors with fourth argument 1", {6, 0x05, 0x10, 0x00, 0x10}, false, 5, 0, 1},
        {"absent actor's hp", {7, 0x06, 0x10, 0, 0}, false},
        {"a negated absent actor still fails", {254, 7, 0x06, 0x10, 0, 0}, false},
        {"the call's tile", {8, 9, 10}, true, 0, 9 | 10u << 16, 1},
        {"the call's tile, not a tile call", {8, 9, 10}, false, 0, 9 | 10u << 16, 0},
        {"player free to act", {9}, true},
        {"item missing", {10, 34, 0, 0, 0}, false},
        {"gimmick height stored", {12, 1, 1, Lo(403), Hi(403)}, true},
        {"actor on its tile", {13, 0x05, 0x10, 6, 7}, true},
        {"actor in a rectangle", {14, 0x05, 0x10, 5, 6, 2, 2}, true},
        {"actor outside it", {14, 0x05, 0x10, 7, 6, 2, 2}, false},
        {"flag below flag", {15, FlagByte1(4, 300), FlagByte2(300, 301), Lo(301)}, true},
        {"flag pair kind 6", {15, FlagByte1(6, 300), FlagByte2(300, 301), Lo(301)}, false},
        {"actor retained", {16, 0x05, 0x10}, true},
        {"unknown condition", {200}, false},
        {"negated failing condition", {254, 1, 3, 5}, true},
        {"negated holding condition", {254, 1, 3, 4}, false},
        {"negation covers one condition only", {254, 1, 3, 5, 1, 3, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A firing case leaves an event requested, and the failing cases expect to find the run
        // state idle.
        Idle();
        TriggerProgramBuilder program;
        std::vector<uint8_t> bytes = {0xFF, 0x30, 0x00};  // mask, selector 0x30: disc event 48
        bytes.insert(bytes.end(), c.conditions.begin(), c.conditions.end());
        bytes.push_back(255);
        // The first offset is 4, just behind the two table words, and 0xFFFF ends the table.
        std::vector<uint8_t> whole = {4, 0, 0xFF, 0xFF};
        whole.insert(whole.end(), bytes.begin(), bytes.end());
        Install(whole);
        // The mask 0xFF takes part in kind 2, so the conditions alone decide. The other arguments
        // are what conditions 6 and 8 compare with: for a tile call the third packs x in the low
        // half and z in the high half, and the fourth is 1.
        EXPECT_EQ(EvaluateRoomTriggers(2, c.second, c.third, c.fourth), c.fires ? 1 : 0);
        EXPECT_EQ(GetEventRunState(), c.fires ? kEventRequested : kEventIdle);
        if (c.fires) {
            EXPECT_EQ(g_EventInterpreter.eventNumber, 48);
            EXPECT_EQ(g_EventInterpreter.source, kEventSourceDisc);
        }
    }
}

TEST_F(RoomTriggersTest, StoredValuesGoToTheirFlagsAndTheFirstMatchingEntryWins) {
    Install(TriggerProgramBuilder()
                .Entry(0x02, 0x8003, {5, 4, Lo(400), Hi(400), 7, 0x05, 0x10, Lo(401), Hi(401)})
                .Entry(0x04, 0x0005, {11, 1, 1, Lo(402), Hi(402)})
                .Entry(0x04, 0x0006, {})
                .Build());
    // The kind is tested as a bit against each entry's mask: 8 shares no bit with 0x02 or 0x04.
    EXPECT_EQ(EvaluateRoomTriggers(8), 0) << "no entry's mask matches";
    EXPECT_EQ(EvaluateRoomTriggers(2), 1);
    // Conditions that store a value also hold here, so both run: one actor of kind 4 is counted,
    // and actor 5's 55 hp are copied to flag 401.
    EXPECT_EQ(GetScriptFlag(400), 1);
    EXPECT_EQ(GetScriptFlag(401), 55);
    EXPECT_EQ(g_EventInterpreter.eventNumber, 3);
    // Bit 15 of the selector 0x8003 picks the room's own events, and the rest is the number 3. The
    // selector 0x0030 in the test above, without that bit, picked a disc event.
    EXPECT_EQ(g_EventInterpreter.source, kEventSourceRoomLocal);
    Idle();
    EXPECT_EQ(EvaluateRoomTriggers(4), 1);
    // Heights grow downwards, so the sign is turned and the result kept as a byte of whole tiles:
    // a height of -256 would give 2.
    EXPECT_EQ(GetScriptFlag(402), static_cast<uint8_t>(-(FindLowestGimmickOnTile(1, 1) / 128)));
    // The third entry has the same mask and no conditions, but the second comes first in the table
    // and holds.
    EXPECT_EQ(g_EventInterpreter.eventNumber, 5);
}

TEST_F(RoomTriggersTest, KindsOneSixtyFourAndTwoFiftyFive) {
    OV::Test::EventScriptBuilder entry;
    entry.Op(0xFF);
    InstallRoomTriggers(TriggerProgramBuilder().Entry(0xFF, 0x0002, {}).Build(), entry.Build(), {}, 1);
    EXPECT_EQ(EvaluateRoomTriggers(255), 0);
    // The buffered event goes ahead of the entries, although mask 0xFF would also match kind 1.
    EXPECT_EQ(EvaluateRoomTriggers(1), 1) << "the buffered event";
    EXPECT_EQ(g_EventInterpreter.source, kEventSourceBuffer);
    EXPECT_EQ(EvaluateRoomTriggers(255), 2) << "answers without evaluating an entry";
    EXPECT_EQ(EvaluateRoomTriggers(2), 2) << "an event started by kind 1 holds the mask kinds back";
    Idle();
    EXPECT_EQ(EvaluateRoomTriggers(2), 1);
    EXPECT_EQ(g_EventInterpreter.eventNumber, 2);
    EXPECT_EQ(EvaluateRoomTriggers(2), 1) << "an event a trigger entry started does not";
    // Kind 64 takes the event number from the second argument and replaces the request that is
    // still pending from the call before.
    EXPECT_EQ(EvaluateRoomTriggers(64, 77), 1);
    EXPECT_EQ(g_EventInterpreter.eventNumber, 77);
    EXPECT_EQ(g_EventInterpreter.source, kEventSourceDisc);
    Idle();
    // The first kind 1 call used up the buffered event, so this one falls through to the entries.
    EXPECT_EQ(EvaluateRoomTriggers(1), 1) << "without a buffered event kind 1 is a mask kind";
    EXPECT_EQ(g_EventInterpreter.eventNumber, 2);
}

TEST_F(RoomTriggersTest, ProgramsThatRunOutOfTheirBytesFireNothing) {
    OV::Test::LogCapture log;
    EXPECT_EQ(EvaluateRoomTriggers(2), 0) << "no program";
    Install({0x40, 0x00, 0xFF, 0xFF});  // entry offset outside the program
    EXPECT_EQ(EvaluateRoomTriggers(2), 0);
    // Condition 14 needs an actor and four rectangle bytes, but the program ends after the actor.
    Install({4, 0, 0xFF, 0xFF, 0xFF, 1, 0, 14, 0x05, 0x10});  // a condition cut short
    EXPECT_EQ(EvaluateRoomTriggers(2), 0);
    // The player does stand on tile (3, 4), so the condition holds and the missing 255 alone keeps
    // the entry from firing.
    Install({4, 0, 0xFF, 0xFF, 0xFF, 1, 0, 1, 3, 4});  // no end byte
    EXPECT_EQ(EvaluateRoomTriggers(2), 0);
    Install({2});  // not even one offset
    EXPECT_EQ(EvaluateRoomTriggers(2), 0);
    TriggerProgramBuilder full;
    // Mask 0x01 does not match kind 2, so the search passes over all sixteen entries and must stop
    // without an end mark.
    for (int i = 0; i < 16; ++i) full.Entry(0x01, 1, {});
    Install(full.Build(false));
    EXPECT_EQ(EvaluateRoomTriggers(2), 0) << "16 entries without an end mark request nothing";
    EXPECT_EQ(GetEventRunState(), kEventIdle);
}

TEST_F(RoomTriggersTest, InstallClearsRoomFlagsAndFollowsTheRoomExitState) {
    // Two flags on either side of 32 to 63 are set as well, to show that clearing stops exactly at
    // both ends of that range.
    for (int32_t i = 30; i < 66; ++i) g_ScriptFlags.bytes[i] = 1;
    g_ScriptFlags.bytes[kFlagRoomEntry] = 1;
    const std::vector<uint8_t> entry(100, 0xFF);
    EXPECT_EQ(InstallRoomTriggers({}, entry, {}, 0), 0);
    for (int32_t i = 30; i < 66; ++i) EXPECT_EQ(GetScriptFlag(i), i >= 32 && i < 64 ? 0 : 1) << i;
    EXPECT_EQ(GetScriptFlag(kFlagRoomEntry), 0);
    EXPECT_EQ(g_RoomTriggers.bufferedEventPresent, 1);
    EXPECT_EQ(g_EventInterpreter.scriptBuffer[99], 0xFF);

    g_EventInterpreter.runState = kEventRunning;
    g_EventInterpreter.roomExitState = kRoomExitCarryOn;
    // The entry event is all 0xFF, so a zeroed buffer shows whether the install copied it.
    std::memset(g_EventInterpreter.scriptBuffer, 0, kEventScriptBytes);
    EXPECT_EQ(InstallRoomTriggers({}, entry, {}, 1), 1);
    // This is the state a waiting room exit instruction looks for before it lets its script go on.
    EXPECT_EQ(g_EventInterpreter.roomExitState, kRoomExitArrived);
    EXPECT_EQ(g_EventInterpreter.scriptBuffer[0], 0) << "the running event keeps the buffer";

    g_EventInterpreter.roomExitState = kRoomExitEndWithRoom;
    EXPECT_EQ(InstallRoomTriggers({}, {}, {}, 1), 0);
    EXPECT_EQ(GetEventRunState(), kEventIdle);
    EXPECT_EQ(g_EventInterpreter.roomExitState, kRoomExitNone);
    EXPECT_EQ(g_RoomTriggers.bufferedEventPresent, 0);

    OV::Test::LogCapture log;
    // One byte more than the script buffer holds. The event is dropped whole: the buffer still has
    // the zero from the memset above.
    EXPECT_EQ(InstallRoomTriggers({}, std::vector<uint8_t>(kEventScriptBytes + 1, 1), {}, 1), 0);
    EXPECT_EQ(g_RoomTriggers.bufferedEventPresent, 0);
    EXPECT_TRUE(LogContains(log, "is refused"));
    EXPECT_EQ(g_EventInterpreter.scriptBuffer[0], 0);
}

TEST_F(RoomTriggersTest, ReleaseGivesTheBlocksBackAndEndsAnEventThatEndsWithTheRoom) {
    // Allocating and freeing 24 bytes records where the bottom of the heap stands. The same
    // request lands on the same address later if both blocks installed in between have been given
    // back.
    void* probe = GameHeapAllocBottom(24);
    GameHeapFreeBottom(probe);
    InstallRoomTriggers(std::vector<uint8_t>(500, 0xFF), {}, std::vector<uint8_t>(800, 0), 1);
    EXPECT_NE(g_RoomTriggers.program, nullptr);
    g_EventInterpreter.roomExitState = kRoomExitEndWithRoom;
    g_EventInterpreter.actorMoved[4] = 1;
    // The lambda captures nothing, so the list it fills has to be static, and is cleared because
    // it outlives a single run of the test.
    static std::vector<std::string> resets;
    resets.clear();
    SetEventActorCallObserver([](const char* service, std::span<const int32_t> arguments) {
        resets.push_back(std::string(service) + "(" + std::to_string(arguments[0]) + ")");
    });
    // Taken from the top of the heap, so it does not disturb the address compared at the bottom.
    g_EventInterpreter.nextEventBuffer = static_cast<uint8_t*>(GameHeapAllocTop(kEventScriptBytes));
    g_EventInterpreter.nextEventPending = 1;
    ReleaseRoomTriggers();
    EXPECT_EQ(g_EventInterpreter.nextEventBuffer, nullptr) << "the preloaded next event is dropped";
    EXPECT_EQ(g_RoomTriggers.program, nullptr);
    EXPECT_EQ(g_RoomTriggers.roomLocalTable, nullptr);
    EXPECT_EQ(GameHeapAllocBottom(24), probe) << "both blocks are back";
    // Actor 4 is the one marked as moved, and the list must hold its reset and no other call.
    EXPECT_EQ(resets, std::vector<std::string>{"ResetActorMotion(4)"});
}

}  // namespace
}  // namespace OV::Game
