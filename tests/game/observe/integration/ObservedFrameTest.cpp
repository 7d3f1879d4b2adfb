// Observations through the real frame: the host's frame loop with a gameplay trace
// runs the game fiber, the session flow and the in-game loop in a synthetic zone
// and records one "frame" per tick.

#include "content/ContentStore.h"
#include "core/host/FrameLoop.h"
#include "core/host/GameHost.h"
#include "core/host/PadButtons.h"
#include "game/base/InGameState.h"
#include "game/base/TestSeams.h"
#include "game/field/ScreenTransition.h"
#include "game/menu/MenuDrive.h"
#include "game/screens/TitleScreen.h"
#include "game/session/GameServices.h"
#include "game/session/SessionFlow.h"
#include "game/trace/CombatLabHooks.h"
#include "game/trace/GameplayTrace.h"
#include "game/trace/TraceTestSupport.h"
#include "render/RenderState.h"
#include "support/ProgramFiles.h"
#include "support/HostTestSupport.h"
#include "support/ObservationFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace OV::Game {
namespace {

using nlohmann::json;

// Builds the one room of the synthetic zone. Its 4 by 4 grid gives the navigation grid a width of
// 8, two samples to a tile, and the single event record in section 8 is the one floor trigger
// expected in the final frame.
std::string ObservedRoom() {
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildFlatCollisionGrid(4, 4, 100, 10);
    spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(16, 0));
    spec.sections[8] = OV::Test::TileEventBytes(1, 2, 3, 0, 0);
    spec.sections[10] = std::string(88, '\0');
    return OV::Test::BuildRoomFile(spec);
}

