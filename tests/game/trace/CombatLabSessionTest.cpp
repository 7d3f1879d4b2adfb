// A combat-lab session through the real host, game fiber, session runner and in-game
// loop: a staged encounter in a synthetic zone, then its first frames, adjustments,
// a door test and the abort; and the player's set-up profiles on their own.

#include "game/trace/CombatLabSession.h"

#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/Inventory.h"
#include "game/combat/StatusEffects.h"
#include "game/effects/EffectManager.h"
#include "game/observe/LabAdjustments.h"
#include "game/field/Actors.h"
#include "game/field/ScreenTransition.h"
#include "game/menu/AbilityScreens.h"
#include "game/base/OptionSettings.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "game/session/SessionFlow.h"
#include "game/trace/CombatLabHooks.h"
#include "game/trace/CombatLabRecords.h"
#include "game/trace/EncounterBuilder.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/ProgramFiles.h"
#include "support/ActorFixture.h"
#include "support/HostTestSupport.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

namespace OV::Game {
namespace {

// Byte 20 is the mark by which the production-room test knows the room kept its own actor.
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
    // One word for each of the 8 x 8 = 64 tiles, to match the collision grid above.
    spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(64, 0));
    spec.sections[10] = std::string(88, '\0');
    if (room == 0) {
        // The room's only door, so index 0 is valid and index 1 equals the record count and must
        // be refused.
        const TransitionRecord door{.zone = 1, .room = 1, .threshold = 2, .flagWord = 40};
        spec.sections[3].assign(reinterpret_cast<const char*>(&door), sizeof door);
        spec.placements = {OwnModelActor()};
        // 32 + 8 = 40 bytes, so the size alone tells this program from the 32-byte empty one an
        // isolated room gets.
        spec.triggers = std::string(32, '\xFF') + std::string(8, '\0');
        spec.thirdEvents = std::string("\x04\x00\x00\x00", 4) + std::string(8, '\0');
    } else {
        std::array<uint8_t, 40> hostile{};
        // The record the lab enemy is built from. Byte 36 is set here so that the isolated test
        // can see it come out as 0 in the installed placement.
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
        OV::Test::AddProgramFiles(data, dir_.Path());
        // The archive is added before the zone is described, because the zone file needs the
        // archive's first sector.
        const uint32_t archive = data.Add("MAP/Z001.ZUD", std::string(64, 'z')).first;
        OV::Test::ZoneFileSpec zone;
        // The enemy also carries the sword's source equipment (blade 15, grip 96, model 15).
        zone.definitions = {OV::Test::BuildZoneDefinition(
            {.actorClass = 127,
             .name = OV::Test::EncodeGameName("Imp"),
             .bytes = {{52, 15}, {54, 1}, {55, 15}, {56, 2}, {100, 96}, {102, 2}, {104, 1}}})};
        zone.actorSectors = {archive};
        data.AddZone(1, zone, {SessionRoom(0), SessionRoom(1)});
        data.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        // Reads the zone and its rooms through the store, so it can only run after the folder is
        // written and loaded. Spawning and the lab weapons depend on the records it finds, such as
        // the blade 15 and grip 96 above.
        auto catalogs = BuildEncounterRoom(0);
        ASSERT_TRUE(catalogs) << catalogs.ErrorText();
        catalogs_ = catalogs.Value();
        game_ = InstallGameCore();
        // Module data set-up is replaced by a step that just succeeds, and the fiber enters the
        // lab session directly instead of the game's normal entry.
        game_.initModuleData = [] { return OV::Core::Status{}; };
        game_.entry = [] { RunCombatLabSession(); };
    }
    void TearDown() override {
        // The host goes first: in several tests the session is still running on its fiber, and the
        // state it uses must not be reset under it.
        DestroyGameHost(host_);
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
        Render::ResetRenderState();
    }
    // A base request that passes validation: an isolated room unless a test changes the policy,
    // with no enemies, events or overrides. The player values put it on tile (1, 1), facing 2, on
    // layer 1.
    EncounterRequest Request() const {
        EncounterRequest r;
        r.zone = 1;
        r.room = 0;
        r.player = {0, 1, 1, 2, 1};
        r.seed = 7;
        return r;
    }
    int32_t Frames() const { return static_cast<int32_t>(g_EffectManager.framesStepped); }
    void Tick() {
        // The host is made on the first tick, so a test can stage its encounter before the
        // session's entry runs, and tests that never tick start no fiber.
        if (!host_.fiber) CreateGameHost(host_, {.game = game_});
        GameHostTick(host_, Core::HostPadState{}, true);
    }
    // Ticks until the player stands in free movement with the screen shown.
    // Ticks until the player stands in free movement with the screen shown. A test player
    // takes slot 0 as soon as the start room is entered (this disc has no model file for
    // the one the in-game start builds, nor the default player record).
    void TickToField() {
        // Starts false on each call, so a second call, as after a door, places the test player
        // again in the new room.
        bool placed = false;
        for (int i = 0; i < 800 && !(g_InGameMode == kModeFreeMovement && g_ScreenTransition.state == kTransitionNone &&
                                     FieldFrameActive() && g_CombatLab.statsApplied);
             ++i) {
            Tick();
            // The placement has to wait until a room is loaded, and happens once per call;
            // repeating it would undo the overrides applied since.
            if (g_RoomSections.loaded != 0 && !placed) {
                placed = true;
                // The lab's overrides go to this player, on the next field frame.
                g_CombatLab.statsApplied = false;
                OV::Test::TestActor player = OV::Test::PlaceTestActor(0, {.hp = 300, .maximumHp = 300});
                g_PlayerActor = player.actor;
                player.stats->mp = player.stats->maximumMp = 40;
                // Starting values that differ from the overrides the tests ask for, so a changed
                // hp (300 to 51) can only come from the session.
                player.stats->risk = 80;
            }
        }
        // A fatal failure here returns from this helper only; the test that called it goes on.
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
    // The enemy's values come back in the installed record: 3 at byte 12, 4 at byte 14 and 1 at
    // byte 15.
    r.placements = {{0, 3, 4, 1, 0}};
    r.statOverrides.values[kStatHp] = 51;
    r.statOverrides.values[kStatMp] = 25;
    // Set before the session starts, so the 0 found after the entry shows that the flag was
    // cleared.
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
    // The player's tile (1, 1), facing 2, layer 1 as the room entry decodes them.
    EXPECT_EQ(g_StartLocation.entryWord, 1u << 8 | 2u << 13 | 1u << 26);
    EXPECT_EQ(g_StartLocation.byte3, 1u << 5);
    const ActorStats* stats = GetActorStats(0);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->hp, 51);
    // The hp override sets the maximum too, down from the 300 the test player was placed with.
    EXPECT_EQ(stats->maximumHp, 51);
    EXPECT_TRUE(CombatLabPlayerInField());

