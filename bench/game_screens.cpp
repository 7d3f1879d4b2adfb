// One frame of the screens' drawing, packets only: the battle HUD (gauges, shortcut
// row, condition icons, a carousel of three status icons) and the message windows'
// update with eight open windows (balloons, a help band at its widest) and the timer.
// The GPU's drawing of the packets is not part of it.
#include "game/boot/GameServices.h"
#include "game/field/Actor.h"
#include "game/field/InGameLoop.h"
#include "game/screens/BattleHud.h"
#include "game/screens/MessageWindows.h"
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

}  // namespace
