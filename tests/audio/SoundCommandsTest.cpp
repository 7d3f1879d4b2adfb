// The sound command dispatcher: which handler each command reaches with which block,
// the dispatcher's own commands, the tick event held off inside a command, and the
// driver's handlers on the driver records.

#include "audio/AudioState.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundApi.h"
#include "audio/driver/SoundCommands.h"
#include "audio/driver/SoundEffects.h"
#include "audio/XaPlayback.h"
#include "core/console/ConsoleTiming.h"
#include "support/SequenceBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace OV::Audio {
namespace {

// One handler call as the recorder saw it. The block is copied during the call, because the
// dispatcher reuses one global block and a later command would overwrite what this one received.
struct Call {
    uint32_t handler;
    SoundCommandBlock block;
    bool tickEnabled;
};
std::vector<Call> g_Calls;

// A handler is not told which command invoked it, so the slot number is compiled into each
// instance as N. The tick state has to be sampled here, while the dispatcher is still inside the
// command; afterwards the event is enabled again.
template <uint32_t N>
void Recorder(SoundCommandBlock& block, SoundCommandTable&) {
    g_Calls.push_back({N, block, Core::GetRootCounterState().eventEnabled});
}
// Expands the index pack into one function pointer per slot, so slot 152 holds Recorder<152> and a
// recorded number is the table index that was reached.
template <size_t... I>
SoundCommandTable RecordingTable(std::index_sequence<I...>) {
    return {{&Recorder<I>...}};
}

// Does nothing, so an elapsed tick cannot alter the driver state a test is comparing.
void Tick() {}

// The driver, its argument words and the console timing are globals, so the fixture resets them on
// both sides of each test. Tests that call Record() check the dispatcher alone; the others run the
// driver's own handlers.
class SoundCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAudioState();
        Core::ResetConsoleTimingState();
        InitSoundDriver();
        OV::Test::InstallSyntheticSequenceTables();
        // The event must be open and enabled before a test sends commands: the tests on holding
        // off the tick expect it to be enabled again after each one.
        g_SoundTickEvent = Core::OpenRootCounterEvent(Core::kRootCounter2, 2, 0x1000, Tick);
        Core::EnableRootCounterEvent(g_SoundTickEvent);
        g_Calls.clear();
    }
    void TearDown() override {
        ResetAudioState();
        Core::ResetConsoleTimingState();
    }
    // Replaces the driver's handlers, so it has to run after SetUp has initialised the driver.
    // There are 256 slots, one for each value a uint8_t command can take.
    void Record() { g_SoundCommandTable = RecordingTable(std::make_index_sequence<256>{}); }
    // A sequence with one channel, kept alive by the fixture; a0 refers to its span.
    void UseSequence(uint16_t id, uint16_t preset = 4) {
        OV::Test::SequenceBuilder b;
        b.id = id;
        b.reverbPreset = preset;
        b.Channel(0).Note(0, 0).End();
        // The bytes are stored before the span is taken, since the span points into them. Growth
        // of data_ moves the inner vectors but keeps their heap buffers, so earlier spans still
        // point at valid bytes.
        data_.push_back(b.Build());
        spans_.push_back(OV::Test::SpanOf(data_.back()));
        g_SoundCommandArgs.a0 = SpanReference(spans_.back());
    }
    std::vector<uint32_t> Handlers() const {
        std::vector<uint32_t> out;
        for (const Call& c : g_Calls) out.push_back(c.handler);
        return out;
    }

    std::vector<std::vector<uint8_t>> data_;
    // The reference in a0 leads to the span object itself, so the objects must not move. Reserving
    // 8 keeps push_back from reallocating; a test that calls UseSequence more than 8 times needs a
    // larger reserve.
    std::vector<ByteSpan> spans_ = [] {
        std::vector<ByteSpan> v;
        v.reserve(8);
        return v;
    }();
};

