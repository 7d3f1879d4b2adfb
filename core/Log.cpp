#include "core/Log.h"
#include "core/LogState.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace OV::Core {
namespace {

struct LoggerState {
    std::mutex mutex;
    int32_t consoleLevel = static_cast<int32_t>(LogLevel::Trace);
    bool flushEachRecord = true;
    std::vector<std::string> channels;  // empty: every channel passes
    std::FILE* files[2] = {nullptr, nullptr};
    // Shared so that a record in flight keeps the sink it copied alive, and so that
    // SetLogSink can wait for those calls to end before the caller frees what the
    // old sink points at.
    std::shared_ptr<const LogSink> sink;
};

thread_local int g_InsideSink = 0;

constexpr LogLevel kStartLevel = LogLevel::Info;
std::atomic<int32_t> g_minimumLevel{static_cast<int32_t>(kStartLevel)};
std::atomic<uint64_t> g_tick{0};
// The log files' descriptors, for reports written inside a signal handler (-1: none).
std::atomic<int> g_FileDescriptors[2] = {-1, -1};

// Constructed on first use so that logging works during static initialisation,
// and never destroyed so that it works during static destruction too.
LoggerState& State() {
    static LoggerState* state = new LoggerState();
    return *state;
}

bool IsLowLevel(LogLevel level) { return level <= LogLevel::Info; }

bool ChannelAllowed(const LoggerState& state, std::string_view channel) {
    if (state.channels.empty()) return true;
    for (const std::string& allowed : state.channels)
        if (allowed == channel) return true;
    return false;
}

// Called with the mutex held, whenever file `index` changes.
void PublishDescriptor(int index) {
    std::FILE* file = State().files[index];
    g_FileDescriptors[index].store(file != nullptr ? ::fileno(file) : -1);
}

bool ReplaceFile(int index, const char* path) {
    std::lock_guard lock(State().mutex);
    std::FILE*& slot = State().files[index];
    bool ok = true;
    if (slot) {
        g_FileDescriptors[index].store(-1);
        ok = std::fclose(slot) == 0;
        slot = nullptr;
    }
    if (path && *path) {
        slot = std::fopen(path, "w");
        ok = slot != nullptr;
    }
    PublishDescriptor(index);
    return ok;
}

void PrintLine(std::FILE* stream, LogLevel level, uint64_t tick, std::string_view channel,
               std::string_view message) {
    std::fprintf(stream, "[%s] [tick=%llu] %.*s: %.*s\n", LogLevelName(level),
                 static_cast<unsigned long long>(tick), static_cast<int>(channel.size()), channel.data(),
                 static_cast<int>(message.size()), message.data());
}

}  // namespace

namespace Detail {
bool LevelPasses(LogLevel level) {
    return level != LogLevel::Off && static_cast<int32_t>(level) >= g_minimumLevel.load(std::memory_order_relaxed);
}

int LogFileDescriptor(int index) { return index == 0 || index == 1 ? g_FileDescriptors[index].load() : -1; }

bool ConsolePasses(LogLevel level) {
    std::lock_guard lock(State().mutex);
    return level != LogLevel::Off && static_cast<int32_t>(level) >= State().consoleLevel;
}
}  // namespace Detail

void SetLogLevel(LogLevel level) { g_minimumLevel.store(static_cast<int32_t>(level), std::memory_order_relaxed); }

LogLevel GetLogLevel() { return static_cast<LogLevel>(g_minimumLevel.load(std::memory_order_relaxed)); }

LogLevel SetConsoleLogLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    LogLevel previous = static_cast<LogLevel>(State().consoleLevel);
    State().consoleLevel = static_cast<int32_t>(level);
    return previous;
}

bool SetLogFlushEachRecord(bool flush) {
    std::lock_guard lock(State().mutex);
    bool previous = State().flushEachRecord;
    State().flushEachRecord = flush;
    return previous;
}

