/*
 * Runs the model loader against a fake disc, from a queued request to a placed actor or a piece of
 * equipment in its strip. A test puts files into a map by sector, fills the matching sector and
 * size tables, queues requests and services the queue, either step by step or with
 * WaitForModelQueue. Results are then read from the global model tables, the texture bands and
 * strips, the heap and the software GPU's VRAM. The fixture owns the records that requests point
 * at, while the loader stores only their addresses. The last test covers where the sector and size
 * tables themselves come from.
 */
#include "game/field/ModelLoader.h"
#include "content/ModuleData.h"

#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/ModelTables.h"
#include "game/field/ModelFiles.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/session/FieldReset.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace OV::Game {
namespace {

std::map<int32_t, std::string> g_DiscFiles;  // by first sector
int g_DiscReads = 0;

// Serves whole sectors: the destination is cleared first and then as much of the file as exists is
// copied, so the tail of the last sector reads as zeros. A sector without a file also succeeds and
// gives zeros, which leaves it to the loader to reject the content.
int32_t ReadFakeDisc(int32_t sector, uint32_t bytes, void* destination) {
    ++g_DiscReads;
    std::memset(destination, 0, bytes);
    const auto it = g_DiscFiles.find(sector);
    if (it != g_DiscFiles.end()) std::memcpy(destination, it->second.data(), std::min<size_t>(bytes, it->second.size()));
    return 1;
}

OV::Test::ModelGeometrySpec Geometry() {
    OV::Test::ModelGeometrySpec g;
    // Joint id 240 is what the equipment test asks for when it attaches a weapon to limb 1.
    g.limbs = {{.length = 100}, {.length = 30, .parent = 0, .jointId = 240}};
    g.vertices = {{-40, -40, 0, 0}, {40, -40, 0, 0}, {-40, 40, 0, 0}, {40, 40, 0, 1}};
    g.polygons = {{{0, 1, 2}, {{1, 2}, {3, 4}, {5, 6}}}, {{0, 1, 2, 3}, {{0, 0}, {15, 0}, {0, 15}, {15, 15}}}};
    return g;
}

std::string ActorFile(uint16_t firstPixel = 0x1234) {
    std::vector<uint16_t> palette(32);
    // Each colour tells its own index, so a VRAM check can show which palette word landed where:
    // 0x102 is word 2.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint16_t(0x100 + i);
    return OV::Test::BuildActorModelFile({.geometry = Geometry(), .width = 16, .halfHeight = 32,
                                          .palette = palette, .firstPixel = firstPixel});
}

class ModelLoaderTest : public ::testing::Test {
protected:
    // One test calls this again for each of its cases, so it has to build a full fresh state by
    // itself. The field state is reset first, because the heap, the band tables and the disc seam
    // set afterwards belong to the new state.
    void SetUp() override {
        ResetFieldState();
        Render::ResetRenderState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        // The band tables are filled by hand before InitActorModelSystem runs: four bands share an
        // x position and take rows 0 to 3 within it.
        for (int i = 0; i < kBandPositionCount; ++i) g_BandPositions[i] = {uint16_t(4 + (i % 19) / 4), 0};
        for (int i = 0; i < kBandRowCount; ++i) g_BandRows[i] = uint8_t(i % 4);
        InitActorModelSystem();
        g_DiscFiles.clear();
        g_DiscReads = 0;
        Content::g_ContentSeams.discSectorReader = &ReadFakeDisc;
        records = std::make_unique<ActorModel[]>(kActorModelCount);
        equipment = std::make_unique<EquipmentModel[]>(kEquipmentModelCount);
    }
    // This runs before the fixture's members are destroyed, so the global tables are reset while
    // the records they point at still exist.
    void TearDown() override {
        ResetFieldState();
        Render::ResetRenderState();
    }
    // Model `id` on the disc at sector 95000 + 10 id.
    void PutActorModel(int32_t id, const std::string& file) {
        // Table and map have to name the same sector, the table relative to the base and the map
        // absolute. The size byte counts sectors rounded up, so a 2049-byte file gives 2.
        g_ModelDiscTables.actorModelSectors[id] = uint16_t(10 * id);
        g_ModelDiscTables.actorModelSizes[id] = uint8_t((file.size() + 2047) / 2048);
        g_DiscFiles[int32_t(kActorModelBaseSector) + 10 * id] = file;
    }
    ModelLoadRequest ActorRequest(int8_t actor, int16_t model) {
        ModelLoadRequest r{};
        r.kind = kModelKindActorDisc;
        r.actor = actor;
        r.model = model;
        // The request carries a plain pointer into the fixture's array, which has to outlive the
        // load.
        r.record = &records[actor];
        // x sits in the low 16 bits, z in the next 8 and the facing in the top 8 in steps of 16: 8
        // * 16 = 128. The actor is placed at the tile's centre, so tile 3 gives 3 * 128 + 64 =
        // 448.
        r.position = 3u | (5u << 16) | (8u << 24);  // tile (3, 5), facing 128
        r.type = 255;
        r.extra = 2;
        return r;
    }
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    std::unique_ptr<ActorModel[]> records;
    std::unique_ptr<EquipmentModel[]> equipment;
};

TEST_F(ModelLoaderTest, QueueHoldsSixteenAndMovesUpWhenTheHeadEnds) {
    OV::Test::LogCapture log;
    for (int i = 0; i < 16; ++i) {
        ModelLoadRequest r{};
        r.kind = kModelKindEquipmentDisc;  // model 0: done at once
        r.actor = int8_t(i);
        ASSERT_EQ(QueueModelLoad(r), i);
    }
    EXPECT_EQ(FindFreeModelLoadSlot(), -1);
    ModelLoadRequest extra{};
    extra.kind = kModelKindEquipmentDisc;
    EXPECT_EQ(QueueModelLoad(extra), -1);
    int queued = 0;
    // rfind with position 0 matches only at the start of the message, so this counts messages with
    // that prefix.
    for (const auto& r : log.records) queued += r.message.rfind("queue kind=", 0) == 0;
    EXPECT_EQ(queued, 16) << "a full queue logs nothing";
    // One service call ends the head request and shifts the others down by one. Actor 1 is then at
    // index 0, actor 15 at index 14, and index 15 is free.
    EXPECT_EQ(ServiceModelLoadQueue(), 1);
    EXPECT_EQ(g_ModelLoadQueue[0].actor, 1);
    EXPECT_EQ(g_ModelLoadQueue[14].actor, 15);
    EXPECT_EQ(FindFreeModelLoadSlot(), 15);
    EXPECT_EQ(QueueModelLoad(extra), 15) << "the freed last entry is reused at once";
    WaitForModelQueue();
    EXPECT_EQ(FindFreeModelLoadSlot(), 0);
    // An empty queue gives 0, where a finished request gives 1 and a failed one -1.
    EXPECT_EQ(ServiceModelLoadQueue(), 0);
}

int g_FrameWaits = 0;
int32_t CountingFrameWait(int32_t) {
    ++g_FrameWaits;
    ServiceFileLoadSlots();  // the host's frame wait runs the file-load service
    return 0;
}

TEST_F(ModelLoaderTest, ADrainWaitsFramesForItsReads) {
    PutActorModel(5, ActorFile());
    g_FrameWaits = 0;
    // The wait function is global, so the previous one is put back once the queue has drained.
    const FileLoadFrameWait previous = SetFileLoadFrameWait(&CountingFrameWait);
    ASSERT_GE(QueueModelLoad(ActorRequest(3, 5)), 0);
    WaitForModelQueue();
    SetFileLoadFrameWait(previous);
    EXPECT_NE(g_ActorModelTable[3], nullptr);
    EXPECT_GE(g_FrameWaits, 2) << "the read finishes only in frame waits";
    EXPECT_EQ(FindFreeModelLoadSlot(), 0);
}

TEST_F(ModelLoaderTest, ActorModelIsReadParsedTexturedAndPlaced) {
    const std::string file = ActorFile();
    PutActorModel(5, file);
    ASSERT_GE(QueueModelLoad(ActorRequest(3, 5)), 0);
    WaitForModelQueue();
    EXPECT_EQ(g_DiscReads, 1);
    ActorModel* m = g_ActorModelTable[3];
    ASSERT_EQ(m, &records[3]);
    EXPECT_EQ(m->modelId, 5);
    EXPECT_EQ(m->jointCount, 2);
    EXPECT_EQ(m->loaded, 1);
    EXPECT_EQ(m->x, 3 * 128 + 64);
    EXPECT_EQ(m->z, 5 * 128 + 64);
    // One band (64 lines): the first free of bands 0..11; its image and the actor's palettes.
    EXPECT_EQ(m->textureSlot, 0);
    EXPECT_EQ(g_TextureBands[0].useCount, 1);
    int32_t x = 0, y = 0;
    BandOrigin(0, &x, &y);
    EXPECT_EQ(gpu.VramAt(x, y), 0x1234);
    // Pixels count up by one from the first. The band is 16 words wide and 64 lines high, so its
    // last pixel is number 1023 and holds 0x1234 + 1023 = 0x1633.
    EXPECT_EQ(gpu.VramAt(x + 15, y + 63), uint16_t(0x1234 + 16 * 64 - 1));
    EXPECT_EQ(m->paletteWordCount, 16);
    FlushPaletteUpload();  // slot actor + 4 is faded with the room: its row is written at the flush
    // Palette slots map to VRAM rows from 224 on: slot 3 + 4 = 7 is row 231, and slot 3 + 22 = 25
    // is row 249.
    EXPECT_EQ(gpu.VramAt(768 + 2, 228 + 3), 0x102) << "palette slot actor + 4";
    EXPECT_EQ(gpu.VramAt(768 + 2, 246 + 3), 0x102) << "palette slot actor + 22";
    // The CLUT is taken from the band table at the actor's number, 3, not at the band holding the
    // texture, 0.
    EXPECT_EQ(m->cluts[0], g_TextureBands[3].clutA);
    ASSERT_NE(m->modelData, nullptr);
    const uint32_t poly = ReadModelU32(std::span<const uint8_t>(m->modelData, m->modelDataSize), 60);
    // The first corner's v is 2 in the file. Texture coordinates are relative to a page of 256
    // lines, hence the remainder.
    EXPECT_EQ(m->modelData[poly + 11], 2 + (y % 256)) << "v moved by the band row";
}

TEST_F(ModelLoaderTest, TwoEnemiesOfOneFileShareOneReadAndTheLastReleaseFreesIt) {
    PutActorModel(7, ActorFile());
    ASSERT_GE(QueueModelLoad(ActorRequest(3, 7)), 0);
    ASSERT_GE(QueueModelLoad(ActorRequest(4, 7)), 0);
    WaitForModelQueue();
    EXPECT_EQ(g_DiscReads, 1);
    ActorModel* a = g_ActorModelTable[3];
    ActorModel* b = g_ActorModelTable[4];
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->modelData, b->modelData);
    EXPECT_EQ(b->actorId, 4);
    EXPECT_EQ(g_TextureBands[a->textureSlot].useCount, 2);
    // Kept only as an address to compare with; it must not be read once the last user is released.
    const uint8_t* geometry = a->modelData;
    const uint32_t bytes = a->modelDataSize;

