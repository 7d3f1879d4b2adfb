#pragma once
// The common battle data at in-game start: read from its disc sector into the top of
// the heap, its images and 15 palette colours uploaded, its menu block handed to the
// menu system's reset, then freed. Every offset of its header is checked against the
// block.

#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kCommonBattleDataSector = 1387;
inline constexpr uint32_t kCommonBattleDataBytes = 188416;
void LoadCommonBattleData();

}  // namespace OV::Game
