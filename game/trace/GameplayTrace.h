#pragma once
// Gameplay trace: one run of the game recorded as a folder of diagnostic files.
//
//   <parent>/<unix microseconds>-<attempt>/
//       events.jsonl            structured records, one compact JSON object a line
//       session.log             the engine's text log while the trace runs
//       manifest.json           when the host writes one (WriteManifest)
//       script-NNNN/events.jsonl  one per script trace
//
// While a trace is alive the process's log configuration is the trace's: every log
// record reaches it through GameplayTraceLogSink. Destroying the trace puts the
// host's sink, console level, flush setting and log files back.

#include "core/Log.h"
#include "game/trace/TraceStream.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace OV::Game {

class GameplayTrace;

// Turns log records into trace records: the three structured channels carry one JSON
// document each and become typed records; every other line becomes an "engine" record.
class GameplayTraceLogSink {
public:
    explicit GameplayTraceLogSink(GameplayTrace& trace) : trace_(&trace) {}
    void operator()(const Core::LogRecord& record) const noexcept;

private:
    GameplayTrace* trace_;
};

class GameplayTrace {
public:
    // Creates the trace folder under parent (and parent itself when missing) and takes
    // over the log configuration. Throws std::runtime_error or
    // std::filesystem::filesystem_error; on a throw the logger is left as it was.
    GameplayTrace(const std::filesystem::path& parent, std::string_view host,
                  const std::filesystem::path& secondLogPath, bool playerObservations, bool verification);
    ~GameplayTrace();
    GameplayTrace(const GameplayTrace&) = delete;
    GameplayTrace& operator=(const GameplayTrace&) = delete;

    // Writes one record. With a script trace open, a shared value replaces the data in
    // the script stream's copy, which then points back at this record by sequence
    // number. Never throws: a lost record sets the failed state.
    void Record(std::string_view category, const nlohmann::json& data, uint64_t tick,
                const nlohmann::json* shared = nullptr) noexcept;

    // Opens script-NNNN/events.jsonl and returns the new folder. Throws when a script
    // trace is open already, the folder exists or cannot be made.
    std::filesystem::path BeginScriptTrace(uint64_t script, uint64_t tick);
    // Writes "session.end" with the result and closes the script stream; nothing
    // happens when no script trace is open.
    void EndScriptTrace(uint64_t tick, const nlohmann::json& result);

    // Sets the failed state; the first call prints one line to standard error.
    void MarkFailed() noexcept;

    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    uint64_t ErrorRecordCount() const { return errorRecords_.load(std::memory_order_relaxed); }
    bool Verification() const { return verification_; }
    bool PlayerObservations() const { return playerObservations_; }
    // Whether a script trace is open (between BeginScriptTrace and EndScriptTrace).
    bool ScriptTraceOpen();
    const std::filesystem::path& Folder() const { return folder_; }

    // Writes <folder>/manifest.json (two-space indentation, sorted keys, final line
    // feed). Throws std::runtime_error "cannot write diagnostic manifest".
    static void WriteManifest(const std::filesystem::path& folder, const nlohmann::json& document);
    // {"revision", "status", "worktree"} of the git repository that holds folder: the
    // HEAD revision, "available" or "unavailable" (no revision), and "not probed" (the
    // work tree is never read, so no filter or hook of the repository runs).
    static nlohmann::json ProbeRevision(const std::filesystem::path& folder);
    // Output of `git -C <folder> <verb> <argument>` unchanged, or "unavailable" when
    // git cannot be run or exits with a non-zero code. For commands that read no
    // work-tree files: those may run the repository's filters.
    static std::string RunGitQuery(const std::filesystem::path& folder, std::string_view verb,
                                   std::string_view argument);

private:
    // The writing steps of one record; the caller holds mutex_ and has serialized the
    // payloads. level is data.level for "engine" records, else -1.
    void WriteLocked(std::string_view category, const std::string& dataText, uint64_t tick,
                     const std::string* sharedText, int64_t level);
    void EndScriptTraceLocked(uint64_t tick, const nlohmann::json& result);
    void Finalize() noexcept;

    const bool playerObservations_;
    const bool verification_;
    const int64_t startNs_;
    std::filesystem::path folder_;

    std::mutex mutex_;
    TraceStream main_;
    TraceStream script_;
    uint64_t scriptNumber_ = 0;
    uint64_t scriptStartTick_ = 0;
    uint64_t sequence_ = 0;
    std::string line_;        // reused line buffers, guarded by mutex_
    std::string sharedLine_;

    std::atomic<bool> failed_{false};
    std::atomic<uint64_t> errorRecords_{0};

    // What the trace replaced in the logger, for putting back.
    Core::LogSink keptSink_;
    Core::LogLevel keptConsoleLevel_ = Core::LogLevel::Trace;
    bool keptFlushEachRecord_ = true;
    std::FILE* keptLogFile_ = nullptr;
    std::FILE* keptSecondaryLogFile_ = nullptr;
};

}  // namespace OV::Game
