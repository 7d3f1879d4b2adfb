// The room's tiles as the field rules them: doors and their keys, traps, exits, pits,
// containers and the unseal of an effect, called directly or through the in-game
// modes that start them.

#include "game/combat/TileEvents.h"
#include "game/session/InGameModes.h"

#include "content/ContentSeams.h"
#include "game/base/ActionTable.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattleModes.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/Inventory.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectPackage.h"
#include "game/field/ActorAnimation.h"
#include "game/field/DefeatLoot.h"
#include "game/field/FieldCamera.h"
#include "game/field/Mechanisms.h"
#include "game/field/RoomExits.h"
#include "game/field/ScreenTransition.h"
#include "game/menu/MenuDrive.h"
#include "game/save/SaveScreens.h"
#include "game/screens/BattleHud.h"
#include "game/screens/ScoreRecords.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "game/ui/MessageWindows.h"
#include "support/ActorFixture.h"
#include "support/AiFixture.h"
#include "support/CombatBuilder.h"
#include "support/EffectPackageFixture.h"
#include "support/HostTestSupport.h"
#include "support/InGameModesFixture.h"
#include "support/RoomFileBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace OV::Game {
namespace {

// Keys are item stacks: every id from 1 up is a stack id, and the player holds one of this id.
void HoldItem(int32_t id) {
    std::fill(std::begin(g_ItemIdBounds), std::end(g_ItemIdBounds), 1u);
    g_ItemIdBounds[5] = g_ItemIdBounds[6] = g_ItemIdBounds[7] = 0xFFFFu;
    if (id > 0) g_Inventory.misc[0] = ItemStackEntry{static_cast<uint16_t>(id), 1, 1};
}

class TileEventsTest : public OV::Test::InGameModesFixture {};

TEST_F(TileEventsTest, DoorsOpenWithTheirKeysOrSayWhyNot) {
    struct Case {
        const char* name;
        uint8_t lockKind;
        uint16_t key;
        int32_t held;
        int32_t keyFlag;
        bool opens;
        int32_t message;
        int32_t keyFlagAfter;
    };
    const Case cases[] = {
        {"open", 0, 0, -1, 0, true, -1, 0},
        {"plain key", 1, 100, 100, 0, true, 7, 0},
        {"kept key", 1, 500, 500, 0, true, 9, 2},
        {"flag set", 1, 100, -1, 1, true, -1, 1},
        {"no key", 1, 100, -1, 0, false, 6, 0},
        {"no kept key", 1, 500, -1, 0, false, 8, 0},
        {"other key lock", 3, 100, -1, 0, false, 10, 0},
        {"sealed", 2, 0, -1, 0, false, 5, 0},
    };
    for (const Case& c : cases) {
        OV::Test::ResetGameForModes();
        DoorRecord door{.lockKind = c.lockKind, .keyId = 0, .linkedDoor = -1};
        door.keyId = static_cast<int16_t>(c.key);
        HoldItem(c.held);
        SetScriptFlag(kKeyFlagBase + c.key, c.keyFlag);
        EXPECT_EQ(TryOpenDoorAhead(&door), 0) << c.name;
        EXPECT_EQ(door.busy != 0, c.opens) << c.name << ": the opening is under way";
        EXPECT_EQ(g_BattleInfoMessage.kind, c.message) << c.name;
        EXPECT_EQ(GetScriptFlag(kKeyFlagBase + c.key), c.keyFlagAfter) << c.name;
        const std::vector<int32_t> refusal{101, 102};
        EXPECT_EQ(OV::Test::g_RecordedSfx, c.opens ? std::vector<int32_t>() : refusal) << c.name;
    }
    DoorRecord busy{};
    busy.busy = 1;
    EXPECT_EQ(TryOpenDoorAhead(&busy), 1);
}

TEST_F(TileEventsTest, KeyFlagsBeyondTheScriptFlagsAreRefused) {
    OV::Test::LogRecorder log;
    DoorRecord door{};
    door.lockKind = 1;
    door.keyId = 700;  // flag 1,138 is outside the 1,088 flag bytes
    door.linkedDoor = -1;
    HoldItem(700);
    TryOpenDoorAhead(&door);
    EXPECT_EQ(door.busy, 1);
    EXPECT_EQ(log.Count("event", "script flag 1138 outside 0..1087: write refused"), 1u);
    EXPECT_EQ(GetScriptFlag(-1), 0);
}

// The player stands at tile (3, 4) facing -z (the tile ahead is (3, 3)).
class FieldTileTest : public TileEventsTest {
protected:
    void SetUp() override {
        TileEventsTest::SetUp();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        player = OV::Test::PlaceTestActor(0, {.x = 3 * 128 + 64, .z = 4 * 128 + 64});
        other = OV::Test::PlaceTestActor(3, {.x = 3 * 128 + 64, .z = 4 * 128 + 64});
        g_PlayerPosition = {3 * 128 + 64, 0, 4 * 128 + 64};
        g_RoomScene.currentZone = 2;
        g_RoomScene.currentRoom = 5;
        SetRoom(0, 12);
    }
    // A room of 5 x 5 tiles with this tile word everywhere and a flat floor at y
    // (base - 12) x 8 (0 for base 12).
    void SetRoom(uint32_t tileWord, int16_t base) {
        ClearRoomSectionTable();
        OV::Test::RoomFileSpec spec;
        for (size_t i = 0; i < extra_.size(); ++i) spec.sections[i] = extra_[i];
        spec.sections[1] = OV::Test::BuildFlatCollisionGrid(5, 5, base, 6);
        spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(25, tileWord));
        file_ = OV::Test::BuildRoomFile(spec);
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file_.data()), file_.size());
        RoomFileHeader header{};
        ASSERT_TRUE(CheckRoomFile(bytes, "ROOM.MPD", &header));
        ASSERT_EQ(ParseRoomSections(0, bytes.subspan(header.pairs[kRoomPairData].offset)), 1);
    }
    // Records of a room section, as bytes.
    template <typename T>
    void Section(int32_t index, const std::vector<T>& records) {
        extra_[static_cast<size_t>(index)].assign(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
    }
    // A chest on the tile ahead of the player (3, 4 facing 3, 3), in a room at its floor.
    RoomContainerRecord* ChestAhead() {
        std::vector<RoomContainerRecord> records(1);
        records[0].tileX = 3;
        records[0].tileZ = 3;
        Section(18, records);
        SetRoom(0, 0);
        g_RoomCameraBounds = {0, 0, 5, 5};
        SetFieldCameraDefaults();
        SetViewProjectionDistance(512);
        ResetFieldCamera(-1, 1);
        return FindContainerAhead(0);
    }

    // The container mode frame by frame, the player taking the contents and closing the loot
    // screen, until free movement (or 300 frames); the modes it passed through.
    std::vector<int32_t> RunContainerMode() {
        ActorModel& m = *player.model;
        std::vector<int32_t> modes{g_InGameMode};
        for (int frame = 0; frame < 300 && g_InGameMode != kModeFreeMovement; ++frame) {
            BuildViewMatrix();
            StepDelayedActions();
            UpdateActorSkeleton(m);
            g_PlayerStateFlags = GetActorStateFlags(0);
            RunInGameModeHandler();
            if (g_InGameMode == kModeAction) RunActionPhase();
            if (modes.back() != g_InGameMode) modes.push_back(g_InGameMode);
            if (g_InGameMode == kModeContainer && g_InGameSubMode == 3 && g_MenuStatusBlock.status == 1)
                g_MenuStatusBlock = {.status = 2, .followUp = 1, .value = 0};
        }
        return modes;
    }
    TileEventRecord& Trap() { return *GetTileEventRecords(nullptr); }
    std::string file_;
    std::array<std::string, 24> extra_;
    OV::Test::TestActor player{}, other{};
};

