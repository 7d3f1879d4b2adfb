/*
 * Sends animation bank loads through the model load queue and checks what each kind of bank leaves
 * in the models and the global bank records. For a disc load, a test enters a sector and size in
 * g_ModelDiscTables, stores the file's bytes in g_Files, and passes a request to Load, which
 * services the queue while ReadFiles answers the reads. Other tests hand over the bytes in memory
 * or call the parser directly. Banks, tables and video pages are global, so a later load in a test
 * sees what the earlier ones left.
 */
#include "game/field/AnimationBanks.h"

#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/ModelTables.h"
#include "game/field/ModelFiles.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"
#include "game/session/FieldReset.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/RoomFileBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

namespace OV::Game {
namespace {

// Keyed by a file's first sector; a read that starts in the middle of a file finds nothing.
std::map<int32_t, std::string> g_Files;

// Stands in for the disc. The destination is zeroed first, so an unknown sector or the space after
// a short file reads as zeros, and the read still reports success. Copying the smaller of the two
// sizes keeps it inside both the file and the buffer.
int32_t ReadFiles(int32_t sector, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    const auto it = g_Files.find(sector);
    if (it != g_Files.end()) std::memcpy(destination, it->second.data(), std::min<size_t>(bytes, it->second.size()));
    return 1;
}

class AnimationBanksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFieldState();
        Render::ResetRenderState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        InitActorModelSystem();
        g_Files.clear();
        Content::g_ContentSeams.discSectorReader = &ReadFiles;
        // Actors 2 and 3 share model 20 while actor 5 has model 30, so a bank made for model 20
        // must bind two actors and skip the third. The joint count of 2 is what the banks built
        // here must match.
        for (int id : {2, 3, 5}) {
            models[id] = std::make_unique<ActorModel>();
            std::memset(static_cast<void*>(models[id].get()), 0, sizeof(ActorModel));
            models[id]->modelId = uint8_t(id == 5 ? 30 : 20);
            models[id]->jointCount = 2;
            g_ActorModelTable[id] = models[id].get();
        }
    }
    void TearDown() override {
        ResetFieldState();
        Render::ResetRenderState();
    }
    // Files start 20 sectors apart, counted from the base of their table. The size is rounded up
    // to whole sectors of 2048 bytes, so 2049 bytes take 2.
    void Put(uint16_t* sectors, uint8_t* sizes, int id, uint32_t base, const std::string& file) {
        sectors[id] = uint16_t(20 * id);
        sizes[id] = uint8_t((file.size() + 2047) / 2048);
        g_Files[int32_t(base) + 20 * id] = file;
    }
    // Returns the result of the last service call: 1 for loaded, -1 for refused, or 0 if the queue
    // was never serviced. Slot 0 being free again means the request is finished. The limit of 20
    // rounds ends the loop if a load never completes.
    int32_t Load(ModelLoadRequest r) {
        EXPECT_GE(QueueModelLoad(r), 0);
        int32_t last = 0;
        for (int i = 0; i < 20 && FindFreeModelLoadSlot() != 0; ++i) {
            last = ServiceModelLoadQueue();
            WaitFileLoadFrame();
        }
        return last;
    }
    // Owns the models, while g_ActorModelTable holds plain pointers to them.
    std::unique_ptr<ActorModel> models[17];
};

