/*
 * Lookups return a copy from a table indexed by model id, and an id outside it yields empty state.
 */
#include "game/field/ObjectCarryStandIn.h"

namespace OV::Game {

std::array<ObjectCarry, kActorModelCount> g_ObjectCarryStandIn{};

ObjectCarry GetObjectCarry(int32_t model) {
    return model >= 0 && model < kActorModelCount ? g_ObjectCarryStandIn[static_cast<size_t>(model)] : ObjectCarry{};
}

void ResetObjectCarryStandInState() { g_ObjectCarryStandIn = {}; }

}  // namespace OV::Game
