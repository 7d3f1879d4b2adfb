// The save road at a save point: the live game captured by a save request into slot 4,
// the file valid and summarised with the room's name, the counters raised.
#include "content/ContentSeams.h"
#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/base/SessionRequest.h"
#include "game/base/GameHeap.h"
#include "game/base/OptionSettings.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/SaveBlock.h"
#include "game/base/TestSeams.h"
#include "game/combat/Inventory.h"
#include "game/field/Mechanisms.h"
#include "game/save/NativeSaves.h"
#include "game/save/Resume.h"
#include "game/save/ResumeStaging.h"
#include "game/save/SaveController.h"
#include "game/save/SaveScreenResources.h"
#include "game/save/SaveStateBody.h"
#include "game/screens/TitleScreen.h"
#include "game/session/GameServices.h"
#include "game/session/RoomEntry.h"
#include "game/session/SessionFlow.h"
#include "support/HostTestSupport.h"
#include "support/RoomSectionBuilder.h"
#include "support/SaveStateBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace OV::Game::Save {
namespace {

namespace Fixture = OV::Test::SaveFixture;
// Has to agree with the area map's name, SCEN005.ARM, and with the scene in the body the live game
// is built from.
constexpr uint16_t kScene = 5;

class SaveRoadTest : public ::testing::Test {
protected:
    // Builds the game from the disc up: content files are written before the store loads them, and
    // the live game and its room sections come last. The content rows must be complete before
    // data.Write.
    void SetUp() override {
        ResetAllGameState();
        OV::Test::RoomDataFolder data;
        // The session programs, for the restarted session's loads.
        for (const ProgramFileRequest& request : {kTitleProgram, kInGameProgramFirst, kInGameProgramSecond}) {
            const std::string name = fmt::format("P{}.PRG", request.sector);
            data.otherRows += fmt::format("{}\t{}\traw\t{}\n", request.sector, request.bytes, name);
            // Each program file is exactly as long as its request and its row say; the bytes
            // themselves are filler.
            OV::Test::WriteFile(content_ / "disc" / name, std::string(request.bytes, 'p'));
        }
        Fixture::WriteSaveContent(data, {0x2A, 0x31}, kScene);
        data.Add("SMALL/SCEN005.ARM", OV::Test::BuildAreaMapFile({{Fixture::kSavedZone, 0, {22, 14, 10, 13, 231}}}));
        data.Write(content_.Path());
        ASSERT_TRUE(Content::LoadContentStore(content_.Path()));
        std::copy(Fixture::kItemBounds.begin(), Fixture::kItemBounds.end(), g_ItemIdBounds);
        SetNativeSaveDirectory(saves_.Path());
        SaveStateBody body = Fixture::ValidBody();
        body.location.scene = kScene;
        live_ = std::make_unique<Fixture::LiveGame>(body);
        // The save point under the player (tile 1, 2 of the 4 x 3 room).
        grid_ = OV::Test::BuildFlatCollisionGrid(Fixture::kRoomWidth, Fixture::kRoomHeight, 0, 0);
        words_.assign(4 * Fixture::kRoomWidth * Fixture::kRoomHeight, '\0');
        // Tile (1, 2) in a room 4 wide is tile 1 + 2 * 4 = 9, so its four-byte word starts at 36
        // and this sets byte 38. In a little-endian word the low bit of byte 2 is bit 16.
        words_[4 * (1 + 2 * Fixture::kRoomWidth) + 2] = 1;  // bit 16 of the tile word
        trigger_.assign(12, '\0');
        TileEventRecord savePoint{1, 2, 0, kSavePointKind, {0, 0}, 3, 0};
        std::memcpy(trigger_.data(), &savePoint, sizeof savePoint);
        // Stores raw pointers into the strings, so grid_, words_ and trigger_ must not be resized
        // or reassigned while the sections are in use.
        auto section = [](int n, std::string& bytes) {
            g_RoomSections.sections[size_t(n)] = reinterpret_cast<uint8_t*>(bytes.data());
            g_RoomSections.lengths[size_t(n)] = uint32_t(bytes.size());
        };
        section(1, grid_);
        section(2, words_);
        section(8, trigger_);
    }
    void TearDown() override {
        live_.reset();
        ResetAllGameState();
    }
    // Slot 4 saved from the live game at the save point.
    void SaveIntoSlotFour() {
        g_LastSelectedSlot = 4;
        // The argument 1 opens the save flow and the 0 that Poll passes steps it. The steps then
        // go: the page comes up, Circle picks the slot, Down moves the confirm choice, Circle
        // confirms, an empty step lets the save run, and the last Circle acknowledges the result.
        PollNativeSave(1);
        Poll();
        Poll(kPadCircle);
        Poll(0, kPadDown);
        Poll(kPadCircle);
        Poll();
        ASSERT_EQ(g_NativeSlotCache.result, 1) << "the save failed";
        Poll(kPadCircle);
    }
    // Feeds one step of input and clears it again, so a button never carries over into the next
    // step. Buttons go in pressed and cursor moves in repeat.
    int32_t Poll(uint32_t pressed = 0, uint32_t repeat = 0) {
        g_Pads.pressed = pressed;
        g_Pads.repeat = repeat;
        const int32_t r = PollNativeSave(0);
        g_Pads.pressed = g_Pads.repeat = 0;
        return r;
    }
    Content::ScopedContentStore scope_;
    OV::Test::TempDir content_, saves_;
    std::unique_ptr<Fixture::LiveGame> live_;
    std::string grid_, words_, trigger_;
};

TEST_F(SaveRoadTest, TheLiveGameIsSavedIntoSlotFour) {
    // Checks the hand-built tile word and trigger first, since the rest of the test depends on the
    // player standing on a save point.
    ASSERT_EQ(GetSavePointStateAtPlayer(), 3);
    // Three different starting values, so that a mixed-up counter shows: 41 becomes 42, 2 becomes
    // 3 and 17 becomes 18.
    g_OptionSettings.cumulativeSaves = 41;
    g_OptionSettings.currentGameSaves = 2;
    g_OptionSettings.sourceSaveGeneration = 17;
    g_LastSelectedSlot = 4;
    PollNativeSave(1);
    Poll();
    ASSERT_EQ(g_NativeSlotCache.state, kSaveSelectingFile);
    // cursorRow is a row of the visible page and not a slot number, so the slot is looked up
    // through the page.
    ASSERT_EQ(g_NativeSlotCache.page[size_t(g_NativeSlotCache.cursorRow)].slot, 4);
    Poll(kPadCircle);
    Poll(0, kPadDown);
    Poll(kPadCircle);
    Poll();
    ASSERT_EQ(g_NativeSlotCache.state, kSaveShowingResult);
    ASSERT_EQ(g_NativeSlotCache.result, 1) << "the save failed";
    EXPECT_EQ(Poll(kPadCircle), 1);

    Core::Result<SlotLoadResult> slot = (*OpenNativeSaves())->LoadSlot(4);
    ASSERT_TRUE(slot.Ok()) << slot.ErrorText();
    ASSERT_EQ(slot->status, SlotStatus::Valid) << slot->text;
    const SaveState& saved = slot->record;
    // The file's own generation starts at 1 in a slot not used before, whatever
    // sourceSaveGeneration held.
    EXPECT_EQ(saved.generation, 1u);
    EXPECT_EQ(saved.body.settings.cumulativeSaves, 42);
    EXPECT_EQ(saved.body.settings.currentGameSaves, 3);
    EXPECT_EQ(saved.body.settings.sourceSaveGeneration, 18u);
    // The raised counter must reach the running game as well as the file.
    EXPECT_EQ(g_OptionSettings.cumulativeSaves, 42);
    EXPECT_EQ(saved.body.location.zone, Fixture::kSavedZone);
    EXPECT_EQ(saved.body.location.scene, kScene);
    EXPECT_EQ(saved.body.inventory.blades[0].definition, g_Inventory.blades[0].definition);
    EXPECT_EQ(g_NativeSlotCache.state, kSaveIdle);

    // The page read afresh shows the room's name from the area map.
    PollNativeSave(1);
    Poll();
    const SaveSummary& summary = g_NativeSlotCache.summaries[size_t(g_NativeSlotCache.cursorRow)];
    // The first and fifth of the bytes given to BuildAreaMapFile for this room, 22 and 231, so the
    // name is checked at both ends.
    EXPECT_EQ(summary.roomName[0], 22);
    EXPECT_EQ(summary.roomName[4], 231);
}

// The load half: slot 4 loaded on the game fiber, the battle session restarted through
// the host, and its room entry applying the resume in the saved room with the player's
// saved values before the room's events.
struct LoadRoad {
    // Counts entries into the in-game loop. The loop's code only records what it sees here, and
    // the test body checks it after the host is gone.
    int32_t runs = 0;
    int32_t loadResult = 0;
    int32_t stagedBeforeRestart = 0;
    int32_t stagedAtRoomEntry = 0;
    bool applied = false;
    uint16_t zone = 0, room = 0;
    int16_t hp = 0;
    int32_t x = 0;
    std::string error;
    // The one input among these fields: the test fills it in, and the second run builds its player
    // from it.
    SaveStateBody body{};
};
LoadRoad g_LoadRoad;

int32_t LoadPoll(uint32_t pressed = 0, uint32_t repeat = 0) {
    g_Pads.pressed = pressed;
    g_Pads.repeat = repeat;
    const int32_t r = PollNativeLoad(0);
    g_Pads.pressed = g_Pads.repeat = 0;
    return r;
}

// Takes the place of the in-game loop and does a different part on each entry. The first loads the
// slot and asks for a new battle session; the second enters the room and records the outcome. It
// has no return and ends by yielding at every VBlank, so the host's ticks keep coming back to the
// test.
void LoadRoadInGameLoop() {
    LoadRoad& road = g_LoadRoad;
    if (++road.runs == 1) {
        // Row 7's load: slot 4 picked and confirmed, then the battle session restarts.
        g_LastSelectedSlot = 4;
        PollNativeLoad(1);
        int32_t r = 0;
        // A press of 0 sends an Up repeat in its place. The second of these moves the confirm
        // choice, so that the Circle after it accepts. Once r is nonzero the flow has finished and
        // is not stepped again.
        for (uint32_t press : {0u, kPadCircle, 0u, kPadCircle, 0u}) {
            if (r == 0) r = LoadPoll(press, press == 0 ? kPadUp : 0);
            Core::WaitVBlank(0);
        }
        // Presses Circle until the flow reports an end, with a limit of ten so that a stuck load
        // shows as a result of 0.
        for (int32_t i = 0; i < 10 && r == 0; ++i) r = LoadPoll(kPadCircle);
        road.loadResult = r;
        // Read before the restart, so a load that staged nothing can be told from a restart that
        // lost the staged resume.
        road.stagedBeforeRestart = IsNativeResumeStaged();
        EnterBattleSession();
    }
    if (road.runs == 2) {
        // The battle session's room entry: the room of the save block, its player.
        road.stagedAtRoomEntry = IsNativeResumeStaged();
        BuildZoneFileTable();  // as the in-game loop's start does
        std::memcpy(&g_RoomDestination, &g_SaveBlockPlacement, sizeof g_RoomDestination);
        Fixture::LiveGame session(road.body, false);
        ApplyPlayerSavedStats(&session.player);
        // Drops the pointers to the fixture's hand-built sections, so the room entered below can't
        // lean on them.
        g_RoomSections = {};
        g_RoomScene.lastAreaCode = 0;
        EnterZone(g_RoomDestination.zone);
        EnterRoom(g_RoomDestination.room);
        // Applied means used up: after the room entry nothing may be pending or staged any more.
        road.applied = !IsResumePending() && IsNativeResumeStaged() == 0;
        road.error = GetLastResumeError();
        road.zone = g_RoomScene.currentZone;
        road.room = g_RoomScene.currentRoom;
        // Read while session is alive, since the player and its model belong to it and go at the
        // end of this block.
        road.hp = session.stats.hp;
        road.x = session.model->x;
    }
    for (;;) Core::WaitVBlank(0);
}

TEST_F(SaveRoadTest, TheLoadedSlotResumesInTheRestartedBattleSession) {
    SaveIntoSlotFour();
    // Read back before the host starts, to give the expected zone, room and hit points for the
    // checks at the end.
    Core::Result<SlotLoadResult> saved = (*OpenNativeSaves())->LoadSlot(4);
    ASSERT_TRUE(saved.Ok());
    g_LoadRoad = {};
    g_LoadRoad.body = Fixture::ValidBody();
    g_LoadRoad.body.location.scene = kScene;
    live_.reset();  // the restarted session makes its own player

    OV::Test::ResetHostGlobals();
    TestSeams& seams = g_TestSeams;
    seams.inGameLoop = LoadRoadInGameLoop;
    // A fixed answer from the title menu and an image call that does nothing take the run past the
    // title without pad input.
    seams.titleMenu = [] { return uint32_t{1}; };
    seams.centeredImage = [] {};
    Core::GameInterface game = InstallGameCore();
    game.entry = GameMain;
    game.initModuleData = [] { return OV::Core::Status{}; };
    Core::GameHost host;
    CreateGameHost(host, {.game = game});
    // The limit turns a restart that never comes into a failed check and not an endless loop.
    for (int tick = 0; tick < 4000 && g_LoadRoad.runs < 2; ++tick) GameHostTick(host, {}, true);
    // runs reaches 2 at the start of the second entry, before the results are recorded, so a few
    // more ticks let the room entry finish if it yields.
    for (int tick = 0; tick < 4; ++tick) GameHostTick(host, {}, true);
    // The host is torn down before the checks, because a failed ASSERT leaves the test at once.
    DestroyGameHost(host);
    OV::Test::ResetHostGlobals();

    const LoadRoad& road = g_LoadRoad;
    ASSERT_EQ(road.runs, 2) << "the battle session did not restart";
    EXPECT_EQ(road.loadResult, 1);
    EXPECT_EQ(road.stagedBeforeRestart, 1);
    EXPECT_EQ(road.stagedAtRoomEntry, 1) << "the restart dropped the staged resume";
    EXPECT_TRUE(road.applied) << road.error;
    EXPECT_EQ(road.error, "");
    EXPECT_EQ(road.zone, saved->record.body.location.zone);
    EXPECT_EQ(road.room, saved->record.body.location.room);
    EXPECT_EQ(road.hp, saved->record.body.tavrek.hp);
    EXPECT_EQ(road.x, 200);  // the saved placement
}

// The title's Continue over the real controller: the page comes up, slot 4 is picked and
// confirmed, its resume is staged, and the page's resources are given back.
int32_t AnswerEveryRead(int32_t, uint32_t byteCount, void* destination) {
    std::memset(destination, 0, byteCount);
    return 1;
}
// Chooses the input from the controller's present state and not from a fixed script, so it doesn't
// matter how many frames the page takes. In turn: Circle on the slot, Up while confirmChoice is 0,
// Circle once it isn't, and Circle on the result.
int32_t ContinuePads() {
    const NativeSlotCache& c = g_NativeSlotCache;
    g_Pads.pressed = g_Pads.repeat = 0;
    if (c.state == kSaveSelectingFile || c.state == kSaveShowingResult || (c.state == kSaveConfirming && c.confirmChoice != 0))
        g_Pads.pressed = kPadCircle;
    else if (c.state == kSaveConfirming)
        g_Pads.repeat = kPadUp;
    return 0;
}

TEST_F(SaveRoadTest, TitleContinueStagesTheSavedSlot) {
    SaveIntoSlotFour();
    live_.reset();
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    const Content::DiscSectorReader previous = std::exchange(Content::g_ContentSeams.discSectorReader, AnswerEveryRead);
    g_TitleServices.readPads = ContinuePads;
    EXPECT_EQ(RunTitleContinue(), 1);
    Content::g_ContentSeams.discSectorReader = previous;
    // Continue only stages the resume; applying it is left to a room entry, which this test
    // doesn't reach. That is why it is cancelled at the end.
    EXPECT_EQ(IsNativeResumeStaged(), 1);
    EXPECT_EQ(g_SaveScreenResources.buffer, nullptr);
    CancelStagedResume();
}

}  // namespace
}  // namespace OV::Game::Save