TEST_F(AnimationBanksTest, SharedBankBindsTheModelsItListsAndRetires) {
    // The first entry lists model 20 with row 4. No actor has model 99, yet its entry still counts
    // towards the bank's two.
    const std::string bank = OV::Test::BuildSharedBank({{20, 4, std::string(24, 'a')}, {99, 1, std::string(16, 'b')}});
    Put(g_ModelDiscTables.sharedBankSectors, g_ModelDiscTables.sharedBankSizes, 6, kSharedBankBaseSector, bank);
    ModelLoadRequest r{};
    r.kind = kModelKindBankDisc;
    r.actor = 2;  // shared bank 2
    r.model = 6;
    r.type = 1;
    EXPECT_EQ(Load(r), 1);
    // Shared banks are numbered from 1 in the request and from 0 in the array, so bank 2 is index
    // 1.
    const SharedAnimationBank& b = g_SharedAnimationBanks[1];
    ASSERT_NE(b.buffer, nullptr);
    EXPECT_EQ(b.count, 2u);
    // An entry's animation data begins 8 bytes after its offset in the bank.
    EXPECT_EQ(g_ActorModelTable[2]->sharedBanks[1], b.buffer + b.entryOffsets[0] + 8);
    EXPECT_EQ(g_ActorModelTable[3]->sharedBankRows[1], 4);
    EXPECT_EQ(g_ActorModelTable[5]->sharedBanks[1], nullptr) << "model 30 is not listed";
    // The models start zeroed, so 255 was written by the load: it marks a model that has no row in
    // this bank.
    EXPECT_EQ(g_ActorModelTable[5]->sharedBankRows[1], 255);
    EXPECT_EQ(Load(r), -1) << "refused while the bank is still loaded";

    // Copied before retiring, because b refers to the record itself and its buffer becomes null.
    const uint8_t* buffer = b.buffer;
    EXPECT_EQ(RetireModelBank(2, 1), 0);
    EXPECT_EQ(g_SharedAnimationBanks[1].buffer, nullptr);
    EXPECT_EQ(g_ActorModelTable[2]->sharedBanks[1], nullptr);
    void* probe = GameHeapAllocBottom(uint32_t(bank.size()));
    EXPECT_EQ(probe, buffer) << "the bank's buffer is freed";
    EXPECT_EQ(RetireModelBank(4, 1), -1);
}

TEST_F(AnimationBanksTest, BankImageTakesItsPageAndReleasesTheLastOne) {
    const std::string image = OV::Test::BuildBankImage(16);
    Put(g_ModelDiscTables.bankImageSectors, g_ModelDiscTables.bankImageSizes, 3, kBankImageBaseSector, image);
    ModelLoadRequest r{};
    r.kind = kModelKindBankImage;
    r.actor = 1;
    r.model = 3;
    // For an image, link carries the video page to fill.
    r.link = 27;
    EXPECT_EQ(Load(r), 1);
    EXPECT_EQ(g_SharedAnimationBanks[0].page, 27);
    EXPECT_EQ(g_VramSlotOwners[27], kBankImageOwner);
    // Page 27 is column 11 of the second row of 16 pages: x is 11 * 64 = 704 and y is 256.
    EXPECT_EQ(Render::GetSoftwareGpu().VramAt((27 % 16) * 64, 256), 0x2000);
    r.link = 28;
    EXPECT_EQ(Load(r), 1);
    EXPECT_EQ(g_VramSlotOwners[27], kPageReleasedNow) << "the old page is released";
    EXPECT_EQ(g_SharedAnimationBanks[0].page, 28);
    // A page held by another owner is refused, not taken over.
    g_VramSlotOwners[29] = 6;  // taken by a screen effect
    r.link = 29;
    EXPECT_EQ(Load(r), -1);
    r.actor = 4;
    EXPECT_EQ(Load(r), -1) << "banks are 1..3";
}

TEST_F(AnimationBanksTest, CompanionBankFillsItsFixedBufferAndNoMore) {
    struct Case {
        size_t bytes;
        int32_t result;
    };
    // 18432 bytes fill the buffer exactly and load; 4 more are refused.
    for (const Case c : {Case{18432, 1}, Case{18436, -1}}) {
        // Starts over for each case. Otherwise the byte count from the load that succeeded would
        // still stand when the refused one is expected to show 0.
        SetUp();
        const std::string bank = OV::Test::BuildAnimationBank(0, 0, std::string(c.bytes, 'c'));
        // Each row's sector is stored as two bytes, low byte first, so row 4 uses bytes 8 and 9.
        g_ModelDiscTables.companionSectorBytes[2 * 4] = 0x34;  // row 4 at sector 98371 + 0x1234
        g_ModelDiscTables.companionSectorBytes[2 * 4 + 1] = 0x12;
        g_ModelDiscTables.companionSizes[4] = uint8_t((bank.size() + 2047) / 2048);
        g_Files[int32_t(kCompanionBankBaseSector) + 0x1234] = bank;
        ModelLoadRequest r{};
        r.kind = kModelKindBankDisc;
        r.type = 3;
        r.extra = 4;
        EXPECT_EQ(Load(r), c.result) << c.bytes;
        EXPECT_EQ(g_CompanionBankBytes, c.result == 1 ? c.bytes : 0u) << c.bytes;
    }
    ModelLoadRequest r{};
    r.kind = kModelKindBankDisc;
    r.type = 3;
    r.extra = 5;  // past the 5 bytes of the size table
    EXPECT_EQ(Load(r), -1);
}

