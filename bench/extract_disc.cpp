// `OV.Extract extract` of a synthetic disc of about 320 MB (a MODE2/2352 CUE/BIN made
// from a genisoimage tree, no movies or XA, so no conversion runs) beside xorriso's
// extraction of the same tree as an ISO. Both write to the same file system; the output
// folder is removed between runs, outside the timing.
#include "tests/support/EffectPackageFixture.h"
#include "tests/support/SyntheticDisc.h"

#include "core/Process.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace OV::Test;

void Write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}


struct Disc {
    fs::path root;
    fs::path iso, cue, program;
    uint64_t bytes = 0;
    bool ok = false;

    Disc() {
        char pattern[] = "/tmp/ov-bench-extract-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        root = pattern;
        const fs::path tree = root / "tree";
        // 120 large files (1.5 to 3.5 MB) and 1,600 small ones (1 to 33 KB) in 40 folders.
        for (int i = 0; i < 120; ++i) {
            const size_t size = 1500000 + size_t(i) * 16807 % 2000000;
            Write(tree / fmt::format("BIG{:02}/F{:04}.BIN", i % 8, i), RandomBytes(size, i + 1));
            bytes += size;
        }
        for (int i = 0; i < 1600; ++i) {
            const size_t size = 1000 + size_t(i) * 7919 % 32768;
            Write(tree / fmt::format("SMALL{:02}/S{:04}.DAT", i % 32, i), RandomBytes(size, 5000 + i));
            bytes += size;
        }
        Write(tree / "EFFECT/E000.P", OV::Test::OneStreamEffectPackage());
        iso = root / "disc.iso";
        if (!MakeIsoWithGenisoimage(tree, iso, "OVBENCH", root / "tools.log")) return;
        Write(root / "disc.bin", WrapIsoToBin(Read(iso)));
        cue = root / "disc.cue";
        Write(cue, CueSheetFor("disc.bin"));
        std::error_code error;
        program = fs::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "bin" / "OV.Extract";
        ok = fs::exists(program, error);
    }
    ~Disc() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};

Disc& Shared() {
    static Disc disc;
    return disc;
}

// Output folders: beside the disc (arg 0, the disc's file system, where OV.Extract's one
// flush before it publishes files.tsv waits for the disk) or in /dev/shm (arg 1, memory:
// the copy alone).
fs::path OutputFolder(const benchmark::State& state, const char* name) {
    return (state.range(0) == 0 ? Shared().root : fs::path("/dev/shm")) / fmt::format("ov-bench-{}", name);
}

void RunTimed(benchmark::State& state, const std::vector<std::vector<std::string>>& commands, const fs::path& out) {
    Disc& disc = Shared();
    if (!disc.ok) {
        state.SkipWithError("fixture failed (genisoimage or OV.Extract missing)");
        return;
    }
    std::error_code ignored;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out, ignored);
        state.ResumeTiming();
        for (const std::vector<std::string>& arguments : commands) {
            auto run = OV::Core::RunProcess(arguments, disc.root / "run.log");
            if (!run || *run != 0) {
                state.SkipWithError(Read(disc.root / "run.log").c_str());
                break;
            }
        }
    }
    fs::remove_all(out, ignored);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * disc.bytes));
}

void BM_OvExtractCue(benchmark::State& state) {
    Disc& disc = Shared();
    const fs::path out = OutputFolder(state, "ov");
    // No FFmpeg for the child: nothing but the copy, the manifest and the one effect stream.
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    ::setenv("PATH", "/nonexistent", 1);
    RunTimed(state, {{disc.program.string(), "extract", disc.cue.string(), out.string()}}, out);
    ::setenv("PATH", saved.c_str(), 1);
}

void BM_XorrisoExtractIso(benchmark::State& state) {
    Disc& disc = Shared();
    const fs::path out = OutputFolder(state, "xorriso");
    RunTimed(state, {{"/usr/bin/xorriso", "-osirrox", "on", "-indev", disc.iso.string(), "-extract", "/", out.string()}},
             out);
}

// xorriso leaves its files to the kernel's write-back; with one flush of the file system
// afterwards it does what OV.Extract does before it publishes its manifest.
void BM_XorrisoExtractIsoThenSync(benchmark::State& state) {
    Disc& disc = Shared();
    const fs::path out = OutputFolder(state, "xorriso");
    RunTimed(state,
             {{"/usr/bin/xorriso", "-osirrox", "on", "-indev", disc.iso.string(), "-extract", "/", out.string()},
              {"/usr/bin/sync", "-f", out.string()}},
             out);
}

BENCHMARK(BM_OvExtractCue)->ArgName("memory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_XorrisoExtractIso)->ArgName("memory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_XorrisoExtractIsoThenSync)->ArgName("memory")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
