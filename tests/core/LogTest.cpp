/*
 * Checks what the logger lets through and where records go, by changing its global settings and
 * then reading back the files, the captured console streams or what a sink lambda collected. A
 * record has to pass the minimum level and the channel filter first; the console level then limits
 * the console alone. Settings stay in force from one call to the next, so the tests rely on a
 * reset between them.
 */
#include "core/Log.h"
#include "core/LogState.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace OV::Core;

namespace {

// Every test starts from the logger's start-up state (the test main resets it); the
// console echo is off so that the tests' records do not fill the output.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { SetConsoleLogLevel(LogLevel::Off); }
};

struct FilterCase {
    LogLevel minimum;
    const char* channels;
    LogLevel level;
    const char* channel;
    bool enabled;
};

TEST_F(LogTest, FilterTable) {
    // A level below the minimum is off on any channel. At or above it, Trace, Debug and Info need
    // a listed channel, while Warn and Error pass on an unlisted one: with "boot,input", Info on
    // audio is off and Error is on. Channel names match whole and with their case, so neither
    // input.pad nor Input counts as input.
    const FilterCase cases[] = {
        {LogLevel::Warn, "boot", LogLevel::Info, "boot", false},
        {LogLevel::Warn, "boot", LogLevel::Warn, "input", true},
        {LogLevel::Trace, "boot,input", LogLevel::Debug, "input", true},
        {LogLevel::Trace, "boot,input", LogLevel::Debug, "Input", false},
        {LogLevel::Trace, "boot,input", LogLevel::Debug, "input.pad", false},
        {LogLevel::Trace, "boot,input", LogLevel::Trace, "audio", false},
        {LogLevel::Trace, "boot,input", LogLevel::Info, "audio", false},
        {LogLevel::Trace, "boot,input", LogLevel::Error, "audio", true},
        {LogLevel::Trace, "*", LogLevel::Trace, "anything", true},
        {LogLevel::Trace, "", LogLevel::Off, "boot", false},
        {LogLevel::Off, "", LogLevel::Error, "boot", false},
        {LogLevel::Info, "", LogLevel::Debug, "boot", false},
    };
    for (const FilterCase& c : cases) {
        SetLogLevel(c.minimum);
        // A refused list would leave the previous row's list in force, so the test stops here
        // instead of checking the wrong filter.
        ASSERT_TRUE(SetLogChannels(c.channels));
        EXPECT_EQ(IsLogEnabled(c.level, c.channel), c.enabled)
            << "minimum " << LogLevelName(c.minimum) << ", channels '" << c.channels << "', "
            << LogLevelName(c.level) << " on " << c.channel;
    }
}

TEST_F(LogTest, ChannelListParsing) {
    ASSERT_TRUE(SetLogChannels("boot"));
    for (const char* bad : {"boot,*", "boot, input", "boot,", ",boot", "boot,,input", "bo ot", "a\tb", "**"}) {
        EXPECT_FALSE(SetLogChannels(bad)) << bad;
        SetLogLevel(LogLevel::Trace);
        EXPECT_TRUE(IsLogEnabled(LogLevel::Debug, "boot")) << "previous list kept after " << bad;
        // Some of the bad lists name input as well; were their good parts applied, this channel
        // would be on.
        EXPECT_FALSE(IsLogEnabled(LogLevel::Debug, "input")) << "previous list kept after " << bad;
    }
    EXPECT_TRUE(SetLogChannels("*"));
    EXPECT_TRUE(IsLogEnabled(LogLevel::Debug, "input"));
}

TEST_F(LogTest, ChannelListReadsBackAsSet) {
    for (const char* list : {"boot", "boot,input,effects.texture"}) {
        ASSERT_TRUE(SetLogChannels(list));
        EXPECT_EQ(GetLogChannels(), list);
    }
    ASSERT_TRUE(SetLogChannels("*"));
    // A star does not read back as a star: it gives the same text as the start-up state.
    EXPECT_EQ(GetLogChannels(), "");
}

// Every setting changed, then the start-up state back: open files closed, the sink gone.
TEST_F(LogTest, ResetRestoresTheStartUpState) {
    OV::Test::TempDir dir;
    const std::string first = (dir / "a.log").string(), second = (dir / "b.log").string();
    ASSERT_TRUE(OpenLogFile(first.c_str()));
    ASSERT_TRUE(OpenSecondaryLogFile(second.c_str()));
    int sinkCalls = 0;
    SetLogSink([&](const LogRecord&) { ++sinkCalls; });
    SetLogLevel(LogLevel::Error);
    SetLogFlushEachRecord(false);
    ASSERT_TRUE(SetLogChannels("boot"));
    SetLogTick(9);

    ResetLogState();
    EXPECT_EQ(GetLogLevel(), LogLevel::Info);
    EXPECT_EQ(GetLogChannels(), "");
    EXPECT_EQ(GetLogTick(), 0u);
    // The setter returns the old value, so true here means that the reset undid the false set
    // above.
    EXPECT_TRUE(SetLogFlushEachRecord(true));
    // The old console level is Trace, not the Off from SetUp, so the reset undid that too. Passing
    // Off again keeps the next record off the console.
    EXPECT_EQ(SetConsoleLogLevel(LogLevel::Off), LogLevel::Trace);
    WriteLog(LogLevel::Warn, "input", "after the reset");
    EXPECT_EQ(sinkCalls, 0);
    EXPECT_EQ(OV::Test::ReadFile(first), "");
    EXPECT_EQ(OV::Test::ReadFile(second), "");
}