    // Checked before the abort so that the display being off at the end is a change made by the
    // session's end.
    ASSERT_TRUE(Render::GetSoftwareGpu().display.enabled);
    ASSERT_FALSE(RequestEncounterAbort());
    // The abort is only a request: the session ends inside the game fiber, so the host must go on
    // ticking until it is no longer active.
    for (int i = 0; i < 400 && CombatLabActive(); ++i) Tick();
    EXPECT_FALSE(CombatLabActive());
    EXPECT_EQ(log.Count("encounter", "session finished; no normal title entry invoked"), 1u);
    EXPECT_FALSE(Render::GetSoftwareGpu().display.enabled) << "the return to the title turned the display off";
}


TEST_F(CombatLabSessionTest, AdjustmentsChangeTheReadyPlayerOrAreRejectedInOrder) {
    ASSERT_TRUE(SpawnEncounter(Request(), catalogs_));
    // An empty error text means success. Staging is refused only once the session runs, as the
    // call after TickToField shows.
    EXPECT_EQ(SpawnEncounter(Request(), catalogs_).ErrorText(), "") << "staging again while idle replaces it";
    EXPECT_EQ(ApplyLabAdjustment(0).ErrorText(), "NO READY COMBAT LAB ENCOUNTER") << "before the session";
    TickToField();
    EXPECT_EQ(SpawnEncounter(Request(), catalogs_).ErrorText(), "an encounter is already active");
    ActorStats* stats = GetActorStats(0);
    ASSERT_NE(stats, nullptr);
    // Chosen so that the changes meet their limits: hp 51 - 50 = 1, mp 25 down to 0, and risk 80
    // up to its cap of 100.
    stats->hp = 51;
    stats->mp = 25;
    stats->risk = 80;
    OV::Test::LogRecorder log;
    // The order of the rows matters: row 12 expects to start from mp 0, which row 1 leaves behind,
    // and refills it to the maximum of 40. The member pointer picks the vital that each row
    // compares.
    struct Vital {
        uint32_t index;
        int32_t before, after;
        int32_t Observe::ActorSnapshot::*field;
    } vitals[] = {
        {0, 51, 1, &Observe::ActorSnapshot::hp},
        {1, 25, 0, &Observe::ActorSnapshot::mp},
        {2, 80, 100, &Observe::ActorSnapshot::risk},
        {12, 0, 40, &Observe::ActorSnapshot::mp},
    };
    for (const Vital& v : vitals) {
        auto r = ApplyLabAdjustment(v.index);
        ASSERT_TRUE(r) << v.index << ": " << r.ErrorText();
        EXPECT_EQ(r.Value().before.*v.field, v.before) << LabAdjustmentName(v.index);
        EXPECT_EQ(r.Value().after.*v.field, v.after) << LabAdjustmentName(v.index);
    }
    EXPECT_EQ(stats->hp, 1);
    // From hp 1 the same -50 is held at 1, and the adjustment still counts as applied rather than
    // rejected.
    EXPECT_EQ(ApplyLabAdjustment(0).Value().after.hp, 1) << "never below 1";

    EXPECT_EQ(ApplyLabAdjustment(3).ErrorText(), "STATUS DEFINITIONS NOT LOADED");
    // Rules are filled in by hand, since the data folder supplies none: status 14 and status 13
    // can each be applied, and 13 is blocked while 14 is active. Adjustment 3 sets bit 14, so
    // adjustment 4 then finds its status blocked.
    g_StatusRules[14].applyMask = 1u << 14;
    g_StatusRules[13].applyMask = 1u << 13;
    g_StatusRules[13].blockedByMask = 1u << 14;
    auto poison = ApplyLabAdjustment(3);
    ASSERT_TRUE(poison) << poison.ErrorText();
    EXPECT_EQ(poison.Value().before.statuses & (1u << 14), 0u);
    EXPECT_NE(poison.Value().after.statuses & (1u << 14), 0u);
    EXPECT_EQ(ApplyLabAdjustment(3).ErrorText(), "STATUS ALREADY ACTIVE, BLOCKED OR IMMUNE");
    EXPECT_EQ(ApplyLabAdjustment(4).ErrorText(), "STATUS ALREADY ACTIVE, BLOCKED OR IMMUNE") << "blocked by poison";

    // Rejections, each while every later check would also fail, and none changes anything.
    const uint32_t statuses = stats->statuses;
    // State 64 makes the player not ready, yet the unknown index is reported first. With the event
    // mode added, the mode is reported before the state. This fixes the order: index, field,
    // player.
    g_ActorTable[0]->state = 64;
    EXPECT_EQ(ApplyLabAdjustment(13).ErrorText(), "UNKNOWN LAB ADJUSTMENT");
    g_InGameMode = kModeEvent;
    EXPECT_EQ(ApplyLabAdjustment(0).ErrorText(), "RETURN TO IDLE FIELD BEFORE ADJUSTING TAVREK");
    g_InGameMode = kModeFreeMovement;
    EXPECT_EQ(ApplyLabAdjustment(0).ErrorText(), "TAVREK IS NOT ALIVE AND READY");
    g_ActorTable[0]->state = 0;
    // The state is ready again, so now hp 0 alone gives the same refusal.
    stats->hp = 0;
    EXPECT_EQ(ApplyLabAdjustment(0).ErrorText(), "TAVREK IS NOT ALIVE AND READY");
    stats->hp = 10;
    // With hp at 10 and the field idle the adjustment would pass; the abort request is enough to
    // refuse it, before another tick has run.
    RequestEncounterAbort();
    EXPECT_EQ(ApplyLabAdjustment(0).ErrorText(), "NO READY COMBAT LAB ENCOUNTER");
    EXPECT_EQ(stats->hp, 10);
    EXPECT_EQ(stats->statuses, statuses);
    // Two successful hp changes, 51 to 1 and 1 to 1. The rejection below counts once because the
    // earlier one, before the session, was made before this recorder existed.
    EXPECT_EQ(log.Count("encounter.adjust", "applied: HP -50 (MIN 1)"), 2u);
    EXPECT_EQ(log.Count("encounter.adjust", "rejected: NO READY COMBAT LAB ENCOUNTER"), 1u);
}

