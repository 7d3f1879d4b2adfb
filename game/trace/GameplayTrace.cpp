#include "game/trace/GameplayTrace.h"

#include "core/Process.h"

#include <fmt/format.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>
#include <unistd.h>

namespace OV::Game {
namespace {

using Json = nlohmann::json;

constexpr const char* kFailureLine = "Gameplay trace write/flush failed; diagnostics are incomplete\n";
constexpr const char* kFinalizationLine = "Gameplay trace finalization failed\n";
constexpr const char* kUnavailable = "unavailable";
constexpr const char* kBuildStamp = __DATE__ " " __TIME__;

int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Compact, keys in byte order (nlohmann's objects are sorted maps), UTF-8 as is; text
// that is not valid UTF-8 throws. Appends to out: the library's own dump() grows a fresh
// string a character at a time, which doubles the cost of a large record, while a
// reused buffer keeps its capacity from one record to the next.
void SerializeInto(std::string& out, const Json& value) {
    nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                                  Json::error_handler_t::strict);
    serializer.dump(value, false, false, 0);
}

std::string Serialize(const Json& value) {
    std::string out;
    SerializeInto(out, value);
    return out;
}

const char* TraceKind(bool verification) { return verification ? "verification" : "full"; }

// Categories written by the thousand per tick: left to the stream buffers, and kept
// out of the main stream while a per-script trace is open. "engine" lines count as
// high-volume below warn.
bool IsHighVolume(std::string_view category, int64_t level) {
    return category == "event.command" || category == "event.result" || category == "state.flag_write" ||
           (category == "engine" && level < static_cast<int64_t>(Core::LogLevel::Warn));
}

std::string_view StructuredCategory(std::string_view channel) {
    if (channel == "event-command") return "event.command";
    if (channel == "event-result") return "event.result";
    if (channel == "state-flag") return "state.flag_write";
    return {};
}

std::FILE* OpenLogStream(const std::filesystem::path& path) { return std::fopen(path.c_str(), "we"); }

}  // namespace

void GameplayTraceLogSink::operator()(const Core::LogRecord& record) const noexcept {
    GameplayTrace& trace = *trace_;
    try {
        const bool verification = trace.Verification();
        const std::string_view category = StructuredCategory(record.channel);
        if (!category.empty()) {
            // Strict JSON: no comments; a syntax error throws.
            const Json document = Json::parse(record.message.begin(), record.message.end(), nullptr, true, false);
            trace.Record(category, document, record.tick);
            if (verification) return;
        } else if (verification && record.level <= Core::LogLevel::Debug && record.channel != "boot" &&
                   record.channel != "content") {
            return;
        }
        const Json data = {
            {"channel", std::string(record.channel)},
            {"level", static_cast<int32_t>(record.level)},
            {"message", std::string(record.message)},
        };
        trace.Record("engine", data, record.tick);
    } catch (...) {
        trace.MarkFailed();
    }
}

GameplayTrace::GameplayTrace(const std::filesystem::path& parent, std::string_view host,
                             const std::filesystem::path& secondLogPath, bool playerObservations, bool verification)
    : playerObservations_(playerObservations), verification_(verification), startNs_(MonotonicNs()) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) throw std::filesystem::filesystem_error("create_directories", parent, error);

    // One clock reading; traces started in the same microsecond differ by the attempt.
    const int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    for (uint64_t attempt = 0;; ++attempt) {
        std::filesystem::path candidate = parent / fmt::format("{}-{}", micros, attempt);
        if (std::filesystem::create_directory(candidate, error)) {
            folder_ = std::move(candidate);
            break;
        }
        if (error) throw std::filesystem::filesystem_error("create_directory", candidate, error);
    }

    if (!main_.Open(folder_ / "events.jsonl")) throw std::runtime_error("cannot create structured trace");

    // The host's log files are set aside, not closed, so that they can be put back.
    std::FILE* sessionLog = OpenLogStream(folder_ / "session.log");
    if (!sessionLog) throw std::runtime_error("cannot create engine session log");
    std::FILE* secondLog = nullptr;
    if (!secondLogPath.empty()) {
        secondLog = OpenLogStream(secondLogPath);
        if (!secondLog) {
            std::fclose(sessionLog);
            throw std::runtime_error("cannot create compatibility engine log");
        }
    }
    keptLogFile_ = Core::ExchangeLogFile(sessionLog);
    keptSecondaryLogFile_ = Core::ExchangeSecondaryLogFile(secondLog);

    Core::SetLogLevel(verification_ ? Core::LogLevel::Debug : Core::LogLevel::Trace);
    Core::SetLogChannels("*");
    keptConsoleLevel_ = Core::SetConsoleLogLevel(Core::LogLevel::Warn);
    keptFlushEachRecord_ = Core::SetLogFlushEachRecord(false);

    // Written before the sink goes in, so that it is record 1 even while other threads log.
    const bool scopedFrames = playerObservations_ && verification_;
    const bool scopedPerScript = verification_ && !playerObservations_;
    Record("session.begin",
           Json{
               {"build", kBuildStamp},
               {"host", std::string(host)},
               {"schema", 1},
               {"scoped_player_frames", scopedFrames ? "base-state-with-shared-rich-record-reference" : "full"},
               {"scoped_records", scopedPerScript ? "per-script" : "run-and-script"},
               {"trace", TraceKind(verification_)},
           },
           0);
    keptSink_ = Core::SetLogSink(GameplayTraceLogSink(*this));
}

