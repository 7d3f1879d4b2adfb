#include "TraceTestSupport.h"
#include "support/TextShape.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace OV::Core;
using namespace OV::Game;
using namespace OV::Test;
using nlohmann::json;

namespace {

std::optional<json> FindMarker(const std::vector<json>& records, const std::string& marker) {
    for (const json& record : records) {
        const json& data = record["data"];
        if (data.value("marker", "") == marker || data.value("message", "") == marker) return record;
    }
    return std::nullopt;
}

TEST_F(TraceTest, SessionRecordsAndLogSettingsPerMode) {
    struct Case {
        bool observations;
        bool verification;
        const char* frames;
        const char* records;
        const char* trace;
        LogLevel minimum;
    };
    const Case cases[] = {
        {false, false, "full", "run-and-script", "full", LogLevel::Trace},
        {true, false, "full", "run-and-script", "full", LogLevel::Trace},
        {false, true, "full", "per-script", "verification", LogLevel::Debug},
        {true, true, "base-state-with-shared-rich-record-reference", "run-and-script", "verification", LogLevel::Debug},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace + std::string(c.observations ? " with observations" : ""));
        SetLogFlushEachRecord(true);
        SetConsoleLogLevel(LogLevel::Error);
        SetLogChannels("boot");
        std::filesystem::path folder;
        {
            GameplayTrace trace(Parent() / "nested" / "deeper", "unit host", {}, c.observations, c.verification);
            folder = trace.Folder();
            EXPECT_EQ(GetLogLevel(), c.minimum);
            EXPECT_TRUE(IsLogEnabled(LogLevel::Debug, "anything"));
            EXPECT_EQ(SetConsoleLogLevel(LogLevel::Warn), LogLevel::Warn);
            EXPECT_FALSE(SetLogFlushEachRecord(false));
            EXPECT_TRUE(std::filesystem::exists(folder / "session.log"));
        }
        const std::string name = folder.filename().string();
        EXPECT_TRUE(name.ends_with("-0") && IsDigits(name.substr(0, name.size() - 2))) << name;
        EXPECT_EQ(folder.parent_path(), Parent() / "nested" / "deeper");
        // Console level and flush setting are put back; level and channels stay the trace's.
        EXPECT_EQ(SetConsoleLogLevel(LogLevel::Off), LogLevel::Error);
        EXPECT_TRUE(SetLogFlushEachRecord(true));
        EXPECT_EQ(GetLogLevel(), c.minimum);

        const std::string text = ReadFile(folder / "events.jsonl");
        const std::vector<json> records = ReadRecords(folder / "events.jsonl");
        ASSERT_EQ(records.size(), 2u);
        const json& begin = records[0];
        // Compact with sorted keys: the line is exactly what a sorted compact dump gives.
        EXPECT_EQ(text.substr(0, text.find('\n')), begin.dump());
        EXPECT_EQ(begin["category"], "session.begin");
        EXPECT_EQ(begin["sequence"], 1);
        EXPECT_EQ(begin["tick"], 0);
        EXPECT_TRUE(begin["elapsed_us"].is_number_integer());
        EXPECT_FALSE(begin.contains("script"));
        EXPECT_EQ(begin["data"]["host"], "unit host");
        EXPECT_EQ(begin["data"]["schema"], 1);
        EXPECT_EQ(begin["data"]["scoped_player_frames"], c.frames);
        EXPECT_EQ(begin["data"]["scoped_records"], c.records);
        EXPECT_EQ(begin["data"]["trace"], c.trace);
        const std::string build = begin["data"]["build"].get<std::string>();
        EXPECT_TRUE(HasShape(build, "Aaa _9 9999 99:99:99")) << build;
        EXPECT_EQ(records[1]["category"], "session.end");
        EXPECT_EQ(records[1]["sequence"], 2);
        EXPECT_EQ(records[1]["data"], (json{{"trace_failed", false}}));
    }
}

