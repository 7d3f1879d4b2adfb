/*
 * Runs effect timelines frame by frame. Each test packs track items as raw bytes, starts a
 * timeline on an instance and calls StepEffectTimeline once per frame. The results are read from
 * shared state: the instance's node count and records, the popups, the action state and the child
 * instances in the manager's list. In activeTracks each track has one bit, which is cleared when
 * the track ends, so most tests follow the progress there. Targets are set after the timeline
 * starts and before the step that needs them.
 */
#include "game/base/ActionTable.h"
#include "game/base/OptionSettings.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatFlow.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectScript.h"
#include "game/effects/EffectTimelines.h"

#include "EffectTestFixture.h"
#include "support/LogCapture.h"

#include <set>

namespace OV::Test {
namespace {

using namespace Game;

// The start frame is in bits 0 to 7, the number of frames in bits 8 to 15 and the definition row
// from bit 20. Emit(2, 3, 0) is 0x302 and covers frames 2, 3 and 4.
Bytes Emit(uint8_t start, uint8_t frames, uint32_t row) {
    Bytes b;
    PutU32(b, start | (frames << 8) | (row << 20));
    return b;
}
// The frame has nine bits, so it must stay below 512, and the op takes the seven bits above. Op
// 0x10 at frame 1 gives 8192 + 1 = 8193.
Bytes Event(uint32_t frame, uint32_t op, uint8_t b = 0, uint8_t c = 0) {
    Bytes out;
    PutU16(out, frame | (op << 9));
    out.push_back(b);
    out.push_back(c);
    return out;
}
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One node per emitting frame, so nodeCount directly counts the frames on which a track emitted.
EffectDefinition OneParticle() {
    EffectDefinition d{};
    d.countPair[0] = d.countPair[1] = 1;
    d.periodPair[0] = d.periodPair[1] = 1;
    return d;
}

class EffectTimelineTest : public EffectTest {
protected:
    // Returns with the timeline started but not yet stepped, so a test can still set targets
    // before frame 0 runs. The default script is a lone end op.
    EffectInstance* Start(const std::vector<TimelineSpec>& timelines, const Bytes& script = {kOpEnd}) {
        Load(EffectPackageBuilder().Definitions({OneParticle()}).Timelines(timelines).Script(script).Build());
        AcquireEffectNodePool(64);
        EffectInstance* instance = Instance();
        StartEffectTimeline(instance, 0);
        return instance;
    }
};

// Tracks 0 and 2 keep their bits. Track 1 has no items, so its bit is clear and its index stays at
// -1, before any item. The timeline flag for per-target tracks is already set at the start, not in
// the first step.
TEST_F(EffectTimelineTest, StartLoadsTracksAndEndsEmptyOnesUnread) {
    LogCapture log(Core::LogLevel::Trace, "*");
    EffectInstance* instance = Start({{{kTrackEmit, 1, Emit(0, 4, 0)}, {kTrackSound, 0, {}}, {kTrackPerTarget, 1, Bytes(9)}}});
    EffectTimeline* timeline = instance->timeline;
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->trackCount, 3);
    EXPECT_EQ(timeline->activeTracks, 0b101u) << "a track without items ends unread";
    EXPECT_EQ(timeline->flags, kEffectTimelinePerTarget);
    EXPECT_EQ(EffectTimelineTracks(timeline)[0].countdown, 4);
    EXPECT_EQ(EffectTimelineTracks(timeline)[1].index, -1);
    EXPECT_EQ(log.Messages(Core::LogLevel::Debug, "effects").size(), 1u);
}

// The first two steps wait for start frame 2, and the next three add one node each. The second
// item has start 0, so it waits for nothing and emits in the sixth step; the seventh adds none.
TEST_F(EffectTimelineTest, EmitRunsItsFramesFromItsStart) {
    EffectInstance* instance = Start({{{kTrackEmit, 2, Concat({Emit(2, 3, 0), Emit(0, 1, 0)})}}});
    std::vector<int> counts;
    for (int frame = 0; frame < 7; ++frame) {
        StepEffectTimeline(instance, 0);
        counts.push_back(instance->nodeCount);
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 1, 2, 3, 4, 4})) << "three from frame 2, then the next item at once";
    EXPECT_EQ(instance->timeline->activeTracks, 0u);
}