// A type-4 bank is row x 4 + column of the type-4/5 table; an index past either of
// its tables has no file.
TEST_F(AnimationBanksTest, TypeFourBanksComeFromTheBankTableByRowAndColumn) {
    const std::string bank = OV::Test::BuildAnimationBank(9, 2, std::string(40, 'b'));
    // Row 2, column 1 is entry 9. The request below names the row in extra and the column in
    // model.
    Put(g_ModelDiscTables.bankTableSectors, g_ModelDiscTables.bankTableSizes, 2 * 4 + 1, kBankTableBaseSector, bank);
    ModelLoadRequest r{};
    r.kind = kModelKindBankDisc;
    r.type = 4;
    r.actor = 2;
    r.extra = 2;
    r.model = 1;
    EXPECT_EQ(Load(r), 1);
    EXPECT_NE(g_ActorModelTable[2]->alternateBank, nullptr);
    EXPECT_EQ(g_ActorModelTable[2]->alternateBankByte, 9);
    // Entry 42 is row 10, column 2. It has a size, but the sector table ends at entry 41.
    g_ModelDiscTables.bankTableSizes[42] = 1;  // a size past the 42 sectors
    // Row 2, column 4 would compute to entry 12, which is row 3, column 0. Giving that entry a
    // size means only a check on the column itself can refuse the request.
    g_ModelDiscTables.bankTableSizes[3 * 4] = 1;
    struct Case {
        uint8_t row;
        int16_t column;
    };
    for (const Case c : {Case{1, 1}, Case{2, 4}, Case{10, 2}}) {  // no size; column past 3; no sector
        r.extra = c.row;
        r.model = c.column;
        EXPECT_EQ(Load(r), -1) << int(c.row) << " " << c.column;
    }
}

// A type-5 bank is bank `model` - 1 of the model's alternate tables; model 2 takes it
// from the type-4/5 table by row and column, and an entry of size 0 there falls back
// to row 2, column 0.
TEST_F(AnimationBanksTest, TypeFiveBanksComeFromTheAlternateTablesOrForModelTwoTheBankTable) {
    Put(g_ModelDiscTables.bankTableSectors, g_ModelDiscTables.bankTableSizes, 1 * 4 + 1, kBankTableBaseSector,
        OV::Test::BuildAnimationBank(11, 2, std::string(40, 'r')));
    Put(g_ModelDiscTables.bankTableSectors, g_ModelDiscTables.bankTableSizes, 2 * 4 + 0, kBankTableBaseSector,
        OV::Test::BuildAnimationBank(12, 2, std::string(40, 'f')));
    // The fallback must go by the size, so a sector alone doesn't make the entry usable.
    g_ModelDiscTables.bankTableSectors[3 * 4] = 77;  // a sector without a size
    g_Files[7000] = OV::Test::BuildAnimationBank(13, 2, std::string(40, 'o'));
    ActorModel& own = *g_ActorModelTable[5];  // alternate bank 3 (index 2) in its own tables
    const uint32_t sector = 7000;
    const uint16_t bytes = 2048;
    // The model's own tables hold eight sectors of 4 bytes from offset 196, then sizes of 2 bytes
    // from 228. Index 2 is therefore at 204 and 232, less the offset at which the parameters
    // begin. These sectors are used without a base, and the sizes count bytes, not sectors.
    std::memcpy(own.parameters.data() + (196 + 4 * 2 - kModelParameterOffset), &sector, 4);
    std::memcpy(own.parameters.data() + (228 + 2 * 2 - kModelParameterOffset), &bytes, 2);
    g_ActorModelTable[3]->modelId = 2;
    struct Case {
        int8_t actor;
        uint8_t row;
        int16_t bank;
        int32_t result;
        uint8_t bankByte;
    };
    // Bank 5 of row 1 would compute to entry 8, which is row 2, column 0 and does hold a bank, so
    // the column has to be checked before the entry is looked up.
    const Case cases[] = {
        {3, 1, 2, 1, 11},  // row 1, column 1
        {3, 3, 1, 1, 12},  // row 3, column 0 has size 0: row 2, column 0
        {3, 1, 5, -1, 0},  // column 4 lies past the row
        {3, 0, 0, -1, 0},  // no bank 0
        {5, 0, 3, 1, 13},  // from the model's own tables
        {5, 0, 2, -1, 0},  // size 0 there: no bank
        {5, 0, 9, -1, 0},  // eight alternate banks
    };
    for (const Case& c : cases) {
        ActorModel& m = *g_ActorModelTable[c.actor];
        // Cleared before each load, so a refused one shows 0 and not the byte of the case before.
        m.alternateBankByte = 0;
        ModelLoadRequest r{};
        r.kind = kModelKindBankDisc;
        r.type = 5;
        r.actor = c.actor;
        r.extra = c.row;
        r.model = c.bank;
        EXPECT_EQ(Load(r), c.result) << int(c.actor) << " " << int(c.row) << " " << c.bank;
        EXPECT_EQ(m.alternateBankByte, c.bankByte) << int(c.actor) << " " << int(c.row) << " " << c.bank;
    }
}

