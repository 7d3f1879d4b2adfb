// One frame of the menu, packets only: forty windows with texts, icons and numbers,
// a ten-row list that is active and the help line typing its description. The
// GPU's drawing of the packets is not part of it.
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/field/MapProgress.h"
#include "game/menu/MapScreen.h"
#include "game/menu/MenuFrame.h"
#include "game/session/GameServices.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "render/RenderState.h"
#include "support/MenuDataBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times the building of menu packets, once for a full set of windows with a list and once for the
// map screen. Both benchmarks reset the game, install test tables and fonts, and bind a packet
// space over a local buffer and ordering table. Each timed frame then clears the table, rewinds
// the cursor and points the front and overlay entries back into the table before the screen is
// drawn. Both end by detaching the globals from these locals.
void BM_MenuFrame(benchmark::State& state) {
    using namespace OV::Game;
    ResetAllGameState();
    OV::Render::ResetRenderState();
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    OV::Test::InstallMenuModuleTables();
    OV::Test::InstallLabelFont();
    OV::Test::InstallGlyphWidths();
    auto table = std::make_unique<FrameOrderingTable>();
    std::vector<uint8_t> buffer(OV::Render::kFramePacketBufferBytes);
    // The space refers to the cursor and front entry inside g_ViewContext, so setting those two
    // fields in the loop is enough to rewind it; it need not be bound again.
    OV::Render::PacketSpace space{&g_ViewContext.packetCursor, buffer.data() + buffer.size(), &g_ViewContext.frontEntry};
    OV::Render::BindPacketSpace(&space);
    g_CurrentOrderingTable = table.get();
    AllocateMenuWindowBlock();

    static const std::vector<uint8_t> text = OV::Test::GameTextOf("Iron Sword of Ages");
    for (int32_t n = 0; n < kMenuWindowCount; ++n) {
        // Windows step 4 right each time and wrap to the top after 14 rows: window 15 is at x = 10
        // + 60 = 70 and y = 10 + 16 = 26.
        MenuWindow* w = SetupMenuWindow(n, 10 + n * 4, 10 + (n % 14) * 16, 126, n % 9, text);
        w->icon = uint8_t(1 + n % 33);
        w->number = uint16_t(n * 7);
        if (n % 5 == 0) w->maximum = 99;
    }
    std::vector<std::vector<uint8_t>> names;
    std::vector<MenuListEntry> entries;
    for (int32_t r = 0; r < 10; ++r) names.push_back(OV::Test::GameTextOf("Item row " + std::to_string(r)));
    static const std::vector<uint8_t> help = OV::Test::GameTextOf("Restores a little of the body");
    // The entries are made in a loop of their own, once names has stopped growing, so no later
    // push_back can move a string an entry was made from.
    for (const auto& n : names) entries.push_back({n, help});
    const std::vector<uint32_t> values(10, RowValue(0, 12, 0, 0, 3));
    OpenMenuList(10, 0x005, entries, values);
    // Forty untimed frames run first, so the timed ones measure a menu that has been stepping for
    // a while and not the frames just after the list was opened.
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
        // Each window is put back to rest so that every timed frame draws the same window state.
        for (MenuWindow& w : g_MenuWindowBlock->windows) w.state = kWindowAtRest;
        DrawMenuFrame();
        UpdateMessageWindows();
        benchmark::DoNotOptimize(g_ViewContext.packetCursor);
    }
    // The space, buffer and table are locals, so the globals that point at them are cleared before
    // the function returns.
    OV::Render::BindPacketSpace(nullptr);
    g_CurrentOrderingTable = nullptr;
    g_ViewContext = {};
    ResetAllGameState();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// One browsing frame of the map screen over an area file of the largest size (10,240