TEST_F(CombatLabSessionTest, AQueuedDoorOfAProductionRoomIsWalkedOnTheNextFrame) {
    EncounterRequest r = Request();
    r.roomPolicy = kRoomPolicyProduction;
    r.hasRoomLocalEvent = true;
    // Both bad event numbers are refused at staging, so no session starts and the same request can
    // be staged once the event is taken out.
    r.roomLocalEvent = 1;  // entry 1 of the room's table is 0
    EXPECT_EQ(SpawnEncounter(r, catalogs_).ErrorText(), "Room 1/0 has no local event 1");
    r.roomLocalEvent = 2;  // past the table
    EXPECT_EQ(SpawnEncounter(r, catalogs_).ErrorText(), "Room 1/0 has no local event 2");
    r.hasRoomLocalEvent = false;
    ASSERT_TRUE(SpawnEncounter(r, catalogs_));
    TickToField();
    EXPECT_EQ(g_RoomPlacements.count, 1u);
    EXPECT_EQ(g_RoomPlacements.records[0].bytes[20], 0x5A) << "the room's own actors";
    EXPECT_EQ(g_RoomTriggers.programSize, 40u) << "the room's own triggers";

    // The room entry cleared flag 40, so the test sets it itself: 1 is refused and names both
    // values, 2 lets the door be queued.
    SetScriptFlag(40, 1);
    const DoorCheckResult unmet = QueueDoorTest(0);
    EXPECT_EQ(unmet.status, DoorCheckStatus::FlagUnmet);
    EXPECT_EQ(unmet.message, "flag 40 is 1 but requires 2");
    EXPECT_EQ(QueueDoorTest(1).status, DoorCheckStatus::Invalid) << "index = record count";
    SetScriptFlag(40, 2);
    ASSERT_EQ(QueueDoorTest(0).status, DoorCheckStatus::Ready);
    EXPECT_EQ(QueueDoorTest(0).message, "door request already pending");
    OV::Test::LogRecorder log;
    // Here the transition is played out by the real loop, so it takes a number of ticks until room
    // 1 is entered.
    for (int i = 0; i < 400 && GetCurrentRoomId() != 1; ++i) Tick();
    EXPECT_EQ(log.Count("field.door-test", "begin source=1/0 door=0 destination=1/1"), 1u);
    EXPECT_EQ(GetCurrentRoomId(), 1);
    EXPECT_EQ(g_CombatLab.pendingDoorTest, -1);

    // An abort drops a queued door and ends the session.
    TickToField();
    // The source is set to the current room, 1/1, so a frame would not drop the door for a changed
    // room; clearing it is left to the abort.
    g_CombatLab.pendingDoorTest = 0;  // room 1 has no doors: queued by hand
    g_CombatLab.doorTestSourceZone = 1;
    g_CombatLab.doorTestSourceRoom = 1;
    // The abort comes from another thread, as a request from outside the game fiber would. The
    // join finishes it before the next tick, so the two never overlap.
    std::thread([] { RequestEncounterAbort(); }).join();
    for (int i = 0; i < 400 && CombatLabActive(); ++i) Tick();
    EXPECT_EQ(g_CombatLab.pendingDoorTest, -1);
    for (const std::string& m : log.Messages(std::nullopt, "field.door-test"))
        EXPECT_EQ(m.find("queued door 0"), std::string::npos) << "dropped, not run: " << m;
    EXPECT_EQ(log.Count("encounter", "session finished; no normal title entry invoked"), 1u);
}