// Which file each kind of record reaches, and whether it is on disk at once (flushed)
// or only once the stream is closed.
TEST_F(TraceTest, RoutingAndFlushingByRecordKind) {
    struct Case {
        bool verification;
        bool observations;
        bool script;
        const char* category;
        int level;  // data.level of "engine" records
        bool inMain;
        bool inScript;
        bool flushed;
    };
    const Case cases[] = {
        // Per-script scoping: verification without observations, script trace open.
        {true, false, true, "engine", 2, false, true, false},
        {true, false, true, "engine", 3, true, true, true},
        {true, false, true, "engine", 4, true, true, true},
        {true, false, true, "frame", 0, false, true, true},
        {true, false, true, "event.command", 0, false, true, false},
        {true, false, true, "event.result", 0, false, true, false},
        {true, false, true, "state.flag_write", 0, false, true, false},
        {true, false, true, "host.exit", 0, true, true, true},
        // Observations on: no scoping, the script stream gets a copy of everything.
        {true, true, true, "frame", 0, true, true, true},
        {true, true, true, "event.command", 0, true, true, false},
        {true, true, true, "engine", 1, true, true, false},
        // Full trace with a script trace open.
        {false, false, true, "state.flag_write", 0, true, true, false},
        {false, false, true, "frame", 0, true, true, true},
        // No script trace: everything in the main stream.
        {true, false, false, "frame", 0, true, false, true},
        {true, false, false, "engine", 0, true, false, false},
        {false, false, false, "event.result", 0, true, false, false},
        {false, false, false, "engine", 3, true, false, true},
        {false, false, false, "content.data", 0, true, false, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string marker = "case-" + std::to_string(index++);
        SCOPED_TRACE(marker + " " + c.category);
        const bool engine = std::string(c.category) == "engine";
        const json data = engine ? json{{"channel", "unit"}, {"level", c.level}, {"message", marker}}
                                 : json{{"marker", marker}};
        std::filesystem::path mainFile, scriptFile;
        {
            GameplayTrace trace(Parent(), "host", {}, c.observations, c.verification);
            mainFile = trace.Folder() / "events.jsonl";
            if (c.script) scriptFile = trace.BeginScriptTrace(3, 10) / "events.jsonl";
            trace.Record(c.category, data, 12);
            const bool onDisk = FindMarker(ReadRecords(c.inMain ? mainFile : scriptFile), marker).has_value();
            EXPECT_EQ(onDisk, c.flushed);
            EXPECT_EQ(trace.ErrorRecordCount(), engine && c.level >= 4 ? 1u : 0u);
            EXPECT_FALSE(trace.Failed());
        }
        const std::optional<json> inMain = FindMarker(ReadRecords(mainFile), marker);
        EXPECT_EQ(inMain.has_value(), c.inMain);
        if (c.script) {
            const std::optional<json> inScript = FindMarker(ReadRecords(scriptFile), marker);
            ASSERT_EQ(inScript.has_value(), c.inScript);
            if (inMain) {
                EXPECT_EQ(*inMain, *inScript);
            }
        }
    }
}

TEST_F(TraceTest, LogFilesAreFlushedWithFlushedRecords) {
    GameplayTrace trace(Parent(), "host", temp_ / "second.log", false, false);
    const std::filesystem::path session = trace.Folder() / "session.log";
    WriteLog(LogLevel::Info, "frame", "begin tick");
    EXPECT_EQ(ReadFile(session), "");
    EXPECT_EQ(ReadFile(temp_ / "second.log"), "");
    trace.Record("frame", json::object(), 1);
    EXPECT_EQ(ReadFile(session), "[info] [tick=0] frame: begin tick\n");
    EXPECT_EQ(ReadFile(temp_ / "second.log"), "[info] [tick=0] frame: begin tick\n");
}

TEST_F(TraceTest, ScriptKeysAndSharedRecords) {
    struct Case {
        uint64_t script;
        uint64_t start;
        uint64_t tick;
        bool shared;
        const char* folder;
        std::optional<uint64_t> scriptTick;  // empty: no "script" keys
    };
    const Case cases[] = {
        {7, 100, 105, false, "script-0007", 5},
        {7, 100, 40, false, "script-0007", 0},
        {12345, 0, 9, true, "script-12345", 9},
        {0, 100, 105, true, "script-0000", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        TempDir parent;
        std::filesystem::path mainFile, scriptFolder;
        const json rich = {{"actors", json::array({1, 2, 3})}, {"marker", "rich"}};
        const json base = {{"marker", "base"}};
        {
            GameplayTrace trace(parent.Path(), "host", {}, true, false);
            mainFile = trace.Folder() / "events.jsonl";
            scriptFolder = trace.BeginScriptTrace(c.script, c.start);
            EXPECT_EQ(scriptFolder, trace.Folder() / c.folder);
            trace.Record("frame", rich, c.tick, c.shared ? &base : nullptr);
            trace.EndScriptTrace(c.tick, json{{"status", "ok"}});
            trace.Record("after", json{{"marker", "after"}}, c.tick);
        }
        const std::vector<json> main = ReadRecords(mainFile);
        const std::vector<json> script = ReadRecords(scriptFolder / "events.jsonl");
        // main: begin, script begin, frame, script end, after, end; script: begin, frame, end.
        ASSERT_EQ(main.size(), 6u);
        ASSERT_EQ(script.size(), 3u);
        for (size_t i = 0; i < main.size(); ++i) EXPECT_EQ(main[i]["sequence"], i + 1);
        EXPECT_EQ(script[0], main[1]);
        EXPECT_EQ(script[0]["data"], (json{{"schema", 1}, {"trace", "full"}}));
        EXPECT_EQ(script[2], main[3]);
        EXPECT_EQ(script[2]["data"], (json{{"result", {{"status", "ok"}}}, {"trace_failed", false}}));

        const json& frame = main[2];
        EXPECT_EQ(frame["data"], rich);
        EXPECT_EQ(frame.contains("script"), c.scriptTick.has_value());
        if (c.scriptTick) {
            EXPECT_EQ(frame["script"], c.script);
            EXPECT_EQ(frame["script_tick"], *c.scriptTick);
        }
        EXPECT_FALSE(frame.contains("shared_record_sequence"));
        json expected = frame;
        if (c.shared) {
            expected["data"] = base;
            expected["shared_record_sequence"] = frame["sequence"];
        }
        EXPECT_EQ(script[1], expected);
        EXPECT_FALSE(main[4].contains("script"));
    }
}

TEST_F(TraceTest, DestroyingWithScriptOpenEndsItAsInterrupted) {
    std::filesystem::path mainFile, scriptFile;
    {
        GameplayTrace trace(Parent(), "host", {}, false, true);
        mainFile = trace.Folder() / "events.jsonl";
        scriptFile = trace.BeginScriptTrace(2, 50) / "events.jsonl";
        trace.Record("engine", json{{"channel", "unit"}, {"level", 2}, {"message", "quiet"}}, 60);
    }
    const std::vector<json> script = ReadRecords(scriptFile);
    ASSERT_EQ(script.size(), 3u);
    EXPECT_EQ(script[1]["data"]["message"], "quiet");
    EXPECT_EQ(script[2]["category"], "session.end");
    EXPECT_EQ(script[2]["data"], (json{{"result", {{"reason", "host terminated"}, {"status", "interrupted"}}},
                                       {"trace_failed", false}}));
    EXPECT_EQ(script[2]["tick"], 0);
    const std::vector<json> main = ReadRecords(mainFile);
    ASSERT_EQ(main.size(), 4u);  // begin, script begin, script end, end: the info line stayed in the script
    EXPECT_EQ(main[2], script[2]);
    EXPECT_EQ(main[3]["category"], "session.end");
    EXPECT_EQ(main[3]["data"], (json{{"trace_failed", false}}));
    EXPECT_EQ(main[3]["sequence"], 5);
}

TEST_F(TraceTest, ScriptTraceErrors) {
    GameplayTrace trace(Parent(), "host", {}, false, false);
    trace.EndScriptTrace(5, json{{"status", "ok"}});  // none open: nothing written
    trace.BeginScriptTrace(1, 0);
    EXPECT_THROW(
        {
            try {
                trace.BeginScriptTrace(2, 0);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "previous script trace is still open");
                throw;
            }
        },
        std::runtime_error);
    trace.EndScriptTrace(5, json{{"status", "ok"}});
    try {
        trace.BeginScriptTrace(1, 0);
        ADD_FAILURE() << "a second script-0001 was opened";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "script trace directory already exists");
    }
    EXPECT_FALSE(trace.Failed());
    const std::vector<json> records = ReadRecords(trace.Folder() / "events.jsonl");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1]["category"], "session.begin");
    EXPECT_EQ(records[2]["category"], "session.end");
    EXPECT_EQ(records[2]["script"], 1);
}

