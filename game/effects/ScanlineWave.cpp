/*
 * Loads a tiled picture from disc into VRAM and draws it in up to three layers, as tile grids or
 * as shifted screen lines. StartScanlineWave allocates the record and file buffer and queues the
 * load; UpdateScanlineWave then moves one state per call, from loading (1) through installed (2)
 * to drawing (3). SetScanlineWaveLayer makes a layer visible, and DrawLayer picks its drawer from
 * g_WaveModeDrawers by mode. All of this works on the one record behind g_ScanlineWave, which
 * StopScanlineWave frees, along with its VRAM slots, once state 3 is reached.
 */
#include "game/effects/ScanlineWave.h"

#include "content/ModuleData.h"
#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/base/ViewContext.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/ui/HudPrimitives.h"  // calls EmitPacket, PackScreenXY, UploadImageRect
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

ScanlineWaveRecord* g_ScanlineWave = nullptr;

namespace {
// The count has the low 8 bits, so it must stay below 256. StartScanlineWave unpacks the entry
// again: Picture(135104, 13) loads 13 * 2048 = 26,624 bytes from sector 135104.
constexpr uint32_t Picture(uint32_t sector, uint32_t count) { return sector << 8 | count; }
}  // namespace

// The position is the picture index that callers pass, so entries cannot be reordered. Entries 36
// to 50 repeat the picture of entry 15.
const uint32_t g_WavePictureTable[kWavePictureCount] = {
    Picture(135104, 13), Picture(135002, 7),  Picture(135009, 8),  Picture(135017, 11), Picture(135028, 11),
    Picture(135039, 8),  Picture(135047, 13), Picture(135060, 11), Picture(135071, 6),  Picture(135513, 8),
    Picture(135077, 15), Picture(135092, 12), Picture(135117, 12), Picture(135148, 44), Picture(135136, 12),
    Picture(135129, 7),  Picture(135429, 2),  Picture(135431, 10), Picture(135522, 2),  Picture(135524, 2),
    Picture(135526, 2),  Picture(135528, 2),  Picture(135395, 34), Picture(135377, 18), Picture(135343, 34),
    Picture(135248, 95), Picture(135673, 40), Picture(135713, 38), Picture(135441, 15), Picture(135521, 1),
    Picture(135192, 41), Picture(135233, 15), Picture(135456, 38), Picture(135494, 8),  Picture(135502, 4),
    Picture(135506, 7),
    // 36-50
    Picture(135129, 7), Picture(135129, 7), Picture(135129, 7), Picture(135129, 7), Picture(135129, 7),
    Picture(135129, 7), Picture(135129, 7), Picture(135129, 7), Picture(135129, 7), Picture(135129, 7),
    Picture(135129, 7), Picture(135129, 7), Picture(135129, 7), Picture(135129, 7), Picture(135129, 7),
    // 51-63
    Picture(135580, 4), Picture(135530, 12), Picture(135542, 38), Picture(135584, 4), Picture(135588, 5),
    Picture(135593, 4), Picture(135597, 5),  Picture(135602, 4),  Picture(135606, 4), Picture(135610, 4),
    Picture(135614, 3), Picture(135617, 2),  Picture(135619, 54),
};

// The drawers by layer mode: the battle module's table (+0x83A5C), in their default
// order until module data translates it.
WaveModeDrawer g_WaveModeDrawers[4] = {DrawWaveGrid, DrawWaveGridBlended, DrawWaveLines, DrawWaveThroughPage};

