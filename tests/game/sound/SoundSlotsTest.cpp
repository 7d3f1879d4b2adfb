// Sound-data slots: loads through the file-load slots into heap buffers, the polls,
// replaced reads, the failure marker, the music slot operations, the instrument bank
// install and the sound-data slot commands.

#include "game/sound/SoundSlots.h"

#include "audio/driver/SoundDataSlots.h"
#include "content/ContentSeams.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundApi.h"
#include "audio/driver/SoundMemory.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/session/GameServices.h"
#include "game/sound/SfxVoiceGroups.h"
#include "support/HostTestSupport.h"
#include "support/SequenceBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace OV::Audio {
namespace {

using OV::Test::g_RecordedSoundCommands;
using OV::Test::RecordedSoundCommand;

// The disc: file bytes by first sector.
std::map<int32_t, std::vector<uint8_t>> g_Disc;

// A read succeeds only when it starts at the first sector of a file put on the disc; a sector
// inside a file, or an unknown one, returns 0. The destination is zeroed before the copy, so a
// request longer than the file ends in zeros instead of old heap bytes, and the minimum cuts off a
// file longer than the request.
int32_t ReadFakeDisc(int32_t sector, uint32_t bytes, void* destination) {
    const auto found = g_Disc.find(sector);
    if (found == g_Disc.end()) return 0;
    std::memset(destination, 0, bytes);
    std::memcpy(destination, found->second.data(), std::min<size_t>(bytes, found->second.size()));
    return 1;
}

// Counts slots in any state other than free, so a read that is done but not yet collected by a
// poll still counts. The tests use it to show that replaced, failed and polled loads give their
// slot back.
size_t BusyFileLoadSlots() {
    return static_cast<size_t>(std::count_if(std::begin(Game::g_FileLoadSlots), std::end(Game::g_FileLoadSlots),
                                             [](const Game::FileLoadSlot& s) { return s.state != Game::kFileLoadFree; }));
}

// The id tells the sequences apart later: it shows up at byte 4 of the built data and as the main
// player's id once the sequence plays.
std::vector<uint8_t> Sequence(uint16_t id) {
    OV::Test::SequenceBuilder b;
    b.id = id;
    b.Channel(0).Note(0, 0).End();
    return b.Build();
}

class SoundSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Game::ResetAllGameState();
        Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
        InitSoundDriver();
        OV::Test::InstallSyntheticSequenceTables();
        Content::g_ContentSeams.discSectorReader = ReadFakeDisc;
        g_Disc.clear();
        Put(g_SoundFileTables.music[5], 1000, Sequence(7));
        Put(g_SoundFileTables.music[6], 1100, Sequence(8));
        Put(g_SoundFileTables.sfx[3], 1200, OV::Test::BuildSfxBank({OV::Test::BuildSfxData({{{0xA0}, {}}})}));
        OV::Test::SoundBankFile bank;
        bank.id = 9;
        Put(g_SoundFileTables.instrumentBanks[9], 1300, bank.Build());
        // Ties music 5 to bank 9, so the loaders that take a music number read sector 1300 when
        // given 5.
        g_SoundFileTables.musicBank[5] = 9;
        // Measured last, after the heap and driver are set up, so an equal sum later means the
        // buffers a test loaded went back to the heap.
        freeUnits_ = FreeUnits();
    }
    // Enters a file in the game's table and on the fake disc together, so both agree on sector and
    // length. The size must be read before the move, which leaves the vector without its contents.
    static void Put(SoundFileEntry& entry, int32_t sector, std::vector<uint8_t> bytes) {
        entry = {static_cast<uint32_t>(sector), static_cast<uint32_t>(bytes.size())};
        g_Disc[sector] = std::move(bytes);
    }
    // Follows the upper links from the sentinel and adds up the block sizes until the walk is back
    // at the sentinel; the null test ends it on a heap without links. Only the total is compared,
    // not how the space is split into blocks.
    static uint32_t FreeUnits() {
        uint32_t units = 0;
        const Game::GameHeapBlock* sentinel = &Game::g_GameHeap.sentinel;
        for (const Game::GameHeapBlock* b = sentinel->upper; b != nullptr && b != sentinel; b = b->upper)
            units += b->size;
        return units;
    }
    // Two rounds are enough for the single reads here; the test with a music and a bank read
    // pending asks for three.
    static void Service(int frames = 2) {
        for (int i = 0; i < frames; ++i) Game::ServiceFileLoadSlots();
    }

    uint32_t freeUnits_ = 0;
};

