/*
 * Tests the animation of one actor model, from resolving an animation id to the motion, sounds and
 * trails its events cause. The usual path is to build a sequence bank in memory, hang it on the
 * model, start it with PlayActorAnimation and call UpdateActorSkeleton once per frame, then read
 * the model's fields. The fixture keeps the model in slot 2 of the global actor table and sets the
 * event lengths by which a stream is read. Some tests let an event script make the requests
 * instead, because a running event changes how a repeated request is treated.
 */
#include "game/field/ActorAnimation.h"

#include "game/base/GameHeap.h"
#include "game/base/ModelTables.h"
#include "game/effects/EffectManager.h"
#include "game/field/ActorSounds.h"
#include "game/field/Actors.h"
#include "game/script/EventScript.h"
#include "game/session/FieldReset.h"
#include "support/HostTestSupport.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"

#include "support/ActorFixture.h"
#include "support/SoundCommandRecorder.h"
#include "support/EventScriptBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

using OV::Test::SequenceSpec;

// Events: an opcode, its operands, then the delay to the next event.
std::string Ev(std::initializer_list<int> bytes) {
    std::string s;
    // The cast keeps the low eight bits, so 255 and 0xFE come out as the bytes the event reader
    // expects, also where char is signed.
    for (int b : bytes) s.push_back(char(b));
    return s;
}

class ActorAnimationTest : public ::testing::Test {
protected:
    // Tests with a case table call this again for each case to get a fresh model. The field state
    // is reset first, while the old model still exists, and only then is the model replaced.
    void SetUp() override {
        ResetFieldState();
        // A length counts the opcode itself, so 1 means no operands and opcode 36 with its two
        // operands has 3. A test that uses another opcode with operands must set its length first,
        // or the operands are read as the next event.
        std::memset(g_AnimationEventLengths, 1, sizeof g_AnimationEventLengths);
        g_AnimationEventLengths[20] = 2;
        g_AnimationEventLengths[36] = 3;
        g_AnimationEventLengths[55] = 2;
        model = std::make_unique<ActorModel>();
        std::memset(static_cast<void*>(model.get()), 0, sizeof(ActorModel));
        m().actorId = 2;
        m().jointCount = 2;
        m().radius = 64;
        m().boundHeaderIndex = 255;
        m().sequenceStep = 1;
        // Model data with a bend table of 8-byte entries at byte 96.
        modelData.assign(128, 0);
        const uint32_t table = 96;
        // The model data names its bend table by the offset stored at byte 56. The table at 96
        // leaves room for four entries of 8 bytes in the 128 bytes.
        std::memcpy(modelData.data() + 56, &table, 4);
        m().modelData = modelData.data();
        m().modelDataSize = uint32_t(modelData.size());
        // Only slot 2 is filled, which lets other tests use slot 3 as an actor that does not
        // exist.
        g_ActorModelTable[2] = model.get();
    }
    void TearDown() override { ResetFieldState(); }
    ActorModel& m() { return *model; }
    // Points the given model field at a copy kept in banks, not at the argument, which is usually
    // a temporary. The pointer is taken after the push, so it refers to the string in its final
    // place.
    void SetBank(const uint8_t*& slot, uint32_t& bytes, const std::string& bank) {
        banks.push_back(bank);
        slot = reinterpret_cast<const uint8_t*>(banks.back().data());
        bytes = uint32_t(banks.back().size());
    }
    // Reads the first value of bend entry 3, at byte 96 + 8 * 3 = 120, as a copy because the
    // buffer is plain bytes.
    int16_t BendX() {
        int16_t v;
        std::memcpy(&v, modelData.data() + 96 + 8 * 3, 2);
        return v;
    }

    std::unique_ptr<ActorModel> model;
    std::vector<uint8_t> modelData;
    std::vector<std::string> banks = std::vector<std::string>();
    // Growing the vector would move its strings, and a short string carries its bytes with it,
    // leaving the model with stale pointers. With room for eight, several banks can stay bound at
    // once.
    void Reserve() { banks.reserve(8); }
};

