#include "core/CrashHandler.h"

#include "core/StackSymbols.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace OV::Core {
namespace {

using Detail::SignalSafeLine;
using Detail::WriteSignalSafeLog;

constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr size_t kCrashFrames = 48;
constexpr size_t kAbortFrames = 16;
constexpr size_t kAltStackBytes = 256 * 1024;
// A report that stalls (say, a lock held by the interrupted code) is cut short.
constexpr unsigned kReportDeadlineSeconds = 5;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// How the process ends once the report is written: by a signal, or with an exit code.
volatile sig_atomic_t g_FinalSignal = 0;
volatile sig_atomic_t g_FinalExitCode = kFatalExitCode;
std::atomic<bool> g_Reporting{false};
std::atomic<FatalStopNotice> g_FatalStopNotice{nullptr};
std::atomic<bool> g_Stopping{false};

// The reason of a stop, to the player: the notice, else standard error (unless the
// logger has just echoed it there). A second stop meanwhile (the notice's own, or
// another thread's) shows nothing more.
void ShowStopReason(std::string_view channel, std::string_view reason, LogLevel level) {
    if (g_Stopping.exchange(true)) return;
    if (FatalStopNotice notice = g_FatalStopNotice.load()) {
        notice(reason);
    } else if (!IsLogEnabled(level, channel) || !Detail::ConsolePasses(level)) {
        Detail::WriteCrashLine(LogLevel::Error, channel, reason);
    }
}

[[noreturn]] void FinishProcess() {
    int signal = g_FinalSignal;
    if (signal != 0) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
        ::raise(signal);
    }
    ::_exit(g_FinalSignal != 0 ? 128 + g_FinalSignal : g_FinalExitCode);
}

void OnReportDeadline(int) { FinishProcess(); }

// Claims the report for this thread. A second fault while reporting (or a fault of
// another thread meanwhile) skips its own report and ends the process as planned.
void BeginReport(int finalSignal, int finalExitCode) {
    if (g_Reporting.exchange(true)) {
        ::sleep(kReportDeadlineSeconds + 1);
        FinishProcess();
    }
    g_FinalSignal = finalSignal;
    g_FinalExitCode = finalExitCode;
    struct sigaction action {};
    action.sa_handler = OnReportDeadline;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(kReportDeadlineSeconds);
}

void LogSignalFrames(const uintptr_t* frames, size_t count, LogLevel level, std::string_view channel,
                     bool withDisplacement) {
    SignalSafeLine line;
    for (size_t i = 0; i < count; ++i) {
        if (frames[i] == 0) continue;
        Detail::FormatFrameLine(line, i, frames[i], i > 0, withDisplacement);
        WriteSignalSafeLog(level, channel, line.View());
    }
}

void CrashFilter(int signal, siginfo_t* info, void* rawContext) {
    BeginReport(signal, 0);
    auto* context = static_cast<ucontext_t*>(rawContext);
    uintptr_t pc = Detail::ContextPc(*context);
    uint32_t code = CrashExceptionCode(signal, info->si_code);

    SignalSafeLine line;
    // Kernel-generated faults (si_code > 0) carry the accessed address.
    if (code == kAccessViolation && info->si_code > 0) {
        bool writing = false;
#if defined(__x86_64__)
        // Page-fault error code: bit 1 is set for a write access.
        writing = (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#endif
        line.Text("access violation ").Text(writing ? "writing" : "reading");
        line.Text(" 0x").Hex(reinterpret_cast<uintptr_t>(info->si_addr)).Text(" at 0x").Hex(pc);
    } else {
        line.Text("exception 0x").Hex(code, 8).Text(" at 0x").Hex(pc);
    }
    // The one line a crash always leaves; the frames follow the log level.
    Detail::WriteCrashLine(LogLevel::Error, "crash", line.View());

#if defined(__x86_64__)
    uintptr_t sp = Detail::ContextSp(*context);
    if (pc == 0 && sp != 0) {
        // A call through a null function pointer: the caller's return address is on top
        // of the stack. Popping it in the saved context lets the unwinder start there.
        pc = *reinterpret_cast<const uintptr_t*>(sp);
        context->uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(pc);
        context->uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(sp + sizeof(uintptr_t));
        WriteSignalSafeLog(LogLevel::Error, "crash", "  (called a null function pointer; stack from the caller)");
    }
#endif

    uintptr_t frames[kCrashFrames];
    size_t count = Detail::CaptureInterruptedFrames(pc, frames, kCrashFrames);
    LogSignalFrames(frames, count, LogLevel::Error, "crash", true);
    FinishProcess();
}

// "runtime abort" and up to 16 frames, starting at the interrupted instruction when
// the signal's context gives it (pc), else at the caller of this function.
[[noreturn]] __attribute__((noinline)) void ReportAbort(uintptr_t pc) {
    BeginReport(0, kFatalExitCode);
    Detail::WriteCrashLine(LogLevel::Warn, "stack", "runtime abort");
    uintptr_t frames[kAbortFrames];
    size_t used = 0;
    if (pc != 0) {
        used = Detail::CaptureInterruptedFrames(pc, frames, kAbortFrames);
    } else {
        void* raw[kAbortFrames + 4];
        const int count = ::backtrace(raw, static_cast<int>(kAbortFrames + 4));
        const int first = Detail::FirstFrameAfter(raw, count, reinterpret_cast<const void*>(&OnAbortSignal));
        for (int i = first; i < count && used < kAbortFrames; ++i) frames[used++] = reinterpret_cast<uintptr_t>(raw[i]);
    }
    SignalSafeLine line;
    for (size_t i = 0; i < used; ++i) {
        Detail::FormatFrameLine(line, i, frames[i], pc == 0 || i > 0, false);
        WriteSignalSafeLog(LogLevel::Warn, "stack", line.View());
    }
    FinishProcess();
}

void AbortSignalHandler(int, siginfo_t*, void* rawContext) {
    ReportAbort(Detail::ContextPc(*static_cast<const ucontext_t*>(rawContext)));
}

void InstallAlternateStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 && current.ss_size >= kAltStackBytes)
        return;
    void* memory = ::mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackBytes;
    if (::sigaltstack(&stack, nullptr) != 0) ::munmap(memory, kAltStackBytes);
}

