/*
 * Draws what lies behind a room (a tiled picture, a flat quad or a gradient dome) and runs the
 * room's weather, both driven by a record in room section 10. InitRoomEnvironment has to prepare
 * that record before weather starts, because the particle code expects its area in world units. A
 * picture passes through LoadBackgroundPicture, repeated FinishBackgroundPictureLoad calls until
 * one returns 1, drawing, and ReleaseBackgroundPicture. SetRoomWeather sets up particles, wind and
 * loop sound, which UpdateRoomWeather then varies and draws. The state sits in three globals that
 * the functions share, and the last functions keep actor state in the room cache.
 */
#include "game/field/RoomEnvironment.h"

#include "core/Log.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/field/Actors.h"
#include "game/field/ModelTextures.h"
#include "game/field/Terrain.h"
#include "game/field/TimImage.h"
#include "game/sound/SfxVoiceGroups.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

RoomEnvironment g_RoomEnvironment;
BackdropMesh g_BackdropMesh;
RoomWeather g_RoomWeather;

namespace {

// Ordering table distance of the background behind the overlay entry. Projected particles must
// have a smaller depth, so they stay in front of it.
constexpr int32_t kOverlayDepth = 2047;
constexpr int32_t kPictureOwnerId = 5;
constexpr int32_t kPicturePaletteSlot = 14;
constexpr int32_t kWeatherNoSound = 254;
// Held in loopSound, this makes SetRoomWeather leave the sound alone. It must differ from the -2
// of a reset, which is also negative but lets a new loop start.
constexpr int32_t kWeatherSuppressed = -1;
// The largest picture block a load may ask for: the whole heap.
constexpr uint32_t kMaxPictureBytes = 16 * 1024 * 1024;
constexpr int32_t kMaxPictureTiles = 31;

// Copies through memcpy because the record and file offsets read with it need not be aligned for a
// 32-bit load.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
void WriteS16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }

// Null when section 10 is shorter than the full record, so a non-null result means that fixed
// offsets inside the record can be read without further length checks.
uint8_t* RoomInfo() { return GetRoomSectionLength(10) >= kRoomInfoBytes ? GetRoomSection(10) : nullptr; }

// Does not test for a missing record: callers must have seen RoomInfo() return non-null first. The
// same holds for PeriodIndex.
int16_t InfoS16(uint32_t offset) { return ReadS16(RoomInfo() + offset); }

// A period index of the record, or -1 (logged by InitRoomEnvironment) outside 0..3.
int32_t PeriodIndex(uint32_t offset) {
    const int16_t index = InfoS16(offset);
    return index >= 0 && index <= 3 ? index : -1;
}

// The overlay entry + 2047 of the current ordering table, or null when it lies outside.
PacketTag* BackgroundEntry() {
    PacketTag* overlay = g_ViewContext.overlayEntry;
    if (overlay == nullptr || g_CurrentOrderingTable == nullptr) return nullptr;
    PacketTag* first = g_CurrentOrderingTable->data();
    if (overlay < first || overlay + kOverlayDepth >= first + kOrderingTableEntries) return nullptr;
    return overlay + kOverlayDepth;
}

// A packet of `words` command words at the frame's packet cursor, or null when full.
PacketTag* NewPacket(int32_t words) {
    if (Render::BoundPacketSpace() == nullptr) return nullptr;
    PacketTag* packet = Render::AllocatePacket(*Render::BoundPacketSpace(), 4 * (size_t(words) + 1));
    if (packet != nullptr) packet[0] = Render::WithLength(0, static_cast<uint32_t>(words));
    return packet;
}

// Packs x into the low half and y into the high half. The mask keeps a negative x from spilling
// its sign bits into y: (-1, 2) gives 0x0002FFFF.
uint32_t PackXY(int32_t x, int32_t y) { return (static_cast<uint32_t>(x) & 0xFFFF) | static_cast<uint32_t>(y) << 16; }

// A black rectangle over the whole field, drawn before everything linked to the entry.
void LinkBlackBackground(PacketTag* entry) {
    if (entry == nullptr) return;
    if (PacketTag* black = NewPacket(3)) {
        black[1] = 0x60000000u;
        black[2] = 0;
        black[3] = PackXY(320, 240);
        Render::LinkPacket(entry, black);
    }
}

// Negative ids are states rather than sounds, so they never reach the audio code.
void StopLoopSound() {
    if (g_RoomWeather.loopSound >= 0) Audio::StopBankedSfx(kWeatherLoopGroup, g_RoomWeather.loopSound);
}

int32_t LoopVolume() { return kWeatherLoopVolume[std::min<uint16_t>(g_RoomWeather.intensity, 15)]; }

// Also serves a half-failed load, where one of the two pointers is still null. Clearing both
// afterwards is what lets LoadBackgroundPicture accept a new picture.
void FreePictureBuffers() {
    GameHeapFreeTop(g_RoomEnvironment.pictureImage);
    GameHeapFreeTop(g_RoomEnvironment.pictureTileMap);
    g_RoomEnvironment.pictureImage = g_RoomEnvironment.pictureTileMap = nullptr;
}

// The particle count of a kind for the room's particle area; 0 for an empty area.
int32_t ParticleCount(int32_t kind) {
    const uint8_t* info = RoomInfo();
    if (info == nullptr) return 0;
    const int32_t columns = ReadS16(info + kRoomInfoParticleArea + 4) / 128;
    const int32_t rows = ReadS16(info + kRoomInfoParticleArea + 6) / 128;
    if (columns <= 0 || rows <= 0) return 0;
    const int32_t tiles = columns * rows;
    if (kind == 4) return std::clamp(tiles / 2, 4, kMaxWeatherParticles);
    return std::clamp(tiles, 8, kMaxWeatherParticles);
}