TEST_F(AnimationBanksTest, ModelBanksCheckTheirLimbCountAndSize) {
    ActorModel& m = *g_ActorModelTable[2];
    ModelLoadRequest r{};
    r.kind = kModelKindBankMemory;
    r.actor = 2;
    r.type = 0;
    r.model = 3;  // an extra bank
    const std::string mismatched = OV::Test::BuildAnimationBank(15, 5, std::string(40, 's'));
    r.data = reinterpret_cast<uintptr_t>(mismatched.data());
    // A request from memory passes its length separately. No disc read is needed, so a single
    // service call settles it.
    ASSERT_GE(QueueModelLoad(r, uint32_t(mismatched.size())), 0);
    EXPECT_EQ(ServiceModelLoadQueue(), -1) << "made for 5 limbs";
    const std::string fits = OV::Test::BuildAnimationBank(15, 2, std::string(40, 's'));
    r.data = reinterpret_cast<uintptr_t>(fits.data());
    ASSERT_GE(QueueModelLoad(r, uint32_t(fits.size())), 0);
    EXPECT_EQ(ServiceModelLoadQueue(), 1);
    EXPECT_EQ(m.secondBankCount, 15);
    // Counts the animation data alone, without the bank's header.
    EXPECT_EQ(m.secondBankBytes, 40u);
    ASSERT_NE(m.secondBank, nullptr);
    EXPECT_EQ(m.secondBank[0], 's');
    // A memory request without its length is refused, not read.
    r.model = 0;
    ASSERT_GE(QueueModelLoad(r), 0);
    EXPECT_EQ(ServiceModelLoadQueue(), -1);
}

TEST_F(AnimationBanksTest, ActorOneSharingThePlayersExtraBankCopiesTheWholePoseBuffer) {
    // SetUp gives no models to actors 0 and 1, so they are made here, both with model 20.
    for (int id : {0, 1}) {
        models[id] = std::make_unique<ActorModel>();
        std::memset(static_cast<void*>(models[id].get()), 0, sizeof(ActorModel));
        models[id]->modelId = 20;
        g_ActorModelTable[id] = models[id].get();
    }
    models[0]->extraBank = models[0]->secondBank = g_PlayerExtraBank;
    models[0]->extraBankNumber = 3;
    // The recorded size is just 64 bytes, while the second marker sits in the last byte of the
    // buffer. A copy that went by this size would miss it.
    models[0]->secondBankBytes = 64;
    g_PlayerExtraBank[0] = 0x11;
    g_PlayerExtraBank[sizeof g_PlayerExtraBank - 1] = 0x5A;
    ModelLoadRequest r{};
    r.kind = kModelKindBankDisc;
    r.actor = 1;
    r.model = 3;
    ASSERT_EQ(FindSharedAnimationBank(r), 1);
    // The parser gets no file bytes, so what arrives in g_CompanionExtraBank can only come from
    // the player's bank. The companion must end up with its own buffer and not a pointer to the
    // player's.
    EXPECT_EQ(ParseAnimationBank(r, {}), 0);
    EXPECT_EQ(models[1]->extraBank, g_CompanionExtraBank);
    EXPECT_EQ(g_CompanionExtraBank[0], 0x11);
    EXPECT_EQ(g_CompanionExtraBank[sizeof g_CompanionExtraBank - 1], 0x5A);
}

}  // namespace
}  // namespace OV::Game
