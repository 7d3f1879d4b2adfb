// Voice groups: rotations, the fixed voice that is not restarted, positional pan and
// volume, banked effects and sound tables with their bounds.

#include "game/sound/SfxVoiceGroups.h"

#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundApi.h"
#include "audio/driver/SoundEffects.h"
#include "game/base/ViewContext.h"
#include "game/session/GameServices.h"
#include "game/sound/SoundSlots.h"
#include "support/HostTestSupport.h"
#include "support/SequenceBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Audio {
namespace {

using OV::Test::g_RecordedSoundCommands;
using OV::Test::RecordedSoundCommand;

std::vector<uint8_t> Program() {
    OV::Test::ChannelStream s;
    s.Note(0, 5).End();
    return s.bytes;
}

// The recorder stores the address of effect data as a command's first argument, so expected
// commands are built from the same address. `at` must lie inside `bytes`, since the element is
// indexed first.
uint64_t Address(const std::vector<uint8_t>& bytes, size_t at = 0) { return reinterpret_cast<uintptr_t>(&bytes[at]); }

// Each test starts from reset game state with a recorder taking the sound commands, so most checks
// compare command numbers and arguments instead of sound.
class SfxVoiceGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Game::ResetAllGameState();
        OV::Test::InstallSfxRecorder(false);
        OV::Test::SystemSfxTableBuilder table;
        for (uint32_t id = 0; id < SystemSfxTable::kEntries; ++id) table.RawOffsets(id, 0, 0xFFFF);
        // Flag 0x8000 lets a system effect take a voice of its group: flagged id 5 steps through
        // the system masks below, while unflagged id 6 is sent with mask 0.
        table.Flags(5, 0x8000).Flags(9, 0x8000);
        ASSERT_TRUE(RegisterSystemSfxTable(table.Bytes().data(), table.Bytes().size()));
        // Effect 0 of each bank rotates, effect 1 does not.
        const std::vector<uint8_t> effect = OV::Test::BuildSfxData({{Program(), {}}});
        bank_ = OV::Test::BuildSfxBank({OV::Test::WithRotationFlag(effect), effect});
        // A separate copy with the same contents but another address, so a command that carries
        // data shows which of the two banks it came from.
        room_ = bank_;
        // Bank numbers start at 1 and 0 means none selected, so this slot is the one that
        // `selectedBank = 2` reaches. The slot holds a span of `bank_`, which therefore has to be
        // a member that outlives the test body.
        g_SoundSlots.sfx[1].data = OV::Test::SpanOf(bank_);
        ASSERT_EQ(SetRoomSfxBank(OV::Test::SpanOf(room_)), 1);
    }
    // Argument a1 of a play command is its voice mask, one bit per voice; 0 means that the group
    // gave the effect no voice of its own.
    std::vector<uint32_t> Masks() const {
        std::vector<uint32_t> masks;
        for (const RecordedSoundCommand& c : g_RecordedSoundCommands) masks.push_back(static_cast<uint32_t>(c.a1));
        return masks;
    }

    std::vector<uint8_t> bank_, room_;
};

