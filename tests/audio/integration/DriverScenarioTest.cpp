// A built sequence played through the real frame: the game fiber's vertical-blank
// waits fire root counter 2's event, about four sound ticks each, and the notes reach
// the voice engine with no audio device.

#include "audio/AudioFixtures.h"
#include "audio/AudioState.h"
#include "audio/NativeVoiceEngine.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "support/HostTestSupport.h"
#include "support/SequenceBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

namespace OV::Audio {
namespace {

std::vector<uint8_t> g_Sequence;
int g_Ticks = 0;

void SoundTickEvent() {
    ++g_Ticks;
    SoundTickHandler();
}

void GameEntry() {
    InitSoundDriver();
    OV::Test::InstallSyntheticSequenceTables();
    StartSequence(OV::Test::SpanOf(g_Sequence));
    Core::SetRootCounter(Core::kRootCounter2, 17640, 0x1000);
    Core::EnableRootCounterEvent(Core::OpenRootCounterEvent(Core::kRootCounter2, 2, 0x1000, SoundTickEvent));
    Core::StartRootCounter(Core::kRootCounter2);
    for (;;) Core::WaitVBlank(0);
}

TEST(DriverScenarioTest, SequenceNotesReachTheEngineThroughTheFrame) {
    OV::Test::ResetHostGlobals();
    ResetAudioState();
    OV::Test::TempDir dir;
    const std::filesystem::path sfz = OV::Test::WriteInstrument(dir.Path(), "0", OV::Test::SinePeriod441(), true);
    for (auto& in : g_NativeInstrumentTable) in = {0x1000, 0x1000, 0, 60, 0x80FF, 0x1FC6};
    for (auto& path : g_InstrumentSfzPaths) path = sfz;

    OV::Test::SequenceBuilder b;
    b.Channel(0).Op(OV::Test::SeqOp::kOctave, {5}).Note(0, 4).Note(4, 4).Rest(4).End();
    b.Channel(5).Op(OV::Test::SeqOp::kOctave, {5}).Note(7, 2).End();
    g_Sequence = b.Build();
    g_Ticks = 0;

    Core::GameHost host;
    Core::CreateGameHost(host, {.game = OV::Test::TestGame(GameEntry)});
    Core::GameHostTick(host, {}, true);  // up to the first wait
    // InitSoundDriver empties the paths: bind them again before the first tick.
    for (auto& path : g_InstrumentSfzPaths) path = sfz;
    NativeVoiceEngine& engine = GetNativeVoiceEngine();
    std::set<uint64_t> serials0, serials5;
    for (int frame = 0; frame < 30; ++frame) {
        Core::GameHostTick(host, {}, true);
        if (const uint64_t s = engine.VoiceStatus(0) >> 16) serials0.insert(s);
        if (const uint64_t s = engine.VoiceStatus(5) >> 16) serials5.insert(s);
    }
    EXPECT_GE(g_Ticks, 30 * 4 - 1);
    EXPECT_LE(g_Ticks, 30 * 4 + 1);
    EXPECT_EQ(serials0.size(), 2u);  // two notes on voice 0, each with its own key-on serial
    EXPECT_EQ(serials5.size(), 1u);
    EXPECT_EQ(engine.Queue().PendingTicks(), 0u);
    Core::DestroyGameHost(host);
    ResetAudioState();
    OV::Test::ResetHostGlobals();
}

}  // namespace
}  // namespace OV::Audio