TEST_F(FieldTileTest, PitsLeadToTheirRoomOrCostTwentyHp) {
    struct Case {
        const char* name;
        bool destination;
        int32_t hp;
        int32_t result, hpAfter, state;
        bool popup;  // the damage number 20 over the player
    };
    for (const Case c : {Case{"to the room below", true, 50, 0, 50, kTransitionZoneChange, false},
                         Case{"twenty-one hp", false, 21, 1, 1, kTransitionRoomChange, true},
                         Case{"exactly twenty hp", false, 20, 1, 0, kTransitionNone, false}}) {
        ResetBattlePopups();
        OV::Test::GiveTestActorJoints(*player.model, {{0, -50, 0, 1, -1}});
        g_ScreenTransition = {};
        g_PlayerTile = {};
        // The room info names the room below: zone 7 room 3, or none (room -1).
        std::string info(88, '\0');
        info[82] = 7;
        info[84] = c.destination ? 3 : '\xFF';
        info[85] = c.destination ? 0 : '\xFF';
        extra_[10] = info;
        SetRoom(0x40000, 12);
        player.stats->hp = static_cast<int16_t>(c.hp);
        ObjectPosition falling = g_PlayerPosition;
        falling.y = 17;
        EXPECT_EQ(CheckPlayerEnteredTile(0, falling), c.result) << c.name;
        EXPECT_EQ(player.stats->hp, c.hpAfter) << c.name;
        EXPECT_EQ(g_ScreenTransition.state, c.state) << c.name;
        const bool shown = g_BattlePopups.count == 1 && g_BattlePopups.entries[0].kind == kPopupNumber &&
                           g_BattlePopups.entries[0].actor == 0 && g_BattlePopups.entries[0].value == 20;
        EXPECT_EQ(shown, c.popup) << c.name;
        if (c.destination) {
            EXPECT_EQ(g_RoomDestination.zone, 7);
            EXPECT_EQ(g_RoomDestination.room, 3);
        }
    }
    // At height 16 the player is still on the edge.
    g_ScreenTransition = {};
    EXPECT_EQ(CheckPlayerEnteredTile(0, g_PlayerPosition), 0);
}

