/*
 * Checks the session observation: when it is available, and how event threads, messages, camera,
 * effects and models are reported. The tests enter play in a fixture world, set the globals and
 * call ObserveSession with a snapshot that is only marked active. Script pointers are expected as
 * game heap offsets, which keeps the output equal between runs. The event interpreter is global
 * and holds pointers into that heap, so the tests that fill it reset it at the end.
 */
#include "game/base/InGameState.h"
#include "game/base/RoomScene.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectManager.h"
#include "game/field/FieldCamera.h"
#include "game/observe/SessionObservation.h"
#include "game/screens/Ending.h"
#include "game/script/EventScript.h"
#include "game/script/FlowOpcodes.h"
#include "game/script/MessageOpcodes.h"
#include "support/ObservationFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace OV::Game::Observe {
namespace {

using nlohmann::json;
namespace fx = OV::Test;

ObservationSnapshot ActiveSnapshot() {
    ObservationSnapshot s;
    s.active = true;
    return s;
}

TEST(SessionObservation, EachUnavailableCauseLeavesOnlyTheThreeKeys) {
    // Each entry breaks one condition and leaves the others intact, so a failure points to a
    // single cause. They take the snapshot by reference because the last one changes the snapshot
    // and not a global.
    const std::function<void(ObservationSnapshot&)> causes[] = {
        [](ObservationSnapshot&) { ClearFieldFrameActive(); },
        [](ObservationSnapshot&) { g_InGameMode = 0; },
        [](ObservationSnapshot&) { g_Session.inGameSessionActive = false; },
        [](ObservationSnapshot& s) { s.active = false; },
    };
    for (const auto& cause : causes) {
        fx::ObservedWorld w;
        w.EnterPlay();
        g_EndingState.done = 1;
        g_EndingState.skipStarted = 0;
        ObservationSnapshot s = ActiveSnapshot();
        // Confirms that the session was available first; otherwise the check after the cause could
        // pass for another reason.
        EXPECT_TRUE(ObserveSession(s)["available"].get<bool>());
        cause(s);
        const json o = ObserveSession(s);
        EXPECT_EQ(o.size(), 3u);
        EXPECT_EQ(o["available"], false);
        // Compared with the live value because it differs by case: only the third cause ends the
        // session, and in the others in_game stays as it was.
        EXPECT_EQ(o["in_game"], g_Session.inGameSessionActive);
        EXPECT_EQ(o["ending"], (json{{"credits_finished", true},
                                     {"credits_skip_requested", false},
                                     {"results_frame", 0},
                                     {"results_leaving", false}}));
    }
}

TEST(SessionObservation, EventThreadsCameraEffectsAndModels) {
    fx::ObservedWorld w;
    w.EnterPlay();
    w.AddActor(0);
    g_RoomScene.lastAreaCode = 1023;  // the room's actor area
    EventInterpreter& ev = g_EventInterpreter;
    auto* buffer = static_cast<uint8_t*>(GameHeapAllocBottom(6144));
    // Allocated after the buffer so that it lies above it. A thread running there still gets a
    // delta, the distance from the buffer's start, although it points outside the buffer.
    auto* local = static_cast<uint8_t*>(GameHeapAllocBottom(64));  // a room-local block above the buffer
    ev.scriptBuffer = buffer;
    ev.threads[0] = buffer + 16;
    ev.threads[1] = nullptr;
    ev.threads[2] = local + 4;
    ev.threads[3] = buffer - 8;  // below the buffer: no delta
    ev.eventNumber = -2;
    ev.source = 2;
    ev.runState = 4;
    ev.skipState = 1;
    ev.eventOver = 1;
    g_FlowOpcodes.waitCounters[1] = -3;
    // The progress bytes are signed, so 0xFF is a dialogue_wait of -1 for thread 0. All eight
    // appear in dialogue_waits as true when non-zero, but there are four threads, so entry 7 shows
    // up only in that list.
    g_EventMessages.progress[0] = 0xFF;
    g_EventMessages.progress[7] = 2;
    g_EventMessages.choiceToggle = 1;
    g_FieldCamera.yaw = 2048;
    g_FieldCamera.pitch = -384;
    // Reported under the key "delta_distance", despite the field's name.
    g_FieldCamera.rotationSpeed = 40;
    // The matrix is stored flat, row by row: index 3 is row 1, column 0.
    g_ViewContext.viewMatrix.m[3] = -4096;
    g_ViewContext.viewMatrix.t[2] = -70000;
    g_EffectBusyFlags = -1;
    g_EffectManager.loadState = 6;
    // The top bit alone checks that the mask is written unsigned, as 2147483648 and not as a
    // negative number.
    g_EffectManager.phaseMask = 0x80000000u;

    const json o = ObserveSession(ActiveSnapshot());
    EXPECT_EQ(o["available"], true);
    EXPECT_EQ(o["id"], 1023);
    const json& e = o["event"];
    EXPECT_EQ(e["id"], -2);
    EXPECT_EQ(e["source"], 2);
    EXPECT_EQ(e["phase"], 4);
    EXPECT_EQ(e["skip_state"], 1);
    EXPECT_EQ(e["main_thread_finished"], true);
    EXPECT_EQ(e["choice_active"], true);
    // Offsets into the game heap, the same on every run, never process addresses.
    const uint64_t base = e["script_buffer"].get<uint64_t>();
    EXPECT_EQ(base, GameHeapOffset(buffer));
    EXPECT_GT(base, 0u);
    EXPECT_LT(base, kGameHeapArenaBytes);
    ASSERT_EQ(e["threads"].size(), 4u);
    EXPECT_EQ(e["threads"][0]["pc"].get<uint64_t>(), base + 16);
    EXPECT_EQ(e["threads"][0]["script_base_delta"], 16);
    EXPECT_EQ(e["threads"][0]["dialogue_wait"], -1);
    EXPECT_EQ(e["threads"][1], (json{{"thread", 1}, {"pc", 0}, {"wait_frames", -3}, {"dialogue_wait", 0}}));
    EXPECT_EQ(e["threads"][2]["script_base_delta"].get<uint64_t>(), GameHeapOffset(local + 4) - base);
    EXPECT_FALSE(e["threads"][3].contains("script_base_delta"));
    EXPECT_EQ(e["dialogue_waits"], json::array({true, false, false, false, false, false, false, true}));
    const json& c = o["camera"];
    EXPECT_EQ(c["yaw"], 2048);
    EXPECT_EQ(c["pitch"], -384);
    EXPECT_EQ(c["delta_distance"], 40);
    EXPECT_EQ(c["view_rotation"][1][0], -4096);
    EXPECT_EQ(c["view_translation"][2], -70000);
    EXPECT_EQ(o["effects"], (json{{"busy", -1},
                                  {"phase", 6},
                                  {"tracks", 0},
                                  {"started_tracks", 0},
                                  {"pending_tracks", 2147483648u}}));
    EXPECT_EQ(o["models"].size(), 1u);

    // Without a buffer no thread has a delta and the buffer reads 0.
    ev.scriptBuffer = nullptr;
    const json n = ObserveSession(ActiveSnapshot());
    EXPECT_EQ(n["event"]["script_buffer"], 0);
    for (const json& t : n["event"]["threads"]) EXPECT_FALSE(t.contains("script_base_delta"));
    ev = {};
}

TEST(SessionObservation, TwoRunsWriteTheSameOffsets) {
    json runs[2];
    for (json& run : runs) {
        fx::ObservedWorld w;
        w.EnterPlay();
        GameHeapAllocBottom(1000);  // what came before differs in size between runs of a build only
        auto* buffer = static_cast<uint8_t*>(GameHeapAllocBottom(6144));
        g_EventInterpreter.scriptBuffer = buffer;
        g_EventInterpreter.threads[0] = buffer + 40;
        run = ObserveSession(ActiveSnapshot())["event"];
        // Drops the pointers into this run's heap before the next world is built. The offsets can
        // only match if each world starts its heap from the same point.
        g_EventInterpreter = {};
    }
    EXPECT_EQ(runs[0]["script_buffer"], runs[1]["script_buffer"]);
    EXPECT_EQ(runs[0]["threads"][0]["pc"], runs[1]["threads"][0]["pc"]);
    EXPECT_LT(runs[0]["threads"][0]["pc"].get<uint64_t>(), kGameHeapArenaBytes);
}

}  // namespace
}  // namespace OV::Game::Observe