class ObservedFrameScenario : public OV::Test::TraceTest {
protected:
    // Prepares a run without a window, real time or a real disc. The order matters: the data
    // folder is written in full before the content store loads it, and the host services are
    // replaced after the defaults are taken.
    void SetUp() override {
        OV::Test::TraceTest::SetUp();
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
        // Stands in for the title menu: it applies start kind 0 and answers at once, so the
        // session gets past the title without input.
        g_TestSeams.titleMenu = [] { ApplyStartKind(0); return uint32_t{0}; };
        Render::ResetRenderState();
        OV::Test::RoomDataFolder data;
        OV::Test::AddProgramFiles(data, dir_.Path());
        // The main menu's module, read when the menu opens.
        const uint32_t menuModule = kMenuModuleTable[0];
        // The low byte of the table word is a size in blocks of 2048 bytes and the rest is the
        // position. A word of 0x12303 would give position 0x123 and 3 * 2048 = 6144 bytes.
        data.otherRows += fmt::format("{}\t{}\traw\tMENU0.PRG\n", menuModule >> 8, (menuModule & 0xFF) * 2048);
        // The file is exactly as long as its row says; its contents are zeros.
        OV::Test::WriteFile(dir_ / "disc" / "MENU0.PRG", std::string((menuModule & 0xFF) * 2048, '\0'));
        data.AddZone(1, {}, {ObservedRoom()});
        data.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        game_ = InstallGameCore();
        game_.initModuleData = [] { return OV::Core::Status{}; };
        services_ = Core::DefaultHostServices();
        // Time is read and waited for through the same clock object, so the loop's pacing depends
        // on the test and not on the machine.
        services_.now = [this] { return clock_.Read(); };
        services_.sleepUntil = [this](double until) { clock_.SleepUntil(until); };
        // Returning true keeps the loop going, which leaves the tick limit as the way these runs
        // end.
        services_.pumpEvents = [](const Core::EventHandler&) { return true; };
        services_.composeDisplayImage = [](Core::HostImage&) { return false; };
        services_.presentImage = [](const Core::HostImage&, float) {};
        services_.presentBlank = [](const float*) {};
        services_.traceFrameBegin = [](uint64_t) {};
    }
    // Game and host globals are reset before the base class cleans up, so nothing from this run
    // reaches the next test.
    void TearDown() override {
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
        Render::ResetRenderState();
        OV::Test::TraceTest::TearDown();
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the content
    // store scope that was loaded from it.
    OV::Test::TempDir dir_;
    Content::ScopedContentStore scope_;
    Core::GameInterface game_;
    Core::HostServices services_;
    OV::Test::SteppingClock clock_;
};

TEST_F(ObservedFrameScenario, EveryTickWritesOneFrameRecord) {
    constexpr uint64_t kTicks = 240;
    std::filesystem::path mainFile, scriptFile;
    {
        GameplayTrace trace(Parent(), "host", {}, true, true);
        mainFile = trace.Folder() / "events.jsonl";
        // From here on the trace has a second stream. It is opened before the first tick so that
        // both files cover the same ticks.
        scriptFile = trace.BeginScriptTrace(7, 0) / "events.jsonl";
        Core::GameHost host;
        Core::CreateGameHost(host, {.game = game_});
        Core::HostInput input;
        Core::PrepareHostInput(input, OV::Test::QuietDevices(), false);
        Core::RunSettings settings;
        settings.tickLimit = kTicks;
        clock_.step = 0.1;
        Core::FrameLoopState loop;
        // The loop keeps just a pointer, so the trace has to outlive the run; the host is
        // destroyed before the trace closes at the end of the block.
        loop.gameplayTrace = &trace;
        Core::RunFrameLoop(settings, host, input, nullptr, services_, loop);
        Core::DestroyGameHost(host);
        EXPECT_FALSE(trace.Failed());
    }
    std::vector<json> frames, copies;
    for (json& r : OV::Test::ReadRecords(mainFile))
        if (r["category"] == "frame") frames.push_back(std::move(r));
    for (json& r : OV::Test::ReadRecords(scriptFile))
        if (r["category"] == "frame") copies.push_back(std::move(r));
    // Both counts are fatal checks because the loop below indexes the two lists in parallel.
    ASSERT_EQ(frames.size(), kTicks);
    ASSERT_EQ(copies.size(), kTicks);
    bool ready = false;
    for (uint64_t i = 0; i < kTicks; ++i) {
        const json& f = frames[i];
        // Ticks count from 1 while the list counts from 0.
        EXPECT_EQ(f["tick"], i + 1);
        EXPECT_EQ(f["data"]["player_schema"], 2);
        EXPECT_EQ(f["data"]["scene"]["available"], f["data"]["ready"]);
        // The copy in the script stream names the main record by its sequence number and leaves
        // out the player data, so the full data is stored once.
        EXPECT_EQ(copies[i]["shared_record_sequence"], f["sequence"]);
        EXPECT_FALSE(copies[i]["data"].contains("player_schema"));
        // Once the field frame is up the game stays observable in this room.
        if (ready) {
            EXPECT_EQ(f["data"]["ready"], true) << i;
        }
        // Once set, ready stays set, so a single later frame that lost the field would fail the
        // check above.
        ready = ready || f["data"]["ready"].get<bool>();
    }
    // The run has to start unready and become ready. Without these two checks a run that was ready
    // throughout, or never, would pass the loop.
    EXPECT_FALSE(frames[0]["data"]["ready"].get<bool>());
    ASSERT_TRUE(ready);
    const json& last = frames.back()["data"];
    EXPECT_EQ(last["zone"], 1);
    EXPECT_EQ(last["floor_triggers"].size(), 1u);
    // Navigation takes the player's model radius; this disc has no model file for the
    // player the in-game start builds.
    EXPECT_EQ(last["navigation"]["width"], Game::g_ActorModelTable[0] == nullptr ? 0 : 8);
    EXPECT_TRUE(last["scene"].contains("event"));
}

// Triangle, pressed for two ticks once the player walks freely with the room shown,
// opens the main menu: the following records show it up with its rows and the
// highlighted one.
TEST_F(ObservedFrameScenario, TriangleOpensTheMainMenuInTheRecords) {
    constexpr uint64_t kTicks = 200;
    std::filesystem::path mainFile;
    {
        GameplayTrace trace(Parent(), "host", {}, true, false);
        mainFile = trace.Folder() / "events.jsonl";
        Core::GameHost host;
        Core::CreateGameHost(host, {.game = game_});
        Core::InputDevices devices = OV::Test::QuietDevices();
        // -1 means not pressed yet, a positive value is the number of reads still to answer with
        // the button, and 0 means the press is over.
        int32_t held = -1;
        devices.keyboardButtons = [&held] {
            if (held < 0 && FieldFrameActive() && g_InGameMode == 1 && g_ScreenTransition.state == kTransitionNone)
                held = 2;
            // Goes 2, 1, 0: two reads return Triangle and later ones return nothing. The first
            // comparison stops the countdown at 0, since a negative value would arm the press
            // again and could close the menu.
            return held > 0 && held-- > 0 ? Core::PadButton::Triangle : uint32_t{0};
        };
        Core::HostInput input;
        Core::PrepareHostInput(input, devices, true);
        Core::RunSettings settings;
        settings.tickLimit = kTicks;
        clock_.step = 0.1;
        Core::FrameLoopState loop;
        loop.gameplayTrace = &trace;
        // The devices hold a reference to held, which is why the run and the counter share this
        // block.
        Core::RunFrameLoop(settings, host, input, nullptr, services_, loop);
        Core::DestroyGameHost(host);
        EXPECT_FALSE(trace.Failed());
    }
    std::vector<json> menus;
    for (json& r : OV::Test::ReadRecords(mainFile))
        if (r["category"] == "frame" && r["data"].contains("menu")) menus.push_back(r["data"]["menu"]);
    ASSERT_FALSE(menus.empty());
    // The first record is from before the press, so a menu that was reported open all along would
    // fail here.
    EXPECT_EQ(menus.front()["available"], false);
    const auto open = std::find_if(menus.begin(), menus.end(), [](const json& m) { return m["available"] == true; });
    ASSERT_NE(open, menus.end()) << "the menu never opened";
    // The last record is used because the button is pressed once and the menu should still be up
    // when the ticks run out.
    const json& m = menus.back();
    EXPECT_EQ(m["available"], true);
    EXPECT_EQ(m["selected_menu"], 0);
    ASSERT_FALSE(m["rows"].empty());
    int32_t highlighted = -1;
    for (const json& row : m["rows"]) {
        EXPECT_LT(row["index"].get<int>(), 10);
        if (row["selected"] == true) highlighted = row["index"];
    }
    // Rules out agreement by absence: with no row marked, both values could be -1 and the next
    // check would still pass.
    EXPECT_GE(highlighted, 0);
    EXPECT_EQ(m["selected_row"], highlighted);
}

}  // namespace
}  // namespace OV::Game
