/*
 * Arms a hardware watch point on test globals, writes to them and checks the hit count and the
 * reports. Setup messages arrive through the log sink, while the reports of hits are read from
 * captured standard error. Hits come as signals, so AwaitHits stands between a write and the
 * checks on it. Tests that need a real breakpoint skip themselves where the system refuses one.
 */
#include "core/WatchPoint.h"

#include "core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sched.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace OV::Core;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

extern "C" {
// Volatile makes each write a real memory access that the breakpoint can see, and the alignment
// suits any breakpoint width up to 8 bytes.
alignas(8) volatile uint32_t g_WatchedWord = 0;
alignas(8) volatile uint8_t g_WatchedBytes[16] = {};
// Kept out of line and with C linkage so that the stack report has a frame with exactly this name.
__attribute__((noinline)) void OvWatchTestWrite(uint32_t value) { g_WatchedWord = value; }
}

namespace {

// Hits arrive as a signal right after the write; a short bounded wait covers slow delivery.
void AwaitHits(uint32_t expected) {
    // Gives up after 200 rounds of at least 100 microseconds, roughly 20 ms. Tests that expect no
    // further hit ask for one more than they should get, so the whole wait passes and a stray hit
    // has time to show.
    for (int i = 0; i < 200 && WatchHitCount() < expected; ++i) {
        sched_yield();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

class WatchPointTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogLevel(LogLevel::Info);
        // Keeps log output off the console; messages_ still receives the watch records through the
        // sink.
        previousConsole_ = SetConsoleLogLevel(LogLevel::Off);
        SetLogSink([this](const LogRecord& record) {
            if (record.channel == "watch") messages_.emplace_back(record.message);
        });
    }
    void TearDown() override {
        // The watch and the sink are process-wide. A watch left armed would count writes of the
        // next test, and the sink holds a pointer to this fixture, which is about to be destroyed.
        WatchMemory(nullptr, 0);
        SetLogSink({});
        SetConsoleLogLevel(previousConsole_);
    }
    std::vector<std::string> messages_;
    LogLevel previousConsole_ = LogLevel::Off;
};

// Only 1, 2, 4 and 8 are kept as widths; any other length, zero included, falls back to one byte.
TEST(WatchPointLengthTest, LengthSelectsTheBreakpointWidth) {
    const std::pair<size_t, size_t> cases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 4}, {5, 1}, {6, 1}, {7, 1}, {8, 8}, {0, 1}};
    for (const auto& [length, width] : cases) EXPECT_EQ(WatchBreakpointBytes(length), width) << length;
}

TEST_F(WatchPointTest, EveryWriteIsCountedAndReportedWithItsValueAndStack) {
    WatchMemory(const_cast<uint32_t*>(&g_WatchedWord), 4);
    ASSERT_FALSE(messages_.empty());
    // This message is expected even where the breakpoint is refused, so it is checked before the
    // skip.
    EXPECT_EQ(messages_.back(), fmt::format("watching 4 bytes at {}", static_cast<const void*>(const_cast<uint32_t*>(&g_WatchedWord))));
    if (!WatchPointArmed()) GTEST_SKIP() << "hardware breakpoints are refused on this system";

    ::testing::internal::CaptureStderr();
    OvWatchTestWrite(0x1234);
    // Waiting between the writes keeps the two hits apart, so each report shows its own value.
    AwaitHits(1);
    OvWatchTestWrite(0xCAFE);
    AwaitHits(2);
    const uint32_t read = g_WatchedWord;  // reads are not reported
    (void)read;
    AwaitHits(3);
    const std::string report = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(WatchHitCount(), 2u);
    const std::string where = fmt::format("{}", static_cast<const void*>(const_cast<uint32_t*>(&g_WatchedWord)));
    EXPECT_THAT(report, HasSubstr("watch: write to " + where + " (now 0x1234), hit 1\n"));
    EXPECT_THAT(report, HasSubstr("watch: write to " + where + " (now 0xCAFE), hit 2\n"));
    // The writing function may be frame 0 or 1, depending on whether another frame is listed above
    // it.
    EXPECT_THAT(report, ContainsRegex("watch:   #[01] OvWatchTestWrite\n"));
}

TEST_F(WatchPointTest, NullAddressDisarms) {
    WatchMemory(const_cast<uint32_t*>(&g_WatchedWord), 4);
    if (!WatchPointArmed()) GTEST_SKIP() << "hardware breakpoints are refused on this system";
    WatchMemory(nullptr, 0);
    EXPECT_FALSE(WatchPointArmed());
    OvWatchTestWrite(7);
    AwaitHits(1);
    // Earlier tests in the same process may have had hits, so zero also relies on the count
    // starting afresh with a new watch.
    EXPECT_EQ(WatchHitCount(), 0u);
}

TEST_F(WatchPointTest, OddLengthWatchesItsFirstByte) {
    WatchMemory(const_cast<uint8_t*>(&g_WatchedBytes[0]), 3);
    if (!WatchPointArmed()) GTEST_SKIP() << "hardware breakpoints are refused on this system";
    ::testing::internal::CaptureStderr();
    g_WatchedBytes[1] = 0x55;  // beside the 1-byte breakpoint
    AwaitHits(1);
    EXPECT_EQ(WatchHitCount(), 0u);
    g_WatchedBytes[0] = 0x11;
    AwaitHits(1);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(WatchHitCount(), 1u);
    // The breakpoint covers one byte, but the report reads the full length asked for: 0x11, 0x55
    // and an untouched 0 give 0x005511.
    EXPECT_THAT(report, HasSubstr("(now 0x5511), hit 1\n"));  // three bytes, little-endian
}

// Needs no skip: a system without hardware breakpoints refuses this request too, with the same two
// messages.
TEST_F(WatchPointTest, RefusedBreakpointIsLoggedAndTheProgramGoesOn) {
    // Hardware breakpoints must be aligned to their width; the system refuses this one.
    WatchMemory(const_cast<uint8_t*>(&g_WatchedBytes[1]), 8);
    EXPECT_FALSE(WatchPointArmed());
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_THAT(messages_[0], HasSubstr("hardware watch point unavailable: "));
    EXPECT_THAT(messages_[1], HasSubstr("watching 8 bytes at "));
    g_WatchedBytes[1] = 1;
    EXPECT_EQ(WatchHitCount(), 0u);
}

}  // namespace
