// The sound side through the real frame: the title session starts on a data folder
// that holds the resident banks (with their converted forms) and the system effect
// table; a menu sound played in a frame keys a voice on at the next sound tick; an XA
// request without an audio device fails, is logged, and disc reads go on.

#include "content/DiscDrive.h"
#include "audio/AudioSeams.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/SoundEffects.h"
#include "audio/driver/SoundMemory.h"
#include "audio/formats/BankFiles.h"
#include "content/ContentStore.h"
#include "core/console/ConsoleTiming.h"
#include "core/host/GameHost.h"
#include "game/base/FileLoad.h"
#include "game/base/TestSeams.h"
#include "game/base/FrameWait.h"
#include "game/session/GameServices.h"
#include "game/session/SessionFlow.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/sound/SoundSlots.h"
#include "support/HostTestSupport.h"
#include "support/SequenceBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::Game {
namespace {

struct Observed {
    std::vector<uint32_t> keyOns;  // voices keyed on
    uint64_t keyOnTick = 0;        // the sound tick of the first key-on
    bool done = false;
    int32_t xaFailures = -1;
    uint32_t readAfterXa = 0;
    uint8_t readByte = 0;
};
Observed g_Seen;

void ObserveFrontEnd(Audio::FrontEndPost kind, uint32_t voice, const Audio::NativeVoiceParams&) {
    if (kind != Audio::FrontEndPost::KeyOn) return;
    if (g_Seen.keyOns.empty()) g_Seen.keyOnTick = Audio::g_SoundDriver.tickCount;
    g_Seen.keyOns.push_back(voice);
}

uint64_t g_TickAtPlay = 0;

// The in-game loop of the test: one menu sound, frames, then an XA request and a read.
void InGameLoop() {
    Audio::g_AudioSeams.frontEndObserver = ObserveFrontEnd;
    g_TickAtPlay = Audio::g_SoundDriver.tickCount;
    Audio::PlaySystemSfx5();
    for (int frame = 0; frame < 4; ++frame) WaitFrame(0);
    Content::RequestXaPlay(3000, 0x7FFF);
    WaitFrame(0);
    g_Seen.xaFailures = Content::g_CdRequestState.failureCount;
    static uint8_t buffer[16];
    g_Seen.readAfterXa = ReadDiscSync(3100, sizeof buffer, buffer);
    g_Seen.readByte = buffer[0];
    g_Seen.done = true;
    for (;;) WaitFrame(0);
}

std::string Bytes(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

class SoundScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
        OV::Test::InstallSyntheticSequenceTables();
        g_Seen = Observed{};

        std::string manifest = "lba\tsize\tform\tpath\n";
        auto add = [&](uint32_t sector, const std::string& path, const std::string& bytes) {
            manifest += fmt::format("{}\t{}\traw\t{}\n", sector, bytes.size(), path);
            OV::Test::WriteFile(dir_ / "disc" / path, bytes);
        };
        for (const auto& [request, name] : {std::pair{kTitleProgram, "T.PRG"}, std::pair{kInGameProgramFirst, "G.PRG"},
                                            std::pair{kInGameProgramSecond, "S.PRG"}})
            add(request.sector, name, std::string(request.bytes, 'P'));
        // Two resident wave banks and the resident effect samples, each with its
        // converted form, and the system effect table with a menu sound (id 5).
        // Each file is as long as the start-up reads it.
        const Resident banks[] = {{63000, 34816, 1, 0x1010, 0, 2}, {63021, 73728, 2, 0x5000, 2, 3},
                                  {68709, 100352, 3, 0xB100, 0, 2}};
        for (const Resident& r : banks) {
            OV::Test::SoundBankFile file{.id = r.id, .destination = r.destination, .firstInstrument = r.first,
                                         .count = r.count, .sampleBytes = 64};
            std::vector<uint8_t> bytes = file.Build();
            bytes.resize(r.bytes);
            add(r.sector, "SOUND/BANK" + std::to_string(r.id) + ".DAT", Bytes(bytes));
            Audio::DecodedWaveBank converted;
            converted.bankId = r.id;
            for (uint32_t i = 0; i < r.count; ++i) {
                Audio::BankInstrument in;
                in.sampleOffset = 0x10 * i;
                in.loopOffset = 0x10 * i + 8;
                in.available = true;
                converted.instruments.push_back(in);
                Audio::DecodedSample sample;
                sample.samples.assign(64, static_cast<int16_t>(1000 * (i + 1)));
                converted.samples.push_back(sample);
            }
            ASSERT_TRUE(Audio::ExportAudioBank(converted, dir_.Path()));
        }
        OV::Test::ChannelStream menuSound;
        menuSound.Note(0, 5).End();
        OV::Test::SystemSfxTableBuilder table;
        table.Effect(5, menuSound.bytes, {}, 0x8000);
        add(76000, "SOUND/SYSTEM.SFX", Bytes(table.Bytes()));
        add(3000, "VOICE/TALK.XA", std::string(4096, '\0'));
        add(3100, "DATA/AFTER.BIN", std::string(16, 'R'));
        OV::Test::WriteFile(dir_ / "files.tsv", manifest);
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));

        TestSeams& seams = g_TestSeams;
        seams.inGameLoop = InGameLoop;
        seams.titleMenu = [] { return uint32_t{2}; };
        seams.centeredImage = [] {};
        game_ = InstallGameCore();
        game_.entry = GameMain;
        game_.initModuleData = [] { return OV::Core::Status{}; };
    }
    void TearDown() override {
        Audio::ResetAudioSeams();
        DestroyGameHost(host_);
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
    }

    struct Resident {
        int32_t sector;
        size_t bytes;
        uint32_t id, destination, first, count;
    };
    OV::Test::TempDir dir_;
    Content::ScopedContentStore scope_;
    Core::GameInterface game_;
    Core::GameHost host_;
};

