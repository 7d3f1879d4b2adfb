/*
 * Runs a small helper program through RunProcess and checks what comes back. The helper's first
 * argument picks its behaviour, such as exiting with a code, printing its arguments or hanging. A
 * child that ends by itself gives a number, even for a non-zero code or a signal; one that cannot
 * start, runs out of time or is interrupted gives an error text. The interrupt state belongs to
 * the whole process, so the test that sets it also clears it.
 */
#include "core/Process.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <pthread.h>
#include <thread>
#include <string>
#include <vector>

using namespace OV::Core;
using OV::Test::ReadFile;
using OV::Test::TempDir;
using OV::Test::WriteFile;

namespace {

const std::string kChild = std::string(OV_TEST_HELPER_DIR) + "/ov_test_child";

TEST(RunProcessTest, ReturnsTheChildsExitCode) {
    for (int code : {0, 1, 3, 124, 255}) {
        Result<int32_t> result = RunProcess({kChild, "exit", std::to_string(code)});
        ASSERT_TRUE(result.Ok()) << result.ErrorText();
        EXPECT_EQ(*result, code);
    }
}

TEST(RunProcessTest, AppendsBothStreamsAfterExistingText) {
    TempDir dir;
    const auto log = dir / "setup.log";
    WriteFile(log, "earlier line\n");
    Result<int32_t> result = RunProcess({kChild, "streams", "to stdout", "to stderr"}, log);
    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(ReadFile(log), "earlier line\nto stdout\nto stderr\n");

    // A second run appends again.
    ASSERT_TRUE(RunProcess({kChild, "streams", "again", "more"}, log).Ok());
    EXPECT_EQ(ReadFile(log), "earlier line\nto stdout\nto stderr\nagain\nmore\n");
}

TEST(RunProcessTest, ArgumentsArriveIntact) {
    TempDir dir;
    const auto log = dir / "out.txt";
    // The arguments come back unchanged in brackets, one per line, so no shell has split or
    // expanded them: $HOME and a;b|c stay as they are, and an empty argument keeps its place.
    const std::vector<std::string> arguments = {
        kChild, "args", "two words", "\"double quoted\"", "it's", "", "back\\slash", "$HOME", "a;b|c", "ünïcode"};
    Result<int32_t> result = RunProcess(arguments, log);
    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_EQ(ReadFile(log),
              "[two words]\n[\"double quoted\"]\n[it's]\n[]\n[back\\slash]\n[$HOME]\n[a;b|c]\n[ünïcode]\n");
}

TEST(RunProcessTest, RefusesBadArgumentListsBeforeStarting) {
    TempDir dir;
    const auto log = dir / "never.txt";
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // The explicit lengths keep the null inside the string. A program's arguments end at their
    // first null, so a\0b would reach the child as a; such a list is refused instead.
    const Case cases[] = {
        {{}, "process executable is missing"},
        {{""}, "process executable is missing"},
        {{kChild, std::string("a\0b", 3)}, "process argument contains a null character"},
        {{std::string("ov\0child", 8)}, "process argument contains a null character"},
    };
    for (const Case& c : cases) {
        Result<int32_t> result = RunProcess(c.arguments, log);
        ASSERT_FALSE(result.Ok());
        EXPECT_EQ(result.ErrorText(), c.error);
    }
    // No log file means that the arguments were checked before the output was opened.
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST(RunProcessTest, MissingProgramIsAnError) {
    TempDir dir;
    for (const std::string& program : {(dir / "no-such-program").string(), std::string("ov-no-such-program-on-path")}) {
        Result<int32_t> result = RunProcess({program});
        ASSERT_FALSE(result.Ok());
        EXPECT_NE(result.ErrorText().find(program), std::string::npos) << result.ErrorText();
    }
}

TEST(RunProcessTest, ChildEndedBySignalIsReportedAsFailure) {
    Result<int32_t> result = RunProcess({kChild, "signal", std::to_string(SIGKILL)});
    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    // Death by a signal is a value, not an error: the base plus the signal number, which is 9 for
    // SIGKILL.
    EXPECT_EQ(*result, kSignalExitBase + SIGKILL);
}

// A caller thread may block signals (some libraries block SIGTERM and others in
// their threads); the child starts with none blocked and SIGPIPE at its default.
TEST(RunProcessTest, ChildStartsWithDefaultSignalState) {
    TempDir dir;
    const auto log = dir / "signals.txt";
    Result<int32_t> result = MakeError("not run");
    // The signal mask belongs to a thread, so it is changed in a thread of its own and vanishes
    // with it. How SIGPIPE is handled belongs to the process and is put back by hand. A blocked
    // mask and an ignored signal both survive exec, so the child would report them unless
    // RunProcess reset them.
    std::thread caller([&] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGINT);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction previous {};
        sigaction(SIGPIPE, &ignore, &previous);
        result = RunProcess({kChild, "signals"}, log);
        sigaction(SIGPIPE, &previous, nullptr);
    });
    caller.join();
    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_EQ(ReadFile(log), "blocked=none\nsigpipe=default\n");
}

