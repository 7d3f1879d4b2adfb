// The sound of a room heard in the mix, through the real host, game fiber, session flow
// and in-game loop on the road disc's sound data (support/RoadSound.h): the title
// session's sound start-up installs the two tone banks and the system effects; the
// chest's lid plays its system effect through the game's sound commands; a zone whose
// music is the road's sequence plays it when the player enters. The driver's constant
// tables that have no known place on the disc (pitch, durations, pan law, opcode
// lengths) and its opcode tables are planted from the test support, as the driver's own
// tests do, and the sound file tables (no known place either) name the sequence. What is
// measured is what the game hands the native mix output: driver, voices and mix.
#include "audio/AudioFixtures.h"
#include "audio/NativeMixOutput.h"
#include "audio/driver/Sequencer.h"
#include "audio/formats/BankFiles.h"
#include "audio/formats/WaveBank.h"
#include "game/base/InGameState.h"
#include "game/field/ActorSpawn.h"
#include "game/base/RoomScene.h"
#include "game/field/Mechanisms.h"
#include "game/field/ScreenTransition.h"
#include "game/sound/SoundSlots.h"
#include "support/NewGameHost.h"
#include "support/RoadSound.h"
#include "support/RoomFileBuilder.h"
#include "support/SequenceBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

namespace RS = OV::Test::RoadSound;

constexpr uint32_t kMusic = 1;

// The mixed output, one channel at a time (48,000 frames a second).
struct Mix {
    std::vector<float> left, right;

    static double Rms(const std::vector<float>& s) {
        double sum = 0;
        for (float v : s) sum += double(v) * v;
        return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
    }
    // The share of frames with a sample above the quietest a 16-bit output keeps.
    double Sounding() const {
        size_t n = 0;
        for (size_t i = 0; i < right.size(); ++i) n += std::abs(left[i]) + std::abs(right[i]) > 1.0f / 32768.0f;
        return right.empty() ? 0 : double(n) / double(right.size());
    }
};