// Gives a particle a random start and also recycles one that has landed or left the view. Without
// a record or with an empty area the particle stays all zero, which also avoids a modulo by zero
// below.
void SpawnParticle(WeatherParticle& p, int32_t kind, int32_t index) {
    const uint8_t* info = RoomInfo();
    p = {};
    if (info == nullptr) return;
    const int32_t xMin = ReadS16(info + kRoomInfoParticleArea), zMin = ReadS16(info + kRoomInfoParticleArea + 2);
    const int32_t xRange = ReadS16(info + kRoomInfoParticleArea + 4);
    const int32_t zRange = ReadS16(info + kRoomInfoParticleArea + 6);
    if (xRange <= 0 || zRange <= 0) return;
    p.x = static_cast<int16_t>(xMin + NextRandom() % xRange);
    p.z = static_cast<int16_t>(zMin + NextRandom() % zRange);
    // World y grows downwards. Kind 4 starts low, at 512 to 1023, and rises; the others start at
    // -2560 to -2049 and fall.
    p.y = static_cast<int16_t>(kind == 4 ? 512 + (NextRandom() & 511) : -2560 + (NextRandom() & 511));
    if (kind == 3) {  // screen particles keep screen coordinates
        p.x = static_cast<int16_t>(NextRandom() % 320);
        p.y = static_cast<int16_t>(NextRandom() % 240);
    }
    p.speed = static_cast<uint8_t>(8 + (NextRandom() & 15));
    p.phase = static_cast<uint8_t>(NextRandom() & 0xFF);
    p.state = static_cast<uint8_t>(index & 1);
    // -1 marks a particle that has not been drawn since it was spawned, so no streak is drawn to
    // it from its old place.
    p.screenX = p.screenY = -1;
}

// Reads kind and intensity from g_RoomWeather, so both must be set before the call. The counts are
// zeroed first, so a failed allocation leaves no particles to step.
void SpawnParticles() {
    g_RoomWeather.capacity = 0;
    g_RoomWeather.activeCount = 0;
    const int32_t kind = g_RoomWeather.kind;
    const int32_t n = kind == 0 ? 0 : ParticleCount(kind);
    if (n == 0) {
        FreeWeatherParticles();
        return;
    }
    if (!AllocWeatherParticles()) return;
    g_RoomWeather.capacity = static_cast<int16_t>(n);
    for (int32_t i = 0; i < n; ++i) SpawnParticle(g_RoomWeather.particles[i], kind, i);
    // Intensity 6 asks for 48 active particles. At least 4 are kept even at intensity 0, and n is
    // never below 4 here, so the clamp bounds are in order.
    g_RoomWeather.activeCount = static_cast<int16_t>(std::clamp(8 * g_RoomWeather.intensity, 4, n));
}

// One random-walk step: value + a signed random step of `bits` bits, clamped to the
// two bounds (in either order).
int16_t Walk(int32_t value, int32_t bits, int32_t boundA, int32_t boundB, bool wrap) {
    const int32_t range = 1 << bits;
    int32_t next = value + (NextRandom() & (range - 1)) - range / 2;
    if (wrap) next &= 4095;
    return static_cast<int16_t>(std::clamp(next, std::min(boundA, boundB), std::max(boundA, boundB)));
}

// Moves each active particle, projects it, and links one packet for it into the ordering table at
// its depth. A missing particle block, overlay entry or table ends the call before anything moves.
void StepParticles() {
    WeatherParticle* particles = g_RoomWeather.particles;
    PacketTag* overlay = g_ViewContext.overlayEntry;
    if (particles == nullptr || overlay == nullptr || g_CurrentOrderingTable == nullptr) return;
    const int32_t kind = g_RoomWeather.kind;
    // While the game is paused the particles hold still but are still drawn.
    const int32_t steps = g_RoomMotionFrozen != 0 ? 0 : std::max(1, g_FramePacing / 2);
    // Must come before the loop, since the projection of each particle uses the matrix loaded
    // here.
    ApplyViewMatrix();
    PacketTag* first = g_CurrentOrderingTable->data();
    const int32_t count = std::min<int32_t>(g_RoomWeather.activeCount, g_RoomWeather.capacity);
    for (int32_t i = 0; i < count; ++i) {
        WeatherParticle& p = particles[i];
        for (int32_t s = 0; s < steps; ++s) {
            if (p.landed != 0) {
                // After landing, phase counts the steps of the splash. The eighth step respawns
                // the particle, which also clears landed.
                if (++p.phase >= 8) SpawnParticle(p, kind, i);
                continue;
            }
            switch (kind) {
                // Speed is 8 to 23, so this kind falls 32 to 92 units a step before wind, while
                // kind 2 falls only 4 to 11.
                case 1: p.y = static_cast<int16_t>(p.y + 4 * p.speed + g_RoomWeather.wind.y); break;
                case 2:
                    p.y = static_cast<int16_t>(p.y + p.speed / 2 + g_RoomWeather.wind.y);
                    // Sways sideways by up to 4 units. Phase is a byte and each count adds 16
                    // angle units, so 256 steps make one full turn of 4096 and the wrap to 0 is
                    // seamless.
                    p.x = static_cast<int16_t>(p.x + Render::SineFixed(p.phase * 16) * 4 / 4096);
                    ++p.phase;
                    break;
                case 3: p.y = static_cast<int16_t>(p.y + p.speed / 4); break;
                default: p.y = static_cast<int16_t>(p.y - p.speed); break;
            }
            // Kind 3 holds screen positions in x and y, so the world wind does not apply to it.
            if (kind != 3) {
                p.x = static_cast<int16_t>(p.x + g_RoomWeather.wind.x);
                p.z = static_cast<int16_t>(p.z + g_RoomWeather.wind.z);
            }
            // Falling particles of odd index land on the floor they reach.
            if (kind == 1 && (i & 1) != 0 && GetTileWord(p.x / 128, p.z / 128, 0) != nullptr && p.x >= 0 && p.z >= 0) {
                const uint16_t floor = GetFloorHeight(p.x, p.z);
                // A floor height with its top bit set is not landed on. The comparison is >=
                // because y grows downwards and one step can carry the particle past the floor;
                // its y is then put back on the surface.
                if ((floor & 0x8000) == 0 && p.y >= FloorHeightToY(floor)) {
                    p.landed = 1;
                    p.phase = 0;
                    p.y = static_cast<int16_t>(FloorHeightToY(floor));
                }
            }
        }
        int32_t sx, sy, depth;
        if (kind == 3) {
            // The comma keeps both actions under the if: a fresh x and speed are drawn, then y is
            // forced to the top edge instead of the random height.
            if (p.y >= 240) SpawnParticle(p, kind, i), p.y = 0;
            sx = p.x - 160, sy = p.y - 120, depth = 1;
        } else {
            uint32_t xy = 0, flags = 0;
            int32_t cue = 0;
            depth = Render::TransformPerspectiveFull({p.x, p.y, p.z, 0}, xy, cue, flags);
            sx = static_cast<int16_t>(xy & 0xFFFF), sy = static_cast<int16_t>(xy >> 16);
            // Well outside the view, too near, too far or too high or low: the particle is
            // recycled and not drawn in this frame. The depth limit keeps it off the background's
            // own entry.
            if (sx < -639 || sx > 959 || depth <= 0 || depth >= kOverlayDepth || p.y > 4096 || p.y < -4096) {
                SpawnParticle(p, kind, i);
                continue;
            }
        }
        if (overlay + depth < first || overlay + depth >= first + kOrderingTableEntries) continue;
        // Equal red, green and blue, so particles are grey: brightness 64 gives a shade of 160,
        // and larger values stop at 255.
        const uint8_t shade = static_cast<uint8_t>(std::min(255, 96 + g_RoomWeather.brightness));
        const uint32_t colour = shade | shade << 8 | shade << 16;
        if (kind == 1 && p.landed == 0 && p.screenX >= 0) {
            // A streak from where it was drawn last.
            if (PacketTag* line = NewPacket(3)) {
                line[1] = 0x40000000u | colour;
                line[2] = PackXY(p.screenX, p.screenY);
                line[3] = PackXY(sx, sy);
                Render::LinkPacket(overlay + depth, line);
            }
        } else if (PacketTag* tile = NewPacket(3)) {
            // A splash grows with its phase, from 1 pixel at phase 0 to 4 at phase 7; a particle
            // in the air is 2 pixels wide.
            const int32_t size = p.landed != 0 ? 1 + p.phase / 2 : 2;
            tile[1] = 0x60000000u | colour;
            tile[2] = PackXY(sx - size / 2, sy - size / 2);
            tile[3] = PackXY(size, size);
            Render::LinkPacket(overlay + depth, tile);
        }
        // Kept for the next frame's streak. While the game is paused this equals the new position,
        // so the streak shrinks to a point.
        p.screenX = static_cast<int16_t>(sx), p.screenY = static_cast<int16_t>(sy);
    }
}

}  // namespace

