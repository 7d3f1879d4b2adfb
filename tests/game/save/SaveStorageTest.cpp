/*
 * Runs the slot storage against real files in a temporary folder: naming, reading with fallback to
 * the backup, writing with confirmation, and locking. Most tests plant files by hand, call the
 * storage once or twice and compare exact error texts and file contents. Hooks installed through
 * the storage seams make an open or a removal fail, plant a file or stop a writer at a named step.
 * The last tests fork a child writer, so that a killed process or a live lock holder is real.
 */
#include "game/save/SaveStorage.h"

#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OV::Game::Save {
namespace {

namespace fs = std::filesystem;
using Test::ReadFile;
using Test::TempDir;
using Test::WriteFile;

// Accepts texts that begin with "GOOD".
const SaveValidator kValidator = [](std::string_view bytes) -> Core::Status {
    // Taking the substring of a shorter text such as "BAD" is fine, as it is cut to the text's
    // length and then fails the comparison.
    if (bytes.substr(0, 4) == "GOOD") return {};
    return Core::MakeError("/: malformed JSON");
};

class SaveStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSaveState();
        storage_ = OpenSaveStorage(dir_.Path()).Value();
    }
    // gtest calls this after a failed ASSERT in the test body too, so an aborted test also resets
    // the state.
    void TearDown() override { ResetSaveState(); }

    fs::path Slot(int slot) const { return MakeSlotPath(storage_, slot).Value(); }
    fs::path Backup(int slot) const { return MakeBackupPath(Slot(slot)); }
    std::string Contents(const fs::path& path) const { return fs::exists(path) ? ReadFile(path) : "<none>"; }
    // Counts every entry in the folder, including locks, temporaries and subfolders, so a leftover
    // of a write shows up as a wrong number.
    size_t FileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()));
    }

    TempDir dir_;
    SaveStorage storage_;
};

TEST_F(SaveStorageTest, OpensTheFolderAndNamesTheSlots) {
    EXPECT_EQ(OpenSaveStorage("").ErrorText(), "Save directory is missing");
    // None of the three levels exists yet; opening has to create them all.
    const fs::path nested = dir_ / "a/b/c";
    auto opened = OpenSaveStorage(nested);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorText();
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(opened->directory.is_absolute());
    WriteFile(dir_ / "file", "x");
    EXPECT_EQ(OpenSaveStorage(dir_ / "file").ErrorText(), fmt::format("Open '{}': not a directory", (dir_ / "file").string()));

    EXPECT_EQ(MakeSlotPath(storage_, 0).Value().filename(), "slot00.ovsave");
    EXPECT_EQ(MakeSlotPath(storage_, 99).Value().filename(), "slot99.ovsave");
    EXPECT_EQ(MakeSlotPath(storage_, 100).ErrorText(), "Save slot 100 is outside 0..99");
    EXPECT_EQ(MakeSlotPath(storage_, -1).ErrorText(), "Save slot -1 is outside 0..99");
    EXPECT_EQ(MakeBackupPath(Slot(7)).filename(), "slot07.ovsave.bak");
}

TEST_F(SaveStorageTest, WritesKeepTheLastGoodSaveAsBackup) {
    ASSERT_TRUE(WriteSaveSlot(storage_, 3, "GOOD 1", kValidator, 0).Ok());
    EXPECT_EQ(Contents(Slot(3)), "GOOD 1");
    EXPECT_EQ(Contents(Backup(3)), "<none>");
    EXPECT_EQ(FileCount(), 1u);  // no lock or temporary file stays behind
    // The first write had nothing to keep and made no backup. From the second on, the slot's
    // previous content moves to the backup: "GOOD 1" there, "GOOD 2" in the slot.
    ASSERT_TRUE(WriteSaveSlot(storage_, 3, "GOOD 2", kValidator, 0).Ok());
    EXPECT_EQ(Contents(Slot(3)), "GOOD 2");
    EXPECT_EQ(Contents(Backup(3)), "GOOD 1");
    EXPECT_EQ(FileCount(), 2u);

    auto read = ReadSaveSlot(storage_, 3, kValidator);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read->bytes, "GOOD 2");
    EXPECT_FALSE(read->fromBackup);
    // A missing slot file is an ordinary false here, not an error.
    EXPECT_TRUE(InspectSaveSlot(storage_, 3).Value());
    EXPECT_FALSE(InspectSaveSlot(storage_, 4).Value());
}

