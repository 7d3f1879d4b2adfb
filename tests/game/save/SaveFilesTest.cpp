/*
 * Runs the slot files through real store, load and probe calls in a temporary directory, and
 * checks the reported status, the record and the exact error text. Each slot has a primary file
 * and a .bak beside it, and most cases turn on which of the two a load ends up using. The fixture
 * also gathers the save.perf log lines, from which the tests tell how many files a load tried to
 * decode. Storage seams, log settings and save state are process-wide, so every test starts by
 * resetting them.
 */
#include "game/save/SaveFiles.h"

#include "core/Log.h"
#include "game/save/SaveDocument.h"
#include "support/TempDir.h"
#include "tests/game/save/SaveSamples.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>


namespace OV::Game::Save {
namespace {

namespace fs = std::filesystem;
using Test::ReadFile;
using Test::TempDir;
using Test::WriteFile;

class SaveFilesTest : public ::testing::Test {
protected:
    // The level and channels are opened wide so that the perf lines reach the sink, while the
    // console stays silent. The sink holds this fixture's pointer, so TearDown has to put the old
    // sink back before the fixture is destroyed.
    void SetUp() override {
        ResetSaveState();
        SetStorageSeams({nullptr, false});
        previous_level_ = Core::GetLogLevel();
        Core::SetLogLevel(Core::LogLevel::Debug);
        Core::SetLogChannels("*");
        previous_console_ = Core::SetConsoleLogLevel(Core::LogLevel::Off);
        previous_sink_ = Core::SetLogSink([this](const Core::LogRecord& record) {
            if (record.channel == "save.perf") perf_.emplace_back(record.message);
        });
    }
    void TearDown() override {
        Core::SetLogSink(previous_sink_);
        Core::SetLogLevel(previous_level_);
        Core::SetConsoleLogLevel(previous_console_);
        ResetSaveState();
    }

    // Every call makes a separate Files over the same directory, so two of them with different
    // content checks can look at the same stored slot.
    Files Open(ContentCheck check = {}) { return Files::Open(dir_.Path(), std::move(check)).Value(); }
    fs::path Slot(int slot) const { return dir_ / fmt::format("slot{:02}.ovsave", slot); }
    // The microsecond figure changes from run to run, so only the two ends of the line are
    // matched, as in "Load slot=2 read_validate_us=830 decode_attempts=2 valid=true". The size
    // test keeps the subtraction below from wrapping on a short line.
    bool LoggedLoad(int slot, int attempts, bool valid) const {
        const std::string prefix = fmt::format("Load slot={} read_validate_us=", slot);
        const std::string suffix = fmt::format(" decode_attempts={} valid={}", attempts, valid);
        for (const std::string& line : perf_) {
            if (line.rfind(prefix, 0) == 0 && line.size() > suffix.size() &&
                line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
                return true;
            }
        }
        return false;
    }