TEST_F(FieldTileTest, ExitsLeadOnOnceTheirFlagReachesItsThreshold) {
    const uint16_t key = 3 | 4 << 5;  // the player's tile, layer 0
    Section<TransitionRecord>(3, {{.zone = 2, .room = 8, .tileKey = key, .entryWord = (3u << 8) | (4u << 26), .threshold = 2,
                                   .flagWord = 0x400 | 300},
                                  {.zone = 9, .room = 1, .tileKey = key, .threshold = 1, .flagWord = 301}});
    SetRoom(0x4000, 12);
    SetScriptFlag(300, 1);  // the first exit stays shut
    SetScriptFlag(301, 1);
    EXPECT_EQ(CheckPlayerEnteredTile(0, g_PlayerPosition), 1);
    EXPECT_EQ(g_ScreenTransition.state, kTransitionZoneChange);
    EXPECT_EQ(g_RoomDestination.zone, 9);
    g_ScreenTransition = {};
    g_PlayerTile = {};
    SetScriptFlag(300, 2);
    EXPECT_EQ(CheckPlayerEnteredTile(0, g_PlayerPosition), 1);
    EXPECT_EQ(g_ScreenTransition.state, kTransitionRoomChange);
    EXPECT_EQ(g_RoomDestination.zone, 2);
    EXPECT_EQ(g_RoomDestination.room, 8);
    EXPECT_EQ(g_RoomDestination.entryWord, (3u << 8) | (4u << 26));
}

TEST_F(FieldTileTest, ATrapTileEntersTheTileEventModeOnceAndASavePointDoesNot) {
    Section<TileEventRecord>(8, {{3, 4, 0, 2, {}, 0, 0}});
    SetRoom(0x10000, 12);
    TileEventRecord& trap = Trap();
    EXPECT_EQ(CheckPlayerEnteredTile(0, g_PlayerPosition), 1);
    EXPECT_EQ(g_InGameMode, kModeTileEvent);
    EXPECT_EQ(g_Interaction.record, &trap);
    trap.kind = kSavePointKind;
    g_InGameMode = kModeFreeMovement;
    g_PlayerTile = {};
    EXPECT_EQ(CheckPlayerEnteredTile(0, g_PlayerPosition), 0);
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
    // The same tile again: nothing new happens.
    trap.kind = 2;
    EXPECT_EQ(CheckPlayerEnteredTile(0, g_PlayerPosition), 0);
}

