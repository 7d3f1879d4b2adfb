// One input read as the common battle data block (zero-filled to its size): its
// images, colours and menu block found through its header's offsets.
#include "content/ContentSeams.h"
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/field/ActorSpawn.h"
#include "game/menu/CommonBattleData.h"
#include "game/session/GameServices.h"

#include <cstring>

namespace {
std::span<const uint8_t> g_Block;
int32_t ReadBlock(int32_t, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    std::memcpy(destination, g_Block.data(), std::min<size_t>(bytes, g_Block.size()));
    return 1;
}
}  // namespace

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    Game::ResetAllGameState();
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    g_Block = std::span<const uint8_t>(data, std::min<size_t>(size, Game::kCommonBattleDataBytes));
    OV::Content::g_ContentSeams.discSectorReader = &ReadBlock;
    Game::LoadCommonBattleData();
}
