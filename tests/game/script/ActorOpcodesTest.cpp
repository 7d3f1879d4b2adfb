/*
 * Feeds single event-script instructions to the dispatch table and checks what their handlers do:
 * the actor services called, the flags written, the actor marked as moved and the result code.
 * SetUp places four actors whose positions the expected numbers derive from. Run copies an
 * instruction into the interpreter's script buffer, restarts the call list and dispatches, while
 * an observer turns each reported service call into one line of text. Actors, flags and
 * interpreter state are global, so an instruction sees what earlier ones in the same test left
 * behind. The last test runs a whole event instead, to cover the cleanup that follows the end of a
 * script.
 */
#include "ScriptTestFixture.h"

#include "game/ai/AiRecords.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/Mechanisms.h"
#include "game/field/ModelLoader.h"
#include "game/field/Terrain.h"
#include "game/script/ActorOpcodes.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"
#include "support/ActorFixture.h"
#include "support/LogCapture.h"
#include "support/SoundCommandRecorder.h"

#include <string>

namespace OV::Game {
namespace {

using Calls = std::vector<std::string>;
namespace Op = OV::Test::EventOp;

// The actor services the handlers call, as "Name(arguments)".
Calls g_Calls;
// Starts a fresh list and installs the observer. The lambda captures nothing, which is why the
// list it appends to is a global.
void RecordCalls() {
    g_Calls.clear();
    SetEventActorCallObserver([](const char* service, std::span<const int32_t> arguments) {
        std::string line = std::string(service) + "(";
        // Arguments are joined by commas without spaces, so expected strings must be spelled
        // exactly like "ApplyActorPreset(5,9)".
        for (size_t i = 0; i < arguments.size(); ++i) line += (i != 0 ? "," : "") + std::to_string(arguments[i]);
        g_Calls.push_back(line + ")");
    });
}

class ActorOpcodesTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Tiles are 128 units wide, so this is the centre of tile (3, 4): x = 448, z = 576. The
        // distance and facing tests use slot 0 as their second actor.
        PlaceTestActor(0, {.kind = 1, .x = 3 * 128 + 64, .z = 4 * 128 + 64});
        // Slot 5 is the subject of most tests. It stands at (778, -20, 996) in tile (6, 7) and
        // faces 1024, a quarter of the 4096-step circle. Changing any of these numbers changes the
        // expected relative moves, turns and distances below.
        PlaceTestActor(5, {.scriptId = 0x21, .kind = 4, .x = 6 * 128 + 10, .y = -20, .z = 7 * 128 + 100, .facing = 1024});
        PlaceTestActor(9, {.scriptId = 0x30, .kind = 2, .x = 1000, .z = 1000});
        PlaceTestActor(12, {.scriptId = 0x31, .kind = 4});
        // Animation numbers are a bank's base plus an index: bank 3 with index 4 is expected as
        // 250 + 4 = 254. There are four banks, so bank 4 does not exist.
        const uint8_t bases[4] = {0, 100, 200, 250};
        std::copy(std::begin(bases), std::end(bases), g_AnimationBankBases);
    }
    // Runs one instruction through the dispatch table and returns the services it called.
    Calls Run(const std::vector<uint8_t>& bytes, EventOpResult* result = nullptr) {
        // Catches a test instruction with a missing or surplus operand byte, which the handler
        // would otherwise read as something else.
        EXPECT_EQ(bytes.size(), g_EventOpLengthTable[bytes[0]]) << "opcode " << int(bytes[0]);
        std::memcpy(g_EventInterpreter.scriptBuffer + 16, bytes.data(), bytes.size());
        RecordCalls();
        const uint8_t* pc = g_EventInterpreter.scriptBuffer + 16;
        const EventOpResult r = g_EventDispatchTable[bytes[0]](pc, 0, bytes[0]);
        if (result != nullptr) *result = r;
        // Returned by value, so a caller's list survives the clearing done by the next Run.
        return g_Calls;
    }
};

