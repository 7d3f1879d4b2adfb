#include "core/console/ConsoleStubs.h"
#include "core/PrintBridge.h"
#include "core/console/UnportedRegistry.h"

#include "core/Log.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace OV::Core;

namespace {

// The part of a log record that the tests compare; the defaulted equality lets whole vectors be
// checked at once.
struct Captured {
    LogLevel level;
    std::string channel;
    std::string message;
    bool operator==(const Captured&) const = default;
};

// Collects the records of the logger; the console stays quiet.
struct LogCapture : OV::Test::LogCapture {
    using OV::Test::LogCapture::LogCapture;
    // Reduces the captured records to level, channel and message, in the order they were captured.
    std::vector<Captured> Plain() const {
        std::vector<Captured> out;
        for (const OV::Test::CapturedRecord& r : Lines()) out.push_back({r.level, r.channel, r.message});
        return out;
    }
};

// Searches a fresh snapshot and gives 0 for a name that was never reported, so callers need no
// separate check for presence.
uint64_t CountOf(const std::string& name) {
    for (const auto& [entry, count] : SnapshotUnportedCalls())
        if (entry == name) return count;
    return 0;
}

// The registry is process-wide and never cleared, so each test uses names of its own.
TEST(UnportedRegistryTest, FirstCallWarnsOnceLaterCallsOnlyCount) {
    LogCapture capture;
    // DsInit may already have been reported in this process, for example when the tests are
    // repeated. The count is therefore compared with this start value, and a warning is expected
    // only if it was 0.
    const uint64_t before = CountOf("libds:DsInit");
    DsInit();
    // Different argument lists must end up in the same registry entry, which is why the three
    // calls raise one count by 3.
    DsInit(1, nullptr);
    DsInit(2, 3, 4);
    EXPECT_EQ(CountOf("libds:DsInit"), before + 3);
    const Captured warning{LogLevel::Warn, "unported", "libds:DsInit"};
    EXPECT_EQ(std::ranges::count(capture.Plain(), warning), before == 0 ? 1 : 0);
}

TEST(UnportedRegistryTest, StubsReturnNothingAndRegisterLibraryAndName) {
    LogCapture capture;
    // A marker value: its address goes to many of the stubs, and it must still be 77 at the end.
    int32_t output = 77;
    EXPECT_EQ(LegacyApi_open("bu00:file", 1), 0);
    EXPECT_EQ(LegacyApi_firstfile("bu00:*", &output), nullptr);
    EXPECT_EQ(LegacyApi_nextfile(&output), nullptr);
    InitCARD(0);
    EXPECT_EQ(_card_format(16), 0);
    StSetRing(&output, 4);
    EXPECT_EQ(DsGetSector(&output, 512), 0);
    EXPECT_EQ(SpuSetReverb(1), 0);
    SsUtReverbOff();
    EXPECT_EQ(DecDCTvlc2(&output, &output, nullptr), 0);
    DecDCTout(&output, 0);
    EXPECT_EQ(output, 77);  // no argument is written

    // At least one call is asked for, not exactly one, because other code in the process may
    // report the same names.
    for (const char* name : {"libcard:LegacyApi_open", "libcard:LegacyApi_firstfile", "libcard:LegacyApi_nextfile",
                             "libcard:InitCARD", "libcard:_card_format", "libds:StSetRing", "libds:DsGetSector",
                             "libspu:SpuSetReverb", "libspu:SsUtReverbOff", "libpress:DecDCTvlc2",
                             "libpress:DecDCTout"})
        EXPECT_GE(CountOf(name), 1u) << name;
}

TEST(UnportedRegistryTest, SnapshotIsSortedByCountAndDumpAlignsCounts) {
    LogCapture capture;
    // Counts of two and one digits show the right alignment: "12" and "3" both end in column
    // eight, followed by two spaces and the name. The expected lines contain the exact counts, so
    // nothing else may report these names.
    for (int i = 0; i < 12; ++i) RecordUnportedCall("test:twelve");
    for (int i = 0; i < 3; ++i) RecordUnportedCall("test:three");
    const auto snapshot = SnapshotUnportedCalls();
    // Compares counts alone, highest first; entries with equal counts may stand in any order.
    EXPECT_TRUE(std::is_sorted(snapshot.begin(), snapshot.end(),
                               [](const auto& a, const auto& b) { return a.second > b.second; }));

    // Removes the first-call warnings, so that only the lines of the dump are left to check.
    capture.Clear();
    DumpUnportedCalls();
    std::vector<std::string> lines;
    for (const Captured& record : capture.Plain()) {
        EXPECT_EQ(record.level, LogLevel::Info);
        EXPECT_EQ(record.channel, "unported");
        lines.push_back(record.message);
    }
    const auto twelve = std::find(lines.begin(), lines.end(), "      12  test:twelve");
    const auto three = std::find(lines.begin(), lines.end(), "       3  test:three");
    // Both lines must have been found before the comparison of their positions below means
    // anything.
    ASSERT_NE(twelve, lines.end());
    ASSERT_NE(three, lines.end());
    EXPECT_LT(twelve, three);
}

// Four threads report the same name 1000 times each. An update lost between threads would leave
// the total below 4000.
TEST(UnportedRegistryTest, ConcurrentReportsAreAllCounted) {
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) RecordUnportedCall("test:threads");
        });
    // All threads must have finished before the count is read, or it could still be rising.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(CountOf("test:threads"), 4000u);
}

