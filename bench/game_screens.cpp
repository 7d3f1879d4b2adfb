// One frame of the screens' drawing, packets only: the battle HUD (gauges, shortcut
// row, condition icons, a carousel of three status icons) and the message windows'
// update with eight open windows (balloons, a help band at its widest) and the timer.
// The GPU's drawing of the packets is not part of it.
#include "game/base/Actor.h"
#include "game/base/ViewContext.h"
#include "game/screens/BattleHud.h"
#include "game/script/ScriptTimer.h"
#include "game/screens/Ending.h"
#include "game/session/GameServices.h"
#include "game/ui/MessageWindows.h"
#include "render/RenderState.h"
#include "support/ScreenDataBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_HudAndEightWindows(benchmark::State& state) {
    using namespace OV::Game;
    ResetAllGameState();
    OV::Render::ResetRenderState();
    OV::Test::InstallHudLayout();
    auto table = std::make_unique<FrameOrderingTable>();
    std::vector<uint8_t> buffer(OV::Render::kFramePacketBufferBytes);
    OV::Render::PacketSpace space{&g_ViewContext.packetCursor, buffer.data() + buffer.size(), &g_ViewContext.frontEntry};
    OV::Render::BindPacketSpace(&space);
    g_CurrentOrderingTable = table.get();

    Actor player{};
    ActorStats stats{};
    stats.hp = 70, stats.maximumHp = 100, stats.mp = 10, stats.maximumMp = 40, stats.risk = 50;
    stats.statuses = 0xE0;
    player.stats = &stats;
    g_PlayerActor = &player;

    static const std::vector<uint8_t> shape =
        OV::Test::BalloonShape({{0, 40}, {40, 0}, {215, 0}, {255, 40}, {255, 215}, {215, 255}, {40, 255}, {0, 215}},
                               {{{100, 255}, {140, 255}, {110, 255}}});
    g_BalloonShapes[1] = shape;
    static const std::vector<uint8_t> text = OV::Test::GameTextOf("Steady now");
    for (int32_t w = 0; w < 7; ++w) {
        ConfigureMessageWindow(w, 0x1107, 10 + 4 * w, 10 + 24 * w, 10, 2, 160, 120);
        SetMessageWindowText(w, text);
    }
    ConfigureHelpWindow(1);
    for (int32_t f = 0; f < 12; ++f) UpdateMessageWindows();
    g_MessageWindows[kHelpWindow].openState = 1;  // reopening: the band at its 16 rows
    StartScriptTimer(2, 0, 30u << 8);

    for (auto _ : state) {
        OV::Render::ClearOrderingTableReversed(table->data(), kOrderingTableEntries);
        g_ViewContext.packetCursor = buffer.data();
        g_ViewContext.frontEntry = table->data() + kFrontEntry;
        g_ViewContext.overlayEntry = table->data() + kOverlayEntry;
        DrawBattleHud();
        g_MessageWindows[kHelpWindow].openState = 1;
        UpdateMessageWindows();
        benchmark::DoNotOptimize(g_ViewContext.packetCursor);
    }
    g_PlayerActor = nullptr;
    ResetAllGameState();
    OV::Render::ResetRenderState();
}
BENCHMARK(BM_HudAndEightWindows)->Unit(benchmark::kMicrosecond);


// One ending frame's work with 31 tasks (credits lines, captions and waving grids): the
// sequence step, every task, the decompressor; packets only.
void BM_EndingFrameWith31Tasks(benchmark::State& state) {
    using namespace OV::Game;
    ResetAllGameState();
    OV::Render::ResetRenderState();
    auto table = std::make_unique<FrameOrderingTable>();
    std::vector<uint8_t> buffer(OV::Render::kFramePacketBufferBytes);
    OV::Render::PacketSpace space{&g_ViewContext.packetCursor, buffer.data() + buffer.size(), &g_ViewContext.frontEntry};
    OV::Render::BindPacketSpace(&space);
    g_CurrentOrderingTable = table.get();
    g_CreditsFontWidths.fill(9);
    static const uint8_t line[] = {20, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J',
                                   'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T'};
    g_EndingModule[kEndingSequenceOffset] = 1;  // a long wait
    g_EndingModule[kEndingSequenceOffset + 1] = 255;
    g_EndingState.cursor = kEndingSequenceOffset;
    g_EndingState.brightness = 128;
    g_EndingState.scrollSpeed = 0;
    for (int32_t i = 1; i < kEndingTaskCount; ++i) {
        EndingTask* task = SpawnEndingTask(i % 3 == 0 ? &EndingGridTask : i % 3 == 1 ? &EndingCreditsTask : &EndingCaptionTask);
        task->data = line;
    }
    for (auto _ : state) {
        OV::Render::ClearOrderingTableReversed(table->data(), kOrderingTableEntries);
        g_ViewContext.frontEntry = table->data() + kFrontEntry;
        g_ViewContext.packetCursor = buffer.data();
        for (EndingTask& task : g_EndingTasks) task.frame = 100;  // held: none of them ends
        g_EndingState.wait = 100;
        StepEndingSequence();
        benchmark::DoNotOptimize(RunEndingTasks());
        StepEndingDecompression();
    }
    OV::Render::BindPacketSpace(nullptr);
    g_CurrentOrderingTable = nullptr;
    ResetAllGameState();
}
BENCHMARK(BM_EndingFrameWith31Tasks)->Unit(benchmark::kMicrosecond);

// A 72 KB picture from a stream of short literal runs and repeated back-references.
void BM_DecompressEndingPicture(benchmark::State& state) {
    using namespace OV::Game;
    std::vector<uint8_t> stream;
    size_t produced = 0;
    while (produced + 58 < kEmbeddedTimSlotBytes) {
        stream.push_back(7);
        for (uint8_t b = 0; b < 8; ++b) stream.push_back(uint8_t(produced + b));
        stream.insert(stream.end(), {0xF0, 7, 124, 124, 124, 124});  // ten bytes from 8 back, five times
        produced += 58;
    }
    stream.push_back(127);
    std::vector<uint8_t> picture(kEmbeddedTimSlotBytes);
    for (auto _ : state) {
        StartEndingDecompression(picture, stream);
        StepEndingDecompression();
        benchmark::DoNotOptimize(EndingDecompressedBytes());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(produced));
}
BENCHMARK(BM_DecompressEndingPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
