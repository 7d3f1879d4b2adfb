// Emulated CD reads on a disc laid out by genisoimage, which gives an empty file the
// first sector of the file that follows it: every data sector must read back its
// file's bytes, never the zeros of an empty file listed at the same sector.
#include "content/ContentStore.h"
#include "content/Disc.h"
#include "content/DiscDrive.h"
#include "support/SyntheticDisc.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

using namespace OV::Content;
using namespace OV::Test;

namespace {

constexpr int kFolders = 300;

TEST(EmptyFileSectors, EverySectorOfEveryFileReadsItsBytes) {
    TempDir dir;
    const std::filesystem::path tree = dir / "tree";
    for (int i = 0; i < kFolders; ++i) {
        const std::string folder = fmt::format("D{:03}", i);
        WriteFile(tree / folder / "A.DAT", "");
        WriteFile(tree / folder / "B.DAT", RandomBytes(1 + (i * 997) % 6000, static_cast<uint32_t>(i)));
        WriteFile(tree / folder / "C.DAT", "");
    }
    const std::filesystem::path iso = dir / "disc.iso";
    ASSERT_TRUE(MakeIsoWithGenisoimage(tree, iso, "OVEMPTY", dir / "tools.log")) << ReadFile(dir / "tools.log");
    auto disc = Disc::Open(iso);
    ASSERT_TRUE(disc) << disc.ErrorText();

    // The data folder as the extractor lays it out: files.tsv in path order, raw files.
    const std::filesystem::path data = dir / "data";
    std::string manifest = "lba\tsize\tform\tpath\n";
    std::set<uint32_t> emptySectors;
    std::vector<DiscEntry> files;
    for (const DiscEntry& entry : (*disc)->Entries()) {
        if (entry.directory) continue;
        auto bytes = (*disc)->ReadFile(entry);
        ASSERT_TRUE(bytes) << bytes.ErrorText();
        WriteFile(data / "disc" / entry.path, std::string(bytes->begin(), bytes->end()));
        manifest += fmt::format("{}\t{}\traw\t{}\n", entry.sector, entry.size, entry.path);
        if (entry.size == 0) emptySectors.insert(entry.sector);
        else files.push_back(entry);
    }
    WriteFile(data / "files.tsv", manifest);
    ASSERT_EQ(files.size(), size_t{kFolders});

    // The fixture is real: empty files sit at the first sectors of data files.
    size_t shared = 0;
    for (const DiscEntry& file : files) shared += emptySectors.count(file.sector);
    EXPECT_GT(shared, size_t{kFolders / 2});

    ScopedContentStore scope;
    ASSERT_TRUE(LoadContentStore(data));
    size_t wrong = 0;
    for (const DiscEntry& file : files) {
        const std::string expected = ReadFile(tree / file.path.substr(0, 4) / file.path.substr(5));
        const uint32_t sectors = (file.size + 2047) / 2048;
        std::string out(size_t{sectors} * 2048, '\x55');
        const int32_t result = ReadDiscSectors(static_cast<int32_t>(file.sector), static_cast<uint32_t>(out.size()), out.data());
        if (result != 1 || out.substr(0, file.size) != expected || out.find_first_not_of('\0', file.size) != std::string::npos)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << "of " << files.size() << " files";
    DestroyReadFileSet();
}

}  // namespace
