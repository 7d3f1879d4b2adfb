// The save flow: the save controller reading a page of three full slots with their
// summaries (slot files, document checks against the content, area map, zone and room
// files), and one frame of the in-game save page drawn on the software GPU.
#include "content/ContentStore.h"
#include "core/Log.h"
#include "game/combat/Inventory.h"
#include "game/save/NativeSaves.h"
#include "game/save/SaveController.h"
#include "game/save/SaveScreenResources.h"
#include "game/save/SaveScreenWindows.h"
#include "game/save/SaveState.h"
#include "game/save/SaveStorage.h"
#include "game/session/GameServices.h"
#include "support/RoomSectionBuilder.h"
#include "support/SaveStateBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace OV;
using namespace OV::Game::Save;
namespace Fixture = OV::Test::SaveFixture;

// Prepares content files and three stored saves on disk, then drives the save controller through
// its global state. SavedPage does the whole setup in its constructor and resets the game state on
// destruction, so each benchmark starts from its own fresh folders. A request has to be begun
// before ReadFiles, which fills the slot cache that the first benchmark checks.
constexpr uint16_t kScene = 5;

struct SavedPage {
    Test::TempDir content, saves;
    Content::ScopedContentStore scope;
    SavedPage() {
        Core::SetLogLevel(Core::LogLevel::Warn);
        Game::ResetAllGameState();
        Test::RoomDataFolder data;
        Fixture::WriteSaveContent(data, {0x2A, 0x31}, kScene);
        // The file name spells out kScene as 005, so the two must change together. The bytes 10,
        // 11, 12, 231 are the room name whose first byte the reading benchmark looks for.
        data.Add("SMALL/SCEN005.ARM", Test::BuildAreaMapFile({{Fixture::kSavedZone, 0, {10, 11, 12, 231}}}));
        data.Write(content.Path());
        if (!Content::LoadContentStore(content.Path())) std::abort();
        std::copy(Fixture::kItemBounds.begin(), Fixture::kItemBounds.end(), Game::g_ItemIdBounds);
        SetStorageSeams(StorageSeams{nullptr, false});
        SetNativeSaveDirectory(saves.Path());
        auto state = std::make_unique<SaveState>();
        SaveStateBody body = Fixture::ValidBody();
        // The fixture's own scene is replaced by the one the content was written with, so that the
        // saved location and the files agree.
        body.location.scene = kScene;
        state->body = body;
        state->generation = 1;
        for (int32_t slot = 0; slot < 3; ++slot)
            if (!(*OpenNativeSaves())->Store(slot, *state, false)) std::abort();
    }
    // The destructor body runs before the members go, so the game state is reset while the folders
    // and the content store still exist.
    ~SavedPage() { Game::ResetAllGameState(); }
};

void BM_ReadFilesThreeFullSlots(benchmark::State& run) {
    SavedPage page;
    for (auto _ : run) {
        BeginSaveRequest(1, false, false, false);
        ReadFiles();
        // Slot 2 is the last of the three, and its room name comes from the area map, so this
        // shows that the summaries were filled to the end of the page.
        if (g_NativeSlotCache.state != kSaveSelectingFile || g_NativeSlotCache.summaries[2].roomName[0] != 10)
            run.SkipWithError("page not read");
        benchmark::DoNotOptimize(g_NativeSlotCache.page[2].record.generation);
    }
}
BENCHMARK(BM_ReadFilesThreeFullSlots)->Unit(benchmark::kMillisecond);

void BM_UpdateMenuSaveWindowsFrame(benchmark::State& run) {
    SavedPage page;
    std::vector<uint8_t> buffer(kSaveScreenBufferBytes, 0);
    // These global pointers refer to the local buffer; the icon file is a part of the same block,
    // not a separate one.
    g_SaveScreenResources.buffer = buffer.data();
    g_SaveScreenResources.iconFile = buffer.data() + kIconFileOffset;
    g_SaveScreenResources.loaded = 1;
    BeginSaveRequest(1, true, false, false);
    ReadFiles();
    for (int32_t n = 0; n < 4; ++n) {
        // Static, so the text outlives the loop that hands it to the windows.
        static const uint8_t text[] = {10, 11, 12, 13, 14, 15, 231};
        // The four windows sit 16 apart, at 146, 162, 178 and 194.
        SetMenuSaveWindowText(n, PackXY(194, 146 + 16 * n), PackXY(126, 12), text);
    }
    for (auto _ : run) UpdateMenuSaveWindows(0);
    // Clears the pointers before buffer is freed. Since page was declared first, its reset runs
    // only after the buffer is gone.
    g_SaveScreenResources = SaveScreenResources{};
}
BENCHMARK(BM_UpdateMenuSaveWindowsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