// Pointers are overwritten here without being freed, so the blocks they named must already be gone
// or released by the caller. InitRoomEnvironment comes last because it works on the cleared state.
void ResetRoomEnvironment() {
    g_RoomEnvironment.pictureSlots = {};
    g_RoomEnvironment.pictureImage = g_RoomEnvironment.pictureTileMap = nullptr;
    g_RoomEnvironment.pictureImageBytes = g_RoomEnvironment.pictureTileMapBytes = 0;
    g_RoomEnvironment.pictureVisible = 0;
    g_RoomWeather.particles = nullptr;
    g_RoomWeather.capacity = g_RoomWeather.activeCount = 0;
    g_RoomWeather.kind = 0;
    // Negative, so there is no loop to stop, yet not -1, so the next SetRoomWeather may start one.
    g_RoomWeather.loopSound = -2;
    g_RoomWeather.updateEnabled = 1;
    InitRoomEnvironment();
}

// Resets scrolling and weather, then reads the room's record. Without a record the function stops
// after the resets, and the earlier flat flag and gradient stay as they were.
void InitRoomEnvironment() {
    RoomEnvironment& e = g_RoomEnvironment;
    e.scrollX = e.scrollY = 0;
    // 4096 stands for a factor of one in the fixed-point scroll formula of DrawRoomBackground.
    e.scrollFactorX = e.scrollFactorY = 4096;
    // A new room's weather starts from nothing: its entry starts it.
    FreeWeatherParticles();
    uint8_t* info = RoomInfo();
    if (info == nullptr) return;
    uint32_t colours[5];
    std::memcpy(colours, info, sizeof colours);
    const bool equal = std::all_of(colours, colours + 5, [&](uint32_t c) { return c == colours[0]; });
    // Five equal colours select the flat quad, unless they are black in their low 24 bits; an
    // all-black set goes through the gradient instead. The equality test covers the whole words,
    // top byte included.
    e.flatBackground = equal && (colours[0] & 0xFFFFFF) != 0 ? 1 : 0;
    if (e.flatBackground == 0) SetBackgroundGradient(info);

    // The values the weather steps use as indexes are refused here, once per room.
    if (const int16_t kind = InfoS16(kRoomInfoWeatherKind); kind < 0 || kind > 4)
        Core::LogFormat(Core::LogLevel::Error, "field", "room weather kind {} is not 0-4: no weather", kind);
    for (const uint32_t offset : {kRoomInfoDirectionPeriod, kRoomInfoIntensityPeriod, kRoomInfoElevationPeriod})
        if (PeriodIndex(offset) < 0)
            Core::LogFormat(Core::LogLevel::Error, "field",
                            "room weather period index {} at byte {} is not 0-3: that walk stays", InfoS16(offset),
                            offset);

    // The particle area, from tiles to world units, rewritten in place (once per room:
    // the room's set-up calls this once after its sections are parsed).
    uint8_t* area = info + kRoomInfoParticleArea;
    int32_t xMin = 0, zMin = 0, xRange = 32 * 128, zRange = 32 * 128;
    // The first pair of tile coordinates is set: the area is given as two corners. Corners (2, 3)
    // and (12, 9) become origin (256, 384) and size 1280 by 768. Running this again on the same
    // record would scale world units a second time.
    if (ReadU32(area) != 0) {
        xMin = ReadS16(area) * 128;
        zMin = ReadS16(area + 2) * 128;
        xRange = (ReadS16(area + 4) - ReadS16(area)) * 128;
        zRange = ReadS16(area + 6) * 128 - zMin;
    } else if (ReadU32(area + 4) != 0) {
        xRange = ReadS16(area + 4) * 128;
        zRange = ReadS16(area + 6) * 128;
    } else if (const uint32_t extent = GetRoomGridExtent(); extent != 0) {
        xRange = ReadS16(GetRoomSection(1)) * 4 * 128;
        zRange = ReadS16(GetRoomSection(1) + 2) * 4 * 128;
    }
    // From here on the last two fields hold a size, no longer a corner, which is how ParticleCount
    // and SpawnParticle read them.
    WriteS16(area, static_cast<int16_t>(xMin));
    WriteS16(area + 2, static_cast<int16_t>(zMin));
    WriteS16(area + 4, static_cast<int16_t>(xRange));
    WriteS16(area + 6, static_cast<int16_t>(zRange));
}

