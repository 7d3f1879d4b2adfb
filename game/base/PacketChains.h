#pragma once
// Packet runs in the frame's ordering table: a packet appended at the end of a run keeps
// the order of its calls.

#include "render/gpu/Packets.h"

#include <cstdint>

namespace OV::Game {

using Render::PacketTag;

// Inserts the packet at the end of the run that starts at the link word head and
// ends at the word just before it, keeping the packet's word count. The walk is
// bounded by the packet registry; a chain that never reaches its end, or a link the
// registry cannot resolve, is logged on "render" and the packet stays unlinked
// (0 is returned). Otherwise returns the packet's first word.
uint32_t AppendPacketToChain(PacketTag* head, PacketTag* packet);
// The same for the frame's run between entries 2081 and 2080 of the current
// ordering table: such packets are drawn before everything else, in call order.
uint32_t AppendPacketToDrawList(PacketTag* packet);

}  // namespace OV::Game