TEST_F(ActorAnimationTest, IdsResolveToTheirBanks) {
    Reserve();
    SetBank(m().baseBank, m().baseBankBytes, OV::Test::BuildSequenceBank(2, {{.length = 10}}, {0}));
    // The last list maps an animation id to a sequence, with 255 for none. Id 1 is the second
    // sequence (length 12) and id 2 the first (length 11), while ids 0 and 3 are missing here.
    SetBank(m().ownBank, m().ownBankBytes, OV::Test::BuildSequenceBank(2, {{.length = 11}, {.length = 12}}, {255, 1, 0, 255}));
    m().ownBankCount = 4;
    std::vector<uint8_t> fifteen(15, 0);
    SetBank(m().secondBank, m().secondBankBytes, OV::Test::BuildSequenceBank(2, {{.length = 13}}, fifteen));
    m().secondBankCount = 15;
    SetBank(m().sharedBanks[1], m().sharedBankBytes[1], OV::Test::BuildSequenceBank(2, {{.length = 14}}, {0, 0}));
    struct Case {
        int id;
        bool resolves;
        const uint8_t* bank;
    };
    // Id 0 comes from the base bank, as the own bank lacks it. Id 3 is listed as missing and 4 is
    // past the own bank's count. The second bank's 15 entries end at 114, so 115 is one too far.
    // Id 221 fails because no shared bank has been selected yet.
    const Case cases[] = {
        {0, true, m().baseBank},    {1, true, m().ownBank},      {2, true, m().ownBank},
        {3, false, nullptr},        {4, false, nullptr},         {114, true, m().secondBank},
        {115, false, nullptr},      {120, false, nullptr},       {200, false, nullptr},
        {201, false, nullptr},      {221, false, nullptr},       {254, false, nullptr},
    };
    for (const Case& c : cases) {
        AnimationRef a;
        EXPECT_EQ(ResolveActorAnimation(&m(), c.id, &a), c.resolves) << c.id;
        EXPECT_EQ(a.bank, c.bank) << c.id;
    }
    // Shared banks are numbered from 1, so bank 2 is the one stored at index 1.
    ASSERT_EQ(SelectSharedAnimationBank(2), 0);
    AnimationRef a;
    EXPECT_TRUE(ResolveActorAnimation(&m(), 221, &a)) << "the selected shared bank";
    EXPECT_EQ(SelectSharedAnimationBank(4), -1);

    // 120 resolves to nothing: the base bank's first sequence plays as animation 0.
    ASSERT_EQ(PlayActorAnimation(2, 120, 0, 0), 0);
    EXPECT_EQ(m().animationId, 0);
    EXPECT_EQ(m().boundBank, m().baseBank);
    EXPECT_EQ(m().sequenceLength, 10);
}

TEST_F(ActorAnimationTest, BindingTakesStartValuesAndRequestingTheBoundOneKeepsItRunning) {
    Reserve();
    SequenceSpec q{.length = 40, .scaleFlags = 1, .root = {10, -20, 30},
                   .rotations = {{100, 200, -300}, {8, 16, 24}}, .scales = {{32, 64, 96}, {64, 64, 64}}};
    SetBank(m().ownBank, m().ownBankBytes, OV::Test::BuildSequenceBank(2, {q}, {255, 0}));
    m().ownBankCount = 2;
    ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    EXPECT_EQ(m().animationId, 1);
    EXPECT_EQ(m().sequenceLength, 40);
    EXPECT_EQ(m().targetPose.jointRotations[0].x, 100);
    EXPECT_EQ(m().targetPose.jointRotations[0].z, -300);
    // Binding has already read the three start values of each stream: the cursor stands at 6 for a
    // rotation and at 3 for a scale.
    EXPECT_EQ(m().targetPose.jointRotations[0].cursor, 6);
    EXPECT_EQ(m().targetPose.rootTranslation.y, -20);
    EXPECT_EQ(m().targetPose.jointScales[0].x, 32);
    EXPECT_EQ(m().targetPose.jointScales[0].cursor, 3);
    EXPECT_EQ(m().targetPose.nextEventFrame, -1) << "no events";

    UpdateActorSkeleton(m());
    UpdateActorSkeleton(m());
    EXPECT_EQ(m().targetPose.elapsedFrame, 2);
    EXPECT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    EXPECT_EQ(m().targetPose.elapsedFrame, 2) << "the bound sequence keeps running";
    // Setting the run state is enough to make the same request count as one from a script; no
    // script has to run.
    g_EventInterpreter.runState = kEventRunning;
    EXPECT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    EXPECT_EQ(m().targetPose.elapsedFrame, 0) << "a script restarts it";
    // The key streams hold their start values to the end, which is then held.
    for (int i = 0; i < 45; ++i) UpdateActorSkeleton(m());
    // 45 updates pass the sequence length of 40, so joint 1 must still show its start value after
    // the end.
    EXPECT_EQ(m().currentPose.jointRotations[1].y, 16);
    // Bit 0 of the pose flags says that the sequence has reached its end.
    EXPECT_EQ(m().targetPose.flags & 1, 1);
}

