#pragma once
// Whether a world point lies inside a targeting shape: ellipsoid, cylinder, cone or
// prism, turned by the shape's yaw and pitch, sized by its radius bytes (x 32 units).

#include "game/base/ActionRecords.h"

namespace OV::Game {

int32_t IsPointInTargetShape(const TargetShape& shape, int32_t x, int32_t y, int32_t z);

}  // namespace OV::Game