namespace {

constexpr int32_t kPaletteColours = 64, kWorkingColours = 256, kOwnColours = 256;
// A page holds 17 tile rows of 15 lines, which is 255 lines and not 256.
constexpr int32_t kRowsPerPage = 17, kLinesPerRow = 15, kPageLines = kRowsPerPage * kLinesPerRow;
constexpr int32_t kRowBytes = 64 * 2 * kLinesPerRow;
constexpr int32_t kPageBytes = 64 * 2 * kPageLines;  // 32,640
constexpr int32_t kPaletteRowY = 511, kPixelTopY = 256;
constexpr int32_t kWorkingPaletteSlot = 3;

// Size of the picture buffer of the running load, for the bounds of the file.
uint32_t g_WavePictureBytes = 0;
// Set by the blended drawer while its tiles go semi-transparent.
bool g_WaveSemiPass = false;

// The state of the whole wave is written to layer 0's flags alone, from bit 6 up; the other layers
// keep their starting value.
void SetState(ScanlineWaveRecord& wave, int32_t state) {
    wave.layers[0].flags = uint16_t((wave.layers[0].flags & ~kWaveStateMask) | (state << 6));
}

uint16_t Word(const uint8_t* file, uint32_t index) {
    uint16_t w;
    std::memcpy(&w, file + 2 * index, 2);
    return w;
}

// Page slot 16 is the left edge of VRAM and a slot is 64 pixels wide: slot 20 gives 256.
int32_t PictureVramX(int32_t pageSlot) { return pageSlot * 64 - 1024; }

void FreeWave() {
    ScanlineWaveRecord* wave = g_ScanlineWave;
    if (wave == nullptr) return;
    ScanlineWaveLayer& l0 = wave->layers[0];
    // The load is cancelled before its buffer goes, so that it cannot write into freed memory. The
    // blocks are then freed in the reverse of the order StartScanlineWave allocated them.
    if (l0.loadSlot != nullptr) CancelFileLoad(l0.loadSlot);
    if (l0.pictureBuffer != nullptr) GameHeapFreeTop(l0.pictureBuffer);
    GameHeapFreeTop(wave);
    g_ScanlineWave = nullptr;
    g_WavePictureBytes = 0;
}

// A picture that cannot be shown ends the wave: nothing was uploaded or reserved yet.
void RefusePicture(const ScanlineWaveRecord& wave, const char* cause) {
    Core::LogFormat(Core::LogLevel::Error, "render", "scanline wave picture {}: {}; the wave ends",
                    wave.layers[0].pictureIndex, cause);
    // wave refers to the record freed here, so the log line has to come first, and a caller must
    // return without touching the record again.
    FreeWave();
}

struct GridHeader {
    uint32_t at;  // word index of the header
    int32_t width, height, kind;
};

// Checks the picture file whole, then copies the grids, uploads the palettes and
// pixels and reserves the picture's pages. False when the wave was refused.
bool InstallPicture(ScanlineWaveRecord& wave) {
    ScanlineWaveLayer& l0 = wave.layers[0];
    const uint8_t* file = l0.pictureBuffer;
    const uint32_t words = g_WavePictureBytes / 2;
    if (words < 4) {
        RefusePicture(wave, "the file is shorter than a grid header");
        return false;
    }
    const int32_t furtherGrids = Word(file, 3);
    if (furtherGrids > 2) {
        RefusePicture(wave, "more than three grids");
        return false;
    }
    GridHeader grids[kWaveLayerCount] = {};
    uint32_t at = 0;
    for (int32_t g = 0; g <= furtherGrids; ++g) {
        if (at + 4 > words) {
            RefusePicture(wave, "a grid header lies outside the file");
            return false;
        }
        const uint16_t size = Word(file, at);
        // A grid is four header words followed by its tiles. The first word packs width in the low
        // byte and height in the high one: 0x100A is 10 by 16, so 160 tiles, and the next header
        // starts 164 words on.
        grids[g] = {at, size & 0xFF, size >> 8, Word(file, at + 2)};
        if (grids[g].kind > 2) {
            RefusePicture(wave, "unknown palette kind");
            return false;
        }
        const uint32_t tiles = uint32_t(grids[g].width * grids[g].height);
        if (tiles > uint32_t(kWaveTileCapacity)) {
            // The tile table holds 250 entries: a larger grid is never copied.
            Core::LogFormat(Core::LogLevel::Error, "render", "GIM grid {}x{} exceeds tile table capacity",
                            grids[g].width, grids[g].height);
            RefusePicture(wave, "a grid exceeds the tile table");
            return false;
        }
        if (at + 4 + tiles > words) {
            RefusePicture(wave, "a grid's tiles lie outside the file");
            return false;
        }
        at += 4 + tiles;
    }
    // Rounds up to an even word index, so the palettes start on a 4-byte boundary: 165 becomes
    // 166.
    const uint32_t paletteAt = (at + 1) & ~1u;
    bool ownPalette = false;
    for (int32_t g = 0; g <= furtherGrids; ++g) ownPalette |= grids[g].kind == 2;
    // The own palette is counted once however many grids have kind 2, as they share the same 256
    // colours.
    const uint32_t paletteWords = kPaletteColours + kWorkingColours + (ownPalette ? kOwnColours : 0);
    if (paletteAt + paletteWords > words) {
        RefusePicture(wave, "the palette block lies outside the file");
        return false;
    }
    const uint16_t rowWord = Word(file, 1);
    const int32_t rows = rowWord & 0xFF;
    // The high byte of the word counts 32-byte steps from the start of the palettes to the pixels;
    // the low byte is the number of tile rows.
    const uint64_t pixelsAt = uint64_t(paletteAt) * 2 + uint64_t(rowWord >> 8) * 32;
    if (pixelsAt + uint64_t(rows) * kRowBytes > g_WavePictureBytes) {
        RefusePicture(wave, "the pixel rows lie outside the file");
        return false;
    }
    // Divides by 17 and rounds up, with 3856 / 65536 standing for 1/17: 17 rows give 127248 >> 16
    // = 1, and 18 rows give 131104 >> 16 = 2.
    const int32_t pages = (rows * 3856 + 61696) >> 16;
    if (pages > 7 || l0.pageSlot + pages > kWavePageSlots) {
        RefusePicture(wave, "the picture's pages do not fit the texture-page slots");
        return false;
    }

    for (int32_t g = 0; g <= furtherGrids; ++g) {
        ScanlineWaveLayer& layer = wave.layers[g];
        // The four header words are copied along with the tiles, which is why DrawGrid starts
        // reading at index 4.
        const uint32_t count = 4 + uint32_t(grids[g].width * grids[g].height);
        std::memcpy(layer.tileTable, file + 2 * grids[g].at, 2 * count);
        layer.gridSize = Word(file, grids[g].at);
    }
    const uint16_t* palette = reinterpret_cast<const uint16_t*>(file + 2 * paletteAt);
    const int32_t x = PictureVramX(l0.pageSlot);
    UploadImageRect(PackScreenXY(x, kPaletteRowY), palette, PackScreenXY(kPaletteColours, 1));
    for (int32_t g = 0; g < kWaveLayerCount; ++g) {
        ScanlineWaveLayer& layer = wave.layers[g];
        // A layer without a grid counts as kind 0, so its flags and border colour are set as well.
        const int32_t kind = g <= furtherGrids ? grids[g].kind : 0;
        layer.flags &= uint16_t(~(kWave8Bit | kWaveOwnPalette));
        if (kind == 0) {
            layer.borderColour = palette[16 * g];
        } else if (kind == 1) {
            layer.flags |= kWave8Bit;
            layer.borderColour = palette[kPaletteColours];
        } else {
            layer.flags |= kWave8Bit | kWaveOwnPalette;
            layer.borderColour = palette[kPaletteColours + kWorkingColours];
            // Goes to the same place as the 64 colours above and overwrites them, so it has to be
            // uploaded after them.
            UploadImageRect(PackScreenXY(x, kPaletteRowY), palette + kPaletteColours + kWorkingColours,
                            PackScreenXY(kOwnColours, 1));
        }
        // Stored on all layers because SetScanlineWaveLayer and SetWaveDrawAreaToPage read the
        // count from the layer they are given.
        layer.flags = uint16_t((layer.flags & ~kWavePagesMask) | (pages << 9));
    }
    SetPaletteColours(palette + kPaletteColours, kWorkingPaletteSlot, 0, kWorkingColours);
    ReserveVramSlots(l0.pageSlot, pages, kWaveVramOwner);
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(file + pixelsAt);
    for (int32_t k = 0; k < pages; ++k) {
        // The last page may be partly filled: with 20 rows the second page gets 3 rows, or 45
        // lines.
        const int32_t pageRows = std::min(kRowsPerPage, rows - k * kRowsPerPage);
        UploadImageRect(PackScreenXY(x + 64 * k, kPixelTopY), pixels + size_t(k) * (kPageBytes / 2),
                        PackScreenXY(64, pageRows * kLinesPerRow));
    }
    return true;
}

// Makes a wavy random walk. The angle c moves by up to 191 towards the target d, or up to 64 away
// from it, and d is drawn anew once c reaches or passes it. From c 150 and d 100, a draw of 200
// gives 14, which is past the target. A sine of 0 stores 320, which DrawWaveLines treats as no
// shift.
void FillLineTable(ScanlineWaveLayer& layer) {
    int32_t c = int32_t(NextQuickRandomBits(9));
    int32_t d = int32_t(NextQuickRandomBits(10));
    for (int32_t line = 0; line < kWaveLines; ++line) {
        layer.lineTable[line] = int16_t((Render::SineFixed(c) >> 3) + 320);
        // Both numbers are drawn on every line even if h goes unused, so a change here also shifts
        // the random sequence for whoever draws next.
        const int32_t e = int32_t(NextQuickRandomBits(8));
        const int32_t h = int32_t(NextQuickRandomBits(10));
        int32_t next;
        if (d < c) {
            next = c - e + 64;
            if (!(d < next)) d = h;
        } else {
            next = c + e - 64;
            if (!(d > next)) d = h;
        }
        // A negative angle restarts the walk at 128 with a fresh target.
        if (next < 0) {
            next = 128;
            d = int32_t(NextQuickRandomBits(10));
        }
        c = next;
    }
}

uint32_t ScaledColour(uint16_t colour, int32_t brightness) {
    const auto channel = [&](int32_t shift) {
        // Widens 5 bits to 8 and scales, with 128 as full strength: 31 gives 248 at brightness
        // 128, and at 200 it would give 387 and is held at 255.
        const uint32_t v = uint32_t(((colour >> shift) & 31) << 3) * uint32_t(brightness) / 128;
        return std::min<uint32_t>(v, 255);
    };
    return channel(0) | channel(5) << 8 | channel(10) << 16;
}

// Clips to the 320 by 240 screen and drops what is left empty, so callers can pass edges that lie
// outside: a strip from y 0 to -20 ends up with no height and emits nothing.
void FillRect(PacketTag* entry, uint32_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    x0 = std::clamp(x0, 0, 320);
    x1 = std::clamp(x1, 0, 320);
    y0 = std::clamp(y0, 0, 240);
    y1 = std::clamp(y1, 0, 240);
    if (x1 <= x0 || y1 <= y0) return;
    PacketTag* p = EmitPacket(entry, 3);
    if (p == nullptr) return;
    p[1] = 0x60000000u | colour;
    p[2] = PackScreenXY(x0, y0);
    p[3] = PackScreenXY(x1 - x0, y1 - y0);
}

// Texture page of a tile: in the lower half, 8-bit when the layer says so.
uint16_t TilePage(const ScanlineWaveLayer& layer, uint16_t tile) {
    // Adding 14 modulo 16 takes 2 away, so a tile's page number 2 means the picture's first page:
    // slot 20 gives page 4, x 256, the same x that PictureVramX returns for the upload.
    const int32_t page = (layer.pageSlot + ((tile >> 8) & 7) + 14) % 16;
    return Render::MakeTexturePageId((layer.flags & kWave8Bit) != 0 ? 1 : 0, 1, page * 64, kPixelTopY);
}

void DrawGrid(ScanlineWaveLayer& layer, uint32_t paletteWord, PacketTag* entry) {
    const int32_t width = layer.gridSize & 0xFF, height = layer.gridSize >> 8;
    if (width * height > kWaveTileCapacity) {
        Core::LogFormat(Core::LogLevel::Error, "render", "GIM grid {}x{} exceeds tile table capacity", width,
                        height);
        return;
    }
    const int32_t s = layer.scale & kWaveScaleMask;
    // Centres the grid on 160, 120. At scale 4096 a tile is 64 by 15 pixels, so a 5 by 16 grid
    // runs from 0 to 320 and from 0 to 240. Neighbouring tiles get their shared edge from the same
    // formula, so no scale opens a gap between them.
    const auto columnX = [&](int32_t i) { return layer.offsetX + 160 + (((2 * i - width) * s) >> 7); };
    const auto rowY = [&](int32_t j) { return layer.offsetY + 120 + (((2 * j - height) * 15 * s) >> 13); };
    const uint32_t border = layer.borderColour != 0 ? ScaledColour(layer.borderColour, layer.brightness) : 0;
    const bool hasBorder = layer.borderColour != 0;
    if (hasBorder) {
        // Four strips fill the screen around the grid: full width above and below, and beside it
        // just the grid's own height.
        const int32_t left = columnX(0), right = columnX(width), top = rowY(0), bottom = rowY(height);
        FillRect(entry, border, 0, 0, 320, top);
        FillRect(entry, border, 0, bottom, 320, 240);
        FillRect(entry, border, 0, top, left, bottom);
        FillRect(entry, border, right, top, 320, bottom);
    }
    const uint32_t grey = uint32_t(layer.brightness) * 0x010101u;
    const uint32_t semiBit = g_WaveSemiPass ? 0x02000000u : 0u;
    for (int32_t j = 0; j < height; ++j) {
        for (int32_t i = 0; i < width; ++i) {
            const int32_t x0 = columnX(i), x1 = columnX(i + 1), y0 = rowY(j), y1 = rowY(j + 1);
            if (x1 <= 0 || x0 >= 320 || y1 <= 0 || y0 >= 240) continue;
            const uint16_t tile = layer.tileTable[4 + j * width + i];
            // Tile 0 is a hole. It takes the border colour, or lets the scene show through if that
            // colour is 0.
            if (tile == 0) {
                if (hasBorder) FillRect(entry, border, x0, y0, x1, y1);
                continue;
            }
            // Bits 0-1 pick the column and bits 2-6 the row within the page: tile 0x0206 gives u
            // 128, v 15 and page number 2.
            const uint32_t u = uint32_t(tile & 3) * 64, v = uint32_t((tile >> 2) & 31) * 15;
            const uint16_t page = TilePage(layer, tile);
            // At natural size a sprite is enough, but a sprite has no texture page field, so a
            // draw mode word goes ahead of it in the same packet. Other scales need a four-corner
            // polygon, which carries the page itself.
            if (s == 4096) {
                PacketTag* p = EmitPacket(entry, 5);
                if (p == nullptr) return;
                p[1] = Render::DrawModeWord(false, false, page);
                p[2] = 0x64000000u | semiBit | grey;
                p[3] = PackScreenXY(x0, y0);
                p[4] = paletteWord | v << 8 | u;
                p[5] = PackScreenXY(64, 15);
            } else {
                PacketTag* p = EmitPacket(entry, 9);
                if (p == nullptr) return;
                // The last texel of the tile, not the first of the next one, so a scaled tile does
                // not pick up its neighbour's edge.
                const uint32_t u1 = u + 63, v1 = v + 14;
                p[1] = 0x2C000000u | semiBit | grey;
                p[2] = PackScreenXY(x0, y0);
                p[3] = paletteWord | v << 8 | u;
                p[4] = PackScreenXY(x1, y0);
                p[5] = uint32_t(page) << 16 | v << 8 | u1;
                p[6] = PackScreenXY(x0, y1);
                p[7] = v1 << 8 | u;
                p[8] = PackScreenXY(x1, y1);
                p[9] = v1 << 8 | u1;
            }
        }
    }
}

PacketTag* LayerEntry(int32_t layer, bool mainTable) {
    if (mainTable) {
        if (g_CurrentOrderingTable == nullptr) return nullptr;
        return g_CurrentOrderingTable->data() + 2046 - layer;
    }
    // Entry 3 of the front table, two entries nearer the start per layer.
    if (g_ViewContext.frontEntry == nullptr) return nullptr;
    // Layers 0, 1 and 2 give offsets 3, 1 and -1, so the table must have an entry in front of
    // frontEntry.
    return g_ViewContext.frontEntry + 3 - 2 * layer;
}

void DrawLayer(ScanlineWaveLayer& layer, int32_t index) {
    if ((layer.flags & kWaveShown) == 0) return;
    const int32_t mode = WaveLayerMode(layer);
    // Brightness 0 would draw the grid black, so the layer is skipped; mode 2 ignores brightness
    // and still draws.
    if (layer.brightness == 0 && mode != 2) return;
    g_WaveSemiPass = false;
    uint32_t palette;
    if ((layer.flags & kWave8Bit) == 0) {
        palette = uint32_t(layer.pageSlot * 4 | 0x7FC0) + uint32_t(index);
    } else if ((layer.flags & kWaveOwnPalette) != 0) {
        palette = uint32_t(layer.pageSlot * 4 | 0x7FC0);
    } else {
        palette = 0x38F0;  // working palette slot 3
    }
    PacketTag* entry = LayerEntry(index, (layer.scale & kWaveScaleMainTable) != 0);
    if (entry == nullptr) return;
    // Module data can replace this table, so an empty entry is reported here instead of being
    // called.
    if (g_WaveModeDrawers[mode] == nullptr) {
        Content::ReportNullTableEntry("scanline-wave drawer", uint32_t(mode));
        return;
    }
    g_WaveModeDrawers[mode](layer, (palette & 0xFFFF) << 16, entry);
}

}  // namespace