// After its action the player still stands on the trap: the free movement that follows
// must not spring it again (it would hold him there until it killed him), and stepping
// off and back on springs it anew.
TEST_F(FieldTileTest, ASprungTrapSpringsOncePerEntry) {
    Section<TileEventRecord>(8, {{3, 4, 0, 5, {}, 0, 0}});
    SetRoom(0x10000, 12);
    g_RoomCameraBounds = {0, 0, 5, 5};
    ResetFieldCamera(-1, 1);
    BuildViewMatrix();
    g_InGameMode = kModeFreeMovement;
    RunInGameModeHandler();
    ASSERT_EQ(g_InGameMode, kModeTileEvent);
    for (int frame = 0; frame < 8 && g_InGameMode == kModeTileEvent; ++frame) RunInGameModeHandler();
    ASSERT_EQ(g_InGameMode, kModeAction);
    EXPECT_EQ(Trap().state, 1);
    g_InGameMode = kModeFreeMovement;
    for (int frame = 0; frame < 4; ++frame) RunInGameModeHandler();
    EXPECT_EQ(g_InGameMode, kModeFreeMovement) << "the trap sprang again under the player";
    ObjectPosition beside = g_PlayerPosition;
    beside.x -= 128;
    EXPECT_EQ(CheckPlayerEnteredTile(0, beside), 0);
    EXPECT_EQ(CheckPlayerEnteredTile(0, g_PlayerPosition), 1) << "a new entry springs it";
}

TEST_F(FieldTileTest, OtherActorsSpringTrapsAndFallIntoPits) {
    Section<TileEventRecord>(8, {{3, 4, 0, 2, {}, 0, 0}});
    SetRoom(0x10000, 12);
    EXPECT_EQ(CheckActorEnteredTile(3, g_PlayerPosition), 3);
    EXPECT_EQ(g_Interaction.actor, 3);
    SetRoom(0x40000, 12);
    ObjectPosition falling = g_PlayerPosition;
    falling.y = 40;
    EXPECT_EQ(CheckActorEnteredTile(3, falling), 2);
    EXPECT_EQ(other.stats->hp, 0);
    // A room trigger of kind 12 (one entry firing at once) starts an event.
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    const uint8_t program[] = {4, 0, 0xFF, 0xFF, 0x08, 5, 0, 255};
    InstallRoomTriggers(program, {}, {}, 1);
    EXPECT_EQ(CheckActorEnteredTile(3, falling), 1);
    EXPECT_EQ(GetEventRunState(), kEventRequested);
    EXPECT_EQ(g_EventInterpreter.eventNumber, 5);
    EXPECT_EQ(CheckActorEnteredTile(3, g_PlayerPosition), 0);  // on the edge
}

TEST_F(FieldTileTest, ATrapRunsAsAnActionAtFourBlanksAndEndsBackInTheActionMode) {
    TileEventRecord trap{3, 4, 0, 5, {}, 0, 0};
    EnterTileEventMode(&trap, g_PlayerPosition, 0);
    EXPECT_EQ(g_BattleInfoMessage.kind, 11);
    g_RoomCameraBounds = {0, 0, 5, 5};
    ResetFieldCamera(-1, 1);  // the view on the player: the trap's point is on screen
    BuildViewMatrix();
    RunInGameModeHandler();  // the camera is there: the trap springs
    EXPECT_EQ(g_InGameSubMode, 2);
    EXPECT_EQ(g_FramePacing, 4);
    EXPECT_EQ(CurrentRingSlot(*g_ActionState).action, 11);  // kind + 6
    g_EffectBusyFlags = 1;
    RunInGameModeHandler();  // its effect still runs
    EXPECT_EQ(g_InGameSubMode, 2);
    g_EffectBusyFlags = 0;
    RunInGameModeHandler();
    EXPECT_EQ(g_InGameSubMode, 4);
    EXPECT_EQ(g_FramePacing, 2);
    EXPECT_EQ(trap.state, 1) << "the trap is marked done";
    RunInGameModeHandler();  // the camera is back on the player
    EXPECT_EQ(g_InGameMode, kModeAction);
    EXPECT_EQ(g_InGameSubMode, 11);
}

