/*
 * Checks the readers that turn raw model, equipment and bank files into offsets and lengths, and
 * the bookkeeping of texture space in VRAM. The file tests share one pattern: build a good file,
 * check where its sections lie, then change a length, a size or the end of the data and expect -2.
 * Geometry has its own validation, since its limb, vertex and polygon indices can be wrong inside
 * a section of the right length. The ModelTexturesTest cases work on global page and band tables,
 * which the fixture resets and initialises before each test.
 */
#include "game/field/ModelFiles.h"

#include "game/field/ModelTextures.h"
#include "game/session/FieldReset.h"
#include "support/RoomFileBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace OV::Game {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

OV::Test::ModelGeometrySpec TwoLimbTriangle() {
    OV::Test::ModelGeometrySpec g;
    g.limbs = {{.length = 100}, {.length = 50, .parent = 0}};
    // The third vertex hangs on limb 1, so the single triangle spans both limbs and the validation
    // cases have a limb index to break.
    g.vertices = {{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 1}};
    g.polygons = {{{0, 1, 2}, {{0, 0}, {10, 0}, {0, 10}}}};
    return g;
}

TEST(ModelFilesTest, ActorModelFileGivesItsSectionsAndRefusesWhatRunsPastIt) {
    // A half height of 32 means 64 lines. The 32 palette words are two palettes of 16, which is
    // why paletteWords reads 16 further down.
    OV::Test::ActorModelFileSpec spec{.geometry = TwoLimbTriangle(), .bank = std::string(12, 'b'), .width = 16,
                                  .halfHeight = 32, .palette = std::vector<uint16_t>(32, 7)};
    const auto good = Bytes(OV::Test::BuildActorModelFile(spec));
    ActorModelFile f;
    ASSERT_EQ(ReadActorModelFile(good, &f, "M"), 0);
    const uint32_t L = f.geometryLength;
    EXPECT_EQ(f.header.limbCount, 2);
    EXPECT_EQ(f.header.polygonCounts[0], 1);
    // The geometry length is the word at 244 and the geometry starts at 248. The bank follows at
    // 248 + L with 8 bytes of its own, the length among them at 252 + L, then its 12 bytes of
    // data, and so the texture starts at 256 + L + 12.
    EXPECT_EQ(f.bankOffset, 248 + L);
    EXPECT_EQ(f.bankLength, 12u);
    EXPECT_EQ(f.textureOffset, 256 + L + 12);
    EXPECT_EQ(f.texture.paletteWords, 16);
    // The texture section is 8 bytes of header, 32 palette words of 2 bytes, then the image.
    EXPECT_EQ(f.texture.imageOffset, f.textureOffset + 8 + 64);
    EXPECT_EQ(f.texture.imageBytes, 16u * 2 * 64);
    // The image has to end exactly where the file does, which is what makes a single missing byte
    // detectable.
    EXPECT_EQ(f.texture.imageOffset + f.texture.imageBytes, good.size());

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each entry damages one field. The bank length 0x7FFFFFF0 is still positive as a signed
    // number, but adding its offset passes the signed 32-bit range, so a bounds check done by a
    // plain signed sum would not catch it. The height byte counts pairs of lines: 129 stands for
    // 258.
    const Case cases[] = {
        {"geometry of 63 bytes", [](auto& b) { const uint32_t v = 63; std::memcpy(&b[244], &v, 4); }},
        {"negative geometry length", [](auto& b) { const int32_t v = -5; std::memcpy(&b[244], &v, 4); }},
        {"geometry past the file", [&](auto& b) { const uint32_t v = uint32_t(b.size()); std::memcpy(&b[244], &v, 4); }},
        {"bank past the file", [&](auto& b) { const uint32_t v = 0x7FFFFFF0; std::memcpy(&b[252 + L], &v, 4); }},
        {"image cut short", [](auto& b) { b.pop_back(); }},
        {"height of 258 lines", [&](auto& b) { b[f.textureOffset + 6] = 129; }},
        {"width 129", [&](auto& b) { b[f.textureOffset + 5] = 129; }},
        {"palette past the file", [&](auto& b) { b[f.textureOffset + 7] = 255; }},
        {"header only", [](auto& b) { b.resize(200); }},
    };
    // The damaging functions read f.textureOffset only when they run, so f must keep the good
    // file's result until the loop ends. That is why the results here go into a separate object.
    for (const Case& c : cases) {
        auto bad = good;
        c.spoil(bad);
        ActorModelFile out;
        EXPECT_EQ(ReadActorModelFile(bad, &out, "M"), -2) << c.name;
    }
    // With texture kind 4 the file names the model whose texture it uses instead of bringing its
    // own.
    spec.textureKind = 4;
    spec.sharedModelId = 9;
    ASSERT_EQ(ReadActorModelFile(Bytes(OV::Test::BuildActorModelFile(spec)), &f, "M"), 0);
    EXPECT_EQ(f.texture.sharedModelId, 9u);
}

