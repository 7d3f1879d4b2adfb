#pragma once
// Stand-in for an actor model's object-carrying state (the carrying bit and the
// slot of the movable object picked up) until picking objects up lands: a table per
// model id that nothing in the game writes yet.

#include "game/field/Actor.h"

#include <array>
#include <cstdint>

namespace OV::Game {

inline constexpr uint8_t kCarryingObjectBit = 1u << 3;

struct ObjectCarry {
    uint8_t flags = 0;       // bit 3 set while an object is carried
    uint8_t objectSlot = 0;  // the GimmickTable slot picked up; left as it was on putting down
};
extern std::array<ObjectCarry, kActorModelCount> g_ObjectCarryStandIn;

// The carrying state of the model with this id (0..16); outside that, nothing carried.
ObjectCarry GetObjectCarry(int32_t model);

void ResetObjectCarryStandInState();

}  // namespace OV::Game