// Operand words are stored low byte first. The high nibble of an actor word picks its form: 0x1005
// is slot 5, 0x0021 is script id 0x21, which slot 5 carries, and 0x3005 is a literal that names no
// actor.
TEST_F(ActorOpcodesTest, EachHandlerDecodesItsOperandsForItsService) {
    // marks tells whether the handler must record the actor as moved. Marked actors get their
    // motion reset when the event ends, so a wrong mark would show only then.
    struct Case {
        const char* name;
        std::vector<uint8_t> instruction;
        Calls calls;
        bool marks;
    };
    // Some numbers traced: tile (6, 7) packs as 7 * 65536 + 6 = 458758. In the relative move, 201
    // is 2 * 100 + 1, where the low bit means relative, so x = 778 + 100 = 878, y = -20 - 5 = -25
    // and z = 996 + 30 = 1026; 200 has the bit clear and means x = 100. Angle bytes count 16 units
    // each. From facing 1024 to 0, the positive way is 3072 and the short way -1024; to 128 * 16 =
    // 2048 the negative way is 1024 - 4096 = -3072.
    const Case cases[] = {
        {"setting", {0x1E, 5, 0x10, 7}, {"ApplyEventActorSetting(5,7)"}, false},
        {"walk to a tile", {0x21, 5, 0x10, 2, 0, 3}, {"ClearActorModelMotion(5)"}, true},
        {"move to a tile", {0x25, 5, 0x10, 6, 0, 7, 0, 255, 9}, {"MoveActorToTile(5,458758,-1,9)", "ClearActorModelMotion(5)"}, true},
        {"move relative", {0x26, 5, 0x10, 201, 0, 0xFB, 0xFF, 30, 0, 255, 4, 5},
         {"MoveActorToPoint(5,878,-25,1026,32768,4,5)", "ClearActorModelMotion(5)"}, true},
        {"move absolute facing", {0x26, 5, 0x10, 200, 0, 1, 0, 2, 0, 3, 4, 5},
         {"MoveActorToPoint(5,100,1,2,48,4,5)", "ClearActorModelMotion(5)"}, true},
        {"face a tile", {0x27, 5, 0x10, 4, 1, 6, 2}, {"SetActorTileTarget(5,4,1,6,2)", "ClearActorModelMotion(5)"}, true},
        {"slide", {0x28, 5, 0x10, 0x90, 1, 0, 0, 0x2C, 1, 8}, {"SlideActorToPoint(5,200,0,300,8)", "ClearActorModelMotion(5)"}, true},
        {"walk to a point", {0x2A, 5, 0x10, 0xF4, 1, 0x58, 2}, {"ClearActorModelMotion(5)"}, true},
        {"turn to an angle", {0x2B, 5, 0x10, 16, 0, 3}, {"TurnActorToAngle(5,256,3)"}, true},
        {"turn the positive way", {0x2B, 5, 0x10, 0, 1, 3}, {"TurnActorBy(5,3072,3)"}, true},
        {"turn the negative way", {0x2B, 5, 0x10, 128, 255, 3}, {"TurnActorBy(5,-3072,3)"}, true},
        {"turn the short way", {0x2B, 5, 0x10, 0, 2, 3}, {"TurnActorBy(5,-1024,3)"}, true},
        {"face an actor", {0x2C, 5, 0x10, 0, 0x10, 2}, {"TurnActorTowardPoint(5,262147,2)"}, true},
        {"face a point", {0x2D, 5, 0x10, 2, 1, 3, 4}, {"TurnActorTowardPoint(5,196866,4)"}, true},
        {"place the model", {0x2E, 5, 0x10, 1, 0, 2, 0, 3, 0, 1}, {"PlaceActorModel(5,1,2,3,1)"}, false},
        {"move with speed", {0x33, 5, 0x10, 1, 10, 0, 20, 0, 30, 0, 7}, {"MoveActorWithSpeed(5,10,20,30,7)"}, true},
        {"aim", {0x33, 5, 0x10, 0, 10, 0, 20, 0, 30, 0, 7}, {"AimActorAtPoint(5,10,20,30,7)"}, true},
        {"idle animation", {0x37, 5, 0x10, 3, 4}, {"SetActorIdleAnimation(5,254)"}, false},
        {"default idle animation", {0x37, 5, 0x10, 3, 255}, {"SetActorIdleAnimation(5,13)"}, false},
        {"idle animation of no bank", {0x37, 5, 0x10, 4, 4}, {}, false},
        {"load animations", {0x3A, 0x10, 0, 0x36}, {"QueueActorAnimationLoadVariant(2,16,29)"}, false},
        {"release a shared slot", {0x3C, 0x05}, {"ReleaseSharedAnimationSlot(1)"}, false},
        {"preset", {0x71, 5, 0x10, 9}, {"ApplyActorPreset(5,9)"}, false},
        {"a literal reaches no service", {0x71, 0x05, 0x30, 9}, {}, false},
        {"a slot past 16 is no actor", {0x2B, 0x11, 0x10, 16, 0, 3}, {}, false},
        {"an unknown script id is no actor", {0x2B, 0x99, 0x00, 16, 0, 3}, {}, false},
        {"a script id", {0x71, 0x21, 0x00, 9}, {"ApplyActorPreset(5,9)"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share actor 5 and the mark is sticky, so without this a case could pass on the
        // mark of the one before it.
        g_EventInterpreter.actorMoved[5] = 0;
        EventOpResult result = 99;
        EXPECT_EQ(Run(c.instruction, &result), c.calls);
        EXPECT_EQ(result, kEventContinue);
        EXPECT_EQ(IsEventActorMoved(5), c.marks);
    }
    // The shade pulse goes to the actor's model: a step of rate x 2.
    EXPECT_EQ(Run({0x5D, 5, 0x10, 2}), Calls{});
    // The pulse is written into the model without a reported service, so the empty call list
    // proves nothing by itself and the model has to be read.
    ASSERT_NE(g_ActorModelTable[5], nullptr);
    EXPECT_EQ(g_ActorModelTable[5]->colourPulse, 4);
}

// A scripted walk hands the actor to scripted navigation (its control bit 2) until the path ends;
// the script's wait on the walk gives it back.
TEST_F(ActorOpcodesTest, WalksPutTheActorUnderScriptedNavigationUntilTheWaitSeesTheEnd) {
    // Both walking instructions are covered: 0x21 goes to tile (2, 3), 0x2A to the point (0x01F4,
    // 0x0258) = (500, 600).
    for (const std::vector<uint8_t>& walk : {std::vector<uint8_t>{0x21, 5, 0x10, 2, 0, 3},
                                             std::vector<uint8_t>{0x2A, 5, 0x10, 0xF4, 1, 0x58, 2}}) {
        // Clears the bit left by the previous walk, so each instruction has to set it itself.
        SetActorScriptControlFlags(5, 0);
        Run(walk);
        EXPECT_EQ(GetActorScriptControlFlags(5) & 2, 2) << "opcode " << int(walk[0]);
    }
    static NavTileGrid grid{};
    AiActorState ai{}, route{};
    uint32_t modelTile = 0;
    // The model's tile is 0 while the destination is tile (2, 3), packed with z in the high half.
    // The two differ, so the route counts as unfinished.
    route.modelTile = &modelTile;
    route.destinationTile = 0x00030002;
    ai.scriptedRoute = &route;
    g_NavTileGrid = &grid;
    g_AiStateTable[5] = &ai;
    EventOpResult result = 0;
    // The condition word 0x0001 waits for the walk. Retry makes the interpreter run the same
    // instruction again, so the wait needs no state of its own here.
    Run({Op::kWaitActorState, 5, 0x10, 0x01, 0x00}, &result);
    EXPECT_EQ(result, kEventRetry);
    EXPECT_EQ(GetActorScriptControlFlags(5) & 2, 2) << "still walking";
    ai.scriptedRoute = nullptr;  // arrived: the route is freed
    Run({Op::kWaitActorState, 5, 0x10, 0x01, 0x00}, &result);
    EXPECT_EQ(result, kEventContinue);
    EXPECT_EQ(GetActorScriptControlFlags(5) & 2, 0) << "other actors count again";
    // ai is a local and the table holds its address, so the entry must be cleared before the test
    // returns.
    g_AiStateTable[5] = nullptr;
    g_NavTileGrid = nullptr;
}

// The operand is added to a base taken from the weapon type: type 2 reads table entry 4, and 30 +
// 6 gives sound 36.
TEST_F(ActorOpcodesTest, TheWeaponAnimationPlaysItsSoundOverTheWeaponTypesDrawSound) {
    OV::Test::InstallSfxRecorder();
    GetActorModel(5)->weaponType = 2;
    g_WeaponDrawSounds[4] = 30;
    Run({Op::kWeaponAnimation, 5, 0x10, 6});
    EXPECT_EQ(OV::Test::g_RecordedSfx, std::vector<int32_t>{36});
}

TEST_F(ActorOpcodesTest, WhileSkippingMovesLandAtOnceAndStillMarkTheActor) {
    g_EventInterpreter.skipState = kEventSkipping;
    // Durations and speeds become 0. Walks turn into slides with time 0, and a tile destination
    // becomes the tile's centre: tile (2, 3) is 2 * 128 + 64 = 320 and 3 * 128 + 64 = 448.
    const std::pair<std::vector<uint8_t>, Calls> cases[] = {
        {{0x21, 5, 0x10, 2, 0, 3}, {"SlideActorToPoint(5,320,0,448,0)", "ClearActorModelMotion(5)"}},
        {{0x2A, 5, 0x10, 0xF4, 1, 0x58, 2}, {"SlideActorToPoint(5,500,0,600,0)", "ClearActorModelMotion(5)"}},
        {{0x25, 5, 0x10, 6, 0, 7, 0, 255, 9}, {"MoveActorToTile(5,458758,0,0)", "ClearActorModelMotion(5)"}},
        {{0x2B, 5, 0x10, 16, 0, 3}, {"TurnActorToAngle(5,256,0)"}},
        {{0x33, 5, 0x10, 1, 10, 0, 20, 0, 30, 0, 7}, {"MoveActorWithSpeed(5,10,20,30,0)"}},
    };
    for (const auto& [instruction, calls] : cases) {
        g_EventInterpreter.actorMoved[5] = 0;
        EXPECT_EQ(Run(instruction), calls);
        EXPECT_TRUE(IsEventActorMoved(5));
    }
}

TEST_F(ActorOpcodesTest, GroupsSelectTheOccupiedSlotsOfKindFourOrAll) {
    // The word 0x2003 selects kind 4, so slot 0 (kind 1) and slot 9 (kind 2) are passed over.
    // 0x2000 selects every occupied slot, and calls come in slot order.
    EXPECT_EQ(Run({0x1E, 0x03, 0x20, 7}), (Calls{"ApplyEventActorSetting(5,7)", "ApplyEventActorSetting(12,7)"}));
    EXPECT_EQ(Run({0x1E, 0x00, 0x20, 7}), (Calls{"ApplyEventActorSetting(0,7)", "ApplyEventActorSetting(5,7)",
                                                "ApplyEventActorSetting(9,7)", "ApplyEventActorSetting(12,7)"}));
    // Slot 1 is given no script id. Once it is occupied, slots 5, 9 and 12 are no longer reached
    // although they still hold actors.
    PlaceTestActor(1, {.kind = 2});
    EXPECT_EQ(Run({0x1E, 0x00, 0x20, 7}), Calls{"ApplyEventActorSetting(0,7)"}) << "the list stops at slot 1";
    EXPECT_EQ(Run({0x1E, 0x06, 0x00, 7}), Calls{}) << "an unknown script id";
}

TEST_F(ActorOpcodesTest, PositionsGoIntoFlags) {
    // Three consecutive flags are written: 778 / 128 = 6 for x, 0 for the height of -20, and 996 /
    // 128 = 7 for z.
    Run({0x1F, 5, 0x10, OV::Test::Lo(500), OV::Test::Hi(500)});
    EXPECT_EQ(GetScriptFlag(500), 6);
    EXPECT_EQ(GetScriptFlag(501), 0);
    EXPECT_EQ(GetScriptFlag(502), 7);
    // Filled with a recognisable value first, so that a write to the second or third flag would
    // show.
    g_ScriptFlags.bytes[511] = g_ScriptFlags.bytes[512] = 9;
    Run({0x1F, 6, 0x10, OV::Test::Lo(510), OV::Test::Hi(510)});
    EXPECT_EQ(GetScriptFlag(510), 255) << "an empty slot";
    EXPECT_EQ(GetScriptFlag(511), 9) << "only the first flag is written";

    // Actor 5 stands 394 units along x and 484 along z from the player.
    const int32_t dx = 6 * 128 + 10 - (3 * 128 + 64), dz = 7 * 128 + 100 - (4 * 128 + 64);
    // With 778 - 448 = 330 and 996 - 576 = 420 this is the root of 285300, about 534 units.
    const int32_t distance = Render::IntegerSquareRoot(dx * dx + dz * dz);
    struct Case {
        uint8_t divisor;
        int32_t expected;
    };
    // 534 / 4 = 133 fits a flag. 534 / 1 does not and is stored as 255, the value a zero divisor
    // gives as well.
    for (const Case& c : {Case{4, distance / 4}, Case{0, 255}, Case{1, 255}}) {
        Run({0xB2, 5, 0x10, 0, 0x10, c.divisor, OV::Test::Lo(520), OV::Test::Hi(520)});
        EXPECT_EQ(GetScriptFlag(520), c.expected) << int(c.divisor);
        // The direction is reduced from 4096 steps to the 256 of a byte; the mask brings negative
        // angles into the same range.
        EXPECT_EQ(GetScriptFlag(521), (Render::Atan2Fixed(dx, dz) >> 4) & 0xFF);
    }
    Run({0xB6, 5, 0x10, 0, 0x10, OV::Test::Lo(530), OV::Test::Hi(530)});
    EXPECT_EQ(GetScriptFlag(530), distance / 128);
    // Opposite corners differ by 65535 on each axis, and the sum of the squares exceeds an
    // int32_t. The expected distance is therefore the root of INT32_MAX, 46340. Divided by 128
    // that is 362, of which the flag keeps the low byte, 106: this instruction wraps where 0xB2
    // stops at 255.
    PlaceTestActor(5, {.x = 32767, .z = 32767});
    PlaceTestActor(0, {.kind = 1, .x = -32768, .z = -32768});
    Run({0xB6, 5, 0x10, 0, 0x10, OV::Test::Lo(530), OV::Test::Hi(530)});
    EXPECT_EQ(GetScriptFlag(530), (Render::IntegerSquareRoot(INT32_MAX) / 128) & 0xFF) << "far apart";
}

TEST_F(ActorOpcodesTest, LootIsQueuedAndTheScriptWaitsForTheTransition) {
    EventOpResult result = 0;
    Run({Op::kGiveLoot, 0x34, 0x12, 2, 0x78, 0x56, 9}, &result);
    EXPECT_EQ(result, kEventRetry);
    // Read before the later runs, so the pointer can be compared afterwards to show that retries
    // add nothing.
    const auto* loot = static_cast<const LootRecord*>(GetLootQueueHead());
    ASSERT_NE(loot, nullptr);
    EXPECT_EQ(loot->source, 255u) << "made by a script";
    EXPECT_EQ(loot->items[0].id, 0x1234);
    EXPECT_EQ(loot->items[0].count, 2);
    EXPECT_EQ(loot->items[0].state, 3);
    EXPECT_EQ(loot->items[1].id, 0x5678);
    EXPECT_EQ(loot->items[1].count, 9);
    EXPECT_EQ(loot->next, nullptr);
    // An announcement waits for the effects: the transition still runs.
    g_InGameSubMode = 5;
    g_EffectBusyFlags = 1;
    Run({Op::kGiveLoot, 0x34, 0x12, 2, 0x78, 0x56, 9}, &result);
    EXPECT_EQ(result, kEventRetry) << "the transition still runs";
    // The effect flags stay busy on purpose. Only the sub-mode changes, so the move from retry to
    // yield is due to it alone.
    g_InGameSubMode = 2;  // it ended
    Run({Op::kGiveLoot, 0x34, 0x12, 2, 0x78, 0x56, 9}, &result);
    EXPECT_EQ(result, kEventYield);
    EXPECT_EQ(GetLootQueueHead(), loot) << "queued once";
    EXPECT_EQ(g_FlowOpcodes.battleTransition, 0);
}

TEST_F(ActorOpcodesTest, JointScreenAngleWithoutAJointIsZero) {
    // Starts with non-zero fields, so the values checked below must have been written by the call
    // even though there is no joint.
    JointScreenAngle record{1, 2, 3};
    EXPECT_EQ(GetActorJointScreenAngle(7, &record), 0) << "an empty slot";
    EXPECT_EQ(record.x, -1000);
    EXPECT_EQ(record.y, 0);
    EXPECT_EQ(GetActorJointScreenAngle(0x2000, &record), 0) << "a literal";
}

TEST_F(ActorOpcodesTest, WaitsAndTablesAreBounded) {
    EventOpResult result = 0;
    Run({Op::kWaitActorState, 5, 0x10, 0x80, 0x00}, &result);
    EXPECT_EQ(result, kEventRetry) << "bit 7 waits until the actor's pose is reached";
    Run({Op::kWaitActorState, 0x20, 0x00, 0x80, 0x00}, &result);
    EXPECT_EQ(result, kEventContinue) << "no actor, no wait";

    g_EventInterpreter.skipState = kEventSkipping;
    Run({0x3C, 0x06}, &result);  // a shared slot released; skipping yields
    EXPECT_EQ(result, kEventYield);
    // Ends skipping again, or the stance instructions below would run in that mode too.
    g_EventInterpreter.skipState = kEventSkipNone;

    OV::Test::LogCapture log;
    Run({0x3F, 5, 0x10, 120});
    // Taken after 120 was accepted, so the comparison shows that the refused 121 keeps the earlier
    // result and not just a default.
    const uint32_t stance = GetActor(5)->stance & 1;
    Run({0x3F, 5, 0x10, 121});
    EXPECT_EQ(GetActor(5)->stance & 1, stance) << "a refused stance changes nothing";
    EXPECT_TRUE(LogContains(log, "stance 121 refused"));
}

TEST_F(ActorOpcodesTest, LoadAnimationsQueuesASharedBankAsItsVariant) {
    OV::Test::RecordModelLoads();
    Run({0x3A, 0x10, 0, 0x36});  // B 0x36: bank 2, variant 1, parameter 3 + 26
    // Asserted, not expected, because element 0 is read next.
    ASSERT_EQ(OV::Test::g_QueuedModelLoads.size(), 1u);
    const ModelLoadRequest& r = OV::Test::g_QueuedModelLoads[0];
    EXPECT_EQ(r.kind, kModelKindBankDisc);
    EXPECT_EQ(r.type, 1) << "variant 1: a shared bank";
    EXPECT_EQ(r.actor, 2);
    EXPECT_EQ(r.model, 16) << "the file";
    EXPECT_EQ(r.link, 29);
}

// The preset does not mark its actor and two turns do, so exactly actors 5 and 9 are due for a
// reset.
TEST_F(ActorOpcodesTest, MovedActorsHaveTheirMotionResetWhenTheEventEnds) {
    OV::Test::EventScriptBuilder b;
    b.Op(0x2B, {5, 0x10, 16, 0, 3});
    b.Op(0x2B, {9, 0x10, 16, 0, 3});
    b.Op(0x71, {5, 0x10, 9});
    b.Op(0xFF);
    StartBufferEvent(b.Build());
    // Started after the event is set up, so the list holds only what the script's own steps call.
    RecordCalls();
    // The turns take a frame of the actor pass; the event waits for them.
    for (int frame = 0; frame < 8 && (frame == 0 || GetEventRunState() != kEventIdle); ++frame) {
        StepEventScripts();
        for (const int32_t id : {5, 9})
            if (ActorModel* m = GetActorModel(id)) UpdateActorBodyTransform(*m, 0);
    }
    EXPECT_EQ(GetEventRunState(), kEventIdle);
    EXPECT_EQ(GetActorModel(5)->facing, 256) << "the turn ran";
    // Script order first, then the resets by slot once the script is over. Actor 5 is touched by
    // two instructions but reset once.
    const Calls expected = {"TurnActorToAngle(5,256,3)", "TurnActorToAngle(9,256,3)", "ApplyActorPreset(5,9)",
                            "ResetActorMotion(5)", "ResetActorMotion(9)"};
    EXPECT_EQ(g_Calls, expected);
}

}  // namespace
}  // namespace OV::Game
