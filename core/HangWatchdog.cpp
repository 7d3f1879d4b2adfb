#include "core/HangWatchdog.h"

#include "core/StackSymbols.h"
#include "core/platform/Platform.h"

#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace OV::Core {
namespace {

constexpr size_t kHangFrames = 32;
constexpr int kContextWaitSeconds = 2;

// The main thread's stack, captured by a signal the watchdog sends it: the
// watchdog thread cannot read another thread's registers directly.
struct ContextCapture {
    sem_t done;
    std::atomic<pid_t> expectedThread{0};
    uintptr_t frames[kHangFrames];
    size_t count = 0;
};
ContextCapture g_Capture;
std::once_flag g_CaptureSetup;

int CaptureSignal() { return SIGRTMIN + 4; }

void OnCaptureSignal(int, siginfo_t*, void* rawContext) {
    if (static_cast<pid_t>(::syscall(SYS_gettid)) != g_Capture.expectedThread.load()) return;
    const auto* context = static_cast<const ucontext_t*>(rawContext);
    g_Capture.count = Detail::CaptureInterruptedFrames(Detail::ContextPc(*context), g_Capture.frames, kHangFrames);
    g_Capture.expectedThread.store(0);
    ::sem_post(&g_Capture.done);
}

void SetUpCapture() {
    ::sem_init(&g_Capture.done, 0, 0);
    Detail::PrepareStackCapture();
    struct sigaction action {};
    action.sa_sigaction = OnCaptureSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(CaptureSignal(), &action, nullptr);
}

bool CaptureMainThread(pthread_t thread, pid_t threadId) {
    g_Capture.count = 0;
    g_Capture.expectedThread.store(threadId);
    if (::pthread_kill(thread, CaptureSignal()) != 0) return false;
    timespec deadline{};
    ::clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += kContextWaitSeconds;
    while (::sem_timedwait(&g_Capture.done, &deadline) != 0) {
        if (errno != EINTR) {
            g_Capture.expectedThread.store(0);
            return false;
        }
    }
    return g_Capture.count > 0;
}

void WriteHangReport(const HangWatchdog& watchdog, uint64_t tick, pid_t mainThreadId) {
    bool captured = CaptureMainThread(watchdog.mainThread, mainThreadId);
    std::FILE* file = std::fopen(watchdog.logPath.c_str(), "w");
    if (file == nullptr) return;
    long long seconds = std::chrono::duration_cast<std::chrono::seconds>(watchdog.timeout).count();
    std::fprintf(file, "No logical progress for %d seconds; tick=%llu; context=%s\n", static_cast<int>(seconds),
                 static_cast<unsigned long long>(tick), captured ? "captured" : "unavailable");
    if (captured) {
        // Source lines are not available from the dynamic symbol table.
        for (size_t i = 0; i < g_Capture.count && g_Capture.frames[i] != 0; ++i) {
            Detail::AddressSymbol symbol;
            Detail::ResolveAddress(g_Capture.frames[i], i > 0, symbol);
            std::fprintf(file, "#%lu %s +0x%llX [0x%llX]\n", static_cast<unsigned long>(i), symbol.name,
                         static_cast<unsigned long long>(symbol.displacement),
                         static_cast<unsigned long long>(g_Capture.frames[i]));
        }
    }
    std::fclose(file);
}

void WatchdogThread(HangWatchdog* watchdog, pid_t mainThreadId) {
    std::unique_lock lock(watchdog->mutex);
    while (!watchdog->stop) {
        const auto progress = watchdog->lastProgress;
        const bool changed = watchdog->wake.wait_until(lock, progress + watchdog->timeout, [&] {
            return watchdog->stop || watchdog->lastProgress != progress;
        });
        if (changed) continue;
        const uint64_t tick = watchdog->lastTick;
        lock.unlock();
        WriteHangReport(*watchdog, tick, mainThreadId);
        ::_exit(kHangExitCode);
    }
}

}  // namespace

std::unique_ptr<HangWatchdog> StartHangWatchdog(bool enabled, const HangWatchdogOptions& options) {
    if (!enabled) return nullptr;
    std::call_once(g_CaptureSetup, SetUpCapture);
    auto watchdog = std::make_unique<HangWatchdog>();
    watchdog->mainThread = ::pthread_self();
    watchdog->timeout = options.timeout;
    std::filesystem::path folder = options.logFolder.empty() ? BasePath() : options.logFolder;
    watchdog->logPath = folder / "ov-native-hang.log";
    watchdog->lastProgress = std::chrono::steady_clock::now();
    const auto mainThreadId = static_cast<pid_t>(::syscall(SYS_gettid));
    watchdog->thread = std::thread(WatchdogThread, watchdog.get(), mainThreadId);
    return watchdog;
}

void ReportWatchdogProgress(HangWatchdog* watchdog, uint64_t tick) {
    if (watchdog == nullptr) return;
    {
        std::lock_guard lock(watchdog->mutex);
        watchdog->lastProgress = std::chrono::steady_clock::now();
        watchdog->lastTick = tick;
    }
    watchdog->wake.notify_one();
}

void StopHangWatchdog(std::unique_ptr<HangWatchdog>& watchdog) {
    if (!watchdog) return;
    {
        std::lock_guard lock(watchdog->mutex);
        watchdog->stop = true;
    }
    watchdog->wake.notify_one();
    if (watchdog->thread.joinable()) watchdog->thread.join();
    watchdog.reset();
}

}  // namespace OV::Core