// An event that plays the animation already bound restarts it (outside events the same
// request leaves it running, as above).
TEST_F(ActorAnimationTest, AnEventPlayingTheBoundAnimationRestartsIt) {
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    InitEventInterpreter();
    OV::Test::InstallEventTestTables();
    Reserve();
    SetBank(m().ownBank, m().ownBankBytes, OV::Test::BuildSequenceBank(2, {{.length = 40}}, {255, 0}));
    m().ownBankCount = 2;
    ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    UpdateActorSkeleton(m());
    UpdateActorSkeleton(m());
    ASSERT_EQ(m().targetPose.elapsedFrame, 2);

    OV::Test::EventScriptBuilder b;
    b.Op(OV::Test::EventOp::kAnimateActor, {2, 0x10, 1, 0, 0});  // actor slot 2, animation 1, blend 0
    // The long wait keeps the event alive, so that the run state can still be checked after the
    // loop.
    b.Op(OV::Test::EventOp::kWaitFrames, {60});
    const std::vector<uint8_t> script = b.Build();
    // RequestEvent with the buffer source takes its script from this buffer, so the bytes must be
    // there before the request.
    std::memcpy(g_EventInterpreter.scriptBuffer, script.data(), script.size());
    RequestEvent(7, kEventSourceBuffer);
    ReleasePendingEvent();
    // The skeleton is not updated in this loop, so the elapsed frame can drop from 2 to 0 only
    // through a restart by the script.
    for (int i = 0; i < 4 && m().targetPose.elapsedFrame != 0; ++i) StepEventScripts();
    EXPECT_EQ(GetEventRunState(), kEventRunning);
    EXPECT_EQ(m().targetPose.elapsedFrame, 0) << "the script's request restarts the sequence";
}

// A script plays an animation the actor's banks lack (and it has no base bank to fall
// back on), then waits for the pose to end: the stance that was looping stops and the
// request ends at once, so the script goes on.
TEST_F(ActorAnimationTest, AScriptWaitingForAnAnimationTheModelLacksGoesOn) {
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    InitEventInterpreter();
    OV::Test::InstallEventTestTables();
    Reserve();
    // Animation 1 loops (at its frame 2 event 1 binds it again); animation 2 is 7 frames.
    SetBank(m().ownBank, m().ownBankBytes,
            OV::Test::BuildSequenceBank(2, {{.length = 2, .events = Ev({2, 1, 0})}, {.length = 7}}, {255, 0, 1}));
    m().ownBankCount = 3;
    ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);

    // The recorder has to exist before the script runs, since the missing animation is named only
    // at the first request.
    OV::Test::LogRecorder log;
    OV::Test::EventScriptBuilder b;
    b.Op(OV::Test::EventOp::kAnimateActor, {2, 0x10, 5, 0, 0});      // animation 5 on actor slot 2
    b.Op(OV::Test::EventOp::kWaitActorState, {2, 0x10, 0x80, 0x00});  // until its pose ends
    b.Op(OV::Test::EventOp::kAnimateActor, {2, 0x10, 5, 0, 0});      // asked again
    b.Op(OV::Test::EventOp::kAnimateActor, {2, 0x10, 2, 0, 0});
    b.Op(OV::Test::EventOp::kWaitFrames, {60});
    const std::vector<uint8_t> script = b.Build();
    std::memcpy(g_EventInterpreter.scriptBuffer, script.data(), script.size());
    RequestEvent(7, kEventSourceBuffer);
    ReleasePendingEvent();
    // The script steps before the skeleton, so a request takes effect in the same frame. Ten
    // frames are plenty for a wait that ends at once, while a wait on the looping stance would
    // never end.
    for (int frame = 0; frame < 10; ++frame) {
        StepEventScripts();
        UpdateActorSkeleton(m());
    }
    EXPECT_EQ(m().animationId, 2) << "the script went past its wait";
    EXPECT_EQ(log.Count("actors.sequence", "actor 2: no animation 5 and no base bank; it ends at once"), 1u)
        << "named once, though asked twice";

    // Outside events: the empty sequence stays at its end, and the stance it replaced
    // binds again when asked, from its start.
    g_EventInterpreter.runState = kEventIdle;
    // The looping stance is bound first so that the missing animation has something to replace; id
    // 0 afterwards shows that the stance is gone.
    ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    ASSERT_EQ(PlayActorAnimation(2, 5, 0, 0), 0);
    EXPECT_EQ(m().animationId, 0);
    for (int frame = 0; frame < 3; ++frame) UpdateActorSkeleton(m());
    EXPECT_EQ(GetActorStateFlags(2) & 0x08000180u, 0x08000180u) << "held at the end, and past it every frame";
    ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    EXPECT_EQ(m().animationId, 1);
    EXPECT_EQ(m().targetPose.flags & 1, 0);
    // Frame 2 is where the stance's only event lies, so its stream is being read from the start
    // again.
    EXPECT_EQ(m().targetPose.nextEventFrame, 2);
}

