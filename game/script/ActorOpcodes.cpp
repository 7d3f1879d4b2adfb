#include "game/script/ActorOpcodes.h"

#include "game/field/ActorsStandIn.h"

#include <algorithm>

namespace OV::Game {

uint8_t g_AnimationBankBases[4] = {};
uint32_t g_StanceTable[kStanceTableEntries] = {};

void SetActorsHidden(int32_t) {}

std::span<const EventOpcodeRow> ActorOpcodeRows() { return {}; }
std::span<const Content::ConsoleAddressRecord> ActorOpcodeAddressRows() { return {}; }

void ResetActorOpcodesState() {
    std::fill(std::begin(g_AnimationBankBases), std::end(g_AnimationBankBases), 0);
    std::fill(std::begin(g_StanceTable), std::end(g_StanceTable), 0);
}

}  // namespace OV::Game