    EXPECT_EQ(ReleaseActorModel(3), 0);
    EXPECT_EQ(g_ActorModelTable[3], nullptr);
    EXPECT_EQ(g_TextureBands[b->textureSlot].useCount, 1);
    // Probes the heap: a bottom allocation of the same size gets the geometry's address only if
    // that block is free. The probe is given back at once, because it would otherwise change where
    // the second probe lands.
    void* probe = GameHeapAllocBottom(bytes);
    EXPECT_NE(probe, geometry) << "the geometry stays while actor 4 uses it";
    GameHeapFreeBottom(probe);
    EXPECT_EQ(ReleaseActorModel(4), 0);
    EXPECT_EQ(g_TextureBands[0].useCount, 0);
    probe = GameHeapAllocBottom(bytes);
    EXPECT_EQ(probe, geometry) << "the last release frees it";
    // Actor 4 has no model any more, so a second release is refused.
    EXPECT_EQ(ReleaseActorModel(4), -1);
    EXPECT_EQ(ReleaseActorModel(17), -1);
}

TEST_F(ModelLoaderTest, ModelIdsWithoutDataAndBrokenFiles) {
    struct Case {
        const char* name;
        int16_t model;
        std::string file;
        bool putModelZero;
        int32_t service;  // the last service result
        uint8_t expectedId;
    };
    std::string shortGeometry = ActorFile();
    const uint32_t sixtyThree = 63;
    // Byte 244 of an actor file holds the geometry length, and 63 is below the shortest one
    // accepted.
    std::memcpy(shortGeometry.data() + 244, &sixtyThree, 4);
    OV::Test::ModelGeometrySpec broken = Geometry();
    broken.limbs[1].parent = 1;  // its own parent
    std::vector<uint16_t> palette(32, 1);
    const std::string brokenFile = OV::Test::BuildActorModelFile({.geometry = broken, .palette = palette});
    const Case cases[] = {
        {"geometry that fails its checks", 9, brokenFile, false, -1, 0},
        {"model 127: no geometry, placed", kNoModelId, "", false, 1, kNoModelId},
        {"a size entry of 0 loads model 0", 9, "", true, 1, 0},
        {"a geometry length of 63 fails", 9, shortGeometry, false, -1, 0},
    };
    for (const Case& c : cases) {
        // Each case needs empty tables. The third one depends on model 9 having size 0, although
        // the first case has just given it a file.
        SetUp();
        if (!c.file.empty()) PutActorModel(c.model, c.file);
        if (c.putModelZero) PutActorModel(0, ActorFile());
        ASSERT_GE(QueueModelLoad(ActorRequest(2, c.model)), 0) << c.name;
        int32_t last = 0;
        // The service call starts or continues a load and the frame wait lets its read finish. The
        // loop stops as soon as the queue is empty, so last keeps the result of the call that
        // ended the request.
        for (int frame = 0; frame < 20 && FindFreeModelLoadSlot() != 0; ++frame) {
            last = ServiceModelLoadQueue();
            WaitFileLoadFrame();
        }
        EXPECT_EQ(last, c.service) << c.name;
        // A load that fails on its content still leaves the record in the table, with model id 0.
        // Code that sees a table entry therefore cannot conclude that the load succeeded.
        ASSERT_NE(g_ActorModelTable[2], nullptr) << c.name;
        EXPECT_EQ(g_ActorModelTable[2]->modelId, c.expectedId) << c.name;
    }
}

