// A fight in the field through the real host, game fiber, session flow and in-game
// loop: the room's placement spawns an enemy from its zone's definition and model
// file, the player draws the weapon and attacks with the field's button, the attack's
// effect has no package, and its hit takes the enemy's last HP or some of it. What a
// save keeps of it (captured, written as a document and read back): the defeat in the
// tally and the room's hidden record, which the room entered again and the saved game
// loaded after a new start both honour, or the standing enemy's HP. An enemy whose record
// gives it an action fights back: it chooses, performs and lands its blow.
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/InGameState.h"
#include "game/base/ModelTables.h"
#include "game/base/PadBits.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/TestSeams.h"
#include "game/combat/Targeting.h"
#include "game/effects/EffectManager.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/field/DefeatLoot.h"
#include "game/field/RoomCache.h"
#include "game/field/ScreenTransition.h"
#include "game/save/GameplayCapture.h"
#include "game/save/Resume.h"
#include "game/save/ResumeStaging.h"
#include "game/save/SaveDocument.h"
#include "game/screens/ScoreRecords.h"
#include "support/CombatBuilder.h"
#include "support/NewGameHost.h"
#include "support/RoomFileBuilder.h"
#include "support/SaveStateBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

constexpr uint16_t kEnemyRecord = 40;
constexpr uint8_t kEnemyModel = 5, kEnemySlot = 2;
constexpr uint16_t kRoomArea = 9;
constexpr int kEnemyClass = 3;
// The enemy record's first body part, and where in a part its row of actions sits.
constexpr size_t kEnemyPartOffset = 568, kEnemyPartActions = 84;
constexpr uint16_t kEnemyAction = 3;
constexpr uint32_t kAiActsHere = 1u << 29;
constexpr uint32_t kHostileToPlayer = 3 << 1;  // the AI parameter word's class toward the player

// A one-limb model of one quad, a 16 x 32 texture and no animations of its own (or,
// with `staggers`, only the staggers, 64 to 69).
std::string OneQuadModel(bool staggers = false) {
    OV::Test::ActorModelFileSpec spec;
    spec.geometry.vertices = {{-32, -128, 0, 0}, {32, -128, 0, 0}, {-32, 0, 0, 0}, {32, 0, 0, 0}};
    spec.geometry.polygons = {{{0, 1, 2, 3}, {{0, 0}, {15, 0}, {0, 31}, {15, 31}}}};
    spec.halfHeight = 16;
    if (staggers) {
        std::vector<uint8_t> ids(100, 255);
        for (int id = 64; id <= 69; ++id) ids[size_t(id)] = 0;
        spec.bank = OV::Test::BuildSequenceBank(1, {OV::Test::SequenceSpec{.length = 8}}, ids);
        spec.bankByte = static_cast<uint8_t>(ids.size());
    }
    return OV::Test::BuildActorModelFile(spec);
}