TEST_F(SfxVoiceGroupsTest, RotationsTakeTheNextVoiceOfTheirGroup) {
    const ByteSpan table = OV::Test::SpanOf(bank_);
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the sound table is
        // handed in as a parameter.
        void (*play)(const ByteSpan& table);
        int plays;
        std::vector<uint32_t> masks;
    };
    // Each list runs one play past the group's last voice where the wrap is tested: system has
    // bits 1 to 6, so play seven is back at 2; private has bits 12 to 19 and room bits 20 to 23.
    // For table entries the group decides, not the flag: unflagged entry 1 still alternates
    // between 128 and 256, while flagged entry 0 gets mask 0 in the system group.
    const Case cases[] = {
        {"system", [](const ByteSpan&) { PlaySfx(kSfxGroupSystem, 5); }, 7, {2, 4, 8, 16, 32, 64, 2}},
        {"system, not rotating", [](const ByteSpan&) { PlaySfx(kSfxGroupSystemAlt, 6); }, 2, {0, 0}},
        {"private", [](const ByteSpan&) { PlaySfx(kSfxGroupPrivate, 0); }, 9,
         {0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0x1000}},
        {"private, not rotating", [](const ByteSpan&) { PlaySfx(kSfxGroupPrivate, 1); }, 1, {0}},
        {"room", [](const ByteSpan&) { PlaySfx(kSfxGroupRoom, 0); }, 5,
         {0x100000, 0x200000, 0x400000, 0x800000, 0x100000}},
        {"fixed", [](const ByteSpan&) { PlaySfx(kSfxGroupFixedAlt, 9); }, 2, {512, 512}},
        {"voice 0", [](const ByteSpan&) { PlaySystemSfxOnVoice0(3); }, 2, {1, 1}},
        {"pair table", [](const ByteSpan& t) { PlaySoundTableEntryDefault(kSfxGroupPair, t, 1); }, 3, {128, 256, 128}},
        {"room table", [](const ByteSpan& t) { PlaySoundTableEntryDefault(kSfxGroupRoom, t, 1); }, 2,
         {0x100000, 0x200000}},
        {"system table", [](const ByteSpan& t) { PlaySoundTableEntryDefault(kSfxGroupSystem, t, 0); }, 1, {0}},
    };
    for (const Case& c : cases) {
        // Without this a case would go on from the voice where the previous one stopped, and its
        // first mask would depend on the order of the cases.
        ResetSfxVoiceRotation();
        g_SoundSlots.selectedBank = 2;
        g_RecordedSoundCommands.clear();
        for (int i = 0; i < c.plays; ++i) c.play(table);
        EXPECT_EQ(Masks(), c.masks) << c.name;
    }
    // A clear flag leaves the rotation where it was.
    ResetSfxVoiceRotation();
    PlaySfx(kSfxGroupSystem, 6);
    EXPECT_EQ(g_SfxVoiceRotation.system, 2u);
    // The private effect is sent as its data with pan and volume.
    g_RecordedSoundCommands.clear();
    PlaySfxOnVoices(kSfxGroupPrivate, 1, 40, 90);
    ASSERT_EQ(g_RecordedSoundCommands.size(), 1u);
    // The 12 bytes are a 4-byte count and two 4-byte offsets. Effect 0 in the bank is the flagged
    // one, so this sum relies on the flag leaving an effect's length unchanged.
    const size_t second = 12 + OV::Test::BuildSfxData({{Program(), {}}}).size();  // behind count, offsets, effect 0
    EXPECT_EQ(g_RecordedSoundCommands[0], (RecordedSoundCommand{36, Address(bank_, second), 0, 40, 90}));
}

// Whether a voice was restarted shows only in the driver's channel state, so this test initialises
// the driver and reads its channels instead of recorded commands.
TEST_F(SfxVoiceGroupsTest, TheFixedVoiceIsNotRestartedByWhatItPlays) {
    Game::ResetAllGameState();
    InitSoundDriver();
    OV::Test::InstallSyntheticSequenceTables();
    OV::Test::SystemSfxTableBuilder table;
    table.Effect(5, Program(), {}, 0x8000).Effect(6, Program(), {}, 0x8000);
    ASSERT_TRUE(RegisterSystemSfxTable(table.Bytes().data(), table.Bytes().size()));
    // Finds the channel that is both active and bound to the fixed voice. It returns null when
    // there is none, so the first use is asserted before later lines dereference the result.
    auto onFixedVoice = []() -> SequenceChannel* {
        for (SequenceChannel& c : g_SoundDriver.sfxChannels)
            if ((g_SoundDriver.sfxActive & (1u << c.voice)) && c.voiceMask == kSfxFixedMask) return &c;
        return nullptr;
    };
    PlaySfx(kSfxGroupFixed, 5);
    ASSERT_NE(onFixedVoice(), nullptr);
    onFixedVoice()->stepCounter = 77;  // a restart would set it back to -2
    PlaySfx(kSfxGroupFixed, 5);
    EXPECT_EQ(onFixedVoice()->stepCounter, 77);
    // For a system effect the source is its id; for a sound table entry, further down, it is the
    // address of the entry's data. That value tells a repeat from a new effect.
    EXPECT_EQ(GetSfxSourceOnMask(kSfxFixedMask), 5u);
    PlaySfx(kSfxGroupFixed, 6);
    EXPECT_EQ(GetSfxSourceOnMask(kSfxFixedMask), 6u);
    EXPECT_EQ(onFixedVoice()->stepCounter, -2);
    // Three plays have left one voice mask in use: the new effect took over the fixed voice and
    // did not add a second one.
    EXPECT_EQ(GetActiveSfxVoiceMasks(), kSfxFixedMask);

    // A sound table's entry on the fixed voice: the same entry is not started again.
    const std::vector<uint8_t> effect = OV::Test::BuildSfxData({{Program(), {}}});
    const std::vector<uint8_t> sounds = OV::Test::BuildSfxBank({effect, effect});
    const uint64_t entry = Address(sounds, 12 + effect.size());  // behind count, offsets, entry 0
    EXPECT_EQ(PlaySoundTableEntryDefault(kSfxGroupFixed, OV::Test::SpanOf(sounds), 1), 0);
    EXPECT_EQ(GetSfxSourceOnMask(kSfxFixedMask), entry);
    onFixedVoice()->stepCounter = 77;
    PlaySoundTableEntryDefault(kSfxGroupFixed, OV::Test::SpanOf(sounds), 1);
    EXPECT_EQ(onFixedVoice()->stepCounter, 77);
    EXPECT_EQ(GetSfxSourceOnMask(0), std::nullopt);
}