TEST_F(ModelLoaderTest, ATextureOfAResidentModelIsSharedAndACarriedActorGetsItsHolder) {
    PutActorModel(5, ActorFile());
    std::string shared = OV::Test::BuildActorModelFile({.geometry = Geometry(), .textureKind = 4, .sharedModelId = 5});
    PutActorModel(8, shared);
    // Model 5 is queued first so that it is resident when model 8 asks for its texture.
    ASSERT_GE(QueueModelLoad(ActorRequest(3, 5)), 0);
    ModelLoadRequest carried = ActorRequest(6, 8);
    carried.type = 3;   // parent actor 3
    carried.link = -4;  // carried by it
    ASSERT_GE(QueueModelLoad(carried), 0);
    ModelLoadRequest orphan = ActorRequest(7, 8);
    orphan.type = 12;  // a parent without a model: placed on its tile instead
    orphan.link = 1;
    ASSERT_GE(QueueModelLoad(orphan), 0);
    WaitForModelQueue();
    const ActorModel* owner = g_ActorModelTable[3];
    const ActorModel* user = g_ActorModelTable[6];
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->textureSlot, owner->textureSlot);
    // The low two flag bits tell an owner from a sharer. A sharer does not raise the band's use
    // count, so its release must not lower it either.
    EXPECT_EQ(user->textureFlags & 3, 2) << "shares, does not own";
    EXPECT_EQ(g_TextureBands[owner->textureSlot].useCount, 1) << "no band of its own";
    EXPECT_EQ(owner->carriedActor, 6);
    // The link is stored on both sides: the parent knows whom it carries, and the carried actor
    // knows its holder.
    EXPECT_EQ(user->holder, 3);
    ASSERT_NE(g_ActorModelTable[7], nullptr);
    // Actor 12 has no model, so the orphan takes the x of tile 3, 448, from its own request.
    EXPECT_EQ(g_ActorModelTable[7]->x, 3 * 128 + 64);
    EXPECT_EQ(ReleaseActorModel(6), 0);
    EXPECT_EQ(g_TextureBands[owner->textureSlot].useCount, 1) << "a sharer's release leaves the owner's band";
}

