// Models through the real in-game frame: the host, the game fiber and the session flow
// run the loop, whose frame services the model queue once and whose frame wait finishes
// the disc reads from the content store.
#include "game/field/ModelLoader.h"

#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/base/ModelTables.h"
#include "game/base/TestSeams.h"
#include "game/effects/EffectManager.h"
#include "game/field/ModelTextures.h"
#include "game/screens/TitleScreen.h"
#include "game/session/GameServices.h"
#include "game/session/SessionFlow.h"
#include "render/RenderState.h"
#include "support/HostTestSupport.h"
#include "support/NewGameHost.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace OV::Game {
namespace {

// Builds a game data folder with one room and one actor model, so that the host can start a new
// game and its loop can load the model.
class ModelLoaderFrameTest : public OV::Test::NewGameHostTest {
protected:
    void SetUp() override {
        NewGameHostTest::SetUp();
        OV::Test::ModelGeometrySpec g;
        g.limbs = {{.length = 100}, {.length = 30, .parent = 0}};
        g.vertices = {{-40, -40, 0, 0}, {40, -40, 0, 0}, {-40, 40, 0, 1}};
        g.polygons = {{{0, 1, 2}, {{0, 0}, {15, 0}, {0, 15}}}};
        model_ = OV::Test::BuildActorModelFile({.geometry = g, .palette = std::vector<uint16_t>(32, 0x1F)});
        // The row's sector, the base plus 40, has to agree with the table entry that the test
        // writes for model 5.
        OV::Test::RoomDataFolder data;
        // Actor model 5 at sector 95000 + 40.
        data.otherRows += fmt::format("{}\t{}\traw\tOBJ/05.SHP\n", kActorModelBaseSector + 40, model_.size());
        OV::Test::WriteFile(dir_ / "disc" / "OBJ" / "05.SHP", model_);
        // The new game's first zone: one plain room.
        OV::Test::RoomFileSpec room;
        room.sections[10] = std::string(88, '\0');
        data.AddZone(1, {}, {OV::Test::BuildRoomFile(room)});
        Install(data);
    }
    std::string model_;
};

TEST_F(ModelLoaderFrameTest, AQueuedModelLoadsOverTheLoopsFrames) {
    // The tick limit makes a loop that never starts fail the next assertion instead of hanging.
    for (int i = 0; i < 2000 && static_cast<int32_t>(g_EffectManager.framesStepped) == 0; ++i) Tick(1);
    ASSERT_GT(static_cast<int32_t>(g_EffectManager.framesStepped), 0) << "the in-game loop runs";
    g_ModelDiscTables.actorModelSectors[5] = 40;
    // Sizes are stored in 2048-byte sectors, rounded up: 2049 bytes would give 2.
    g_ModelDiscTables.actorModelSizes[5] = uint8_t((model_.size() + 2047) / 2048);
    // The test owns the record and the model table keeps only a plain pointer to it.
    auto record = std::make_unique<ActorModel>();
    ModelLoadRequest r{};
    r.kind = kModelKindActorDisc;
    r.actor = 2;
    r.model = 5;
    r.record = record.get();
    r.type = 255;
    ASSERT_EQ(QueueModelLoad(r), 0);
    const int32_t start = static_cast<int32_t>(g_EffectManager.framesStepped);
    // The queue moves up as requests end, so entry 0 being free means that the whole queue is
    // empty.
    for (int i = 0; i < 400 && FindFreeModelLoadSlot() != 0; ++i) Tick(1);
    EXPECT_EQ(FindFreeModelLoadSlot(), 0);
    ASSERT_EQ(g_ActorModelTable[2], record.get());
    EXPECT_EQ(record->modelId, 5);
    EXPECT_EQ(record->textureSlot, 0);
    EXPECT_GE(static_cast<int32_t>(g_EffectManager.framesStepped) - start, 3) << "claim and read, parse, then the texture step: frames apart";
    // Released pages age with the loop's frames.
    ASSERT_EQ(ReserveVramSlots(30, 1, 5), 30);
    ASSERT_EQ(ReleaseVramSlots(30, 1, 5), 1);
    const int32_t frames = static_cast<int32_t>(g_EffectManager.framesStepped);
    // Nothing here ages the releases by hand: two steps of the running loop have to bring the page
    // back to owner 0.
    for (int i = 0; i < 400 && static_cast<int32_t>(g_EffectManager.framesStepped) < frames + 2; ++i) Tick(1);
    EXPECT_EQ(g_VramSlotOwners[30], 0);
    // Cleared before the record goes out of scope, so that the host's shutdown finds no dangling
    // pointer.
    g_ActorModelTable[2] = nullptr;
}

}  // namespace
}  // namespace OV::Game