// Spreads five colours over the dome's 34 vertices in runs of 1, 8, 16, 8 and 1. It leaves
// flatBackground alone, so in a room with the flat background the new colours are stored but not
// drawn.
void SetBackgroundGradient(const uint8_t* colours) {
    if (colours == nullptr) return;
    std::memcpy(g_RoomEnvironment.colours.data(), colours, 20);
    auto set = [](int32_t first, int32_t last, uint32_t colour) {
        // The top byte of the given colour is replaced by a fixed one, so callers only need valid
        // low 24 bits.
        for (int32_t v = first; v <= last; ++v) g_BackdropMesh.vertices[v].colour = (colour & 0xFFFFFF) | 0x30000000u;
    };
    const std::array<uint32_t, 5>& c = g_RoomEnvironment.colours;
    set(0, 0, c[0]);
    set(1, 8, c[1]);
    set(9, 24, c[2]);
    set(25, 32, c[3]);
    set(33, 33, c[4]);
}

// Points into the live state rather than at a copy: a later SetBackgroundGradient changes what the
// caller sees.
const uint8_t* GetBackgroundGradientColours() {
    return reinterpret_cast<const uint8_t*>(g_RoomEnvironment.colours.data());
}

void SetBackgroundScrollFactors(int32_t x, int32_t y) {
    g_RoomEnvironment.scrollFactorX = x;
    g_RoomEnvironment.scrollFactorY = y;
}

void SetBackgroundScrollOffsets(int32_t x, int32_t y) {
    g_RoomEnvironment.scrollX = x;
    g_RoomEnvironment.scrollY = y;
}

// Switch this on only after FinishBackgroundPictureLoad has returned 1. The tile map pointer is
// set as soon as the load is queued, so it does not show whether the data has arrived.
void SetBackgroundPictureVisible(int32_t flag) { g_RoomEnvironment.pictureVisible = flag; }

// Queues the image and its tile map and returns 1, or returns 0 with nothing held. Owner also
// selects the VRAM place of the image when it is uploaded.
int32_t LoadBackgroundPicture(int32_t owner) {
    const uint8_t* header = GetRoomSection(15);
    if (header == nullptr) return 0;
    RoomEnvironment& e = g_RoomEnvironment;
    if (e.pictureImage != nullptr || e.pictureTileMap != nullptr) return 0;  // one picture at a time
    const FileLoadRequest image{ReadU32(header + 64), ReadU32(header + 68)};
    const FileLoadRequest tiles{ReadU32(header + 132), ReadU32(header + 136)};
    // The sizes are checked before they are rounded up to whole sectors.
    if (image.byteCount == 0 || image.byteCount > kMaxPictureBytes || tiles.byteCount < 12 ||
        tiles.byteCount > kMaxPictureBytes) {
        Core::LogFormat(Core::LogLevel::Error, "field", "background picture of {} and {} bytes refused",
                        image.byteCount, tiles.byteCount);
        return 0;
    }
    e.pictureSlotCount = ReadS16(header);
    e.pictureOwner = static_cast<uint8_t>(owner);
    // VRAM slots are reserved before any heap is taken, so this exit has nothing to undo, and the
    // null buffers tell ReleaseBackgroundPicture that no slots are held.
    if (ReserveVramSlots(owner & 0xFF, e.pictureSlotCount, kPictureOwnerId) == 0) return 0;
    // Rounds up to 2048-byte sectors: 5000 bytes take (5000 + 2047) & ~2047 = 6144. The exact
    // sizes are stored separately below and serve as the limits when the data is read.
    e.pictureImage = static_cast<uint8_t*>(GameHeapAllocTop((image.byteCount + 2047) & ~2047u));
    e.pictureTileMap = static_cast<uint8_t*>(GameHeapAllocTop((tiles.byteCount + 2047) & ~2047u));
    if (e.pictureImage == nullptr || e.pictureTileMap == nullptr) {
        FreePictureBuffers();
        ReleaseVramSlots(owner & 0xFF, e.pictureSlotCount, kPictureOwnerId);
        return 0;
    }
    e.pictureImageBytes = image.byteCount;
    e.pictureTileMapBytes = tiles.byteCount;
    e.pictureSlots[0] = ClaimFileLoadSlot(image);
    e.pictureSlots[1] = ClaimFileLoadSlot(tiles);
    QueueFileLoad(e.pictureSlots[0], e.pictureImage);
    QueueFileLoad(e.pictureSlots[1], e.pictureTileMap);
    return 1;
}

