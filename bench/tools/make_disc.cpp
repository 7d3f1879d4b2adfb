// Writes the synthetic disc of the whole-process comparison (scripts/bench.sh compare)
// into a folder: disc.iso (genisoimage), disc.bin (the same sectors as MODE2/2352) and
// disc.cue. About 350 MB of BIN: 115 large files (1.5 to 3.5 MB) and 1,600 small ones
// (1 to 33 KB) in 40 folders, half random and half repeated text, so that the CHD
// codecs have something to compress, and one effect package with one small stream
// (an extraction needs one); no movies or XA, so no conversion runs.
#include "tests/support/EffectPackageFixture.h"
#include "tests/support/SyntheticDisc.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

bool Write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Alternating 4 KiB blocks of random bytes and of a repeated line.
std::string Contents(size_t size, uint32_t seed) {
    const std::string random = OV::Test::RandomBytes(size, seed);
    const std::string line = fmt::format("record {:08} of a synthetic disc file\n", seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = ((i >> 12) & 1) ? line[i % line.size()] : random[i];
    return bytes;
}


}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path tree = root / "tree";
    bool ok = true;
    for (int i = 0; i < 115; ++i)
        ok = ok && Write(tree / fmt::format("BIG{:02}/F{:04}.BIN", i % 8, i),
                         Contents(1500000 + size_t(i) * 16807 % 2000000, uint32_t(i + 1)));
    for (int i = 0; i < 1600; ++i)
        ok = ok && Write(tree / fmt::format("SMALL{:02}/S{:04}.DAT", i % 32, i),
                         Contents(1000 + size_t(i) * 7919 % 32768, uint32_t(5000 + i)));
    ok = ok && Write(tree / "EFFECT/E000.P", OV::Test::OneStreamEffectPackage());
    if (!ok) {
        std::fprintf(stderr, "cannot write the file tree under %s\n", tree.c_str());
        return 1;
    }
    const fs::path iso = root / "disc.iso";
    if (!OV::Test::MakeIsoWithGenisoimage(tree, iso, "OVBENCH", root / "tools.log")) {
        std::fprintf(stderr, "genisoimage failed (see %s)\n", (root / "tools.log").c_str());
        return 1;
    }
    std::ifstream in(iso, std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!Write(root / "disc.bin", OV::Test::WrapIsoToBin(image)) ||
        !Write(root / "disc.cue", OV::Test::CueSheetFor("disc.bin"))) {
        std::fprintf(stderr, "cannot write %s\n", (root / "disc.bin").c_str());
        return 1;
    }
    return 0;
}
