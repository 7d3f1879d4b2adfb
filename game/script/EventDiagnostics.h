#pragma once
// Structured diagnostics of the event interpreter: one "event-command" record per
// instruction before its handler runs, one "event-result" record per handler result
// and one "state-flag" record per script-flag write. Each is a compact JSON object
// (keys sorted) written at Debug on the channel of its name, only while that channel
// is enabled. Nothing here ever reaches the interpreter as a failure.

#include <cstdint>

namespace OV::Game {

// 0 without a record (channel off, or no instruction); otherwise the record's
// sequence number (the first is 1), which the result record of that instruction names.
uint64_t LogEventCommandDiagnostic(int32_t event, int32_t source, int32_t thread, const uint8_t* pc,
                                   const uint8_t* scriptBase, uint32_t encodedSize, int32_t skipState);
void LogEventResultDiagnostic(uint64_t command, uint64_t result);
void LogScriptFlagChange(int32_t flag, uint8_t before, uint8_t after);

// The flow name of a handler result.
const char* EventResultFlowName(uint64_t result);

// A failure while a record is built or written: Error on "diagnostics", or standard
// error when even that fails.
void ReportDiagnosticFailure(const char* message);

// Test seam: when set, building a record fails as though serialisation had thrown.
void SetEventDiagnosticFault(bool fail);

void ResetEventDiagnosticsState();

}  // namespace OV::Game
