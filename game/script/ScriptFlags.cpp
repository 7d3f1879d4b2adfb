/*
 * Holds the event script flags as one byte array and checks each indexed access through
 * FlagInRange, which logs a bad index. A refused read returns 0, the same as a cleared flag; a
 * refused write changes nothing.
 */
#include "game/base/ScriptFlags.h"

#include "core/Log.h"
#include "game/save/SaveState.h"  // uses SaveState
#include "game/script/EventDiagnostics.h"

namespace OV::Game {

ScriptFlags g_ScriptFlags{};

// A save holds the whole array as one block.
static_assert(sizeof(Save::SaveStateBody::scriptFlags) == sizeof(ScriptFlags));

namespace {
bool FlagInRange(int32_t index, const char* what) {
    if (index >= 0 && index < kScriptFlagCount) return true;
    Core::LogFormat(Core::LogLevel::Error, "event", "script flag {} outside 0..{}: {} refused", index,
                    kScriptFlagCount - 1, what);
    return false;
}
}  // namespace

uint8_t GetScriptFlag(int32_t index) { return FlagInRange(index, "read") ? g_ScriptFlags.bytes[index] : 0; }

void SetScriptFlag(int32_t index, int32_t value) {
    if (!FlagInRange(index, "write")) return;
    const uint8_t before = g_ScriptFlags.bytes[index];
    // Only the low byte is kept: 256 stores 0 and -1 stores 255.
    const uint8_t after = static_cast<uint8_t>(value);
    g_ScriptFlags.bytes[index] = after;
    LogScriptFlagChange(index, before, after);
}

void ClearLocalScriptFlags(int32_t keep) {
    if (keep != 0) return;
    // Goes through SetScriptFlag rather than a block fill, so each cleared flag reaches
    // LogScriptFlagChange.
    for (int32_t i = 64; i < 128; ++i) SetScriptFlag(i, 0);
}

void ResetScriptFlagsState() { g_ScriptFlags = {}; }

}  // namespace OV::Game