TEST_F(SaveStorageTest, RefusesBadInputBeforeTouchingTheDisk) {
    EXPECT_EQ(WriteSaveSlot(storage_, 1, "", kValidator, 0).ErrorText(), "Invalid save byte count");
    EXPECT_EQ(WriteSaveSlot(storage_, 1, std::string(kMaxSaveFileBytes + 1, 'G'), kValidator, 0).ErrorText(),
              "Invalid save byte count");
    // The validator also judges outgoing text, so a bad document is refused before it can displace
    // a good save.
    EXPECT_EQ(WriteSaveSlot(storage_, 1, "BAD", kValidator, 0).ErrorText(),
              fmt::format("Validate '{}': /: malformed JSON", Slot(1).string()));
    EXPECT_EQ(WriteSaveSlot(storage_, 1, "GOOD", {}, 0).ErrorText(), "Save validator is missing");
    EXPECT_EQ(ReadSaveSlot(storage_, 1, {}).ErrorText(), "Save validator is missing");
    EXPECT_EQ(WriteSaveSlot(storage_, 100, "GOOD", kValidator, 0).ErrorText(), "Save slot 100 is outside 0..99");
    // Zero entries means that the refused calls did not even leave a lock file.
    EXPECT_EQ(FileCount(), 0u);
}

TEST_F(SaveStorageTest, ReadSizeLimitsFallBackToTheBackup) {
    WriteFile(Backup(2), "GOOD backup");
    // An empty file fails the byte count check before the validator sees it, and the read goes on
    // to the backup while reporting why.
    WriteFile(Slot(2), "");
    auto read = ReadSaveSlot(storage_, 2, kValidator);
    ASSERT_TRUE(read.Ok()) << read.ErrorText();
    EXPECT_TRUE(read->fromBackup);
    EXPECT_EQ(read->primaryError, fmt::format("Read '{}': invalid save byte count", Slot(2).string()));

    // Four letters plus the maximum less 4 plus 1 spaces make a file one byte over the limit. Its
    // text would pass the validator, so only the size can cause the fallback.
    WriteFile(Slot(2), "GOOD" + std::string(kMaxSaveFileBytes - 4 + 1, ' '));
    EXPECT_TRUE(ReadSaveSlot(storage_, 2, kValidator)->fromBackup);
    // Cuts off that one byte: a file of exactly the maximum size is accepted.
    fs::resize_file(Slot(2), kMaxSaveFileBytes);
    read = ReadSaveSlot(storage_, 2, kValidator);
    ASSERT_TRUE(read.Ok());
    EXPECT_FALSE(read->fromBackup);
    EXPECT_EQ(read->bytes.size(), kMaxSaveFileBytes);
}

TEST_F(SaveStorageTest, InvalidPrimaryWithValidBackupNeedsConfirmation) {
    WriteFile(Slot(4), "BAD primary");
    WriteFile(Backup(4), "GOOD older");
    const std::string primary_error = fmt::format("Validate '{}': /: malformed JSON", Slot(4).string());
    auto read = ReadSaveSlot(storage_, 4, kValidator);
    ASSERT_TRUE(read.Ok());
    EXPECT_TRUE(read->fromBackup);
    EXPECT_EQ(read->bytes, "GOOD older");
    EXPECT_EQ(read->primaryError, primary_error);

    // The last argument is the confirmation. With 0 the write stops, because the slot holds
    // something unreadable that would be lost, and the error carries the reason the primary was
    // rejected.
    EXPECT_EQ(WriteSaveSlot(storage_, 4, "GOOD new", kValidator, 0).ErrorText(),
              "Confirm replacement of the current save: " + primary_error);
    EXPECT_EQ(Contents(Slot(4)), "BAD primary");
    ASSERT_TRUE(WriteSaveSlot(storage_, 4, "GOOD new", kValidator, 1).Ok());
    EXPECT_EQ(Contents(Slot(4)), "GOOD new");
    // The bad primary must not be copied over the backup, which was the only good save until this
    // write.
    EXPECT_EQ(Contents(Backup(4)), "GOOD older");
}

