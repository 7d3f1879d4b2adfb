#include "core/HangWatchdog.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

using namespace OV::Core;
using OV::Test::ReadFile;
using OV::Test::TempDir;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

extern "C" {
volatile unsigned long g_HangSpins = 0;
// Exported so that the hang log can name it.
__attribute__((noinline)) void OvHangTestSpin() {
    for (;;) g_HangSpins = g_HangSpins + 1;
}
}

namespace {

using namespace std::chrono_literals;

TEST(HangWatchdogDeathTest, StalledMainThreadWritesTheLogAndExitsWith124) {
    TempDir dir;
    EXPECT_EXIT(
        {
            auto watchdog = StartHangWatchdog(true, {50ms, dir.Path()});
            ReportWatchdogProgress(watchdog.get(), 41);
            ReportWatchdogProgress(watchdog.get(), 42);
            OvHangTestSpin();
        },
        ::testing::ExitedWithCode(kHangExitCode), "");

    std::istringstream log(ReadFile(dir / "ov-native-hang.log"));
    std::string first;
    std::string frame0;
    std::getline(log, first);
    std::getline(log, frame0);
    EXPECT_EQ(first, "No logical progress for 0 seconds; tick=42; context=captured");
    EXPECT_THAT(frame0, MatchesRegex("#0 OvHangTestSpin \\+0x[0-9A-F]+ \\[0x[0-9A-F]+\\]"));
    EXPECT_THAT(log.str(), HasSubstr("\n#1 "));
    EXPECT_THAT(log.str(), ::testing::ContainsRegex("\n#[0-9]+ main \\+0x"));
}

TEST(HangWatchdogDeathTest, BlockedMainThreadIsCapturedToo) {
    TempDir dir;
    EXPECT_EXIT(
        {
            auto watchdog = StartHangWatchdog(true, {50ms, dir.Path()});
            for (;;) ::pause();
        },
        ::testing::ExitedWithCode(kHangExitCode), "");
    const std::string log = ReadFile(dir / "ov-native-hang.log");
    EXPECT_THAT(log, ::testing::StartsWith("No logical progress for 0 seconds; tick=0; context=captured\n#0 "));
}

TEST(HangWatchdogDeathTest, ProgressKeepsItQuietAndStopEndsIt) {
    TempDir dir;
    EXPECT_EXIT(
        {
            auto watchdog = StartHangWatchdog(true, {300ms, dir.Path()});
            const auto end = std::chrono::steady_clock::now() + 900ms;
            for (uint64_t tick = 1; std::chrono::steady_clock::now() < end; ++tick) {
                ReportWatchdogProgress(watchdog.get(), tick);
                std::this_thread::sleep_for(2ms);
            }
            StopHangWatchdog(watchdog);
            _exit(watchdog ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "ov-native-hang.log"));
}

TEST(HangWatchdogTest, NotEnabledMeansNothingWatches) {
    auto watchdog = StartHangWatchdog(false);
    EXPECT_EQ(watchdog, nullptr);
    ReportWatchdogProgress(watchdog.get(), 1);
    StopHangWatchdog(watchdog);
}

TEST(HangWatchdogTest, DefaultLogSitsBesideTheExecutable) {
    auto watchdog = StartHangWatchdog(true);
    ASSERT_NE(watchdog, nullptr);
    EXPECT_EQ(watchdog->logPath, std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ov-native-hang.log");
    EXPECT_EQ(watchdog->timeout, std::chrono::seconds(10));
    StopHangWatchdog(watchdog);
    EXPECT_EQ(watchdog, nullptr);
}

}  // namespace