// bytes: ten rooms of 36 vertices with polygons, walls, edges and markers, all shown)
// while the map glides toward a newly selected room. Packets only.
void BM_MapBrowsingFrame(benchmark::State& state) {
    using namespace OV::Game;
    ResetAllGameState();
    OV::Render::ResetRenderState();
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    OV::Test::InstallMenuModuleTables();
    OV::Test::InstallLabelFont();
    auto table = std::make_unique<FrameOrderingTable>();
    std::vector<uint8_t> buffer(OV::Render::kFramePacketBufferBytes);
    OV::Render::PacketSpace space{&g_ViewContext.packetCursor, buffer.data() + buffer.size(), &g_ViewContext.frontEntry};
    OV::Render::BindPacketSpace(&space);
    g_CurrentOrderingTable = table.get();
    AllocateMenuWindowBlock();

    std::vector<OV::Test::MapRoomSpec> rooms;
    for (int r = 0; r < 10; ++r) {
        OV::Test::MapRoomSpec room;
        // A room is a 6 x 6 grid of vertices 3 units apart, and the rooms lie in two rows of five.
        // Room 7 starts at x = -90 + 36 = -54 and z = -60 + 24 = -36. A room spans 15 units and
        // the next one begins after 18, so neighbours do not overlap.
        for (int v = 0; v < 36; ++v)
            room.vertices.push_back({int16_t(-90 + 18 * (r % 5) + 3 * (v % 6)), int16_t(-4 * (v % 3)),
                                     int16_t(-60 + 24 * (r / 5) + 3 * (v / 6))});
        for (uint8_t q = 0; q < 25; ++q) {
            // Six vertices a row give five cells, hence the step of 6 per row. Cell 7 has a = 8
            // and corners 8, 9, 15 and 14; the last, cell 24, ends at vertex 35.
            const uint8_t a = uint8_t(q / 5 * 6 + q % 5);
            room.quads.push_back({a, uint8_t(a + 1), uint8_t(a + 7), uint8_t(a + 6)});
        }
        // Triangles, walls and edges stay inside the 36 vertices as well: the highest index they
        // use is 30, by the last wall.
        for (uint8_t t = 0; t < 20; ++t) room.triangles.push_back({t, uint8_t(t + 1), uint8_t(t + 6)});
        for (uint8_t w = 0; w < 30; ++w) room.walls.push_back({w, uint8_t(w + 1)});
        for (uint8_t e = 0; e < 20; ++e) room.edges.push_back({e, uint8_t(e + 6)});
        room.markers = {{0, 2, 4, 0}, {7, 0, 2, 0}, {14, 0, 0, 'H'}, {21, 0, 16, 0}};
        rooms.push_back(room);
    }
    std::vector<uint8_t> map = OV::Test::BuildAreaMap(rooms);
    // Checked before the resize below, which pads a shorter file with zeros but would cut a longer
    // one without any sign.
    if (map.size() > kMapAreaTable[5].byteCount) {
        state.SkipWithError("map file larger than the largest area file");
        return;
    }
    map.resize(kMapAreaTable[5].byteCount);
    LoadMapScene(map.data(), uint32_t(map.size()));
    ShowAllMapRooms();
    ScaleMapVertices(4);
    g_MapScreen.area = 5;
    g_MapScreen.subState = 1;
    g_MapScreen.hintState = 1;
    g_MapScreen.hintOffset = 0;
    g_MapScreen.selected = 3;
    g_MapScreen.mode = 0;
    // All 64 bits are set, so every room the bitmap covers counts as visited.
    g_VisitedRoomBitmap = ~0ull;

    for (auto _ : state) {
        OV::Render::ClearOrderingTableReversed(table->data(), kOrderingTableEntries);
        g_ViewContext.packetCursor = buffer.data();
        g_ViewContext.frontEntry = table->data() + kFrontEntry;
        g_ViewContext.overlayEntry = table->data() + kOverlayEntry;
        // Back and forth, so the map stays in view from one frame to the next.
        const int16_t way = (g_MapScreen.frame & 1) != 0 ? -300 : 300;
        // Written anew each frame, so the map is always in motion: an even frame gives {300, 0,
        // -300} and an odd one {-300, 0, 300}, which cancel out.
        g_MapScreen.glide = {way, 0, int16_t(-way)};
        benchmark::DoNotOptimize(UpdateMapScreen());
        benchmark::DoNotOptimize(g_ViewContext.packetCursor);
    }
    state.counters["packet_bytes"] = double(g_ViewContext.packetCursor - buffer.data());
    // The file's bytes are in a local vector, so the screen must not keep a map pointer after this
    // function returns.
    g_MapScreen.map = nullptr;
    OV::Render::BindPacketSpace(nullptr);
    g_CurrentOrderingTable = nullptr;
    g_ViewContext = {};
    ResetAllGameState();
}
BENCHMARK(BM_MapBrowsingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