TEST_F(ActorAnimationTest, TheNextAnimationStartsAfterTheEndAndItsDelay) {
    Reserve();
    SetBank(m().ownBank, m().ownBankBytes,
            OV::Test::BuildSequenceBank(2, {{.length = 3}, {.length = 7}}, {255, 0, 1}));
    m().ownBankCount = 3;
    ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    // The arguments are the actor, the animation, its blend and the delay after the end. Actor 16
    // in the next call is outside the table and is refused.
    ASSERT_EQ(SetActorNextAnimation(2, 2, 0, 2), 0);
    EXPECT_EQ(SetActorNextAnimation(16, 2, 0, 2), -1);
    int frames = 0;
    // The loop ends on the change of animation, and the limit of 20 covers a queued animation that
    // never starts.
    while (m().animationId == 1 && frames < 20) {
        UpdateActorSkeleton(m());
        ++frames;
    }
    EXPECT_EQ(frames, 5) << "3 frames to the end, then 2 of delay";
    EXPECT_EQ(m().sequenceLength, 7);
}

TEST_F(ActorAnimationTest, BusyByStateHoldAndAnimation) {
    struct Case {
        uint8_t state, flags, animation;
        int32_t busy;
    };
    // Each row is state, pose flags, animation and the expected answer. Animation 28 counts as
    // busy in state 5 while its pose runs, but not in state 11 with the end flag set. In state 0
    // the animation alone decides, and the ids test the borders of the busy ranges: 70 is busy and
    // 71 is not.
    const Case cases[] = {
        {0, 0, 1, 0},   {1, 0, 1, 1},   {5, 0, 28, 1},  {11, 1, 28, 0}, {0, 0, 59, 1},  {0, 0, 70, 1},
        {0, 0, 71, 0},  {0, 0, 128, 1}, {0, 0, 150, 0}, {0, 0, 164, 1}, {0, 0, 198, 0}, {0, 0, 202, 1},
    };
    for (const Case& c : cases) {
        m().state = c.state;
        m().targetPose.flags = c.flags;
        m().animationId = c.animation;
        EXPECT_EQ(IsActorBusy(2), c.busy) << int(c.state) << "/" << int(c.flags) << "/" << int(c.animation);
    }
    // A slot without a model answers -1, which is neither busy nor free, so callers cannot treat
    // the result as a plain yes or no.
    EXPECT_EQ(IsActorBusy(3), -1);
    m().state = 0;
    m().animationId = 199;
    EXPECT_EQ(HaltActorMotion(2), 199) << "a special pose is kept";
    m().animationId = 200;
    EXPECT_EQ(StopActorMotion(2, 1), 200);
}

TEST_F(ActorAnimationTest, DrawingTheWeaponShowsTheEquipmentAndQueuesTheIdle) {
    EquipmentModel weapon{};
    g_EquipmentModelTable[4] = &weapon;  // actor 2's weapon
    // The second argument is drawn or sheathed, the third the mode. Mode 2 sets the motion bit and
    // shows the weapon but leaves the animation alone.
    SetActorWeaponDrawn(2, 1, 2);
    EXPECT_EQ(m().motion & 0x80, 0x80);
    EXPECT_EQ(weapon.flags & 0x10, 0x10);
    EXPECT_EQ(weapon.shade[0], 0x40);
    EXPECT_EQ(m().nextAnimationId, 0) << "mode 2 plays nothing";
    SetActorWeaponDrawn(2, 0, 0);
    EXPECT_EQ(m().motion & 0x80, 0);
    EXPECT_EQ(m().flagsC & 0x10, 0x10);
    SetActorWeaponDrawn(2, 1, 0);
    EXPECT_EQ(m().nextAnimationId, 1);
    EXPECT_EQ(m().nextAnimationBlend, 16);
    // The flag is cleared so that the repeated request has to set it again if it plays anything.
    // The weapon is already drawn, so nothing may happen.
    m().flagsC = 0;
    SetActorWeaponDrawn(2, 1, 0);
    EXPECT_EQ(m().flagsC & 0x10, 0) << "no change, nothing plays";
    // The weapon lives on this test's stack while the table is global, so the pointer must be
    // taken out before the test returns.
    g_EquipmentModelTable[4] = nullptr;
}

TEST_F(ActorAnimationTest, BodyMovesTurnsAndLooksByItsRemainders) {
    m().x = 64, m().z = 64;
    // Each frame moves by the remainder divided by the frames left: 100 / 3 = 33, then 67 / 2 =
    // 33, then the last 34. The rounding loss ends up in the final frame, so the move lands
    // exactly on 164.
    m().moveRemainder = {100, 0, 128};
    m().moveFrames = 3;
    m().rotationRemainder = {0, -100, 0};
    m().turnFrames = 2;
    m().lookTargetId = -3;
    m().lookTarget = {0, 2000, 0};  // far to one side: the head stops at 800
    m().lookSpeed = 300;
    const int16_t xs[3] = {64 + 33, 64 + 66, 64 + 100};
    for (int frame = 0; frame < 3; ++frame) {
        UpdateActorBodyTransform(m(), 0);
        EXPECT_EQ(m().x, xs[frame]) << frame;
    }
    EXPECT_EQ(m().moveFrames, 0);
    EXPECT_EQ(m().tilePosition & 0xFF, 1u) << "x 164 is tile 1";
    EXPECT_EQ((m().tilePosition >> 16) & 0xFF, 1u) << "z 192 is tile 1";
    // The turn of -100 from facing 0 wraps within 4096 units to a full circle, which gives 3996
    // and not a negative angle.
    EXPECT_EQ(m().facing, 4096 - 100);
    EXPECT_EQ(m().headYaw, 800);
    UpdateActorBodyTransform(m(), 1);
    EXPECT_EQ(m().x, 164) << "the flag holds the body";
}

