#include "game/effects/ScanlineWave.h"

#include "ProgramTestFrame.h"
#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/ui/HudPrimitives.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>

namespace OV::Test {
namespace {

using namespace Game;

std::map<int32_t, Bytes> g_WaveDisc;  // files by first sector
int32_t g_WaveReads = 0;

int32_t ReadWaveDisc(int32_t sector, uint32_t bytes, void* destination) {
    ++g_WaveReads;
    std::memset(destination, 0, bytes);
    const auto it = g_WaveDisc.find(sector);
    if (it != g_WaveDisc.end()) std::memcpy(destination, it->second.data(), std::min<size_t>(bytes, it->second.size()));
    return 1;
}

constexpr int32_t kBigPicture = 25;   // 95 sectors
constexpr int32_t kOneSector = 29;    // 1 sector
constexpr int32_t kSlot = 25;         // VRAM x 576 of the lower half
constexpr int32_t kX = kSlot * 64 - 1024;

class ScanlineWaveTest : public ProgramFrame {
protected:
    void SetUp() override {
        ProgramFrame::SetUp();
        g_WaveDisc.clear();
        g_WaveReads = 0;
        Content::g_ContentSeams.discSectorReader = &ReadWaveDisc;
        ResetVramSlots();
        Render::GetSoftwareGpu().FillRect({0, 256, 1024, 256}, 0, 0, 0);
        g_CurrentOrderingTable = &table;
        g_ViewContext.frontEntry = table.data() + kFrontEntry;
    }
    static void Put(int32_t picture, const Bytes& file) {
        g_WaveDisc[int32_t(g_WavePictureTable[picture] >> 8)] = file;
    }
    // Frames (file service, then the wave's update) until the wave runs or is gone.
    static void RunToState3(int limit = 12) {
        for (int i = 0; i < limit && g_ScanlineWave != nullptr && WaveState(*g_ScanlineWave) != 3; ++i) {
            ServiceFileLoadSlots();
            UpdateScanlineWave();
        }
    }
    static uint16_t Vram(int32_t x, int32_t y) { return Render::GetSoftwareGpu().VramAt(x, y); }
};

TEST_F(ScanlineWaveTest, EachPaletteKindLoadsToRunningWithItsUploads) {
    struct Case {
        uint16_t kind;
        uint16_t flags8Bit, ownPalette;
        uint16_t border;      // colour index in the palette block
        uint16_t paletteRow;  // first colour at (x, 511)
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0x1000},
        {1, kWave8Bit, 0, 64, 0x1000},
        {2, kWave8Bit, kWaveOwnPalette, 320, 0x1000 + 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        WavePicture picture;
        picture.grids = {WaveGrid{2, 1, c.kind, {}}, WaveGrid{1, 1, 0, {}}};
        picture.rows = 18;  // two pages, the second one row of 15 lines
        Put(kBigPicture, picture.Build());
        StartScanlineWave(kBigPicture, kSlot);
        ASSERT_NE(g_ScanlineWave, nullptr);
        EXPECT_EQ(g_ScanlineWave->layers[0].flags & 0x1FF, 0x42);
        RunToState3();
        ASSERT_NE(g_ScanlineWave, nullptr);
        const ScanlineWaveLayer& l0 = g_ScanlineWave->layers[0];
        const ScanlineWaveLayer& l1 = g_ScanlineWave->layers[1];
        EXPECT_EQ(WaveState(*g_ScanlineWave), 3);
        EXPECT_EQ(l0.flags & (kWaveBusy | kWave8Bit | kWaveOwnPalette), c.flags8Bit | c.ownPalette);
        EXPECT_EQ(l0.pictureBuffer, nullptr);
        EXPECT_EQ(WavePageCount(l0), 2);
        EXPECT_EQ(WavePageCount(g_ScanlineWave->layers[2]), 2);
        EXPECT_EQ(l0.borderColour, 0x1000 + c.border);
        EXPECT_EQ(l1.borderColour, 0x1000 + 16) << "a 4-bit layer 1 takes colour 16";
        EXPECT_EQ(l0.gridSize, 0x0102);
        EXPECT_EQ(l0.tileTable[4], 1);
        EXPECT_EQ(l0.tileTable[5], 2);
        EXPECT_EQ(l1.gridSize, 0x0101);
        EXPECT_EQ(Vram(kX, 511), c.paletteRow);
        EXPECT_EQ(Vram(kX + 63, 511), c.paletteRow + 63);
        EXPECT_EQ(g_PaletteSlots[3].saved[255], 0x1000 + 64 + 255) << "working palette slot 3";
        // Page 0: 17 rows of 15 lines; page 1 starts 32,640 bytes on and holds one row.
        EXPECT_EQ(Vram(kX + 1, 256), 1);
        EXPECT_EQ(Vram(kX, 256 + 254), 254 * 64);
        EXPECT_EQ(Vram(kX + 64, 256), 16320);
        EXPECT_EQ(Vram(kX + 64, 256 + 14), 16320 + 14 * 64);
        EXPECT_EQ(Vram(kX + 64, 256 + 15), 0) << "the last page holds only its rows";
        EXPECT_EQ(g_VramSlotOwners[kSlot], 6);
        EXPECT_EQ(g_VramSlotOwners[kSlot + 1], 6);

        StopScanlineWave();
        EXPECT_EQ(g_ScanlineWave, nullptr);
        EXPECT_EQ(g_VramSlotOwners[kSlot], kPageReleasedNow);
        ResetVramSlots();
    }
}

TEST_F(ScanlineWaveTest, SecondStartAndEarlyStopChangeNothing) {
    Put(kBigPicture, WavePicture{}.Build());
    StartScanlineWave(kBigPicture, kSlot);
    ScanlineWaveRecord* wave = g_ScanlineWave;
    StartScanlineWave(3, 30);
    EXPECT_EQ(g_ScanlineWave, wave);
    EXPECT_EQ(wave->layers[0].pageSlot, kSlot);
    StopScanlineWave();  // still loading: the wave goes on
    ASSERT_EQ(g_ScanlineWave, wave);
    RunToState3();
    EXPECT_EQ(g_WaveReads, 1);
    EXPECT_EQ(WaveState(*g_ScanlineWave), 3);
}

TEST_F(ScanlineWaveTest, BadPicturesAndStartsAreRefused) {
    struct Case {
        const char* name;
        int32_t picture, slot;
        WavePicture file;
        bool starts;  // the record exists after the start
    };
    WavePicture tooManyGrids;
    tooManyGrids.furtherGrids = 3;
    WavePicture gridsOutside;
    gridsOutside.furtherGrids = 2;  // says three grids, holds one
    gridsOutside.grids[0] = WaveGrid{16, 16, 0, std::vector<uint16_t>(256, 1)};
    WavePicture pixelsOutside;
    pixelsOutside.rows = 2;  // 3,840 bytes of rows in a 2,048-byte file
    WavePicture badKind;
    badKind.grids[0].kind = 3;
    WavePicture ownPaletteMissing;  // kind 2 declared, file cut before its 256 colours
    ownPaletteMissing.grids[0].kind = 2;
    ownPaletteMissing.rows = 0;
    WavePicture manyPages;
    manyPages.rows = 40;  // 3 pages from slot 30
    const Case cases[] = {
        {"picture index 64", 64, kSlot, WavePicture{}, false},
        {"picture index -1", -1, kSlot, WavePicture{}, false},
        {"page slot 15", kBigPicture, 15, WavePicture{}, false},
        {"page slot 32", kBigPicture, 32, WavePicture{}, false},
        {"four grids", kBigPicture, kSlot, tooManyGrids, true},
        {"grids outside the file", kOneSector, kSlot, gridsOutside, true},
        {"pixels outside the file", kOneSector, kSlot, pixelsOutside, true},
        {"palette kind 3", kBigPicture, kSlot, badKind, true},
        {"pages beyond slot 31", kBigPicture, 30, manyPages, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(Core::LogLevel::Trace, "*");
        if (c.picture >= 0 && c.picture < 64) Put(c.picture, c.file.Build());
        StartScanlineWave(c.picture, c.slot);
        EXPECT_EQ(g_ScanlineWave != nullptr, c.starts);
        RunToState3();
        EXPECT_EQ(g_ScanlineWave, nullptr) << "the wave ends without drawing";
        EXPECT_TRUE(log.Contains("render", "scanline wave"));
        for (int32_t page = 25; page < 32; ++page) EXPECT_EQ(g_VramSlotOwners[page], 0) << page;
        for (const FileLoadSlot& slot : g_FileLoadSlots) EXPECT_EQ(slot.state, kFileLoadFree);
        g_WaveDisc.clear();
    }
    // After two 250-tile grids a 2,048-byte file holds the 320 colours but not the
    // 256 more of an own palette.
    WavePicture cut;
    cut.grids = {WaveGrid{250, 1, 2, std::vector<uint16_t>(250, 1)}, WaveGrid{250, 1, 0, std::vector<uint16_t>(250, 1)}};
    cut.rows = 0;
    Put(kOneSector, cut.Build());
    LogCapture log(Core::LogLevel::Trace, "*");
    StartScanlineWave(kOneSector, kSlot);
    RunToState3();
    EXPECT_EQ(g_ScanlineWave, nullptr);
    EXPECT_TRUE(log.Contains("render", "palette block lies outside"));
}

TEST_F(ScanlineWaveTest, A251TileGridIsRefusedBeforeItIsCopied) {
    WavePicture picture;
    picture.grids = {WaveGrid{251, 1, 0, std::vector<uint16_t>(251, 0xBEEF)}};
    Put(kBigPicture, picture.Build());
    LogCapture log(Core::LogLevel::Trace, "*");
    StartScanlineWave(kBigPicture, kSlot);
    ScanlineWaveRecord* wave = g_ScanlineWave;
    ASSERT_NE(wave, nullptr);
    wave->layers[1].flags = 0x1234;  // the canary right behind layer 0's tile table
    ServiceFileLoadSlots();
    ServiceFileLoadSlots();
    ServiceFileLoadSlots();
    UpdateScanlineWave();
    EXPECT_EQ(g_ScanlineWave, nullptr);
    EXPECT_TRUE(log.Contains("render", "GIM grid 251x1 exceeds tile table capacity"));
    // The freed record's bytes stay in the heap arena: nothing was copied into them.
    EXPECT_NE(wave->layers[0].tileTable[4], 0xBEEF) << "no tile was copied";
    EXPECT_EQ(wave->layers[1].flags, 0x1234) << "nothing ran past the tile table";
}

TEST_F(ScanlineWaveTest, RunningLayersDrawByModeAndBrightness) {
    WavePicture picture;
    picture.grids = {WaveGrid{2, 1, 0, {0x0001, 0}}};  // one tile (column 1) and one empty cell
    Put(kBigPicture, picture.Build());
    StartScanlineWave(kBigPicture, kSlot);
    RunToState3();
    ASSERT_NE(g_ScanlineWave, nullptr);
    ScanlineWaveLayer& l0 = g_ScanlineWave->layers[0];
    UpdateScanlineWave();
    EXPECT_TRUE(Packets().empty()) << "a layer is drawn once it is shown";
    EXPECT_EQ(SetScanlineWaveLayer(0), 0);
    l0.borderColour = 0;
    l0.brightness = 0;
    UpdateScanlineWave();
    EXPECT_TRUE(Packets().empty()) << "brightness 0 hides a grid layer";
    l0.brightness = 128;
    UpdateScanlineWave();
    // The tile at scale 4096: a 64 x 15 sprite left of the centre, at entry 3 of the
    // front table; the empty cell draws nothing without a border colour.
    const std::vector<LinkedPacket> drawn = Packets();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].depth, kFrontEntry + 3 - kOverlayEntry);
    const Render::PacketTag* p = drawn[0].packet;
    EXPECT_EQ(p[2], 0x64808080u);
    EXPECT_EQ(p[3], PackScreenXY(96, 112));
    EXPECT_EQ(p[4] >> 16, uint32_t(kSlot * 4 | 0x7FC0)) << "the 4-bit palette of layer 0";
    EXPECT_EQ(p[4] & 0xFFFF, 64u) << "column 1, row 0";

