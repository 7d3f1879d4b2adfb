#include "core/AtomicFile.h"

#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

size_t OpenDescriptors() {
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

// A batch flushes and closes every file it holds, past its open-file budget and on many
// threads, and a failure names the first file (in the order given) that could not be
// flushed, with the system's reason: here pipes, which cannot be flushed, and a folder
// removed before its flush.
TEST(AtomicFile, FlushBatchNamesWhatItCouldNotFlush) {
    TempDir dir;
    fs::create_directories(dir / "a");
    const size_t before = OpenDescriptors();
    {
        // Room for 256 more descriptors: a batch that kept every file open would run out.
        struct LowLimit {
            rlimit saved{};
            explicit LowLimit(rlim_t most) {
                ::getrlimit(RLIMIT_NOFILE, &saved);
                const rlimit low{std::min(saved.rlim_cur, most), saved.rlim_max};
                ::setrlimit(RLIMIT_NOFILE, &low);
            }
            ~LowLimit() { ::setrlimit(RLIMIT_NOFILE, &saved); }
        } low(before + 256);
        FlushBatch batch(dir.Path());
        for (int i = 0; i < 1000; ++i) {
            Result<OpenFolder> folder = OpenFolderAt(dir / "a");
            ASSERT_TRUE(folder);
            int error = 0;
            std::optional<UniqueFd> file = CreateFileIn(*folder, std::to_string(i), error);
            ASSERT_TRUE(file) << std::strerror(error);
            ASSERT_TRUE(WriteAll(file->Get(), "x"));
            ASSERT_FALSE(batch.Add(std::move(*file), fs::path("a") / std::to_string(i)));
        }
        EXPECT_FALSE(batch.Finish());
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(Read(dir / "a/999"), "x");

    FlushBatch batch(dir.Path());
    for (int i = 0; i < 40; ++i) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[1]);
        UniqueFd file(ends[0]);
        if (i != 7 && i != 30) {
            int error = 0;
            Result<OpenFolder> folder = OpenFolderAt(dir / "a");
            ASSERT_TRUE(folder);
            file = std::move(*CreateFileIn(*folder, "f" + std::to_string(i), error));
        }
        ASSERT_FALSE(batch.Add(std::move(file), fs::path("a") / ("f" + std::to_string(i))));
    }
    std::optional<WriteFailure> failed = batch.Finish();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->step, WriteStep::Flush);
    EXPECT_EQ(failed->path, dir / "a/f7");
    EXPECT_EQ(failed->error, EINVAL);
    EXPECT_EQ(OpenDescriptors(), before);

    fs::create_directories(dir / "b");
    int error = 0;
    Result<OpenFolder> b = OpenFolderAt(dir / "b");
    ASSERT_TRUE(b);
    std::optional<UniqueFd> file = CreateFileIn(*b, "f", error);
    ASSERT_TRUE(file);
    ASSERT_FALSE(batch.Add(std::move(*file), "b/f"));
    fs::remove_all(dir / "b");
    failed = batch.Finish();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->step, WriteStep::FlushFolder);
    EXPECT_EQ(failed->path, dir / "b");
    EXPECT_EQ(failed->Reason(), std::strerror(ENOENT));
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