TEST_F(FieldTileTest, ATrapHurtsThroughItsSecondaryEffect) {
    // Trap kind 5 runs action 11: a fixed-chance hit of power 4 whose effect 1 comes from
    // the built-in package: its timeline applies the results on its first frame.
    OV::Test::CombatBuilder::FillTables({.hit = {{0, "FixedChance"}}, .condition = {{10, "Always"}},
                                         .amount = {{0, "PowerAmount"}}, .effect = {{0, "HpDamageEffect"}}});
    OV::Test::CombatBuilder build;
    ActionRecord& action = build.Action(11, 0, 0, 1);
    action.effectId = 1;
    action.effectWords[0] = OV::Test::EffectWord({.callback = 0, .kind = 10, .hit = 0, .amount = 0, .power = 4});
    OV::Test::Bytes script = OV::Test::JumpTable({6, 6});
    script.insert(script.end(), {OV::Test::kOpStartTimeline, 0, OV::Test::kOpTimelineCommand, 0, 0,
                                 OV::Test::kOpJumpIfTimelinesIdle, 17, 0, OV::Test::kOpJumpAndWait, 8, 0, OV::Test::kOpEnd});
    OV::Test::Bytes hit;
    OV::Test::PutU16(hit, 0);  // frame 0: the combat results
    hit.insert(hit.end(), {0, 0});
    const OV::Test::Bytes package = OV::Test::EffectPackageBuilder().Timelines({{{12, 1, hit}}}).Script(script).Build();
    std::memcpy(g_BuiltinEffectPackage, package.data(), package.size());
    OV::Test::InstallTestEffectOpcodes();
    ResetEffectBlockTables();
    player.stats->hp = player.stats->maximumHp = 100;

    TileEventRecord trap{3, 4, 0, 5, {}, 0, 0};
    EnterTileEventMode(&trap, g_PlayerPosition, 0);
    g_RoomCameraBounds = {0, 0, 5, 5};
    ResetFieldCamera(-1, 1);
    BuildViewMatrix();
    RunInGameModeHandler();  // the camera is there: the trap springs
    ASSERT_EQ(g_InGameSubMode, 2);
    const int16_t dealt = CurrentRingSlot(*g_ActionState).targets[0].hp;
    ASSERT_GT(dealt, 0) << "the trap's action hurts the player";
    EXPECT_EQ(player.stats->hp, 100) << "nothing lands before the effect's hit";
    for (int frame = 0; frame < 8 && player.stats->hp == 100; ++frame) StepEffectManager();
    EXPECT_EQ(player.stats->hp, 100 - dealt) << "the secondary effect's timeline applied the results";
}

TEST_F(FieldTileTest, AnEffectUnsealsOnlyAnExitOfTheRoom) {
    OV::Test::LogRecorder log;
    Section<DoorRecord>(9, {{.enabled = 1, .sealState = 2, .linkedDoor = -1}, {.enabled = 1, .sealState = 3, .linkedDoor = -1}});
    SetRoom(0, 12);
    DoorRecord* exits = GetDoorRecords(nullptr);
    const int16_t point[3] = {320, -40, 448};
    UnsealByEffect(16 | 5, point);  // no exit 5 in this room
    EXPECT_EQ(log.Count("field", "unseal names exit 5 of 2; ignored"), 1u);
    EXPECT_TRUE(OV::Test::g_RecordedSfx.empty());
    ASSERT_EQ(g_BattlePopups.count, 1) << "nothing opened: the banner at the effect's point";
    EXPECT_EQ(g_BattlePopups.entries[0].kind, kPopupBanner);
    EXPECT_EQ(g_BattlePopups.entries[0].x, 320);
    EXPECT_EQ(g_BattlePopups.entries[0].z, 448);
    UnsealByEffect(16 | 1, point);
    EXPECT_EQ(exits[1].busy, 1) << "its opening is under way";
    EXPECT_EQ(exits[1].sealState, 0);
    EXPECT_EQ(exits[0].busy, 0);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{63, 64}));
    EXPECT_EQ(g_BattlePopups.count, 1) << "an exit that opens shows no banner";
}

