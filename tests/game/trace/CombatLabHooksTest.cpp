// The combat lab's room and frame hooks: what a room load and a field frame do
// without a lab session and inside one, and the door test.

#include "game/trace/CombatLabHooks.h"

#include "content/ContentStore.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/field/RoomExits.h"
#include "game/field/ScreenTransition.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "game/session/RoomEntry.h"
#include "game/trace/CombatLabRecords.h"
#include "render/RenderState.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Game {
namespace {

// Byte 20 carries the marker that PlacementMarkers reads back, which shows whose placements a room
// load installed.
std::array<uint8_t, 40> OwnPlacement(uint8_t marker) {
    std::array<uint8_t, 40> p{};
    p[0] = 1;  // a model actor
    p[8] = 255;
    p[20] = marker;
    return p;
}

// Room 0: two placements of its own, a trigger program and two doors (to room 1
// behind flag 40 at 2, to zone 2 with no condition). Room 1: one placement.
std::string LabRoom(int room) {
    OV::Test::RoomFileSpec spec;
    // The explicit length keeps the zero bytes; without it the string would end after the first
    // byte.
    spec.sections[1] = std::string("\x04\x00\x04\x00\x00\x00\x00\x00", 8);
    spec.sections[10] = std::string(88, '\0');
    if (room == 0) {
        // The position in this array is the door index the door checks take, so index 0 depends on
        // flag 40 and index 1 is open.
        const TransitionRecord doors[2] = {{.zone = 1, .room = 1, .threshold = 2, .flagWord = 40},
                                           {.zone = 2, .room = 0, .threshold = 0, .flagWord = 0}};
        spec.sections[3].assign(reinterpret_cast<const char*>(doors), sizeof doors);
        spec.placements = {OwnPlacement(1), OwnPlacement(2)};
        // 4 + 28 + 8 = 40 bytes. The tests tell this program from the lab's empty one by its size,
        // 40 against 32.
        spec.triggers = std::string("\x20\x00\xFF\xFF", 4) + std::string(28, '\xFF') + std::string(8, '\0');
        spec.thirdEvents = std::string("\x04\x00\x00\x00", 4) + std::string(8, '\0');  // room-local event 0
    } else {
        spec.placements = {OwnPlacement(3)};
    }
    return OV::Test::BuildRoomFile(spec);
}

class CombatLabHooksTest : public ::testing::Test {
protected:
    // Also called by hand from a test that runs several cases, so it begins by resetting the game
    // and render state. The zone file table is built last because it needs the loaded store.
    void SetUp() override {
        ResetAllGameState();
        Render::ResetRenderState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        OV::Test::RoomDataFolder data;
        data.AddZone(1, {}, {LabRoom(0), LabRoom(1)});
        data.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        BuildZoneFileTable();
    }
    void TearDown() override {
        ResetAllGameState();
        Render::ResetRenderState();
    }
    void Enter(int room) {
        // The first Enter of a test has no room to leave; later ones must leave the loaded room
        // before the next is entered.
        if (GetCurrentRoomId() >= 0 && g_RoomSections.loaded != 0) LeaveRoom();
        g_RoomDestination = {1, static_cast<uint8_t>(room), 0, 0, 0, 0};
        EnterZone(1);
        EnterRoom(room);
    }
    // A lab session in zone 1 room 0 with two encoded placements.
    void StageLab(uint32_t policy) {
        // Fills the session records directly, without staging through SpawnEncounter. It has to
        // run before Enter, because the room load is what picks the placements and the trigger
        // program.
        g_CombatLab.active = true;
        g_StagedEncounter.zone = 1;
        g_StagedEncounter.room = 0;
        g_StagedEncounter.roomPolicy = policy;
        // Only the number of entries matters here: two entries make the room load install two
        // records, whose bytes come from the lab placement buffer.
        g_StagedEncounter.placements = {{}, {}};
        g_LabPlacementBuffer[0].bytes[20] = 0x71;
        g_LabPlacementBuffer[1].bytes[20] = 0x72;
    }
    // The field ready for a door: free movement, no event, no transition, the player's model.
    void IdleField() {
        g_InGameMode = kModeFreeMovement;
        g_EventInterpreter.runState = kEventIdle;
        g_ScreenTransition.state = kTransitionNone;
        g_ActorModelTable[0] = &model_;
        // Marks the field frame as active for this room, without which a door check answers Retry.
        // The same call takes a queued door or starts a staged event, so set those up before
        // calling IdleField.
        CombatLabFieldFrame();
    }
    std::vector<uint8_t> PlacementMarkers() const {
        std::vector<uint8_t> m;
        for (uint32_t i = 0; i < g_RoomPlacements.count; ++i) m.push_back(g_RoomPlacements.records[i].bytes[20]);
        return m;
    }