// A successful start returns the sequence id and puts it in a2 of the block, while the caller's a1
// and a2 move to fields that depend on the command. For 25, a1 = 100 arrives in a4; for 26, a1 is
// the tick count in a4 and a2 = 90 arrives in a5.
TEST_F(SoundCommandsTest, SequenceStartsFillTheBlockByCommand) {
    Record();
    struct Case {
        uint8_t command;
        int32_t a1, a2;
        int32_t a3, a4, a5;  // expected block fields
    };
    const Case cases[] = {
        {16, 9, 8, -1, -1, -1},  // -1: kept from the previous command
        {18, 5, 8, 5, -1, -1},
        {25, 100, 8, -1, 100, -1},
        {26, 0, 90, -1, 1, 90},  // a tick count of 0 becomes 1
        {26, 30, 90, -1, 30, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The -1 fill makes fields the command leaves alone visible. The sequence reference is
        // also renewed on each pass, because the previous command used it up.
        g_SoundCommandBlock = {0, -1, -1, -1, -1, -1};
        g_Calls.clear();
        UseSequence(7);
        g_SoundCommandArgs.a1 = c.a1, g_SoundCommandArgs.a2 = c.a2;
        EXPECT_EQ(SendSoundCommand(c.command), 7);
        ASSERT_EQ(Handlers(), std::vector<uint32_t>{c.command});
        const SoundCommandBlock& b = g_Calls[0].block;
        EXPECT_EQ(b.a0, g_SoundCommandArgs.a0);
        EXPECT_EQ(b.a2, 7);
        EXPECT_EQ(b.a3, c.a3);
        EXPECT_EQ(b.a4, c.a4);
        EXPECT_EQ(b.a5, c.a5);
    }
}

// A start that does not go ahead still makes one handler call, to slot 0 instead of its own. The
// result tells the cases apart: -1 for a sequence that is refused, 0 for one the main player
// already has.
TEST_F(SoundCommandsTest, RefusedAndRepeatedStartsReachHandlerZero) {
    Record();
    std::vector<uint8_t> junk(80, 0);
    const ByteSpan junkSpan = OV::Test::SpanOf(junk);
    g_SoundCommandArgs.a0 = SpanReference(junkSpan);
    g_SoundDriver.status.word0 = 0xFF01;
    EXPECT_EQ(SendSoundCommand(16), -1);
    EXPECT_EQ(g_SoundDriver.status.word0, 0xFF01u);  // nothing changed

    // A number that is no span reference (a console address from a script) is refused.
    g_SoundCommandArgs.a0 = 0x80012345;
    EXPECT_EQ(SendSoundCommand(16), -1);
    // A header cut short is refused too.
    UseSequence(7);
    // Shortens the span after the reference was made. The refusal shows that the bounds are read
    // through the reference when the command runs, not captured earlier.
    spans_.back().end = spans_.back().begin + 10;
    EXPECT_EQ(SendSoundCommand(25), -1);

    UseSequence(7);
    // Makes id 7 look as if it is already playing. The first command 16 then returns 0, and the
    // next returns -1 rather than 0 again, because even the start that did nothing consumed the
    // reference.
    g_SoundDriver.mainPlayer.id = 7;
    EXPECT_EQ(SendSoundCommand(16), 0);
    // A reference serves one command only.
    EXPECT_EQ(SendSoundCommand(16), -1);
    // With a held secondary layer that plays another id the start goes ahead.
    g_SoundDriver.secondary = &g_SoundDriver.secondaryPlayer;
    g_SoundDriver.secondaryPlayer.id = 3;
    g_SoundCommandArgs.a0 = SpanReference(spans_.back());
    EXPECT_EQ(SendSoundCommand(16), 7);
    EXPECT_EQ(Handlers(), (std::vector<uint32_t>{0, 0, 0, 0, 0, 16}));
    // 0xFF01 with the bits of 0x7700 cleared leaves 0x8801, so the start drops those bits and
    // keeps the rest of the word.
    EXPECT_EQ(g_SoundDriver.status.word0, 0x8801u);  // the layer switch state cleared by the start
}

// Unlike the starts, command 20 reaches slot 20 in both cases, so its handler cannot take the call
// as proof of a valid sequence. The recorders change no driver state, so the pending span and the
// flag are set by the dispatcher itself.
TEST_F(SoundCommandsTest, QueueCallsItsHandlerEvenWhenRefused) {
    Record();
    std::vector<uint8_t> junk(80, 0);
    const ByteSpan junkSpan = OV::Test::SpanOf(junk);
    g_SoundCommandArgs.a0 = SpanReference(junkSpan);
    EXPECT_EQ(SendSoundCommand(20), -1);
    EXPECT_EQ(g_SoundDriver.pendingSequence.begin, nullptr);
    UseSequence(9);
    EXPECT_EQ(SendSoundCommand(20), 9);
    // The pending span points at the caller's own bytes; no copy is made, so the buffer has to
    // outlive the wait.
    EXPECT_EQ(g_SoundDriver.pendingSequence.begin, data_.back().data());
    EXPECT_TRUE(g_SoundDriver.mainPlayer.flags & kPlayerQueuedWaits);
    EXPECT_EQ(Handlers(), (std::vector<uint32_t>{20, 20}));
}

// One command may stand for several handlers, called in ascending order, as 152 does for 154, 156
// and 158. Commands without such a list, like 160 and 64, go straight to their own slot.
TEST_F(SoundCommandsTest, FannedOutCommandsAndCopies) {
    Record();
    struct Case {
        uint8_t command;
        std::vector<uint32_t> handlers;
    };
    const Case cases[] = {
        {152, {154, 156, 158}}, {153, {155, 157, 159}}, {216, {208, 212}},
        {217, {209, 213}},      {218, {210, 214}},      {160, {160}},
        {64, {64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        g_Calls.clear();
        g_SoundCommandBlock = {};
        g_SoundCommandArgs = {20, 1, 2, 3, 4, 5};
        EXPECT_EQ(SendSoundCommand(c.command), 0);
        EXPECT_EQ(Handlers(), c.handlers);
    }
    // 216 copies a0 only, 218 the first 16 bytes, every other command all six fields.
    g_SoundCommandBlock = {};
    SendSoundCommand(216);
    EXPECT_EQ(g_Calls.back().block.a0, 20u);
    EXPECT_EQ(g_Calls.back().block.a1, 0);
    SendSoundCommand(218);
    EXPECT_EQ(g_Calls.back().block.a2, 2);
    EXPECT_EQ(g_Calls.back().block.a3, 0);
    SendSoundCommand(161);
    EXPECT_EQ(g_Calls.back().block.a5, 5);
}

// With recorders installed, the change to the status word can come only from the dispatcher. Bit
// 0x100 adds 0x4000 and bit 0x1000 adds 0x400; with neither set, the word is left as it was.
TEST_F(SoundCommandsTest, LayerSwitchRequestFollowsTheStatus) {
    Record();
    const std::pair<uint32_t, uint32_t> cases[] = {{0x100, 0x4100}, {0x1000, 0x1400}, {0x0, 0x0}, {0x200, 0x200}};
    for (auto [before, after] : cases) {
        g_SoundDriver.status.word0 = before;
        EXPECT_EQ(SendSoundCommand(23), 0);
        EXPECT_EQ(g_SoundDriver.status.word0, after) << before;
    }
}

TEST_F(SoundCommandsTest, TickEventIsOffInsideEveryCommand) {
    Record();
    UseSequence(7);
    // Covers starts, queueing, the layer switch, fanned-out and plain commands. Command 16 uses up
    // the reference, so 20 is refused here, yet it still reaches its handler and is held to the
    // same rule.
    for (uint8_t c : {16, 20, 23, 152, 216, 64, 241}) {
        g_Calls.clear();
        SendSoundCommand(c);
        // Without a recorded call the loop below would pass without checking anything.
        ASSERT_FALSE(g_Calls.empty()) << int(c);
        for (const Call& call : g_Calls) EXPECT_FALSE(call.tickEnabled) << int(c);
        EXPECT_TRUE(Core::GetRootCounterState().eventEnabled) << int(c);
    }
}

// ---- the driver's handlers -------------------------------------------------------------

TEST_F(SoundCommandsTest, ReverbPresetChangesOnlyWhenTheSequenceNeedsAnother) {
    g_ReverbControls.enabled = 0;  // left alone when the preset already matches
    UseSequence(7, 4);
    EXPECT_EQ(SendSoundCommand(16), 7);
    EXPECT_EQ(g_ReverbControls.enabled, 0);
    // Both values differ from the first start: another id, because 7 is already playing and would
    // count as a repeat, and another preset, so that the reverb has to be set up again.
    UseSequence(8, 6);
    EXPECT_EQ(SendSoundCommand(16), 8);
    EXPECT_EQ(g_ReverbControls.preset, 6u);
    EXPECT_EQ(g_ReverbControls.enabled, 1);
    EXPECT_EQ(g_SoundDriver.mainPlayer.id, 8);
}

// The scales are signed and keep their whole part above bit 16. Command 218 takes ticks, start and
// end: 0xF0 is read as a signed byte, -16, and a one-tick slide to 16 gives a step of 32 << 16, so
// scale plus step lands exactly on 16 << 16.
TEST_F(SoundCommandsTest, BothScalesAndTheirSlides) {
    g_SoundCommandArgs.a0 = 20;
    SendSoundCommand(216);
    EXPECT_EQ((g_SoundDriver.tempoScale >> 16) & 0xFF, 20);
    EXPECT_EQ((g_SoundDriver.pitchScale >> 16) & 0xFF, 20);
    g_SoundCommandArgs = {0, 0xF0, 0x10, 0, 0, 0};  // 0 ticks count as 1; -16 .. 16
    SendSoundCommand(218);
    EXPECT_EQ(g_SoundDriver.tempoScale >> 16, -16);
    EXPECT_EQ(g_SoundDriver.tempoScaleTicks, 1);
    EXPECT_EQ(g_SoundDriver.tempoScale + g_SoundDriver.tempoScaleStep, 16 << 16);
    EXPECT_EQ(g_SoundDriver.pitchScale + g_SoundDriver.pitchScaleStep, 16 << 16);
}

// Command 26 moves the playing sequence to the secondary player and starts the new one in the main
// player. A tick count of 0 becomes 1, so a single step must carry the new layer to volume 100
// while the old one fades out.
TEST_F(SoundCommandsTest, CrossFadeHoldsTheMainLayerAndFadesBoth) {
    UseSequence(7);
    SendSoundCommand(16);
    ASSERT_NE(g_SoundDriver.mainPlayer.active, 0u);
    UseSequence(8);
    g_SoundCommandArgs.a1 = 0, g_SoundCommandArgs.a2 = 100;
    EXPECT_EQ(SendSoundCommand(26), 8);
    ASSERT_EQ(g_SoundDriver.secondary, &g_SoundDriver.secondaryPlayer);
    EXPECT_EQ(g_SoundDriver.secondaryPlayer.id, 7);
    EXPECT_EQ(g_SoundDriver.mainPlayer.id, 8);
    EXPECT_EQ(g_SoundDriver.mainPlayer.volumeTicks, 1);
    EXPECT_EQ(g_SoundDriver.mainPlayer.volume + g_SoundDriver.mainPlayer.volumeStep, 100 << 16);
    EXPECT_EQ(g_SoundDriver.secondaryPlayer.fadeTicks, 1);
    // This bit is set while a secondary layer is held, and stopping both with 240 clears it again.
    EXPECT_TRUE(g_SoundDriver.status.word1 & 0x100);
    // 192 reaches the layer by id; 240 stops both.
    g_SoundCommandArgs = {7, 50, 0, 0, 0, 0};
    SendSoundCommand(192);
    EXPECT_EQ(g_SoundDriver.secondaryPlayer.volume, 50 << 16);
    SendSoundCommand(240);
    EXPECT_EQ(g_SoundDriver.mainPlayer.id, 0);
    EXPECT_EQ(g_SoundDriver.secondaryPlayer.id, 0);
    EXPECT_FALSE(g_SoundDriver.status.word1 & 0x100);
}

// With a zero mask in a1 the channels are picked by source, so 5 reaches channels 0 and 1. A
// non-zero mask takes precedence over the source: bit 14 selects channel 2, although its source is
// 6 and a0 still says 5.
TEST_F(SoundCommandsTest, EffectChannelsChosenByMaskOrSource) {
    SequenceChannel* sfx = g_SoundDriver.sfxChannels;
    sfx[0].source = 5, sfx[1].source = 5, sfx[2].source = 6;
    // Marks channel 3 as held, so the slide over all channels has to pass it by.
    sfx[3].sfxFlag = kSfxChannelFlag | kSfxHeld;
    g_SoundCommandArgs = {5, 0, 72, 0, 0, 0};
    SendSoundCommand(160);
    EXPECT_EQ(sfx[0].sfxVolume, 72 << 8);
    EXPECT_EQ(sfx[1].sfxVolume, 72 << 8);
    EXPECT_EQ(sfx[2].sfxVolume, 0x7F00);
    g_SoundCommandArgs = {5, 1 << 14, 44, 0, 0, 0};  // voice 14 = channel 2
    SendSoundCommand(162);
    EXPECT_EQ(sfx[2].sfxPan, 44 << 8);
    EXPECT_EQ(sfx[0].sfxPan, 0);
    g_SoundCommandArgs = {0, 10, 0, 0, 0, 0};  // every unheld channel: slide to 10 over 0 -> 1 tick
    SendSoundCommand(169);
    EXPECT_EQ(sfx[5].sfxVolume + sfx[5].sfxVolumeStep, 10 << 8);
    EXPECT_EQ(sfx[3].sfxVolumeTicks, 0);
}

// Compares the whole driver state byte for byte. A sequence is started first so that the snapshot
// holds live player data and not just initial values.
TEST_F(SoundCommandsTest, EmptyHandlerChangesNothing) {
    UseSequence(7);
    SendSoundCommand(16);
    std::vector<uint8_t> before(sizeof(SoundDriverGlobals));
    std::memcpy(before.data(), &g_SoundDriver, before.size());
    for (uint8_t c : {64, 144, 154, 224, 230}) EXPECT_EQ(SendSoundCommand(c), 0);
    EXPECT_EQ(std::memcmp(before.data(), &g_SoundDriver, before.size()), 0);
}

// ---- wrappers ----------------------------------------------------------------------------

TEST_F(SoundCommandsTest, WrappersStoreMaskedWordsAndIssueTheirCommand) {
    Record();
    OV::Test::SystemSfxTableBuilder table;
    // PlaySystemSfxCommand returns -1 when no table is registered, so an effect 5 must exist
    // before the wrappers can issue their commands.
    table.Effect(5, {0xA0}, {});
    ASSERT_TRUE(RegisterSystemSfxTable(table.Bytes().data(), table.Bytes().size()));
    struct Case {
        const char* name;
        std::function<void()> call;
        uint32_t command;
        uint64_t a0;
        int32_t a1, a2, a3;
    };
    // Expected words follow from the masks. Seven-bit values wrap, so 200 becomes 72, 300 becomes
    // 44 and 129 becomes 1; voice masks keep 24 bits, so 0xFF000002 becomes 2; effect 5 + 1024
    // becomes 5. Command 228 stores (0xFF & 0x7F) << 8 = 0x7F00, and 230 stores (0x1FF & 0xFF) <<
    // 8 = 0xFF00.
    const Case cases[] = {
        {"SetSfxVolume", [] { SetSfxVolume(9, 0xFF000002, 200); }, 160, 9, 2, 72, 0},
        {"SlideSfxPan", [] { SlideSfxPan(9, 4, 30, 300); }, 163, 9, 4, 30, 44},
        {"SetAllSfxPitch", [] { SetAllSfxPitch(0x1FF); }, 172, 0xFF, 0, 0, 0},
        {"SlideAllSfxVolume", [] { SlideAllSfxVolume(6, 130); }, 169, 6, 2, 0, 0},
        {"SetAndSlideMusicVolume", [] { SetAndSlideMusicVolume(3, 10, 200, 129); }, 194, 3, 10, 72, 1},
        {"SetAndSlideCdVolume", [] { SetAndSlideCdVolume(4, 0x7000, 0x100); }, 202, 4, 0x7000, 0x100, 0},
        {"SetAndSlideTempoScale", [] { SetAndSlideTempoScale(300, 0x1F0, -1); }, 210, 300, 0xF0, 0xFF, 0},
        {"SetTempoAndPitchScale", [] { SetTempoAndPitchScale(20); }, 212, 20, 0, 0, 0},  // 208, then 212
        {"PlaySystemSfxCommand", [] { PlaySystemSfxCommand(5 + 1024, 0x1000002, 300, 200); }, 32, 5, 2, 44, 72},
        {"PlaySystemSfxDefault", [] { PlaySystemSfxDefault(5 + 1024); }, 48, 5, 0, 0, 0},
        {"StopSfxCommand", [] { StopSfxCommand(7, 0xFFFFFFFF); }, 33, 7, 0xFFFFFF, 0, 0},
        {"SoundDataCommand228", [] { SoundDataCommand228(0xFF); }, 228, 0x7F00, 0, 0, 0},
        {"SoundDataCommand230", [] { SoundDataCommand230(0x1FF); }, 230, 0xFF00, 0, 0, 0},
        {"SetMonoSound(1)", [] { SetMonoSound(1); }, 129, 0, 0, 0, 0},
        {"SetMonoSound(2)", [] { SetMonoSound(2); }, 128, 0, 0, 0, 0},
        {"SelectSoundCommand152(2)", [] { SelectSoundCommand152(2); }, 156, 0, 0, 0, 0},
        {"SelectSoundCommand153(3)", [] { SelectSoundCommand153(3); }, 159, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed for each case, so a word the wrapper does not write reads as 0 and not as a
        // leftover of the case before.
        g_SoundCommandArgs = {};
        g_Calls.clear();
        c.call();
        ASSERT_FALSE(g_Calls.empty());
        // A wrapper may reach more than one handler; the last one is compared.
        EXPECT_EQ(g_Calls.back().handler, c.command);
        EXPECT_EQ(g_SoundCommandArgs.a0, c.a0);
        EXPECT_EQ(g_SoundCommandArgs.a1, c.a1);
        EXPECT_EQ(g_SoundCommandArgs.a2, c.a2);
        EXPECT_EQ(g_SoundCommandArgs.a3, c.a3);
    }
    // The selection: n = 1..3 picks 152 + 2n, anything else 152 itself.
    for (auto [n, handlers] : {std::pair{2, std::vector<uint32_t>{156}}, std::pair{0, std::vector<uint32_t>{154, 156, 158}},
                               std::pair{4, std::vector<uint32_t>{154, 156, 158}}}) {
        g_Calls.clear();
        SelectSoundCommand152(n);
        EXPECT_EQ(Handlers(), handlers) << n;
    }
}

// These wrappers check their input before they issue anything, so no handler runs at all, not even
// slot 0 as with a refused start sent directly.
TEST_F(SoundCommandsTest, WrappersRefuseWhatTheyCheck) {
    Record();
    std::vector<uint8_t> junk = {'Q', 'U', 'A', 'X', 0, 0, 0, 0};
    const ByteSpan junkSpan = OV::Test::SpanOf(junk);
    EXPECT_EQ(PlaySystemSfxCommand(5, 2, 128, 127), -1);  // no table registered
    EXPECT_EQ(PlaySfxDataCommand(junkSpan, 2, 128, 127), -1);
    EXPECT_NE(SoundDataCommand224(junkSpan, 1, 2), 0);
    EXPECT_TRUE(g_Calls.empty());
}

// The volume command is sent whatever the start returned, with that result as its sequence id. A
// refused start therefore gives handler 0 and then 192 with a0 = -1 widened to 64 bits. The volume
// keeps seven bits: 200 becomes 72.
TEST_F(SoundCommandsTest, OverLayerStartAlwaysSetsTheVolumeWithItsResult) {
    Record();
    std::vector<uint8_t> junk(80, 0);
    const ByteSpan junkSpan = OV::Test::SpanOf(junk);
    EXPECT_EQ(StartSequenceOverLayer(junkSpan, 200), -1);
    ASSERT_EQ(Handlers(), (std::vector<uint32_t>{0, 192}));
    EXPECT_EQ(g_Calls[1].block.a0, ~uint64_t{0});  // -1 as a 64-bit word
    EXPECT_EQ(g_Calls[1].block.a1, 72);
    g_Calls.clear();
    UseSequence(7);
    EXPECT_EQ(StartSequenceOverLayer(spans_.back(), 100), 7);
    ASSERT_EQ(Handlers(), (std::vector<uint32_t>{25, 192}));
    EXPECT_EQ(g_Calls[1].block.a0, 7u);
}

TEST_F(SoundCommandsTest, TickTimerStartsAgainWithoutAStopAndStopsTwice) {
    // Closes the fixture's event, so that the handle examined below is one StartSoundTick opened
    // itself.
    Core::CloseRootCounterEvent(g_SoundTickEvent);
    StartSoundTick();
    const int32_t first = g_SoundTickEvent;
    EXPECT_GT(first, 0);
    StartSoundTick();  // the event is still open: closed and opened again
    EXPECT_EQ(g_SoundTickEvent, first);
    EXPECT_TRUE(Core::GetRootCounterState().eventEnabled);
    EXPECT_EQ(Core::GetRootCounterState().target, 17640u);
    const uint32_t ticks = g_SoundDriver.tickCount;
    // Three full periods of the target must run the driver's tick exactly three times; an event
    // opened twice by the second start would count more.
    Core::AdvanceRootCounter(17640 * 3);
    EXPECT_EQ(g_SoundDriver.tickCount, ticks + 3);
    EXPECT_EQ(StopSoundTick(), 0);
    EXPECT_EQ(StopSoundTick(), 0);
    EXPECT_FALSE(Core::GetRootCounterState().running);
    EXPECT_EQ(Core::GetRootCounterState().eventHandler, nullptr);
}

// Attack, decay and sustain level share word 4, so each setter has to keep the bits of the others.
// Attack mode 5 sets bit 15 and its rate sits at bit 8, decay at bit 4, the level at bit 0. The
// start address is stored in units of 8 bytes: 0x1108 becomes 0x221.
TEST_F(SoundCommandsTest, VoiceShadowSettersAndQueries) {
    SetVoiceAttack(3, 0x7F, 5);
    SetVoiceDecay(3, 0xF);
    SetVoiceSustainLevel(3, 0xA);
    SetVoiceSustain(3, 0x1F, 7);
    SetVoiceStartAddress(3, 0x1108);
    const uint16_t* w = GetVoiceRegisterShadow().words[3];
    EXPECT_EQ(w[4], 0x8000 | 0x7F00 | 0xF0 | 0xA);
    EXPECT_EQ(w[5], (3 << 14) | (0x1F << 6));
    EXPECT_EQ(w[3], 0x1108 >> 3);
    SetVoiceStartAddress(24, 0x2000);  // refused, nothing written
    VoiceAttributes a{};
    a.left = 0x7FFF, a.right = 0x100;
    // The last argument scales both sides in 128ths: 0x7FFF * 64 / 128 rounds down to 0x3FFF, and
    // 0x100 becomes 0x80.
    SetVoiceAttributes(4, a, 64);
    EXPECT_EQ(GetVoiceRegisterShadow().words[4][0], 0x3FFF);
    EXPECT_EQ(GetVoiceRegisterShadow().words[4][1], 0x80);

    // The argument is a bit mask of levels to compare. Rising values show each added bit taking
    // effect: 1 gives 10, 3 gives max(10, 20) = 20, 7 gives 30.
    g_SoundDriver.mainPlayer.levelWord = 10;
    g_SoundDriver.levelB = 20, g_SoundDriver.levelC = 30;
    EXPECT_EQ(GetSoundLevelMax(1), 10);
    EXPECT_EQ(GetSoundLevelMax(3), 20);
    EXPECT_EQ(GetSoundLevelMax(7), 30);
    g_SoundDriver.mainPlayer.active = 1;
    g_SoundDriver.sfxActive = 1u << 12;
    EXPECT_EQ(GetSoundStatus(), 257u);
}

// The first sequence plays in the main player while the second waits in the secondary one. The
// second has channels 0 and 1, mask 0x3; taking out its layer mask 0x2 leaves 0x1 active. Its
// preset 6 is the one in force afterwards, not the first sequence's 4.
TEST_F(SoundCommandsTest, PairStartHoldsTheSecondSequenceSuspended) {
    OV::Test::SequenceBuilder second;
    second.id = 12;
    second.reverbPreset = 6;
    second.layerMaskB = 0x2;
    second.Channel(0).Note(0, 0).End();
    second.Channel(1).Note(0, 0).End();
    const std::vector<uint8_t> secondBytes = second.Build();
    const ByteSpan secondSpan = OV::Test::SpanOf(secondBytes);
    UseSequence(11);
    g_SoundDriver.status.word0 = 0x7700;
    EXPECT_EQ(StartSequencePair(spans_.back(), secondSpan), 11);  // a0 becomes the first id, a1 is 0
    EXPECT_EQ(g_SoundDriver.mainPlayer.id, 11);
    ASSERT_EQ(g_SoundDriver.secondary, &g_SoundDriver.secondaryPlayer);
    EXPECT_EQ(g_SoundDriver.secondaryPlayer.id, 12);
    EXPECT_EQ(g_SoundDriver.secondaryPlayer.active, 0x1u);  // layer mask B suspended
    EXPECT_EQ(g_ReverbControls.preset, 6u);
    EXPECT_EQ(g_SoundDriver.status.word0, 0u);
    EXPECT_TRUE(g_SoundDriver.status.word1 & 0x100);
    // Without a valid second sequence nothing happens.
    UseSequence(13);
    std::vector<uint8_t> junk(80, 0);
    StartSequencePair(spans_.back(), OV::Test::SpanOf(junk));
    // The id is still 11 and not 13: the second sequence is checked before the first is started.
    EXPECT_EQ(g_SoundDriver.mainPlayer.id, 11);
}

// The CD volume and the mono setting are passed on when a tick is rendered, the volume in the low
// 16 bits and mono in bit 24. A slide needs StepSlowSlides to move the value and then another
// rendered tick to pass it on.
TEST_F(SoundCommandsTest, CdVolumeReachesXaAtTheNextTick) {
    SetCdVolume(0x4000);
    SetMonoSound(1);
    RenderNativeTick();
    EXPECT_EQ(XaPackedVolume() & 0xFFFF, 0x4000u);
    EXPECT_TRUE(XaPackedVolume() & (1u << 24));
    SlideCdVolume(0, 0x1000);  // 0 ticks: one slow step
    StepSlowSlides();
    RenderNativeTick();
    EXPECT_EQ(XaPackedVolume() & 0xFFFF, 0x1000u);
}

}  // namespace
}  // namespace OV::Audio
