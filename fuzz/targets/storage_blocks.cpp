// One input read as a storage container's block and a bag block from a save: the
// block check, then every block operation, the selection and its move, and the sorts
// run over what the check leaves.
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/menu/StorageBlocks.h"
#include "game/session/GameServices.h"

#include <algorithm>
#include <cstring>
#include <memory>

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    // The buffer outlives one input, so it is zeroed each time; otherwise a short input would run
    // on blocks left by the previous one.
    static auto buffer = std::make_unique<Game::StorageBuffer>();
    std::memset(buffer.get(), 0, sizeof(Game::StorageBuffer));
    // Captures data and size by reference, so successive calls consume successive bytes. Once the
    // input runs out, n is smaller than the block and the tail stays zero.
    const auto take = [&](void* out, size_t bytes) {
        const size_t n = std::min(bytes, size);
        std::memcpy(out, data, n);
        data += n;
        size -= n;
    };
    take(&buffer->containerBlock, sizeof buffer->containerBlock);
    take(&buffer->bagBlock, sizeof buffer->bagBlock);
    take(&buffer->selection, sizeof buffer->selection);
    Game::ValidateStorageBlock(buffer->containerBlock, "container");
    Game::ValidateStorageBlock(buffer->bagBlock, "bag");
    // The check takes a whole block, so the selection's items travel through an otherwise zeroed
    // one and are copied back as the check left them.
    Game::StorageBlock selection{};
    selection.items = buffer->selection;
    Game::ValidateStorageBlock(selection, "selection");
    buffer->selection = selection.items;
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    // The second pass runs on whatever the first one sorted, merged, moved and removed.
    for (int32_t side = 1; side <= 2; ++side) {
        Game::SetStorageSides(*buffer, side);
        Game::RebuildSelectionReferences();
        for (int32_t c = 0; c < Game::kStorageCategories; ++c) {
            Game::RebuildOrderList(c, *Game::g_StorageView.browsed);
            for (int32_t e = 0; e < Game::StorageCapacity(c); e += 5) {
                (void)Game::CheckStorageMove(c, e);
                (void)Game::GetMountingWeapon(c, e, Game::g_StorageView.browsed->items);
                (void)Game::GetMountingShield(e, Game::g_StorageView.browsed->items);
            }
            // Categories 0, 3 and 6 have sorts of their own; the stack sort takes its key only as
            // zero or nonzero.
            for (uint8_t key : Game::SortKeyRows(c)) {
                if (c == 0) Game::SortWeaponList(key);
                else if (c == 3) Game::SortShieldList(key);
                else if (c == 6) Game::SortItemStackList(key != 0);
                else Game::SortPartList(c, key);
            }
        }
        Game::MergeSelectedItemStacks(Game::g_StorageView.destination->items, buffer->selection, buffer->scratch);
        for (int32_t e = 0; e < 32; e += 3)
            (void)Game::TransferStorageEntry(0 | 16, Game::g_StorageView.destination->items, e,
                                             Game::g_StorageView.browsed->items);
        Game::MoveSelectionToDestination();
        Game::RemoveStorageEntry(0, 0, Game::g_StorageView.browsed->items);
        Game::RemoveStorageEntry(3, 0, Game::g_StorageView.browsed->items);
    }
    // The view's pointers are dropped so that none carries over to the next input.
    Game::g_StorageView = {};
}