TEST_F(SoundSlotsTest, MusicLoadsOncePlaysAndGoesBack) {
    EXPECT_EQ(LoadMusicSlot(5, 2), 2);
    EXPECT_EQ(LoadMusicSlot(5, 2), 2);  // already there: no second read
    EXPECT_EQ(BusyFileLoadSlots(), 1u);
    // In turn: slot 0, music 0, a negative music number, a music number with no file, and slot 5.
    // The busy count after them stays 1, so a refused load takes no file-load slot.
    for (const auto& [music, slot] : {std::pair{5, 0}, std::pair{0, 1}, std::pair{-3, 1}, std::pair{200, 1},
                                      std::pair{5, 5}})
        EXPECT_EQ(LoadMusicSlot(music, slot), 0) << music << " " << slot;
    EXPECT_EQ(LoadMusicSlot(7, 1), 0);  // not listed
    EXPECT_EQ(BusyFileLoadSlots(), 1u);
    EXPECT_EQ(PollMusicSlotLoad(2), 1);
    Service();
    // A poll gives 1 while a read is pending and 0 once nothing is. This one also collects the
    // finished read, which frees its file-load slot.
    EXPECT_EQ(PollMusicLoads(), 0);
    EXPECT_EQ(BusyFileLoadSlots(), 0u);

    // The result is the id inside the sequence data, 7, not the music number 5 it was loaded by;
    // the current music id below reports the 5.
    EXPECT_EQ(PlayMusicSlot(2, 100, 10), 7);
    EXPECT_EQ(g_SoundDriver.mainPlayer.id, 7);
    EXPECT_EQ(GetCurrentMusicSlot(), 2);
    EXPECT_EQ(GetCurrentMusicId(), 5);
    // The fade step is the 16.16 target divided by the 10 steps, less a tenth of the present
    // volume: (100 << 16) / 10 = 655360 when the fade starts from silence.
    EXPECT_EQ(g_SoundDriver.mainPlayer.volumeStep, (100 << 16) / 10 - g_SoundDriver.mainPlayer.volume / 10);
    EXPECT_EQ(PlayMusicSlot(3, 100, 10), 7);  // no data: nothing changes
    EXPECT_EQ(GetCurrentMusicSlot(), 2);
    EXPECT_EQ(PlayMusicSlot(0, 100, 10), 0);
    EXPECT_EQ(SetMusicSlotVolume(3, 50, 1), 0);
    EXPECT_EQ(SetMusicSlotVolume(2, 50, 1), 1);

    // Freeing the slot that is playing also stops the main player and clears the current slot and
    // music before the buffer goes back.
    EXPECT_EQ(FreeMusicSlot(2), 1);
    EXPECT_EQ(g_SoundDriver.mainPlayer.id, 0);
    EXPECT_EQ(GetCurrentMusicSlot(), 0);
    EXPECT_EQ(GetCurrentMusicId(), 0);
    EXPECT_EQ(FreeUnits(), freeUnits_);
    EXPECT_EQ(FreeMusicSlot(2), 0);
}

TEST_F(SoundSlotsTest, ReplacedReadsGiveBackTheirFileLoadSlotAndBuffer) {
    // More replacements than there are file-load slots: each gives back the old one.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(LoadMusicSlot(5 + (i & 1), 1), 1);
    EXPECT_EQ(BusyFileLoadSlots(), 1u);
    OV::Test::SoundBankFile other;
    other.id = 8;
    Put(g_SoundFileTables.instrumentBanks[8], 1400, other.Build());
    // Alternates banks 8 and 9. Music and bank reads are replaced separately, so one of each is
    // left: two busy slots.
    for (int i = 0; i < 40; ++i) LoadInstrumentBank(8 + (i & 1));
    EXPECT_EQ(BusyFileLoadSlots(), 2u);
    Service(3);
    EXPECT_EQ(PollMusicSlotLoad(1), 0);
    EXPECT_EQ(g_SoundSlots.music[0].data.begin[4], 8);  // the last load's sequence (id 8)
    EXPECT_EQ(FreeMusicSlot(1), 1);
    // The slot still busy is the bank read, which no poll has collected.
    EXPECT_EQ(BusyFileLoadSlots(), 1u);
}