class FieldFightTest : public OV::Test::NewGameHostTest {
protected:
    // The game with the room's enemy of the given HP (before its spawn varies it).
    void Start(int16_t enemyHp) {
        OV::Test::RoomDataFolder data;
        // The player's model (model 0) at the actor models' base sector.
        data.nextSector = kActorModelBaseSector;
        const auto player = data.Add("OBJ/PLAYER.SHP", OneQuadModel(enemyActs_));
        playerModelSectors_ = static_cast<uint8_t>((player.second + 2047) / 2048);
        // The effects' common plug-in, read before every action's effect: zeros (the
        // effect programs are native).
        data.nextSector = kCommonPluginSector;
        data.Add("EFFECT/COMMON.PRG", std::string(kCommonPluginBytes, '\0'));
        data.nextSector = 2000;
        // Zone 1's enemy: definition 0, its model file the zone's actor entry 0.
        const std::string modelFile = OV::Test::BuildEnemyModelFile(OneQuadModel());
        const auto file = data.Add("MAP/ENEMY.SHP", modelFile);
        OV::Test::ZoneFileSpec zone;
        std::string definition = OV::Test::BuildEnemyRecord(
            {.recordId = kEnemyRecord, .modelId = kEnemyModel, .hp = enemyHp, .stats = {10, 10, 10}, .modelFile = 0,
             .aiParameter = enemyActs_ ? kHostileToPlayer : 0});
        definition[3] = static_cast<char>(kEnemyClass << 5);  // its class, in bits 5-7 of byte 3
        if (enemyActs_) {
            // Its first body part, with HP to act with, and that part's first action.
            const int16_t partHp = 50;
            std::memcpy(definition.data() + kEnemyPartOffset, &partHp, 2);
            std::memcpy(definition.data() + kEnemyPartOffset + kEnemyPartActions, &kEnemyAction, 2);
        }
        zone.definitions = {definition};
        zone.actorSectors = {file.first};
        zone.actorBytes = {file.second};
        // Room 0: a flat 4 x 4 floor of actor area 9; the player enters on tile (0, 0), the enemy stands
        // on tile (1, 0), created hostile (creation mode 2).
        OV::Test::RoomFileSpec room = OV::Test::SaveRoomSpec(4, 4, kRoomArea);
        // Tile-word bit 29 marks the tiles on which the room's AI acts against an actor.
        room.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(16, enemyActs_ ? kAiActsHere : 0));
        std::array<uint8_t, 40> enemy = OV::Test::BuildEnemyPlacement(kEnemySlot, 1 | 1u << 8);
        enemy[4] = 0;  // definition 0
        enemy[35] = 2;  // hostile
        room.placements = {enemy};
        data.AddZone(1, zone, {OV::Test::BuildRoomFile(room)});
        // The battle module's item bounds, which a save's items are checked against.
        data.Add("BATTLE/BATTLE.PRG", OV::Test::SaveFixture::BuildBattleModule());
        Install(data);
        GiveModuleRecords();
        ASSERT_NO_FATAL_FAILURE(Play());
    }
    // What the disc's modules give: the player model's size, the new game's player
    // record, and the attack (action 1): category 1, which takes hostile actors within its
    // range, its first effect word a sure HP hit, its effect one no package names.
    void GiveModuleRecords() const {
        g_ModelDiscTables.actorModelSizes[0] = playerModelSectors_;
        g_DefaultPlayerRecord.hp = 100;
        g_DefaultPlayerRecord.statValues = {60, 10, 200};
        OV::Test::CombatBuilder::FillTables({
            .hit = {{0, "AgilityChance"}},
            .condition = {{10, "Always"}},
            .amount = {{0, "PhysicalDamage"}},
            .effect = {{0, "HpDamageEffect"}},
        });
        ActionRecord& attack = g_ActionTable.records[1];
        attack.number = 1;
        attack.flags = 1 | 1 << 4;  // plays its effect; category 1
        attack.effectId = 2;
        attack.rangeShape = {8, 8, 8, 1};
        attack.effectWords[0] = OV::Test::EffectWord({.callback = 0, .kind = 10, .hit = 0, .amount = 0, .power = 31});
        g_TargetCategoryTables.chooseInRange[1] = 1;
        g_TargetCategoryTables.sideMask[1] = kActorKindHostile;
        if (!enemyActs_) return;
        // The enemy's blow (action 3): category 3, which takes the player within its range,
        // a sure hit for its power-6 amount (30 +/- 5 HP), its effect one no package names.
        OV::Test::CombatBuilder::FillTables({.hit = {{1, "FixedChance"}}, .amount = {{1, "PowerAmount"}}});
        ActionRecord& blow = g_ActionTable.records[kEnemyAction];
        blow.number = kEnemyAction;
        blow.flags = 1 | 3 << 4;
        blow.effectId = 2;
        blow.rangeShape = {8, 8, 8, 1};
        blow.effectWords[0] = OV::Test::EffectWord({.callback = 0, .kind = 10, .hit = 1, .amount = 1, .power = 6});
        g_TargetCategoryTables.chooseInRange[3] = 1;
        g_TargetCategoryTables.sideMask[3] = kActorKindPlayer;
    }
    // Runs the game until its room has faded in and the player is free to move.
    void Play() {
        ASSERT_TRUE(TickUntil([] {
            return g_EffectManager.framesStepped > 0 && g_ScreenTransition.state == kTransitionNone &&
                   g_InGameMode == kModeFreeMovement;
        }));
    }
    // The player draws the weapon, attacks with the field's button and takes the only
    // target, the room's enemy; the action plays out and the field goes on.
    void Attack() {
        Press(kPadCircle);  // the weapon is drawn
        ASSERT_TRUE(TickUntil([] { return g_InGameMode == kModeFreeMovement; }, 200));
        ASSERT_TRUE(IsActorWeaponDrawn(0));
        Press(kPadCircle);  // the attack
        ASSERT_EQ(g_InGameMode, kModeAction);
        ASSERT_EQ(g_ActionState->targetEntryCount, 1) << "the enemy is not a target";
        EXPECT_EQ(g_ActionState->entries[0].targetId, kEnemySlot);
        Tick(12);
        Press(kPadCircle);  // the target taken
        ASSERT_TRUE(TickUntil([] { return g_InGameMode != kModeAction; }, 600)) << "the action never ended";
        ASSERT_TRUE(TickUntil([] { return g_InGameMode == kModeFreeMovement; }, 60)) << "the field never went on";
    }
    // What a save keeps: the capture the save controller takes, written as a save
    // document and read back.
    static Save::SaveState Saved() {
        const Core::Result<Save::SaveStateBody> body = Save::CaptureGameplayState(ContainerImage{});
        EXPECT_TRUE(body) << body.ErrorText();
        Save::SaveState state{};
        if (!body) return state;
        state.generation = 1;
        state.body = *body;
        const Core::Result<std::string> document = Save::BuildSaveDocument(state);
        EXPECT_TRUE(document) << document.ErrorText();
        if (!document) return state;
        Core::Result<Save::SaveState> kept = Save::DecodeSaveDocument(*document);
        EXPECT_TRUE(kept) << kept.ErrorText();
        return kept ? *kept : state;
    }
    // The game started afresh (the records a boot reads given again) and the saved game
    // continued from the title, as its Continue stages a loaded slot.
    void ContinueAfterReboot(const Save::SaveState& saved) {
        Core::DestroyGameHost(host_);
        host_ = {};
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
        Render::ResetRenderState();
        GiveModuleRecords();
        static Save::SaveState staged;
        staged = saved;
        g_TestSeams.titleMenu = [] {
            const Core::Status begun = Save::BeginResume(staged);
            EXPECT_TRUE(begun) << begun.ErrorText();
            SetScriptFlag(12, 0);
            SetScriptFlag(13, 0);
            return uint32_t{1};
        };
        game_ = InstallGameCore();
        game_.initModuleData = [] { return Core::Status{}; };
        ASSERT_NO_FATAL_FAILURE(Play());
        ASSERT_FALSE(Save::IsResumePending()) << GetLastResumeError();
    }
    // The saved room-cache record of the enemy's placement (the room's first), or null.
    static const RoomCacheActor* SavedEnemy(const Save::SaveState& saved) {
        const RoomCacheEntry& room = saved.body.roomCache[saved.body.roomCacheSlot & 3];
        for (const RoomCacheActor& a : room.actors)
            if (a.spawnSlot == 1) return &a;
        return nullptr;
    }

    uint8_t playerModelSectors_ = 0;
    bool enemyActs_ = false;  // the enemy's record gives it an action
};