TEST_F(SfxVoiceGroupsTest, PositionalPanAndVolume) {
    struct Case {
        int32_t x, distance;
        uint32_t pan, volume;
    };
    // The values fit pan = 128 + 0.3 * (x - 160), with x held to -160..480, and volume = 127 -
    // (distance - 768) / 32, rounded down and held to 0..127. For x 0 and distance 800 that gives
    // 128 - 48 = 80 and 127 - 1 = 126; at 4863 the quotient is 127 and the volume 0.
    for (const Case& c : {Case{160, 768, 128, 127}, Case{0, 800, 80, 126}, Case{480, 0, 224, 127},
                          Case{1000, 700, 224, 127}, Case{-500, 4830, 32, 1}, Case{159, 4863, 128, 0},
                          Case{161, 9000, 128, 0}}) {
        // Both results share one word: pan in the upper 16 bits, volume in the lower 16.
        const uint32_t params = ComputePositionalSfxParams(c.x, c.distance);
        EXPECT_EQ(params >> 16, c.pan) << c.x << " " << c.distance;
        EXPECT_EQ(params & 0xFFFF, c.volume) << c.x << " " << c.distance;
    }
    // Out of hearing nothing is sent.
    EXPECT_EQ(PlaySfxAtScreenPoint(kSfxGroupSystem, 6, 160, 4863), 0);
    EXPECT_TRUE(g_RecordedSoundCommands.empty());
    PlaySfxAtScreenPoint(kSfxGroupSystem, 6, 0, 800);
    ASSERT_EQ(g_RecordedSoundCommands.size(), 1u);
    EXPECT_EQ(g_RecordedSoundCommands[0], (RecordedSoundCommand{32, 6, 0, 80, 126}));

    // Sound-table entries placed on the screen.
    const ByteSpan table = OV::Test::SpanOf(bank_);
    g_RecordedSoundCommands.clear();
    // Table entries follow another scale: pan = 128 + (x - 160) / 2 with x held to 0..320, and
    // volume = 127 - distance / 8. Distance 1016 gives 0, so nothing is sent, yet the call still
    // returns 0; distance 1015 gives 1 and is sent.
    EXPECT_EQ(PlaySoundTableEntryAt(kSfxGroupSystem, table, 1, 160, 1016), 0);
    PlaySoundTableEntryAt(kSfxGroupSystem, table, 1, 160, 8);
    PlaySoundTableEntryAt(kSfxGroupSystem, table, 1, 400, 0);
    // Only the low 16 bits of x count, so this is x = 100 and pan 128 - 30 = 98. The negative
    // distance gives full volume.
    PlaySoundTableEntryAt(kSfxGroupSystem, table, 1, 65536 + 100, -5);
    PlaySoundTableEntryAt(kSfxGroupSystem, table, 1, -20, 1015);
    PlaySoundTableEntryAt(kSfxGroupSystem, table, 2, 160, 0);  // beyond the table's count
    std::vector<std::pair<int32_t, int32_t>> panVolume;
    for (const RecordedSoundCommand& c : g_RecordedSoundCommands) panVolume.emplace_back(c.a2, c.a3);
    // Six calls leave four commands: the silent first one and the entry beyond the count are
    // missing.
    EXPECT_EQ(panVolume, (std::vector<std::pair<int32_t, int32_t>>{{128, 126}, {208, 127}, {98, 127}, {48, 1}}));
}

