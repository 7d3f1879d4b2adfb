// Save documents and slot files: building, storing and loading a full state (every
// carried and stored item, every identifier set full; no fsync), and the time and
// peak heap of refusing hostile documents (16 MiB ones, and an object of colliding keys).
#include "core/Log.h"
#include "game/base/TestSeams.h"
#include "game/save/SaveDocument.h"
#include "game/save/SaveFiles.h"
#include "tests/game/save/SaveSamples.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include <malloc.h>

// Heap accounting through the global allocation functions.
namespace {
// Replaces the program's global new and delete with versions that keep a running total of live
// heap bytes and its highest value. PeakHeap restarts that highest value and reports the rise
// since, which Refuse reads around each decode. The other benchmarks prepare their state or text
// before the timed loop, so only the build, decode, store or load is measured. Storing and loading
// work in a BenchFolder that lasts as long as the benchmark function, with the global storage seam
// set first and put back at the end.
std::atomic<size_t> g_HeapBytes{0};
// Allocate only raises this; PeakHeap's constructor is what brings it back down to the live total.
std::atomic<size_t> g_HeapPeak{0};

// A size of zero becomes one byte, because operator new must return a non-null pointer even then,
// while malloc(0) may return null.
void* Allocate(size_t size) {
    void* pointer = std::malloc(size ? size : 1);
    if (!pointer) throw std::bad_alloc();
    // fetch_add returns the total before the addition, so the size is added once more to get the
    // total that includes this block. The usable size is counted instead of the requested one
    // because Release has only the pointer to go by, and both sides must count the same number.
    const size_t now = g_HeapBytes.fetch_add(malloc_usable_size(pointer)) + malloc_usable_size(pointer);
    size_t peak = g_HeapPeak.load();
    // A failed exchange reloads peak with the current value, so the loop ends either when this
    // total is stored or when another thread has stored one at least as high.
    while (now > peak && !g_HeapPeak.compare_exchange_weak(peak, now)) {
    }
    return pointer;
}

void Release(void* pointer) {
    if (!pointer) return;
    // The size has to be read before free, since the block may not be queried afterwards.
    g_HeapBytes.fetch_sub(malloc_usable_size(pointer));
    std::free(pointer);
}
}  // namespace

// The single, array and sized forms all go through the same pair of functions, so a block is added
// and subtracted alike whichever form frees it.
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Release(pointer); }

using namespace OV::Game::Save;
namespace fs = std::filesystem;