TEST_F(TraceTest, BadRecordsSetTheFailedStateAndWriteNothing) {
    struct Case {
        const char* name;
        const char* category;
        json data;
    };
    const Case cases[] = {
        {"engine without level", "engine", json{{"channel", "unit"}, {"message", "m"}}},
        {"engine with text level", "engine", json{{"channel", "unit"}, {"level", "warn"}, {"message", "m"}}},
        {"engine with no object", "engine", json::array({1, 2})},
        {"invalid UTF-8", "frame", json{{"marker", "\xff\xfe"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path mainFile;
        testing::internal::CaptureStderr();
        {
            GameplayTrace trace(Parent(), "host", {}, false, false);
            mainFile = trace.Folder() / "events.jsonl";
            trace.Record(c.category, c.data, 1);
            trace.Record(c.category, c.data, 2);
            EXPECT_TRUE(trace.Failed());
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Gameplay trace write/flush failed; diagnostics are incomplete\n");
        const std::vector<json> records = ReadRecords(mainFile);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1]["sequence"], 2);
        EXPECT_EQ(records[1]["data"], (json{{"trace_failed", true}}));
    }
}

// /dev/full accepts the open and fails every write that reaches it.
TEST_F(TraceTest, FullDeviceSetsTheFailedStateAndPrintsOnce) {
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    testing::internal::CaptureStderr();
    {
        GameplayTrace trace(Parent(), "host", "/dev/full", false, false);
        EXPECT_FALSE(trace.Failed());
        WriteLog(LogLevel::Debug, "frame", "buffered, not yet flushed");
        EXPECT_FALSE(trace.Failed());
        for (int i = 0; i < 3; ++i) trace.Record("frame", json{{"i", i}}, i);
        EXPECT_TRUE(trace.Failed());
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    const std::string line = "Gameplay trace write/flush failed; diagnostics are incomplete\n";
    ASSERT_NE(printed.find(line), std::string::npos) << printed;
    EXPECT_EQ(printed.find(line), printed.rfind(line)) << printed;
}

TEST_F(TraceTest, TraceStreamOnFullDevice) {
    TraceStream stream;
    ASSERT_TRUE(stream.Open("/dev/full"));
    stream.Write("small line\n");
    EXPECT_FALSE(stream.Failed());  // still in the buffer
    stream.Flush();
    EXPECT_TRUE(stream.Failed());
    stream.Write("more\n");
    EXPECT_FALSE(stream.Close());

    ASSERT_TRUE(stream.Open(temp_ / "fine.jsonl"));  // opening again clears the failed state
    stream.Write("ok\n");
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(ReadFile(temp_ / "fine.jsonl"), "ok\n");
}

TEST_F(TraceTest, StartFailuresLeaveTheLoggerAsItWas) {
    WriteFile(temp_ / "a-file", "x");
    struct Case {
        const char* name;
        std::filesystem::path parent;
        std::filesystem::path second;
        const char* expected;  // a part of the error text
    };
    const Case cases[] = {
        {"parent is a file", temp_ / "a-file" / "traces", {}, "create_directories"},
        {"second log unopenable", Parent(), temp_ / "missing" / "second.log", "cannot create compatibility engine log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLogState();
        const std::filesystem::path hostLog = temp_ / (std::string(c.name) + ".log");
        ASSERT_TRUE(OpenLogFile(hostLog.c_str()));
        int sinkCalls = 0;
        SetLogSink([&](const LogRecord&) { ++sinkCalls; });
        SetConsoleLogLevel(LogLevel::Error);
        WriteLog(LogLevel::Info, "host", "before");
        try {
            GameplayTrace trace(c.parent, "host", c.second, false, false);
            ADD_FAILURE() << "the trace started";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
        WriteLog(LogLevel::Info, "host", "after");
        EXPECT_EQ(ReadFile(hostLog), "[info] [tick=0] host: before\n[info] [tick=0] host: after\n");
        EXPECT_EQ(sinkCalls, 2);
        EXPECT_EQ(GetLogLevel(), LogLevel::Info);
        EXPECT_FALSE(IsLogEnabled(LogLevel::Debug, "host"));
        EXPECT_EQ(SetConsoleLogLevel(LogLevel::Off), LogLevel::Error);
        EXPECT_TRUE(SetLogFlushEachRecord(true));
    }
}

TEST_F(TraceTest, HostLogFilesAndSinkComeBackAfterTheTrace) {
    const std::filesystem::path hostLog = temp_ / "host.log";
    const std::filesystem::path hostSecond = temp_ / "host-second.log";
    ASSERT_TRUE(OpenLogFile(hostLog.c_str()));
    ASSERT_TRUE(OpenSecondaryLogFile(hostSecond.c_str()));
    std::vector<std::string> seen;
    SetLogSink([&](const LogRecord& record) { seen.emplace_back(record.message); });
    WriteLog(LogLevel::Info, "host", "before");
    std::filesystem::path session;
    {
        GameplayTrace trace(Parent(), "host", {}, false, false);
        session = trace.Folder() / "session.log";
        WriteLog(LogLevel::Info, "host", "during");
    }
    WriteLog(LogLevel::Info, "host", "after");
    EXPECT_EQ(ReadFile(hostLog), "[info] [tick=0] host: before\n[info] [tick=0] host: after\n");
    EXPECT_EQ(ReadFile(hostSecond), "[info] [tick=0] host: before\n[info] [tick=0] host: after\n");
    EXPECT_EQ(ReadFile(session), "[info] [tick=0] host: during\n");
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "after"}));
}

TEST_F(TraceTest, SequenceNumbersWithManyThreadsLogging) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 400;
    std::filesystem::path mainFile;
    {
        GameplayTrace trace(Parent(), "host", {}, false, false);
        mainFile = trace.Folder() / "events.jsonl";
        testing::internal::CaptureStderr();  // the warn lines echo on the console
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < kPerThread; ++i)
                    LogFormat(i % 10 == 0 ? LogLevel::Warn : LogLevel::Debug, "worker", "{}:{}", t, i);
            });
        for (std::thread& thread : threads) thread.join();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(trace.Failed());
    }
    const std::vector<json> records = ReadRecords(mainFile);
    ASSERT_EQ(records.size(), size_t{kThreads * kPerThread + 2});
    std::vector<int> next(kThreads, 0);
    int64_t lastElapsed = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i]["sequence"], i + 1);
        const int64_t elapsed = records[i]["elapsed_us"];
        EXPECT_GE(elapsed, lastElapsed);
        lastElapsed = elapsed;
        if (records[i]["category"] != "engine") continue;
        // Each thread's records appear once each and in the order it logged them.
        const std::string message = records[i]["data"]["message"];
        const int thread = std::stoi(message.substr(0, message.find(':')));
        EXPECT_EQ(message, std::to_string(thread) + ":" + std::to_string(next[thread]));
        ++next[thread];
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