TEST_F(CombatLabSessionTest, AnExternalEventMustBeOnTheDiscWhereTheGameReadsIt) {
    EncounterRequest r = Request();
    r.hasExternalEvent = true;
    r.externalEvent = 12;
    // Number 12 is looked up as a four-digit file name, 0012, and the folder holds no such file.
    // Staging fails as a whole and leaves nothing ready to run.
    EXPECT_EQ(SpawnEncounter(r, catalogs_).ErrorText(),
              "External event is unavailable or has an invalid original disc layout: EVENT/0012.EVT");
    EXPECT_FALSE(g_CombatLab.ready);
}

TEST_F(CombatLabSessionTest, ASetupErrorEndsTheSessionAndSaysWhy) {
    OV::Test::LogRecorder log;
    // Called directly on the test's thread, without host or fiber. That works because with nothing
    // staged it logs the error and returns; it does not log a finished session, so the count of 1
    // below belongs to the second run.
    RunCombatLabSession();
    EXPECT_EQ(log.Count("encounter", "invalid encounter lifecycle entry"), 1u) << "nothing staged";
    EncounterRequest r = Request();
    // Staging accepts the profile, as the records are checked only when the session sets up the
    // player. The failure therefore appears while ticking.
    r.profile = 7;  // the break arts' records are not loaded
    ASSERT_TRUE(SpawnEncounter(r, catalogs_));
    for (int i = 0; i < 50 && log.Count("encounter", "session finished; no normal title entry invoked") == 0; ++i) Tick();
    EXPECT_EQ(log.Count("encounter", "encounter setup failed: encounter profile requires valid Break Art definitions"), 1u);
    EXPECT_EQ(log.Count("encounter", "session finished; no normal title entry invoked"), 1u);
    EXPECT_FALSE(CombatLabActive());
    EXPECT_EQ(g_InGameMode, kModeInitial) << "the game was never entered";
}