void InstallHandler(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // No other report may start on this thread while one runs.
    for (int crash : kCrashSignals) sigaddset(&action.sa_mask, crash);
    sigaddset(&action.sa_mask, SIGABRT);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

uint32_t CrashExceptionCode(int signal, int code) {
    switch (signal) {
        case SIGSEGV: return kAccessViolation;
        case SIGBUS: return code == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
        case SIGILL: return code == ILL_PRVOPC ? 0xC0000096u : 0xC000001Du;
        case SIGFPE:
            switch (code) {
                case FPE_INTOVF: return 0xC0000095u;
                case FPE_FLTDIV: return 0xC000008Eu;
                case FPE_FLTOVF: return 0xC0000091u;
                case FPE_FLTUND: return 0xC0000093u;
                case FPE_FLTRES: return 0xC000008Fu;
                case FPE_FLTINV: return 0xC0000090u;
                default: return 0xC0000094u;
            }
        default: return 0xC0000005u;
    }
}

void InstallCrashHandlers() {
    Detail::PrepareStackCapture();
    InstallAlternateStack();
    for (int signal : kCrashSignals) InstallHandler(signal, CrashFilter);
    InstallHandler(SIGABRT, AbortSignalHandler);
    std::set_terminate(OnTerminate);
}

void LogStackTrace(std::string_view message) {
    void* raw[32];
    int count = ::backtrace(raw, 32);
    LogFormat(LogLevel::Warn, "stack", "{}", message);
    const int first = Detail::FirstFrameAfter(raw, count, reinterpret_cast<const void*>(&LogStackTrace));
    for (int i = first; i < count && i - first < 16; ++i)
        LogStackFrame(raw[i], LogLevel::Warn, "stack", static_cast<size_t>(i - first));
}

void LogStackFrame(const void* address, LogLevel level, std::string_view channel, size_t index, bool returnAddress) {
    Detail::AddressSymbol symbol;
    Detail::ResolveAddress(reinterpret_cast<uintptr_t>(address), returnAddress, symbol);
    // Source lines are not available from the dynamic symbol table.
    if (level == LogLevel::Error)
        LogFormat(level, channel, "  #{} {} +0x{:X}", index, symbol.name, symbol.displacement);
    else
        LogFormat(LogLevel::Warn, channel, "  #{} {}", index, symbol.name);
}

void LogAddressSymbol(const void* address) {
    Detail::AddressSymbol symbol;
    Detail::ResolveAddress(reinterpret_cast<uintptr_t>(address), false, symbol);
    if (!symbol.found) return;
    LogFormat(LogLevel::Error, "render", "address {} is {} +0x{:X}", address, symbol.name, symbol.displacement);
}

void SetFatalStopNotice(FatalStopNotice notice) { g_FatalStopNotice.store(notice); }

void FatalStop(std::string_view channel, std::string_view reason, LogLevel level) {
    LogFormatPlain(level, channel, reason);
    FlushLogFiles();
    ShowStopReason(channel, reason, level);
    std::abort();
}

void FatalStopV(std::string_view channel, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    FatalStop(channel, text);
}

void FatalStopPrintf(std::string_view channel, const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    FatalStop(channel, text);
}

void OnTerminate() {
    // Like a crash, the first line is written whatever the log level; the player is
    // told through the notice as for any other stop.
    if (std::exception_ptr current = std::current_exception()) {
        std::string reason;
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            reason = std::string("uncaught exception: ") + error.what();
        } catch (...) {
            reason = "uncaught nonstandard exception";
        }
        Detail::WriteCrashLine(LogLevel::Error, "crash", reason);
        if (FatalStopNotice notice = g_FatalStopNotice.load(); notice != nullptr && !g_Stopping.exchange(true))
            notice(reason);
    } else if (!Detail::LevelPasses(LogLevel::Warn)) {
        Detail::WriteCrashLine(LogLevel::Warn, "stack", "runtime termination");
    }
    LogStackTrace("runtime termination");
    std::_Exit(kFatalExitCode);
}

void OnAbortSignal(int) { ReportAbort(0); }

}  // namespace OV::Core
