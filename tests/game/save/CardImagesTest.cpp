/*
 * Tests memory card save images against the card layer itself: polling a stubbed card, building,
 * scrambling and checking images, choosing a slot, and applying a built-in save. The fixture lays
 * out one buffer in the shape the save screen uses and points the layer's globals into it, so
 * builds and reads share that storage. Operations are started with a non-zero argument and then
 * polled with 0 until they answer. An image is built from the current game globals, which is why
 * the tests set those before calling BuildCardSaveImage.
 */
#include "game/save/CardImages.h"

#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/SaveBlock.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/Inventory.h"
#include "game/session/GameServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace OV::Game::Save {
namespace {

class CardImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        // The buffer gets its full size before pointers into it are handed out; resizing it later
        // would leave all of them dangling.
        buffer_.assign(kSaveScreenBufferBytes, 0);
        g_SaveScreenResources.buffer = buffer_.data();
        g_SaveScreenResources.iconFile = buffer_.data() + kIconFileOffset;
        g_SaveScreenResources.summaries = buffer_.data() + kCardSummaryOffset;
        g_SaveScreenResources.directory = buffer_.data() + kCardDirectoryOffset;
        g_SaveScreenResources.loaded = 1;
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        SeedQuickRandom();
    }
    // Declared here and defined further down, after the include that supplies the generator's
    // state.
    static void SeedQuickRandom();
    // Built and Read are views into the shared buffer, not copies: the next build or read
    // overwrites what they show.
    CardSaveImage& Built() { return *reinterpret_cast<CardSaveImage*>(CardBuildImage()); }
    CardSaveImage& Read() { return *reinterpret_cast<CardSaveImage*>(CardReadImage()); }
    std::vector<uint8_t> buffer_;
};

}  // namespace
}  // namespace OV::Game::Save

#include "game/base/Random.h"