// Meant to be called repeatedly. The image is always handled first, even if the tile map arrives
// earlier, and 1 is returned once, by the call that finishes the tile map.
int32_t FinishBackgroundPictureLoad() {
    RoomEnvironment& e = g_RoomEnvironment;
    if (e.pictureSlots[0] != nullptr && e.pictureSlots[0]->state == kFileLoadDone) {
        const uint32_t sixteen = 16;
        // Puts the value 16, with which a TIM file starts, into the first word before the image is
        // parsed.
        std::memcpy(e.pictureImage, &sixteen, 4);
        TimImage tim;
        if (ReadTimImage(e.pictureImage, e.pictureImageBytes, &tim, "background picture") && tim.pixels != nullptr) {
            TimRect r = tim.imageRect;
            // The low four bits of the owner pick a 64-wide column and bit 4 the upper or lower
            // half, replacing the file's own placement except for x within the column. Owner 21
            // gives 21 * 64 & 0x3FF = 320 and y 256.
            r.x = static_cast<int16_t>(((e.pictureOwner << 6) & 0x3FF) | (r.x & 63));
            r.y = static_cast<int16_t>(((e.pictureOwner >> 4) & 1) * 256);
            if (r.width > 0 && r.height > 0 && r.x + r.width <= 1024 && r.y + r.height <= 512)
                Render::UploadVramRect({r.x, r.y, r.width, r.height}, tim.pixels);
            else
                Core::LogFormat(Core::LogLevel::Error, "field", "background picture of {} x {} at ({}, {}) leaves VRAM",
                                r.width, r.height, r.x, r.y);
            // 256 colours are copied, so a smaller palette is skipped rather than read past its
            // end.
            if (tim.clut != nullptr && int32_t{tim.clutRect.width} * tim.clutRect.height >= 256)
                SetPaletteColours(tim.clut, kPicturePaletteSlot, 0, 256);
        }
        // Reached even when the image was rejected, so that the tile map step can still run and
        // the load comes to an end.
        ReleaseFileLoadSlot(e.pictureSlots[0]);
        e.pictureSlots[0] = nullptr;
        return 0;
    }
    if (e.pictureSlots[0] == nullptr && e.pictureSlots[1] != nullptr && e.pictureSlots[1]->state == kFileLoadDone) {
        // The pixels are no longer needed once they have been uploaded; the tile map stays,
        // because each draw reads it.
        GameHeapFreeTop(e.pictureImage);
        e.pictureImage = nullptr;
        ReleaseFileLoadSlot(e.pictureSlots[1]);
        e.pictureSlots[1] = nullptr;
        return 1;
    }
    return 0;
}

// Can be called at any stage, including during a load or with no picture at all. Returns 1 if a
// tile map buffer was held.
int32_t ReleaseBackgroundPicture() {
    RoomEnvironment& e = g_RoomEnvironment;
    // Load slots are given up before the buffers they were queued to fill. The loop variable is a
    // reference to the pointer, so the null is written back to the array.
    for (FileLoadSlot*& slot : e.pictureSlots) {
        if (slot != nullptr) ReleaseFileLoadSlot(slot);
        slot = nullptr;
    }
    const int32_t had = e.pictureTileMap != nullptr ? 1 : 0;
    // Either buffer shows that the reservation still stands, so the VRAM slots are released once
    // and not for a picture that was never loaded.
    if (had != 0 || e.pictureImage != nullptr)
        ReleaseVramSlots(e.pictureOwner & 0xFF, e.pictureSlotCount, kPictureOwnerId);
    FreePictureBuffers();
    e.pictureImageBytes = e.pictureTileMapBytes = 0;
    return had;
}

// Tile map layout: columns, rows and one more word, then 24 bytes for each cell, row by row. The
// picture repeats sideways but not vertically, and turns with the camera's roll.
void DrawBackgroundPicture(const uint8_t* tileMap, uint32_t bytes, int32_t x, int32_t y, int32_t owner) {
    PacketTag* entry = BackgroundEntry();
    if (tileMap == nullptr || entry == nullptr || bytes < 12) return;
    const uint32_t columns = ReadU32(tileMap), rows = ReadU32(tileMap + 4);
    if (columns < 1 || columns > kMaxPictureTiles || rows < 1 || rows > kMaxPictureTiles) return;
    // The product is taken in 64 bits and compared before any cell is read. A map of 16 by 8 cells
    // needs 12 + 128 * 24 = 3084 bytes.
    if (12 + uint64_t{columns} * rows * 24 > bytes) {
        Core::LogFormat(Core::LogLevel::Error, "field", "background tile map of {} x {} runs past its {} bytes",
                        columns, rows, bytes);
        return;
    }
    const int32_t roll = g_ViewContext.angles.roll;
    const int32_t sine = Render::SineFixed(roll), cosine = Render::CosineFixed(roll);
    auto rotate = [&](int32_t px, int32_t py) {
        // About the screen centre.
        const int32_t dx = px - 160, dy = py - 120;
        return PackXY(160 + (dx * cosine - dy * sine) / 4096, 120 + (dx * sine + dy * cosine) / 4096);
    };
    for (uint32_t r = 0; r < rows; ++r) {
        const int32_t sy = 32 * static_cast<int32_t>(r) - y;
        // 32 columns of 32 pixels cover the 1024-pixel wrap of the next line exactly, whatever the
        // width of the map.
        for (int32_t c = 0; c < 32; ++c) {
            // Wraps the column into -512..511: column 20 with x = 100 lies at 740 - 512 = 228.
            const int32_t sx = ((32 * c + x) & 1023) - 512;
            const uint32_t corner = rotate(sx, sy);
            const int32_t cx = static_cast<int16_t>(corner & 0xFFFF), cy = static_cast<int16_t>(corner >> 16);
            // Only the rotated first corner is tested. The margin of 64 exceeds the diagonal of a
            // 32-pixel tile, about 45, so a tile dropped here cannot reach the 320 by 240 screen
            // at any roll.
            if (cx < -64 || cx > 384 || cy < -64 || cy > 304) continue;
            // The modulo repeats a narrow map across the wrap: with 8 columns, column 20 uses cell
            // 4 of the row.
            const uint8_t* t = tileMap + 12 + 24 * (uint64_t(r) * columns + uint32_t(c) % columns);
            const int16_t width = ReadS16(t + 4), height = ReadS16(t + 6);
            if (width == 0 && height == 0) continue;
            PacketTag* quad = NewPacket(12);
            if (quad == nullptr) return;
            const uint32_t u = t[0], v = t[2];
            const uint32_t page = static_cast<uint32_t>(owner) | uint32_t{t[15]} * 128;
            auto colour = [&](int32_t at) {
                return uint32_t{t[at]} | uint32_t{t[at + 1]} << 8 | uint32_t{t[at + 2]} << 16;
            };
            // Three words for each corner follow: colour, position, texture coordinates. The first
            // two texture words also carry the palette and the page in their upper halves.
            quad[1] = 0x3C000000u | colour(8);
            quad[2] = corner;
            quad[3] = (u & 0xFF) | (v & 0xFF) << 8 | 0x3BB0u << 16;
            quad[4] = colour(12);
            quad[5] = rotate(sx + 32, sy);
            quad[6] = ((u + width) & 0xFF) | (v & 0xFF) << 8 | (page & 0xFFFF) << 16;
            quad[7] = colour(16);
            quad[8] = rotate(sx, sy + 32);
            quad[9] = (u & 0xFF) | ((v + height) & 0xFF) << 8;
            quad[10] = colour(20);
            quad[11] = rotate(sx + 32, sy + 32);
            quad[12] = ((u + width) & 0xFF) | ((v + height) & 0xFF) << 8;
            Render::LinkPacket(entry, quad);
        }
    }
    // Linked last, so drawn first.
    LinkBlackBackground(entry);
}