TEST_F(FieldFightTest, ThePlayersAttackDefeatsTheRoomsEnemyAndTheTallyKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(Start(12));
    const Actor* enemy = GetActor(kEnemySlot);
    ASSERT_NE(enemy, nullptr) << "the room's placement spawned nothing";
    EXPECT_EQ(enemy->recordId, kEnemyRecord);
    EXPECT_EQ(enemy->kind, kActorKindHostile);
    ASSERT_NE(GetActorModel(kEnemySlot), nullptr);
    ASSERT_GT(enemy->stats->hp, 0);
    ASSERT_NO_FATAL_FAILURE(Attack());
    // Its last HP gone, the enemy fell and left its slot; its record is marked defeated.
    EXPECT_EQ(GetActor(kEnemySlot), nullptr);
    EXPECT_TRUE(IsRecordDefeated(kEnemyRecord));

    // The save carries the defeat: the record's bit, its class's count, and the room's
    // record of the placement hidden, so that the enemy does not come back.
    const Save::SaveState saved = Saved();
    const ScoreRecord& score = saved.body.score;
    EXPECT_EQ(score.defeatedEnemies[kEnemyRecord / 32], 1u << (kEnemyRecord % 32)) << "the defeated-enemies map";
    EXPECT_EQ(score.classKills, (std::array<uint16_t, 6>{0, 0, 0, 1, 0, 0})) << "the class's kill count";
    const RoomCacheActor* record = SavedEnemy(saved);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hidden, 1);

    // Entered again, the room places no enemy.
    const uint32_t entries = g_RoomScene.entries;
    RequestRoomChange(RoomDestination{1, 0, 0, 0, 0, 0}, 0, 16);
    ASSERT_TRUE(TickUntil([&] { return g_RoomScene.entries > entries && g_InGameMode == kModeFreeMovement; }));
    EXPECT_EQ(GetActor(kEnemySlot), nullptr) << "the defeated enemy came back";

    // Nor does it come back in the saved game loaded after a new start.
    ASSERT_NO_FATAL_FAILURE(ContinueAfterReboot(saved));
    EXPECT_EQ(GetCurrentZoneId(), 1);
    EXPECT_EQ(GetActor(kEnemySlot), nullptr) << "the defeated enemy came back in the loaded game";
    EXPECT_TRUE(IsRecordDefeated(kEnemyRecord));
}

