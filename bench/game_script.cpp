// The event interpreter's frame: four threads that run flag arithmetic and jumps
// until each meets its per-frame instruction cap, and a typical frame of about 40
// instructions on one thread. The opcode tables are the shared builder's.
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/script/EventScript.h"
#include "game/session/GameServices.h"
#include "support/EventScriptBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace OV::Game;
using OV::Test::EventScriptBuilder;
using OV::Test::FlagByte1;
using OV::Test::FlagByte2;

void StartEvent(const std::vector<uint8_t>& script) {
    ResetAllGameState();
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    InitEventInterpreter();
    OV::Test::InstallEventTestTables();
    g_FramePacing = 2;
    std::memcpy(g_EventInterpreter.scriptBuffer, script.data(), script.size());
    RequestEvent(0, kEventSourceBuffer);
    ReleasePendingEvent();
    while (GetEventRunState() != kEventRunning) StepEventScripts();
}

// Flag arithmetic and a jump back, for ever.
int32_t EmitArithmeticLoop(EventScriptBuilder& b, int32_t flag) {
    const int32_t top = b.Op(0x50, {FlagByte1(0, flag), FlagByte2(flag), 3});
    b.Op(0x51, {FlagByte1(8, flag), FlagByte2(flag, flag + 1), static_cast<uint8_t>(flag + 1)});
    b.Op(0x50, {FlagByte1(5, flag), FlagByte2(flag), 0x7F});
    const int32_t jump = b.Op(0x42, {0, 0});
    b.Patch16(jump + 1, top - jump);
    return top;
}

void BM_FourThreadsAtTheCap(benchmark::State& state) {
    EventScriptBuilder c;
    int32_t s[3];
    for (int32_t t = 0; t < 3; ++t) s[t] = c.Op(0xF5, {static_cast<uint8_t>(t + 1), 0, 0});
    const int32_t mainLoop = c.Here();
    EmitArithmeticLoop(c, 200);
    int32_t loops[3];
    for (int32_t t = 0; t < 3; ++t) loops[t] = EmitArithmeticLoop(c, 210 + 4 * t);
    // Start instruction t starts thread t+1 at s[t] + 4 and branches to the next one.
    for (int32_t t = 0; t < 3; ++t) c.Patch16(s[t] + 2, (t < 2 ? s[t + 1] : mainLoop) - s[t]);
    std::vector<uint8_t> script = c.Build();
    // The start instructions put threads 1..3 on the next start instruction; after the
    // first frame each is moved onto a loop of its own.
    StartEvent(script);
    StepEventScripts();
    for (int32_t t = 0; t < 3; ++t) g_EventInterpreter.threads[t + 1] = g_EventInterpreter.scriptBuffer + loops[t];
    for (auto _ : state) {
        StepEventScripts();
        benchmark::DoNotOptimize(g_EventInterpreter.threads[0]);
    }
    state.counters["instructions/frame"] = 4.0 * kEventInstructionsPerFrame;
    ResetAllGameState();
}
BENCHMARK(BM_FourThreadsAtTheCap)->Unit(benchmark::kMicrosecond);

void BM_TypicalFrame(benchmark::State& state) {
    EventScriptBuilder b;
    const int32_t top = b.Here();
    for (int32_t i = 0; i < 38; ++i) b.Op(0x50, {FlagByte1(0, 300 + i % 8), FlagByte2(300 + i % 8), 1});
    b.Op(0x14);  // yield: the frame ends here
    const int32_t jump = b.Op(0x42, {0, 0});
    b.Patch16(jump + 1, top - jump);
    StartEvent(b.Build());
    for (auto _ : state) {
        StepEventScripts();
        benchmark::DoNotOptimize(g_EventInterpreter.threads[0]);
    }
    ResetAllGameState();
}
BENCHMARK(BM_TypicalFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
