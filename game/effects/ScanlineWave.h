#pragma once
// The scanline wave: a full-screen picture read from the disc and shown in up to
// three layers over the scene, each with its own position, scale, brightness and
// drawing mode; one mode shifts every screen line by its own amount (the wave).
// Event scripts start it with a picture number, set and fade the layers and stop it;
// the in-game loop calls UpdateScanlineWave once per frame, which finishes the load,
// uploads the picture and then draws the shown layers. Game fiber only.
//
// The picture file is outside data: its grids, palette block and pixel rows must lie
// inside the file, a grid holds at most 250 tiles, and the pages it needs must fit
// the texture-page slots from the start slot on. A picture that breaks any of these
// is logged on "render" and the wave ends without uploading anything.

#include "game/base/FileLoad.h"
#include "render/gpu/Packets.h"

#include <cstddef>
#include <cstdint>

namespace OV::Game {

using Render::PacketTag;

inline constexpr int32_t kWaveLayerCount = 3;
inline constexpr int32_t kWaveLines = 240;
inline constexpr int32_t kWaveTileCapacity = 250;
inline constexpr int32_t kWavePictureCount = 64;
inline constexpr int32_t kWaveVramOwner = 6;
inline constexpr int32_t kWaveFirstPageSlot = 16;  // slot 16 is VRAM x 0 of the lower half
inline constexpr int32_t kWavePageSlots = 32;

// Layer flag bits.
inline constexpr uint16_t kWaveShown = 0x0001;
inline constexpr uint16_t kWaveBusy = 0x0002;
inline constexpr uint16_t kWave8Bit = 0x0004;
inline constexpr uint16_t kWaveModeMask = 0x0038;  // mode 0-3 in bits 3-5
inline constexpr uint16_t kWaveStateMask = 0x01C0;  // layer 0: 1 loading, 2 uploaded, 3 running
inline constexpr uint16_t kWavePagesMask = 0x0E00;  // texture pages of the picture
inline constexpr uint16_t kWaveOwnPalette = 0x1000;
inline constexpr uint16_t kWaveScaleMask = 0x3FFF;
inline constexpr uint16_t kWaveScaleMainTable = 0x4000;

struct ScanlineWaveLayer {
    uint16_t flags;
    uint8_t pageSlot;     // first texture-page slot of the picture, the same in all layers
    uint8_t brightness;   // 128 = full; 0 hides the layer except in mode 2
    uint16_t gridSize;    // width in tiles | height in tiles << 8
    int16_t pictureIndex;
    int16_t offsetX;      // grid centre from screen x 160
    int16_t offsetY;      // grid centre from screen y 120
    uint16_t scale;       // bits 0-13 scale (4096 = 1.0); bit 14 draws into the main table
    uint16_t borderColour;  // 15-bit colour around and behind empty tiles, 0 = none
    uint8_t* pictureBuffer;  // layer 0: the file while loading
    FileLoadSlot* loadSlot;  // layer 0: the read
    int16_t lineTable[kWaveLines];
    uint16_t tileTable[4 + kWaveTileCapacity + 2];  // grid header and tiles
};
static_assert(offsetof(ScanlineWaveLayer, flags) == 0);
static_assert(offsetof(ScanlineWaveLayer, pageSlot) == 2);
static_assert(offsetof(ScanlineWaveLayer, brightness) == 3);
static_assert(offsetof(ScanlineWaveLayer, gridSize) == 4);
static_assert(offsetof(ScanlineWaveLayer, pictureIndex) == 6);
static_assert(offsetof(ScanlineWaveLayer, offsetX) == 8);
static_assert(offsetof(ScanlineWaveLayer, offsetY) == 10);
static_assert(offsetof(ScanlineWaveLayer, scale) == 12);
static_assert(offsetof(ScanlineWaveLayer, borderColour) == 14);
static_assert(offsetof(ScanlineWaveLayer, pictureBuffer) == 16);
static_assert(offsetof(ScanlineWaveLayer, loadSlot) == 24);
static_assert(offsetof(ScanlineWaveLayer, lineTable) == 32);
static_assert(offsetof(ScanlineWaveLayer, tileTable) == 512);
static_assert(sizeof(ScanlineWaveLayer) == 1024);

struct ScanlineWaveRecord {
    ScanlineWaveLayer layers[kWaveLayerCount];
};
static_assert(sizeof(ScanlineWaveRecord) == 3072);

// Null while the wave is stopped; the record comes from the top of the game heap.
extern ScanlineWaveRecord* g_ScanlineWave;
// Disc sector << 8 | sector count of each picture.
extern const uint32_t g_WavePictureTable[kWavePictureCount];

inline int32_t WaveLayerMode(const ScanlineWaveLayer& layer) { return (layer.flags >> 3) & 3; }
inline int32_t WaveState(const ScanlineWaveRecord& wave) { return (wave.layers[0].flags >> 6) & 7; }
inline int32_t WavePageCount(const ScanlineWaveLayer& layer) { return (layer.flags >> 9) & 7; }

// Nothing while the record exists. Otherwise allocates the record and the file
// buffer and queues the picture's read. A picture index outside the table, a page
// slot outside 16..31 or a heap that cannot supply both start nothing (logged).
void StartScanlineWave(int32_t pictureIndex, int32_t pageSlot);
// Shows the layer; mode 2 refills its line table, mode 3 reserves the spare texture
// page behind the picture. Returns the mode bits (0 without a record or layer).
int32_t SetScanlineWaveLayer(int32_t layer);
// Only once the wave runs (state 3): the picture's pages and spare pages go back,
// the record is freed. A stop while the picture loads leaves the wave running.
void StopScanlineWave();
void UpdateScanlineWave();
void DrawScanlineWaveLayer(int32_t layer);

// Mode drawers: (layer, palette word << 16, ordering-table entry).
using WaveModeDrawer = void (*)(ScanlineWaveLayer& layer, uint32_t paletteWord, PacketTag* entry);
extern WaveModeDrawer g_WaveModeDrawers[4];
void DrawWaveGrid(ScanlineWaveLayer& layer, uint32_t paletteWord, PacketTag* entry);
void DrawWaveGridBlended(ScanlineWaveLayer& layer, uint32_t paletteWord, PacketTag* entry);
void DrawWaveLines(ScanlineWaveLayer& layer, uint32_t paletteWord, PacketTag* entry);
void DrawWaveThroughPage(ScanlineWaveLayer& layer, uint32_t paletteWord, PacketTag* entry);
// Draw-area packets: onto the spare page behind the picture, and back to the screen.
void SetWaveDrawAreaToPage(const ScanlineWaveLayer& layer, PacketTag* entry);
void SetWaveDrawAreaToScreen(PacketTag* entry);

// Frees what a running or loading wave holds (no VRAM release) and forgets it.
void ResetScanlineWaveState();
// Puts the listed drawer order back (part of ResetEffectsState).
void RestoreWaveModeDrawers();

}  // namespace OV::Game