TEST_F(SaveStorageTest, MissingPrimaryWithValidBackupIsWrittenWithoutConfirmation) {
    WriteFile(Backup(5), "GOOD older");
    auto read = ReadSaveSlot(storage_, 5, kValidator);
    ASSERT_TRUE(read.Ok());
    EXPECT_TRUE(read->fromBackup);
    EXPECT_EQ(read->primaryError, fmt::format("Read '{}': file is missing", Slot(5).string()));
    // No confirmation is needed, unlike for an invalid primary: with no file at the slot, nothing
    // is lost. The older backup stays as it is.
    ASSERT_TRUE(WriteSaveSlot(storage_, 5, "GOOD new", kValidator, 0).Ok());
    EXPECT_EQ(Contents(Slot(5)), "GOOD new");
    EXPECT_EQ(Contents(Backup(5)), "GOOD older");
}

TEST_F(SaveStorageTest, ASlotWithoutAnyValidFileIsNeverOverwritten) {
    const std::string missing_backup = fmt::format("Read '{}': file is missing", Backup(6).string());
    const std::string bad_primary = fmt::format("Validate '{}': /: malformed JSON", Slot(6).string());
    EXPECT_EQ(ReadSaveSlot(storage_, 6, kValidator).ErrorText(),
              fmt::format("Read '{}': file is missing; {}", Slot(6).string(), missing_backup));

    WriteFile(Slot(6), "BAD primary");
    EXPECT_EQ(ReadSaveSlot(storage_, 6, kValidator).ErrorText(), bad_primary + "; " + missing_backup);
    // Confirmation does not help here, because neither file is a good save to fall back on. A slot
    // with no files at all is different: it can be written, as slot 3 was above.
    EXPECT_EQ(WriteSaveSlot(storage_, 6, "GOOD", kValidator, 1).ErrorText(), bad_primary + "; " + missing_backup);

    WriteFile(Backup(6), "BAD backup");
    EXPECT_FALSE(WriteSaveSlot(storage_, 6, "GOOD", kValidator, 1).Ok());
    EXPECT_EQ(Contents(Slot(6)), "BAD primary");
    EXPECT_EQ(Contents(Backup(6)), "BAD backup");
}

TEST_F(SaveStorageTest, AFolderInPlaceOfASlotIsNotARegularFile) {
    fs::create_directory(Slot(5));
    const std::string inspect = fmt::format("Inspect '{}': not a regular file", Slot(5).string());
    // Reading still tries the backup after this error and reports both, while writing stops at the
    // inspection error alone, even when confirmed.
    EXPECT_EQ(InspectSaveSlot(storage_, 5).ErrorText(), inspect);
    EXPECT_EQ(ReadSaveSlot(storage_, 5, kValidator).ErrorText(),
              fmt::format("{}; Read '{}': file is missing", inspect, Backup(5).string()));
    EXPECT_EQ(WriteSaveSlot(storage_, 5, "GOOD", kValidator, 1).ErrorText(), inspect);
    EXPECT_TRUE(fs::is_directory(Slot(5)));
}

TEST_F(SaveStorageTest, OnlyATrulyMissingFileIsAbsent) {
    WriteFile(dir_ / "plain", "x");
    // The parent is a plain file, so the system reports ENOTDIR rather than a missing file, and
    // the inspection must pass that on as an error.
    const fs::path under_file = dir_ / "plain" / "slot00.ovsave";
    EXPECT_EQ(InspectSaveFile(under_file).ErrorText(),
              fmt::format("Inspect '{}': {}", under_file.string(), std::system_category().message(ENOTDIR)));
    const fs::path long_name = dir_ / std::string(300, 'n');
    EXPECT_EQ(InspectSaveFile(long_name).ErrorText(),
              fmt::format("Inspect '{}': {}", long_name.string(), std::system_category().message(ENAMETOOLONG)));

    // A slot file that cannot be inspected is not taken for absent: the write refuses
    // instead of replacing it without keeping a backup.
    fs::create_symlink(Slot(8).filename(), Slot(8));  // a link to itself
    // With a valid backup and a missing primary this write would succeed, as for slot 5 above, so
    // the refusal shows that the link error is not read as absence.
    WriteFile(Backup(8), "GOOD older");
    const Core::Status written = WriteSaveSlot(storage_, 8, "GOOD new", kValidator, 0);
    EXPECT_EQ(written.ErrorText(),
              fmt::format("Inspect '{}': {}", Slot(8).string(), std::system_category().message(ELOOP)));
    EXPECT_TRUE(fs::is_symlink(Slot(8)));
    EXPECT_EQ(Contents(Backup(8)), "GOOD older");
}