TEST_F(ActorAnimationTest, EventStreamsScheduleAndEnd) {
    Reserve();
    struct Case {
        const char* name;
        std::string events;
        int frames;
        int16_t nextFrame;
    };
    // A frame byte of 255 is added to the byte after it, so 255 and 10 give 265. The value is not
    // added to the frame of the event before: after an event at frame 2 the next frame is 265, not
    // 267, and in the last case it is 40.
    const Case cases[] = {
        {"opcode 0 first ends the stream", Ev({0, 0, 5}), 1, -1},
        {"a delay of 255 then 10 is frame 265", Ev({2, 25, 255, 10, 0, 0}), 3, 265},
        {"events a frame apart run one a frame", Ev({0, 25, 1, 25, 1, 25, 40, 0, 0}), 2, 40},
    };
    for (const Case& c : cases) {
        SetUp();
        SetBank(m().ownBank, m().ownBankBytes,
                OV::Test::BuildSequenceBank(2, {{.length = 300, .events = c.events}}, {255, 0}));
        m().ownBankCount = 2;
        ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0) << c.name;
        for (int i = 0; i < c.frames; ++i) UpdateActorSkeleton(m());
        EXPECT_EQ(m().targetPose.nextEventFrame, c.nextFrame) << c.name;
    }
}

TEST_F(ActorAnimationTest, RootMotionEventsMoveTheRootBase) {
    Reserve();
    // The lengths include the opcode: 53 carries five operand bytes, 51 and 54 three each, a
    // 16-bit value and a step count.
    g_AnimationEventLengths[51] = 4;
    g_AnimationEventLengths[53] = 6;
    g_AnimationEventLengths[54] = 4;
    // Frame 0: both offsets (x 0x0102, z -2) at once; frame 1: x 300 over 3 steps and
    // the root yaw to 0xF00 over 4 steps.
    const std::string events =
        Ev({0, 53, 0x01, 0x02, 0xFF, 0xFE, 0, 1, 51, 0x01, 0x2C, 3, 0, 54, 0x0F, 0x00, 4, 0, 0, 0});
    SetBank(m().ownBank, m().ownBankBytes,
            OV::Test::BuildSequenceBank(2, {{.length = 10, .events = events}, {.length = 10}}, {255, 0, 1}));
    m().ownBankCount = 3;
    m().baseOffset = {10, 20};
    ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    EXPECT_EQ(m().rootBase[0], 10) << "without a blend the root base is the base offsets";
    UpdateActorSkeleton(m());
    EXPECT_EQ(m().rootBase[0], 0x0102);
    EXPECT_EQ(m().rootBase[1], -2);
    // After one update the event of frame 1 has run as well. It stores only the way still to go,
    // 300 - 258 = 42, and the base itself does not move yet.
    EXPECT_EQ(m().rootPending[0], 300 - 0x0102);
    EXPECT_EQ(m().rootSteps, 3);
    EXPECT_EQ(m().rootCount, 4);
    // Each later frame eases a third of the rest of the offset and a quarter of the rest
    // of the turn, which goes the shorter way (back through 0) and stays within 12 bits.
    const int16_t bases[] = {0x0102 + 14, 0x0102 + 28, 300, 300};
    // The offset moves 42 / 3 = 14, then 28 / 2 = 14, then 14. The yaw goes from 0 to 0xF00
    // (3840), which is 256 back through 4096, in four steps of 64. The offset needs one step less
    // and so rests at 300 in the last frame.
    const int16_t yaws[] = {4096 - 64, 4096 - 128, 4096 - 192, 0xF00};
    for (int frame = 0; frame < 4; ++frame) {
        UpdateActorSkeleton(m());
        EXPECT_EQ(m().rootBase[0], bases[frame]) << frame;
        EXPECT_EQ(m().rootYaw, yaws[frame]) << frame;
    }
    EXPECT_EQ(m().rootBase[1], -2);
    EXPECT_EQ(m().rootPending[0], 0);
    EXPECT_EQ(m().rootSteps, 0);
    EXPECT_EQ(m().rootCount, 0);
    // Another animation blended in over 2 frames brings the root back to its base
    // offsets and the yaw back to 0.
    ASSERT_EQ(PlayActorAnimation(2, 2, 0, 2), 0);
    for (int frame = 0; frame < 2; ++frame) UpdateActorSkeleton(m());
    // The blend leads back to the base offsets from the model, not to the values the events left
    // behind.
    EXPECT_EQ(m().rootBase, (std::array<int16_t, 2>{10, 20}));
    EXPECT_EQ(m().rootYaw, 0);
}