TEST_F(SoundSlotsTest, AFailedReadLeavesTheMarkerUntilTheSlotIsLoadedAgain) {
    ASSERT_EQ(LoadSfxBankFreeSlot(3), 1);
    EXPECT_EQ(PollSfxBankLoads(), 1);
    Service();
    // The state is set by hand because the fake disc has already served the read. The poll that
    // sees it frees the buffer and the file-load slot and puts the marker in place of the request.
    g_SoundSlots.sfx[0].request->state = 6;  // the read failed
    EXPECT_EQ(PollSfxBankSlot(1), -1);
    EXPECT_EQ(g_SoundSlots.sfx[0].request, kSoundReadFailed);
    EXPECT_EQ(g_SoundSlots.sfx[0].data.begin, nullptr);
    EXPECT_EQ(BusyFileLoadSlots(), 0u);
    EXPECT_EQ(FreeUnits(), freeUnits_);
    // Reported once; the marker is no file-load slot.
    EXPECT_EQ(PollSfxBankSlot(1), 0);
    EXPECT_EQ(PollSfxBankLoads(), 0);
    // A slot with the failure marker can be loaded again directly, unlike a slot that holds data,
    // which refuses.
    EXPECT_EQ(LoadSfxBankSlot(3, 1), 1);
    EXPECT_NE(g_SoundSlots.sfx[0].request, kSoundReadFailed);
    Service();
    EXPECT_EQ(PollSfxBankLoads(), 0);
    EXPECT_NE(SfxBankData(1), nullptr);
}

TEST_F(SoundSlotsTest, SelectedBankAndItsRelease) {
    OV::Test::InstallSfxRecorder(false);
    EXPECT_EQ(LoadSfxBankSync(3), 1);
    EXPECT_EQ(LoadSfxBankSlot(3, 1), 0);  // holds data
    EXPECT_EQ(LoadSfxBankSlot(3, 4), 0);
    EXPECT_EQ(SelectSfxBank(1), 1);
    EXPECT_EQ(SelectSfxBank(2), 0);  // empty: the selection stays
    EXPECT_EQ(g_SoundSlots.selectedBank, 1u);
    PlaySfx(kSfxGroupPrivate, 0);
    ASSERT_EQ(g_RecordedSoundCommands.size(), 1u);
    EXPECT_EQ(g_RecordedSoundCommands[0].command, 36);

    OV::Test::LogRecorder log;
    // Cleared so that the two commands checked below come from the release and the play after it,
    // not from the earlier play.
    g_RecordedSoundCommands.clear();
    EXPECT_EQ(FreeSfxBankSlot(1), 1);
    EXPECT_EQ(g_SoundSlots.selectedBank, 0u);
    EXPECT_EQ(FreeUnits(), freeUnits_);
    PlaySfx(kSfxGroupPrivate, 0);
    EXPECT_EQ(log.Count("audio.sfx", "private SFX id=0 skipped: no selected bank"), 1u);
    ASSERT_EQ(g_RecordedSoundCommands.size(), 2u);
    EXPECT_EQ(g_RecordedSoundCommands[0].a0, kStopMaskless);
    EXPECT_EQ(g_RecordedSoundCommands[0].a1, 0);
    EXPECT_EQ(g_RecordedSoundCommands[1].a1, static_cast<int32_t>(kSfxGroupPrivate));
    EXPECT_EQ(FreeSfxBankSlot(1), 0);
}