void StartScanlineWave(int32_t pictureIndex, int32_t pageSlot) {
    if (g_ScanlineWave != nullptr) return;
    if (pictureIndex < 0 || pictureIndex >= kWavePictureCount) {
        Core::LogFormat(Core::LogLevel::Error, "render", "scanline wave picture {} is not in the picture table",
                        pictureIndex);
        return;
    }
    if (pageSlot < kWaveFirstPageSlot || pageSlot >= kWavePageSlots) {
        Core::LogFormat(Core::LogLevel::Error, "render", "scanline wave page slot {} is outside VRAM", pageSlot);
        return;
    }
    const uint32_t entry = g_WavePictureTable[pictureIndex];
    const uint32_t bytes = (entry & 0xFF) * 2048;
    auto* wave = static_cast<ScanlineWaveRecord*>(GameHeapAllocTop(sizeof(ScanlineWaveRecord)));
    // The buffer is requested only if the record was allocated, so a null buffer stands for either
    // failure and the record is given back if it exists.
    auto* buffer = wave != nullptr ? static_cast<uint8_t*>(GameHeapAllocTop(bytes)) : nullptr;
    if (buffer == nullptr) {
        if (wave != nullptr) GameHeapFreeTop(wave);
        Core::LogFormat(Core::LogLevel::Error, "render",
                        "scanline wave picture {}: the heap has no room for {} bytes; the wave does not start",
                        pictureIndex, sizeof(ScanlineWaveRecord) + bytes);
        return;
    }
    std::memset(wave, 0, sizeof *wave);
    for (ScanlineWaveLayer& layer : wave->layers) {
        layer.flags = 0x42;  // busy, loading
        layer.pageSlot = uint8_t(pageSlot);
        layer.brightness = 128;
        layer.pictureIndex = int16_t(pictureIndex);
        layer.scale = 4096;
    }
    g_ScanlineWave = wave;
    g_WavePictureBytes = bytes;
    ScanlineWaveLayer& l0 = wave->layers[0];
    l0.pictureBuffer = buffer;
    l0.loadSlot = ClaimFileLoadSlot({entry >> 8, bytes});
    QueueFileLoad(l0.loadSlot, buffer);
}

