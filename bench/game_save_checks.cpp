// The save checks on real-size synthetic content: the content validation and the
// gameplay capture of a state with four active room-cache rooms (20 KB zone files,
// 200 KB room files), and the item rules on full item lists.
#include "content/ContentStore.h"
#include "core/Log.h"
#include "game/save/ContentValidation.h"
#include "game/save/GameplayCapture.h"
#include "game/save/InventoryRules.h"
#include "game/session/GameServices.h"
#include "support/SaveStateBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace OV::Test::SaveFixture;
using OV::Game::Save::SaveStateBody;

// Writes a content folder to disk, loads it into the content store and times the save checks
// against it. The same four zone numbers drive both the files that RealSizeContent writes and the
// cache entries that FourRoomBody fills, so each cached room has a file behind it. The capture
// benchmark also sets up a live game from that body, while the inventory benchmark needs no
// content at all.
constexpr uint8_t kCacheZones[4] = {kSavedZone, 5, 6, 7};

// Zone files of 20 KB and room files of 200 KB: the saved zone and three more, each
// room with two placements.
struct RealSizeContent {
    OV::Test::TempDir dir;
    // Declared after dir, so it is destroyed first, while the folder object still exists.
    std::unique_ptr<OV::Content::ScopedContentStore> scope = std::make_unique<OV::Content::ScopedContentStore>();

    RealSizeContent() {
        OV::Core::SetLogLevel(OV::Core::LogLevel::Warn);
        OV::Test::RoomDataFolder data;
        for (uint8_t zone : kCacheZones) {
            OV::Test::RoomFileSpec room = OV::Test::SaveRoomSpec(kRoomWidth, kRoomHeight, kSavedScene, 2);
            // Section 0 is plain filler that brings the room file to its size.
            room.sections[0] = std::string(200 * 1024, 'm');
            OV::Test::ZoneFileSpec spec;
            // Add returns the entry that the zone file lists for this room, so the room has to be
            // added before the zone file is built.
            spec.rooms.push_back(data.Add("MAP/Z" + std::to_string(zone) + ".MPD", OV::Test::BuildRoomFile(room)));
            std::string zoneFile = OV::Test::BuildZoneFile(spec);
            // Pads the built zone file with zero bytes; a file longer than 20 KB would be cut
            // instead.
            zoneFile.resize(20 * 1024, '\0');
            char path[32];
            // The zone number has three digits here but is unpadded in the room's name: zone 5
            // gives MAP/ZONE005.ZND and MAP/Z5.MPD.
            std::snprintf(path, sizeof path, "MAP/ZONE%03u.ZND", zone);
            data.Add(path, zoneFile);
        }
        data.Add("OBJ/2A.WEP", std::string(4096, 'w'));
        data.Add("OBJ/31.WEP", std::string(4096, 'w'));
        data.Add("BATTLE/BATTLE.PRG", BuildBattleModule());
        data.Write(dir.Path());
        // The store reads what Write has just put on disk, so this comes last. A failure ends the
        // whole run, since no benchmark here could measure anything without the content.
        if (!OV::Content::LoadContentStore(dir.Path())) std::abort();
    }
};

SaveStateBody FourRoomBody() {
    SaveStateBody body = ValidBody();
    for (int e = 0; e < 4; ++e) {
        // Gives the entries the distinct values 4, 3, 2 and 1, the first entry having the highest.
        body.roomCache[e].recency = uint8_t(4 - e);
        body.roomCache[e].zone = kCacheZones[e];
        body.roomCache[e].map = 0;
        // Two actors per room, as many as the placements RealSizeContent gives each room.
        body.roomCache[e].actors[0].spawnSlot = 1;
        body.roomCache[e].actors[1].spawnSlot = 2;
    }
    return body;
}

void ValidateFourCacheRooms(benchmark::State& state) {
    OV::Game::ResetAllGameState();
    RealSizeContent content;
    const SaveStateBody body = FourRoomBody();
    for (auto _ : state) {
        const OV::Core::Status result = OV::Game::Save::ValidateStateAgainstContent(body);
        if (!result) state.SkipWithError(result.ErrorText().c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ValidateFourCacheRooms)->Unit(benchmark::kMillisecond);

void CaptureFourCacheRooms(benchmark::State& state) {
    OV::Game::ResetAllGameState();
    RealSizeContent content;
    const SaveStateBody body = FourRoomBody();
    // The capture is handed only the storage, so the live game has to be set up before the loop.
    LiveGame live(body);
    live.AddActor(2, 0);
    live.AddActor(3, 1);
    for (auto _ : state) {
        auto captured = OV::Game::Save::CaptureGameplayState(body.storage);
        if (!captured) state.SkipWithError(captured.ErrorText().c_str());
        benchmark::DoNotOptimize(captured);
    }
    // Runs while live and content still exist; they are destroyed on return, in reverse order of
    // declaration.
    OV::Game::ResetAllGameState();
}
BENCHMARK(CaptureFourCacheRooms)->Unit(benchmark::kMillisecond);

void ValidateFullInventory(benchmark::State& state) {
    auto body = std::make_unique<SaveStateBody>();
    *body = SaveStateBody{};
    // Both the carried and the stored lists are filled, so the rules run over two full sets in one
    // call.
    FillItemLists(body->inventory);
    FillItemLists(body->storage);
    FillOrderRows(body->inventoryOrder);
    for (auto _ : state) {
        const OV::Core::Status result = OV::Game::Save::ValidateInventoryModel(*body, kItemBounds);
        if (!result) state.SkipWithError(result.ErrorText().c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ValidateFullInventory)->Unit(benchmark::kMicrosecond);

}  // namespace
