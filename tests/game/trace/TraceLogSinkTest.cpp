#include "TraceTestSupport.h"

using namespace OV::Core;
using namespace OV::Game;
using namespace OV::Test;
using nlohmann::json;

namespace {

json Engine(const char* channel, LogLevel level, const char* message) {
    return json{{"channel", channel}, {"level", static_cast<int>(level)}, {"message", message}};
}

TEST_F(TraceTest, LogSinkTurnsLogRecordsIntoTraceRecords) {
    struct Expected {
        const char* category;
        json data;
    };
    struct Case {
        const char* name;
        bool verification;
        LogLevel level;
        const char* channel;
        const char* message;
        std::vector<Expected> records;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"full: structured then engine", false, LogLevel::Debug, "event-result", R"({"op": 4, "ok": true})",
         {{"event.result", json{{"ok", true}, {"op", 4}}},
          {"engine", Engine("event-result", LogLevel::Debug, R"({"op": 4, "ok": true})")}},
         false},
        {"verification: structured only", true, LogLevel::Info, "event-command", "[1,2]",
         {{"event.command", json::array({1, 2})}},
         false},
        {"flag writes", true, LogLevel::Debug, "state-flag", R"({"flag":12,"value":1})",
         {{"state.flag_write", json{{"flag", 12}, {"value", 1}}}},
         false},
        {"dotted channel is not structured", true, LogLevel::Warn, "event.result", "{}",
         {{"engine", Engine("event.result", LogLevel::Warn, "{}")}},
         false},
        {"channel match is case-sensitive", false, LogLevel::Info, "Event-Result", "{}",
         {{"engine", Engine("Event-Result", LogLevel::Info, "{}")}},
         false},
        {"verification keeps debug on content", true, LogLevel::Debug, "content", "opened files.tsv",
         {{"engine", Engine("content", LogLevel::Debug, "opened files.tsv")}},
         false},
        {"verification keeps debug on boot", true, LogLevel::Debug, "boot", "start",
         {{"engine", Engine("boot", LogLevel::Debug, "start")}},
         false},
        {"verification drops debug elsewhere", true, LogLevel::Debug, "audio", "voice 3", {}, false},
        {"verification keeps info everywhere", true, LogLevel::Info, "audio", "voice 3",
         {{"engine", Engine("audio", LogLevel::Info, "voice 3")}},
         false},
        {"full keeps trace level", false, LogLevel::Trace, "frame", "begin tick",
         {{"engine", Engine("frame", LogLevel::Trace, "begin tick")}},
         false},
        {"full: not JSON", false, LogLevel::Info, "event-result", "op=4", {}, true},
        {"verification: JSON with a comment", true, LogLevel::Info, "state-flag", "{} // flag", {}, true},
        {"engine text that is not UTF-8", false, LogLevel::Info, "audio", "bad \xff byte", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path mainFile;
        testing::internal::CaptureStderr();
        {
            GameplayTrace trace(Parent(), "host", {}, false, c.verification);
            mainFile = trace.Folder() / "events.jsonl";
            SetLogTick(42);
            WriteLog(c.level, c.channel, c.message);
            SetLogTick(0);
            EXPECT_EQ(trace.Failed(), c.fails);
        }
        testing::internal::GetCapturedStderr();
        const std::vector<json> records = BodyRecords(mainFile);
        ASSERT_EQ(records.size(), c.records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i]["category"], c.records[i].category);
            EXPECT_EQ(records[i]["data"], c.records[i].data);
            EXPECT_EQ(records[i]["tick"], 42);
        }
    }
}

TEST_F(TraceTest, ErrorLinesAreCounted) {
    GameplayTrace trace(Parent(), "host", {}, false, false);
    testing::internal::CaptureStderr();  // warn and error lines echo on the console
    WriteLog(LogLevel::Error, "boot", "one");
    WriteLog(LogLevel::Warn, "boot", "not an error");
    WriteLog(LogLevel::Error, "audio", "two");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.ErrorRecordCount(), 2u);
    EXPECT_FALSE(trace.Failed());
}

}  // namespace