TEST_F(ModelLoaderTest, ModelSixReskinsThePlayerOnly) {
    PutActorModel(5, ActorFile());
    ASSERT_GE(QueueModelLoad(ActorRequest(0, 5)), 0);
    WaitForModelQueue();
    ActorModel* player = g_ActorModelTable[0];
    ASSERT_NE(player, nullptr);
    // Remembered to show that the reskin leaves the player's geometry in place and replaces only
    // image and palette.
    const uint8_t* geometry = player->modelData;
    std::vector<uint16_t> palette(32, 0x7C00);
    const std::string skin = OV::Test::BuildActorModelFile({.geometry = Geometry(), .width = 64, .halfHeight = 64,
                                                            .palette = palette, .firstPixel = 0x0ABC});
    ModelLoadRequest r = ActorRequest(0, 6);
    r.kind = kModelKindActorMemory;
    // The request holds an address into skin, so the string has to stay alive and unchanged until
    // the queue has been serviced.
    r.data = reinterpret_cast<uintptr_t>(skin.data());
    r.variant = 3;
    ASSERT_GE(QueueModelLoad(r, uint32_t(skin.size())), 0);
    // No disc read is involved, so a single service call completes it.
    EXPECT_EQ(ServiceModelLoadQueue(), 1);
    EXPECT_EQ(player->modelData, geometry) << "nothing else of the player changes";
    EXPECT_EQ(player->modelId, 5);
    // The request's variant 3 is not copied, because the record keeps the values of model 5.
    EXPECT_EQ(player->paletteVariant, 0);
    int32_t x = 0, y = 0;
    BandOrigin(player->textureSlot, &x, &y);
    EXPECT_EQ(gpu.VramAt(x, y), 0x0ABC);
    FlushPaletteUpload();
    EXPECT_EQ(gpu.VramAt(768, 228), 0x7C00);
}

