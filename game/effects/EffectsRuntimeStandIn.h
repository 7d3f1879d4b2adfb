#pragma once
// Stand-in for the effect runtime's line helper until the runtime declares it.

#include "render/gpu/Packets.h"

namespace OV::Game {

// Moves the second point of a 24-byte line packet one pixel toward the first along
// the dominant axis (both axes when neither dominates by more than twice), so that
// joined segments do not blend twice at their shared points.
void PullLineEndPoint(Render::PacketTag* packet);

}  // namespace OV::Game

// Until the runtime's package readers and manager land: the least of what the
// programs call, over the same records. The runtime's own definitions replace these.
#include "game/effects/EffectRecords.h"

namespace OV::Game {
extern EffectRequest g_EffectRequests[2];  // 0 secondary, 1 primary
extern EffectBlockTable g_EffectBlockTables[2];
extern EffectBlockTable* g_CurrentEffectBlockTable;
uint32_t EffectSequenceCount();
}  // namespace OV::Game