namespace {

struct BenchFolder {
    BenchFolder() {
        // mkdtemp writes the chosen name over the X characters in place, so pattern must be a
        // modifiable string and holds the real folder name afterwards. On failure the path stays
        // empty.
        std::string pattern = (fs::temp_directory_path() / "ov-bench-save-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~BenchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Peak heap above what was live when the measurement began, in MiB.
class PeakHeap {
public:
    // The peak is one global value, so measurements must not overlap: a second PeakHeap would
    // restart it for the first one too.
    PeakHeap() : base_(g_HeapBytes.load()) { g_HeapPeak.store(base_); }
    // The peak starts at base_ and only rises during a measurement, so the unsigned subtraction
    // does not wrap.
    double MiB() const { return static_cast<double>(g_HeapPeak.load() - base_) / (1024.0 * 1024.0); }

private:
    size_t base_;
};

void BuildFullState(benchmark::State& state) {
    const SaveState full = Samples::FullState();
    size_t bytes = 0;
    for (auto _ : state) {
        auto text = BuildSaveDocument(full);
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["document_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BuildFullState)->Unit(benchmark::kMillisecond);

void DecodeFullState(benchmark::State& state) {
    const std::string text = BuildSaveDocument(Samples::FullState()).Value();
    for (auto _ : state) benchmark::DoNotOptimize(DecodeSaveDocument(text));
}
BENCHMARK(DecodeFullState)->Unit(benchmark::kMillisecond);

// The same document in a form the one-pass reader leaves to the general reader (an
// escaped key): what an edited or foreign-written save costs.
void DecodeFullStateGeneralForm(benchmark::State& state) {
    std::string text = BuildSaveDocument(Samples::FullState()).Value();
    text.replace(text.find("\"checksum\""), 10, "\"\\u0063hecksum\"");
    for (auto _ : state) {
        auto decoded = DecodeSaveDocument(text);
        if (!decoded) state.SkipWithError(decoded.ErrorText().c_str());
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(DecodeFullStateGeneralForm)->Unit(benchmark::kMillisecond);

void StoreFullState(benchmark::State& state) {
    OV::Core::SetLogLevel(OV::Core::LogLevel::Info);
    OV::Game::g_TestSeams.storage = {nullptr, false};
    BenchFolder folder;
    const Files files = Files::Open(folder.path).Value();
    const SaveState full = Samples::FullState();
    for (auto _ : state) {
        // Each pass writes slot 0 again, so passes after the first replace an existing save.
        auto stored = files.Store(0, full, false);
        if (!stored) state.SkipWithError(stored.ErrorText().c_str());
    }
    ResetSaveState();
    OV::Game::g_TestSeams.storage = {};
}
BENCHMARK(StoreFullState)->Unit(benchmark::kMillisecond);

void LoadFullState(benchmark::State& state) {
    OV::Core::SetLogLevel(OV::Core::LogLevel::Info);
    OV::Game::g_TestSeams.storage = {nullptr, false};
    BenchFolder folder;
    const Files files = Files::Open(folder.path).Value();
    (void)files.Store(0, Samples::FullState(), false);
    for (auto _ : state) {
        auto loaded = files.Load(0);
        if (!loaded) state.SkipWithError(loaded.ErrorText().c_str());
        benchmark::DoNotOptimize(loaded);
    }
    ResetSaveState();
    OV::Game::g_TestSeams.storage = {};
}
BENCHMARK(LoadFullState)->Unit(benchmark::kMillisecond);

// ---- Hostile documents of 16 MiB ----

std::string DeepNesting() { return std::string(kMaxSaveBytes, '['); }

std::string MillionsOfKeys() {
    std::string text = "{";
    // The 32 bytes held back leave room for the last key to overshoot and for the eight-byte
    // ending. The hexadecimal counter makes the keys distinct, and "end" cannot match one because
    // n is not a hexadecimal digit.
    for (size_t i = 0; text.size() < kMaxSaveBytes - 32; ++i) fmt::format_to(std::back_inserter(text), "\"{:x}\":0,", i);
    return text + "\"end\":0}";
}

std::string HugeArray() {
    std::string text = "[0";
    while (text.size() < kMaxSaveBytes - 1) text += ",0";
    // One byte is kept for the closing bracket, so the text comes to exactly kMaxSaveBytes.
    text.resize(kMaxSaveBytes - 1);
    if (text.back() == ',') text.back() = '0';
    return text + "]";
}

// An object of 20,000 keys that fall in one bucket of a 1024-slot table under the
// standard library's hash.
std::string CollidingKeys() {
    std::string text = "{";
    // The low ten bits pick one of 1024 slots. The target is computed at run time because the hash
    // values differ between library implementations.
    const size_t target = std::hash<std::string_view>{}("k0") & 1023;
    size_t found = 0;
    // With an even hash about one key in 1024 matches, so some 20 million are tried; this happens
    // before the timed loop.
    for (uint64_t i = 0; found < 20000; ++i) {
        const std::string key = fmt::format("k{}", i);
        if ((std::hash<std::string_view>{}(key) & 1023) != target) continue;
        fmt::format_to(std::back_inserter(text), "{}\"{}\":0", found++ == 0 ? "" : ",", key);
    }
    return text + "}";
}

void Refuse(benchmark::State& state, std::string (*make)()) {
    const std::string text = make();
    double peak = 0;
    std::string error;
    for (auto _ : state) {
        // Created after the document text, so the text counts as base and only the decoder's own
        // memory shows.
        PeakHeap heap;
        auto decoded = DecodeSaveDocument(text);
        // Read while the result is still alive and before the error text is copied. The counter
        // reports the last pass.
        peak = heap.MiB();
        if (decoded) state.SkipWithError("a hostile document was accepted");
        else error = decoded.ErrorText();
    }
    state.counters["peak_heap_MiB"] = peak;
    state.SetLabel(error);
}
BENCHMARK_CAPTURE(Refuse, DeepNesting, DeepNesting)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refuse, MillionsOfKeys, MillionsOfKeys)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refuse, HugeArray, HugeArray)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refuse, CollidingKeys, CollidingKeys)->Unit(benchmark::kMillisecond);

}  // namespace