// The hook is a plain function, so its paths reach it through these globals, read at each call. An
// empty path matches no slot file.
fs::path g_UnopenableA, g_UnopenableB;
bool FailOpening(const fs::path& file) { return file == g_UnopenableA || file == g_UnopenableB; }

TEST_F(SaveStorageTest, ASlotFileThatCannotBeOpenedFallsBackToTheBackup) {
    WriteFile(Slot(9), "GOOD primary");
    WriteFile(Backup(9), "GOOD older");
    const std::string slotError = fmt::format("Read '{}': {}", Slot(9).string(), std::strerror(EACCES));
    StorageSeams seams;
    seams.failReadOpen = FailOpening;
    SetStorageSeams(seams);
    g_UnopenableA = Slot(9);
    g_UnopenableB.clear();
    auto read = ReadSaveSlot(storage_, 9, kValidator);
    ASSERT_TRUE(read.Ok()) << read.ErrorText();
    EXPECT_TRUE(read->fromBackup);
    EXPECT_EQ(read->bytes, "GOOD older");
    EXPECT_EQ(read->primaryError, slotError);

    // Now both opens fail, and the two errors are joined with the slot's first.
    g_UnopenableB = Backup(9);
    EXPECT_EQ(ReadSaveSlot(storage_, 9, kValidator).ErrorText(),
              fmt::format("{}; Read '{}': {}", slotError, Backup(9).string(), std::strerror(EACCES)));
    // Nothing readable to keep: the write refuses and leaves both files.
    EXPECT_FALSE(WriteSaveSlot(storage_, 9, "GOOD new", kValidator, 1).Ok());
    // The test's own reader does not go through the hook, so it can still see the contents.
    EXPECT_EQ(Contents(Slot(9)), "GOOD primary");
    EXPECT_EQ(Contents(Backup(9)), "GOOD older");
}

TEST_F(SaveStorageTest, TakingTheLockRemovesTheSlotsStaleTemporariesOnly) {
    WriteFile(Slot(13), "GOOD old");
    const std::string slot = Slot(13).filename().string();
    // Both names fit the pattern for temporaries: the slot or backup name, three numbers and
    // ".tmp".
    const fs::path stale[] = {dir_ / (slot + ".411.90210.0.tmp"), dir_ / (slot + ".bak.411.90210.1.tmp")};
    // Each of these misses the pattern in one way: another slot's name, a word instead of numbers,
    // two numbers instead of three, or something after ".tmp".
    const fs::path kept[] = {dir_ / (Slot(14).filename().string() + ".411.90210.2.tmp"),  // another slot's
                             dir_ / (slot + ".notes.tmp"), dir_ / (slot + ".1.2.tmp"), dir_ / (slot + ".1.2.3.tmp.x")};
    for (const fs::path& path : stale) WriteFile(path, "half a save");
    for (const fs::path& path : kept) WriteFile(path, "other");
    fs::create_directory(dir_ / (slot + ".7.7.7.tmp"));  // a folder is never removed

    ASSERT_TRUE(WriteSaveSlot(storage_, 13, "GOOD new", kValidator, 0).Ok());
    for (const fs::path& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
    for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::is_directory(dir_ / (slot + ".7.7.7.tmp")));
    EXPECT_EQ(Contents(Slot(13)), "GOOD new");
    EXPECT_EQ(Contents(Backup(13)), "GOOD old");
}

// A file that appears at a slot believed empty is never replaced by the commit.
fs::path g_Intruder;
// Runs once the slot has been found empty and the temporary exists, but before the commit, so the
// planted file lands exactly in that gap. The target is the final path, not the temporary's.
void PlantIntruder(StorageStep step, const fs::path& target) {
    if (step == StorageStep::TemporaryCreated && target == g_Intruder) WriteFile(target, "GOOD other writer");
}

TEST_F(SaveStorageTest, ACommitToAnEmptySlotDoesNotReplaceAFileThatAppeared) {
    g_Intruder = Slot(10);
    SetStorageSeams({PlantIntruder, false});
    const Core::Status written = WriteSaveSlot(storage_, 10, "GOOD mine", kValidator, 0);
    // EEXIST shows that the commit fails on an existing name. A plain rename would replace the
    // other writer's file without an error.
    EXPECT_EQ(written.ErrorText(),
              fmt::format("Commit '{}': {}", Slot(10).string(), std::system_category().message(EEXIST)));
    EXPECT_EQ(Contents(Slot(10)), "GOOD other writer");
    EXPECT_EQ(FileCount(), 1u);  // the temporary file was removed
}

