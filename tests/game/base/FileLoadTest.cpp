/*
 * Checks the queue that loads files from disc through a table of slots. A slot is claimed with a
 * sector and a byte count, queued with a buffer, and moved along by the service call, which hands
 * one read at a time to the CD request machine and marks the slot done on a later call. A fake
 * reader replaces the disc in most tests, and hooks catch the fatal message and the log. The
 * slots, queue counters and request machine are globals, so the fixture resets them around each
 * test.
 */
#include "game/base/FileLoad.h"

#include "content/ContentSeams.h"
#include "content/ContentStore.h"
#include "content/DiscDrive.h"
#include "core/Log.h"
#include "game/base/TestSeams.h"
#include "game/session/FieldReset.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace OV::Game {

using Content::GetCdRequestState;
using Content::g_CdRequestState;
using Content::kCdRequestFailed;
using Content::kCdRequestIdle;
using Content::kCdRequestRead;
using Content::RequestCdRead;
using Content::StepCdRequests;
using Content::ResetCdRequests;
using Content::g_ContentSeams;
namespace {

struct ReadCall {
    int32_t sector;
    uint32_t bytes;
};
// The calls are kept in a global because the reader hook is a plain function and cannot carry
// state of its own; SetUp empties the list again.
std::vector<ReadCall> g_Reads;
int32_t g_FailingSector = -1;

// Fills the destination with the low byte of the sector; fails for one sector.
int32_t FakeReader(int32_t sector, uint32_t bytes, void* destination) {
    // The call is recorded before the failure check, so failing reads count too. Below, exactly
    // the requested bytes are filled, which lets tests look for writes past the end.
    g_Reads.push_back({sector, bytes});
    if (sector == g_FailingSector) return 0;
    std::memset(destination, sector & 0xFF, bytes);
    return 1;
}

std::vector<std::string> g_EndMessages;
void RecordEnd(const std::string& message) { g_EndMessages.push_back(message); }
// Sectors 100 to 199 belong to a named file; the empty name for the rest leads to the message for
// a sector that no file holds.
std::string DescribeSector(uint32_t sector) { return sector >= 100 && sector < 200 ? "MAP/MAP009.MPD" : ""; }

struct LogLine {
    Core::LogLevel level;
    std::string channel;
    std::string message;
};

class FileLoadTest : public ::testing::Test {
protected:
    // The hooks go in after the reset, so they are in force whatever the reset does to them. The
    // log level is lowered to Debug while the console is turned off, so messages reach lines_
    // without filling the test output.
    void SetUp() override {
        ResetFieldState();
        g_Reads.clear();
        g_EndMessages.clear();
        g_FailingSector = -1;
        g_ContentSeams.discSectorReader = &FakeReader;
        g_TestSeams.discReadFailure = &RecordEnd;
        g_TestSeams.discSectorDescriber = &DescribeSector;
        previousLevel_ = Core::GetLogLevel();
        Core::SetLogLevel(Core::LogLevel::Debug);
        previousConsole_ = Core::SetConsoleLogLevel(Core::LogLevel::Off);
        Core::SetLogSink([this](const Core::LogRecord& r) {
            lines_.push_back({r.level, std::string(r.channel), std::string(r.message)});
        });
    }
    // The sink captures this, so it has to go before the fixture is destroyed; the log levels are
    // process-wide and are put back for later tests.
    void TearDown() override {
        Core::SetLogSink({});
        Core::SetConsoleLogLevel(previousConsole_);
        Core::SetLogLevel(previousLevel_);
        ResetFieldState();
    }