TEST_F(ActorAnimationTest, TrailEventsTakeTheTwoSlotsAndANewAnimationClearsThem) {
    Reserve();
    g_AnimationEventLengths[56] = g_AnimationEventLengths[57] = 2;
    // Frame 0: trails on joints 1, 0 and 1 again (no slot left); frame 4: joint 1 off.
    const std::string events = Ev({0, 57, 1, 0, 57, 0, 0, 57, 1, 4, 56, 1, 0, 0, 0});
    SetBank(m().ownBank, m().ownBankBytes,
            OV::Test::BuildSequenceBank(2, {{.length = 10, .events = events}, {.length = 10}}, {255, 0, 1}));
    m().ownBankCount = 3;
    ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    UpdateActorSkeleton(m());
    // A slot stores the joint number plus one, so that 0 can mean free: joint 1 is kept as 2 and
    // joint 0 as 1. The third request finds both slots taken and changes nothing.
    EXPECT_EQ(m().trailJoints, (std::array<uint8_t, 2>{2, 1}));
    // The trail's matrix is the joint's matrix of the same frame, so a new trail has a valid
    // starting point at once.
    EXPECT_EQ(std::memcmp(&m().trailMatrices[0], &m().jointMatrices[1], sizeof(JointMatrix)), 0);
    for (int i = 0; i < 4; ++i) UpdateActorSkeleton(m());
    // Turning joint 1 off frees its own slot and leaves the other where it is; the slots are not
    // moved together.
    EXPECT_EQ(m().trailJoints, (std::array<uint8_t, 2>{0, 1}));
    ASSERT_EQ(PlayActorAnimation(2, 2, 0, 0), 0);
    EXPECT_EQ(m().trailJoints, (std::array<uint8_t, 2>{0, 0}));
}

TEST_F(ActorAnimationTest, UnwindRestoresModelDataBentByTheSequence) {
    Reserve();
    // Two bends of entry 3 (+0x20 >> 1 each), then the end.
    const std::string events = Ev({0, 36, 0x20, 3, 1, 36, 0x20, 3, 2, 0, 0});
    SetBank(m().ownBank, m().ownBankBytes,
            OV::Test::BuildSequenceBank(2, {{.length = 10, .events = events}, {.length = 10}}, {255, 0, 1}));
    m().ownBankCount = 3;
    ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    for (int i = 0; i < 4; ++i) UpdateActorSkeleton(m());
    // Each event adds 0x20 >> 1 = 16 to the entry, so two of them make 32. The bend is written
    // into the model data itself and would stay there if nobody took it back.
    EXPECT_EQ(BendX(), 32);
    EXPECT_EQ(m().flagsC & 0x80, 0x80) << "an unwind is due";
    ASSERT_EQ(PlayActorAnimation(2, 2, 0, 0), 0);
    // No update runs in between, so the unwinding happens inside PlayActorAnimation, before the
    // new sequence is used.
    EXPECT_EQ(BendX(), 0) << "leaving the animation undoes both bends";
    EXPECT_EQ(m().flagsC & 0x80, 0);
    EXPECT_EQ(m().animationId, 2);
}

TEST_F(ActorAnimationTest, RestartAtFrameZeroStopsAfterEightAndRetirementsAreChecked) {
    Reserve();
    // The event at frame 0 binds its own animation again, which starts at frame 0 with the same
    // event. Followed without a limit, one update would never return.
    SetBank(m().ownBank, m().ownBankBytes,
            OV::Test::BuildSequenceBank(2, {{.length = 10, .events = Ev({0, 1, 0})}}, {255, 0}));
    m().ownBankCount = 2;
    ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0);
    OV::Test::LogCapture log;
    UpdateActorSkeleton(m());  // returns: the cycle is cut
    int stops = 0;
    for (const auto& r : log.records) stops += r.channel == "actors.sequence" && r.message.find("restarts") != std::string::npos;
    EXPECT_EQ(stops, 1);
    // Cutting the cycle also drops the event stream, so the next update does not start it again.
    EXPECT_EQ(m().targetPose.nextEventFrame, -1);

    // Valid shared banks are numbered 1 to 3, and 0 and 4 are the nearest numbers outside.
    for (int bank : {0, 4}) {
        OV::Test::LogCapture retire;
        EXPECT_EQ(RetireSharedAnimationBank(bank), -1);
        ASSERT_FALSE(retire.records.empty());
        EXPECT_EQ(retire.records.back().message, "invalid shared bank retirement=" + std::to_string(bank));
    }
    EXPECT_EQ(RetireSharedAnimationBank(2), 0);
}

