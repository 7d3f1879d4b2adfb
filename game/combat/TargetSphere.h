#pragma once
// The targeting display: the range and area shapes drawn as spinning wireframes while
// the player targets, the cursor marker, the target labels and pages, and the terrain
// footprint of the area. One record on the bottom of the game heap, present only
// while the player targets.

#include "game/base/ActionRecords.h"
#include "render/gte/GeometryTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kSphereVertexCapacity = 297;
inline constexpr int32_t kTargetLabelCount = 24;
inline constexpr int32_t kSphereRingCount = 18;        // 144 bytes of 8-byte rings
inline constexpr int32_t kSpherePointWords = 186;      // 372 bytes of s16
inline constexpr int32_t kSphereMeshIndexBytes = 52;
inline constexpr int32_t kSphereCommandWords = 218;    // 436 bytes of u16
inline constexpr int32_t kFootprintTiles = 81;         // 9 x 9 around the centre tile
inline constexpr int32_t kFootprintEdgeBytes = 360;    // 180 edges of the 10 x 10 corners
inline constexpr uint32_t kDisplayBytes = 19336;

struct SphereVertex {
    int16_t x, y, z;
    uint16_t flag;  // 0 starts a strip, 1 semi-transparent segment, 2 opaque segment
};

enum TargetLabelState : uint8_t { kLabelOff = 0, kLabelSettled = 1, kLabelRight = 2, kLabelLeft = 3 };

struct TargetLabel {
    uint8_t state;
    uint8_t highlight;
    uint8_t fade;  // 0..8
    uint8_t lineStep;
    int16_t x;
    uint8_t y;
    uint8_t shade;  // 0 or 1
    int16_t pointX, pointY, pointZ, pointW;
    const uint8_t* text;
};
static_assert(sizeof(TargetLabel) == 24);

struct TargetSphereDisplay {
    TargetShape first;   // the cursor range; kind bit 7 hides it
    TargetShape second;  // the hit area
    int32_t centreDepth;
    int16_t cameraYaw;
    std::array<int16_t, 3> spin;
    int16_t openCount;  // 15 down to 0
    // Target window.
    int8_t visibleCount;
    uint8_t cursor;  // on the page; 255 none
    uint8_t groupConfirm;
    uint8_t previousId, previousPart;
    uint16_t areaEntryCount;
    uint16_t vertexCount;
    uint32_t highlightColour;
    // Area cursor.
    int16_t offsetX, offsetHeight, offsetZ;
    uint16_t stage;  // 0 choose height, 1 choose position
    int32_t scale;   // the footprint scale of the cursor's height, 4096 at opening
    TargetEntry* areaEntries;
    TargetEntry* pageEntries;
    uint32_t markerColour;
    std::array<SphereVertex, kSphereVertexCapacity> vertices;
    std::array<TargetLabel, kTargetLabelCount> labels;
    // Terrain footprint.
    std::array<uint32_t, kFootprintTiles> tileWords;
    std::array<uint8_t, kFootprintTiles> slopeMarks;
    std::array<std::array<uint8_t, kFootprintEdgeBytes>, 4> edgeOrders;
    uint8_t helpText[kDisplayBytes - 4893];
};
static_assert(sizeof(TargetSphereDisplay) == kDisplayBytes);
static_assert(offsetof(TargetSphereDisplay, second) == 16);

extern TargetSphereDisplay* g_TargetSphere;

// Battle-module tables of the display.
struct SphereRing {
    int16_t x, y, z, radius;
};
extern std::array<SphereRing, kSphereRingCount> g_SphereRings;
extern std::array<int16_t, kSpherePointWords> g_SpherePoints;
extern std::array<uint8_t, kSphereMeshIndexBytes> g_SphereMeshIndex;
extern std::array<uint16_t, kSphereCommandWords> g_SphereCommands;
struct SphereMarkerTables {
    std::array<uint32_t, 5> texture;
    std::array<uint32_t, 5> offset;
    std::array<uint32_t, 5> size;
};
extern SphereMarkerTables g_SphereMarkers;
extern uint8_t g_SphereMarkerFrame;
// One byte: a cancelled list keeps the area cursor's display as it was.
extern uint8_t g_RetargetKeepsSphere;

void BuildTargetSphereDisplay();
void FreeTargetSphereDisplay();
void ConfigureTargetSphere(const TargetShape& first, const TargetShape* second, int32_t count, TargetEntry* entries);
void SetTargetSphereShape(const TargetShape& shape);
void ClearTargetSphereShape();
void HideTargetSphere();
void StopTargetSphereAnimation();
// Highlights each actor entry inside the display's second shape, clears the others.
void UpdateTargetsInShape(const TargetEntry* entries, int32_t count);
// 0 without a display or while opening; 1 choosing the height (or Square held); 2 placing.
int32_t GetTargetingSphereState();
void UpdateTargetingSphere();
// Mesh class 0 ellipsoid, 1 cylinder, 2 cone (opening frames), 3 and 4 the prisms: the
// vertex list of the display. A mesh whose data leaves its tables is refused (logged,
// no vertices); answers the vertex count.
int32_t BuildSphereWireframe(int32_t meshClass);
// The 3 x 3 axes of a shape (radius x, y, z bytes, pitch) turned by the yaw.
void ComputeTargetSphereAxes(const TargetShape& shape, int32_t yaw, int32_t axes[9]);
void DrawTargetSphereMarker(const Render::ShortVector& point, int32_t heightStage);

// Terrain footprint: tile row `row` of the 9 x 9 window around the centre.
void DrawTargetSphereTerrain(const TargetShape& centre, int32_t row);
void DrawSphereTerrain(const Render::ShortVector* point, const int32_t* axes, int32_t scale);
// The angle of (a, b) from their values scaled down by 64.
int32_t Atan2Coarse(int32_t a, int32_t b);
// Logs on "sphere" and stops the program (never unwinds the game fiber).
[[noreturn]] void RaiseSphereError(const char* message);
// The crate height on a tile and its state bits (0 without a crate).
struct TileCrate {
    int32_t present;
    int32_t height;
    uint32_t state;
};
using CrateProbe = TileCrate (*)(int32_t tileX, int32_t tileZ);
CrateProbe SetCrateProbe(CrateProbe probe);
void FillFootprintEdgeOrders(TargetSphereDisplay& d);
// The screen columns the footprint's walls have not yet taken: ordered, disjoint
// spans [start, end). One more span than there are walls is the most a frame needs.
inline constexpr int32_t kFootprintSpanCapacity = 184;
struct FootprintSpan {
    int16_t start, end;
};
struct FootprintSpanList {
    std::array<FootprintSpan, kFootprintSpanCapacity> spans{};
    int32_t count = 0;
};
// Removes [a, b): spans inside it go, a span over one end is trimmed, a span holding it
// is split in two. False (the list unchanged) when the split finds the list full.
bool SubtractFootprintSpan(FootprintSpanList& list, int32_t a, int32_t b);

void ResetTargetSphereState();

}  // namespace OV::Game