    OV::Test::TempDir dir_;
    Content::ScopedContentStore scope_;
    ActorModel model_{};
};

TEST_F(CombatLabHooksTest, WithoutALabTheRoomKeepsItsOwnDataAndScripts) {
    // Without a session the call must leave both the pointer and the size as they were.
    const uint8_t placements[40] = {1, 2, 3};
    const uint8_t* table = placements;
    uint32_t size = sizeof(placements);
    ApplyCombatLabPlacements(&table, &size);
    EXPECT_EQ(table, placements);
    EXPECT_EQ(size, sizeof(placements));
    EXPECT_EQ(CombatLabKeepsRoomScripts(), 1);

    // Set before the entry so that the 0 read afterwards shows the entry cleared it; 40 lies
    // within 32..63.
    SetScriptFlag(40, 1);
    CombatLabFieldFrame();
    ASSERT_TRUE(FieldFrameActive());
    Enter(0);
    EXPECT_FALSE(FieldFrameActive()) << "cleared by the room load, before the first frame";
    EXPECT_EQ(PlacementMarkers(), (std::vector<uint8_t>{1, 2}));
    ASSERT_NE(g_RoomTriggers.program, nullptr);
    EXPECT_EQ(g_RoomTriggers.programSize, 40u) << "the room's own trigger program";
    EXPECT_EQ(GetScriptFlag(40), 0) << "a room entry without kept flags clears 32..63";
    CombatLabFieldFrame();
    EXPECT_TRUE(FieldFrameActive());
    EXPECT_EQ(CheckDoorRequest(0).message, "original-room session required");
}

TEST_F(CombatLabHooksTest, AnIsolatedLabRoomGetsTheLabPlacementsAndNoScriptsOtherRoomsTheirOwn) {
    StageLab(kRoomPolicyIsolated);
    OV::Test::LogCapture log(Core::LogLevel::Debug, "*");
    Enter(0);
    EXPECT_EQ(PlacementMarkers(), (std::vector<uint8_t>{0x71, 0x72}));
    EXPECT_TRUE(log.Has("installing 2 room placements"));
    ASSERT_NE(g_RoomTriggers.program, nullptr);
    // The isolated room gets 32 bytes of 0xFF instead of its own 40-byte program, and no
    // room-local event table, so none of its own scripts can start.
    EXPECT_EQ(g_RoomTriggers.programSize, 32u);
    for (uint32_t i = 0; i < 32; ++i) ASSERT_EQ(g_RoomTriggers.program[i], 0xFF) << i;
    EXPECT_EQ(g_RoomTriggers.roomLocalTable, nullptr);

    // The room set-up from a file already read takes them too.
    const std::string file = LabRoom(0);
    ASSERT_TRUE(SetUpRoomFromFile({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, "lab room"));
    EXPECT_EQ(PlacementMarkers(), (std::vector<uint8_t>{0x71, 0x72}));

    // The staged encounter names room 0 only, so room 1 of the same zone keeps its single
    // placement, marker 3.
    Enter(1);
    EXPECT_EQ(PlacementMarkers(), (std::vector<uint8_t>{3}));
    EXPECT_TRUE(log.Has("using original placements zone=1 room=1"));

    // Once the external event has started, its rooms play as the disc has them.
    g_StagedEncounter.hasExternalEvent = true;
    // The session and its isolated policy are still in force; the started external event alone
    // switches room 0 back to its own placements and triggers.
    g_CombatLab.externalEventStarted = true;
    Enter(0);
    EXPECT_EQ(PlacementMarkers(), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(g_RoomTriggers.programSize, 40u);
}

TEST_F(CombatLabHooksTest, DoorChecksFollowTheRoomsFlagRules) {
    StageLab(kRoomPolicyProduction);
    Enter(0);
    EXPECT_EQ(CheckDoorRequest(0).status, DoorCheckStatus::Retry) << "no field frame of this room yet";
    IdleField();
    // Door 0 wants flag 40 at 2, so 1 is refused; door 1 has no condition and passes with the flag
    // at 0. Index 2 equals the number of doors and is the first invalid one. 0xFFFFFFFF would be
    // -1 if the index were compared as signed, so it checks the upper bound.
    struct Case {
        uint32_t index;
        int32_t flag40;
        DoorCheckStatus status;
        const char* message;
    } cases[] = {
        {0, 2, DoorCheckStatus::Ready, ""},
        {0, 1, DoorCheckStatus::FlagUnmet, "flag 40 is 1 but requires 2"},
        {1, 0, DoorCheckStatus::Ready, ""},
        {2, 0, DoorCheckStatus::Invalid, "door index/storage does not match inventory"},
        {0xFFFFFFFFu, 0, DoorCheckStatus::Invalid, "door index/storage does not match inventory"},
    };
    for (const Case& c : cases) {
        SetScriptFlag(40, c.flag40);
        const DoorCheckResult r = CheckDoorRequest(c.index);
        EXPECT_EQ(r.status, c.status) << c.index;
        EXPECT_EQ(r.message, c.message) << c.index;
    }
    g_InGameMode = kModeEvent;
    EXPECT_EQ(CheckDoorRequest(1).message, "source event/transition still active");
    g_InGameMode = kModeFreeMovement;
    // Door 1 was Ready under the production policy with the same room and field; changing the
    // policy alone makes it Invalid.
    g_StagedEncounter.roomPolicy = kRoomPolicyIsolated;
    EXPECT_EQ(CheckDoorRequest(1).status, DoorCheckStatus::Invalid);
}

TEST_F(CombatLabHooksTest, AQueuedDoorIsTakenOnTheNextFrameOrDroppedWhenTheRoomChanged) {
    StageLab(kRoomPolicyProduction);
    Enter(0);
    IdleField();
    OV::Test::LogCapture log(Core::LogLevel::Debug, "*");
    ASSERT_EQ(QueueDoorTest(1).status, DoorCheckStatus::Ready);
    const DoorCheckResult second = QueueDoorTest(1);
    EXPECT_EQ(second.status, DoorCheckStatus::Retry);
    EXPECT_EQ(second.message, "door request already pending");
    // The frame takes the queued door: it clears the pending index to -1 and starts the
    // transition. Door 1 leads from zone 1 to zone 2, hence the zone change rather than a room
    // change.
    CombatLabFieldFrame();
    EXPECT_EQ(g_CombatLab.pendingDoorTest, -1);
    EXPECT_TRUE(log.Has(Core::LogLevel::Info, "begin source=1/0 door=1 destination=2/0"));
    EXPECT_EQ(g_ScreenTransition.state, kTransitionZoneChange) << "another zone";
    EXPECT_EQ(g_RoomDestination.zone, 2);

    // Ends the transition by hand. The data folder has no zone 2, and the current room is still
    // 1/0, so the same door can be queued again.
    g_ScreenTransition.state = kTransitionNone;
    ASSERT_EQ(QueueDoorTest(1).status, DoorCheckStatus::Ready);
    // The queue remembers the room it was made in, 1/0. Entering 1/1 before the next frame makes
    // them differ, so the door is dropped with an error instead of being taken from the wrong
    // room.
    Enter(1);
    CombatLabFieldFrame();
    EXPECT_EQ(g_CombatLab.pendingDoorTest, -1);
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "source changed before queued door 1 executed"));
}

TEST_F(CombatLabHooksTest, TheStagedEventStartsOnceInAnIdleField) {
    struct Case {
        const char* name;
        bool external;
        uint16_t source;
        int16_t number;
        const char* log;
    } cases[] = {
        {"external", true, kEventSourceDisc, 12,
         "Starting external event 12 in zone 1 room 0; component fixture, not story progression"},
        {"room-local", false, kEventSourceRoomLocal, 0,
         "Starting room-local event 0 in zone 1 room 0; trigger conditions not evaluated"},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh session, because the event starts once per encounter. The
        // fixture's own SetUp and TearDown run around the loop as well, so both must stand being
        // repeated.
        SetUp();
        StageLab(c.external ? kRoomPolicyIsolated : kRoomPolicyProduction);
        g_StagedEncounter.placements.clear();
        g_StagedEncounter.hasExternalEvent = c.external;
        // Set in both cases; the two flags decide which event starts, so the room-local case must
        // still request event 0 and not 12.
        g_StagedEncounter.externalEvent = 12;
        g_StagedEncounter.hasRoomLocalEvent = !c.external;
        Enter(0);
        OV::Test::LogCapture log(Core::LogLevel::Info, "*");
        // An event mode holds the start back without using it up: the idle frame that follows
        // still requests the event.
        g_InGameMode = kModeEvent;
        CombatLabFieldFrame();
        EXPECT_EQ(g_EventInterpreter.runState, kEventIdle) << c.name << ": not while an event mode runs";
        IdleField();
        EXPECT_EQ(g_EventInterpreter.runState, kEventRequested) << c.name;
        EXPECT_EQ(g_EventInterpreter.source, c.source) << c.name;
        EXPECT_EQ(g_EventInterpreter.eventNumber, c.number) << c.name;
        EXPECT_TRUE(log.Has(Core::LogLevel::Info, c.log)) << c.name;
        // Puts the interpreter and the mode back as if the event had ended. The field is idle
        // again, so only the session's own record of the start prevents a second request.
        g_EventInterpreter.runState = kEventIdle;
        g_InGameMode = kModeFreeMovement;
        CombatLabFieldFrame();
        EXPECT_EQ(g_EventInterpreter.runState, kEventIdle) << c.name << ": once per encounter";
        TearDown();
    }
}

}  // namespace
}  // namespace OV::Game
