/*
 * Runs the game's module-data fill and its disc file loads against a small data folder written to
 * a temporary directory. Install writes the files and their manifest and loads them as the content
 * store; the fill or the load slots then read from that store, so it has to come first except
 * where a missing store is the point. Results are judged by return values, by the memory filled,
 * and by the messages caught from the content log channel and the disc failure hook. The state
 * involved is global, so the fixture resets it before and after each test.
 */
#include "game/session/GameServices.h"

#include "content/ContentState.h"
#include "content/ContentStore.h"
#include "content/DiscDrive.h"
#include "core/Log.h"
#include "game/base/BootImage.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/TestSeams.h"
#include "game/boot/ModuleDataTables.h"
#include "game/base/FrameWait.h"
#include "render/RenderState.h"
#include "render/math/MathTables.h"
#include "support/SyntheticModules.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

std::vector<std::string> g_EndMessages;
// Returns to its caller, so a failed read carries on to its return value and the test can inspect
// the message. The list outlives a test, which is why SetUp clears it.
void RecordEnd(const std::string& message) { g_EndMessages.push_back(message); }

struct DataFolderFile {
    std::string path;
    uint32_t sector;
    std::string bytes;
};

// A data folder with a manifest and the files given.
class DataFolderTest : public ::testing::Test {
protected:
    // The sink is in place before the resets, so WithoutAStoreEveryEntryFails, which compares the
    // whole message list, relies on them logging nothing on the content channel. The failure hook
    // is set after the reset, so that it holds whatever the reset does to the seams.
    void SetUp() override {
        level_ = Core::GetLogLevel();
        console_ = Core::SetConsoleLogLevel(Core::LogLevel::Off);
        Core::SetLogLevel(Core::LogLevel::Info);
        Core::SetLogSink([this](const Core::LogRecord& r) {
            if (r.channel == "content") messages_.emplace_back(r.message);
        });
        g_EndMessages.clear();
        Content::ResetContentState();
        ResetAllGameState();
        g_TestSeams.discReadFailure = &RecordEnd;
    }
    // The sink goes first because it captures this fixture, which is about to be destroyed. The
    // render state is reset too, since the module-data fill writes into its console table block.
    void TearDown() override {
        Core::SetLogSink({});
        Core::SetConsoleLogLevel(console_);
        Core::SetLogLevel(level_);
        ResetAllGameState();
        Render::ResetRenderState();
        Content::ResetContentState();
    }

    // May be called again in one test: it rewrites the manifest with the current sizes and reloads
    // the store. The assertion at the end leaves only this function, so a caller goes on after a
    // failed load.
    void Install(const std::vector<DataFolderFile>& files) {
        std::string manifest = "lba\tsize\tform\tpath\n";
        for (const DataFolderFile& f : files) {
            // The size column is the exact byte count, not whole sectors: a 3000-byte file at
            // sector 100 gives 100, 3000, raw and its path, separated by tabs.
            manifest += fmt::format("{}\t{}\traw\t{}\n", f.sector, f.bytes.size(), f.path);
            std::filesystem::create_directories((dir_ / "disc" / f.path).parent_path());
            OV::Test::WriteFile(dir_ / "disc" / f.path, f.bytes);
        }
        OV::Test::WriteFile(dir_ / "files.tsv", manifest);
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
    }

    OV::Test::TempDir dir_;
    std::vector<std::string> messages_;

private:
    Core::LogLevel level_ = Core::LogLevel::Info;
    Core::LogLevel console_ = Core::LogLevel::Info;
};

// Lays the synthetic modules end to end from sector 24. Without the boot module no gap is left:
// the files after it move down.
std::vector<DataFolderFile> DataFolderFiles(bool withBoot) {
    std::vector<DataFolderFile> files;
    uint32_t sector = 24;
    for (auto& [path, bytes] : OV::Test::MakeSyntheticModules(GameModuleDataSet()).files) {
        if (!withBoot && path == "SLUS_077.13") continue;
        // Rounds up to whole 2048-byte sectors: 3000 bytes give 5047 / 2048 = 2, so the next file
        // starts two sectors on.
        const auto sectors = static_cast<uint32_t>((bytes.size() + 2047) / 2048);
        files.push_back({path, sector, std::string(bytes.begin(), bytes.end())});
        sector += sectors;
    }
    return files;
}

TEST_F(DataFolderTest, ModuleDataComesFromTheContentStore) {
    const std::vector<DataFolderFile> files = DataFolderFiles(true);
    Install(files);
    const OV::Core::Status filled = InstallGameCore().initModuleData();
    EXPECT_TRUE(filled) << filled.ErrorText();
    EXPECT_EQ(MainExecutableImage[0x100], OV::Test::PatternByte(0x900));
    EXPECT_EQ(Render::g_ConsoleTableBlock[0], OV::Test::PatternByte(0x31214));
    // The totals are summed from the section tables, so the expected summary follows when rows are
    // added or removed.
    size_t records = 0, tables = 0, addresses = 0;
    for (const auto& section : GameModuleDataSections()) {
        records += section.records.size();
        tables += section.pointerTables.size();
        addresses += section.addresses.size();
    }
    EXPECT_EQ(messages_.back(), fmt::format("module data: {} globals, {} pointer tables ({} symbols) from {} modules; 0 failed",
                                            records, tables, addresses, files.size()));
}

