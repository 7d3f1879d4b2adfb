// One input read as a room's AI section (room section 5) over a flat 32 x 32 room: the
// room AI is set up from it (grids, bounds, room word, route availability, special
// terrain), then its route words, gates, patrol rows and direction cells are read.
// Byte 0 chooses the grid size; a section shorter than its head is padded, since
// that one is refused by design.
#include "fuzz/FuzzTarget.h"
#include "game/ai/AiAreas.h"
#include "game/ai/AiRecords.h"
#include "game/ai/RoomAi.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "support/RoomFileBuilder.h"

#include <string>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    if (size < 1) return;
    Game::ResetRoomDataState();
    Game::ResetAiState();
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    const int16_t width = static_cast<int16_t>(1 + data[0] % 32), height = static_cast<int16_t>(1 + (data[0] >> 3) % 32);
    std::string grid = OV::Test::BuildFlatCollisionGrid(width, height, 100, 10);
    std::vector<uint32_t> words(size_t(width) * height);
    std::vector<uint8_t> section(data + 1, data + size);
    for (size_t i = 0; i < words.size() && 1176 + 4 * i + 4 <= section.size(); ++i)
        std::memcpy(&words[i], section.data() + 1176 + 4 * i, 4);
    std::string tiles = OV::Test::BuildTileWords(words);
    if (section.size() < Game::kRoomAiSectionHeadBytes) section.resize(Game::kRoomAiSectionHeadBytes);
    Game::g_RoomSections.sections[1] = reinterpret_cast<uint8_t*>(grid.data());
    Game::g_RoomSections.lengths[1] = static_cast<uint32_t>(grid.size());
    Game::g_RoomSections.sections[2] = reinterpret_cast<uint8_t*>(tiles.data());
    Game::g_RoomSections.lengths[2] = static_cast<uint32_t>(tiles.size());
    Game::g_RoomSections.sections[5] = section.data();
    Game::g_RoomSections.lengths[5] = static_cast<uint32_t>(section.size());

    Game::SetUpRoomAi();
    for (int32_t z = 0; z < 33; ++z)
        for (int32_t x = 0; x < 33; ++x) {
            const uint8_t* cell = nullptr;
            (void)Game::FindDirectionCell(x, z, &cell);
            if (x < 32 && z < 32) {
                (void)Game::IsNeighbourStepBlocked(Game::PackTile(x, z), (x + z) & 7);
                (void)Game::GetGapBankHeight(x, z);
            }
        }
    for (int32_t k = 0; k < 8; ++k) {
        uint32_t out = 0;
        Game::GetRouteGatePartner(Game::PackTile(k, k), &out);
        Game::GetRouteGateExit(k & 3, k << 19, k << 19, &out);
        (void)Game::FindRouteGate(0, Game::PackTile(k, k), k & 1);
        for (int32_t i = 0; i < 8; ++i) (void)Game::ReadPatrolWaypoint(k & 3, i);
    }
    Game::TeardownRoomAi();
    Game::g_RoomSections = {};
}