// Returns the layer's mode bits. The 0 for a missing wave or bad index therefore looks the same as
// a layer whose mode bits are clear.
int32_t SetScanlineWaveLayer(int32_t index) {
    if (g_ScanlineWave == nullptr || index < 0 || index >= kWaveLayerCount) return 0;
    ScanlineWaveLayer& layer = g_ScanlineWave->layers[index];
    layer.flags |= kWaveShown;
    const int32_t mode = WaveLayerMode(layer);
    if (mode == 2) FillLineTable(layer);
    // Mode 3 draws onto the page after the picture's own: slot 20 with 3 pages reserves slot 23.
    // The page count is 0 until InstallPicture has run, so call this for mode 3 after the picture
    // is installed.
    if (mode == 3) ReserveVramSlots(layer.pageSlot + WavePageCount(layer), 1, kWaveVramOwner);
    return layer.flags & kWaveModeMask;
}

void StopScanlineWave() {
    ScanlineWaveRecord* wave = g_ScanlineWave;
    // Before state 3 the call has no effect, so a wave that is still loading carries on and has to
    // be stopped later.
    if (wave == nullptr || WaveState(*wave) != 3) return;
    const ScanlineWaveLayer& l0 = wave->layers[0];
    // The page count and the modes are read before FreeWave, which takes the record away.
    const int32_t pages = WavePageCount(l0);
    ReleaseVramSlots(l0.pageSlot, pages, kWaveVramOwner);
    for (const ScanlineWaveLayer& layer : wave->layers) {
        if (WaveLayerMode(layer) == 3) ReleaseVramSlots(l0.pageSlot + pages, 1, kWaveVramOwner);
    }
    FreeWave();
}