TEST(ModelFilesTest, EquipmentFileBoundsItsGeometryWidthAndPalettes) {
    OV::Test::EquipmentModelFileSpec spec{.geometry = TwoLimbTriangle(), .width = 64, .eightBit = true};
    const auto good = Bytes(OV::Test::BuildEquipmentModelFile(spec));
    EquipmentModelFile f;
    ASSERT_EQ(ReadEquipmentModelFile(good, &f, "W"), 0);
    // 16 bytes come before the geometry, and their last word, at 12, is its length.
    const uint32_t t = 16 + f.geometryLength;
    EXPECT_TRUE(f.eightBit);
    EXPECT_EQ(f.basePaletteOffset, t + 8);
    // In an eight-bit file the base palette takes 64 bytes (32 colours), so the materials start at
    // 8 + 64 = 72. They fill 896 bytes, room for 7 palettes of 64 colours.
    EXPECT_EQ(f.materialOffset, t + 72);
    EXPECT_EQ(f.imageOffset, t + 968);
    EXPECT_EQ(f.extraOffset + f.extraBytes, good.size());
    spec.eightBit = false;
    ASSERT_EQ(ReadEquipmentModelFile(Bytes(OV::Test::BuildEquipmentModelFile(spec)), &f, "W"), 0);
    // In the other format both sizes halve: 32 bytes of base palette, then 448 bytes, room for 7
    // palettes of 32 colours.
    EXPECT_EQ(f.materialOffset, t + 40);
    EXPECT_EQ(f.imageOffset, t + 488);

    spec.width = 65;  // a whole file, refused only for its width
    EXPECT_EQ(ReadEquipmentModelFile(Bytes(OV::Test::BuildEquipmentModelFile(spec)), &f, "W"), -2);
    auto longGeometry = good;
    // The longest geometry accepted is below this, whatever the size of the file around it.
    const uint32_t L = 2049;
    std::memcpy(&longGeometry[12], &L, 4);
    EXPECT_EQ(ReadEquipmentModelFile(longGeometry, &f, "W"), -2);
    auto cut = good;
    cut.resize(cut.size() - 1);  // the extra words run past the file
    EXPECT_EQ(ReadEquipmentModelFile(cut, &f, "W"), -2);
}

TEST(ModelFilesTest, GeometryValidationChecksLimbsOffsetsAndEveryPolygon) {
    struct Case {
        const char* name;
        std::function<void(OV::Test::ModelGeometrySpec&)> change;
        bool valid;
    };
    // The triangle has vertices 0 to 2 and limbs 0 and 1, so corner index 3 and limb index 2 are
    // each the first value out of range.
    const Case cases[] = {
        {"two limbs", [](auto&) {}, true},
        {"42 limbs", [](auto& g) { g.limbs.resize(42); }, true},
        {"43 limbs", [](auto& g) { g.limbs.resize(43); }, false},
        {"parent is the limb itself", [](auto& g) { g.limbs[1].parent = 1; }, false},
        {"special kind 3", [](auto& g) { g.limbs[1].special = 3; }, false},
        {"vertex of a missing limb", [](auto& g) { g.vertices[2].limb = 2; }, false},
        {"corner past the vertices", [](auto& g) { g.polygons[0].corners[2] = 3; }, false},
    };
    for (const Case& c : cases) {
        OV::Test::ModelGeometrySpec g = TwoLimbTriangle();
        c.change(g);
        const auto bytes = Bytes(OV::Test::BuildModelGeometry(g));
        const uint16_t counts[3] = {1, 0, 0};
        EXPECT_EQ(ValidateModelGeometry(bytes, uint32_t(g.limbs.size()), counts, false), c.valid) << c.name;
    }
    const auto bytes = Bytes(OV::Test::BuildModelGeometry(TwoLimbTriangle()));
    // The three counts are consecutive runs: triangles, quadrilaterals, and a mixed run where
    // either kind is allowed. The same single triangle therefore passes in the first and third run
    // but not in the second.
    const uint16_t quadRun[3] = {0, 1, 0}, mixed[3] = {0, 0, 1}, tooMany[3] = {2, 0, 0};
    EXPECT_FALSE(ValidateModelGeometry(bytes, 2, quadRun, false)) << "a triangle in the quadrilateral run";
    EXPECT_TRUE(ValidateModelGeometry(bytes, 2, mixed, false));
    EXPECT_FALSE(ValidateModelGeometry(bytes, 2, tooMany, false)) << "a run past the data";
    EXPECT_FALSE(ValidateModelGeometry(std::span(bytes).first(63), 2, mixed, false));
}

