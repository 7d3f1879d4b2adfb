#pragma once
// Placement of cubic arcs, shared by the arc particles and the arc bolts: start
// points around an emission centre by an emission shape (emit), end points around
// a target centre (init), and two control points bent around the flight line
// (update). Each record begins with its four points.

#include "game/effects/EffectRecords.h"
#include "render/gte/GeometryTypes.h"

#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct ArcPoints {
    Render::ShortVector p0;  // start
    Render::ShortVector p1;  // controls
    Render::ShortVector p2;
    Render::ShortVector p3;  // end
};
static_assert(sizeof(ArcPoints) == 32);

// A run of records of `stride` bytes, each beginning with its ArcPoints.
struct ArcRecords {
    uint8_t* first = nullptr;
    size_t stride = 0;
    int32_t count = 0;
    ArcPoints& operator[](int32_t i) const { return *reinterpret_cast<ArcPoints*>(first + stride * size_t(i)); }
};

// Whether the emission shape reads the plug-in's rotating counter.
bool EmissionUsesCounter(const EffectDefinition& d);
// Start points; false (nothing written) when the shape needs a counter and the
// plug-in has none.
bool EmitArcStarts(const EffectDefinition& d, int32_t frame, const ArcRecords& records);
void PlaceArcEnds(const EffectDefinition& d, int32_t frame, const ArcRecords& records);
void BendArcs(const EffectDefinition& d, int32_t frame, const ArcRecords& records);

// The length of a flight line, taken in 64 bits.
int32_t FlightLength(const Render::ShortVector& from, const Render::ShortVector& to);

// The point at t on the cubic through the four points placed at −4096, 0, 4096 and 8192
// (t held within −6144 .. 10240).
Render::ShortVector ArcPoint(const ArcPoints& points, int32_t t);

}  // namespace OV::Game
