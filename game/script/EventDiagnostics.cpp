/*
 * Builds debug records for the event interpreter as JSON objects and writes them to the log, tying
 * an instruction to its result by a shared sequence number. The command logger hands that number
 * to its caller, which passes it back with the handler's result. A number of 0 means no command
 * record was written, and the result logger then stays silent too. Exceptions thrown while a
 * record is built or written are caught here and turned into an error line, so logging can't break
 * the running event.
 */
#include "game/script/EventDiagnostics.h"

#include "core/Log.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace OV::Game {

namespace {

// Numbers are taken as the old value plus one, so the first record gets 1 and 0 stays free to mean
// "no record".
std::atomic<uint64_t> g_EventCommandCounter{0};
bool g_EventDiagnosticFault = false;

void ThrowIfFaulted() {
    if (g_EventDiagnosticFault) throw std::runtime_error("diagnostic fault");
}

bool ChannelOn(const char* channel) { return Core::IsLogEnabled(Core::LogLevel::Debug, channel); }

}  // namespace

const char* EventResultFlowName(uint64_t result) {
    switch (result) {
        case 0: return "advance";
        case 1: return "wait";
        case 2: return "return_to_vm";
        case 3: return "thread_finished";
        case 4: return "advance_yield";
        default: return "branch";
    }
}

void ReportDiagnosticFailure(const char* message) {
    try {
        Core::WriteLog(Core::LogLevel::Error, "diagnostics", message);
    } catch (...) {
        // The log itself may be what threw, so the last resort is a plain C call that needs
        // neither the logger nor an allocation for a message.
        std::fputs("Scene diagnostic failure could not be logged\n", stderr);
    }
}

uint64_t LogEventCommandDiagnostic(int32_t event, int32_t source, int32_t thread, const uint8_t* pc,
                                   const uint8_t* scriptBase, uint32_t encodedSize, int32_t skipState) {
    if (pc == nullptr || !ChannelOn("event-command")) return 0;
    // The number is used up before the record is built. If building fails, the caller gets 0 and
    // the sequence keeps a gap.
    const uint64_t command = g_EventCommandCounter.fetch_add(1) + 1;
    try {
        ThrowIfFaulted();
        nlohmann::json record;
        const auto pcValue = reinterpret_cast<uintptr_t>(pc);
        const auto baseValue = reinterpret_cast<uintptr_t>(scriptBase);
        record["command"] = command;
        record["event"] = event;
        record["source"] = source;
        record["thread"] = thread;
        record["pc"] = static_cast<uint64_t>(pcValue);
        record["script_base"] = static_cast<uint64_t>(baseValue);
        // The subtraction is unsigned and would wrap for a pc below the base, so the key is left
        // out in that case.
        if (scriptBase != nullptr && pcValue >= baseValue)
            record["script_offset"] = static_cast<uint64_t>(pcValue - baseValue);
        record["opcode"] = static_cast<uint32_t>(pc[0]);
        record["encoded_size"] = encodedSize;
        record["skip_state"] = skipState;
        nlohmann::json operands = nlohmann::json::array();
        // Operands start after the opcode byte: a size of 4 lists pc[1] to pc[3], and a size of 0
        // or 1 gives an empty array. The caller must have checked that this many bytes can be
        // read.
        for (uint32_t i = 1; i < encodedSize; ++i) operands.push_back(static_cast<uint32_t>(pc[i]));
        record["operands"] = std::move(operands);
        Core::WriteLog(Core::LogLevel::Debug, "event-command", record.dump());
        return command;
    } catch (...) {
        ReportDiagnosticFailure("Scene command diagnostic serialization failed");
        return 0;
    }
}

void LogEventResultDiagnostic(uint64_t command, uint64_t result) {
    if (command == 0 || !ChannelOn("event-result")) return;
    try {
        ThrowIfFaulted();
        nlohmann::json record;
        record["command"] = command;
        // For a branch the result is an address, which is written as a signed number.
        record["result"] = static_cast<int64_t>(result);
        record["flow"] = EventResultFlowName(result);
        Core::WriteLog(Core::LogLevel::Debug, "event-result", record.dump());
    } catch (...) {
        ReportDiagnosticFailure("Scene result diagnostic serialization failed");
    }
}

void LogScriptFlagChange(int32_t flag, uint8_t before, uint8_t after) {
    if (!ChannelOn("state-flag")) return;
    try {
        ThrowIfFaulted();
        nlohmann::json record;
        record["flag"] = flag;
        record["before"] = static_cast<uint32_t>(before);
        record["after"] = static_cast<uint32_t>(after);
        record["changed"] = before != after;
        Core::WriteLog(Core::LogLevel::Debug, "state-flag", record.dump());
    } catch (...) {
        ReportDiagnosticFailure("Script flag diagnostic serialization failed");
    }
}

void SetEventDiagnosticFault(bool fail) { g_EventDiagnosticFault = fail; }

void ResetEventDiagnosticsState() {
    g_EventCommandCounter.store(0);
    g_EventDiagnosticFault = false;
}

}  // namespace OV::Game
