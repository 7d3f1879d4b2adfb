#pragma once
// Zone and room files as the loaders read them, the current room's section table
// and the checks every zone or room file passes before anything uses its bytes.
// Zone (.ZND) and room (.MPD) files come from the disc: each offset, size and
// count is bounded against the file before use, and a bad one is refused with
// the file and the field named.

#include "render/gte/GeometryTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace OV::Game {

struct ZoneFileHeader {
    uint32_t roomTableOffset;
    uint32_t roomTableBytes;  // 8 bytes per room
    uint32_t actorTablesOffset;
    uint32_t unused0c;
    uint32_t imageBlockOffset;
    uint32_t unused14;
    uint32_t musicId;  // 0: none
};

struct ZoneRoomRecord {
    uint32_t sector;
    uint32_t bytes;
};

struct ZoneActorEntry {
    std::array<uint8_t, 8> bytes;
};

inline constexpr uint32_t kZoneActorDefinitionBytes = 1124;

struct RoomFilePair {
    uint32_t offset;
    uint32_t size;
};

// Six pairs: room data, trigger program, room-local events, third event table,
// actor placements, container contents.
struct RoomFileHeader {
    std::array<RoomFilePair, 6> pairs;
};

inline constexpr int kRoomPairData = 0, kRoomPairTriggers = 1, kRoomPairLocalEvents = 2, kRoomPairThirdEvents = 3,
                     kRoomPairPlacements = 4, kRoomPairContainer = 5;

// A placement of an actor in the room. Byte 0 non-zero: a model actor; zero: a
// zone actor made from one of the zone's definitions. Byte 2 is also the room
// cache's per-placement state byte.
struct ActorPlacement {
    std::array<uint8_t, 40> bytes;
};

static_assert(sizeof(ZoneFileHeader) == 28 && offsetof(ZoneFileHeader, imageBlockOffset) == 16 &&
              offsetof(ZoneFileHeader, musicId) == 24);
static_assert(sizeof(ZoneRoomRecord) == 8 && sizeof(ZoneActorEntry) == 8);
static_assert(sizeof(RoomFileHeader) == 48 && sizeof(ActorPlacement) == 40);

inline constexpr int kRoomSectionCount = 24;
inline constexpr uint32_t kRoomLengthTableBytes = kRoomSectionCount * 4;
inline constexpr uint32_t kRoomInfoBytes = 88;
inline constexpr uint32_t kRoomContainerCopyBytes = 544;
inline constexpr uint32_t kRoomContainerRecordBytes = 564;
inline constexpr uint32_t kMaxPlacementSlot = 16;

// The current room's data: the length table, one pointer per section into one
// copy of the sections' bytes (null when absent), the loaded and visible flags
// and the loaded room's index.
struct RoomSectionTable {
    std::array<uint32_t, kRoomSectionCount> lengths;
    std::array<uint8_t*, kRoomSectionCount> sections;
    uint8_t loaded;
    uint8_t visible;
    int16_t roomIndex;
};
extern RoomSectionTable g_RoomSections;
// Raised each time ParseRoomSections sets up a room's sections: tells a new room from
// the last one even where the heap puts its sections at the same address.
extern uint32_t g_RoomSectionsSetUps;

inline constexpr int kZoneFileTableEntries = 258;
// {first sector, byte size} of zone files 0-255 (from the content store's
// "MAP/ZONEnnn.ZND" rows; {0, 0} for a zone the store lacks) and two further reads.
extern std::array<ZoneRoomRecord, kZoneFileTableEntries> g_ZoneFileTable;
void BuildZoneFileTable();

// The zone file's pieces, all inside the file once CheckZoneFile accepts it.
struct ZoneFileView {
    ZoneFileHeader header;
    uint32_t roomCount;
    uint32_t actorCount;
    uint32_t imageCount;
};