    std::vector<LogLine> lines_;

private:
    Core::LogLevel previousLevel_ = Core::LogLevel::Info;
    Core::LogLevel previousConsole_ = Core::LogLevel::Info;
};

// Each step queues a new slot (normally or first) or runs one service call; the
// expected result is the service call in which each slot first reports done.
TEST_F(FileLoadTest, QueuedLoadsFinishOneServiceCallApart) {
    struct Case {
        const char* name;
        std::string steps;  // 'q' queue, 'f' queue first, 's' service
        std::vector<int> doneAt;
    };
    // A load with wait count w starts on service call w + 1 after queueing and is done one call
    // later. In qqsf the first slot is already reading when the third jumps ahead, so they finish
    // in the order 0, 2, 1 and doneAt reads 2, 4, 3.
    const Case cases[] = {
        {"one load", "q", {2}},
        {"three in one frame", "qqq", {2, 3, 4}},
        {"first ahead of three", "qqqf", {3, 4, 5, 2}},
        {"first while one reads", "qqsf", {2, 4, 3}},
        {"queued later", "qssq", {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFileLoadSlots();
        ResetCdRequests();
        g_Reads.clear();
        std::vector<FileLoadSlot*> slots;
        // The outer vector is sized once by the number of steps, so the buffer pointers given to
        // slots stay valid; an 's' step just leaves a buffer unused.
        std::vector<std::vector<uint8_t>> buffers(c.steps.size(), std::vector<uint8_t>(3000, 0));
        std::vector<int> doneAt;
        int calls = 0;
        auto service = [&] {
            ServiceFileLoadSlots();
            ++calls;
            for (size_t i = 0; i < slots.size(); ++i) {
                // Calls are numbered from 1, so 0 means not seen yet, and only the first sighting
                // is kept.
                if (doneAt[i] == 0 && slots[i]->state == kFileLoadDone) doneAt[i] = calls;
            }
        };
        for (char step : c.steps) {
            if (step == 's') {
                service();
                continue;
            }
            const auto n = static_cast<uint32_t>(slots.size());
            // Lengths from 2049 bytes run just past one 2048-byte sector, and each slot gets its
            // own sector number so the buffers can be told apart.
            FileLoadSlot* slot = ClaimFileLoadSlot({10 + n, 2049 + n});
            ASSERT_EQ(slot, &g_FileLoadSlots[n]);
            ASSERT_EQ(slot->state, kFileLoadClaimed);
            if (step == 'q') {
                QueueFileLoad(slot, buffers[n].data());
            } else {
                QueueFileLoadFirst(slot, buffers[n].data());
            }
            slots.push_back(slot);
            doneAt.push_back(0);
        }
        while (calls < 8) service();
        EXPECT_EQ(doneAt, c.doneAt);
        ASSERT_EQ(g_Reads.size(), slots.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            // Slot i reads 2049 + i bytes: the first and the last, at 2048 + i, hold the sector
            // number, and the byte after them is still 0.
            EXPECT_EQ(buffers[i][0], static_cast<uint8_t>(10 + i));
            EXPECT_EQ(buffers[i][2048 + i], static_cast<uint8_t>(10 + i));
            EXPECT_EQ(buffers[i][2049 + i], 0);
        }
        EXPECT_EQ(g_FileLoadQueue.readsInProgress, 0);
        EXPECT_EQ(g_FileLoadQueue.queued, 0);
    }
}

TEST_F(FileLoadTest, QueueingCountsTheSlotsAheadAndClearsTheWord) {
    FileLoadSlot* a = ClaimFileLoadSlot({1, 4});
    FileLoadSlot* b = ClaimFileLoadSlot({2, 4});
    FileLoadSlot* c = ClaimFileLoadSlot({3, 4});
    b->clearedWord = 0xDEADBEEF;
    uint8_t buffer[8];
    // The return value is the queue length with this slot included, while waitCount holds how many
    // are ahead: 0 and 1 here, raised to 1 and 2 by the load queued first.
    EXPECT_EQ(QueueFileLoad(a, buffer), 1u);
    EXPECT_EQ(QueueFileLoad(b, buffer), 2u);
    QueueFileLoadFirst(c, buffer);
    EXPECT_EQ(a->waitCount, 1);
    EXPECT_EQ(b->waitCount, 2);
    EXPECT_EQ(c->waitCount, 0);
    EXPECT_EQ(b->clearedWord, 0u);
    EXPECT_EQ(b->buffer, buffer);
    EXPECT_EQ(b->request.startSector, 2u);
    EXPECT_EQ(g_FileLoadQueue.queued, 3);
}

TEST_F(FileLoadTest, ReleaseReturnsTheFormerStateWithoutBitZero) {
    struct Case {
        uint16_t state;
        uint16_t result;
    };
    // The result is the old state with bit 0 cleared, so free and claimed both give 0, and reading
    // and queued both give 2; a caller cannot tell the members of a pair apart.
    for (Case c : {Case{kFileLoadFree, 0}, Case{kFileLoadClaimed, 0}, Case{kFileLoadReading, 2},
                   Case{kFileLoadQueued, 2}, Case{kFileLoadDone, 4}}) {
        g_FileLoadSlots[5].state = c.state;
        EXPECT_EQ(ReleaseFileLoadSlot(&g_FileLoadSlots[5]), c.result) << c.state;
        EXPECT_EQ(g_FileLoadSlots[5].state, kFileLoadFree);
    }
}

TEST_F(FileLoadTest, ReleasingAQueuedSlotMakesLaterLoadsWaitOnePassLonger) {
    uint8_t buffer[16];
    FileLoadSlot* dropped = ClaimFileLoadSlot({1, 16});
    QueueFileLoad(dropped, buffer);
    ReleaseFileLoadSlot(dropped);
    // Release does not touch the counter, so the next load gets wait count 1 although nothing is
    // ahead, and is done on the third service call instead of the second.
    EXPECT_EQ(g_FileLoadQueue.queued, 1);  // left as it was

    FileLoadSlot* slot = ClaimFileLoadSlot({2, 16});
    EXPECT_EQ(slot, dropped);  // the lowest free slot again
    QueueFileLoad(slot, buffer);
    EXPECT_EQ(slot->waitCount, 1);
    ServiceFileLoadSlots();
    EXPECT_EQ(slot->state, kFileLoadQueued);
    ServiceFileLoadSlots();
    EXPECT_EQ(slot->state, kFileLoadReading);
    ServiceFileLoadSlots();
    EXPECT_EQ(slot->state, kFileLoadDone);
}

TEST_F(FileLoadTest, ResetFreesEverySlotAndClearsTheCounters) {
    uint8_t buffer[4];
    for (int i = 0; i < 3; ++i) QueueFileLoad(ClaimFileLoadSlot({1, 4}), buffer);
    // One service call leaves a mix of reading and queued slots, so the reset has both counters to
    // clear.
    ServiceFileLoadSlots();
    ResetFileLoadSlots();
    for (const FileLoadSlot& slot : g_FileLoadSlots) EXPECT_EQ(slot.state, kFileLoadFree);
    EXPECT_EQ(g_FileLoadQueue.readsInProgress, 0);
    EXPECT_EQ(g_FileLoadQueue.queued, 0);
}

TEST_F(FileLoadTest, AThirtyThirdClaimIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loop makes 33 claims for 32 slots. It runs in a child process, so the table here is
    // still empty and the loop below gets slots 0 to 31 in order.
    EXPECT_DEATH(
        {
            for (size_t i = 0; i <= kFileLoadSlotCount; ++i) ClaimFileLoadSlot({7, 100});
        },
        "");
    for (size_t i = 0; i < kFileLoadSlotCount; ++i) EXPECT_EQ(ClaimFileLoadSlot({7, 100}), &g_FileLoadSlots[i]);
}

TEST_F(FileLoadTest, AFailedReadIsLoggedWithItsFileAndEndsTheGameOnce) {
    g_FailingSector = 150;
    uint8_t buffer[4096];
    FileLoadSlot* slot = ClaimFileLoadSlot({150, 4096});
    QueueFileLoad(slot, buffer);
    // The first call fails; the other four must neither report again nor retry, as the machine
    // stays in its failed state.
    for (int i = 0; i < 5; ++i) ServiceFileLoadSlots();

    ASSERT_EQ(g_EndMessages.size(), 1u);
    EXPECT_EQ(g_EndMessages[0],
              "The game could not read MAP/MAP009.MPD (sector 150, 4096 bytes) from its extracted data and cannot go "
              "on.\n\nThe data folder may be incomplete or damaged; prepare the game's files again.");
    bool logged = false;
    for (const LogLine& line : lines_) {
        if (line.level == Core::LogLevel::Error && line.channel == "content" &&
            line.message == "disc read failed: MAP/MAP009.MPD (sector 150, 4096 bytes)") {
            logged = true;
        }
    }
    EXPECT_TRUE(logged);
    // The machine stays failed and the slot reading, as the console left them.
    EXPECT_EQ(GetCdRequestState(), kCdRequestFailed);
    EXPECT_EQ(slot->state, kFileLoadReading);
    EXPECT_EQ(g_CdRequestState.failureCount, 1);
}

TEST_F(FileLoadTest, AFailedReadOfAnUnlistedSectorSaysSo) {
    g_FailingSector = 5000;
    uint8_t buffer[16];
    QueueFileLoad(ClaimFileLoadSlot({5000, 16}), buffer);
    ServiceFileLoadSlots();
    ASSERT_EQ(g_EndMessages.size(), 1u);
    EXPECT_EQ(g_EndMessages[0],
              "The game could not read sector 5000 (16 bytes), which no file of its extracted data holds, and "
              "cannot go on.\n\nThe data folder may be incomplete or damaged; prepare the game's files again.");
}

// Through the game's own reader: the message says why the extracted file could not be read.
TEST_F(FileLoadTest, AFailedReadOfAnExtractedFileSaysWhy) {
    Content::ScopedContentStore scope;
    OV::Test::TempDir dir;
    OV::Test::WriteFile(dir / "files.tsv", "sector\tsize\tform\tpath\n150\t4096\traw\tMAP/MAP009.MPD\n");
    const std::filesystem::path file = dir / "disc" / "MAP" / "MAP009.MPD";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(Content::LoadContentStore(dir.Path()));
    // Each case puts something different at the same path. A plain open of a FIFO without a writer
    // blocks, so the file type has to be settled without waiting on it.
    const struct {
        const char* name;
        std::function<void()> place;
        const char* cause;
    } cases[] = {
        {"missing", [] {}, "it is missing"},
        {"folder", [&] { std::filesystem::create_directory(file); }, "it is a folder"},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "it is not a regular file"},
        {"short", [&] { OV::Test::WriteFile(file, "abc"); }, "it holds 3 bytes, the read needs 4096 at 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFieldState();  // a fresh request machine
        g_ContentSeams.discSectorReader = nullptr;  // the content store
        g_TestSeams.discSectorDescriber = nullptr;  // the content store's describer
        g_TestSeams.discReadFailure = &RecordEnd;
        // This clears whatever the case before left at the path, be it a folder, a FIFO or
        // nothing.
        std::filesystem::remove_all(file);
        c.place();
        g_EndMessages.clear();
        uint8_t buffer[4096];
        QueueFileLoad(ClaimFileLoadSlot({150, 4096}), buffer);
        ServiceFileLoadSlots();
        ASSERT_EQ(g_EndMessages.size(), 1u);
        EXPECT_EQ(g_EndMessages[0], "The game could not read MAP/MAP009.MPD (sector 150, 4096 bytes) from its extracted "
                                    "data and cannot go on.\n\nCannot read " + file.string() + ": " + c.cause +
                                        ".\n\nThe data folder may be incomplete or damaged; prepare the game's files again.");
    }
}

// A files.tsv path is outside text: one that would set the terminal's title and clear
// its screen (C1 controls, which the manifest's own check lets through) is quoted escaped.
TEST_F(FileLoadTest, AFailedReadQuotesTheManifestPathEscaped) {
    Content::ScopedContentStore scope;
    OV::Test::TempDir dir;
    // The literals are split because a hex escape takes in every hex digit that follows, so 9D and
    // the 0 after it would otherwise merge into one number.
    const std::string hostile = "MAP/\xC2\x9D" "0;owned\xC2\x9C\xC2\x9B" "2J.MPD";
    OV::Test::WriteFile(dir / "files.tsv", "sector\tsize\tform\tpath\n150\t4096\traw\t" + hostile + "\n");
    ASSERT_TRUE(Content::LoadContentStore(dir.Path()));
    g_ContentSeams.discSectorReader = nullptr;  // the content store
    g_TestSeams.discSectorDescriber = nullptr;  // the content store's describer
    g_TestSeams.discReadFailure = &RecordEnd;
    g_EndMessages.clear();
    uint8_t buffer[4096];
    QueueFileLoad(ClaimFileLoadSlot({150, 4096}), buffer);
    ServiceFileLoadSlots();
    ASSERT_EQ(g_EndMessages.size(), 1u);
    const std::string shown = "MAP/\\xC2\\x9D0;owned\\xC2\\x9C\\xC2\\x9B2J.MPD";
    EXPECT_TRUE(g_EndMessages[0].starts_with("The game could not read " + shown + " (sector 150, 4096 bytes)"))
        << g_EndMessages[0];
    EXPECT_EQ(g_EndMessages[0].find(hostile), std::string::npos);
    // The log is a second way out for the path, so it is searched for the raw control bytes as
    // well.
    for (const LogLine& line : lines_) EXPECT_EQ(line.message.find("\xC2\x9B"), std::string::npos) << line.message;
}

int32_t g_Waits = 0;
// Plays the part of waiting one frame: it runs the file service, without which the read being
// waited for would not move on.
int32_t CountingWait(int32_t n) {
    EXPECT_EQ(n, 0);
    ++g_Waits;
    ServiceFileLoadSlots();
    return 0;
}

TEST_F(FileLoadTest, ReadDiscSyncWaitsFramesAndReportsTheOutcome) {
    SetFileLoadFrameWait(&CountingWait);
    std::vector<uint8_t> buffer(5000, 0);
    g_Waits = 0;
    // 5000 bytes take three 2048-byte sectors (6144 bytes), yet they arrive in one request, so a
    // single wait is enough.
    EXPECT_EQ(ReadDiscSync(42, 5000, buffer.data()), 1u);
    EXPECT_EQ(g_Waits, 1);
    EXPECT_EQ(buffer[4999], 42);
    EXPECT_EQ(g_CdRequestState.sectorsDone, 3);

    // A failed read is reported as a failure and ends the game.
    g_FailingSector = 120;
    EXPECT_EQ(ReadDiscSync(120, 100, buffer.data()), 0u);
    EXPECT_EQ(g_EndMessages.size(), 1u);
    // The failed machine refuses further requests.
    EXPECT_EQ(ReadDiscSync(42, 100, buffer.data()), 0u);

    // Without a frame wait the read runs through the service directly.
    ResetCdRequests();
    SetFileLoadFrameWait(nullptr);
    EXPECT_EQ(ReadDiscSync(43, 10, buffer.data()), 1u);
    EXPECT_EQ(buffer[0], 43);
}

TEST_F(FileLoadTest, RequestMachineServesOneDataReadAtATime) {
    uint8_t buffer[4096] = {};
    // A negative byte count is refused and leaves the machine free, as the accepted request right
    // after shows; its 2049 bytes round up to 2 sectors.
    EXPECT_FALSE(RequestCdRead(1, -1, buffer));
    EXPECT_TRUE(RequestCdRead(1, 2049, buffer));
    EXPECT_EQ(g_CdRequestState.sectorCount, 2);
    EXPECT_FALSE(RequestCdRead(2, 10, buffer));  // busy
    StepCdRequests();
    EXPECT_EQ(GetCdRequestState(), kCdRequestIdle);
    EXPECT_EQ(g_CdRequestState.sectorsDone, 2);

    // A read of 0 bytes completes at once without reading.
    g_Reads.clear();
    EXPECT_TRUE(RequestCdRead(999, 0, nullptr));
    StepCdRequests();
    EXPECT_TRUE(g_Reads.empty());
    EXPECT_EQ(GetCdRequestState(), kCdRequestIdle);
    EXPECT_EQ(g_CdRequestState.sectorsDone, 0);

    // A reader that fails fails every read.
    g_ContentSeams.discSectorReader = [](int32_t, uint32_t, void*) { return 0; };
    EXPECT_TRUE(RequestCdRead(1, 16, buffer));
    StepCdRequests();
    EXPECT_EQ(GetCdRequestState(), kCdRequestFailed);
    EXPECT_FALSE(RequestCdRead(1, 16, buffer));
}

TEST_F(FileLoadTest, NothingIsServicedWhileTheMachineIsBusy) {
    uint8_t buffer[16];
    EXPECT_TRUE(RequestCdRead(77, 16, buffer));  // a read of someone else's
    FileLoadSlot* slot = ClaimFileLoadSlot({5, 16});
    QueueFileLoad(slot, buffer);
    ServiceFileLoadSlots();  // the other read runs; the slot waits
    EXPECT_EQ(slot->state, kFileLoadQueued);
    ServiceFileLoadSlots();
    EXPECT_EQ(slot->state, kFileLoadReading);
    ASSERT_EQ(g_Reads.size(), 2u);
    EXPECT_EQ(g_Reads[1].sector, 5);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

TEST_F(FileLoadTest, ALoadTheMachineRefusesEndsTheGameRatherThanReportDone) {
    uint8_t buffer[16];
    // 0x80000000 is one more than a signed 32-bit count can hold. The machine turns the request
    // down before the reader is called, and the refusal ends in the same kind of fatal message as
    // a failed read.
    QueueFileLoad(ClaimFileLoadSlot({150, 0x80000000u}), buffer);  // beyond 2 GB
    ServiceFileLoadSlots();
    EXPECT_TRUE(g_Reads.empty());
    ASSERT_EQ(g_EndMessages.size(), 1u);
    EXPECT_NE(g_EndMessages[0].find("MAP/MAP009.MPD (sector 150, 2147483648 bytes)"), std::string::npos);
}

}  // namespace
// A cancelled read is never started and leaves the queue as if it had never been
// queued: the next load is served as soon as it would have been alone.
TEST_F(FileLoadTest, ACancelledReadLeavesTheQueueAsItWas) {
    uint8_t first[4] = {}, second[4] = {};
    FileLoadSlot* cancelled = ClaimFileLoadSlot({7, 4});
    QueueFileLoad(cancelled, first);
    CancelFileLoad(cancelled);
    // Unlike a plain release, which leaves the counter at 1, cancelling takes the read out of the
    // count, so the next load is done on its second service call.
    EXPECT_EQ(g_FileLoadQueue.queued, 0u);
    FileLoadSlot* next = ClaimFileLoadSlot({9, 4});
    EXPECT_EQ(next, cancelled);  // the slot is free again
    QueueFileLoad(next, second);
    ServiceFileLoadSlots();
    ServiceFileLoadSlots();
    EXPECT_EQ(next->state, kFileLoadDone);
    EXPECT_EQ(second[0], 9);
    EXPECT_EQ(first[0], 0);
    // A read in progress has been performed; cancelling it keeps the counters right.
    FileLoadSlot* reading = ClaimFileLoadSlot({11, 4});
    QueueFileLoad(reading, first);
    ServiceFileLoadSlots();
    ASSERT_EQ(reading->state, kFileLoadReading);
    // Done is never reached for this slot, so cancelling has to lower the in-progress count
    // itself.
    CancelFileLoad(reading);
    EXPECT_EQ(g_FileLoadQueue.readsInProgress, 0u);
    EXPECT_EQ(reading->state, kFileLoadFree);
}

}  // namespace OV::Game