// Another thread logs all the while traces come and go: no record may reach a
// destroyed trace (the sanitizer builds catch a use after free).
TEST_F(TraceTest, LoggingWhileTracesAreCreatedAndDestroyed) {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> logged{0};
    std::thread logger([&] {
        while (!stop.load()) {
            WriteLog(LogLevel::Info, "worker", "line");
            logged.fetch_add(1);
        }
    });
    uint64_t recorded = 0;
    testing::internal::CaptureStderr();
    for (int round = 0; round < 30; ++round) {
        std::filesystem::path mainFile;
        {
            GameplayTrace trace(Parent(), "host", {}, false, false);
            mainFile = trace.Folder() / "events.jsonl";
            const uint64_t target = logged.load() + 5;
            while (logged.load() < target) std::this_thread::yield();
            EXPECT_FALSE(trace.Failed());
        }
        const std::vector<json> records = ReadRecords(mainFile);
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records.front()["category"], "session.begin");
        EXPECT_EQ(records.back()["category"], "session.end");
        recorded += records.size() - 2;
    }
    stop = true;
    logger.join();
    // A record that reached a trace after it had begun to close would have failed it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(recorded, 0u);
}

TEST_F(TraceTest, ManifestIsIndentedSortedUtf8) {
    const json document = {{"zeta", 1}, {"alpha", {{"b", true}, {"a", "Ostrévane"}}}, {"list", json::array({1, 2})}};
    GameplayTrace::WriteManifest(temp_.Path(), document);
    EXPECT_EQ(ReadFile(temp_ / "manifest.json"),
              "{\n"
              "  \"alpha\": {\n"
              "    \"a\": \"Ostrévane\",\n"
              "    \"b\": true\n"
              "  },\n"
              "  \"list\": [\n"
              "    1,\n"
              "    2\n"
              "  ],\n"
              "  \"zeta\": 1\n"
              "}\n");

    struct Case {
        const char* name;
        std::filesystem::path folder;
        json document;
    };
    std::filesystem::create_directories(temp_ / "full");
    std::filesystem::create_symlink("/dev/full", temp_ / "full" / "manifest.json");
    const Case failures[] = {
        {"missing folder", temp_ / "missing", json::object()},
        {"full device", temp_ / "full", json::object()},
        {"invalid UTF-8", temp_.Path(), json{{"text", "\xc3"}}},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        try {
            GameplayTrace::WriteManifest(c.folder, c.document);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "cannot write diagnostic manifest");
        }
    }
}

}  // namespace
