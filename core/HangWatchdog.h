#pragma once
// The hang watchdog: when the main thread reports no logical progress for a while,
// it writes the main thread's stack to "ov-native-hang.log" beside the executable and
// ends the process with exit code 124.

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace OV::Core {

constexpr int kHangExitCode = 124;
constexpr std::chrono::seconds kHangTimeout{10};

struct HangWatchdogOptions {
    std::chrono::nanoseconds timeout = kHangTimeout;
    // Folder of the hang log; empty: the executable's folder.
    std::filesystem::path logFolder;
};

struct HangWatchdog {
    pthread_t mainThread{};
    std::mutex mutex;
    std::condition_variable wake;
    std::chrono::steady_clock::time_point lastProgress;
    uint64_t lastTick = 0;
    bool stop = false;
    std::chrono::nanoseconds timeout = kHangTimeout;
    std::filesystem::path logPath;
    std::thread thread;
};

// Watches the calling thread. Empty when not enabled.
std::unique_ptr<HangWatchdog> StartHangWatchdog(bool enabled, const HangWatchdogOptions& options = {});

// Records progress at the given logical tick. An empty watchdog is ignored.
void ReportWatchdogProgress(HangWatchdog* watchdog, uint64_t tick);

// Stops and joins the watchdog thread and frees the record. An empty watchdog is ignored.
void StopHangWatchdog(std::unique_ptr<HangWatchdog>& watchdog);

}  // namespace OV::Core