    // Mode 2 fills the line table and draws even at brightness 0; mode 3 reserves
    // the spare page behind the picture, which the stop gives back.
    Render::ClearOrderingTableReversed(table.data(), table.size());
    l0.flags = uint16_t((l0.flags & ~kWaveModeMask) | 2 << 3);
    l0.brightness = 0;
    EXPECT_EQ(SetScanlineWaveLayer(0), 2 << 3);
    bool varied = false;
    for (int line = 1; line < kWaveLines; ++line) varied |= l0.lineTable[line] != l0.lineTable[0];
    EXPECT_TRUE(varied);
    UpdateScanlineWave();
    EXPECT_EQ(Packets().size(), size_t(kWaveLines) * 5);
    ScanlineWaveLayer& l2 = g_ScanlineWave->layers[2];
    l2.flags = uint16_t((l2.flags & ~kWaveModeMask) | 3 << 3);
    EXPECT_EQ(SetScanlineWaveLayer(2), 3 << 3);
    EXPECT_EQ(g_VramSlotOwners[kSlot + 1], 6);
    StopScanlineWave();
    EXPECT_EQ(g_VramSlotOwners[kSlot], kPageReleasedNow);
    EXPECT_EQ(g_VramSlotOwners[kSlot + 1], kPageReleasedNow);
}

// Pictures whose header words are random load or are refused, and draw in every mode,
// without writing outside the record (the record sits at the top of the heap arena, so
// a tile copy past it leaves the arena; run under the sanitizers).
TEST_F(ScanlineWaveTest, RandomHeaderWordsNeverReachOutside) {
    uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    LogCapture log(Core::LogLevel::Trace, "*");
    int32_t running = 0;
    for (int round = 0; round < 200; ++round) {
        WavePicture picture;
        picture.grids = {WaveGrid{5, 3, 0, std::vector<uint16_t>(15, 0)}};
        picture.rows = uint8_t(next() >> 27);
        Bytes file = picture.Build();
        const auto put = [&](size_t word, uint16_t value) {
            file[2 * word] = uint8_t(value);
            file[2 * word + 1] = uint8_t(value >> 8);
        };
        put(0, uint16_t(next() >> 16));                       // grid size
        if ((next() & 3) == 0) put(2, uint16_t(next() % 4));  // palette kind
        if ((next() & 3) == 0) put(3, uint16_t(next() % 4));  // further grids
        file.resize(95 * 2048, 0);
        Put(kBigPicture, file);
        StartScanlineWave(kBigPicture, 25 + int32_t(next() % 7));
        RunToState3();
        if (g_ScanlineWave != nullptr) {
            ++running;
            for (int32_t layer = 0; layer < kWaveLayerCount; ++layer) {
                ScanlineWaveLayer& l = g_ScanlineWave->layers[layer];
                l.flags = uint16_t((l.flags & ~kWaveModeMask) | int32_t(next() % 4) << 3);
                l.scale = uint16_t(next());
                l.offsetX = int16_t(next());
                l.borderColour = uint16_t(next());
                SetScanlineWaveLayer(layer);
            }
            cursor = buffer.data();
            Render::ClearOrderingTableReversed(table.data(), table.size());
            UpdateScanlineWave();
            StopScanlineWave();
        }
        ASSERT_EQ(g_ScanlineWave, nullptr) << round;
        ResetVramSlots();
    }
    EXPECT_GT(running, 0) << "some pictures are good enough to run";
}

TEST_F(ScanlineWaveTest, AFullHeapStartsNothing) {
    ResetGameHeap();  // every allocation fails
    LogCapture log(Core::LogLevel::Trace, "*");
    StartScanlineWave(kBigPicture, kSlot);
    EXPECT_EQ(g_ScanlineWave, nullptr);
    EXPECT_TRUE(log.Contains("render", "the wave does not start"));
    for (const FileLoadSlot& slot : g_FileLoadSlots) EXPECT_EQ(slot.state, kFileLoadFree);
}

}  // namespace
}  // namespace OV::Test