void UpdateScanlineWave() {
    ScanlineWaveRecord* wave = g_ScanlineWave;
    if (wave == nullptr) return;
    ScanlineWaveLayer& l0 = wave->layers[0];
    switch (WaveState(*wave)) {
        case 1:
            if (l0.loadSlot == nullptr || l0.loadSlot->state != kFileLoadDone) return;
            ReleaseFileLoadSlot(l0.loadSlot);
            // Cleared before InstallPicture, because a refusal there calls FreeWave, which would
            // otherwise cancel a slot already released.
            l0.loadSlot = nullptr;
            // False means the record is already freed, so the state is set only on success.
            if (InstallPicture(*wave)) SetState(*wave, 2);
            return;
        case 2:
            // The file buffer lives one call longer than the uploads made from it. Clearing the
            // pointer stops FreeWave from freeing it a second time.
            GameHeapFreeTop(l0.pictureBuffer);
            l0.pictureBuffer = nullptr;
            for (ScanlineWaveLayer& layer : wave->layers) layer.flags &= uint16_t(~kWaveBusy);
            SetState(*wave, 3);
            return;
        case 3:
            // Drawing begins on the third call counted from the one that finds the load done:
            // install, free the buffer, draw.
            for (int32_t index = 0; index < kWaveLayerCount; ++index) DrawLayer(wave->layers[index], index);
            return;
        default: return;
    }
}

