#pragma once
// Diagnostics that explain a failure after the fact: a crash report with the
// faulting thread's stack, handlers for uncaught exceptions and aborts (exit code 3),
// and stack-trace logging.
//
// Crash signals and the Windows exception codes reported for them:
//   SIGSEGV -> 0xC0000005 access violation (with "reading"/"writing" and the address)
//   SIGBUS  -> 0x80000002 misaligned data (BUS_ADRALN), else 0xC0000006 in-page error
//   SIGILL  -> 0xC0000096 privileged instruction (ILL_PRVOPC), else 0xC000001D illegal instruction
//   SIGFPE  -> 0xC0000094 integer divide by zero, 0xC0000095 integer overflow,
//              0xC000008E/0xC0000091/0xC0000093/0xC000008F/0xC0000090 float divide/
//              overflow/underflow/inexact/invalid
// After the report the process ends by the same signal under its default action, so
// the parent sees the crash as such (a shell or RunProcess reports 128 + the signal
// number) and core dumps follow the system's settings. Exit codes are 8-bit here, so a
// 32-bit exception code cannot be the exit status itself.
//
// Reports made inside a signal handler are written with write(2) to standard error and
// to the open log files' descriptors in the logger's line format, never through the
// logger's mutex or streams: the interrupted code may hold either. A report's first
// line (the crash, "runtime abort", the uncaught exception) is written whatever the
// log level, so that no crash is silent; the stack frames follow the minimum level.

#include "core/Log.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace OV::Core {

// Exit code after an uncaught exception or an abort.
constexpr int kFatalExitCode = 3;

// Installs the crash signal handlers (on an alternate stack for the calling thread),
// the SIGABRT handler and the terminate handler. Safe to call more than once.
void InstallCrashHandlers();

// Logs the message at warn on `stack`, then up to 16 frames of the calling thread.
void LogStackTrace(std::string_view message);

// Logs one frame "  #index name +0xD" at error, or "  #index name" at warn.
// returnAddress: the address is a return address (every frame but a fault's first).
void LogStackFrame(const void* address, LogLevel level, std::string_view channel, size_t index,
                   bool returnAddress = true);

// Logs "address P is name +0xD" at error on `render` when the address resolves.
void LogAddressSymbol(const void* address);

// The terminate handler: logs the exception in flight and the stack, ends with exit code 3.
[[noreturn]] void OnTerminate();

// The SIGABRT handler: logs "runtime abort" and the stack, ends with exit code 3.
void OnAbortSignal(int signal);

// Shows a fatal stop's reason to the player (the game's error message box); none: the
// reason goes to standard error only.
using FatalStopNotice = void (*)(std::string_view reason);
void SetFatalStopNotice(FatalStopNotice notice);

// Ends the process where the game cannot go on (a broken invariant, data it cannot
// use): the reason is logged at error on its channel and reaches the player whatever
// the log level, through the notice when one is installed, else as a log line on
// standard error; then the abort report ("runtime abort", exit code 3). A library whose
// broken invariants log at another level gives it.
[[noreturn]] void FatalStop(std::string_view channel, std::string_view reason, LogLevel level = LogLevel::Error);
[[noreturn]] void FatalStopV(std::string_view channel, const char* format, va_list arguments);
[[noreturn]] void FatalStopPrintf(std::string_view channel, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
template <typename... Args>
[[noreturn]] void FatalStopFormat(std::string_view channel, fmt::format_string<Args...> format, Args&&... args) {
    FatalStop(channel, fmt::format(format, std::forward<Args>(args)...));
}

// The Windows exception code reported for a crash signal and its si_code.
uint32_t CrashExceptionCode(int signal, int code);

}  // namespace OV::Core
