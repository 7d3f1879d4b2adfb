#pragma once
// Script flags: the byte variables that event scripts, room triggers, the field,
// combat, the AI, the HUD and the save code share. Every write goes through
// SetScriptFlag (or ClearLocalScriptFlags), which reports it to the "state-flag"
// diagnostic. The whole array is saved as one block.

#include <array>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kScriptFlagCount = 1088;
// Kept for the callers that name the byte count.
inline constexpr int32_t kScriptFlagBytes = kScriptFlagCount;

struct ScriptFlags {
    std::array<uint8_t, kScriptFlagCount> bytes;
};
static_assert(sizeof(ScriptFlags) == 1088);

extern ScriptFlags g_ScriptFlags;

// Indexes of fixed meaning.
inline constexpr int32_t kFlagChoiceResult = 16;     // 16..31: per-event scratch flags
inline constexpr int32_t kFlagStoryProgress = 130;
inline constexpr int32_t kFlagGameOver = 164;  // 1 while the game-over screen is due
inline constexpr int32_t kFlagPlannerStage = 166;
inline constexpr int32_t kFlagEventSkipped = 168;
inline constexpr int32_t kFlagRoomEntry = 169;
inline constexpr int32_t kFlagRoomObjectsStage = 171;
inline constexpr int32_t kFlagMenuProgress = 171;  // the same byte: 3 or more enables main-menu rows 6 and 9
inline constexpr int32_t kFlagEventStance = 172;
inline constexpr int32_t kFlagEventCameraStep = 175;
inline constexpr int32_t kFlagEventCameraZoomed = 176;
inline constexpr int32_t kFlagSpecialResult = 177;
inline constexpr int32_t kFlagBattleTransition = 182;
// Mirrors bit 3 of the mode flags.
inline constexpr int32_t kFlagModeBit3Mirror = 284;

// The flag's value, zero-extended. An index outside 0..1087 is logged and reads 0.
uint8_t GetScriptFlag(int32_t index);
// Stores the value (as a byte) and reports the write, also when nothing changed. An
// index outside 0..1087 is logged and the write dropped.
void SetScriptFlag(int32_t index, int32_t value);
// keep 0: flags 64..127 to 0 in ascending order, each write reported; else nothing.
void ClearLocalScriptFlags(int32_t keep = 0);

void ResetScriptFlagsState();

}  // namespace OV::Game