TEST_F(SoundScenarioTest, TitleStartInstallsTheResidentSoundAndTheFrameLoopPlaysIt) {
    OV::Test::LogRecorder log;
    CreateGameHost(host_, {.game = game_});
    for (int tick = 0; tick < 600 && !g_Seen.done; ++tick) GameHostTick(host_, {}, true);
    ASSERT_TRUE(g_Seen.done);

    // The resident banks' instruments play their converted files; the effect samples
    // went to effect slot 1 (instruments 128 up).
    EXPECT_EQ(log.Count("audio", "native bank 1: instruments 0..1"), 1u);
    EXPECT_EQ(log.Count("audio", "native bank 2: instruments 2..4"), 1u);
    EXPECT_EQ(log.Count("audio", "native bank 3: instruments 128..129"), 1u);
    EXPECT_EQ(Audio::g_InstrumentSfzPaths[4].filename(), "2.sfz");
    EXPECT_EQ(Audio::g_NativeInstrumentTable[3].sampleAddress, 0x5000u + 0x10);
    EXPECT_EQ(Audio::g_BankUpload.sfxSlotBank[0], 3u);
    EXPECT_TRUE(Audio::g_SystemSfxTableRegistered);
    EXPECT_EQ(Core::GetRootCounterState().target, 17640u);

    // The menu sound keyed its voice pair's lower voice on within the sound ticks of its
    // first two effect steps (the effect tempo steps about every 2.5 ticks), plus the
    // voice update of the tick after.
    ASSERT_FALSE(g_Seen.keyOns.empty());
    EXPECT_EQ(g_Seen.keyOns[0], 22u);
    EXPECT_GT(g_Seen.keyOnTick, g_TickAtPlay);
    EXPECT_LE(g_Seen.keyOnTick, g_TickAtPlay + 7);

    // Without an audio device the XA request fails, and the next read is served.
    EXPECT_EQ(log.Count("audio", "XA playback requires an open audio device"), 1u);
    EXPECT_EQ(g_Seen.xaFailures, 1);
    EXPECT_EQ(g_Seen.readAfterXa, 1u);
    EXPECT_EQ(g_Seen.readByte, 'R');
}

}  // namespace
}  // namespace OV::Game