namespace OV::Game::Save {
namespace {

// A fixed state makes the values drawn during a build the same on each run.
void CardImagesTest::SeedQuickRandom() { g_QuickRandomState = 0x12345679u; }

TEST_F(CardImagesTest, StubbedCardAnswersNoCardAndEveryOperationEndsBounded) {
    // 1 starts the query and 0 polls it. Three polls answer 0 for "still busy", the fourth answers
    // 2, and the answer then stays.
    PollCardStatus(1);
    EXPECT_EQ(PollCardStatus(0), 0);
    EXPECT_EQ(PollCardStatus(0), 0);
    EXPECT_EQ(PollCardStatus(0), 0);
    EXPECT_EQ(PollCardStatus(0), 2);
    EXPECT_EQ(PollCardStatus(0), 2);

    EXPECT_EQ(ScanCardDirectory(1), 0);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(CardSummaryTable()[i].identity, 1) << i;  // 15 free blocks

    PollCardImageCommit(0x1003);
    int32_t polls = 0, answer = 0;
    // The cap turns an operation that never finishes into a failed expectation instead of a
    // hanging test.
    while (answer == 0 && polls < 100) {
        answer = PollCardImageCommit(0);
        ++polls;
    }
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(polls, 48);

    // The area is filled with a non-zero pattern first, so the zeros found afterwards must have
    // been written by the read.
    std::memset(CardReadImage(), 0x5A, kCardImageBytes);
    PollCardImageRead(0x0002);
    EXPECT_EQ(PollCardImageRead(0), 0);
    EXPECT_TRUE(std::all_of(CardReadImage(), CardReadImage() + kCardImageBytes, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(PollCardImageRead(0), 0);
    // An all-zero read passes every block check (the XORs are 0) but not the format tag.
    EXPECT_EQ(CheckCardImageBlocks(CardReadImage(), kCardImageBlocks), 0);
    EXPECT_EQ(VerifyCardSaveImage(0), 1);
    EXPECT_EQ(FindAnyCardSave(), 0);
}

TEST_F(CardImagesTest, BuiltImageDescramblesAndChecksBackExactly) {
    g_ScriptFlags.bytes[9] = 77;
    g_Inventory.misc[3].definition = 300;
    // The total of saves stands at its ceiling and stays 9999 after the build, while the count for
    // the current game goes from 4 to 5.
    g_OptionSettings.cumulativeSaves = 9999;
    g_OptionSettings.currentGameSaves = 4;
    // In order after the first field come seconds 5, minutes 42 and hours 7, as the title checks
    // show; the first field does not appear in the title.
    g_PlayTime = {10, 5, 42, 7};
    BuildCardSaveImage(2);
    CardSaveImage& image = Built();
    EXPECT_EQ(image.header, kCardHeaderWord);
    EXPECT_NE(g_OptionSettings.campaignIdentity, 0u);
    EXPECT_EQ(image.summary.seed, g_OptionSettings.sourceSaveKey);
    // Title: file digit 2 at 42, hours 07 at 50/52, minutes 42 at 56/58, seconds 05 at 62/64.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&image);
    // Title digits are two-byte Shift-JIS characters. The second byte is 0x4F plus the digit, so
    // file 2 gives 0x51.
    EXPECT_EQ(bytes[43], 0x4F + 2);
    EXPECT_EQ(bytes[51], 0x4F + 0);
    EXPECT_EQ(bytes[53], 0x4F + 7);
    EXPECT_EQ(bytes[57], 0x4F + 4);
    EXPECT_EQ(bytes[59], 0x4F + 2);
    EXPECT_EQ(bytes[65], 0x4F + 5);
    EXPECT_EQ(bytes[66], 0);

    // The work is done on a copy, as the scrambled original is needed again for the comparisons.
    std::vector<uint8_t> copy(bytes, bytes + kCardImageBytes);
    // The seed is stored in the plain part of the image, so a reader needs nothing else to undo
    // the scrambling.
    DescrambleCardImage(image.summary.seed, copy.data() + kCardScrambleStart, kCardImageBytes - kCardScrambleStart);
    EXPECT_TRUE(std::equal(bytes, bytes + kCardScrambleStart, copy.begin()));  // header, icon and seed stay plain
    const auto* plain = reinterpret_cast<const CardSaveImage*>(copy.data());
    EXPECT_EQ(plain->scriptFlags[9], 77);
    EXPECT_EQ(plain->summary.formatTag, kCardFormatTag);
    EXPECT_EQ(plain->summary.cumulativeSaves, 9999);
    EXPECT_EQ(plain->summary.currentGameSaves, 5);
    EXPECT_EQ(plain->summary.generation, 1u);
    EXPECT_EQ(plain->summary.identity, int32_t(g_OptionSettings.campaignIdentity));
    EXPECT_EQ(CheckCardImageBlocks(copy.data(), kCardImageBlocks), 0);
    EXPECT_EQ(CardBlockCheck(copy.data() + 256), 0);
    // The offsets fall in the first 256-byte block, in the third one (2 * 256 + 7 = 519) and on
    // the image's last byte. A single flipped bit has to be caught in each place.
    for (size_t at : {size_t(10), size_t(256 * 2 + 7), size_t(kCardImageBytes - 1)}) {
        std::vector<uint8_t> broken = copy;
        broken[at] ^= 1;
        EXPECT_EQ(CheckCardImageBlocks(broken.data(), kCardImageBlocks), 1) << at;
    }
    std::vector<uint8_t> round(copy);
    // Scrambling the plain copy with the same seed must give back the built image byte for byte.
    ScrambleCardImage(plain->summary.seed, round.data() + kCardScrambleStart, kCardImageBytes - kCardScrambleStart);
    EXPECT_TRUE(std::equal(round.begin(), round.end(), bytes));
}

TEST_F(CardImagesTest, HundredHourTitleShowsTheFullWidthOne) {
    g_PlayTime = {0, 59, 59, 100};
    BuildCardSaveImage(0);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&Built());
    // Bytes 48 and 49 hold the hundreds digit: 0x82 0x50 is the full-width 1. The tens digit after
    // it is 0.
    EXPECT_EQ(bytes[48], 0x82);
    EXPECT_EQ(bytes[49], 0x50);
    EXPECT_EQ(bytes[51], 0x4F);
    EXPECT_EQ(bytes[59], 0x4F);
}

TEST_F(CardImagesTest, NewestAndMatchingSlotsCountOnlyValidSummaries) {
    CardSlotSummary* t = CardSummaryTable();
    // Slot 3 has the highest number but an invalid identity, so 9 wins; slots 1 and 2 tie and the
    // earlier one is chosen.
    const uint32_t generations[5] = {5, 9, 9, 40, 1};
    for (int32_t i = 0; i < 5; ++i) {
        t[i].identity = 3;
        t[i].generation = generations[i];
    }
    t[3].identity = int32_t(0x80000003u);  // top bit set: never valid
    t[4].identity = 2;
    EXPECT_EQ(FindNewestCardSlot(), 1);
    g_OptionSettings.campaignIdentity = 0x80000003u;
    g_OptionSettings.sourceSaveGeneration = 40;
    // The identity and generation equal those in slot 3, yet the answer is 0 for no match, because
    // that summary does not count as valid.
    EXPECT_EQ(FindMatchingCardSlot(), 0);
    g_OptionSettings.campaignIdentity = 3;
    g_OptionSettings.sourceSaveGeneration = 9;
    EXPECT_EQ(FindMatchingCardSlot(), 2);
}

TEST_F(CardImagesTest, BuiltInContinueIsAppliedOnlyWhenItPassesItsChecks) {
    // A synthetic preset made with the layer's own builder.
    g_ScriptFlags.bytes[30] = 9;
    g_SaveBlockPlayer.player.hp = 10;
    g_SaveBlockPlayer.player.maximumHp = 20;
    BuildCardSaveImage(0);
    // Copied out at once, since later builds reuse the same storage.
    std::vector<uint8_t> preset(CardBuildImage(), CardBuildImage() + kCardImageBytes);
    // Plays the file loader's part. The slot and buffer are looked up per call because a load has
    // to be started first; the bytes go in before the state says done, as the next poll acts on
    // that state.
    auto deliver = [&](const std::vector<uint8_t>& bytes) {
        auto* slot = static_cast<FileLoadSlot*>(g_CardLayer.builtInSlot);
        ASSERT_NE(slot, nullptr);
        std::memcpy(g_CardLayer.builtInBuffer, bytes.data(), bytes.size());
        slot->state = kFileLoadDone;
    };
    // Cleared so that the 9 found later can come from nowhere but the preset.
    g_ScriptFlags.bytes[30] = 0;
    g_PlayTime = {1, 2, 3, 4};
    // A non-zero argument starts the load. Polling with 0 then answers 0 while reading, 1 when
    // applied and -1 when refused.
    ASSERT_EQ(LoadCardSaveImage(1), 0);
    EXPECT_EQ(LoadCardSaveImage(0), 0);  // still reading
    deliver(preset);
    EXPECT_EQ(LoadCardSaveImage(0), 1);
    EXPECT_EQ(g_ScriptFlags.bytes[30], 9);
    EXPECT_EQ(g_SaveBlockPlayer.player.headWord, 1u);
    EXPECT_EQ(g_PlayTime.hours, 4);  // the continue keeps the play clock

    // A preset whose sections break the save rules is refused too: here its player.
    g_SaveBlockPlayer.player.hp = 30;
    // The player now has 30 hit points against a maximum of 20. The image is built normally, so
    // its block checks hold and the refusal comes from the rules on its contents.
    BuildCardSaveImage(0);
    std::vector<uint8_t> unruly(CardBuildImage(), CardBuildImage() + kCardImageBytes);
    ASSERT_EQ(LoadCardSaveImage(1), 0);
    deliver(unruly);
    EXPECT_EQ(LoadCardSaveImage(0), -1);

    std::vector<uint8_t> corrupt = preset;
    // One flipped bit at byte 3000 breaks the check of the block that contains it.
    corrupt[3000] ^= 0x40;
    g_ScriptFlags.bytes[30] = 0;
    ASSERT_EQ(LoadCardSaveImage(2), 0);
    deliver(corrupt);
    EXPECT_EQ(LoadCardSaveImage(0), -1);
    // The flag is still 0: a refused image must leave the game state as it was, so checking comes
    // before applying.
    EXPECT_EQ(g_ScriptFlags.bytes[30], 0);
}

TEST_F(CardImagesTest, SeedAndNamesFollowTheirRules) {
    const uint32_t start = g_CardLayer.seed;
    EXPECT_EQ(AdvanceScrambleSeed(0), start);
    // A call answers from the current seed and then steps it. An argument of 0 gives the whole
    // value, 8 gives its top eight bits.
    EXPECT_EQ(g_CardLayer.seed, start * kCardSeedMultiplier);
    EXPECT_EQ(AdvanceScrambleSeed(8), (start * kCardSeedMultiplier) >> 24);
    ResetScrambleSeed();
    EXPECT_EQ(g_CardLayer.seed, kCardSeedStart);
    EXPECT_EQ(kCardSeedMultiplier, kQuickRandomMultiplier);
    EXPECT_STREQ(MakeCardSaveFileName(1, 3).text.data(), "bu10:BASLUS-07713OST3");
    // Working files end in a letter where finished saves have a digit: 5 becomes E.
    EXPECT_STREQ(MakeCardWorkingFileName(0, 5).text.data(), "bu00:BASLUS-07713OSTE");
    // A digit answers as a positive number and a working letter as a negative one, B being -2. A 9
    // or a foreign prefix answers 0.
    EXPECT_EQ(MatchCardFileName("BASLUS-07713OST4"), 4);
    EXPECT_EQ(MatchCardFileName("BASLUS-07713OSTB"), -2);
    EXPECT_EQ(MatchCardFileName("BASLUS-07713OST9"), 0);
    EXPECT_EQ(MatchCardFileName("BASLUS-99999OST1"), 0);
}

}  // namespace
}  // namespace OV::Game::Save
