#pragma once
// Console-format graphics packets: a tag word (24-bit link, 8-bit length)
// followed by GPU command words; ordering tables of such links; the registry
// that lets a 24-bit link name a native packet address; the chain walk; drawing
// and display environments; VRAM transfers; ids and packet initialisers.
// Everything runs on the game fiber.

#include <cstddef>
#include <cstdint>

namespace OV::Render {

class SoftwareGpu;

using PacketTag = uint32_t;

inline constexpr uint32_t kEndOfChain = 0xFFFFFF;
inline constexpr size_t kFramePacketBufferBytes = 131072;
inline constexpr size_t kFrameOrderingTableEntries = 2082;

constexpr uint32_t PacketLink(PacketTag tag) { return tag & 0xFFFFFF; }
constexpr uint32_t PacketLength(PacketTag tag) { return tag >> 24; }
constexpr PacketTag WithLink(PacketTag tag, uint32_t link) { return (tag & 0xFF000000u) | (link & 0xFFFFFF); }
constexpr PacketTag WithLength(PacketTag tag, uint32_t length) { return (tag & 0xFFFFFF) | (length << 24); }

// ---- Registry --------------------------------------------------------------

// The index of the address (1..0xFFFFFE), added when new; 0xFFFFFF when the
// registry is full (reported once as an unported call).
uint32_t RegisterPacketAddress(const void* address);
// The address of the low 24 bits of index, or null for 0, 0xFFFFFF and unknown indices.
PacketTag* ResolvePacketIndex(uint32_t index);
// The process's registry, built on first use.
class PacketRegistry;
PacketRegistry& InitPacketRegistry();
// Empties the registry (index 0 only), for tests.
void ResetPacketRegistry();
size_t PacketRegistrySize();

// ---- Diagnostics supplied by the host --------------------------------------

struct PacketDiagnostics {
    // The frame's packet buffers and ordering tables, named in the cycle diagnostic.
    const void* packetBuffers[2] = {nullptr, nullptr};
    const void* orderingTables[2] = {nullptr, nullptr};
};
PacketDiagnostics& GetPacketDiagnostics();

// ---- Ordering tables and chains ----------------------------------------------

PacketTag* ClearOrderingTable(PacketTag* table, size_t count);
// Entry 0 ends the chain and entry i + 1 links to entry i: drawing starts at count - 1.
PacketTag* ClearOrderingTableReversed(PacketTag* table, size_t count);
// Splices the packet in after the entry; returns the entry's new word.
PacketTag LinkPacket(PacketTag* entry, PacketTag* packet);
void LinkPacketRun(PacketTag* entry, PacketTag* first, PacketTag* last);
// Executes the chain from the entry on the process GPU; the number of packets
// executed (entries count as empty packets), or -1 when a cycle stopped the walk.
int32_t DrawOrderingTable(PacketTag* entry);
void DrawPacket(PacketTag* packet);

int32_t WalkPacketChain(SoftwareGpu& gpu, const PacketTag* start);
// Feeds the packet's command words to the GPU. A command that needs more words
// than the packet holds is logged and raises std::runtime_error("Truncated render command").
void ExecutePacket(SoftwareGpu& gpu, const PacketTag* packet);

// ---- Environments ------------------------------------------------------------

struct ScreenRect {
    int16_t x = 0, y = 0, width = 0, height = 0;
};

struct DrawEnvironment {
    ScreenRect clip;
    int16_t offsetX = 0, offsetY = 0;
    ScreenRect textureWindow;
    uint16_t texturePage = 0;
    uint8_t dither = 0;
    uint8_t drawToDisplay = 0;  // kept for the game, not applied
    uint8_t backgroundFill = 0;
    uint8_t red = 0, green = 0, blue = 0;
    uint32_t packetSpace[16] = {};
};

struct DisplayEnvironment {
    ScreenRect displayed;
    ScreenRect screen;  // only y (first output line) and height (output lines, 0 = 240) are used
    uint8_t interlace = 0;
    uint8_t colour24 = 0;
};

DrawEnvironment* InitDrawEnvironment(DrawEnvironment* env, int32_t x, int32_t y, int32_t width, int32_t height);
DrawEnvironment* ApplyDrawEnvironment(DrawEnvironment* env);
DisplayEnvironment* InitDisplayEnvironment(DisplayEnvironment* env, int32_t x, int32_t y, int32_t width,
                                           int32_t height);
DisplayEnvironment* ApplyDisplayEnvironment(DisplayEnvironment* env);
void SetDisplayEnabled(int32_t flag);

// Texture-window word (E2 form) of a window rectangle; 0 when it is empty.
uint32_t TextureWindowWord(const ScreenRect& rect);

// ---- VRAM transfers (each returns 0) -----------------------------------------

int32_t ClearVramRect(const ScreenRect& rect, int32_t red, int32_t green, int32_t blue);
int32_t ClearVramRectAlt(const ScreenRect& rect, int32_t red, int32_t green, int32_t blue);
int32_t UploadVramRect(const ScreenRect& rect, const uint16_t* pixels);
int32_t UploadVramRectAlt(const ScreenRect& rect, const uint16_t* pixels);
int32_t DownloadVramRect(const ScreenRect& rect, uint16_t* destination);
int32_t CopyVramRect(const ScreenRect& rect, int32_t x, int32_t y);

// ---- Ids ---------------------------------------------------------------------

constexpr uint16_t MakeClutId(int32_t x, int32_t y) { return uint16_t((y << 6) | ((x >> 4) & 0x3F)); }
constexpr uint16_t MakeTexturePageId(int32_t depth, int32_t semi, int32_t x, int32_t y) {
    return uint16_t(((depth & 3) << 7) | ((semi & 3) << 5) | ((x >> 6) & 0xF) | (((y >> 8) & 1) << 4) |
                    (((y >> 9) & 1) << 11));
}
constexpr uint32_t DrawModeWord(bool drawToDisplay, bool dither, uint16_t texturePage) {
    return 0xE1000000u + (texturePage & 0x9FFu) + (drawToDisplay ? 0x400u : 0u) + (dither ? 0x200u : 0u);
}

// ---- Packet initialisers -------------------------------------------------------

void InitFlatLinePacket(PacketTag* packet);
void InitFlatQuadPacket(PacketTag* packet);
void InitTexturedQuadPacket(PacketTag* packet);
void InitGouraudQuadPacket(PacketTag* packet);
void InitSpritePacket(PacketTag* packet);
void InitTilePacket(PacketTag* packet);
void InitDrawAreaPacket(PacketTag* packet, const ScreenRect& rect);
void InitDrawModePacket(PacketTag* packet, bool drawToDisplay, bool dither, uint16_t texturePage,
                        const ScreenRect* window);
void InitTexturePagePacket(PacketTag* packet, bool drawToDisplay, bool dither, uint16_t texturePage);
void InitMaskPacket(PacketTag* packet, bool setMask);
void InitVramCopyPacket(PacketTag* packet, const ScreenRect& rect, int32_t x, int32_t y);
void SetPacketSemiTransparent(PacketTag* packet, bool flag);

// ---- Packet space and sprite packets --------------------------------------------

// The free part of the frame's packet buffer that drawing code appends to, and
// the ordering-table entry of the front layer. The frame code binds it; the cursor
// and the front entry live in the frame's own record (one cursor for all drawing
// code), the space names where.
struct PacketSpace {
    uint8_t** cursor = nullptr;
    uint8_t* end = nullptr;
    PacketTag** frontEntry = nullptr;
    bool overflowLogged = false;
};
void BindPacketSpace(PacketSpace* space);
PacketSpace* BoundPacketSpace();
// Reserves bytes (a multiple of 4) at the cursor; null, logged once per space on
// channel "render", when they do not fit.
PacketTag* AllocatePacket(PacketSpace& space, size_t bytes);

// Six-word textured sprite packets at the bound space's cursor, linked after an
// entry (the front entry for the plain form). The caller fills word 4 (u, v,
// CLUT). Null when no space is bound or the buffer is full.
PacketTag* AddPlainSpritePacket(uint32_t size, uint32_t position);
PacketTag* AddModeSpritePacket(int32_t shade, uint32_t position, uint32_t size, PacketTag* entry);
PacketTag* AddSpritePacket(int32_t shade, uint32_t position, uint32_t size, PacketTag* entry);

}  // namespace OV::Render