GameplayTrace::~GameplayTrace() { Finalize(); }

void GameplayTrace::Finalize() noexcept {
    bool ok = true;
    // First of all: once SetLogSink returns, no thread is inside this trace's sink any
    // more, and none can enter it.
    try {
        Core::SetLogSink(std::move(keptSink_));
    } catch (...) {
        Core::SetLogSink({});
        ok = false;
    }
    try {
        std::lock_guard lock(mutex_);
        EndScriptTraceLocked(0, Json{{"reason", "host terminated"}, {"status", "interrupted"}});
    } catch (...) {
        ok = false;
    }
    try {
        Record("session.end", Json{{"trace_failed", Failed()}}, 0);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        MarkFailed();
        std::fputs(kFinalizationLine, stderr);
    }

    // The rest runs whatever happened above, so that the logger is always the host's again.
    ok = true;
    Core::SetLogFlushEachRecord(keptFlushEachRecord_);
    Core::SetConsoleLogLevel(keptConsoleLevel_);
    for (std::FILE* own : {Core::ExchangeLogFile(keptLogFile_), Core::ExchangeSecondaryLogFile(keptSecondaryLogFile_)})
        if (own && std::fclose(own) != 0) ok = false;
    if (!ok) {
        MarkFailed();
        std::fputs(kFinalizationLine, stderr);
    }

    script_.Close();
    if (!main_.Close()) MarkFailed();
}

bool GameplayTrace::ScriptTraceOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return script_.IsOpen();
}

void GameplayTrace::MarkFailed() noexcept {
    if (!failed_.exchange(true, std::memory_order_acq_rel)) std::fputs(kFailureLine, stderr);
}

void GameplayTrace::Record(std::string_view category, const nlohmann::json& data, uint64_t tick,
                           const nlohmann::json* shared) noexcept {
    try {
        int64_t level = -1;
        if (category == "engine") {
            const auto found = data.find("level");
            if (found == data.end() || !found->is_number_integer()) {
                MarkFailed();
                return;
            }
            level = found->get<int64_t>();
        }
        // Serialized before the lock, as the payload is the bulk of the work, into
        // buffers that each thread keeps for its next record.
        thread_local std::string dataText;
        thread_local std::string sharedText;
        dataText.clear();
        SerializeInto(dataText, data);
        if (shared) {
            sharedText.clear();
            SerializeInto(sharedText, *shared);
        }
        std::lock_guard lock(mutex_);
        WriteLocked(category, dataText, tick, shared ? &sharedText : nullptr, level);
    } catch (...) {
        MarkFailed();
    }
}

void GameplayTrace::WriteLocked(std::string_view category, const std::string& dataText, uint64_t tick,
                                const std::string* sharedText, int64_t level) {
    const int64_t elapsedUs = (MonotonicNs() - startNs_) / 1000;
    const uint64_t sequence = ++sequence_;
    const bool scriptOpen = script_.IsOpen();
    const bool numbered = scriptOpen && scriptNumber_ != 0;

    // Keys in byte order, as the sorted objects of the payload are.
    const auto build = [&](std::string& out, const std::string& payload, bool sharedRecord) {
        out.clear();
        out += R"({"category":)";
        SerializeInto(out, Json(category));
        out += R"(,"data":)";
        out += payload;
        fmt::format_to(std::back_inserter(out), R"(,"elapsed_us":{})", elapsedUs);
        if (numbered)
            fmt::format_to(std::back_inserter(out), R"(,"script":{},"script_tick":{})", scriptNumber_,
                           tick >= scriptStartTick_ ? tick - scriptStartTick_ : 0);
        fmt::format_to(std::back_inserter(out), R"(,"sequence":{})", sequence);
        if (sharedRecord) fmt::format_to(std::back_inserter(out), R"(,"shared_record_sequence":{})", sequence);
        fmt::format_to(std::back_inserter(out), R"(,"tick":{}}})", tick);
        out += '\n';
    };
    build(line_, dataText, false);

    const bool highVolume = IsHighVolume(category, level);
    const bool perScript = verification_ && !playerObservations_ && scriptOpen;
    if (!(perScript && (highVolume || category == "frame"))) main_.Write(line_);
    if (scriptOpen) {
        if (sharedText) {
            build(sharedLine_, *sharedText, true);
            script_.Write(sharedLine_);
        } else {
            script_.Write(line_);
        }
    }

    if (!highVolume) {
        main_.Flush();
        if (scriptOpen) script_.Flush();
        if (!Core::FlushLogFiles()) MarkFailed();
    }
    if (category == "engine" && level >= static_cast<int64_t>(Core::LogLevel::Error))
        errorRecords_.fetch_add(1, std::memory_order_relaxed);
    if (main_.Failed() || (scriptOpen && script_.Failed())) MarkFailed();
}

