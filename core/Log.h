#pragma once
// Process-wide logger: a minimum level, a channel allow-list for the low levels,
// console echo, two log files and one sink. Filtered-out calls cost one atomic load.

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace OV::Core {

enum class LogLevel : int32_t { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4, Off = 5 };

struct LogRecord {
    LogLevel level;
    uint64_t tick;
    std::string_view channel;
    std::string_view message;
};

using LogSink = std::function<void(const LogRecord&)>;

void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();
LogLevel SetConsoleLogLevel(LogLevel level);
bool SetLogFlushEachRecord(bool flush);
bool SetLogChannels(std::string_view list);
std::optional<LogLevel> ParseLogLevel(std::string_view name);
const char* LogLevelName(LogLevel level);
bool IsLogEnabled(LogLevel level, std::string_view channel);
void SetLogTick(uint64_t tick);
uint64_t GetLogTick();
bool OpenLogFile(const char* path);
bool OpenSecondaryLogFile(const char* path);
// Installs an already open stream (or none) as the log file and hands back the one it
// replaces without closing it, so that a caller can put the original back later. The
// logger owns the installed stream; the caller owns the one handed back.
std::FILE* ExchangeLogFile(std::FILE* file);
std::FILE* ExchangeSecondaryLogFile(std::FILE* file);
bool FlushLogFiles();
LogSink SetLogSink(LogSink sink);
void WriteLog(LogLevel level, std::string_view channel, std::string_view message);

namespace Detail {
// The cheap first test: level against the atomic minimum, without the mutex.
bool LevelPasses(LogLevel level);
// Whether a record at the level is echoed on the console (the console level).
bool ConsolePasses(LogLevel level);
// The descriptor of log file 0 (OpenLogFile) or 1 (the secondary), -1 when none is
// open; read without the mutex, for reports written inside a signal handler.
int LogFileDescriptor(int index);
}

// Formats with {} placeholders only when the record would be written.
template <typename... Args>
inline void LogFormat(LogLevel level, std::string_view channel, fmt::format_string<Args...> format,
                      Args&&... args) {
    if (!Detail::LevelPasses(level) || !IsLogEnabled(level, channel)) return;
    fmt::memory_buffer buffer;
    buffer.reserve(fmt::string_view(format).size() + 16 * sizeof...(Args));
    fmt::format_to(std::back_inserter(buffer), format, std::forward<Args>(args)...);
    WriteLog(level, channel, std::string_view(buffer.data(), buffer.size()));
}

// The message is the text itself, never a format.
inline void LogFormatPlain(LogLevel level, std::string_view channel, std::string_view text) {
    if (!Detail::LevelPasses(level) || !IsLogEnabled(level, channel)) return;
    WriteLog(level, channel, text);
}

// Named instances of the one generic wrapper, for callers that use them by name.
#define OV_LOG_FORMAT_ALIAS(Name)                                                              \
    template <typename... Args>                                                                \
    inline void Name(LogLevel level, std::string_view channel, fmt::format_string<Args...> f, \
                     Args&&... args) {                                                         \
        LogFormat(level, channel, f, std::forward<Args>(args)...);                             \
    }
OV_LOG_FORMAT_ALIAS(LogFormatCStr)
OV_LOG_FORMAT_ALIAS(LogFormatCStrAlt)
OV_LOG_FORMAT_ALIAS(LogFormatString)
OV_LOG_FORMAT_ALIAS(LogFormatStringAlt)
OV_LOG_FORMAT_ALIAS(LogFormatStringAlt2)
OV_LOG_FORMAT_ALIAS(LogFormatU64)
OV_LOG_FORMAT_ALIAS(LogFormatU64Alt)
OV_LOG_FORMAT_ALIAS(LogFormatU32)
OV_LOG_FORMAT_ALIAS(LogFormatU32Alt)
OV_LOG_FORMAT_ALIAS(LogFormatInt)
OV_LOG_FORMAT_ALIAS(LogFormatIntAlt)
OV_LOG_FORMAT_ALIAS(LogFormatIntInt)
OV_LOG_FORMAT_ALIAS(LogFormatTwoStrings)
#undef OV_LOG_FORMAT_ALIAS

}  // namespace OV::Core
