#include "core/AtomicFile.h"

#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace OV::Core {
namespace {

namespace fs = std::filesystem;
using OV::Test::TempDir;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A link planted anywhere below the root, on a folder or at the name, is refused with
// the reason, and nothing is written where it points.
TEST(AtomicFile, WritesBelowARootRefuseLinksOnTheWay) {
    TempDir dir;
    const fs::path root = dir / "out";
    const fs::path outside = dir / "outside";
    fs::create_directories(root / "a");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, root / "a" / "b");
    fs::create_symlink(outside / "victim", root / "a" / "name");

    Status written = WriteFileAtomicallyBelow(root, "a/b/c/file", "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.ErrorText(), "Cannot write " + (root / "a/b/c/file").string() + ": " + (root / "a/b").string() +
                                       " is a link");
    written = WriteFileAtomicallyBelow(root, "a/name", "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.ErrorText(),
              "Cannot write " + (root / "a/name").string() + ": " + (root / "a/name").string() + " is a link");
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::is_symlink(root / "a" / "name"));

    // The root itself is the caller's choice and may be a link.
    fs::create_directory_symlink(outside, dir / "chosen");
    ASSERT_TRUE(WriteFileAtomicallyBelow(dir / "chosen", "new/file", "data"));
    EXPECT_EQ(Read(outside / "new" / "file"), "data");
    EXPECT_FALSE(fs::exists(outside / "new" / "file.tmp"));
}

TEST(AtomicFile, ReplacesAndKeepsAsAsked) {
    TempDir dir;
    Result<OpenFolder> folder = OpenFolderAt(dir.Path());
    ASSERT_TRUE(folder);
    ASSERT_FALSE(WriteDurably(*folder, "f", "one"));
    ASSERT_FALSE(WriteDurably(*folder, "f", "two"));
    EXPECT_EQ(Read(dir / "f"), "two");

    DurableWriteOptions keep;
    keep.replace = false;
    std::optional<WriteFailure> failed = WriteDurably(*folder, "f", "three", keep);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->step, WriteStep::Commit);
    EXPECT_EQ(failed->error, EEXIST);
    EXPECT_EQ(Read(dir / "f"), "two");
    EXPECT_FALSE(fs::exists(dir / "f.tmp"));

    // A link at the temporary name is not written through.
    fs::create_symlink(dir / "victim", dir / "g.tmp");
    failed = WriteDurably(*folder, "g", "x");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->step, WriteStep::CreateTemporary);
    EXPECT_EQ(failed->Reason(), "is a link");
    EXPECT_FALSE(fs::exists(dir / "victim"));

    // The progress seam sees every moment, the bytes going out in two halves.
    std::vector<WriteProgress> seen;
    DurableWriteOptions watched;
    watched.onProgress = [&](WriteProgress moment) {
        if (moment == WriteProgress::HalfWritten) { EXPECT_EQ(fs::file_size(dir / "h.tmp"), 2u); }
        seen.push_back(moment);
    };
    ASSERT_FALSE(WriteDurably(*folder, "h", "abcd", watched));
    EXPECT_EQ(seen, (std::vector<WriteProgress>{WriteProgress::TemporaryCreated, WriteProgress::HalfWritten,
                                                 WriteProgress::Flushed, WriteProgress::Committed}));
}

// Only regular files are read; a FIFO is refused at once instead of waiting for a writer.
TEST(AtomicFile, ReadsOnlyRegularFiles) {
    TempDir dir;
    std::ofstream(dir / "file") << "text";
    OV::Test::MakeFifo(dir / "fifo");
    fs::create_directory(dir / "folder");
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(dir / "file", dir / "link");

    struct Case {
        const char* name;
        ReadFileOutcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {"file", ReadFileOutcome::Ok, "text"},
        {"link", ReadFileOutcome::Ok, "text"},
        {"fifo", ReadFileOutcome::NotRegular, ""},
        {"folder", ReadFileOutcome::NotRegular, ""},
        {"zero", ReadFileOutcome::NotRegular, ""},
        {"missing", ReadFileOutcome::Missing, ""},
        {"file/below", ReadFileOutcome::Missing, ""},
    };
    for (const Case& c : cases) {
        const ReadFileResult read =
            OV::Test::CallBounded(dir / "fifo", [&] { return ReadRegularFile(dir / c.name, 1024); });
        EXPECT_EQ(read.outcome, c.outcome) << c.name;
        EXPECT_EQ(read.bytes, c.text) << c.name;
        if (c.outcome == ReadFileOutcome::NotRegular) {
            EXPECT_EQ(read.error, "not a regular file") << c.name;
        }
    }
    EXPECT_EQ(ReadRegularFile(dir / "file", 3).outcome, ReadFileOutcome::TooLarge);
    Result<UniqueFd> fifo = OV::Test::CallBounded(dir / "fifo", [&] { return OpenRegularFile(dir / "fifo"); });
    ASSERT_FALSE(fifo);
    EXPECT_EQ(fifo.ErrorText(), "not a regular file");
    EXPECT_TRUE(OpenRegularFile(dir / "link"));
}

}  // namespace
}  // namespace OV::Core