std::filesystem::path GameplayTrace::BeginScriptTrace(uint64_t script, uint64_t tick) {
    std::filesystem::path folder = folder_ / fmt::format("script-{:04}", script);
    const std::string data = Serialize(Json{{"schema", 1}, {"trace", TraceKind(verification_)}});

    std::lock_guard lock(mutex_);
    if (script_.IsOpen()) throw std::runtime_error("previous script trace is still open");
    std::error_code error;
    const bool created = std::filesystem::create_directory(folder, error);
    if (error) throw std::filesystem::filesystem_error("create_directory", folder, error);
    if (!created) throw std::runtime_error("script trace directory already exists");
    if (!script_.Open(folder / "events.jsonl")) throw std::runtime_error("cannot create script trace");

    scriptNumber_ = script;
    scriptStartTick_ = tick;
    WriteLocked("session.begin", data, tick, nullptr, -1);
    return folder;
}

void GameplayTrace::EndScriptTrace(uint64_t tick, const nlohmann::json& result) {
    std::lock_guard lock(mutex_);
    EndScriptTraceLocked(tick, result);
}

void GameplayTrace::EndScriptTraceLocked(uint64_t tick, const nlohmann::json& result) {
    if (!script_.IsOpen()) return;
    try {
        WriteLocked("session.end", Serialize(Json{{"result", result}, {"trace_failed", Failed()}}), tick, nullptr,
                    -1);
    } catch (...) {
        MarkFailed();
    }
    script_.Flush();
    if (!script_.Close()) MarkFailed();
    scriptNumber_ = 0;
    scriptStartTick_ = 0;
}

void GameplayTrace::WriteManifest(const std::filesystem::path& folder, const nlohmann::json& document) {
    std::string text;
    try {
        text = document.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception&) {
        throw std::runtime_error("cannot write diagnostic manifest");
    }
    text += '\n';
    TraceStream out;
    if (out.Open(folder / "manifest.json")) {
        out.Write(text);
        out.Flush();
    }
    if (!out.Close()) throw std::runtime_error("cannot write diagnostic manifest");
}

std::string GameplayTrace::RunGitQuery(const std::filesystem::path& folder, std::string_view verb,
                                       std::string_view argument) {
    try {
        // The runner appends the child's output to a file; a private temporary one
        // is read back and removed.
        std::string outputPath = (std::filesystem::temp_directory_path() / "ov-git-XXXXXX").string();
        const int fd = ::mkostemp(outputPath.data(), O_CLOEXEC);
        if (fd < 0) return kUnavailable;
        ::close(fd);
        struct RemoveOnExit {
            std::filesystem::path path;
            ~RemoveOnExit() {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        } removeOutput{outputPath};

        // "core.fsmonitor=" keeps the repository's configuration from making git run a
        // program; without optional locks the probe never writes to the repository.
        const Core::Result<int32_t> exitCode = Core::RunProcess(
            {"git", "--no-optional-locks", "-c", "core.fsmonitor=", "-C", folder.string(), std::string(verb),
             std::string(argument)},
            outputPath, std::chrono::seconds(30));  // a git waiting on a lock must not hold the start
        if (!exitCode || *exitCode != 0) return kUnavailable;

        std::ifstream in(outputPath, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return kUnavailable;
        return text;
    } catch (...) {
        return kUnavailable;
    }
}

nlohmann::json GameplayTrace::ProbeRevision(const std::filesystem::path& folder) {
    // Only the revision is read. Whether the work tree is dirty is left out: every git
    // command that compares work-tree files may run the repository's clean filters.
    const std::string revision = RunGitQuery(folder, "rev-parse", "HEAD");
    const bool available = revision != kUnavailable;
    return Json{{"revision", revision},
                {"status", available ? "available" : "unavailable"},
                {"worktree", available ? "not probed" : kUnavailable}};
}

}  // namespace OV::Game