TEST_F(ActorAnimationTest, WeaponSoundsComeFromTheDrawTableOfTheWeaponType) {
    OV::Test::InstallSfxRecorder();
    m().weaponType = 3;
    // Each weapon type has two entries, at type * 2 for drawing and the next one for sheathing.
    // Type 3 therefore uses 6 and 7.
    g_WeaponDrawSounds[6] = 50;
    g_WeaponDrawSounds[7] = 51;
    SetActorWeaponDrawn(2, 1, 0);
    SetActorWeaponDrawn(2, 0, 1);
    SetActorWeaponDrawn(2, 0, 0);  // no change: no sound
    SetActorWeaponDrawn(2, 1, 2);  // mode 2 only shows the equipment
    // The number given is added to the type's draw sound: 50 + 4 = 54.
    PlayActorWeaponAnimation(2, 4);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{50, 51, 54}));

    OV::Test::g_RecordedSfx.clear();
    m().modelKind = 2;
    // The weapon was left drawn by the call with mode 2, so this is a real change and the silence
    // can only come from the model kind.
    SetActorWeaponDrawn(2, 0, 0);
    EXPECT_TRUE(OV::Test::g_RecordedSfx.empty()) << "a model of another kind draws silently";
    m().modelKind = 0;
    m().weaponType = 16;
    SetActorWeaponDrawn(2, 1, 0);
    EXPECT_TRUE(OV::Test::g_RecordedSfx.empty()) << "a type past the table has no draw sound";
    PlayActorWeaponAnimation(2, 4);
    EXPECT_EQ(OV::Test::g_RecordedSfx, std::vector<int32_t>{4}) << "a type past the table adds nothing";
}

TEST_F(ActorAnimationTest, SoundAndSurfaceEventsReachTheirPlayers) {
    Reserve();
    struct Case {
        const char* name;
        int16_t y;
        bool drawn;
        std::vector<int32_t> sfx, entries;
    };
    // Event 4 plays an effect, 10 an entry of the model's sound table and 11 the surface's
    // footstep (no tile under the actor: surface 13).
    const Case cases[] = {
        {"sound 88 is the drawn weapon's type sound", 0, true, {41}, {7, 13}},
        {"sheathed, sound 88 is entry 0", 0, false, {0}, {7, 13}},
        {"far below the room no sound plays", 3000, true, {}, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        OV::Test::InstallSfxRecorder();
        OV::Test::GiveTestActorSoundTable(m(), 40);
        // The lengths are set inside the loop because SetUp has just put them back to their
        // defaults. Opcode 11 has no operand and keeps the default of 1.
        for (int op : {4, 10}) g_AnimationEventLengths[op] = 2;
        g_WeaponTypeSounds[3] = 41;
        const std::string events = Ev({0, 4, 88, 0, 10, 7, 0, 11, 40, 0, 0});
        SetBank(m().ownBank, m().ownBankBytes, OV::Test::BuildSequenceBank(2, {{.length = 60, .events = events}}, {255, 0}));
        m().ownBankCount = 2;
        m().weaponType = 3;
        m().y = c.y;
        ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0) << c.name;
        // The bit is set directly because SetActorWeaponDrawn would bring a draw sound and an
        // animation of its own into the recording.
        if (c.drawn) m().motion |= 0x80;
        UpdateActorSkeleton(m());
        std::vector<int32_t> entries;
        for (const auto& r : OV::Test::g_RecordedSoundCommands)
            if (r.command == 36) entries.push_back(OV::Test::SoundTableEntryIndex(m(), r.a0));
        EXPECT_EQ(OV::Test::g_RecordedSfx, c.sfx) << c.name;
        EXPECT_EQ(entries, c.entries) << c.name;
        // This holds for the silent case too: the events are still consumed, and only their sounds
        // are left out.
        EXPECT_EQ(m().targetPose.nextEventFrame, 40) << c.name;
    }
}

