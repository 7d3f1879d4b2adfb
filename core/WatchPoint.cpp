#include "core/WatchPoint.h"

#include "core/Log.h"
#include "core/StackSymbols.h"

#include <fcntl.h>
#include <linux/hw_breakpoint.h>
#include <linux/perf_event.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace OV::Core {
namespace {

constexpr uint32_t kReportedHits = 32;
constexpr size_t kWatchFrames = 10;

// Hits arrive as a queued real-time signal on the thread that armed the breakpoint.
int HitSignal() { return SIGRTMIN + 5; }

std::atomic<uintptr_t> g_Address{0};
std::atomic<size_t> g_Length{0};
std::atomic<uint32_t> g_Hits{0};
std::atomic<int> g_EventFd{-1};
std::once_flag g_HandlerSetup;

void OnWatchHit(int, siginfo_t* info, void* rawContext) {
    if (info->si_fd != g_EventFd.load()) return;
    const uint32_t hit = g_Hits.fetch_add(1) + 1;
    if (hit > kReportedHits) return;

    const uintptr_t address = g_Address.load();
    size_t length = g_Length.load();
    if (length > 8) length = 8;
    uint64_t value = 0;
    const auto* bytes = reinterpret_cast<const volatile uint8_t*>(address);
    for (size_t i = 0; i < length; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);

    Detail::SignalSafeLine line;
    line.Text("write to ").Pointer(address).Text(" (now 0x").Hex(value).Text("), hit ").Decimal(hit);
    Detail::WriteSignalSafeLog(LogLevel::Warn, "watch", line.View());

    const auto* context = static_cast<const ucontext_t*>(rawContext);
    uintptr_t frames[kWatchFrames];
    const size_t count = Detail::CaptureInterruptedFrames(Detail::ContextPc(*context), frames, kWatchFrames);
    for (size_t i = 0; i < count; ++i) {
        Detail::FormatFrameLine(line, i, frames[i], i > 0, false);
        Detail::WriteSignalSafeLog(LogLevel::Warn, "watch", line.View());
    }
}

void SetUpHandler() {
    Detail::PrepareStackCapture();
    struct sigaction action {};
    action.sa_sigaction = OnWatchHit;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(HitSignal(), &action, nullptr);
}

void Disarm() {
    int fd = g_EventFd.exchange(-1);
    if (fd >= 0) ::close(fd);
}

int BreakpointLengthClass(size_t bytes) {
    switch (bytes) {
        case 2: return HW_BREAKPOINT_LEN_2;
        case 4: return HW_BREAKPOINT_LEN_4;
        case 8: return HW_BREAKPOINT_LEN_8;
        default: return HW_BREAKPOINT_LEN_1;
    }
}

// Opens a write breakpoint on the calling thread whose hits signal this thread.
int ArmBreakpoint(uintptr_t address, size_t length, int& error) {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_BREAKPOINT;
    attr.size = sizeof(attr);
    attr.bp_type = HW_BREAKPOINT_W;
    attr.bp_addr = address;
    attr.bp_len = static_cast<uint64_t>(BreakpointLengthClass(WatchBreakpointBytes(length)));
    attr.sample_period = 1;
    attr.wakeup_events = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    attr.disabled = 1;
    const int fd = static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
    if (fd < 0) {
        error = errno;
        return -1;
    }
    f_owner_ex owner{};
    owner.type = F_OWNER_TID;
    owner.pid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::fcntl(fd, F_SETOWN_EX, &owner) != 0 || ::fcntl(fd, F_SETSIG, HitSignal()) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_ASYNC) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

size_t WatchBreakpointBytes(size_t length) {
    return length == 2 || length == 4 || length == 8 ? length : 1;
}

void WatchMemory(const void* address, size_t length) {
    std::call_once(g_HandlerSetup, SetUpHandler);
    Disarm();
    const auto where = reinterpret_cast<uintptr_t>(address);
    g_Address.store(where);
    g_Length.store(length);
    g_Hits.store(0);
    if (where != 0) {
        int error = 0;
        const int fd = ArmBreakpoint(where, length, error);
        if (fd < 0) {
            LogFormat(LogLevel::Warn, "watch", "hardware watch point unavailable: {}", std::strerror(error));
        } else {
            g_EventFd.store(fd);
            ::ioctl(fd, PERF_EVENT_IOC_RESET, 0);
            ::ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
        }
    }
    LogFormat(LogLevel::Warn, "watch", "watching {} bytes at {}", length, address);
}

void WatchMemoryThunk(const void* address, size_t length) { WatchMemory(address, length); }

uint32_t WatchHitCount() { return g_Hits.load(); }

bool WatchPointArmed() { return g_EventFd.load() >= 0; }

}  // namespace OV::Core