TEST_F(SfxVoiceGroupsTest, WorldPositionsGoThroughTheView) {
    Render::Matrix4096& view = Game::g_ViewContext.viewMatrix;
    view = {};
    // 4096 stands for 1.0, so the view does not rotate, and the translation below only adds 200 to
    // the depth.
    view.m[0] = view.m[4] = view.m[8] = 4096;
    view.t[2] = 200;
    Render::SetScreenOffset(160, 120);
    Render::SetProjectionDistance(256);
    // Straight ahead at depth (3,000 + 200) / 4 = 800; to the right it pans.
    PlaySfxAtPosition(kSfxGroupSystem, 6, {0, 0, 3000});
    // The screen x is 160 + 1600 * 256 / 3200 = 288, so the pan is 128 + 0.3 * 128, cut to 166.
    // The depth is 800 as before, hence the same volume 126.
    PlaySfxAtPosition(kSfxGroupSystem, 6, {1600, 0, 3000});
    PlaySfxAtPosition(kSfxGroupSystem, 6, {0, 0, 19500});  // depth 4,925: out of hearing
    // A table entry uses the nearer scale: 127 - 56 / 8 = 120.
    PlaySoundTableEntryAtPosition(kSfxGroupSystem, OV::Test::SpanOf(bank_), 1, {0, 0, 24});  // depth 56
    std::vector<std::pair<int32_t, int32_t>> panVolume;
    for (const RecordedSoundCommand& c : g_RecordedSoundCommands) panVolume.emplace_back(c.a2, c.a3);
    EXPECT_EQ(panVolume, (std::vector<std::pair<int32_t, int32_t>>{{128, 126}, {166, 126}, {128, 120}}));
}

TEST_F(SfxVoiceGroupsTest, BankedEffectsResolveThroughTheSelectedBank) {
    OV::Test::LogRecorder log;
    // Both banked groups need the selected private bank; the room bank does not serve.
    EXPECT_EQ(ResolveBankedSfx(kSfxGroupRoom, 0).kind, BankedSfx::kFailed);
    // The group value is the union of its voice masks: 0xF00000 covers the four room voices
    // 0x100000 to 0x800000.
    EXPECT_EQ(log.Count("audio.sfx", "cannot resolve banked SFX group=0xF00000 id=0 bank=0"), 1u);
    EXPECT_EQ(StopBankedSfx(kSfxGroupPrivate, 1), -1);
    EXPECT_TRUE(g_RecordedSoundCommands.empty());
    // Id 0 means the whole group, without resolving anything.
    StopBankedSfx(kSfxGroupPrivate, 0);
    // The last argument is cut to its low byte, 0x1FF to 0xFF, and is sent ahead of the volume. A
    // system effect is named by its id, so no bank is needed.
    SlideBankedSfxVolume(kSfxGroupSystem, 7, 100, 0x1FF);
    SlideBankedSfxPan(0x42, 3, 200, 4);  // an unknown group resolves to the id itself
    SelectSfxBank(2);
    const BankedSfx resolved = ResolveBankedSfx(kSfxGroupRoom, 1);
    ASSERT_EQ(resolved.kind, BankedSfx::kData);
    // 300 is 0x12C, of which the low byte 44 is sent. The expected address is the one resolved for
    // the room group, which shows that both groups read the selected private bank.
    SlideBankedSfxPitch(kSfxGroupPrivate, 1, 9, 300);
    EXPECT_EQ(ResolveBankedSfx(kSfxGroupPrivate, 2).kind, BankedSfx::kFailed);
    EXPECT_EQ(log.Count("audio.sfx", "unavailable bank or invalid SFX id=2 bank=2"), 1u);
    EXPECT_EQ(g_RecordedSoundCommands,
              (std::vector<RecordedSoundCommand>{{33, 0, kSfxGroupPrivate, 0, 0},
                                                 {161, 7, 0, 0xFF, 100},
                                                 {163, 3, 0, 4, 200},
                                                 {165, reinterpret_cast<uintptr_t>(resolved.data.begin), 0, 44, 9}}));
}

