/*
 * Builds the session block in two stages: availability and the ending state go out on every call,
 * the rest only while the field is observable. The second stage copies the event interpreter,
 * camera and effect globals into nested JSON and takes the models from ObserveActors. Script
 * pointers pass through GameHeapOffset, and its 0 also decides whether a thread's distance from
 * the script buffer can be given.
 */
#include "game/observe/SessionObservation.h"

#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/RoomScene.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectManager.h"
#include "game/field/FieldCamera.h"
#include "game/observe/ActorObservation.h"
#include "game/screens/Ending.h"
#include "game/screens/ResultScreens.h"
#include "game/screens/ScoreTally.h"
#include "game/script/EventScript.h"
#include "game/script/FlowOpcodes.h"
#include "game/script/MessageOpcodes.h"
#include "game/trace/CombatLabHooks.h"
#include "game/ui/MessageWindows.h"

namespace OV::Game::Observe {

using nlohmann::json;

// Compares integers because C++ leaves the ordering of unrelated pointers unspecified. The lower
// bound is tested first so that the subtraction cannot wrap. With the arena at 0x1000, a pointer
// of 0x1040 gives 0x40; the arena's first byte gives 0, the same as null.
uint64_t GameHeapOffset(const void* pointer) {
    const auto p = reinterpret_cast<uintptr_t>(pointer);
    const auto arena = reinterpret_cast<uintptr_t>(GetGameHeapArena());
    if (pointer == nullptr || p < arena || p - arena >= kGameHeapArenaBytes) return 0;
    return static_cast<uint64_t>(p - arena);
}

// Only the active flag comes from the snapshot; everything else is read live, so the call belongs
// in the frame the snapshot was taken in.
json ObserveSession(const ObservationSnapshot& snapshot) {
    // The live and the captured flag are joined bit by bit, so they must share a set bit: 1 & 1
    // passes, 2 & 1 does not.
    const bool available = (static_cast<uint8_t>(FieldFrameActive()) & static_cast<uint8_t>(snapshot.active)) != 0 &&
                           g_Session.inGameSessionActive && g_InGameMode != 0;
    json session = {{"available", available}, {"in_game", g_Session.inGameSessionActive}};
    // Written before the early return, so ending and results progress is reported even when the
    // field is not observable.
    session["ending"] = {{"credits_finished", g_EndingState.done != 0},
                         {"credits_skip_requested", g_EndingState.skipStarted != 0},
                         {"results_frame", g_ResultScreenState.frame},
                         {"results_leaving", g_ResultsScreenLeaving != 0}};
    if (!available) return session;
    session["id"] = g_RoomScene.lastAreaCode;

    const EventInterpreter& ev = g_EventInterpreter;
    const uint64_t buffer = GameHeapOffset(ev.scriptBuffer);
    json threads = json::array();
    for (int32_t t = 0; t < kEventThreadCount; ++t) {
        const uint64_t pc = GameHeapOffset(ev.threads[t]);
        json thread = {{"thread", static_cast<uint32_t>(t)}, {"pc", pc}};
        // The key is left out, not set to 0, when either pointer has no offset or the thread
        // stands before the buffer. A buffer at 0x200 and a pc of 0x230 give 0x30.
        if (buffer != 0 && pc >= buffer) thread["script_base_delta"] = pc - buffer;
        thread["wait_frames"] = static_cast<int32_t>(g_FlowOpcodes.waitCounters[t]);
        // Going through int8_t sign-extends the byte, so 0xFF is written as -1.
        thread["dialogue_wait"] = static_cast<int32_t>(static_cast<int8_t>(g_EventMessages.progress[t]));
        threads.push_back(std::move(thread));
    }
    json event = {{"id", static_cast<int32_t>(ev.eventNumber)},
                  {"source", static_cast<uint32_t>(ev.source)},
                  {"phase", static_cast<int32_t>(static_cast<int8_t>(ev.runState))},
                  {"script_buffer", buffer},
                  {"skip_state", static_cast<int32_t>(static_cast<int8_t>(ev.skipState))},
                  {"forced_skip", ev.forcedSkip != 0},
                  {"main_thread_finished", ev.eventOver != 0},
                  {"threads", std::move(threads)}};
    json waits = json::array();
    // The same progress array as dialogue_wait above, reduced to whether each entry is nonzero.
    for (int32_t w = 0; w < kMessageWindowCount; ++w) waits.push_back(g_EventMessages.progress[w] != 0);
    event["dialogue_waits"] = std::move(waits);
    event["choice_active"] = g_EventMessages.choiceToggle != 0;
    session["event"] = std::move(event);

    const FieldCamera& c = g_FieldCamera;
    json camera = {{"yaw", c.yaw},
                   {"pitch", c.pitch},
                   {"distance", c.distance},
                   {"mode", c.mode},
                   {"delta_yaw", c.rotationState},
                   {"delta_pitch", c.targetYaw},
                   {"delta_distance", c.rotationSpeed}};
    const Render::Matrix4096& view = g_ViewContext.viewMatrix;
    json rotation = json::array();
    // The matrix is stored flat with three values to a row, so row 2 covers indexes 6 to 8.
    for (int r = 0; r < 3; ++r)
        rotation.push_back({static_cast<int32_t>(view.m[3 * r]), static_cast<int32_t>(view.m[3 * r + 1]),
                            static_cast<int32_t>(view.m[3 * r + 2])});
    camera["view_rotation"] = std::move(rotation);
    camera["view_translation"] = {view.t[0], view.t[1], view.t[2]};
    session["camera"] = std::move(camera);

    const EffectManagerGlobals& fx = g_EffectManager;
    session["effects"] = {{"busy", g_EffectBusyFlags},
                          {"phase", fx.loadState},
                          {"tracks", fx.phaseCount},
                          {"started_tracks", fx.phasesStarted},
                          {"pending_tracks", fx.phaseMask}};
    session["models"] = ObserveActors();
    return session;
}

}  // namespace OV::Game::Observe