// A visible picture wins over the flat quad, and the quad over the dome, so exactly one of the
// three is attempted.
void DrawRoomBackground(const uint8_t* placement) {
    RoomEnvironment& e = g_RoomEnvironment;
    if (e.pictureVisible != 0 && e.pictureTileMap != nullptr) {
        // At factor 4096 one unit of yaw moves the picture by one pixel, so it comes round again
        // every 1024 units.
        const int32_t x = e.scrollFactorX * g_ViewContext.angles.yaw / 4096 - e.scrollX;
        const int32_t y = e.scrollY - e.scrollFactorY * g_ViewContext.angles.pitch / 4096;
        DrawBackgroundPicture(e.pictureTileMap, e.pictureTileMapBytes, x, y, e.pictureOwner);
        return;
    }
    if (e.flatBackground != 0) {
        PacketTag* entry = BackgroundEntry();
        PacketTag* quad = entry != nullptr ? NewPacket(9) : nullptr;
        if (quad == nullptr) return;
        uint32_t r = 128, g = 128, b = 128;
        if (g_RoomTintParams.active != 0) {
            // 128 is the value without a tint, and each tint unit counts four: red 10 gives 168,
            // while 40 would give 288 and stops at 255.
            r = static_cast<uint32_t>(std::clamp(4 * g_RoomTintParams.red + 128, 0, 255));
            g = static_cast<uint32_t>(std::clamp(4 * g_RoomTintParams.green + 128, 0, 255));
            b = static_cast<uint32_t>(std::clamp(4 * g_RoomTintParams.blue + 128, 0, 255));
        }
        quad[1] = 0x2C000000u | r | g << 8 | b << 16;
        quad[2] = PackXY(0, 0);
        quad[3] = 248 | 248 << 8 | 0x38B1u << 16;
        quad[4] = PackXY(320, 0);
        quad[5] = 249 | 248 << 8 | 17u << 16;
        quad[6] = PackXY(0, 240);
        quad[7] = 248 | 249 << 8;
        quad[8] = PackXY(320, 240);
        quad[9] = 249 | 249 << 8;
        Render::LinkPacket(entry, quad);
        return;
    }
    // The gradient dome: placed by the caller, by the room, or at the origin.
    Render::ShortVector position{}, angles{};
    const uint8_t* source =
        placement != nullptr ? placement : (RoomInfo() != nullptr ? RoomInfo() + kRoomInfoBackdropPlacement : nullptr);
    if (source != nullptr) {
        // A placement is six 32-bit words, position then angles, of which the low 16 bits are
        // used.
        position = {static_cast<int16_t>(ReadU32(source)), static_cast<int16_t>(ReadU32(source + 4)),
                    static_cast<int16_t>(ReadU32(source + 8)), 0};
        angles = {static_cast<int16_t>(ReadU32(source + 12)), static_cast<int16_t>(ReadU32(source + 16)),
                  static_cast<int16_t>(ReadU32(source + 20)), 0};
    }
    Render::Matrix4096 m;
    ComposeObjectMatrix(position, angles, m, g_ViewContext.viewScale != 4096);
    // Both parts of the matrix have to be loaded before the mesh is drawn.
    Render::SetRotationMatrix(m);
    Render::SetTranslationFromMatrix(m);
    DrawBackdropMesh(&g_BackdropMesh);
}

// A nonzero flag holds back kind 1 only. SetRoomWeather is still called with 0 then, so earlier
// particles are freed. Returns 1 whenever the room has a record, even for kind 0.
int32_t StartRoomWeather(int32_t flag) {
    const uint8_t* info = RoomInfo();
    if (info == nullptr) return 0;
    const int16_t kind = ReadS16(info + kRoomInfoWeatherKind);
    SetRoomWeather(kind == 1 && flag != 0 ? 0 : kind);
    return 1;
}