TEST_F(CombatLabSessionTest, AFailedWeaponSetUpEndsItBeforeTheProfile) {
    OV::Test::LogRecorder log;
    EncounterRequest r = Request();
    r.weapon = 2;  // the new game's record equips no weapon here
    r.profile = 4;
    // With this list entry, profile 4 would put item 111 in the first stack. The stack still being
    // 0 at the end shows the weapon failure stopped the set-up before the profile.
    g_EncounterItemListB[0] = 111;
    ASSERT_TRUE(SpawnEncounter(r, catalogs_)) << "the sword is in the catalogue";
    for (int i = 0; i < 50 && log.Count("encounter", "session finished; no normal title entry invoked") == 0; ++i) Tick();
    EXPECT_EQ(log.Count("encounter", "encounter setup failed: weapon setup requires one New Game equipped weapon"), 1u);
    EXPECT_EQ(log.Count("encounter.profile", "misc_stacks=1 count_each=10"), 0u) << "the profile never ran";
    EXPECT_EQ(g_Inventory.misc[0].definition, 0);
    // Put back by hand so the entry does not reach a later test.
    g_EncounterItemListB[0] = 0;
}

// The player's set-up on its own: what each profile learns and assigns.
class EncounterProfileTest : public ::testing::Test {
protected:
    // Builds just the tables the profiles read: chain actions 22..35, defence actions 40..53, four
    // spell groups of two, and the 40 records 184..223 with flags 6. The tests call it again
    // between cases to forget learned actions.
    void SetUp() override {
        ResetAllGameState();
        for (uint32_t k = 0; k < 14; ++k) {
            g_AbilityTables.chainPage[k] = static_cast<uint8_t>(22 + k);
            g_AbilityTables.defensePage[k] = static_cast<uint8_t>(40 + k);
        }
        for (int32_t g = 0; g < 4; ++g) {
            g_ActionGroupLists[g] = kSpells[g];
            g_ActionGroupCounts[g] = 2;
        }
        for (int32_t a = 184; a <= 223; ++a) g_ActionTable.records[a].flags = 6;
    }
    // Gives the actions with the known bit in rising order, which is why the expected lists are
    // sorted before they are compared.
    static std::vector<int32_t> Known() {
        std::vector<int32_t> known;
        for (int32_t a = 0; a < 256; ++a)
            if ((g_ActionTable.records[a].knownFlags & kActionKnownBit) != 0) known.push_back(a);
        return known;
    }
    static constexpr uint8_t kSpells[4][2] = {{90, 91}, {106, 100}, {110, 101}, {120, 102}};
};

