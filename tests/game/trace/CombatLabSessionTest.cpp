// A combat-lab session through the real host, game fiber, session runner and in-game
// loop: a staged encounter in a synthetic zone, then its first frames, adjustments,
// a door test and the abort; and the player's set-up profiles on their own.

#include "game/trace/CombatLabSession.h"

#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/boot/GameServices.h"
#include "game/boot/SessionFlow.h"
#include "game/combat/ActionTable.h"
#include "game/combat/Inventory.h"
#include "game/combat/StatusEffects.h"
#include "game/effects/EffectManager.h"
#include "game/field/Actor.h"
#include "game/field/Actors.h"
#include "game/field/InGameModes.h"
#include "game/field/RoomData.h"
#include "game/field/RoomEntry.h"
#include "game/field/ScreenTransition.h"
#include "game/menu/AbilityScreens.h"
#include "game/menu/OptionSettings.h"
#include "game/script/RoomTriggers.h"
#include "game/script/ScriptFlags.h"
#include "game/trace/CombatLabHooks.h"
#include "game/trace/CombatLabRecords.h"
#include "game/trace/EncounterBuilder.h"
#include "render/RenderState.h"
#include "support/ActorFixture.h"
#include "support/HostTestSupport.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

std::array<uint8_t, 40> OwnModelActor() {
    std::array<uint8_t, 40> p{};
    p[0] = 1;
    p[8] = 255;
    p[20] = 0x5A;
    return p;
}

// Room 0: 8 x 8 flat tiles, its own model actor, a trigger program, two room-local
// events (entry 1 is 0) and a door to room 1 behind flag 40 at 2. Room 1: the
// enemy's source spawn record.
std::string SessionRoom(int room) {
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildFlatCollisionGrid(8, 8, 100, 50);
    spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(64, 0));
    spec.sections[10] = std::string(88, '\0');
    if (room == 0) {
        const TransitionRecord door{.zone = 1, .room = 1, .threshold = 2, .flagWord = 40};
        spec.sections[3].assign(reinterpret_cast<const char*>(&door), sizeof door);
        spec.placements = {OwnModelActor()};
        spec.triggers = std::string(32, '\xFF') + std::string(8, '\0');
        spec.thirdEvents = std::string("\x04\x00\x00\x00", 4) + std::string(8, '\0');
    } else {
        std::array<uint8_t, 40> hostile{};
        hostile[35] = 2;
        hostile[36] = 1;
        spec.placements = {hostile};
    }
    return OV::Test::BuildRoomFile(spec);
}

class CombatLabSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
        Render::ResetRenderState();
        OV::Test::RoomDataFolder data;
        for (const auto& [request, name] : {std::pair{kTitleProgram, "T.PRG"}, std::pair{kInGameProgramFirst, "G.PRG"},
                                            std::pair{kInGameProgramSecond, "S.PRG"}}) {
            data.otherRows += fmt::format("{}\t{}\traw\t{}\n", request.sector, request.bytes, name);
            OV::Test::WriteFile(dir_ / "disc" / name, std::string(request.bytes, 'x'));
        }
        const uint32_t archive = data.Add("MAP/Z001.ZUD", std::string(64, 'z')).first;
        OV::Test::ZoneFileSpec zone;
        zone.definitions = {OV::Test::BuildZoneDefinition({.actorClass = 127, .name = OV::Test::EncodeGameName("Imp")})};
        zone.actorSectors = {archive};
        data.AddZone(1, zone, {SessionRoom(0), SessionRoom(1)});
        data.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        auto catalogs = BuildEncounterRoom(0);
        ASSERT_TRUE(catalogs) << catalogs.ErrorText();
        catalogs_ = catalogs.Value();
        game_ = InstallGameCore();
        game_.initModuleData = [] { return uint32_t{0}; };
        game_.entry = [] { RunCombatLabSession(); };
    }
    void TearDown() override {
        DestroyGameHost(host_);
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
        Render::ResetRenderState();
    }
    EncounterRequest Request() const {
        EncounterRequest r;
        r.zone = 1;
        r.room = 0;
        r.player = {0, 1, 1, 2, 0};
        r.seed = 7;
        return r;
    }
    int32_t Frames() const { return static_cast<int32_t>(g_EffectManager.framesStepped); }
    void Tick() {
        if (!host_.fiber) CreateGameHost(host_, {.game = game_});
        GameHostTick(host_, Core::HostPadState{}, true);
    }
    // Ticks until the player stands in free movement with the screen shown.
    // Ticks until the player stands in free movement with the screen shown. The player's
    // actor is put in slot 0 as soon as the start room is entered (this disc has no
    // model file for it).
    void TickToField() {
        for (int i = 0; i < 800 && !(g_InGameMode == kModeFreeMovement && g_ScreenTransition.state == kTransitionNone &&
                                     FieldFrameActive() && g_CombatLab.statsApplied);
             ++i) {
            Tick();
            if (g_RoomSections.loaded != 0 && g_ActorTable[0] == nullptr) {
                OV::Test::TestActor player = OV::Test::PlaceTestActor(0, {.hp = 300, .maximumHp = 300});
                g_PlayerActor = player.actor;
                player.stats->mp = player.stats->maximumMp = 40;
                player.stats->risk = 80;
            }
        }
        ASSERT_EQ(g_InGameMode, kModeFreeMovement);
    }

    OV::Test::TempDir dir_;
    Content::ScopedContentStore scope_;
    std::vector<EncounterCatalog> catalogs_;
    Core::GameInterface game_;
    Core::GameHost host_;
};

TEST_F(CombatLabSessionTest, AnIsolatedEncounterRunsInItsRoomWithTheLabPlacementsAndOverrides) {
    EncounterRequest r = Request();
    r.placements = {{0, 3, 4, 1, 0}};
    r.statOverrides.values[kStatHp] = 51;
    r.statOverrides.values[kStatMp] = 25;
    SetScriptFlag(40, 3);
    OV::Test::LogRecorder log;
    ASSERT_TRUE(SpawnEncounter(r, catalogs_));
    TickToField();
    EXPECT_EQ(GetCurrentZoneId(), 1);
    EXPECT_EQ(GetCurrentRoomId(), 0);
    ASSERT_EQ(g_RoomPlacements.count, 1u);
    const auto& placed = g_RoomPlacements.records[0].bytes;
    EXPECT_EQ(placed[1], 0) << "the slot validation chose";
    EXPECT_EQ(placed[12], 3);
    EXPECT_EQ(placed[14], 4);
    EXPECT_EQ(placed[15], 1);
    EXPECT_EQ(placed[36], 0) << "the source's retain byte is dropped";
    EXPECT_EQ(g_RoomTriggers.programSize, 32u) << "the empty trigger program";
    EXPECT_EQ(GetScriptFlag(40), 0) << "flags 32..63 cleared";
    EXPECT_TRUE(log.Count("encounter", "starting zone=1 room=0 enemies=1 seed=7") == 1);
    const ActorStats* stats = GetActorStats(0);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->hp, 51);
    EXPECT_EQ(stats->maximumHp, 51);
    EXPECT_TRUE(CombatLabPlayerInField());

    ASSERT_FALSE(RequestEncounterAbort());
    for (int i = 0; i < 400 && CombatLabActive(); ++i) Tick();
    EXPECT_FALSE(CombatLabActive());
    EXPECT_EQ(log.Count("encounter", "session finished; no normal title entry invoked"), 1u);
}

}  // namespace
}  // namespace OV::Game