// Takes intensity and wind angles from the record but the kind from the caller. Without a record
// only the sound is stopped; kind and particles stay.
void SetRoomWeather(int32_t kind) {
    RoomWeather& w = g_RoomWeather;
    const uint8_t* info = RoomInfo();
    if (info == nullptr) {
        StopLoopSound();
        w.loopSound = kWeatherNoSound;
        return;
    }
    if (kind < 0 || kind > 4) {
        Core::LogFormat(Core::LogLevel::Error, "field", "weather kind {} is not 0-4: no weather", kind);
        kind = 0;
    }
    w.wind.words = {1, 1, 1};
    w.wind.elevation = ReadS16(info + kRoomInfoElevation);
    w.wind.direction = ReadS16(info + kRoomInfoDirection);
    w.kind = static_cast<uint8_t>(kind);
    w.intensity = static_cast<uint16_t>(std::clamp<int32_t>(ReadS16(info + kRoomInfoIntensity), 0, 15));
    // Order matters: the spawn needs the kind and intensity set above, and ApplyWeatherIntensity
    // limits the active count by the capacity set in the spawn.
    SpawnParticles();
    ApplyWeatherIntensity();
    RecomputeWindVector();
    const int32_t sound = kind == 1 ? 21 : kWeatherNoSound;
    if (w.loopSound != kWeatherSuppressed) {
        if (w.loopSound >= 0 && w.loopSound != sound) StopLoopSound();
        // The odd-number test separates loop 21 from the even 254 that stands for no sound.
        if ((sound & 1) != 0) Audio::PlaySfx(kWeatherLoopGroup, sound);
        w.loopSound = static_cast<int16_t>(sound);
    }
}

// Out-of-range values are refused and the old intensity stays, unlike the record's value, which is
// clamped.
void SetWeatherIntensity(int32_t n) {
    if (n < 0 || n > 15) {
        Core::LogFormat(Core::LogLevel::Error, "field", "weather intensity {} is not 0-15: refused", n);
        return;
    }
    g_RoomWeather.intensity = static_cast<uint16_t>(n);
    ApplyWeatherIntensity();
}

// The angles are starting points, not fixed: with updates enabled the random walks go on from
// them, within the record's bounds.
void SetWindDirection(int32_t direction, int32_t elevation) {
    g_RoomWeather.wind.direction = static_cast<int16_t>(direction);
    g_RoomWeather.wind.elevation = static_cast<int16_t>(elevation);
    RecomputeWindVector();
}

// Returns the former id so that a caller can put it back later. An id of 0 or more is started or
// stopped at once according to the intensity; a negative one is only stored.
int32_t SetWeatherLoopSound(int32_t id) {
    const int32_t previous = g_RoomWeather.loopSound;
    g_RoomWeather.loopSound = static_cast<int16_t>(id);
    if (id >= 0) ApplyWeatherIntensity();
    return previous;
}

void SetWeatherSoundDucked(int32_t flag) {
    if (g_RoomWeather.loopSound < 0) return;
    // Ducking drops to a quarter of the volume for the current intensity: 100 becomes 25.
    const int32_t volume = flag != 0 ? LoopVolume() >> 2 : LoopVolume();
    Audio::SlideBankedSfxVolume(kWeatherLoopGroup, g_RoomWeather.loopSound, volume, 8);
}

// Stops only the random walks of wind and intensity and their frame counter; particles keep
// falling.
void SetWeatherUpdateEnabled(int32_t flag) { g_RoomWeather.updateEnabled = static_cast<uint8_t>(flag); }

int32_t GetRoomWeather(int32_t* kind, int32_t* intensity) {
    if (kind != nullptr) *kind = g_RoomWeather.kind;
    if (intensity != nullptr) *intensity = g_RoomWeather.intensity;
    return g_RoomWeather.intensity;
}

// Brings everything derived from intensity into line, so it has to follow each change of that
// field.
void ApplyWeatherIntensity() {
    RoomWeather& w = g_RoomWeather;
    w.intensity = std::min<uint16_t>(w.intensity, 15);
    w.activeCount = static_cast<int16_t>(w.capacity == 0 ? 0 : std::clamp(8 * w.intensity, 4, int32_t{w.capacity}));
    // Intensity 10 gives 7 * 60 / 4 = 105; the inner clamp keeps the result between 21 and 157.
    w.computedSpeed = 7 * std::clamp(6 * w.intensity, 12, 90) / 4;
    if (w.loopSound < 0) return;
    // The loop is audible from intensity 6 upwards. Below that it is stopped rather than turned
    // down.
    if (w.intensity > 5) {
        Audio::PlaySfx(kWeatherLoopGroup, w.loopSound);
        Audio::SlideBankedSfxVolume(kWeatherLoopGroup, w.loopSound, LoopVolume(), 8);
    } else {
        Audio::StopBankedSfx(kWeatherLoopGroup, w.loopSound);
    }
}

// Turns direction, elevation and speed into a vector with 4096 as one. Direction 0 at elevation 0
// with speed 8 gives (0, 0, -8), and direction 1024 gives (8, 0, 0). Must be called after any of
// the three changes, since the particles read only the vector.
void RecomputeWindVector() {
    WeatherWind& wind = g_RoomWeather.wind;
    const int32_t elevationCos = Render::CosineFixed(wind.elevation), elevationSin = Render::SineFixed(wind.elevation);
    wind.x = static_cast<int16_t>(elevationCos * (Render::SineFixed(wind.direction) * wind.speed / 4096) / 4096);
    wind.z = static_cast<int16_t>(elevationCos * (-(Render::CosineFixed(wind.direction) * wind.speed) / 4096) / 4096);
    wind.y = static_cast<int16_t>(elevationSin * wind.speed / 4096);
}

bool AllocWeatherParticles() {
    // An existing block is kept with its contents. Its size is fixed rather than taken from the
    // particle count, so a change of weather can reuse it.
    if (g_RoomWeather.particles != nullptr) return true;
    g_RoomWeather.particles = static_cast<WeatherParticle*>(GameHeapAllocBottom(kWeatherParticleBytes));
    if (g_RoomWeather.particles == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "field", "no heap block for the weather particles");
        return false;
    }
    std::memset(g_RoomWeather.particles, 0, kWeatherParticleBytes);
    return true;
}

void FreeWeatherParticles() {
    GameHeapFreeBottom(g_RoomWeather.particles);
    g_RoomWeather.particles = nullptr;
    // The counts go to zero with the block, so a later ApplyWeatherIntensity cannot mark particles
    // active that no longer exist.
    g_RoomWeather.capacity = g_RoomWeather.activeCount = 0;
}