    TempDir dir_;
    std::vector<std::string> perf_;
    Core::LogLevel previous_level_{};
    Core::LogLevel previous_console_{};
    Core::LogSink previous_sink_;
};

// Compares raw bytes up to and including the first byte of hasNewGameEntry. Whatever follows it in
// the struct, such as trailing padding, has no bearing on the result.
bool SameRecord(const SaveState& a, const SaveState& b) {
    return std::memcmp(&a, &b, offsetof(SaveState, hasNewGameEntry) + 1) == 0;
}

TEST_F(SaveFilesTest, StoredStateLoadsBackAsTheSameRecord) {
    Files files = Open();
    EXPECT_FALSE(files.ProbeSlots().Value());
    const SaveState state = Samples::RandomState(11);
    ASSERT_TRUE(files.Store(0, state, false).Ok());

    auto slot = files.LoadSlot(0);
    ASSERT_TRUE(slot.Ok()) << slot.ErrorText();
    EXPECT_EQ(slot->status, SlotStatus::Valid);
    EXPECT_TRUE(slot->hasRecord);
    EXPECT_TRUE(slot->text.empty());
    EXPECT_TRUE(SameRecord(slot->record, state));
    EXPECT_TRUE(LoggedLoad(0, 1, true));
    bool validated = false;
    // perf_ holds lines from the store as well as the load, so this asks only that some validation
    // was logged.
    for (const std::string& line : perf_) validated |= line.rfind("Validate bytes=", 0) == 0;
    EXPECT_TRUE(validated);
}

TEST_F(SaveFilesTest, DamagedPrimaryLoadsFromTheBackup) {
    Files files = Open();
    SaveState first = Samples::RandomState(1);
    ASSERT_TRUE(files.Store(2, first, false).Ok());
    SaveState second = Samples::RandomState(2);
    // The second store moves the first state into the backup, which is why the load below must
    // return first and not second.
    ASSERT_TRUE(files.Store(2, second, false).Ok());
    std::string text = ReadFile(Slot(2));
    // Flipping one bit in the middle damages the content but keeps the file's length.
    text[text.size() / 2] ^= 0x01;
    WriteFile(Slot(2), text);

    auto slot = files.LoadSlot(2);
    ASSERT_TRUE(slot.Ok());
    EXPECT_EQ(slot->status, SlotStatus::BackupAvailable);
    EXPECT_TRUE(SameRecord(slot->record, first));
    // The record comes from the backup, but the text still tells why the primary was refused.
    EXPECT_EQ(slot->text.rfind(fmt::format("Validate '{}': ", Slot(2).string()), 0), 0u) << slot->text;
    EXPECT_TRUE(LoggedLoad(2, 2, true));
    auto loaded = files.Load(2);
    ASSERT_TRUE(loaded.Ok());
    EXPECT_TRUE(loaded->fromBackup);
    EXPECT_EQ(loaded->primaryError, slot->text);

    // Storing over it needs the player's confirmation, which keeps the older backup.
    EXPECT_EQ(files.Store(2, second, false).ErrorText().rfind("Confirm replacement of the current save: ", 0), 0u);
    ASSERT_TRUE(files.Store(2, second, true).Ok());
    EXPECT_EQ(files.LoadSlot(2)->status, SlotStatus::Valid);
}

TEST_F(SaveFilesTest, EmptyInvalidAndOutOfRangeSlots) {
    Files files = Open();
    auto empty = files.LoadSlot(5);
    ASSERT_TRUE(empty.Ok());
    EXPECT_EQ(empty->status, SlotStatus::Empty);
    EXPECT_FALSE(empty->hasRecord);
    EXPECT_TRUE(perf_.empty());  // no load was attempted

    WriteFile(Slot(5), "{}");
    // concat appends to the file name itself, giving slot05.ovsave.bak; operator/ would have made
    // a path below it.
    WriteFile(fs::path(Slot(5)).concat(".bak"), "[]");
    auto invalid = files.LoadSlot(5);
    ASSERT_TRUE(invalid.Ok());
    EXPECT_EQ(invalid->status, SlotStatus::Invalid);
    // With both files refused, the text joins the two reasons, the primary's first.
    EXPECT_EQ(invalid->text, fmt::format("Validate '{0}': /: incorrect save envelope fields; Validate '{0}.bak': "
                                         "/: incorrect save envelope fields",
                                         Slot(5).string()));
    EXPECT_TRUE(LoggedLoad(5, 2, false));

    EXPECT_EQ(files.LoadSlot(100).ErrorText(), "Save slot 100 is outside 0..99");
    EXPECT_EQ(files.Load(-1).ErrorText(), "Save slot -1 is outside 0..99");
}

// Kept at namespace scope because FailOpening is a plain function and can't capture the path.
fs::path g_Unopenable;
bool FailOpening(const fs::path& file) { return file == g_Unopenable; }

TEST_F(SaveFilesTest, ASlotFileThatCannotBeOpenedOffersItsBackup) {
    Files files = Open();
    ASSERT_TRUE(files.Store(6, Samples::RandomState(6), false).Ok());
    ASSERT_TRUE(files.Store(6, Samples::RandomState(7), false).Ok());  // the first is the backup now
    g_Unopenable = Slot(6);
    StorageSeams seams{nullptr, false};
    // Only the primary matches g_Unopenable, so the .bak still opens. The file on disk is
    // untouched, and the slot is Valid again once the seam is cleared.
    seams.failReadOpen = FailOpening;
    SetStorageSeams(seams);
    auto slot = files.LoadSlot(6);
    ASSERT_TRUE(slot.Ok()) << slot.ErrorText();
    EXPECT_EQ(slot->status, SlotStatus::BackupAvailable);
    ASSERT_TRUE(slot->hasRecord);
    EXPECT_TRUE(SameRecord(slot->record, Samples::RandomState(6)));
    EXPECT_EQ(slot->text, fmt::format("Read '{}': {}", Slot(6).string(), std::strerror(EACCES)));
    SetStorageSeams({nullptr, false});
    EXPECT_EQ(files.LoadSlot(6)->status, SlotStatus::Valid);
}

TEST_F(SaveFilesTest, ProbeFindsTheLastSlotAndReportsInspectionErrors) {
    Files files = Open();
    // A lone backup in the last slot is enough for the probe, and its content need not be a valid
    // save.
    WriteFile(fs::path(Slot(99)).concat(".bak"), "x");
    EXPECT_TRUE(files.ProbeSlots().Value());
    fs::create_directory(Slot(0));
    // The inspection error wins although slot 99 would still count as found.
    EXPECT_EQ(files.ProbeSlots().ErrorText(), fmt::format("Inspect '{}': not a regular file", Slot(0).string()));
}

TEST_F(SaveFilesTest, StoreRefusesWhatTheChecksRefuse) {
    Files files = Open([](const SaveState& record) -> Core::Status {
        if (record.body.location.zone == 77) return Core::MakeError("/state/location: unknown room");
        return {};
    });
    SaveState state = Samples::RandomState(4);
    // A generation of 0 is refused with its own message; the zone is set to 77 only after that, so
    // each refusal is seen alone.
    state.generation = 0;
    EXPECT_EQ(files.Store(1, state, false).ErrorText(), "/generation: expected a positive generation");
    state.generation = 1;
    state.body.location.zone = 77;
    EXPECT_EQ(files.Store(1, state, false).ErrorText(), "/state/location: unknown room");
    EXPECT_FALSE(fs::exists(Slot(1)));

    // A stored file that the content check no longer accepts does not load.
    state.body.location.zone = 12;
    ASSERT_TRUE(files.Store(1, state, false).Ok());
    // The slot was stored once and so has no backup to offer, which makes the status Invalid and
    // not BackupAvailable.
    Files stricter = Open([](const SaveState&) -> Core::Status { return Core::MakeError("/state: stale content"); });
    EXPECT_EQ(stricter.LoadSlot(1)->status, SlotStatus::Invalid);
}

}  // namespace
}  // namespace OV::Game::Save