TEST_F(ActorAnimationTest, Event13RebindsOnlyWhileEffectsLoad) {
    Reserve();
    struct Case {
        const char* name;
        uint32_t effectState;
        bool held;  // flags C bit 2 set before the event
        bool rebound;
    };
    const Case cases[] = {
        {"effects loading: rebind", 1, false, true},
        {"effects running: nothing", kEffectRunning, false, false},
        {"held: the hold is dropped", 1, true, false},
    };
    for (const Case& c : cases) {
        const std::string events = Ev({0, 13, 20, 0, 0});
        SetBank(m().ownBank, m().ownBankBytes, OV::Test::BuildSequenceBank(2, {{.length = 60, .events = events}}, {255, 0}));
        m().ownBankCount = 2;
        // The model stays the same over the cases. Without this the request would find its
        // animation already bound and leave it running, with its event already past.
        m().boundBank = nullptr;
        ASSERT_EQ(PlayActorAnimation(2, 1, 0, 0), 0) << c.name;
        // The state is set between the binding and the update, as the event at frame 0 looks at it
        // when it runs.
        SetEffectLoadState(c.effectState);
        if (c.held) m().flagsC |= 4;
        UpdateActorSkeleton(m());
        EXPECT_EQ((m().flagsC & 1) != 0, c.rebound) << c.name;
        // The hold is good for one event only: bit 2 is gone afterwards, and in the held case the
        // rebind was skipped in exchange.
        EXPECT_EQ(m().flagsC & 4, 0) << c.name;
        SetEffectLoadState(0);
    }
}

TEST_F(ActorAnimationTest, MovementAnimationsFollowSpeedStanceAndStopRequests) {
    Reserve();
    struct Case {
        const char* name;
        int current, speed;
        uint8_t flagsA, flagsB, motion;
        bool toggle, stopInBank;
        int played, blend, next, nextBlend;
    };
    // The toggle picks the second of two matching animations, 14 instead of 13 for the walk and 20
    // instead of 19 for the run. Starting from the idle, the move is not played at once but queued
    // with a blend of 4, so the played animation stays 1.
    const Case cases[] = {
        {"alternate stance, standing", 13, 0, 8, 0, 0, false, true, 75, 10, 0, 0},
        {"alternate stance, moving", 13, 5, 8, 0, 0, false, true, 84, 4, 0, 0},
        {"alternate stance keeps 95", 95, 5, 8, 0, 0, false, true, 95, 0, 0, 0},
        {"crouched and still: idle (crouched idle)", 13, 0, 0, 0, 0x40, false, true, 31, 0, 0, 0},
        {"stop from a run: 26 after 19", 19, 20, 0, 0x80, 0, false, true, 26, 8, 0, 0},
        {"stop from 17: 25", 17, 20, 0, 0x80, 0, false, true, 25, 8, 0, 0},
        {"stop without the animation: 6", 19, 20, 0, 0x80, 0, false, false, 6, 8, 0, 0},
        {"near the threshold from a walk: run by the toggle", 15, 9, 0, 0, 0, true, true, 20, 6, 0, 0},
        {"running keeps its run", 19, 30, 0, 0, 0, true, true, 19, 0, 0, 0},
        {"from the idle the run is queued", 1, 10, 0, 0, 0, false, true, 1, 0, 19, 4},
        {"a walk stops into 6, then the idle", 14, 0, 0, 0, 0, false, true, 6, 10, 1, 10},
        {"standing plays the idle", 6, 0, 0, 0, 0, false, true, 1, 10, 0, 0},
        {"walking from a run", 19, 3, 0, 0, 0, false, true, 13, 6, 0, 0},
        {"walking from the idle is queued", 1, 3, 0, 0, 0, true, true, 1, 0, 14, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<SequenceSpec> sequences(100, SequenceSpec{.length = 30});
        std::vector<uint8_t> ids(100);
        // Every id leads to the sequence of the same number, so any choice can be played unless it
        // is removed below.
        for (int i = 0; i < 100; ++i) ids[size_t(i)] = uint8_t(i);
        // Without 25 and 26 the stop has to fall back to animation 6.
        if (!c.stopInBank) ids[25] = ids[26] = 255;
        // More cases run than the vector has room reserved for, so it may grow and move its
        // strings. That does no harm here, because SetUp has replaced the model and only the bank
        // added last is in use.
        SetBank(m().ownBank, m().ownBankBytes, OV::Test::BuildSequenceBank(2, sequences, ids));
        m().ownBankCount = 100;
        m().runThreshold = 10;
        ASSERT_EQ(PlayActorAnimation(2, c.current, 0, 0), 0) << c.name;
        // Cleared so that a blend length read afterwards belongs to the movement choice; an
        // animation that is kept then shows 0.
        m().blendLength = 0;
        m().flagsA = c.flagsA;
        m().flagsB = c.flagsB;
        m().motion = c.motion;
        m().flagsD = c.toggle ? 2 : 0;
        SelectMovementAnimation(m(), c.speed);
        EXPECT_EQ(m().animationId, c.played) << c.name;
        EXPECT_EQ(m().blendLength, c.blend) << c.name;
        EXPECT_EQ(m().nextAnimationId, c.next) << c.name;
        EXPECT_EQ(m().nextAnimationBlend, c.nextBlend) << c.name;
    }
}

}  // namespace
}  // namespace OV::Game