// Lets direction, elevation and intensity drift at the record's periods, then steps and draws the
// particles. The drawing runs even when updates are off or the room is frozen.
void UpdateRoomWeather() {
    RoomWeather& w = g_RoomWeather;
    const uint8_t* info = RoomInfo();
    if (info == nullptr || w.kind == 0) return;
    if (w.updateEnabled != 0 && g_RoomMotionFrozen == 0) {
        const uint32_t counter = w.frameCounter++;
        bool changed = false;
        // A walk is due when the masked counter bits are zero; an invalid period index switches
        // off that walk alone. Elevation and intensity add 30 and 60 to the counter, which shifts
        // them against this one.
        if (const int32_t p = PeriodIndex(kRoomInfoDirectionPeriod); p >= 0 && (counter & kWeatherPeriodMask[p]) == 0) {
            w.wind.direction = Walk(w.wind.direction, 7, ReadS16(info + 54), ReadS16(info + 56), true);
            changed = true;
        }
        if (const int32_t p = PeriodIndex(kRoomInfoElevationPeriod);
            p >= 0 && ((counter + 30) & kWeatherPeriodMask[p]) == 0) {
            w.wind.elevation = Walk(w.wind.elevation, 9, ReadS16(info + 66), ReadS16(info + 68), false);
            changed = true;
        }
        if (const int32_t p = PeriodIndex(kRoomInfoIntensityPeriod);
            p >= 0 && ((counter + 60) & kWeatherPeriodMask[p]) == 0) {
            const int16_t next = Walk(w.intensity, 8, ReadS16(info + 60), ReadS16(info + 62), false);
            // The record's own bounds may lie outside 0..15, so the result is limited again before
            // it is stored unsigned.
            w.intensity = static_cast<uint16_t>(std::clamp<int32_t>(next, 0, 15));
            ApplyWeatherIntensity();
            changed = true;
        }
        if (changed) RecomputeWindVector();
    }
    StepParticles();
}

// The glow records this step would fade and draw have no known layout: it does nothing.
void UpdateRoomEnvironment() {}

void NoOpFieldHook() {}

// Empties the saved actors of every entry for this zone and room, while the entry itself keeps its
// place in the cache.
void ClearRoomCacheEntries(int32_t zone, int32_t room) {
    for (RoomCacheEntry& slot : g_RoomCache.slots)
        if (slot.zone == static_cast<uint8_t>(zone) && slot.map == static_cast<uint16_t>(room)) slot.actors = {};
}

RoomCacheActor* FindRoomCacheActorState(int32_t placement) {
    RoomCacheEntry& slot = g_RoomCache.slots[static_cast<uint32_t>(g_RoomCache.current) & 3];
    for (RoomCacheActor& actor : slot.actors)
        if (actor.spawnSlot != 0 && actor.spawnSlot == static_cast<uint8_t>(placement + 1)) return &actor;
    return nullptr;
}

// Falls back to the next of eight places in turn, overwriting the one handed out longest ago. A
// fallback place still holds its former content, so the caller must clear it and set spawnSlot, as
// DetachActorFromAiGroups does.
RoomCacheActor* GetRoomCacheActorState(int32_t placement) {
    if (RoomCacheActor* found = FindRoomCacheActorState(placement)) return found;
    RoomCacheEntry& slot = g_RoomCache.slots[static_cast<uint32_t>(g_RoomCache.current) & 3];
    RoomCacheActor* next = &slot.actors[slot.nextSlot & 7];
    slot.nextSlot = (slot.nextSlot + 1) & 7;
    return next;
}

// Saves an actor's condition and tile position in the current room's cache entry, with value
// stored as its hidden state. Empty slots and actors with placement index 128 are not recorded.
void DetachActorFromAiGroups(int32_t slot, int32_t value) {
    if (slot < 0 || slot >= kActorSlotCount) return;
    const Actor* actor = g_ActorTable[slot];
    if (actor == nullptr || actor->placementIndex == 128) return;
    // The entry is wiped next, so an actor without stats or a model leaves zeros there and not the
    // values of an earlier one.
    RoomCacheActor* entry = GetRoomCacheActorState(actor->placementIndex);
    *entry = {};
    entry->spawnSlot = static_cast<uint8_t>(actor->placementIndex + 1);
    entry->hidden = static_cast<uint8_t>(value);
    if (const ActorStats* s = actor->stats) {
        // With this state flag set, 1 is saved in place of the actor's real hp.
        entry->hp = (GetActorStateFlags(slot) & 0x1000000) != 0 ? 1 : s->hp;
        entry->maximumHp = s->maximumHp;
        entry->mp = s->mp;
        entry->maximumMp = s->maximumMp;
        entry->strength = s->strength.current;
        entry->intelligence = s->intelligence.current;
        entry->agility = s->agility.current;
        for (size_t i = 0; i < entry->limbHp.size(); ++i) entry->limbHp[i] = s->bodyParts[i].hp;
        entry->statuses = static_cast<int32_t>(s->statuses);
    }
    if (slot < kActorModelCount && g_ActorModelTable[slot] != nullptr) {
        // One byte for each part, from the lowest: x, height, z, direction. 0x02050103 unpacks to
        // x 3, height 1, z 5 and direction 2.
        const uint32_t tile = g_ActorModelTable[slot]->tilePosition;
        entry->tileX = static_cast<uint8_t>(tile);
        entry->direction = static_cast<uint8_t>(tile >> 24);
        entry->tileZ = static_cast<uint8_t>(tile >> 16);
        entry->height = static_cast<uint8_t>(tile >> 8);
    }
}

// Replaces all three globals with fresh values and, unlike ResetRoomEnvironment, reads no room
// record. Heap pointers are dropped without being freed. The fields set afterwards are those whose
// starting values are fixed here explicitly.
void ResetRoomEnvironmentState() {
    g_RoomEnvironment = {};
    g_RoomEnvironment.scrollFactorX = g_RoomEnvironment.scrollFactorY = 4096;
    g_BackdropMesh = {};
    g_RoomWeather = {};
    g_RoomWeather.loopSound = -2;
    g_RoomWeather.updateEnabled = 1;
}

}  // namespace OV::Game
