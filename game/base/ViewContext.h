#pragma once
// The per-frame view and drawing context shared by every drawing subsystem, the
// double-buffered frame's records, and the room records the frame and the room
// mechanisms share. Defined once, here.

#include "render/gpu/Packets.h"
#include "render/gte/GeometryTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

using Render::PacketTag;

inline constexpr int32_t kOrderingTableEntries = 2082;
inline constexpr int32_t kOverlayEntry = 18;
inline constexpr int32_t kFrontEntry = 2;
inline constexpr int32_t kMaskEntry = 2080;
inline constexpr int32_t kChainHeadEntry = 2081;
inline constexpr uint32_t kFramePacketBufferBytes = 131072;

// Work areas other subsystems keep in the context between calls; each is filled
// by the subsystem named.
struct CameraWorkArea {};        // field camera
struct CombatWorkArea {};        // combat targeting and flow
// Scratch of the effect program being stepped; nothing in it survives a Step. The
// particle emission reads the flags word (definition flags bits 0-25).
struct EffectWorkArea {
    uint32_t flags;
    Render::LongVector position;  // the program's anchored position
};
struct ActorModel;
// The terrain probe of the actor being moved: step limits, the ground found in each of
// eight directions, the walls among them and their shared-step bits (tile word bit 5),
// and the actors a move touched.
struct TerrainProbeArea {
    int32_t stepDownLimit;  // -192, -320 high reach, 0 direct
    ActorModel* movedModel;
    std::array<int16_t, 8> heights;
    std::array<uint8_t, 8> walls;
    std::array<uint8_t, 8> sharedStep;
    uint8_t ownSharedStep;
    int32_t stepUpLimit;  // -256, or -64 weapon drawn / high reach
    std::array<uint8_t, 17> touched;
};

struct ViewAngles {
    int32_t pitch;
    int32_t yaw;  // the room scene derives the camera octant from it
    int32_t roll;
    int32_t word;
};

struct ViewContext {
    uint8_t* packetCursor;    // next free byte of the frame's packet buffer
    PacketTag* overlayEntry;  // ordering-table entry 18: most game drawing
    PacketTag* frontEntry;    // ordering-table entry 2
    uint32_t octantWord;      // low byte camera octant bits; above 0xFFFF the octant test is off
    Render::Matrix4096 viewMatrix;
    Render::LongVector eye;     // world units x 4096, and a word
    Render::LongVector target;  // world units x 4096, and a word
    ViewAngles angles;          // 4096 units per turn
    int32_t viewScale;          // 4096 = 1.0
    CameraWorkArea camera;
    CombatWorkArea combat;
    EffectWorkArea effect;
    TerrainProbeArea terrainProbe;
};
// Eye, target and angles are copied as 16-byte blocks.
static_assert(sizeof(Render::LongVector) == 16 && sizeof(ViewAngles) == 16);
static_assert(offsetof(ViewContext, target) == offsetof(ViewContext, eye) + 16);
static_assert(offsetof(ViewContext, angles) == offsetof(ViewContext, target) + 16);
static_assert(offsetof(ViewContext, viewScale) == offsetof(ViewContext, angles) + 16);
static_assert(offsetof(ViewContext, viewMatrix) == offsetof(ViewContext, octantWord) + 4);

extern ViewContext g_ViewContext;
ViewContext* GetViewContext();
// Loads the view matrix into the geometry registers: rotation, then translation.
void ApplyViewMatrix();

using FrameOrderingTable = std::array<PacketTag, kOrderingTableEntries>;
static_assert(sizeof(FrameOrderingTable) == 8328);

// The double-buffered frame, indexed by g_DrawBufferIndex: two ordering tables from
// the bottom of the game heap, two packet buffers the room entry allocates.
extern FrameOrderingTable* g_FrameOrderingTables[2];
extern uint8_t* g_FramePacketBuffers[2];
extern FrameOrderingTable* g_CurrentOrderingTable;
extern int32_t g_DrawBufferIndex;
// Vertical blanks per game frame: 2, or 4 while action results are applied.
extern int32_t g_FramePacing;
// 2 or 4 vertical blanks per game frame; other values change nothing. Returns the interval.
int32_t SetFrameInterval(int32_t n);

struct MaskPacket {
    PacketTag tag;
    uint32_t words[2];
};
static_assert(sizeof(MaskPacket) == 12);
extern MaskPacket g_FrameStartPackets[2];
extern MaskPacket g_FrameMaskPackets[2];

// Where the next room change leads: zone, room, the entry tile and facing.
struct RoomDestination {
    uint8_t zone;
    uint8_t room;
    uint8_t byte2;
    uint8_t byte3;       // low 5 bits kept by exit transitions
    uint32_t entryWord;  // tile x bits 8-12, facing quarter 13-14, tile z 26-30
    uint32_t extra;
};
static_assert(sizeof(RoomDestination) == 12 && offsetof(RoomDestination, entryWord) == 4);
extern RoomDestination g_RoomDestination;
// The start location of the session; the title sets it, the first room entry uses it.
extern RoomDestination g_StartLocation;

// One container record of the room (section 18): a chest or a switch or lever. The
// lock, key, number and facing are the 16-bit words at 12, 14, 16 and 18, the contents
// record follows from 20 (its last 12 bytes, from 552, are the three item entries).
struct RoomContainerRecord {
    int16_t tileX;
    int16_t tileZ;
    int16_t layer;
    int16_t meshMotion;
    int16_t switchState;  // 0 or 1
    uint8_t delay;
    uint8_t busy;
    int16_t lockKind;  // 0 open, 1 key, 2 sealed, 3 key and seal; 0 once unlocked or unsealed
    int16_t keyId;
    // The container's number: its opened flag is script flag 960 + number; above 63 it
    // opens the storage screen number - 64.
    int16_t contents;
    int16_t facing;  // quarter 0..3 it is opened from
    uint8_t body[524];  // the rest of the restored part
    uint8_t unrestored[20];
};
inline constexpr size_t kContainerRestoredBytes = 544;
static_assert(sizeof(RoomContainerRecord) == 564);
static_assert(offsetof(RoomContainerRecord, meshMotion) == 6 && offsetof(RoomContainerRecord, switchState) == 8 &&
              offsetof(RoomContainerRecord, delay) == 10 && offsetof(RoomContainerRecord, busy) == 11 &&
              offsetof(RoomContainerRecord, lockKind) == 12 && offsetof(RoomContainerRecord, keyId) == 14 &&
              offsetof(RoomContainerRecord, contents) == 16 && offsetof(RoomContainerRecord, facing) == 18 &&
              offsetof(RoomContainerRecord, body) == 20 &&
              offsetof(RoomContainerRecord, unrestored) == kContainerRestoredBytes);

void ResetViewContextState();

// The projection distance of the field's view and the nearest depth drawn.
inline constexpr int32_t kDefaultProjectionDistance = 512;
extern int32_t g_ProjectionDistance;
extern int32_t g_ViewNearDepth;

}  // namespace OV::Game
