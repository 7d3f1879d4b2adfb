// One frame of the menu, packets only: forty windows with texts, icons and numbers,
// a ten-row list that is active and the help line typing its description. The
// GPU's drawing of the packets is not part of it.
#include "game/boot/GameServices.h"
#include "game/field/GameHeap.h"
#include "game/field/ViewContext.h"
#include "game/menu/MenuFrame.h"
#include "game/menu/MenuLists.h"
#include "game/menu/MenuWindows.h"
#include "game/screens/MessageWindows.h"
#include "render/RenderState.h"
#include "support/MenuDataBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void BM_MenuFrame(benchmark::State& state) {
    using namespace OV::Game;
    ResetAllGameState();
    OV::Render::ResetRenderState();
    InitGameHeap(GameHeapArena(), kGameHeapArenaBytes);
    OV::Test::InstallMenuModuleTables();
    OV::Test::InstallLabelFont();
    OV::Test::InstallGlyphWidths();
    auto table = std::make_unique<FrameOrderingTable>();
    std::vector<uint8_t> buffer(OV::Render::kFramePacketBufferBytes);
    OV::Render::PacketSpace space{&g_ViewContext.packetCursor, buffer.data() + buffer.size(), &g_ViewContext.frontEntry};
    OV::Render::BindPacketSpace(&space);
    g_CurrentOrderingTable = table.get();
    AllocateMenuWindowBlock();

    static const std::vector<uint8_t> text = OV::Test::GameTextOf("Iron Sword of Ages");
    for (int32_t n = 0; n < kMenuWindowCount; ++n) {
        MenuWindow* w = SetupMenuWindow(n, 10 + n * 4, 10 + (n % 14) * 16, 126, n % 9, text);
        w->icon = uint8_t(1 + n % 33);
        w->number = uint16_t(n * 7);
        if (n % 5 == 0) w->maximum = 99;
    }
    std::vector<std::vector<uint8_t>> names;
    std::vector<MenuListEntry> entries;
    for (int32_t r = 0; r < 10; ++r) names.push_back(OV::Test::GameTextOf("Item row " + std::to_string(r)));
    static const std::vector<uint8_t> help = OV::Test::GameTextOf("Restores a little of the body");
    for (const auto& n : names) entries.push_back({n, help});
    const std::vector<uint32_t> values(10, RowValue(0, 12, 0, 0, 3));
    OpenMenuList(10, 0x005, entries, values);
    for (int i = 0; i < 40; ++i) {
        g_ViewContext.packetCursor = buffer.data();
        DrawMenuFrame();
        UpdateMessageWindows();
    }

    for (auto _ : state) {
        OV::Render::ClearOrderingTableReversed(table->data(), kOrderingTableEntries);
        g_ViewContext.packetCursor = buffer.data();
        g_ViewContext.frontEntry = table->data() + kFrontEntry;
        g_ViewContext.overlayEntry = table->data() + kOverlayEntry;
        for (MenuWindow& w : g_MenuWindowBlock->windows) w.state = kWindowAtRest;
        DrawMenuFrame();
        UpdateMessageWindows();
        benchmark::DoNotOptimize(g_ViewContext.packetCursor);
    }
    OV::Render::BindPacketSpace(nullptr);
    g_CurrentOrderingTable = nullptr;
    g_ViewContext = {};
    ResetAllGameState();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