TEST_F(EncounterProfileTest, EachProfileLearnsItsActions) {
    std::vector<int32_t> first3{22, 23, 24, 40, 41, 42};
    std::vector<int32_t> profile2 = first3;
    // Profile 2 takes the first three actions of both pages, the first spell of each group, and
    // 220, its weapon action when no weapon is equipped.
    profile2.insert(profile2.end(), {90, 106, 110, 120, 220});
    // More than the eight listed spells: 106 and 110 each bring the three actions after them,
    // 107..109 and 111..113, which makes 14.
    std::vector<int32_t> profile5{90, 91, 100, 101, 102, 106, 107, 108, 109, 110, 111, 112, 113, 120};
    std::vector<int32_t> profile6;
    for (int32_t k = 0; k < 14; ++k) profile6.push_back(22 + k);
    for (int32_t k = 0; k < 14; ++k) profile6.push_back(40 + k);
    std::vector<int32_t> profile7;
    for (int32_t a = 184; a <= 223; ++a) profile7.push_back(a);
    struct Case {
        uint32_t profile;
        std::vector<int32_t> known;
    } cases[] = {{2, profile2}, {5, profile5}, {6, profile6}, {7, profile7}, {1, {}}};
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(ApplyEncounterProfile(c.profile)) << c.profile;
        std::vector<int32_t> expected = c.known;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Known(), expected) << EncounterProfileName(c.profile);
        // Both bits, 0x100 and 0x20, must be set, including for profile 1, which learns nothing.
        EXPECT_EQ(g_OptionSettings.menuFlags & 0x120, 0x120) << c.profile;
    }
    SetUp();
    ASSERT_TRUE(ApplyEncounterProfile(6));
    // Profile 6 learns 14 actions of each kind but binds only the first three, 22, 23 and 24, so
    // binding 3 stays 0.
    EXPECT_EQ(g_OptionSettings.chainBindings[2], 24);
    EXPECT_EQ(g_OptionSettings.defenseBindings[0], 40);
    EXPECT_EQ(g_OptionSettings.chainBindings[3], 0) << "three slots assigned";

    // An equipped weapon's blade family picks the weapon-category action instead of 220.
    SetUp();
    g_Inventory.weapons[2].equipped = 1;
    // Slot numbers count from 1, so blade slot 4 is blades[3]. Its category 3 gives action 192;
    // category 10 is refused below.
    g_Inventory.weapons[2].bladeSlot = 4;
    g_Inventory.blades[3].category = 3;
    ASSERT_TRUE(ApplyEncounterProfile(2));
    EXPECT_EQ(IsActionKnown(192), 1);
    EXPECT_EQ(IsActionKnown(220), 0);
    g_Inventory.blades[3].category = 10;
    EXPECT_EQ(ApplyEncounterProfile(2).ErrorText(), "encounter profile has an invalid weapon family");

    // Item list B fills stacks 1..58 in order; an order entry e names stack misc[e - 1].
    SetUp();
    // A stack left from before, which the profile must clear. List entry 1 is 0, so nothing may
    // fill it again.
    g_Inventory.misc[1] = {7, 1, 2};
    g_EncounterItemListB[0] = 111;
    g_EncounterItemListB[57] = 333;
    ASSERT_TRUE(ApplyEncounterProfile(4));
    EXPECT_EQ(g_Inventory.misc[1].definition, 0) << "cleared first; an id of 0 fills nothing";
    EXPECT_EQ(g_InventoryOrder.misc[0], 1);
    // The order list has no gaps: list entry 57 fills stack misc[57], whose number is 58, and that
    // number comes second in the order. The 0 after it marks an unused entry.
    EXPECT_EQ(g_InventoryOrder.misc[1], 58);
    EXPECT_EQ(g_InventoryOrder.misc[2], 0);
    for (uint8_t e : {g_InventoryOrder.misc[0], g_InventoryOrder.misc[1]}) {
        EXPECT_EQ(g_Inventory.misc[e - 1u].count, 10);
        EXPECT_EQ(g_Inventory.misc[e - 1u].index, e);
    }
    EXPECT_EQ(g_Inventory.misc[0].definition, 111);
    EXPECT_EQ(g_Inventory.misc[57].definition, 333);
    EXPECT_EQ(GetScriptFlag(kFlagMenuProgress), 3) << "main-menu rows 6 and 9 open";
    g_EncounterItemListB[0] = g_EncounterItemListB[57] = 0;

    struct Refusal {
        uint32_t profile;
        std::function<void()> breakIt;
        const char* error;
    } refusals[] = {
        {8, [] {}, "invalid encounter Tavrek profile"},
        {7, [] { g_ActionTable.records[200].flags = 4; }, "encounter profile requires valid Break Art definitions"},
        {6, [] { g_AbilityTables.defensePage[13] = 54; }, "encounter profile ability table is unavailable"},
        {5, [] { g_ActionGroupLists[3] = nullptr; }, "encounter profile spell table is unavailable"},
        {2, [] { g_ActionGroupCounts[1] = 0; }, "encounter profile spell table is unavailable"},
        {5, [] { g_ActionGroupCounts[0] = 3; }, "encounter profile references an invalid action"},
    };
    // Static because the action tables keep the pointer after the loop and the test have ended.
    static const uint8_t kWithZero[3] = {90, 91, 0};
    for (const Refusal& r : refusals) {
        SetUp();
        // Harmless while the group count is 2, since only 90 and 91 are read. The last row raises
        // the count to 3, which brings in the 0. Both changes must follow SetUp, which would
        // overwrite them.
        g_ActionGroupLists[0] = kWithZero;
        r.breakIt();
        EXPECT_EQ(ApplyEncounterProfile(r.profile).ErrorText(), r.error) << r.profile;
    }
}