TEST_F(FieldFightTest, AHitThatLeavesTheEnemyStandingIsInTheSavedRoom) {
    ASSERT_NO_FATAL_FAILURE(Start(500));
    const int16_t spawned = GetActorStats(kEnemySlot)->hp;
    ASSERT_NO_FATAL_FAILURE(Attack());
    ASSERT_NE(GetActor(kEnemySlot), nullptr);
    const int16_t hp = GetActorStats(kEnemySlot)->hp;
    EXPECT_LT(hp, spawned) << "the hit took nothing";
    EXPECT_GT(hp, 0);
    EXPECT_FALSE(IsRecordDefeated(kEnemyRecord));

    const Save::SaveState saved = Saved();
    const RoomCacheActor* record = SavedEnemy(saved);
    ASSERT_NE(record, nullptr) << "the save keeps nothing of the enemy";
    EXPECT_EQ(record->hp, hp);
    EXPECT_EQ(record->hidden, 0);
    EXPECT_EQ(saved.body.score.classKills[kEnemyClass], 0);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

// The room's enemy fights back through the game's own AI: its relation to the player
// comes from the AI's update, its choice from the planner with the real combat preview,
// and its blow lands on the player with the amount its formula gives.
TEST_F(FieldFightTest, TheRoomsEnemyChoosesPerformsAndLandsItsAction) {
    enemyActs_ = true;
    ASSERT_NO_FATAL_FAILURE(Start(500));
    ASSERT_NE(GetActor(kEnemySlot), nullptr);
    EXPECT_EQ(GetActorStats(kEnemySlot)->actionGrid[0][0].actionId, kEnemyAction) << "the record's action";
    const int16_t before = GetActorStats(0)->hp;
    bool acted = false;
    for (int frame = 0; frame < 1500 && GetActorStats(0)->hp == before; ++frame) {
        Frame();
        if (g_InGameMode == kModeAction && g_ActionState->slots[0].attacker.actorSlot == kEnemySlot) acted = true;
    }
    EXPECT_TRUE(acted) << "the enemy never began an action";
    const int32_t lost = before - GetActorStats(0)->hp;
    EXPECT_GE(lost, 25) << "the blow's amount is its power x 5, +/- 5";
    EXPECT_LE(lost, 35);
    // Struck from the side the enemy stands on (+x of a player facing 0), not from the
    // world's origin: the player staggers to that side.
    ASSERT_EQ(GetActorModel(0)->facing, 0);
    EXPECT_EQ(GetActorModel(0)->animationId % 100, 66) << "the player's stagger takes the enemy's side";
}

}  // namespace
}  // namespace OV::Game