bool FailRemoval(const fs::path&) { return true; }

TEST_F(SaveStorageTest, AFailedRemovalOfTheTemporaryExtendsTheWritesError) {
    g_Intruder = Slot(11);
    StorageSeams seams{PlantIntruder, false};
    seams.failTemporaryRemoval = FailRemoval;
    SetStorageSeams(seams);
    const std::string error = WriteSaveSlot(storage_, 11, "GOOD mine", kValidator, 0).ErrorText();
    const std::string commit =
        fmt::format("Commit '{}': {}", Slot(11).string(), std::system_category().message(EEXIST));
    // Stops at the dot after the slot name, since the numbers that follow differ from run to run;
    // the end of the text is checked separately below.
    const std::string removal = fmt::format("; Remove temporary '{}.", Slot(11).string());
    // Has to be an ASSERT: the substring taken next would throw if the error were shorter than the
    // commit part.
    ASSERT_EQ(error.substr(0, commit.size()), commit);
    EXPECT_EQ(error.substr(commit.size(), removal.size()), removal);
    EXPECT_TRUE(error.ends_with(fmt::format(".tmp': {}", std::system_category().message(EACCES)))) << error;
}

TEST_F(SaveStorageTest, ALockFileThatIsALinkIsRefused) {
    fs::create_symlink(dir_ / "elsewhere", fs::path(Slot(11)).concat(".lock"));
    EXPECT_EQ(WriteSaveSlot(storage_, 11, "GOOD", kValidator, 0).ErrorText(),
              fmt::format("Lock '{}.lock': {}", Slot(11).string(), std::system_category().message(ELOOP)));
    // The link's target was not created, so the lock was not opened through the link.
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

// ---- Writers killed at every step ----

StorageStep g_KillStep;
std::string g_KillFile;
// SIGKILL cannot be caught, so the writer gets no chance to clean up, as in a real crash. The file
// name picks between the backup's steps and the slot's, because one write may go through both.
void KillAtStep(StorageStep step, const fs::path& target) {
    if (step == g_KillStep && target.filename() == g_KillFile) raise(SIGKILL);
}

struct KillCase {
    const char* name;
    bool slot_had_save;  // else the slot was empty
    StorageStep step;
    const char* file;  // "slot" or "bak"
    const char* slot_after;
    const char* backup_after;
};

class SaveStorageKill : public SaveStorageTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(SaveStorageKill, LeavesTheOldOrTheNewSaveAndTheBackupAsPromised) {
    const KillCase& c = GetParam();
    if (c.slot_had_save) {
        WriteFile(Slot(12), "GOOD old");
        WriteFile(Backup(12), "GOOD previous");
    }
    // Set before the fork, so that the child inherits both values.
    g_KillStep = c.step;
    g_KillFile = std::string(c.file) == "slot" ? "slot12.ovsave" : "slot12.ovsave.bak";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetStorageSeams({KillAtStep, true});
        (void)WriteSaveSlot(storage_, 12, "GOOD new", kValidator, 0);
        // Reached only if the step did not occur; the signal check in the parent then fails. _exit
        // skips the destructors, so the child does not remove the folder the parent still needs.
        _exit(3);
    }
    int status = 0;
    // Waiting first makes sure that the child is gone, and its hold on the lock with it, before
    // the files are examined.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not stopped at the step";
    EXPECT_EQ(Contents(Slot(12)), c.slot_after);
    EXPECT_EQ(Contents(Backup(12)), c.backup_after);

    // The next opening of the folder removes the lock file the dead writer left.
    const fs::path lock = fs::path(Slot(12)).concat(".lock");
    ASSERT_TRUE(fs::exists(lock));
    ASSERT_TRUE(OpenSaveStorage(dir_.Path()).Ok());
    EXPECT_FALSE(fs::exists(lock));

    // The dead writer's lock does not block the next one, which removes what the dead one
    // left: only the slot file and, once there was a save to keep, its backup remain.
    ASSERT_TRUE(WriteSaveSlot(storage_, 12, "GOOD next", kValidator, 0).Ok());
    EXPECT_EQ(Contents(Slot(12)), "GOOD next");
    EXPECT_FALSE(fs::exists(fs::path(Slot(12)).concat(".lock")));
    // Depends on what the dead writer left, not on how the slot began: in EmptyAfterCommit the
    // slot was empty, but "GOOD new" was committed, so the next write backs it up and two files
    // remain.
    EXPECT_EQ(FileCount(), std::string(c.slot_after) == "<none>" ? 1u : 2u);
}