TEST_F(DataFolderTest, AMissingModuleIsReportedOnceAndFailsEachOfItsRows) {
    Install(DataFolderFiles(false));
    // Failures are counted per row, over records and pointer tables alike; the sections' address
    // lists do not count. The string_view makes the comparison one of text, not of pointers.
    int32_t bootEntries = 0;
    for (const auto& section : GameModuleDataSections()) {
        for (const auto& row : section.records) bootEntries += std::string_view(row.module) == "SLUS_077.13";
        for (const auto& row : section.pointerTables) bootEntries += std::string_view(row.module) == "SLUS_077.13";
    }
    EXPECT_EQ(InitModuleData(), bootEntries);
    // One message for the module however many of its rows fail. This is checked before the second
    // fill below, which could log again.
    EXPECT_EQ(std::count(messages_.begin(), messages_.end(),
                         "module data: SLUS_077.13 not extracted: it is not listed in files.tsv"),
              1);
    EXPECT_NE(messages_.back().find(fmt::format("; {} failed", bootEntries)), std::string::npos);
    // The start names the count, the module and why, not only that something failed.
    EXPECT_EQ(InstallGameCore().initModuleData().ErrorText(),
              fmt::format("{} module data entries failed; the first: SLUS_077.13: it is not listed in files.tsv",
                          bootEntries));
}

// A module that is listed but cannot be read, and a row that does not fit its module.
TEST_F(DataFolderTest, TheFirstFailedModuleFileOrRowIsNamedWithItsCause) {
    std::vector<DataFolderFile> files = DataFolderFiles(true);
    Install(files);
    // The store has already listed the file, so putting a folder in its place makes the read fail,
    // not the lookup.
    std::filesystem::remove(dir_ / "disc" / "SLUS_077.13");
    std::filesystem::create_directory(dir_ / "disc" / "SLUS_077.13");
    std::string text = InstallGameCore().initModuleData().ErrorText();
    EXPECT_NE(text.find("; the first: SLUS_077.13: cannot read " + (dir_ / "disc" / "SLUS_077.13").string() +
                        ": it is a folder"),
              std::string::npos)
        << text;

    // The folder has to go before Install can write a file at that path again.
    std::filesystem::remove(dir_ / "disc" / "SLUS_077.13");
    const Content::ModuleDataRecord& first = GameModuleDataSections()[0].records[0];
    // Cuts the module off exactly where its first row starts, so none of that row's bytes exist.
    // The same offset therefore appears twice in the expected text, as the row's position and as
    // the module's size.
    for (DataFolderFile& f : files)
        if (f.path == first.module) f.bytes.resize(first.sourceOffset);
    Install(files);
    text = InstallGameCore().initModuleData().ErrorText();
    EXPECT_NE(text.find(fmt::format("; the first: {} +0x{:X} ({} bytes, capacity {}) does not fit the module's {} bytes",
                                    first.module, first.sourceOffset, first.size, first.capacity, first.sourceOffset)),
              std::string::npos)
        << text;
}

// Install is not called, so the store is as the reset in SetUp left it. A single message stands
// for all the failures.
TEST_F(DataFolderTest, WithoutAStoreEveryEntryFails) {
    EXPECT_EQ(InitModuleData(), OV::Test::FailableEntries(GameModuleDataSet()));
    EXPECT_EQ(messages_, std::vector<std::string>{"module data: no extracted data"});
}

TEST_F(DataFolderTest, TheGameInterfaceIsCompleteAndFileLoadsReadExtractedSectors) {
    std::string zone(3000, 'z');
    Install({{"MAP/ZONE.ZND", 100, zone}});
    const Core::GameInterface game = InstallGameCore();
    EXPECT_TRUE(CheckGameInterface(game));
    EXPECT_STREQ(game.discName, "SLUS-07713");
    // The setter returns the wait it replaces, so one call both checks the installed wait and
    // removes it for the polls below.
    EXPECT_EQ(SetFileLoadFrameWait(nullptr), &WaitFrame);  // disc reads wait through the game's frame wait
    // (no host fiber here: the polls run the service directly)

    std::vector<uint8_t> buffer(8192, 0xEE);
    FileLoadSlot* slot = ClaimFileLoadSlot({100, 4096});
    EXPECT_EQ(slot, &g_FileLoadSlots[0]);
    QueueFileLoadFirst(slot, buffer.data());
    // The limit of 10 ends the loop if the load never finishes.
    int polls = 0;
    while (slot->state != kFileLoadDone && polls < 10) {
        ServiceFileLoadSlots();
        ++polls;
    }
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(buffer[2999], 'z');
    EXPECT_EQ(buffer[3000], 0);  // the rest of the file's last sector reads as zeros
    ReleaseFileLoadSlot(slot);
    EXPECT_EQ(g_FileLoadSlots[0].state, kFileLoadFree);
    EXPECT_TRUE(g_EndMessages.empty());

    // A read that runs past the extracted files names the file it started in.
    EXPECT_EQ(ReadDiscSync(101, 8192, buffer.data()), 0u);
    ASSERT_EQ(g_EndMessages.size(), 1u);
    EXPECT_NE(g_EndMessages[0].find("MAP/ZONE.ZND (sector 101, 8192 bytes)"), std::string::npos);
}

}  // namespace
}  // namespace OV::Game
