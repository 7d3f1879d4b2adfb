// Sequential raw-sector reads over a synthetic 200+ MB disc image: the BIN, and a
// CHD of it per CD codec, beside chdman's own extraction of the same CHD.
// The images are made once under $TMPDIR/ov-bench-content and reused.
#include "content/CdSector.h"
#include "content/Disc.h"
#include "core/Process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace OV::Content;

namespace {

constexpr uint32_t kFileSectors = 100000;  // 204.8 MB of user data, 235 MB raw
// Sectors 16 to 18 hold the volume descriptor, its terminator and the root directory, so the
// file's data starts directly after them.
constexpr uint32_t kFirstFileSector = 19;

std::filesystem::path WorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::filesystem::path(tmp ? tmp : "/tmp") / "ov-bench-content";
}

// Writes the ISO 9660 both-endian form, little-endian in the first four bytes and big-endian in
// the next four: 0x01020304 becomes 04 03 02 01 01 02 03 04.
void PutBoth32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = at[7 - i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutRecord(uint8_t* at, const char* name, uint8_t nameLength, uint32_t extent, uint32_t size, bool directory) {
    // Directory records have an even length, so a name of even length gets one pad byte: a 1-byte
    // name gives 34, the 10-byte "DATA.BIN;1" gives 33 + 10 + 1 = 44. The pad byte is not written
    // here; it is zero because UserSector clears the sector first.
    const uint8_t length = static_cast<uint8_t>(33 + nameLength + (nameLength % 2 == 0 ? 1 : 0));
    at[0] = length;
    PutBoth32(at + 2, extent);
    PutBoth32(at + 10, size);
    at[25] = directory ? 2 : 0;
    at[32] = nameLength;
    std::memcpy(at + 33, name, nameLength);
}

// User data of one sector: a volume with one large file whose bytes are about as
// compressible as game data (runs, small tables and noise).
void UserSector(uint32_t lba, uint32_t totalSectors, uint8_t* out) {
    // Sectors 0 to 15 match no branch below and stay zero, as does each field the other branches
    // leave unset.
    std::memset(out, 0, 2048);
    if (lba == 16) {
        out[0] = 1;
        std::memcpy(out + 1, "CD001", 5);
        out[6] = 1;
        std::memset(out + 40, ' ', 32);
        std::memcpy(out + 40, "OVBENCH", 7);
        PutBoth32(out + 80, totalSectors);
        // The root directory's record inside the volume descriptor. It must name the same extent
        // and size as the directory written for sector 18, since a reader finds the directory
        // through it.
        PutRecord(out + 156, "\0", 1, 18, 2048, true);
    } else if (lba == 17) {
        out[0] = 255;
        std::memcpy(out + 1, "CD001", 5);
    } else if (lba == 18) {
        // The one-byte names 0 and 1 stand for the directory itself and its parent; for the root
        // both point back to sector 18. Each record takes 34 bytes, hence the offsets 0, 34 and
        // 68.
        PutRecord(out, "\0", 1, 18, 2048, true);
        PutRecord(out + 34, "\1", 1, 18, 2048, true);
        PutRecord(out + 68, "DATA.BIN;1", 10, kFirstFileSector, kFileSectors * 2048u, false);
    } else if (lba >= kFirstFileSector) {
        // Seeding from the sector number makes the content repeatable and independent of the order
        // in which sectors are made.
        uint32_t state = lba * 2654435761u;
        for (uint32_t i = 0; i < 2048; ++i) {
            state = state * 1664525u + 1013904223u;
            // The kind changes every 256 bytes, so each sector holds every kind twice. Sector 19
            // starts with noise (19 % 4 = 3), then zeros, a ramp of 0 to 63, and values 0 to 7
            // from the top three bits of the state.
            const uint32_t kind = (lba + i / 256) % 4;
            out[i] = kind == 0 ? 0 : kind == 1 ? static_cast<uint8_t>(i & 0x3F) : static_cast<uint8_t>(state >> (kind == 2 ? 29 : 24));
        }
    }
}

// The chd map goes from codec name to file and has an entry only where the CHD exists or chdman
// has just made it; the benchmarks take a missing key as a reason to skip.
struct Images {
    std::filesystem::path bin, cue;
    std::map<std::string, std::filesystem::path> chd;
    std::string error;
};

Images& Prepare() {
    // The static runs this once per process, on the first call. The benchmarks call Prepare before
    // their timed loops, so building the images is not measured.
    static Images images = [] {
        Images made;
        const auto folder = WorkFolder();
        std::filesystem::create_directories(folder);
        made.bin = folder / "bench.bin";
        made.cue = folder / "bench.cue";
        const uint32_t total = kFirstFileSector + kFileSectors;
        std::error_code error;
        // On a missing file file_size returns the largest value, so the comparison also fails then
        // and the image is built. Only the size is checked (100019 * 2352 = 235,244,688 bytes):
        // after a change to UserSector that keeps the sector count, the work folder has to be
        // deleted by hand.
        if (std::filesystem::file_size(made.bin, error) != uint64_t{total} * 2352) {
            // The stream closes at the end of this block, which puts the whole BIN in the file
            // before chdman reads it.
            std::ofstream out(made.bin, std::ios::binary | std::ios::trunc);
            std::vector<uint8_t> user(2048), raw(2352);
            for (uint32_t lba = 0; lba < total; ++lba) {
                UserSector(lba, total, user.data());
                EncodeMode2Form1Sector(lba, 0x08, std::span<const uint8_t, 2048>(user.data(), 2048),
                                       std::span<uint8_t, 2352>(raw.data(), 2352));
                out.write(reinterpret_cast<const char*>(raw.data()), 2352);
            }
            std::ofstream(made.cue) << "FILE \"bench.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
            // CHDs of an earlier BIN would pass the exists test below and be measured against the
            // new one, so they go whenever the BIN is rewritten.
            for (const char* codec : {"cdlz", "cdzl", "cdfl", "cdzs"}) std::filesystem::remove(folder / (std::string(codec) + ".chd"));
        }
        for (const char* codec : {"cdlz", "cdzl", "cdfl", "cdzs"}) {
            const auto chd = folder / (std::string(codec) + ".chd");
            if (!std::filesystem::exists(chd)) {
                auto run = OV::Core::RunProcess({"chdman", "createcd", "-f", "-i", made.cue.string(), "-o", chd.string(),
                                                 "-c", codec},
                                                folder / "chdman.log");
                if (!run || *run != 0) continue;  // this chdman may lack the codec
            }
            made.chd[codec] = chd;
        }
        return made;
    }();
    return images;
}

// Whether this chdman makes a CHD with the codec, tried on an image of 300 empty sectors.
bool ChdmanMakes(const std::string& codec) {
    const auto folder = WorkFolder() / "probe";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    std::ofstream(folder / "probe.bin", std::ios::binary) << std::string(300 * 2352, '\0');
    std::ofstream(folder / "probe.cue") << "FILE \"probe.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
    const auto chd = folder / ("probe-" + codec + ".chd");
    auto run = OV::Core::RunProcess({"chdman", "createcd", "-f", "-i", (folder / "probe.cue").string(), "-o",
                                     chd.string(), "-c", codec},
                                    folder / "chdman.log");
    // Has to be settled before the folder is removed, because it looks for the CHD inside it.
    const bool made = run && *run == 0 && std::filesystem::exists(chd);
    std::filesystem::remove_all(folder, error);
    return made;
}

// Opening the disc stays outside the timing. One iteration is a pass over the whole image, one
// sector per call, so the cost of each ReadSectors call is part of the result.
void ReadAllSectors(benchmark::State& state, const std::filesystem::path& path) {
    auto disc = Disc::Open(path);
    if (!disc) {
        state.SkipWithError(disc.ErrorText().c_str());
        return;
    }
    DiscImage& image = (*disc)->Image();
    std::vector<uint8_t> sector(2352);
    for (auto _ : state) {
        for (uint32_t s = 0; s < image.sectorCount; ++s) {
            if (!image.ReadSectors(s, 1, sector)) {
                state.SkipWithError("read failed");
                return;
            }
        }
        benchmark::DoNotOptimize(sector.data());
    }
    // Counts raw bytes, 2352 a sector, not the 2048 of user data. The iteration count is 64 bits
    // wide and comes first, which keeps the product from wrapping at 32 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.sectorCount * 2352));
}

void Bin(benchmark::State& state) { ReadAllSectors(state, Prepare().bin); }

void Chd(benchmark::State& state, const std::string& codec) {
    auto it = Prepare().chd.find(codec);
    if (it == Prepare().chd.end()) {
        state.SkipWithError(("chdman cannot make " + codec).c_str());
        return;
    }
    ReadAllSectors(state, it->second);
}

// chdman extractcd of the same CHD to a BIN, timed by the wall clock.
void ChdmanExtract(benchmark::State& state, const std::string& codec) {
    auto it = Prepare().chd.find(codec);
    if (it == Prepare().chd.end()) {
        state.SkipWithError(("chdman cannot make " + codec).c_str());
        return;
    }
    const auto folder = WorkFolder();
    for (auto _ : state) {
        // The work happens in a child process, so the time is taken around RunProcess and includes
        // starting chdman.
        const auto start = std::chrono::steady_clock::now();
        auto run = OV::Core::RunProcess({"chdman", "extractcd", "-f", "-i", it->second.string(), "-o",
                                         (folder / "extract.cue").string(), "-ob", (folder / "extract.bin").string()},
                                        folder / "chdman.log");
        const auto stop = std::chrono::steady_clock::now();
        if (!run || *run != 0) {
            state.SkipWithError("chdman extractcd failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    // The BIN's size stands for the bytes of one extraction, which makes the rate comparable with
    // the raw-byte rate of ReadAllSectors.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(Prepare().bin)));
    // Frees the large output; the small extract.cue stays and is overwritten through -f next time.
    std::filesystem::remove(folder / "extract.bin");
}

}  // namespace

BENCHMARK(Bin)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Chd, cdlz, "cdlz")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Chd, cdzl, "cdzl")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Chd, cdfl, "cdfl")->Unit(benchmark::kMillisecond)->Iterations(3);
// cdzs (zstd) exists only in newer chdman releases: its case is registered when this
// chdman makes such a CHD of a small image, and otherwise named as skipped with the reason.
const bool g_CdzsRegistered = [] {
    // Runs during static initialization, so chdman is probed at every start of the program, even
    // when a filter selects other cases. The constant exists only to trigger this.
    if (ChdmanMakes("cdzs")) {
        // The name is spelled out to match the Chd/codec form that BENCHMARK_CAPTURE gives the
        // other cases.
        benchmark::RegisterBenchmark("Chd/cdzs", Chd, std::string("cdzs"))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    } else {
        std::fprintf(stderr, "Chd/cdzs: skipped: this chdman cannot make cdzs CHDs\n");
    }
    return true;
}();
// UseManualTime makes the library report the values passed to SetIterationTime; without it they
// would be ignored.
BENCHMARK_CAPTURE(ChdmanExtract, cdlz, "cdlz")->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_CAPTURE(ChdmanExtract, cdzl, "cdzl")->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_CAPTURE(ChdmanExtract, cdfl, "cdfl")->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
