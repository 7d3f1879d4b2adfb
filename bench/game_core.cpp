// The game heap under a mix of allocations and frees from both ends, and the
// rebuild of an LFO selector table over a boot image of full size.
#include "content/ModuleData.h"
#include "game/base/GameHeap.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_GameHeapMixedEnds(benchmark::State& state) {
    const auto live = static_cast<size_t>(state.range(0));
    std::mt19937 random(7);
    std::vector<void*> blocks(live, nullptr);
    OV::Game::InitGameHeap(OV::Game::GetGameHeapArena(), OV::Game::kGameHeapArenaBytes);
    for (auto _ : state) {
        const size_t i = random() % live;
        if (blocks[i] != nullptr) {
            (i & 1 ? OV::Game::GameHeapFreeTop : OV::Game::GameHeapFreeBottom)(blocks[i]);
            blocks[i] = nullptr;
        } else {
            const uint32_t bytes = 16 + random() % 4096;
            blocks[i] = (i & 1) ? OV::Game::GameHeapAllocTop(bytes) : OV::Game::GameHeapAllocBottom(bytes);
        }
        benchmark::DoNotOptimize(blocks[i]);
    }
    OV::Game::ResetGameHeap();
}
BENCHMARK(BM_GameHeapMixedEnds)->Arg(64)->Arg(1024);

// Waveform words that never jump: every selector runs to the end of the image,
// the longest walk there is.
void BM_LfoTableOverFullImage(benchmark::State& state) {
    constexpr uint32_t kImage = 335872;
    static std::vector<uint8_t> image(kImage, 0x11);
    const OV::Content::ConsoleAddressRecord owner{"SLUS_077.13", 0x80010000, kImage, image.data(), kImage, 2, 2};
    std::vector<uint8_t> module(256 * 4);
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t address = 0x80010000 + i * 1312;
        for (int b = 0; b < 4; ++b) module[4 * i + b] = static_cast<uint8_t>(address >> (8 * b));
    }
    std::vector<const void*> table(256);
    const OV::Content::PointerTableRecord row{"SLUS_077.13", 0, 256, table.data(), 256, &owner};
    const OV::Content::ConsoleAddressMap map;
    for (auto _ : state) benchmark::DoNotOptimize(OV::Content::TranslatePointerTable(row, module, map));
}
BENCHMARK(BM_LfoTableOverFullImage)->Unit(benchmark::kMillisecond);

}  // namespace