TEST_F(SfxVoiceGroupsTest, MissingBanksAndBadDataPlayNothing) {
    OV::Test::LogRecorder log;
    g_SoundSlots.selectedBank = 0;
    PlaySfx(kSfxGroupPrivate, 0);
    EXPECT_EQ(log.Count("audio.sfx", "private SFX id=0 skipped: no selected bank"), 1u);
    g_SoundSlots.selectedBank = 7;
    PlaySfx(kSfxGroupPrivate, 0);
    EXPECT_EQ(log.Count("audio.sfx", "invalid selected SFX bank=7"), 1u);
    g_SoundSlots.selectedBank = 2;
    // The bank holds ids 0 and 1, so -1 and 2 are the nearest invalid ids on either side.
    PlaySfx(kSfxGroupPrivate, -1);
    PlaySfx(kSfxGroupPrivate, 2);
    EXPECT_EQ(log.Count("audio.sfx", "unavailable SFX bank=2 or invalid id=-1"), 1u);
    EXPECT_EQ(log.Count("audio.sfx", "unavailable SFX bank=2 or invalid id=2"), 1u);
    PlaySfx(kSfxGroupRoom, 5);
    EXPECT_EQ(log.Count("audio.sfx", "invalid room SFX id=5"), 1u);
    ClearRoomSfxBank();
    // The checks for an empty record below cover all plays from here on.
    g_RecordedSoundCommands.clear();
    PlaySfx(kSfxGroupRoom, 0);
    EXPECT_EQ(log.Count("audio.sfx", "room SFX id=0 skipped: no room bank"), 1u);

    // Counts and offsets stay inside the bank.
    std::vector<uint8_t> bad = bank_;
    bad[0] = 0xE8, bad[1] = 0x03;  // 1,000 effects in a few bytes
    g_SoundSlots.sfx[1].data = OV::Test::SpanOf(bad);
    PlaySfx(kSfxGroupPrivate, 0);
    std::vector<uint8_t> far = bank_;
    far[4] = 0xFF, far[5] = 0xFF;  // effect 0 far behind the end
    g_SoundSlots.sfx[1].data = OV::Test::SpanOf(far);
    PlaySfx(kSfxGroupPrivate, 0);
    EXPECT_EQ(log.Count("audio.sfx", "invalid banked SFX offset=65535 id=0"), 1u);
    // The slot's span still points at `far`, so this edit takes effect without setting the slot
    // again. Offset 4 lies right behind the count, while effect data can start at 12 at the
    // earliest.
    far[4] = 4, far[5] = 0;  // effect 0 inside the offset table
    PlaySfx(kSfxGroupPrivate, 0);
    EXPECT_EQ(log.Count("audio.sfx", "private SFX bank count 1000 does not fit its " + std::to_string(bad.size()) +
                                         " bytes"),
              1u);
    EXPECT_EQ(log.Count("audio.sfx", "invalid banked SFX offset=4 id=0"), 1u);
    // An effect that is no QUAV data is not sent.
    std::vector<uint8_t> notQuav = bank_;
    // Byte 12 is the first byte of effect 0, so count and offsets stay valid and only the check of
    // the data itself can reject it.
    notQuav[12] = 'X';
    g_SoundSlots.sfx[1].data = OV::Test::SpanOf(notQuav);
    PlaySfx(kSfxGroupPrivate, 0);
    EXPECT_TRUE(g_RecordedSoundCommands.empty());
    // Ids from 384 are absent.
    EXPECT_EQ(PlaySystemSfxCommand(384, 0, 128, 127), -1);
    // Valid system ids end at 383; both ways of playing one report -1 and send no command.
    EXPECT_EQ(PlaySystemSfxDefault(400), -1);
    EXPECT_TRUE(g_RecordedSoundCommands.empty());
}

}  // namespace
}  // namespace OV::Audio
