// The storage list's worst sorts: 32 weapons whose display records are rebuilt for
// every entry on every pass (all keys different, so 32 passes), and 256 item stacks
// with 256 different counts.
#include "game/base/GameHeap.h"
#include "game/menu/StorageBlocks.h"
#include "game/session/GameServices.h"
#include "support/MenuDataBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

using namespace OV::Game;

// Builds a zeroed storage buffer with full weapon and item lists and registers it for the sort
// functions, which take no buffer argument and reach it through SetStorageSides. The caller must
// keep the returned pointer alive while it sorts; handing over the unique_ptr does not move the
// buffer itself. Each benchmark then sorts the same buffer again and again, switching the key.
std::unique_ptr<StorageBuffer> MakeBuffer() {
    ResetAllGameState();
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    auto buffer = std::make_unique<StorageBuffer>();
    std::memset(buffer.get(), 0, sizeof(StorageBuffer));
    ContainerImage& items = buffer->containerBlock.items;
    for (int32_t w = 0; w < 32; ++w) {
        // Strength runs from -16 to 15, so no two blades share a value.
        items.blades[size_t(w)] = OV::Test::MakeBlade(uint8_t(w + 1), {.strength = int8_t(w - 16)});
        // Slot numbers count from one: the blade at index 0 names weapon 1, and that weapon names
        // blade 1 in return.
        items.blades[size_t(w)].assembledWeaponSlot = uint8_t(w + 1);
        items.grips[size_t(w)] = OV::Test::MakeGrip(uint16_t(w + 1), {}, 3);
        WeaponEntry& e = items.weapons[size_t(w)];
        e.index = uint8_t(w + 1), e.bladeSlot = uint8_t(w + 1), e.gripSlot = uint8_t(w + 1);
        for (size_t g = 0; g < 3; ++g) {
            // Each weapon has three gems of its own: weapon index 31 takes gems 93 to 95, stored
            // as slots 94 to 96.
            const int32_t gem = 3 * w + int32_t(g);
            items.gems[size_t(gem)] = OV::Test::MakeGem(int16_t(gem + 1));
            e.gemSlots[g] = uint8_t(gem + 1);
        }
        buffer->containerBlock.order.weapons[size_t(w)] = uint16_t(w + 1);
    }
    for (int32_t s = 0; s < 256; ++s) {
        items.misc[size_t(s)] = {uint16_t(s + 1), uint8_t(s % 100 + 1), uint8_t(s + 1)};
        // The last entry is 256, which does not fit in a byte.
        buffer->containerBlock.order.items[size_t(s)] = uint16_t(s + 1);
    }
    SetStorageSides(*buffer, 1);
    return buffer;
}

void BM_SortWeapons(benchmark::State& state) {
    auto buffer = MakeBuffer();
    // The flip comes before the test, so the first sort uses key 8, the next 0, and so on.
    int32_t flip = 0;
    for (auto _ : state) {
        // Alternate between two keys so that each sort reorders the list again.
        SortWeaponList((flip ^= 1) != 0 ? 8 : 0);
        benchmark::DoNotOptimize(buffer->containerBlock.order.weapons);
    }
}
BENCHMARK(BM_SortWeapons)->Unit(benchmark::kMicrosecond);

void BM_SortItemStacks(benchmark::State& state) {
    auto buffer = MakeBuffer();
    int32_t flip = 0;
    for (auto _ : state) {
        // Passes true first and then alternates, so a sort does not start from its own last
        // result.
        SortItemStackList((flip ^= 1) != 0);
        benchmark::DoNotOptimize(buffer->containerBlock.order.items);
    }
}
BENCHMARK(BM_SortItemStacks)->Unit(benchmark::kMicrosecond);

}  // namespace
