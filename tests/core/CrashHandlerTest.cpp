/*
 * Crashes child processes on purpose and matches the report each leaves on standard error, along
 * with how the child ended. In a death test the child first calls PrepareChild, which sets up
 * logging and installs the handlers, and then triggers one fault through the exported functions or
 * inline assembly. Real faults must still end in the original signal, while aborts and
 * terminations end in kFatalExitCode. The last two tests stay in the test process and check the
 * signal mapping and the naming of stack frames directly.
 */
#include "core/CrashHandler.h"

#include "core/Log.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

using namespace OV::Core;
using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// Exported, never inlined: the reports must name them from the dynamic symbol table.
// The faults are raised in assembly so that the sanitizers' own checks stay out of the way.
extern "C" {
__attribute__((noinline)) void OvCrashTestWriteNull() {
#if defined(__x86_64__)
    asm volatile("movl $1, (%0)" : : "r"(static_cast<long>(0)) : "memory");
#else
    *static_cast<volatile int*>(nullptr) = 1;
#endif
}

volatile int g_AfterNullCall = 0;
__attribute__((noinline)) void OvCrashTestCallNull() {
    // The volatile pointer keeps the compiler from seeing that the target is null, so a real call
    // is made and its return address is left on the stack for the report.
    void (*volatile function)() = nullptr;
    function();
    g_AfterNullCall = g_AfterNullCall + 1;  // keeps the call from becoming a jump
}

__attribute__((noinline)) void OvCrashTestAbort() {
    std::abort();
}

volatile int g_AfterNestedCall = 0;
__attribute__((noinline)) void OvCrashTestNested(void (*function)()) {
    function();
    // Work after the call rules out a tail call, so this frame is still on the stack and can be
    // reported as #1.
    g_AfterNestedCall = g_AfterNestedCall + 1;
}

__attribute__((noinline)) void OvCrashTestLogStack() {
    OV::Core::LogStackTrace("checkpoint");
    g_AfterNestedCall = g_AfterNestedCall + 1;
}

// Runs out of stack: the report itself must run on the alternate signal stack.
volatile int g_RecursionLimit = -1;  // never reached
// Reading the volatile buffer after the recursive call keeps every frame alive, so the recursion
// cannot become a loop. Each level takes at least 256 bytes: an 8 MiB stack is gone within 32768
// calls. Depth counts up from 0 and so does not meet the limit of -1 first.
__attribute__((noinline)) int OvCrashTestRecurse(int depth) {
    if (depth == g_RecursionLimit) return 0;
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return OvCrashTestRecurse(depth + 1) + frame[0];
}

__attribute__((noinline)) void OvCrashTestThrowStandard() { throw std::runtime_error("boom at tick 12"); }
// An int has no what() text, which leads to the report for nonstandard exceptions.
__attribute__((noinline)) void OvCrashTestThrowOther() { throw 42; }
}