// The process id a hanging child wrote, once it is there.
pid_t WaitForPid(const std::filesystem::path& file) {
    // Waits at most 500 * 10 ms, or 5 s; without a file the result is 0, which Gone rejects.
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

// Signal 0 sends nothing and just asks whether the process exists. A dead child not yet waited for
// still exists, so ESRCH also shows that it was reaped. The test for pid > 0 matters because
// kill(0, 0) addresses the caller's own process group.
bool Gone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

// A child that never exits is ended at its time limit, one that ignores SIGTERM too.
TEST(RunProcessTest, TimeLimitEndsAChildThatNeverExits) {
    for (const bool deaf : {false, true}) {
        TempDir dir;
        std::vector<std::string> arguments = {kChild, "hang", (dir / "pid").string()};
        if (deaf) arguments.push_back("deaf");
        Result<int32_t> result = RunProcess(arguments, dir / "out.log", std::chrono::milliseconds(1000));
        EXPECT_EQ(result.ErrorText(), kChild + " did not finish within 1 s and was ended") << deaf;
        EXPECT_TRUE(Gone(WaitForPid(dir / "pid"))) << deaf;
    }
}

// Interrupted while a child runs, the program ends the child, says so, and starts no
// other; once the interruption is dealt with, children run again.
TEST(RunProcessTest, InterruptEndsTheChildAndIsReported) {
    TempDir dir;
    EndChildrenOnInterrupt();
    std::thread interrupter([&] {
        // The signal has to come while the child runs, so this thread first waits for the child's
        // pid file.
        WaitForPid(dir / "pid");
        ::kill(::getpid(), SIGINT);
    });
    Result<int32_t> result = RunProcess({kChild, "hang", (dir / "pid").string()});
    interrupter.join();
    EXPECT_EQ(result.ErrorText(), kChild + " was ended: interrupted");
    EXPECT_EQ(InterruptSignal(), SIGINT);
    EXPECT_TRUE(Gone(WaitForPid(dir / "pid")));
    // The signal stays recorded, so even a child that would exit at once is refused until
    // ClearInterruptSignal.
    EXPECT_EQ(RunProcess({kChild, "exit", "0"}).ErrorText(), kChild + " was ended: interrupted");
    ClearInterruptSignal();
    EXPECT_EQ(RunProcess({kChild, "exit", "0"}).Value(), 0);
    // Without these two lines the handlers from EndChildrenOnInterrupt would stay in place for
    // later tests.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

// With no child to end, the signal ends the program as it would without the handler.
TEST(RunProcessTest, InterruptWithoutAChildEndsTheProgram) {
    // This style runs the statement in a freshly started copy of the test program. There exit(0)
    // is reached only if the signal did not end the process, and then KilledBySignal fails.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGINT, SIGTERM})
        EXPECT_EXIT(
            {
                EndChildrenOnInterrupt();
                ::raise(signal);
                std::exit(0);
            },
            testing::KilledBySignal(signal), "");
}

TEST(RunProcessTest, EmptyOutputPathCreatesNoFile) {
    TempDir dir;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    Result<int32_t> result = RunProcess({kChild, "exit", "0"}, {});
    // Put back before the checks, as a failed ASSERT would otherwise leave the test program in the
    // temporary folder.
    std::filesystem::current_path(before);
    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(RunProcessTest, UnopenableOutputIsAnErrorNamingTheFile) {
    TempDir dir;
    const auto log = dir / "missing-folder" / "setup.log";
    Result<int32_t> result = RunProcess({kChild, "exit", "0"}, log);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.ErrorText().rfind("Cannot open process output " + log.string() + ": ", 0), 0u)
        << result.ErrorText();
}

}  // namespace