TEST_F(LogTest, ParseLevelIsExact) {
    EXPECT_EQ(ParseLogLevel("trace"), LogLevel::Trace);
    EXPECT_EQ(ParseLogLevel("off"), LogLevel::Off);
    EXPECT_EQ(ParseLogLevel("Info"), std::nullopt);
    EXPECT_EQ(ParseLogLevel("warning"), std::nullopt);
    EXPECT_EQ(ParseLogLevel(""), std::nullopt);
}

TEST_F(LogTest, FilesSinkAndLineFormat) {
    OV::Test::TempDir dir;
    const std::string first = (dir / "a.log").string(), second = (dir / "b.log").string();
    ASSERT_TRUE(OpenLogFile(first.c_str()));
    ASSERT_TRUE(OpenSecondaryLogFile(second.c_str()));
    std::vector<std::string> seen;
    SetLogSink([&](const LogRecord& r) {
        seen.push_back(fmt::format("{}|{}|{}|{}", LogLevelName(r.level), r.tick, r.channel, r.message));
    });
    SetLogLevel(LogLevel::Trace);
    LogFormat(LogLevel::Info, "boot", "value {:02X} of {}", 10u, "x");
    SetLogTick(42);
    // The text is written as it stands, so its braces are not taken as a placeholder.
    LogFormatPlain(LogLevel::Warn, "input", "literal {}");
    const std::string expected = "[info] [tick=0] boot: value 0A of x\n[warn] [tick=42] input: literal {}\n";
    // The file can be read before FlushLogFiles because the start-up setting flushes after each
    // record.
    EXPECT_EQ(OV::Test::ReadFile(first), expected);
    EXPECT_EQ(OV::Test::ReadFile(second), expected);
    EXPECT_EQ(seen, (std::vector<std::string>{"info|0|boot|value 0A of x", "warn|42|input|literal {}"}));
    EXPECT_TRUE(FlushLogFiles());
}

TEST_F(LogTest, OnlyWarningsFlushWithoutFlushEachRecord) {
    OV::Test::TempDir dir;
    const std::string path = (dir / "a.log").string();
    ASSERT_TRUE(OpenLogFile(path.c_str()));
    SetLogFlushEachRecord(false);
    WriteLog(LogLevel::Info, "boot", "quiet");
    EXPECT_EQ(OV::Test::ReadFile(path), "");
    WriteLog(LogLevel::Error, "boot", "loud");
    // The error's flush also writes out the waiting info record, and the two keep their order.
    EXPECT_EQ(OV::Test::ReadFile(path), "[info] [tick=0] boot: quiet\n[error] [tick=0] boot: loud\n");
}

TEST_F(LogTest, OpenFailureReportsFalse) {
    EXPECT_FALSE(OpenLogFile("/nonexistent-folder/x/a.log"));
    EXPECT_TRUE(OpenLogFile(""));
}

TEST_F(LogTest, ConsoleLevelOffStillReachesSink) {
    SetLogLevel(LogLevel::Trace);
    int calls = 0;
    SetLogSink([&](const LogRecord&) { ++calls; });
    testing::internal::CaptureStdout();
    WriteLog(LogLevel::Trace, "boot", "hidden");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(calls, 1);
}

TEST_F(LogTest, ConsoleSplitsByLevel) {
    // SetUp turned the console off, so it has to be opened again. Info then goes to stdout and
    // Warn to stderr.
    SetConsoleLogLevel(LogLevel::Trace);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    WriteLog(LogLevel::Info, "boot", "out");
    WriteLog(LogLevel::Warn, "boot", "err");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[info] [tick=0] boot: out\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warn] [tick=0] boot: err\n");
}

TEST_F(LogTest, SinkMayLogAndSwapItself) {
    int depth = 0;
    SetLogSink([&](const LogRecord& r) {
        // The channel test keeps the nested record from nesting again, so depth ends at 1 whether
        // or not the sink is called for it.
        if (r.channel == "outer") {
            ++depth;
            WriteLog(LogLevel::Warn, "inner", "from sink");
            SetLogSink({});  // must not wait for itself
        }
    });
    WriteLog(LogLevel::Warn, "outer", "x");
    EXPECT_EQ(depth, 1);
}

// Replacing the sink waits for calls still running on other threads, so the
// old sink's captured state may be freed as soon as SetLogSink returns.
TEST_F(LogTest, ReplacingSinkWaitsForCallsInFlight) {
    std::atomic<bool> stop{false};
    // Warn passes the start-up filter, so this thread keeps calling whatever sink is set, and the
    // swaps below can meet calls in flight.
    std::thread writer([&] {
        while (!stop) WriteLog(LogLevel::Warn, "t", "x");
    });
    for (int i = 0; i < 200; ++i) {
        auto counter = std::make_unique<std::atomic<int>>(0);
        // The sink holds a bare pointer, which does not keep the counter alive, so the counter may
        // be freed only after the empty SetLogSink has waited.
        SetLogSink([c = counter.get()](const LogRecord&) { c->fetch_add(1); });
        SetLogSink({});
        counter.reset();  // would be a use-after-free if a call were still inside
    }
    stop = true;
    writer.join();
}

}  // namespace