// Draws one layer without moving the wave's state; the layer still has to be marked kWaveShown.
void DrawScanlineWaveLayer(int32_t index) {
    if (g_ScanlineWave == nullptr || index < 0 || index >= kWaveLayerCount) return;
    DrawLayer(g_ScanlineWave->layers[index], index);
}

void DrawWaveGrid(ScanlineWaveLayer& layer, uint32_t paletteWord, PacketTag* entry) {
    DrawGrid(layer, paletteWord, entry);
}

// The grid once more over the scene, semi-transparent (mode 1, adding).
void DrawWaveGridBlended(ScanlineWaveLayer& layer, uint32_t paletteWord, PacketTag* entry) {
    // DrawGrid reads the flag for its tiles alone, so border strips and filled holes stay opaque
    // in this mode.
    g_WaveSemiPass = true;
    DrawGrid(layer, paletteWord, entry);
    g_WaveSemiPass = false;
}

// Each screen line of the picture as one-line sprites in five 64-texel bands, shifted
// by the layer's line table scaled by its scale.
void DrawWaveLines(ScanlineWaveLayer& layer, uint32_t paletteWord, PacketTag* entry) {
    const int32_t s = layer.scale & kWaveScaleMask;
    const uint32_t grey = 0x808080u;  // the line mode draws at any brightness
    for (int32_t line = 0; line < kWaveLines; ++line) {
        // An entry of 832 is a shift of 512 pixels at scale 4096 and 256 at scale 2048; at scale 0
        // the lines stand straight.
        const int32_t shift = (int32_t(layer.lineTable[line]) - 320) * s >> 12;
        const int32_t y = line + layer.offsetY;
        if (y < 0 || y >= 240) continue;
        // Five bands of 64 cover the 320-pixel screen. Four of them use up the 256 values of u, so
        // the fifth starts again at u 0 on the next page.
        for (int32_t band = 0; band < 5; ++band) {
            PacketTag* p = EmitPacket(entry, 5);
            if (p == nullptr) return;
            const int32_t page = (layer.pageSlot + 14 + band / 4) % 16;
            p[1] = Render::DrawModeWord(false, false,
                                        Render::MakeTexturePageId((layer.flags & kWave8Bit) != 0 ? 1 : 0, 1,
                                                                  page * 64, kPixelTopY));
            p[2] = 0x64000000u | grey;
            p[3] = PackScreenXY(band * 64 + shift + layer.offsetX, y);
            p[4] = paletteWord | uint32_t(line % kPageLines) << 8 | uint32_t(band % 4) * 64;
            p[5] = PackScreenXY(64, 1);
        }
    }
}

