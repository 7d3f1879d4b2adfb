#pragma once
// Stand-in for the effect runtime's line helper until the runtime declares it.

#include "render/gpu/Packets.h"

namespace OV::Game {

// Moves the second point of a 24-byte line packet one pixel toward the first along
// the dominant axis (both axes when neither dominates by more than twice), so that
// joined segments do not blend twice at their shared points.
void PullLineEndPoint(Render::PacketTag* packet);

}  // namespace OV::Game