TEST_F(FieldTileTest, AChestOpensAndThePlayerReturnsToFreeMovement) {
    // The player's interaction poses (animations 96..99) take two frames each.
    std::vector<uint8_t> ids(100, 255);
    for (int kind = 1; kind <= 4; ++kind) ids[size_t(95 + kind)] = 0;
    static std::string bank;
    bank = OV::Test::BuildSequenceBank(1, {{.length = 2}}, ids);
    ActorModel& m = *player.model;
    m.ownBank = reinterpret_cast<const uint8_t*>(bank.data());
    m.ownBankBytes = uint32_t(bank.size());
    m.ownBankCount = 100;
    RoomContainerRecord* chest = ChestAhead();
    ASSERT_NE(chest, nullptr);
    EnterContainerMode(chest, 0);
    EXPECT_EQ(m.animationId, 96) << "the player turns to the chest";
    const std::vector<int32_t> modes = RunContainerMode();
    EXPECT_EQ(modes, (std::vector<int32_t>{kModeContainer, kModeGimmickSettle, kModeFreeMovement}))
        << "the action's end passes through the action mode within the frame";
    EXPECT_EQ(GetScriptFlag(kContainerOpenedFlagBase + 0), 1) << "it stays open: its contents were taken";
    EXPECT_EQ(g_FieldCamera.distance, 1536) << "the camera is back at its distance";
    for (int frame = 0; frame < 30; ++frame) StepDelayedActions();
    EXPECT_EQ(chest->switchState, 1) << "the lid has opened";
}

// A model without the interaction poses and without a base bank to fall back on: the
// pose it cannot take ends at once, so the chest still opens and the player walks on.
TEST_F(FieldTileTest, AModelWithoutTheInteractionPosesStillOpensTheChest) {
    OV::Test::LogRecorder log;
    RoomContainerRecord* chest = ChestAhead();
    ASSERT_NE(chest, nullptr);
    EnterContainerMode(chest, 0);
    const std::vector<int32_t> modes = RunContainerMode();
    EXPECT_EQ(modes, (std::vector<int32_t>{kModeContainer, kModeGimmickSettle, kModeFreeMovement}));
    EXPECT_EQ(GetScriptFlag(kContainerOpenedFlagBase + 0), 1) << "its contents were taken";
    EXPECT_EQ(log.Count("actors.sequence", "actor 0: no animation 96 and no base bank; it ends at once"), 1u);
}

TEST_F(FieldTileTest, AContainerIsFoundOnlyFromExactlyNinetySixAboveItsFloor) {
    std::vector<RoomContainerRecord> records(1);
    records[0].tileX = 3;
    records[0].tileZ = 3;
    records[0].facing = 0;
    records[0].contents = 5;  // its opened flag is 965
    Section(18, records);
    // Floors at (base - 12) x 8: -96, -88 and -104.
    for (const int16_t base : {0, 1, -1}) {
        SetRoom(0, base);
        EXPECT_EQ(FindContainerAhead(0) != nullptr, base == 0) << base;
    }
    SetRoom(0, 0);
    SetScriptFlag(kContainerOpenedFlagBase + 0, 1);  // another container's flag
    EXPECT_NE(FindContainerAhead(0), nullptr);
    SetScriptFlag(kContainerOpenedFlagBase + 5, 1);  // opened before
    EXPECT_EQ(FindContainerAhead(0), nullptr);
}

}  // namespace
}  // namespace OV::Game
