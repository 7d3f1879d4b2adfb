// Disc verification over a 700 MB image: VerifyDisc on the BIN and on a CHD of it,
// beside sha256sum and openssl dgst -sha256 on the same BIN in the same run. The
// images are made in $TMPDIR at start and removed at the end.
#include "content/CdSector.h"
#include "core/Process.h"
#include "launcher/LauncherSeams.h"
#include "launcher/Verify.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace OV::Launcher;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSectors = 297620;  // 700,002,240 bytes raw

fs::path WorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp ? tmp : "/tmp") / ("ov-bench-launcher-" + std::to_string(::getpid()));
}

void PutBoth32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = at[7 - i] = static_cast<uint8_t>(value >> (8 * i));
}

// An ISO 9660 volume whose one file fills the disc with data about as compressible as
// a game's (runs, small tables and noise).
void UserSector(uint32_t lba, uint8_t* out) {
    std::memset(out, 0, 2048);
    if (lba == 16) {
        out[0] = 1;
        std::memcpy(out + 1, "CD001", 5);
        out[6] = 1;
        std::memset(out + 40, ' ', 32);
        PutBoth32(out + 80, kSectors);
        out[156] = 34;
        PutBoth32(out + 158, 18);
        PutBoth32(out + 166, 2048);
        out[181] = 2;
        out[188] = 1;
    } else if (lba == 17) {
        out[0] = 255;
        std::memcpy(out + 1, "CD001", 5);
        out[6] = 1;
    } else if (lba == 18) {
        for (int r = 0; r < 2; ++r) {
            uint8_t* at = out + 34 * r;
            at[0] = 34;
            PutBoth32(at + 2, 18);
            PutBoth32(at + 10, 2048);
            at[25] = 2;
            at[32] = 1;
            at[33] = static_cast<uint8_t>(r);
        }
        uint8_t* file = out + 68;
        file[0] = 33 + 13 + 0;
        PutBoth32(file + 2, 19);
        PutBoth32(file + 10, (kSectors - 19) * 2048u);
        file[32] = 13;
        std::memcpy(file + 33, "SLUS_077.13;1", 13);
    } else if (lba >= 19) {
        uint32_t state = lba * 2654435761u;
        for (uint32_t i = 0; i < 2048; ++i) {
            state = state * 1664525u + 1013904223u;
            const uint32_t kind = (lba + i / 256) % 4;
            out[i] = kind == 0   ? 0
                     : kind == 1 ? static_cast<uint8_t>(i & 0x3F)
                                 : static_cast<uint8_t>(state >> (kind == 2 ? 29 : 24));
        }
    }
}

struct Images {
    fs::path folder, bin, cue, chd;
    std::string error;
};

Images& Made() {
    static Images images;
    return images;
}

bool MakeImages() {
    Images& made = Made();
    made.folder = WorkFolder();
    fs::create_directories(made.folder);
    made.bin = made.folder / "bench.bin";
    made.cue = made.folder / "bench.cue";
    made.chd = made.folder / "bench.chd";
    {
        std::ofstream out(made.bin, std::ios::binary | std::ios::trunc);
        std::vector<uint8_t> user(2048), raw(2352);
        for (uint32_t lba = 0; lba < kSectors; ++lba) {
            UserSector(lba, user.data());
            OV::Content::EncodeMode2Form1Sector(lba, lba + 1 == kSectors ? 0x89 : 0x08,
                                                std::span<const uint8_t, 2048>(user.data(), 2048),
                                                std::span<uint8_t, 2352>(raw.data(), 2352));
            out.write(reinterpret_cast<const char*>(raw.data()), 2352);
        }
        std::ofstream(made.cue) << "FILE \"bench.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
    }
    auto run = OV::Core::RunProcess({"chdman", "createcd", "-f", "-i", made.cue.string(), "-o", made.chd.string()},
                                    made.folder / "chdman.log");
    if (!run || *run != 0) made.chd.clear();
    auto digest = HashFileSha256(made.bin, {});
    if (!digest) return false;
    g_LauncherSeams.supportedDump = SupportedDump{uint64_t{kSectors} * 2352, *digest, std::string(40, '0')};
    return true;
}

void Verify(benchmark::State& state, const fs::path& image) {
    if (image.empty()) {
        state.SkipWithError("chdman could not make the CHD");
        return;
    }
    for (auto _ : state) {
        auto verified = VerifyDisc(image, {});
        if (!verified) {
            state.SkipWithError(verified.ErrorText().c_str());
            return;
        }
        benchmark::DoNotOptimize(verified->sha256.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * uint64_t{kSectors} * 2352));
}

void VerifyBin(benchmark::State& state) { Verify(state, Made().bin); }
void VerifyChd(benchmark::State& state) { Verify(state, Made().chd); }

// A whole tool run on the BIN, timed by the wall clock.
void Tool(benchmark::State& state, std::vector<std::string> arguments) {
    arguments.push_back(Made().bin.string());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto run = OV::Core::RunProcess(arguments, Made().folder / "tool.log");
        const auto stop = std::chrono::steady_clock::now();
        if (!run || *run != 0) {
            state.SkipWithError("the tool failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * uint64_t{kSectors} * 2352));
}

}  // namespace

BENCHMARK(VerifyBin)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(VerifyChd)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Tool, sha256sum, std::vector<std::string>{"sha256sum"})
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK_CAPTURE(Tool, openssl_dgst_sha256, std::vector<std::string>{"openssl", "dgst", "-sha256"})
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const bool made = MakeImages();
    if (made) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Made().folder, ignored);
    return made ? 0 : 1;
}