TEST_F(ModelLoaderTest, AFullHeapFailsTheRequestAndTheQueueMovesOn) {
    PutActorModel(5, ActorFile());
    // The image alone is 16 * 2 * 64 = 2048 bytes, so the file with its headers cannot fit this
    // heap.
    InitGameHeap(GetGameHeapArena(), 2048);  // no room for the read buffer
    ASSERT_GE(QueueModelLoad(ActorRequest(3, 5)), 0);
    ASSERT_GE(QueueModelLoad(ActorRequest(4, kNoModelId)), 0);
    OV::Test::LogCapture log;
    EXPECT_EQ(ServiceModelLoadQueue(), -1);
    // The request fails before anything is read or placed, so here the table stays empty, unlike
    // after a file that fails its checks.
    EXPECT_EQ(g_ActorModelTable[3], nullptr);
    EXPECT_EQ(g_DiscReads, 0);
    bool logged = false;
    for (const auto& r : log.records) logged |= r.message.find("no heap room") != std::string::npos;
    EXPECT_TRUE(logged);
    WaitForModelQueue();
    EXPECT_NE(g_ActorModelTable[4], nullptr) << "the next request still loads";
}

TEST_F(ModelLoaderTest, NoModelIdGivesAnActorWithoutGeometry) {
    ASSERT_GE(QueueModelLoad(ActorRequest(2, kNoModelId)), 0);
    WaitForModelQueue();
    ActorModel* m = g_ActorModelTable[2];
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->modelData, nullptr);
    // Without geometry to measure, the actor gets fixed collision sizes.
    EXPECT_EQ(m->radius, 64);
    EXPECT_EQ(m->height, 10000);
    EXPECT_EQ(m->display & 2, 0) << "not drawable";
    EXPECT_EQ(m->x, 3 * 128 + 64);
    EXPECT_EQ(g_DiscReads, 0);
}