TEST_F(EffectTimelineTest, SoundPlaysOnItsFrameOnly) {
    Bytes sound;
    // Frame 2 is in the low nine bits and the value 5 starts at bit 9. Steps one and two run
    // frames 0 and 1, so the track ends in the third.
    PutU32(sound, 2 | (5 << 9));
    EffectInstance* instance = Start({{{kTrackSound, 1, sound}}});
    StepEffectTimeline(instance, 0);
    StepEffectTimeline(instance, 0);
    EXPECT_EQ(instance->timeline->activeTracks, 1u);
    StepEffectTimeline(instance, 0);
    EXPECT_EQ(instance->timeline->activeTracks, 0u) << "played at frame 2 and over";
}

// Op 6 stops the clock at frame 1, but the third item is due in that same frame and still runs,
// which ends track 0. Track 1 waits for frame 3, so its bit stays set however many steps follow.
TEST_F(EffectTimelineTest, EventsRunAtTheirFrameAndFreezeStopsTheClock) {
    EffectInstance* instance = Start({{{kTrackEvent, 3, Concat({Event(0, 5, 2), Event(1, 6), Event(1, 0x10)})},
                                       {kTrackEvent, 1, Event(3, 15)}}});
    instance->targetB = EffectActorAt(3);
    for (int i = 0; i < 6; ++i) StepEffectTimeline(instance, 0);
    EXPECT_EQ(instance->nodeRecords[2].commandFlags, 4) << "op 5 sets bit 2 of node 2";
    EXPECT_EQ(instance->timeline->frame, 1) << "frozen at frame 1";
    EXPECT_EQ(instance->timeline->activeTracks, 0b10u) << "w >= 8192 does nothing and ends the track";
    EXPECT_EQ(g_ActionState->windowStart, 0) << "frame 3 is never reached";
}

TEST_F(EffectTimelineTest, EventOpensTheChainWindowAtTheHitFrame) {
    // The player's attack on actor 3, with a chain bound: the hit frame opens the window.
    ActionSlot& slot = CurrentRingSlot(*g_ActionState);
    ClearActionSlot(slot);
    slot.targetCount = 1;
    slot.targets[0].actorSlot = 3;
    g_OptionSettings.chainBindings = {10, 0, 0, 0};
    EffectInstance* instance = Start({{{kTrackEvent, 1, Event(2, 15)}}});
    instance->targetB = EffectActorAt(3);
    // These two steps run frames 0 and 1; the event is due at frame 2, in the third step.
    StepEffectTimeline(instance, 0);
    StepEffectTimeline(instance, 0);
    EXPECT_EQ(g_ActionState->windowStart, 0);
    StepEffectTimeline(instance, 0);
    EXPECT_NE(g_ActionState->windowStart, 0);
}

TEST_F(EffectTimelineTest, HitResultsGoToThePointsPopupAndANegativeTargetIsRefused) {
    EffectInstance* instance = Start({{{kTrackEvent, 2, Concat({Event(0, 0), Event(1, 0)})}}});
    // These four values overlay the target's eight data bytes. The third comes back as the popup's
    // z, and the fourth, at byte 6, is the one made negative later.
    const int16_t popup[4] = {7, 8, 9, 0x80};
    instance->targetA = EffectPointAt(0, 0, 0);
    std::memcpy(instance->targetA.data, popup, sizeof(popup));
    StepEffectTimeline(instance, 0);
    ASSERT_EQ(g_BattlePopups.count, 1);
    EXPECT_EQ(g_BattlePopups.entries[0].kind, kPopupBanner);
    EXPECT_EQ(g_BattlePopups.entries[0].z, 9);
    const int16_t negative = -3;
    std::memcpy(instance->targetA.data + 6, &negative, 2);
    LogCapture log;
    StepEffectTimeline(instance, 0);
    EXPECT_EQ(g_BattlePopups.count, 1);
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "effects").size(), 1u);
}