// Positions are minute, second and frame in binary-coded decimal, with 75 frames to a second and a
// lead-in of 150 frames. Sector 166 becomes frame 316, which is 4 seconds and 16 frames, stored as
// 00 04 16. Sector 4350 becomes 4500, exactly one minute. Sectors before the lead-in are held at
// zero.
TEST(ConsoleHooksTest, SectorToCdPositionCountsFromTheLeadIn) {
    struct Case {
        int32_t sector;
        std::array<uint8_t, 4> position;
    };
    const Case cases[] = {
        {0, {0x00, 0x02, 0x00, 0x00}},      {4350, {0x01, 0x00, 0x00, 0x00}},
        {74, {0x00, 0x02, 0x74, 0x00}},     {75, {0x00, 0x03, 0x00, 0x00}},
        {16 + 150, {0x00, 0x04, 0x16, 0x00}}, {333000 - 150, {0x74, 0x00, 0x00, 0x00}},
        {-150, {0x00, 0x00, 0x00, 0x00}},   {-1000, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        // Filled with 0xFF so that the zeros, the fourth byte included, must really have been
        // written.
        std::array<uint8_t, 4> output = {0xFF, 0xFF, 0xFF, 0xFF};
        EXPECT_EQ(SectorToCdPosition(c.sector, output.data()), output.data());
        EXPECT_EQ(output, c.position) << c.sector;
    }
}

// In contrast to the unported stubs, these hooks leave no warning behind, whatever arguments they
// get.
TEST(ConsoleHooksTest, NoOpHooksLogNothing) {
    LogCapture capture;
    NoOpHookVoid();
    EXPECT_EQ(NoOpHookZero(), 0);
    NoOpHook(134, 0);
    NoOpHook(162, 5);
    EXPECT_TRUE(capture.Plain().empty());
}

TEST(PrintBridgeTest, GameSprintfFormatsAndAlwaysTerminates) {
    char buffer[16];
    // The result is the number of characters stored without the terminator, and the array form
    // needs no size argument. Cut text therefore gives 15 for the 16-byte buffer, not the full
    // length that snprintf would return.
    EXPECT_EQ(GameSprintf(buffer, "%s %02d/%X", "HP", 7, 255), 8);
    EXPECT_STREQ(buffer, "HP 07/FF");

    // Longer text is cut at the buffer's end and still terminated.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(GameSprintf(buffer, "%s", "a text much longer than sixteen"), 15);
    EXPECT_STREQ(buffer, "a text much lon");

    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GameSprintf(small, sizeof(small), "%d", 123456), 3);
    EXPECT_STREQ(small, "123");
    // With a size of 1 there is room only for the terminator, so the result is 0 and the text is
    // empty.
    EXPECT_EQ(GameSprintf(small, 1, "%d", 9), 0);
    EXPECT_STREQ(small, "");

    // Without any room, or without a buffer, nothing can be terminated; -1 tells this apart from
    // an empty text, which gives 0.
    EXPECT_EQ(GameSprintf(small, 0, "%d", 9), -1);
    EXPECT_EQ(GameSprintf(nullptr, 8, "%d", 9), -1);
    EXPECT_EQ(GameSprintf(buffer, "%s", ""), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(PrintBridgeTest, PrintCallsBecomeRecordsOnTheirLevelAndChannel) {
    LogCapture capture;
    // The trace call takes no channel argument, and its record appears on the channel "trace".
    LogTracePrintf("frame %d", 3);
    LogDebugPrintf("field", "actor %d at %d,%d", 1, -64, 128);
    LogWarnPrintf("sound", "%s", "voice lost");
    LogErrorPrintf("render", "bad packet %08X", 0xDEADu);
    const std::vector<Captured> expected = {
        {LogLevel::Trace, "trace", "frame 3"},
        {LogLevel::Debug, "field", "actor 1 at -64,128"},
        {LogLevel::Warn, "sound", "voice lost"},
        {LogLevel::Error, "render", "bad packet 0000DEAD"},
    };
    EXPECT_EQ(capture.Plain(), expected);
}

TEST(PrintBridgeTest, LongTextIsCutTo511Characters) {
    LogCapture capture;
    // Longer than the limit, so the record is still written but holds only the first 511 of the
    // 600 characters.
    const std::string text(600, 'q');
    LogDebugPrintf("math", "%s", text.c_str());
    ASSERT_EQ(capture.Plain().size(), 1u);
    EXPECT_EQ(capture.Plain()[0].message, std::string(511, 'q'));
}

// The capture's minimum level is Warn, so the debug and trace calls are dropped by level before
// the channel list matters.
TEST(PrintBridgeTest, FilteredCallsWriteNothing) {
    LogCapture capture(LogLevel::Warn);
    LogDebugPrintf("field", "%d", 1);
    LogTracePrintf("%d", 2);
    ASSERT_TRUE(SetLogChannels("boot"));
    LogWarnPrintf("field", "%d", 3);  // warn ignores the channel list
    ASSERT_TRUE(SetLogChannels(""));
    EXPECT_EQ(capture.Plain(), (std::vector<Captured>{{LogLevel::Warn, "field", "3"}}));
}

}  // namespace