TEST_F(ModelLoaderTest, EquipmentGoesToItsStripWithTheMaterialPalette) {
    PutActorModel(5, ActorFile());
    // The player's model is loaded first, because attaching the weapon looks up a joint in it.
    ASSERT_GE(QueueModelLoad(ActorRequest(0, 5)), 0);
    WaitForModelQueue();
    const std::string weapon = OV::Test::BuildEquipmentModelFile({.geometry = Geometry(), .width = 40});
    g_ModelDiscTables.equipmentSectors[12] = 40;
    g_ModelDiscTables.equipmentSizes[12] = uint8_t((weapon.size() + 2047) / 2048);
    g_DiscFiles[int32_t(kEquipmentModelBaseSector) + 40] = weapon;
    // Materials 0 to 6 map to palettes 6 to 0, so material 1 picks palette 5. Material 7 maps to
    // 9, beyond the seven palettes, to reach the fallback.
    for (int i = 0; i < 8; ++i) g_EquipmentMaterialRemap[i] = uint8_t(i < 7 ? 6 - i : 9);
    // Strips are 32 words wide, so a 40-word texture needs two. Marking strip 0 alone is enough to
    // send the pair to 2 and 3.
    g_EquipmentStrips[0].useCount = 1;  // strips 0 and 1 taken: a wide weapon takes 2 and 3
    ModelLoadRequest r{};
    r.kind = kModelKindEquipmentDisc;
    r.actor = 0;
    r.model = 12;
    r.record = &equipment[0];
    r.type = 0;
    // 240 becomes -16 in a signed byte; its bits still match joint id 240 when it is compared as
    // an unsigned byte.
    r.link = int8_t(240);
    r.extra = 1;  // material 1 -> palette 5
    ASSERT_GE(QueueModelLoad(r), 0);
    WaitForModelQueue();
    EquipmentModel* e = g_EquipmentModelTable[0];
    ASSERT_EQ(e, &equipment[0]);
    EXPECT_EQ(e->textureStrip, 2);
    EXPECT_EQ(e->flags & 0x20, 0x20) << "double width";
    EXPECT_EQ(g_EquipmentStrips[3].useCount, 1);
    EXPECT_EQ(e->geometry, g_EquipmentGeometryBuffers[0]);
    EXPECT_EQ(gpu.VramAt(2 * 32, 224), 0x4000);
    EXPECT_EQ(e->jointIndex, 1) << "joint 240 of the owner's model";
    // 16 base colours, then material palette 5's 32 colours (block 6 of the file).
    FlushPaletteUpload();
    EXPECT_EQ(gpu.VramAt(768 + 160, 228), 0x0101);
    // Block n of the file is filled with 0x0101 * (n + 1) and block 0 is the base palette.
    // Material palette 5 is thus block 6 with factor 7, and palette 0, the fallback below, has
    // factor 2.
    EXPECT_EQ(gpu.VramAt(768 + 160 + 16, 228), uint16_t(0x0101 * 7));
    const uint32_t poly = ReadModelU32(std::span<const uint8_t>(e->geometry, e->geometryLength), 60);
    EXPECT_EQ(e->geometry[poly + 11], uint8_t(2 - 32)) << "v - 32";
    // Material 7 maps to palette 9, which does not exist: the first palette stands in.
    {
        OV::Test::LogCapture log;
        // Changing the material rewrites only the palette, and VRAM shows it after the flush.
        SelectEquipmentMaterial(0, 7);
        FlushPaletteUpload();
        EXPECT_EQ(gpu.VramAt(768 + 160 + 16, 228), uint16_t(0x0101 * 2));
        EXPECT_FALSE(log.records.empty());
    }
    EXPECT_EQ(ReleaseEquipmentModel(0), 0);
    EXPECT_EQ(g_EquipmentStrips[2].useCount, 0);
    // A double-width weapon holds two strips, and one release has to give back both.
    EXPECT_EQ(g_EquipmentStrips[3].useCount, 0);
    EXPECT_EQ(ReleaseEquipmentModel(0), -1);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

// The actor model tables come from the battle module: 256 sector words at +0x7FE60 and,
// right after them, one size byte per model id at +0x80060.
TEST(ModelTablesModuleDataTest, SectorsAndSizesOfActorModelsAreReadFromTheBattleModule) {
    ResetFieldState();
    const Content::ModuleDataSection section = ActorModelModuleData();
    // The set only refers to section, which therefore has to live until InitModuleData returns.
    const Content::ModuleDataSet set{std::span(&section, 1), {}};
    std::vector<uint8_t> module(0x80A98 + 65, 0);
    // Sector words are two bytes each, low byte first, so model 5 sits at +10 and reads 0x1234.
    module[0x7FE60 + 2 * 5] = 0x34, module[0x7FE60 + 2 * 5 + 1] = 0x12;
    module[0x80060 + 5] = 3;
    // 255 is the last model id. Its size byte is checked to show that the table is read to its
    // end.
    module[0x80060 + 255] = 9;
    // Returns a copy of the same module whatever name is asked for.
    const Content::ModuleFileReader reader = [&](std::string_view) -> Core::Result<std::vector<uint8_t>> { return module; };
    ASSERT_EQ(Content::InitModuleData(set, &reader), 0);
    ModelFileLocation where{};
    ASSERT_TRUE(LocateActorModelFile(5, &where));
    EXPECT_EQ(where.sector, kActorModelBaseSector + 0x1234u);
    // The size byte counts sectors of 2048 bytes, so 3 gives 6144.
    EXPECT_EQ(where.bytes, 3u * 2048);
    ASSERT_TRUE(LocateActorModelFile(255, &where));
    EXPECT_EQ(where.bytes, 9u * 2048);
    EXPECT_FALSE(LocateActorModelFile(4, &where)) << "a size of 0: no file";
    // The tables are global, so the made-up entries are cleared before another test runs.
    ResetFieldState();
}

}  // namespace
}  // namespace OV::Game