bool SetLogChannels(std::string_view list) {
    std::vector<std::string> parsed;
    if (!list.empty() && list != "*") {
        size_t start = 0;
        while (true) {
            size_t comma = list.find(',', start);
            std::string_view piece = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
            if (piece.empty() || piece.find_first_of("* \t\r\n") != std::string_view::npos) return false;
            parsed.emplace_back(piece);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    std::lock_guard lock(State().mutex);
    State().channels.swap(parsed);
    return true;
}

std::string GetLogChannels() {
    std::lock_guard lock(State().mutex);
    std::string list;
    for (const std::string& channel : State().channels) {
        if (!list.empty()) list += ',';
        list += channel;
    }
    return list;
}

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
        {"trace", LogLevel::Trace}, {"debug", LogLevel::Debug}, {"info", LogLevel::Info},
        {"warn", LogLevel::Warn},   {"error", LogLevel::Error}, {"off", LogLevel::Off},
    };
    for (const auto& [text, level] : kNames)
        if (text == name) return level;
    return std::nullopt;
}

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Trace: return "trace";
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
        case LogLevel::Off: return "off";
    }
    return "off";
}

bool IsLogEnabled(LogLevel level, std::string_view channel) {
    if (!Detail::LevelPasses(level)) return false;
    if (!IsLowLevel(level)) return true;
    std::lock_guard lock(State().mutex);
    return ChannelAllowed(State(), channel);
}

void SetLogTick(uint64_t tick) { g_tick.store(tick, std::memory_order_relaxed); }

uint64_t GetLogTick() { return g_tick.load(std::memory_order_relaxed); }

bool OpenLogFile(const char* path) { return ReplaceFile(0, path); }

bool OpenSecondaryLogFile(const char* path) { return ReplaceFile(1, path); }

namespace {
std::FILE* ExchangeFile(int index, std::FILE* file) {
    std::lock_guard lock(State().mutex);
    std::FILE* previous = State().files[index];
    State().files[index] = file;
    PublishDescriptor(index);
    return previous;
}
}  // namespace

std::FILE* ExchangeLogFile(std::FILE* file) { return ExchangeFile(0, file); }

std::FILE* ExchangeSecondaryLogFile(std::FILE* file) { return ExchangeFile(1, file); }

bool FlushLogFiles() {
    std::lock_guard lock(State().mutex);
    bool ok = true;
    for (std::FILE* file : State().files)
        if (file && std::fflush(file) != 0) ok = false;
    return ok;
}

LogSink SetLogSink(LogSink sink) {
    std::shared_ptr<const LogSink> installed = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
    std::shared_ptr<const LogSink> previous;
    {
        std::lock_guard lock(State().mutex);
        previous.swap(State().sink);
        State().sink = std::move(installed);
    }
    if (!previous) return {};
    // Wait until no other thread is still inside the old sink. A sink that swaps the
    // sink itself holds one reference of its own and must not wait for itself.
    const long own = 1 + g_InsideSink;
    while (previous.use_count() > own) std::this_thread::yield();
    return *previous;
}

void WriteLog(LogLevel level, std::string_view channel, std::string_view message) {
    if (!Detail::LevelPasses(level)) return;
    LoggerState& state = State();
    std::shared_ptr<const LogSink> sink;
    uint64_t tick;
    {
        std::lock_guard lock(state.mutex);
        if (IsLowLevel(level) && !ChannelAllowed(state, channel)) return;
        tick = g_tick.load(std::memory_order_relaxed);
        if (static_cast<int32_t>(level) >= state.consoleLevel) {
            std::FILE* console = IsLowLevel(level) ? stdout : stderr;
            PrintLine(console, level, tick, channel, message);
            std::fflush(console);
        }
        for (std::FILE* file : state.files) {
            if (!file) continue;
            PrintLine(file, level, tick, channel, message);
            if (!IsLowLevel(level) || state.flushEachRecord) std::fflush(file);
        }
        sink = state.sink;
    }
    if (sink) {
        ++g_InsideSink;
        (*sink)(LogRecord{level, tick, channel, message});
        --g_InsideSink;
    }
}

void ResetLogState() {
    SetLogSink({});
    OpenLogFile(nullptr);
    OpenSecondaryLogFile(nullptr);
    {
        const LoggerState initial;
        std::lock_guard lock(State().mutex);
        State().consoleLevel = initial.consoleLevel;
        State().flushEachRecord = initial.flushEachRecord;
        State().channels.clear();
    }
    g_minimumLevel.store(static_cast<int32_t>(kStartLevel), std::memory_order_relaxed);
    g_tick.store(0, std::memory_order_relaxed);
}

}  // namespace OV::Core