// Uses the session fixture for its catalogue, where the sword's blade and grip are found; no host
// is created and the set-up function is called directly.
TEST_F(CombatLabSessionTest, LabWeaponsReplaceTheNewGameWeaponOrUnequipIt) {
    for (WeaponEntry& w : g_Inventory.weapons) w.equipped = 1;
    for (ShieldEntry& s : g_Inventory.shields) s.equipped = 1;
    // Weapon 10 is bare hands: it unequips the weapons and needs no particular stock weapon, so it
    // works here with several marked as equipped.
    ASSERT_TRUE(SetupEncounterWeapon(10));
    for (const WeaponEntry& w : g_Inventory.weapons) EXPECT_EQ(w.equipped, 0);
    EXPECT_EQ(g_Inventory.shields[0].equipped, 1) << "bare hands keep the shield";
    EXPECT_EQ(SetupEncounterWeapon(11).ErrorText(), "invalid encounter Tavrek weapon");
    // Choice 0 succeeds with no weapon equipped, while 2 needs exactly one equipped weapon whose
    // parts it can replace.
    EXPECT_TRUE(SetupEncounterWeapon(0));
    EXPECT_EQ(SetupEncounterWeapon(2).ErrorText(), "weapon setup requires one New Game equipped weapon");
    WeaponEntry& stock = g_Inventory.weapons[1];
    stock = {.index = 2, .bladeSlot = 3, .gripSlot = 5, .equipped = 1};
    // A gem in one slot is enough for a refusal. Once it is removed, the same weapon is accepted.
    stock.gemSlots[2] = 1;
    EXPECT_EQ(SetupEncounterWeapon(2).ErrorText(), "weapon setup requires valid gem-free stock parts");
    stock.gemSlots[2] = 0;
    ASSERT_TRUE(SetupEncounterWeapon(2));
    // Slots count from 1: blade slot 3 is blades[2] and grip slot 5 is grips[4]. The parts are
    // rewritten where they lie, so the weapon's own slot numbers stay valid.
    EXPECT_EQ(g_Inventory.blades[2].definition, 15) << "the sword's blade in the stock weapon's blade slot";
    EXPECT_EQ(g_Inventory.blades[2].category, 2);
    EXPECT_EQ(g_Inventory.grips[4].definition, 96);
    EXPECT_EQ(g_Inventory.shields[0].equipped, 1) << "a one-handed weapon keeps the shield";
}

}  // namespace
}  // namespace OV::Game