// With an old save, the backup goes through all its steps before the slot does. Until the backup's
// commit it holds "GOOD previous", from then on "GOOD old", and the slot changes only at its own
// commit. An empty slot has no backup steps.
const KillCase kKillCases[] = {
    {"EmptyAfterTemporary", false, StorageStep::TemporaryCreated, "slot", "<none>", "<none>"},
    {"EmptyMidWrite", false, StorageStep::HalfWritten, "slot", "<none>", "<none>"},
    {"EmptyAfterFlush", false, StorageStep::Flushed, "slot", "<none>", "<none>"},
    {"EmptyAfterCommit", false, StorageStep::Committed, "slot", "GOOD new", "<none>"},
    {"BackupAfterTemporary", true, StorageStep::TemporaryCreated, "bak", "GOOD old", "GOOD previous"},
    {"BackupMidWrite", true, StorageStep::HalfWritten, "bak", "GOOD old", "GOOD previous"},
    {"BackupAfterFlush", true, StorageStep::Flushed, "bak", "GOOD old", "GOOD previous"},
    {"BackupAfterCommit", true, StorageStep::Committed, "bak", "GOOD old", "GOOD old"},
    {"SlotAfterTemporary", true, StorageStep::TemporaryCreated, "slot", "GOOD old", "GOOD old"},
    {"SlotMidWrite", true, StorageStep::HalfWritten, "slot", "GOOD old", "GOOD old"},
    {"SlotAfterFlush", true, StorageStep::Flushed, "slot", "GOOD old", "GOOD old"},
    {"SlotAfterCommit", true, StorageStep::Committed, "slot", "GOOD new", "GOOD old"},
};

// gtest builds the test names from these, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Steps, SaveStorageKill, ::testing::ValuesIn(kKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

int g_HoldSignalFd = -1;
void HoldTheLock(StorageStep step, const fs::path&) {
    if (step != StorageStep::TemporaryCreated) return;
    const char ready = 1;
    (void)!write(g_HoldSignalFd, &ready, 1);
    // pause returns after a handled signal, so the loop keeps the lock held until the parent kills
    // the process.
    for (;;) pause();
}

TEST_F(SaveStorageTest, ALiveLockHolderMakesTheNextWriterFailAtOnce) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        g_HoldSignalFd = fds[1];
        SetStorageSeams({HoldTheLock, false});
        (void)WriteSaveSlot(storage_, 13, "GOOD held", kValidator, 0);
        _exit(3);
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 and the ASSERT fail, instead of blocking forever.
    close(fds[1]);
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);  // the child holds the lock now
    close(fds[0]);
    const fs::path lock = fs::path(Slot(13)).concat(".lock");
    // The holder never lets go by itself, so a writer that waited for the lock would hang this
    // test.
    EXPECT_EQ(WriteSaveSlot(storage_, 13, "GOOD mine", kValidator, 0).ErrorText(),
              fmt::format("Lock '{}': {}", lock.string(), std::system_category().message(EWOULDBLOCK)));
    // Opening the folder leaves a live writer's lock alone.
    ASSERT_TRUE(OpenSaveStorage(dir_.Path()).Ok());
    EXPECT_TRUE(fs::exists(lock));
    // Repeated after the opening: had that removed the lock file, a new one could be created and
    // locked, and two writers would share the slot.
    EXPECT_FALSE(WriteSaveSlot(storage_, 13, "GOOD mine", kValidator, 0).Ok());
    // The lock belongs to one slot, so a neighbour can be written meanwhile.
    EXPECT_TRUE(WriteSaveSlot(storage_, 14, "GOOD other slot", kValidator, 0).Ok());
    kill(child, SIGKILL);
    int status = 0;
    // The system drops the lock when the process ends, so the retry must come after this wait.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WriteSaveSlot(storage_, 13, "GOOD mine", kValidator, 0).Ok());
    EXPECT_EQ(Contents(Slot(13)), "GOOD mine");
    EXPECT_FALSE(fs::exists(lock));
}

}  // namespace
}  // namespace OV::Game::Save
