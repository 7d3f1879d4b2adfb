#pragma once
// Stand-in for the model texture pages until they land: VRAM slots 25..31 can be
// reserved and released by one owner at a time.

#include <cstdint>

namespace OV::Game {

// Claims slots [first, first + count) for owner; returns first, or 0 when they are
// not all free or lie outside 25..31.
int32_t ReserveVramSlots(int32_t first, int32_t count, int32_t owner);
// 1 when the slots belonged to owner and are free again, else 0.
int32_t ReleaseVramSlots(int32_t first, int32_t count, int32_t owner);

void ResetModelTexturesStandInState();

}  // namespace OV::Game