TEST(ModelFilesTest, UvShiftMovesEveryCornerOfBothRecordSizes) {
    OV::Test::ModelGeometrySpec g = TwoLimbTriangle();
    // The quadrilateral uses corner 3 and the triangle model has only three vertices, so a fourth
    // is added first.
    g.vertices.push_back({});
    g.polygons.push_back({{0, 1, 2, 3}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}});
    auto bytes = Bytes(OV::Test::BuildModelGeometry(g));
    ASSERT_TRUE(ShiftModelUvs(bytes, 2, false, 64, -32));
    // The word at offset 60 of the geometry holds the offset of the polygon records.
    const uint32_t poly = ReadModelU32(bytes, 60);
    EXPECT_EQ(bytes[poly + 14], 64);           // u of the third corner
    EXPECT_EQ(bytes[poly + 15], uint8_t(-22));  // v wraps in its byte
    // A triangle record is 16 bytes long, so the quadrilateral starts at poly + 16. Its fourth
    // corner keeps u and v at 18 and 19: 7 + 64 = 71, and 8 - 32 wraps to 232.
    EXPECT_EQ(bytes[poly + 16 + 18], 71);
    EXPECT_EQ(bytes[poly + 16 + 19], uint8_t(8 - 32));
    EXPECT_FALSE(ShiftModelUvs(bytes, 3, false, 0, 0)) << "a third record would run past the data";
}

TEST(ModelFilesTest, BanksAreBoundedByTheirCountsAndOffsets) {
    AnimationBankFile bank;
    EXPECT_EQ(ReadAnimationBankFile(Bytes(OV::Test::BuildAnimationBank(3, 2, std::string(10, 's'))), &bank, "B"), 0);
    EXPECT_EQ(bank.dataLength, 10u);
    auto cut = Bytes(OV::Test::BuildAnimationBank(3, 2, std::string(10, 's')));
    cut.resize(17);  // 10 rounds up to 12
    EXPECT_EQ(ReadAnimationBankFile(cut, &bank, "B"), -2);

    std::vector<OV::Test::SharedBankEntrySpec> entries;
    for (uint16_t k = 0; k < 15; ++k) entries.push_back({k, uint8_t(k + 1), std::string(8, 'e')});
    SharedBankFile shared;
    const auto fifteen = Bytes(OV::Test::BuildSharedBank(entries));
    ASSERT_EQ(ReadSharedBankFile(fifteen, &shared, "S"), 0);
    EXPECT_EQ(shared.count, 15u);
    EXPECT_EQ(shared.values[14], 15);
    // The entries follow a 4-byte count and 15 rows of 12 bytes, so entry 0 starts at 184 and
    // entry 1, after 8 bytes of data, at 192.
    EXPECT_EQ(shared.entryOffsets[1], 4 + 12 * 15 + 8u);
    auto lastEntryCut = fifteen;
    lastEntryCut.resize(lastEntryCut.size() - 1);
    EXPECT_EQ(ReadSharedBankFile(lastEntryCut, &shared, "S"), -2);
    entries.push_back({15, 16, std::string(8, 'e')});
    EXPECT_EQ(ReadSharedBankFile(Bytes(OV::Test::BuildSharedBank(entries)), &shared, "S"), -2) << "16 keys";
    // A count of zero is a valid bank, not an error.
    const std::vector<uint8_t> empty = {0, 0, 0, 0};
    EXPECT_EQ(ReadSharedBankFile(empty, &shared, "S"), 0);
    EXPECT_EQ(shared.count, 0u);

    BankImageFile image;
    EXPECT_EQ(ReadBankImageFile(Bytes(OV::Test::BuildBankImage(256)), &image, "I"), 0);
    auto tall = Bytes(OV::Test::BuildBankImage(256));
    // The height is little-endian, so the two bytes make 0x0101, one line above the accepted 256.
    tall[2] = 1, tall[3] = 1;  // 257 lines
    EXPECT_EQ(ReadBankImageFile(tall, &image, "I"), -2);
}

class ModelTexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFieldState();
        ResetVramSlots();
        InitTextureBandTables();
    }
    void TearDown() override { ResetFieldState(); }
};

TEST_F(ModelTexturesTest, PageReservationBoundsAndDeferredRelease) {
    // Arguments are first page, count and owner; the result is the first page, or 0 when refused.
    // Page 24 lies below the range that can be reserved, and two pages from 31 would run past its
    // end. A count of 0 succeeds without claiming anything, so page 25 keeps owner 0, which means
    // free.
    EXPECT_EQ(ReserveVramSlots(24, 1, 4), 0);
    EXPECT_EQ(ReserveVramSlots(31, 2, 4), 0);
    EXPECT_EQ(ReserveVramSlots(25, 0, 4), 25);
    EXPECT_EQ(g_VramSlotOwners[25], 0);
    ASSERT_EQ(ReserveVramSlots(26, 2, 5), 26);
    EXPECT_EQ(ReleaseVramSlots(26, 2, 4), 0) << "another owner's pages";
    // A release does not free the pages at once. They have to age twice, normally once per frame,
    // before they can be reserved again.
    ASSERT_EQ(ReleaseVramSlots(26, 2, 5), 1);
    EXPECT_EQ(ReserveVramSlots(26, 1, 5), 0) << "frame t";
    AgeVramSlotReleases();
    EXPECT_EQ(ReserveVramSlots(26, 1, 5), 0) << "frame t + 1";
    AgeVramSlotReleases();
    EXPECT_EQ(ReserveVramSlots(26, 2, 5), 26) << "frame t + 2";
}

TEST_F(ModelTexturesTest, BandSearchByCount) {
    auto busy = [](std::initializer_list<int> bands) {
        for (auto& e : g_TextureBands) e.useCount = 0;
        for (int b : bands) g_TextureBands[b].useCount = 1;
    };
    // The initializer_list member stays valid because aggregate initialisation ties its backing
    // array to the lifetime of cases. With a constructor in Case the arrays would be gone before
    // the loop.
    struct Case {
        const char* name;
        std::initializer_list<int> busy;
        int actor, n, expected;
    };
    // Four bands make a page, so three bands with band 5 busy cannot take 6 to 8 and move on to 8.
    // For actor 3, runs of three or more start at band 4 even while 0 to 3 are free.
    const Case cases[] = {
        {"one band, first free", {0, 1}, 3, 1, 2},
        {"two bands need both free", {1}, 3, 2, 2},
        {"two bands step by two", {0}, 3, 2, 2},
        {"three bands stay in one page", {4}, 3, 3, 5},
        {"three bands skip a page boundary", {5}, 3, 3, 8},
        {"four bands from band 4", {}, 3, 4, 4},
        {"actor 1 searches 12..19", {}, 1, 1, 12},
        {"eight bands for actor 1 need 12..19", {19}, 1, 8, -1},
        {"eight bands for actor 16", {}, 16, 8, 12},
        {"six bands", {}, 3, 6, 4},
        {"nothing free", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 3, 1, -1},
    };
    for (const Case& c : cases) {
        busy(c.busy);
        EXPECT_EQ(FindFreeTextureBands(c.actor, c.n), c.expected) << c.name;
    }
    EXPECT_EQ(TextureBandCount(16, 16), 1) << "a texture under 64 lines still takes a band";
    EXPECT_EQ(TextureBandCount(128, 16), 8);
    // The second argument is half the height: 96 means 192 lines, or three bands of 64.
    EXPECT_EQ(TextureBandCount(32, 96), 3);
}

TEST_F(ModelTexturesTest, FullBandsFallBackToPage31ThenBandZero) {
    for (int b = 0; b < 12; ++b) g_TextureBands[b].useCount = 1;
    bool upload = false;
    EXPECT_EQ(AllocateTextureBands(3, 1, true, &upload), kOverflowBand);
    EXPECT_TRUE(upload);
    EXPECT_EQ(g_VramSlotOwners[31], kBankImageOwner);
    // Bit 7 of a texture page id selects 8-bit texels.
    EXPECT_EQ(g_TextureBands[kOverflowBand].texturePage & 0x80, 0x80);
    // With page 31 now owned and the third argument false, the call ends at band 0. That band is
    // already in use, so its count rises to 2 and upload stays false, keeping its present image.
    EXPECT_EQ(AllocateTextureBands(3, 1, false, &upload), 0);
    EXPECT_FALSE(upload);
    EXPECT_EQ(g_TextureBands[0].useCount, 2);
}

}  // namespace
}  // namespace OV::Game