TEST_F(EffectTimelineTest, PerTargetSpawnsEachTargetThenTheClosingChild) {
    // The target's limb picks one of bytes 0 to 5, and byte 6 is for the closing child. Limb 2
    // picks 12, limb 9 falls back to 10 and the point target also gets 10.
    const Bytes record = {10, 11, 12, 13, 14, 15, 99, 0, 0};
    // Entry 0 runs the children: decrement the parent's counter and end.
    EffectInstance* instance = Start({{{kTrackPerTarget, 1, record}}}, {kOpDecrementParent, kOpEnd});
    EffectRequest& request = g_EffectRequests[1];
    request.targetCount = 3;
    request.targets[0] = EffectActorAt(1, 2);
    request.targets[1] = EffectActorAt(2, 9);  // a limb byte above 5 picks byte 0
    request.targets[2] = EffectPointAt(1, 2, 3);
    StepEffectTimeline(instance, 0x0000);
    std::vector<int> registers;
    for (EffectInstance* i = g_EffectManager.primary; i != nullptr; i = i->next)
        if (i != instance) registers.push_back(i->registers[1]);
    ASSERT_EQ(registers.size(), 3u) << "all three in one step";
    EXPECT_EQ(EffectInstanceChildCount(*instance), 3);
    StepEffectTimeline(instance, 0);
    EXPECT_EQ(EffectInstanceChildCount(*instance), 3) << "the closing child waits for the others";
    for (EffectInstance* i = g_EffectManager.primary; i != nullptr;) {
        // Read before the call that may destroy `i`, since its link cannot be used afterwards.
        EffectInstance* next = i->next;
        // Running each child's script lowers the parent's count from 3 to 0. Only then may the
        // next step spawn the closing child.
        if (i != instance && RunEffectInstanceScript(i) == 0) DestroyEffectInstance(i);
        i = next;
    }
    EXPECT_EQ(EffectInstanceChildCount(*instance), 0);
    StepEffectTimeline(instance, 0);
    ASSERT_NE(g_EffectManager.primary, nullptr);
    const EffectInstance* closing = g_EffectManager.primary->next;
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->registers[1], 99);
    StepEffectTimeline(instance, 0);
    EXPECT_EQ(instance->timeline->activeTracks, 0u);
    // Compared without regard to order, so the test does not depend on where new children are
    // linked into the list.
    EXPECT_EQ((std::multiset<int>(registers.begin(), registers.end())), (std::multiset<int>{12, 10, 10}));
}

TEST_F(EffectTimelineTest, TracksWithoutACommandEnd) {
    Bytes curve(8, 0);  // curve effect without a curve table: countdown 0
    // The event at frame 5 is there to stay pending: its bit 2 shows that the step ended the curve
    // track alone.
    EffectInstance* instance = Start({{{11, 1, Bytes(4)}, {kTrackCurve, 1, curve}, {kTrackEvent, 1, Event(5, 7)}}});
    EXPECT_EQ(instance->timeline->activeTracks, 0b110u) << "kind 11 has no item size: it ends at start";
    StepEffectTimeline(instance, 0);
    EXPECT_EQ(instance->timeline->activeTracks, 0b100u) << "a curve item of no length advances at once";
}

// An index outside the table leaves the timeline null. A timeline whose track is too long still
// starts, but with that track ended.
TEST_F(EffectTimelineTest, BadTimelinesAreRefused) {
    LogCapture log;
    EffectInstance* instance = Start({{{kTrackEmit, 1, Emit(0, 1, 0)}}});
    StartEffectTimeline(instance, 1);
    EXPECT_EQ(instance->timeline, nullptr) << "timeline 1 is not in the table";
    // A track claiming more items than the table holds.
    Load(EffectPackageBuilder().Timelines({{{kTrackEmit, 200, Emit(0, 1, 0)}}}).Build());
    StartEffectTimeline(instance, 0);
    ASSERT_NE(instance->timeline, nullptr);
    EXPECT_EQ(instance->timeline->activeTracks, 0u);
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "effects").size(), 2u);
}

TEST_F(EffectTimelineTest, ProgramCommandNeedsABoundSlot) {
    Bytes item;
    PutU32(item, 0 | (5 << 9) | (1 << 18) | (2 << 21));
    PutU32(item, 3);
    EffectInstance* instance = Start({{{kTrackProgram, 2, Concat({item, item})}}});
    // Slot 1 does hold a program, yet a count of 1 makes slot 0 the only valid one. The check has
    // to go by the count, not by a null pointer.
    g_ActiveEffectPrograms[1] = MultiQuadRingProgram;
    g_ActiveEffectProgramCount = 1;
    LogCapture log;
    StepEffectTimeline(instance, 0);
    EXPECT_EQ(instance->objects, nullptr) << "slot 1 of one bound program is refused";
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "effects").size(), 1u);
}

}  // namespace
}  // namespace OV::Test