// The grid drawn onto the spare page with the draw area switched there and back.
// Packets link in front of the entry, so they are emitted in reverse drawing order.
void DrawWaveThroughPage(ScanlineWaveLayer& layer, uint32_t paletteWord, PacketTag* entry) {
    SetWaveDrawAreaToScreen(entry);
    DrawGrid(layer, paletteWord, entry);
    SetWaveDrawAreaToPage(layer, entry);
}

void SetWaveDrawAreaToPage(const ScanlineWaveLayer& layer, PacketTag* entry) {
    PacketTag* p = EmitPacket(entry, 3);
    if (p == nullptr) return;
    // Held to 960 so that the 64-pixel page ends inside the 1024-pixel VRAM. Slot 20 with 3 pages
    // gives 448.
    const uint32_t x = uint32_t(std::clamp(PictureVramX(layer.pageSlot + WavePageCount(layer)), 0, 960));
    p[1] = 0xE3000000u | uint32_t(kPixelTopY) << 10 | x;
    p[2] = 0xE4000000u | uint32_t(kPixelTopY + 255) << 10 | (x + 63);
    // The offset makes drawing position 0, 0 land on the page's corner. Its y starts at bit 11,
    // where the two area words above have y at bit 10.
    p[3] = 0xE5000000u | uint32_t(kPixelTopY) << 11 | x;
}