// One room of a 3 x 3 floor; `chest` gives it a container record on tile (2, 2).
std::string Room(bool chest) {
    OV::Test::RoomFileSpec room = OV::Test::SaveRoomSpec(3, 3, 5);
    room.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(9, 0));
    if (chest) {
        RoomContainerRecord record{};
        record.tileX = 2, record.tileZ = 2;
        room.sections[18] = std::string(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return OV::Test::BuildRoomFile(room);
}

// A sound start-up file of the road disc at its sector, as long as the start-up's read.
void AddAt(OV::Test::RoomDataFolder& data, const std::string& path, uint32_t sector, std::string bytes, size_t read) {
    bytes.resize(std::max(bytes.size(), read), '\0');
    data.nextSector = sector;
    data.Add(path, std::move(bytes));
}

class RoomSoundTest : public OV::Test::NewGameHostTest {
protected:
    void SetUp() override {
        NewGameHostTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        OV::Test::RoomDataFolder data;
        // The sound start-up's reads: the effect bank, the instrument bank, the resident
        // effect samples and the system effect table.
        const std::string banks[3] = {OV::Test::ToneWaveBankFile(RS::kEffectBankId, 0xB100),
                                      OV::Test::ToneWaveBankFile(RS::kInstrumentBankId, 0x35100),
                                      OV::Test::ToneWaveBankFile(2, 0x1010)};
        AddAt(data, "SOUND/WAVE0000.DAT", 63000, banks[0], 34816);
        AddAt(data, "SOUND/WAVE0001.DAT", 63021, banks[1], 73728);
        AddAt(data, "SOUND/WAVE0002.DAT", 68709, banks[2], 100352);
        const std::vector<uint8_t> effects = OV::Test::RoadSystemEffects();
        AddAt(data, "SOUND/SYSTEM.SFX", 76000, std::string(effects.begin(), effects.end()), 22528);
        data.nextSector = 2000;
        const std::vector<uint8_t> sequence = OV::Test::RoadSequence();
        const auto music = data.Add("SOUND/MUSIC001.SEQ", std::string(sequence.begin(), sequence.end()));
        // Zone 1, where the new game starts, has no music and the chest's room; zone 2's
        // music is the sequence.
        data.AddZone(1, {}, {Room(true)});
        data.AddZone(2, {.musicId = kMusic}, {Room(false)});
        // The banks as the extractor converts them.
        for (const std::string& bank : banks) {
            const auto decoded = Audio::DecodeQuavWaveBank(std::span(reinterpret_cast<const uint8_t*>(bank.data()), bank.size()));
            ASSERT_TRUE(decoded) << decoded.ErrorText();
            ASSERT_TRUE(Audio::ExportAudioBank(*decoded, dir_.Path()));
        }
        OV::Test::InstallSyntheticSequenceTables();
        Audio::g_SoundFileTables.music[kMusic] = {music.first, music.second};
        Audio::g_SoundFileTables.musicBank[kMusic] = RS::kInstrumentBankId;
        g_DefaultPlayerRecord.hp = 100;  // a living player: the first free-movement frame would defeat one without HP
        Install(data);
        output_ = std::make_unique<Audio::NativeMixOutput>(false);
        ASSERT_TRUE(output_->Open()) << "the dummy audio device";
        output_->SetDevicePaused(true);
        Drain();  // the output's priming silence
    }
    void TearDown() override {
        if (output_) output_->Close();
        output_.reset();
        NewGameHostTest::TearDown();
    }

    // Takes what the game pushed into the output since the last call.
    Mix Drain() {
        const int bytes = output_->QueuedBytes();
        std::vector<float> frames(size_t(bytes) / 4);
        if (bytes > 0) output_->RenderCallback(reinterpret_cast<uint8_t*>(frames.data()), bytes);
        Mix m;
        for (size_t i = 0; i + 1 < frames.size(); i += 2) m.left.push_back(frames[i]), m.right.push_back(frames[i + 1]);
        return m;
    }
    // The mix of host ticks until `done` (at most `ticks`), or of `ticks` host ticks.
    Mix Listen(int ticks, const std::function<bool()>& done = nullptr) {
        Mix all;
        for (int i = 0; i < ticks && !(done && done()); ++i) {
            Tick(1);
            const Mix m = Drain();
            all.left.insert(all.left.end(), m.left.begin(), m.left.end());
            all.right.insert(all.right.end(), m.right.begin(), m.right.end());
        }
        return all;
    }
    // The mix until the room has faded in and the player moves freely.
    Mix Settle() {
        Mix m = Listen(4000, [] {
            return Frames() > 0 && g_ScreenTransition.state == kTransitionNone && g_InGameMode == kModeFreeMovement;
        });
        EXPECT_EQ(g_InGameMode, kModeFreeMovement) << "the room never faded in";
        return m;
    }
    // Of a mix, the 0.2 s from 50 ms after the first sounding frame (empty when none).
    static Mix NoteOf(const Mix& m) {
        size_t onset = 0;
        while (onset < m.right.size() && std::abs(m.left[onset]) + std::abs(m.right[onset]) <= 1e-4f) ++onset;
        const size_t from = onset + 2400, to = from + 9600;
        if (to > m.right.size()) return {};
        return {{m.left.begin() + from, m.left.begin() + to}, {m.right.begin() + from, m.right.begin() + to}};
    }

    // The voice pitch of semitone n of the banks' instrument (root 60, no fine tune), by
    // the note pitch formula over the planted pitch table.
    static uint32_t PartPitch(int32_t n) {
        const int32_t d = n - RS::kRootNote, k = ((d % 12) + 12) % 12, octaves = (d - k) / 12;
        uint64_t g = uint64_t{Audio::g_SequenceTables.pitch[k]} << 8;
        g = octaves >= 0 ? g << octaves : g >> -octaves;
        return static_cast<uint32_t>(g >> 8);
    }
    // The tone's frequency at a voice pitch (4096: the sample's own rate).
    static double ToneHz(uint32_t pitch) { return RS::kToneRate / RS::kToneSamples * pitch / 4096.0; }
    // The tone's RMS, as its ADPCM codes give it.
    static double ToneRms() {
        double sum = 0;
        for (uint32_t i = 0; i < RS::kToneSamples; ++i) {
            const double code = std::lround(7.0 * std::sin(2.0 * M_PI * i / RS::kToneSamples));
            sum += code * code;
        }
        return std::sqrt(sum / RS::kToneSamples) * 4096.0 / 32768.0;
    }
    // A channel at full volume and expression, centred, at 127 of its layer's or its
    // effect's volume: its left and right output gains (16384 = 1), by the channel output
    // formulas over the planted pan law. Music's pan index is the channel's centre (64);
    // an effect's is that plus its centred effect pan, with bit 7 flipped: 64 again.
    static std::pair<double, double> CentredGains() {
        const int32_t v = ((0x3FFF * (0x7F00 >> 8)) >> 7) * 127 >> 7;
        const int16_t* law = Audio::g_SequenceTables.panLaw;
        return {double(v * law[64] >> 15) / 16384.0, double(v * law[64 ^ 0xFF] >> 15) / 16384.0};
    }
    // The mix of a sounding tone at a pitch: the frequency the pitch formula gives (within
    // a tenth of a percent) and each side's level, the tone's at that side's gain (within
    // 2 %).
    static void ExpectTone(const Mix& m, uint32_t pitch, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_GT(m.Sounding(), 0.95) << "not heard";
        EXPECT_NEAR(OV::Test::MeasureFrequency(m.right, Audio::NativeMixOutput::kRate) / ToneHz(pitch), 1.0, 0.001);
        const auto [left, right] = CentredGains();
        EXPECT_NEAR(Mix::Rms(m.left) / (ToneRms() * left), 1.0, 0.02);
        EXPECT_NEAR(Mix::Rms(m.right) / (ToneRms() * right), 1.0, 0.02);
    }

    std::unique_ptr<Audio::NativeMixOutput> output_;
};

TEST_F(RoomSoundTest, TheChestsLidAndTheZonesMusicAreHeardAtTheirPitchAndVolume) {
    EXPECT_EQ(Settle().Sounding(), 0.0) << "the sound start-up or a room without music is not silent";

    // The chest's switch, which its opening toggles: after its delay the lid's effect
    // plays one note of the effect bank's instrument, and ends.
    int32_t count = 0;
    RoomContainerRecord* chest = GetRoomContainerRecords(&count);
    ASSERT_EQ(count, 1);
    ToggleRoomSwitch(chest);
    Mix lid = Listen(400, [] { return Audio::g_SoundDriver.sfxActive != 0; });
    ASSERT_NE(Audio::g_SoundDriver.sfxActive, 0u) << "the lid's effect never started";
    const Mix rest = Listen(4000, [] { return Audio::g_SoundDriver.sfxActive == 0; });
    ASSERT_EQ(Audio::g_SoundDriver.sfxActive, 0u) << "the effect never ended";
    lid.left.insert(lid.left.end(), rest.left.begin(), rest.left.end());
    lid.right.insert(lid.right.end(), rest.right.begin(), rest.right.end());
    ExpectTone(NoteOf(lid), PartPitch(RS::kEffectOctave * 12 + RS::kEffectNote), "the chest's lid");
    Listen(30);  // its release
    EXPECT_EQ(Listen(20).Sounding(), 0.0) << "the effect still sounds after its end";

    // Zone 2's music starts as its room is entered; its two notes played, the sequence
    // ends and the mix is silent again.
    RequestZoneChange(RoomDestination{2, 0, 0, 0, 0, 0}, 0, 16);
    Mix music = Listen(4000, [] { return GetCurrentZoneId() == 2 && Audio::GetCurrentMusicId() == int32_t(kMusic); });
    ASSERT_EQ(Audio::GetCurrentMusicId(), int32_t(kMusic)) << "zone 2's music was not loaded";
    const Mix played = Listen(4000, [] { return Audio::g_SoundDriver.mainPlayer.active == 0; });
    ASSERT_EQ(Audio::g_SoundDriver.mainPlayer.active, 0u) << "the sequence never ended";
    music.left.insert(music.left.end(), played.left.begin(), played.left.end());
    music.right.insert(music.right.end(), played.right.begin(), played.right.end());
    ExpectTone(NoteOf(music), PartPitch(RS::kMusicOctave * 12 + RS::kMusicNote), "the zone's music");
    Listen(30);  // the last note's release
    EXPECT_EQ(Listen(20).Sounding(), 0.0) << "the music still sounds after the sequence's end";
}

}  // namespace
}  // namespace OV::Game