// A refusal names the file and the field; empty when the file is sound.
struct FileCheck {
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

FileCheck CheckZoneFile(std::span<const uint8_t> file, std::string_view name, ZoneFileView* out);
FileCheck CheckRoomFile(std::span<const uint8_t> file, std::string_view name, RoomFileHeader* out);

inline constexpr uint32_t kRoomMeshMaxGroups = 4096;
inline constexpr uint32_t kRoomMeshGroupBytes = 64, kRoomTriangleBytes = 32, kRoomQuadBytes = 40;

// One group of the room mesh (section 0): flags, position and angles in 32-bit
// slots of which the low 16 bits count, the offset of its polygon block from the
// mesh start and the group's view matrix, rebuilt every frame.
struct RoomMeshGroup {
    uint32_t flags;  // octant mask 0-7, disabled 8, screen-facing 10, unscaled 11,
                     // camera-zone hidden 12, level 13-14, close-view hidden 15, depth bias 16-31
    int32_t position[3];
    int32_t angles[3];
    uint32_t blockOffset;
    Render::Matrix4096 matrix;
};

// A textured Gouraud triangle with its vertices packed: vertex 0 in group space,
// vertices 1 and 2 as 8-bit offsets shifted left by 3 (0 for unscaled groups).
struct RoomTriangle {
    int16_t x0, y0, z0;
    int8_t d1[3];
    int8_t d2[3];
    uint8_t colour0[3];
    uint8_t code;  // GPU command; bit 0: double-sided
    uint8_t colour1[3];
    uint8_t u2;
    uint8_t colour2[3];
    uint8_t v2;
    uint16_t uv0;
    uint16_t clut;
    uint16_t uv1;
    uint16_t texturePage;
};

// A quad: the triangle's fields and a fourth vertex. Vertices 0-1 and 2-3 lie on
// opposite edges.
struct RoomQuad {
    RoomTriangle base;
    int8_t d3[3];
    uint8_t u3;
    uint8_t colour3[3];
    uint8_t v3;
};

// A light triangle of section 4: an inclusive bounding box and three ground
// corners with their colours (R, G, B, pad).
struct RoomLightTriangle {
    int16_t minX, minZ, maxX, maxZ;
    int16_t x0, z0, x1, z1, x2, z2;
    uint8_t colour0[4];
    uint8_t colour1[4];
    uint8_t colour2[4];
};

// A vertex of a polygon being subdivided.
struct RoomSplitVertex {
    int16_t x, y, z, pad;
    uint32_t colour;  // R, G, B, top byte 0
    uint16_t uv;      // U low byte, V high byte
    uint16_t pad2;
};

// The background dome: 34 coloured vertices, then up to 64 triangles of three
// vertex indices ended by the first index above 33. A dome as made holds no triangles
// (an all-zero list would be 64 triangles on vertex 0).
struct BackdropVertex {
    int16_t x, y, z, pad;
    uint32_t colour;
};
inline constexpr int kBackdropVertices = 34, kBackdropTriangles = 64;
struct BackdropMesh {
    BackdropVertex vertices[kBackdropVertices];
    uint8_t triangles[kBackdropTriangles][4] = {{0xFF}};
};

static_assert(sizeof(RoomMeshGroup) == kRoomMeshGroupBytes && offsetof(RoomMeshGroup, angles) == 16 &&
              offsetof(RoomMeshGroup, blockOffset) == 28 && offsetof(RoomMeshGroup, matrix) == 32);
static_assert(sizeof(RoomTriangle) == kRoomTriangleBytes && offsetof(RoomTriangle, colour0) == 12 &&
              offsetof(RoomTriangle, code) == 15 && offsetof(RoomTriangle, u2) == 19 &&
              offsetof(RoomTriangle, v2) == 23 && offsetof(RoomTriangle, uv0) == 24 &&
              offsetof(RoomTriangle, clut) == 26 && offsetof(RoomTriangle, texturePage) == 30);
static_assert(sizeof(RoomQuad) == kRoomQuadBytes && offsetof(RoomQuad, d3) == 32 && offsetof(RoomQuad, u3) == 35 &&
              offsetof(RoomQuad, colour3) == 36 && offsetof(RoomQuad, v3) == 39);
static_assert(sizeof(RoomLightTriangle) == 32 && offsetof(RoomLightTriangle, x0) == 8 &&
              offsetof(RoomLightTriangle, colour0) == 20);
static_assert(sizeof(RoomSplitVertex) == 16 && offsetof(RoomSplitVertex, colour) == 8 &&
              offsetof(RoomSplitVertex, uv) == 12);
static_assert(sizeof(BackdropVertex) == 12 && offsetof(BackdropMesh, triangles) == 408 &&
              sizeof(BackdropMesh) == 408 + 4 * kBackdropTriangles);

// A room mesh (section 0) whose groups' polygon blocks all lie inside its bytes:
// a group count of at most 4096, each block after the group records with its two
// count words and the polygons they count. Sums are taken in 64 bits.
bool ValidateRoomMesh(const uint8_t* mesh, uint32_t bytes);
// Adds delta to the texture-page word (byte 30) of every polygon of a valid mesh;
// an invalid one is left alone (false).
bool ShiftRoomTexturePages(int32_t delta, uint8_t* mesh, uint32_t bytes);

// Fills g_RoomSections from a room-data block (length table and sections) that
// CheckRoomFile accepted, copying the sections into one block from the bottom
// of the game heap. 1 on success, 0 when every length is 0 (nothing changes).
// Sections too short for what their readers take are dropped (logged).
int32_t ParseRoomSections(int32_t roomIndex, std::span<const uint8_t> block);
// The room's 2,048-byte effect scratch block, made fresh for every room.
inline constexpr uint32_t kRoomEffectScratchBytes = 2048;
extern uint8_t* g_RoomEffectScratch;

// Frees the sections' block and clears the table.
void ClearRoomSectionTable();

// Whether a placement may be spawned: its actor slot below 16 (255 asks for a free
// one for a model actor, 0 for a zone actor) and, for a zone actor, a definition
// the zone has (or 127, an actor of its own position bytes). A refusal is logged.
bool CheckActorPlacement(const ActorPlacement& placement, int32_t index, uint32_t definitionCount);

// Copies the room file's container contents (544 bytes) into the first container
// record of section 18 from its byte 20; refused (logged) without a whole record.
bool CopyRoomContainerContents(std::span<const uint8_t> file, const RoomFileHeader& header);

// Section i of the current room and its length; null or 0 when absent.
uint8_t* GetRoomSection(int section);
uint32_t GetRoomSectionLength(int section);

// The room information record (section 10); each is 0 without its 88 bytes.
int32_t GetRoomContainerAccess();
int32_t GetRoomInfoByte49();
int32_t GetRoomInfoByte50();
int32_t GetRoomInfoPair();
// The room the pits of the current room lead to, when the room info names one.
bool GetPitDestination(int32_t* zone, int32_t* room);
int32_t GetRoomEnvironmentLevel();
int32_t GetRoomAreaCode();
int32_t RoomHasNoObjects();
// Entry i of section 6 (8-byte entries), null when absent or past the section.
uint8_t* GetRoomSection6Entry(int32_t i);

// Camera bounds of the room: section 23's first four s16 values, or
// {0, 0, width, height} without it.
std::array<int16_t, 4> ReadRoomCameraBounds(int16_t gridWidth, int16_t gridHeight);

// Hides the groups a camera zone lists when one matches the tile, layer, zoom
// and yaw octant; 1 when one matched. The walk stops at a record past the section.
int32_t ApplyCameraZone(int32_t x, int32_t z, int32_t layerBit, int32_t farBit, int32_t cameraYaw);
// The same for the view's current yaw.
int32_t ApplyCameraZone(int32_t x, int32_t z, int32_t layerBit, int32_t farBit);

// Room palettes 0-2 and the crates' palette 3, 256 colours each.
extern std::array<std::array<uint16_t, 256>, 4> g_RoomPalettes;

// Copies `count` colours into room palette `palette` from colour `first`; refused
// (logged) past the palette's 256 colours.
bool CopyRoomPaletteRow(const uint16_t* pixels, int32_t palette, int32_t first, int32_t count);

// Uploads the images of a zone's image block (checked by CheckZoneFile): those left
// of x 768 go to VRAM 320 pixels left and 256 down, clipped to VRAM; rows 224-227
// of the others become room palettes 0-3. An image that does not split is skipped.
void LoadZoneImages(std::span<const uint8_t> file, const ZoneFileView& zone, std::string_view name);

// The zone's long-lived tables, copied from its file into blocks from the bottom
// of the game heap: the room table and, when the zone has actors, its actor
// entries and definitions.
struct ZoneTables {
    ZoneRoomRecord* rooms;
    uint32_t roomCount;
    ZoneActorEntry* actorEntries;
    uint8_t* actorDefinitions;  // actorCount x 1,124 bytes
    uint32_t actorCount;
    uint32_t musicId;
};
extern ZoneTables g_ZoneTables;

// Checks a zone file and sets the zone up from it: actor tables, images and palette
// rows, room table and music id. A refusal (the file is refused or the heap has no
// room for a table) is logged and names the file and field; nothing is kept then.
FileCheck SetUpZoneFromFile(std::span<const uint8_t> file, std::string_view name);
// Frees the zone's tables.
void ReleaseZoneTables();

// The room table entry of a room of the current zone; null (logged) for a room id
// past the zone's room count.
const ZoneRoomRecord* GetZoneRoomRecord(int32_t roomId);

// The current room's placements (a copy from the bottom of the heap) and count.
struct RoomPlacementTable {
    ActorPlacement* records;
    uint32_t count;
};
extern RoomPlacementTable g_RoomPlacements;

// Frees the room's placements and effect scratch block and clears its sections.
void FreeRoomData();
// Releases the room's background picture and object sounds and frees its sections,
// placements and effect scratch block when the room of that index is loaded: 1, else 0.
int32_t ReleaseRoomData(int32_t roomIndex);
// Forgets (frees nothing) every block the zone and room tables held: the heap they
// lived in was made anew.
void ForgetRoomHeapBlocks();
extern std::array<int16_t, 4> g_RoomCameraBounds;

void ResetRoomDataState();

}  // namespace OV::Game