void SetWaveDrawAreaToScreen(PacketTag* entry) {
    PacketTag* p = EmitPacket(entry, 3);
    if (p == nullptr) return;
    // The two frame buffers lie side by side, so an odd index draws at x 320. This must be the
    // buffer of the frame being built, or what follows lands in the wrong one.
    const uint32_t x = (g_DrawBufferIndex & 1) != 0 ? 320u : 0u;
    p[1] = 0xE3000000u | x;
    p[2] = 0xE4000000u | 239u << 10 | (x + 319);
    p[3] = 0xE5000000u | x;
}

// Leaves g_WaveModeDrawers as it is; RestoreWaveModeDrawers resets that table.
void ResetScanlineWaveState() {
    // The heap is remade with the game state: the blocks are forgotten, not freed.
    g_ScanlineWave = nullptr;
    g_WavePictureBytes = 0;
    g_WaveSemiPass = false;
}

// The order has to match the initial value of g_WaveModeDrawers, since the layer mode is the
// index.
void RestoreWaveModeDrawers() {
    const WaveModeDrawer drawers[4] = {DrawWaveGrid, DrawWaveGridBlended, DrawWaveLines, DrawWaveThroughPage};
    std::copy(std::begin(drawers), std::end(drawers), g_WaveModeDrawers);
}

}  // namespace OV::Game