namespace {

// A fresh logger state for the child of each death test: warn and error lines on
// standard error, with a known tick.
void PrepareChild(uint64_t tick = 0) {
    // A test that wants logging off must lower this level after calling PrepareChild, not before.
    SetLogLevel(LogLevel::Info);
    SetConsoleLogLevel(LogLevel::Trace);
    SetLogTick(tick);
    InstallCrashHandlers();
}

// An exception leaving a noexcept function goes straight to std::terminate, so GoogleTest cannot
// catch it first as an ordinary throw from the statement.
void ThrowThroughNoexcept(void (*thrower)()) noexcept { thrower(); }

#if defined(__x86_64__)
TEST(CrashHandlerDeathTest, NullWriteReportsAccessViolationAndFaultingStack) {
    EXPECT_EXIT(
        {
            PrepareChild(7);
            OvCrashTestNested(OvCrashTestWriteNull);
        },
        ::testing::KilledBySignal(SIGSEGV),
        AllOf(ContainsRegex("\\[error\\] \\[tick=7\\] crash: access violation writing 0x0 at 0x[0-9A-F]+\n"),
              ContainsRegex("\\[error\\] \\[tick=7\\] crash:   #0 OvCrashTestWriteNull \\+0x[0-9A-F]+\n"),
              ContainsRegex("crash:   #1 OvCrashTestNested \\+0x[0-9A-F]+\n")));
}

// The address hit at the end of the stack varies, so only its prefix is matched.
TEST(CrashHandlerDeathTest, StackOverflowIsReportedFromTheAlternateStack) {
    EXPECT_EXIT(
        {
            PrepareChild();
            OvCrashTestRecurse(0);
        },
        ::testing::KilledBySignal(SIGSEGV),
        AllOf(HasSubstr("crash: access violation writing 0x"), HasSubstr("crash:   #0 OvCrashTestRecurse +0x")));
}

// The load uses base 0 plus displacement 16, hence the reported address 0x10.
TEST(CrashHandlerDeathTest, NullReadSaysReading) {
    EXPECT_EXIT(
        {
            PrepareChild();
            int value = 0;
            asm volatile("movl 16(%1), %0" : "=r"(value) : "r"(static_cast<long>(0)) : "memory");
            (void)value;
        },
        ::testing::KilledBySignal(SIGSEGV), HasSubstr("crash: access violation reading 0x10 at 0x"));
}

// After the jump to 0 the instruction pointer itself is 0, so fault address and code address are
// both 0x0. No function can be named there, and frame #0 is therefore the caller.
TEST(CrashHandlerDeathTest, NullFunctionCallReportsTheCallersStack) {
    EXPECT_EXIT(
        {
            PrepareChild();
            OvCrashTestCallNull();
        },
        ::testing::KilledBySignal(SIGSEGV),
        AllOf(HasSubstr("crash: access violation reading 0x0 at 0x0\n"),
              HasSubstr("crash:   (called a null function pointer; stack from the caller)\n"),
              ContainsRegex("crash:   #0 OvCrashTestCallNull \\+0x[0-9A-F]+\n")));
}

TEST(CrashHandlerDeathTest, OtherFaultsReportTheirExceptionCode) {
    // Divides 1 by a zeroed ecx in assembly, because integer division by zero is undefined in C++
    // and the compiler could drop it.
    EXPECT_EXIT(
        {
            PrepareChild();
            asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" : : : "eax", "ecx", "edx");
        },
        ::testing::KilledBySignal(SIGFPE), ContainsRegex("crash: exception 0xC0000094 at 0x[0-9A-F]+\n"));
    EXPECT_EXIT(
        {
            PrepareChild();
            asm volatile("ud2");
        },
        ::testing::KilledBySignal(SIGILL), ContainsRegex("crash: exception 0xC000001D at 0x[0-9A-F]+\n"));
}
#endif

// With logging off (as the game runs) every report still leaves its first line, on
// standard error and in the open log file, and nothing more.
TEST(CrashHandlerDeathTest, WithLoggingOffEachReportLeavesItsOneLine) {
    // Each case logs to its own file in this folder. A raised SIGSEGV comes without a faulting
    // memory access, so its line has the plain exception form instead of "access violation".
    OV::Test::TempDir dir;
    const struct {
        const char* name;
        void (*fault)();
        const char* line;
    } cases[] = {
        {"crash", [] { std::raise(SIGSEGV); }, "[error] [tick=4] crash: exception 0xC0000005 at 0x"},
        {"abort", OvCrashTestAbort, "[warn] [tick=4] stack: runtime abort\n"},
        {"exception", [] { ThrowThroughNoexcept(OvCrashTestThrowStandard); },
         "[error] [tick=4] crash: uncaught exception: boom at tick 12\n"},
        {"terminate", [] { std::terminate(); }, "[warn] [tick=4] stack: runtime termination\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = (dir / c.name).string();
        // The log file is opened before logging is turned off, and the report must still reach it.
        // If opening fails the child exits with 9, which the status check below does not accept.
        EXPECT_EXIT(
            {
                PrepareChild(4);
                if (!OpenLogFile(log.c_str())) std::_Exit(9);
                SetLogLevel(LogLevel::Off);
                c.fault();
            },
            [](int status) {
                // One check serves all the cases: the raised signal kills the child, the others
                // exit with the fatal code.
                return ::testing::KilledBySignal(SIGSEGV)(status) || ::testing::ExitedWithCode(kFatalExitCode)(status);
            },
            AllOf(HasSubstr(c.line), Not(HasSubstr("#0 ")), Not(HasSubstr("#1 "))));
        const std::string written = OV::Test::ReadFile(log);
        EXPECT_THAT(written, HasSubstr(c.line));
        // The thrown exception would give a second line, "runtime termination", with logging on;
        // here the count must stay at one.
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    }
}

TEST(CrashHandlerDeathTest, AbortLogsRuntimeAbortAndExitsWithThree) {
    // The child must exit normally with the fatal code rather than die from SIGABRT. The trace
    // holds at most 16 frames, #0 to #15, so #16 must not appear.
    EXPECT_EXIT(
        {
            PrepareChild(5);
            OvCrashTestAbort();
        },
        ::testing::ExitedWithCode(kFatalExitCode),
        AllOf(HasSubstr("[warn] [tick=5] stack: runtime abort\n"), HasSubstr("stack:   #0 "),
              HasSubstr(" abort\n"), HasSubstr(" OvCrashTestAbort\n"), Not(HasSubstr("stack:   #16 "))));
}

TEST(CrashHandlerDeathTest, UncaughtExceptionsLogTheirTextAndExitWithThree) {
    EXPECT_EXIT(
        {
            PrepareChild();
            ThrowThroughNoexcept(OvCrashTestThrowStandard);
        },
        ::testing::ExitedWithCode(kFatalExitCode),
        AllOf(HasSubstr("[error] [tick=0] crash: uncaught exception: boom at tick 12\n"),
              HasSubstr("[warn] [tick=0] stack: runtime termination\n"), HasSubstr("stack:   #0 ")));
    EXPECT_EXIT(
        {
            PrepareChild();
            ThrowThroughNoexcept(OvCrashTestThrowOther);
        },
        ::testing::ExitedWithCode(kFatalExitCode),
        AllOf(HasSubstr("crash: uncaught nonstandard exception\n"), HasSubstr("stack: runtime termination\n")));
    // With no exception in flight, only the termination is logged.
    EXPECT_EXIT(
        {
            PrepareChild();
            std::terminate();
        },
        ::testing::ExitedWithCode(kFatalExitCode),
        AllOf(HasSubstr("stack: runtime termination\n"), Not(HasSubstr("uncaught"))));
}

// The signal alone does not decide the result: SIGFPE gives 0xC0000094 for an integer division and
// 0xC000008E for a floating-point one. Both SIGSEGV codes share one value.
TEST(CrashHandlerTest, SignalsMapToWindowsExceptionCodes) {
    struct Case {
        int signal;
        int code;
        uint32_t expected;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005u}, {SIGSEGV, SEGV_ACCERR, 0xC0000005u},
        {SIGBUS, BUS_ADRALN, 0x80000002u},   {SIGBUS, BUS_ADRERR, 0xC0000006u},
        {SIGILL, ILL_ILLOPN, 0xC000001Du},   {SIGILL, ILL_PRVOPC, 0xC0000096u},
        {SIGFPE, FPE_INTDIV, 0xC0000094u},   {SIGFPE, FPE_INTOVF, 0xC0000095u},
        {SIGFPE, FPE_FLTDIV, 0xC000008Eu},   {SIGFPE, FPE_FLTINV, 0xC0000090u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashExceptionCode(c.signal, c.code), c.expected) << c.signal << "/" << c.code;
}

TEST(CrashHandlerTest, StackFramesAndAddressSymbolsAreNamed) {
    std::vector<std::pair<LogLevel, std::string>> lines;
    SetLogLevel(LogLevel::Info);
    // The sink holds a reference to lines, so it must be removed before that vector goes out of
    // scope.
    SetLogSink([&](const LogRecord& record) { lines.emplace_back(record.level, std::string(record.message)); });
    const LogLevel console = SetConsoleLogLevel(LogLevel::Off);

    const auto* function = reinterpret_cast<const char*>(&OvCrashTestAbort);
    // One byte past the start must resolve to the function with offset +0x1. The Error frame shows
    // that offset; the one asked for at Debug arrives as Warn without it.
    LogStackFrame(function + 1, LogLevel::Error, "crash", 3, false);
    LogStackFrame(function + 1, LogLevel::Debug, "crash", 4, false);
    LogAddressSymbol(function + 2);
    LogAddressSymbol(nullptr);  // unresolved: nothing
    OvCrashTestLogStack();

    // Console level and sink are restored before the first assertion that can leave the test
    // early.
    SetConsoleLogLevel(console);
    SetLogSink({});
    // Guards the indexing below: two frames, one address, the checkpoint title and at least one
    // frame of its trace. The null address adds no line.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], std::make_pair(LogLevel::Error, std::string("  #3 OvCrashTestAbort +0x1")));
    EXPECT_EQ(lines[1], std::make_pair(LogLevel::Warn, std::string("  #4 OvCrashTestAbort")));
    EXPECT_EQ(lines[2].second, fmt::format("address {} is OvCrashTestAbort +0x2", static_cast<const void*>(function + 2)));
    EXPECT_EQ(lines[3], std::make_pair(LogLevel::Warn, std::string("checkpoint")));
    EXPECT_THAT(lines[4].second, HasSubstr("  #0 OvCrashTestLogStack"));
    // Four lines come before the trace frames, of which there may be at most 16.
    EXPECT_LE(lines.size(), 4u + 16u);
}

}  // namespace