TEST_F(SoundSlotsTest, InstrumentBanks) {
    // Already in instrument slot B: neither read nor installed.
    g_BankUpload.slotBBank = 9;
    LoadInstrumentBankForMusic(5);
    EXPECT_EQ(BusyFileLoadSlots(), 0u);
    g_BankUpload.slotBBank = 0;

    // A bank file shorter than its header says fails, and no slot holds the bank.
    std::vector<uint8_t>& file = g_Disc[1300];
    // 64 + 16 = 80 bytes, and the table is given the same size, so the read itself succeeds and
    // the failure comes from the check against the header.
    file.resize(64 + 16);
    g_SoundFileTables.instrumentBanks[9].byteSize = 80;
    EXPECT_EQ(LoadInstrumentBankSync(5), -1);
    EXPECT_EQ(GetResidentInstrumentBanks(), 0u);
    g_SoundFileTables.instrumentBanks[9].byteSize = 64 + 16 * 2 + 300;
    // file refers to the entry in the disc map, so this assignment changes what the next read of
    // sector 1300 returns.
    file = OV::Test::SoundBankFile{.id = 9}.Build();

    // Without its converted bank the install fails, and the wait ends with the failure.
    OV::Test::LogRecorder log;
    // The bank is whole this time, but this fixture opens no data store, so the install step is
    // what fails. The marker has been reported once by the wait, hence the 0 from the last poll.
    EXPECT_EQ(LoadInstrumentBankSync(5), -1);
    EXPECT_EQ(log.Count("audio", "bank requires an QUAV header and an open data store"), 1u);
    EXPECT_EQ(g_SoundSlots.instrumentRequest, kSoundReadFailed);
    EXPECT_EQ(g_SoundSlots.instrumentBuffer.begin, nullptr);
    EXPECT_EQ(BusyFileLoadSlots(), 0u);
    EXPECT_EQ(FreeUnits(), freeUnits_);
    EXPECT_EQ(PollInstrumentBankLoad(), 0);
}

TEST_F(SoundSlotsTest, SoundDataSlotCommands) {
    OV::Test::InstallSfxRecorder(false);
    const std::vector<uint8_t> data = Sequence(3);
    // Taken from the game heap because freeing the slot gives the buffer back there, which the
    // free-unit check at the end relies on.
    auto* held = static_cast<uint8_t*>(Game::GameHeapAllocTop(static_cast<uint32_t>(data.size())));
    std::memcpy(held, data.data(), data.size());
    g_SoundDataSlots[1] = {held, held + data.size()};
    // Indices count from 1: index 2 is g_SoundDataSlots[1], while index 1 names the empty entry 0.
    for (int32_t index : {0, 1, 4}) EXPECT_EQ(PlaySoundDataSlot(index), 0);
    EXPECT_TRUE(g_RecordedSoundCommands.empty());
    EXPECT_EQ(PlaySoundDataSlot(2), 1);
    EXPECT_EQ(PlaySoundDataSlotWith(2, 0x105, 6), 1);
    EXPECT_EQ(FreeSoundDataSlot(2), 1);
    EXPECT_EQ(FreeSoundDataSlot(2), 0);
    const uint64_t at = reinterpret_cast<uintptr_t>(held);
    ASSERT_EQ(g_RecordedSoundCommands.size(), 5u);
    EXPECT_EQ(g_RecordedSoundCommands[4].command, 226);
    g_RecordedSoundCommands.pop_back();
    // Playing a slot sends 229 and then 224 with the data's address. For the call with 0x105 and
    // 6, the 6 becomes 6 << 8 = 1536 in command 229, and only the low byte of 0x105 reaches 224's
    // second argument: 5 << 8 = 1280.
    EXPECT_EQ(g_RecordedSoundCommands, (std::vector<RecordedSoundCommand>{{229, 0, 127 << 8, 0, 0},
                                                                          {224, at, 128 << 8, 1, 0},
                                                                          {229, 0, 6 << 8, 1, 0},
                                                                          {224, at, 5 << 8, 1, 0}}));
    EXPECT_EQ(FreeUnits(), freeUnits_);
}

}  // namespace
}  // namespace OV::Audio
