#include "game/field/RoomEnvironment.h"

#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattleModes.h"
#include "game/field/Actors.h"
#include "game/field/MapProgress.h"
#include "game/field/PaletteFades.h"
#include "game/script/SceneOpcodes.h"
#include "game/session/GameServices.h"
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/HostTestSupport.h"
#include "support/RoomFileBuilder.h"
#include "support/SoundCommandRecorder.h"

#include "game/field/ModelTextures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace OV::Game {
namespace {

// The sound commands recorded: system effects played, stopped, and volume slides {id, volume}.
std::vector<int32_t> Played() { return OV::Test::g_RecordedSfx; }
std::vector<int32_t> Stopped() {
    std::vector<int32_t> ids;
    for (const auto& c : OV::Test::g_RecordedSoundCommands)
        if (c.command == 33) ids.push_back(static_cast<int32_t>(c.a0));
    return ids;
}
std::vector<std::pair<int32_t, int32_t>> Volumes() {
    std::vector<std::pair<int32_t, int32_t>> v;
    for (const auto& c : OV::Test::g_RecordedSoundCommands)
        if (c.command == 161) v.emplace_back(static_cast<int32_t>(c.a0), c.a3);
    return v;
}
void ClearSounds() {
    OV::Test::g_RecordedSoundCommands.clear();
    OV::Test::g_RecordedSfx.clear();
}

using OV::Test::PutU32;
constexpr uint16_t kZeroColour = 0;

void PutS16(std::string& s, size_t at, int16_t v) { std::memcpy(s.data() + at, &v, 2); }

// A room information record: five colours, weather kind, intensity start and bounds.
std::string RoomInfoRecord(uint32_t colour, int16_t kind = 0, int16_t intensity = 0) {
    std::string info(88, '\0');
    for (int i = 0; i < 5; ++i) PutU32(info, 4 * i, colour);
    PutS16(info, kRoomInfoWeatherKind, kind);
    PutS16(info, kRoomInfoIntensity, intensity);
    PutS16(info, kRoomInfoIntensity + 2, intensity);
    PutS16(info, kRoomInfoParticleArea, 1);  // tiles (1, 2)-(5, 6)
    PutS16(info, kRoomInfoParticleArea + 2, 2);
    PutS16(info, kRoomInfoParticleArea + 4, 5);
    PutS16(info, kRoomInfoParticleArea + 6, 6);
    return info;
}

uint32_t FreeUnits() {
    uint32_t units = 0;
    for (GameHeapBlock* b = g_GameHeap.sentinel.upper; b != &g_GameHeap.sentinel; b = b->upper) units += b->size;
    return units;
}

class RoomEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        OV::Test::InstallSfxRecorder();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        ResetRoomEnvironment();
        Render::ClearOrderingTable(table_.data(), table_.size());
        g_CurrentOrderingTable = &table_;
        g_ViewContext.overlayEntry = table_.data() + kOverlayEntry;
        g_ViewContext.viewScale = 4096;
        buffer_.assign(65536, 0);
        cursor_ = buffer_.data();
        space_ = {&cursor_, buffer_.data() + buffer_.size(), &g_ViewContext.frontEntry, false};
        Render::BindPacketSpace(&space_);
    }
    void TearDown() override {
        Render::BindPacketSpace(nullptr);
        ResetAllGameState();
    }

    void Install(const OV::Test::RoomFileSpec& spec) {
        ClearRoomSectionTable();
        file_ = OV::Test::BuildRoomFile(spec);
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file_.data()), file_.size());
        RoomFileHeader header{};
        ASSERT_TRUE(CheckRoomFile(bytes, "ROOM.MPD", &header));
        ASSERT_EQ(ParseRoomSections(0, bytes.subspan(header.pairs[kRoomPairData].offset)), 1);  // and the environment
    }
    void InstallInfo(const std::string& info) {
        OV::Test::RoomFileSpec spec;
        spec.sections[10] = info;
        Install(spec);
    }
    // The packets linked after the background entry (overlay + 2047), first first.
    std::vector<const PacketTag*> BackgroundPackets() const {
        std::vector<const PacketTag*> packets;
        for (uint32_t link = Render::PacketLink(table_[kOverlayEntry + 2047]); link != Render::kEndOfChain;) {
            const PacketTag* p = Render::ResolvePacketIndex(link);
            if (p == nullptr || p < reinterpret_cast<const PacketTag*>(buffer_.data()) ||
                p >= reinterpret_cast<const PacketTag*>(buffer_.data() + buffer_.size()))
                break;  // back in the ordering table
            packets.push_back(p);
            link = Render::PacketLink(*p);
        }
        return packets;
    }

    FrameOrderingTable table_{};
    std::vector<uint8_t> buffer_;
    uint8_t* cursor_ = nullptr;
    Render::PacketSpace space_;
    std::string file_;
};

TEST_F(RoomEnvironmentTest, EqualColoursGiveTheFlatBackgroundAndBlackOnesTheDome) {
    InstallInfo(RoomInfoRecord(0x203040));
    EXPECT_EQ(g_RoomEnvironment.flatBackground, 1);
    DrawRoomBackground();
    auto packets = BackgroundPackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(Render::PacketLength(packets[0][0]), 9u);
    EXPECT_EQ(packets[0][1], 0x2C808080u);
    EXPECT_EQ(packets[0][3] >> 16, 0x38B1u);
    EXPECT_EQ(packets[0][5] >> 16, 17u);
    EXPECT_EQ(packets[0][8], 320u | 240u << 16);

    // The room tint shifts the flat colour: 4 x offset + 128, clamped.
    g_RoomTintParams = {40, -10, -40, 1, 0, 0};
    DrawRoomBackground();
    EXPECT_EQ(BackgroundPackets()[0][1], 0x2C000000u | 255u | 88u << 8 | 0u << 16);

    // Black: the gradient dome, its vertices coloured by the five colours.
    g_RoomTintParams = {};
    std::string info = RoomInfoRecord(0);
    for (int i = 0; i < 5; ++i) PutU32(info, 4 * i, 0xFF000000u + i + 1);  // black colours with a high byte
    InstallInfo(info);
    EXPECT_EQ(g_RoomEnvironment.flatBackground, 0);
    EXPECT_EQ(g_BackdropMesh.vertices[0].colour, 0x30000001u);
    EXPECT_EQ(g_BackdropMesh.vertices[8].colour, 0x30000002u);
    EXPECT_EQ(g_BackdropMesh.vertices[9].colour, 0x30000003u);
    EXPECT_EQ(g_BackdropMesh.vertices[32].colour, 0x30000004u);
    EXPECT_EQ(g_BackdropMesh.vertices[33].colour, 0x30000005u);
    uint32_t last;
    std::memcpy(&last, GetBackgroundGradientColours() + 16, 4);
    EXPECT_EQ(last, 0xFF000005u);
    // This dome has no triangles: it draws nothing (the frame's draw area starts cleared).
    const size_t before = BackgroundPackets().size();
    DrawRoomBackground();
    EXPECT_EQ(BackgroundPackets().size(), before);
    // Five equal black colours: the dome too.
    InstallInfo(RoomInfoRecord(0));
    EXPECT_EQ(g_RoomEnvironment.flatBackground, 0);
}

TEST_F(RoomEnvironmentTest, TheLoopSoundFollowsTheIntensity) {
    InstallInfo(RoomInfoRecord(0, 1, 3));
    ASSERT_EQ(StartRoomWeather(0), 1);
    EXPECT_EQ(g_RoomWeather.kind, 1);
    EXPECT_EQ(g_RoomWeather.loopSound, 21);
    EXPECT_EQ(Played(), std::vector<int32_t>{21});
    struct Case {
        int32_t intensity;
        bool stopped;
        int32_t volume;
    };
    for (const Case c : {Case{5, true, 0}, {6, false, 32}, {15, false, 127}, {0, true, 0}}) {
        ClearSounds();
        SetWeatherIntensity(c.intensity);
        EXPECT_EQ(Stopped().size(), c.stopped ? 1u : 0u) << c.intensity;
        if (!c.stopped) {
            EXPECT_EQ(Volumes(), (std::vector<std::pair<int32_t, int32_t>>{{21, c.volume}}))
                << c.intensity;
        }
    }
    // Ducked: a quarter of the volume.
    SetWeatherIntensity(15);
    ClearSounds();
    SetWeatherSoundDucked(1);
    EXPECT_EQ(Volumes(), (std::vector<std::pair<int32_t, int32_t>>{{21, 31}}));
    // Out of the volume table: refused, the intensity stays.
    OV::Test::LogRecorder log;
    SetWeatherIntensity(16);
    SetWeatherIntensity(-1);
    EXPECT_EQ(g_RoomWeather.intensity, 15);
    EXPECT_EQ(log.Count("field", "weather intensity 16 is not 0-15: refused"), 1u);
    // Kind 1 with the flag set starts no weather: the rain sound stops.
    ClearSounds();
    StartRoomWeather(1);
    EXPECT_EQ(g_RoomWeather.kind, 0);
    EXPECT_EQ(g_RoomWeather.loopSound, 254);
    // Stopped twice: by the low intensity, then as the sound that changes.
    EXPECT_EQ(Stopped(), (std::vector<int32_t>{21, 21}));
    // A suppressed sound stays suppressed.
    SetWeatherLoopSound(-1);
    SetRoomWeather(1);
    EXPECT_EQ(g_RoomWeather.loopSound, -1);
}

TEST_F(RoomEnvironmentTest, WeatherValuesFromTheRoomAreBounded) {
    OV::Test::LogRecorder log;
    // Kind 9, a period index of 4 and an intensity start of 40.
    std::string info = RoomInfoRecord(0, 9, 40);
    PutS16(info, kRoomInfoDirectionPeriod, 4);
    PutS16(info, kRoomInfoDirection, 100);
    PutS16(info, kRoomInfoDirection + 2, 3000);
    InstallInfo(info);
    EXPECT_EQ(log.Count("field", "room weather kind 9 is not 0-4: no weather"), 1u);
    EXPECT_EQ(log.Count("field", "room weather period index 4 at byte 58 is not 0-3: that walk stays"), 1u);
    StartRoomWeather(0);
    EXPECT_EQ(g_RoomWeather.kind, 0);
    SetRoomWeather(2);
    EXPECT_EQ(g_RoomWeather.intensity, 15);  // the start is clamped into the volume table
    for (int i = 0; i < 256; ++i) UpdateRoomWeather();
    EXPECT_EQ(g_RoomWeather.wind.direction, 100);  // its walk never runs
    EXPECT_LE(g_RoomWeather.intensity, 15);
    // The walks stay inside their bounds: the intensity between 6 and 9, the direction
    // between 100 and 300.
    info = RoomInfoRecord(0, 2, 7);
    PutS16(info, kRoomInfoIntensity + 2, 9);
    PutS16(info, kRoomInfoIntensity, 6);
    PutS16(info, kRoomInfoDirection, 100);
    PutS16(info, kRoomInfoDirection + 2, 300);
    InstallInfo(info);
    SetRoomWeather(2);
    bool moved = false;
    for (int i = 0; i < 600; ++i) {
        UpdateRoomWeather();
        EXPECT_GE(g_RoomWeather.intensity, 6);
        EXPECT_LE(g_RoomWeather.intensity, 9);
        EXPECT_GE(g_RoomWeather.wind.direction, 100);
        EXPECT_LE(g_RoomWeather.wind.direction, 300);
        moved = moved || g_RoomWeather.wind.direction != 100;
    }
    EXPECT_TRUE(moved);
    // The wind speed is never set: the wind stays still.
    EXPECT_EQ(g_RoomWeather.wind.x, 0);
    EXPECT_EQ(g_RoomWeather.wind.z, 0);
}

// An event holds the weather it set: opcode 0x78 with 1 stops the room's walks of wind and
// intensity, with 0 lets them run again.
TEST_F(RoomEnvironmentTest, AnEventHoldsTheWeatherStillAndReleasesIt) {
    std::string info = RoomInfoRecord(0, 2, 7);
    PutS16(info, kRoomInfoIntensity, 6);
    PutS16(info, kRoomInfoIntensity + 2, 9);
    PutS16(info, kRoomInfoDirection, 100);
    PutS16(info, kRoomInfoDirection + 2, 300);
    InstallInfo(info);
    SetRoomWeather(2);
    const uint8_t hold[2] = {0x78, 1}, release[2] = {0x78, 0};
    EXPECT_EQ(EventOpEnvironmentFlag(hold, 0, 0x78), kEventContinue);
    const int16_t direction = g_RoomWeather.wind.direction;
    const uint16_t intensity = g_RoomWeather.intensity;
    for (int i = 0; i < 600; ++i) UpdateRoomWeather();
    EXPECT_EQ(g_RoomWeather.wind.direction, direction);
    EXPECT_EQ(g_RoomWeather.intensity, intensity);
    EventOpEnvironmentFlag(release, 0, 0x78);
    bool moved = false;
    for (int i = 0; i < 600 && !moved; ++i) {
        UpdateRoomWeather();
        moved = g_RoomWeather.wind.direction != direction || g_RoomWeather.intensity != intensity;
    }
    EXPECT_TRUE(moved);
}

TEST_F(RoomEnvironmentTest, RainLandsOnTheFloorOnOddParticlesAndSplashes) {
    std::string info = RoomInfoRecord(0, 1, 15);
    OV::Test::RoomFileSpec spec;
    spec.sections[10] = info;
    spec.sections[1] = OV::Test::BuildFlatCollisionGrid(8, 8, 100, 10);  // floor at 640
    spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(64, 0));
    Install(spec);
    SetRoomWeather(1);
    ASSERT_GE(g_RoomWeather.activeCount, 2);
    // The camera looks down +z from 3,000 units before the particles.
    g_ViewContext.viewMatrix = {};
    g_ViewContext.viewMatrix.m[0] = g_ViewContext.viewMatrix.m[4] = g_ViewContext.viewMatrix.m[8] = 4096;
    g_ViewContext.viewMatrix.t[2] = 3000;
    WeatherParticle* p = g_RoomWeather.particles;
    for (int i = 0; i < 2; ++i) p[i] = {192, 620, 192, 0, -1, -1, 0, 0, 0, 8};
    // Paused: nothing falls and the weather's walks wait.
    g_RoomMotionFrozen = 1;
    const uint32_t counter = g_RoomWeather.frameCounter;
    UpdateRoomWeather();
    EXPECT_EQ(p[0].y, 620);
    EXPECT_EQ(p[1].y, 620);
    EXPECT_EQ(g_RoomWeather.frameCounter, counter);
    g_RoomMotionFrozen = 0;
    UpdateRoomWeather();  // 32 down: past the floor
    EXPECT_EQ(p[1].landed, 1);
    EXPECT_EQ(p[1].y, 640);
    EXPECT_EQ(p[0].landed, 0);
    EXPECT_EQ(p[0].y, 652);
    for (int frame = 1; frame < 8; ++frame) {
        UpdateRoomWeather();
        EXPECT_EQ(p[1].phase, frame);  // the splash frames
    }
    UpdateRoomWeather();  // after the eighth frame it falls again from high above
    EXPECT_EQ(p[1].landed, 0);
    EXPECT_LT(p[1].y, -2048);
}

TEST_F(RoomEnvironmentTest, EveryKindDrawsItsActiveParticles) {
    g_ViewContext.viewMatrix = {};
    g_ViewContext.viewMatrix.m[0] = g_ViewContext.viewMatrix.m[4] = g_ViewContext.viewMatrix.m[8] = 4096;
    g_ViewContext.viewMatrix.t[2] = 3000;
    for (const int32_t kind : {1, 2, 3, 4}) {
        InstallInfo(RoomInfoRecord(0, static_cast<int16_t>(kind), 1));  // 1: the fewest active
        SetRoomWeather(kind);
        const int32_t active = g_RoomWeather.activeCount;
        ASSERT_GT(active, 0) << kind;
        EXPECT_LE(active, g_RoomWeather.capacity) << kind;
        Render::ClearOrderingTable(table_.data(), table_.size());
        UpdateRoomWeather();
        int32_t linked = 0;
        for (int32_t e = kOverlayEntry + 1; e < kOverlayEntry + 2047; ++e)
            for (uint32_t link = Render::PacketLink(table_[e]); link != Render::kEndOfChain;) {
                const PacketTag* p = Render::ResolvePacketIndex(link);
                if (p == nullptr || p < reinterpret_cast<const PacketTag*>(buffer_.data()) ||
                    p >= reinterpret_cast<const PacketTag*>(buffer_.data() + buffer_.size()))
                    break;
                EXPECT_EQ(Render::PacketLength(p[0]), 3u);
                ++linked;
                link = Render::PacketLink(*p);
            }
        EXPECT_EQ(linked, active) << kind;
    }
}

TEST_F(RoomEnvironmentTest, ParticleAreasAndCounts) {
    InstallInfo(RoomInfoRecord(0, 4, 2));
    const int16_t* area = reinterpret_cast<const int16_t*>(GetRoomSection(10) + kRoomInfoParticleArea);
    EXPECT_EQ(area[0], 128);
    EXPECT_EQ(area[1], 256);
    EXPECT_EQ(area[2], 512);  // (5 - 1) x 128
    EXPECT_EQ(area[3], 512);  // 6 x 128 - 256
    const uint32_t free = FreeUnits();
    SetRoomWeather(4);
    EXPECT_EQ(g_RoomWeather.capacity, 8);  // 4 x 4 tiles / 2
    EXPECT_EQ(g_RoomWeather.activeCount, 8);
    ASSERT_NE(g_RoomWeather.particles, nullptr);
    for (int i = 0; i < 8; ++i) {
        EXPECT_GE(g_RoomWeather.particles[i].x, 128);
        EXPECT_LT(g_RoomWeather.particles[i].x, 640);
        EXPECT_GE(g_RoomWeather.particles[i].y, 512);
    }
    for (int i = 0; i < 10; ++i) UpdateRoomWeather();  // projects and links them
    SetRoomWeather(0);
    EXPECT_EQ(g_RoomWeather.particles, nullptr);
    EXPECT_EQ(FreeUnits(), free);

    // Without the rectangle the ranges come from the grid; an empty area has no particles.
    std::string info = RoomInfoRecord(0, 1, 8);
    std::memset(info.data() + kRoomInfoParticleArea, 0, 8);
    OV::Test::RoomFileSpec spec;
    spec.sections[10] = info;
    spec.sections[1] = OV::Test::BuildFlatCollisionGrid(2, 3, 0, 0);
    Install(spec);
    area = reinterpret_cast<const int16_t*>(GetRoomSection(10) + kRoomInfoParticleArea);
    EXPECT_EQ(area[2], 2 * 4 * 128);
    EXPECT_EQ(area[3], 3 * 4 * 128);
    PutS16(info, kRoomInfoParticleArea + 4, 0);  // x1 = 0 and z1 = 6: an area 0 wide
    PutS16(info, kRoomInfoParticleArea + 6, 6);
    InstallInfo(info);
    SetRoomWeather(1);
    EXPECT_EQ(g_RoomWeather.capacity, 0);
    EXPECT_EQ(g_RoomWeather.particles, nullptr);
    for (int i = 0; i < 4; ++i) UpdateRoomWeather();
    SetRoomWeather(4);
    EXPECT_EQ(g_RoomWeather.capacity, 0);
}

TEST_F(RoomEnvironmentTest, APictureLoadsIntoVramAndItsPaletteSlot) {
    // Section 15: slot count, then {sector, bytes} of the image at 64 and of the tile map at 132.
    std::string header(140, '\0');
    PutS16(header, 0, 2);
    const std::string tim = [] {
        std::string t;
        OV::Test::AppendU32(t, 0x10);
        OV::Test::AppendU32(t, 0x8 | 2);  // with a CLUT
        OV::Test::AppendU32(t, 12 + 256 * 2);
        const int16_t clut[4] = {0, 480, 256, 1};
        t.append(reinterpret_cast<const char*>(clut), 8);
        for (int i = 0; i < 256; ++i) t.append(i == 0 ? "\x34\x12" : "\0\0", 2);
        t += OV::Test::BuildTim(5, 0, 4, 2, 0x700).substr(8);
        return t;
    }();
    PutU32(header, 64, 40);
    PutU32(header, 68, static_cast<uint32_t>(tim.size()));
    PutU32(header, 132, 50);
    PutU32(header, 136, 12 + 24);
    OV::Test::RoomFileSpec spec;
    spec.sections[15] = header;
    Install(spec);
    const uint32_t free = FreeUnits();

    const int32_t owner = 25;  // slots from 25; bit 4: the upper half of VRAM
    ASSERT_EQ(LoadBackgroundPicture(owner), 1);
    ASSERT_NE(g_RoomEnvironment.pictureSlots[0], nullptr);
    EXPECT_EQ(g_RoomEnvironment.pictureSlots[0]->request.startSector, 40u);
    EXPECT_EQ(LoadBackgroundPicture(owner), 0);  // one at a time
    // The loads finish: the image first.
    std::memcpy(g_RoomEnvironment.pictureImage, tim.data(), tim.size());
    g_RoomEnvironment.pictureSlots[0]->state = kFileLoadDone;
    EXPECT_EQ(FinishBackgroundPictureLoad(), 0);
    const uint16_t* vram = Render::GetSoftwareGpu().Vram();
    const int32_t x = ((owner << 6) & 0x3FF) | 5;
    EXPECT_EQ(vram[256 * 1024 + x], 0x700);
    EXPECT_EQ(vram[257 * 1024 + x + 3], 0x707);
    // The 256-colour CLUT goes to the picture's palette row, below the room palettes.
    const uint16_t* paletteRow = vram + (kPaletteVramY + 14) * 1024 + kPaletteVramX;
    EXPECT_EQ(paletteRow[0], 0x1234);
    EXPECT_EQ(FinishBackgroundPictureLoad(), 0);  // the tile map is not in yet
    g_RoomEnvironment.pictureSlots[1]->state = kFileLoadDone;
    EXPECT_EQ(FinishBackgroundPictureLoad(), 1);
    EXPECT_EQ(g_RoomEnvironment.pictureImage, nullptr);
    EXPECT_EQ(ReleaseBackgroundPicture(), 1);
    EXPECT_EQ(ReleaseBackgroundPicture(), 0);
    EXPECT_EQ(FreeUnits(), free);

    // An image with a 16-colour CLUT leaves the palette slot alone.
    std::string small = tim;
    PutU32(small, 8, 12 + 16 * 2);
    small.erase(20 + 32, 2 * 240);
    PutS16(small, 16, 16);
    PutU32(header, 68, static_cast<uint32_t>(small.size()));
    spec.sections[15] = header;
    Install(spec);
    Render::UploadVramRect({int16_t(kPaletteVramX), int16_t(kPaletteVramY + 14), 1, 1}, &kZeroColour);
    AgeVramSlotReleases();  // the released pages come back two frames later
    AgeVramSlotReleases();
    ASSERT_EQ(LoadBackgroundPicture(owner), 1);
    std::memcpy(g_RoomEnvironment.pictureImage, small.data(), small.size());
    g_RoomEnvironment.pictureSlots[0]->state = kFileLoadDone;
    FinishBackgroundPictureLoad();
    EXPECT_EQ(paletteRow[0], 0);
    ReleaseBackgroundPicture();

    // Sizes that would wrap when rounded up to whole sectors are refused before rounding.
    OV::Test::LogRecorder log;
    PutU32(header, 68, 0xFFFFFFF0u);
    spec.sections[15] = header;
    Install(spec);
    EXPECT_EQ(LoadBackgroundPicture(owner), 0);
    EXPECT_EQ(log.Count("field", "background picture of 4294967280 and 36 bytes refused"), 1u);
    EXPECT_EQ(g_RoomEnvironment.pictureSlots[0], nullptr);
    EXPECT_EQ(FreeUnits(), free);
}

TEST_F(RoomEnvironmentTest, TileMapsDrawOnlyInsideTheirBytes) {
    // Two columns, one row: tile 0 textured, tile 1 empty.
    std::string map;
    OV::Test::AppendU32(map, 2);
    OV::Test::AppendU32(map, 1);
    OV::Test::AppendU32(map, 0);
    std::string tile(24, '\0');
    tile[0] = 8;
    tile[2] = 16;
    PutS16(tile, 4, 32);
    PutS16(tile, 6, 32);
    tile[15] = 1;
    map += tile + std::string(24, '\0');
    const auto* bytes = reinterpret_cast<const uint8_t*>(map.data());
    DrawBackgroundPicture(bytes, static_cast<uint32_t>(map.size()), 0, 0, 0x19);
    auto packets = BackgroundPackets();
    // The black rectangle first, then the tiles of columns 16..25 that lie on screen
    // (x from -512 by 32: columns 14 to 28), every other one textured.
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets[0][1], 0x60000000u);
    ASSERT_GT(packets.size(), 2u);
    const PacketTag* quad = packets[1];
    EXPECT_EQ(Render::PacketLength(quad[0]), 12u);
    EXPECT_EQ(quad[1] >> 24, 0x3Cu);
    EXPECT_EQ(quad[3] >> 16, 0x3BB0u);
    EXPECT_EQ(quad[6] >> 16, 0x19u | 128u);
    EXPECT_EQ(quad[3] & 0xFFFF, 8u | 16u << 8);
    EXPECT_EQ(quad[12] & 0xFFFF, 40u | 48u << 8);
    const size_t drawn = packets.size();

    // One record short of the two the map counts: nothing at all.
    OV::Test::LogRecorder log;
    Render::ClearOrderingTable(table_.data(), table_.size());
    DrawBackgroundPicture(bytes, static_cast<uint32_t>(map.size()) - 1, 0, 0, 0x19);
    EXPECT_TRUE(BackgroundPackets().empty());
    EXPECT_EQ(log.Count("field", "background tile map of 2 x 1 runs past its 59 bytes"), 1u);
    // More than 31 columns: not drawn.
    std::string wide = map;
    PutU32(wide, 0, 32);
    DrawBackgroundPicture(reinterpret_cast<const uint8_t*>(wide.data()), 100000, 0, 0, 0x19);
    EXPECT_TRUE(BackgroundPackets().empty());
    // Scrolled by one screen width of tiles, the same number of tiles is drawn.
    DrawBackgroundPicture(bytes, static_cast<uint32_t>(map.size()), 320, 0, 0x19);
    EXPECT_EQ(BackgroundPackets().size(), drawn);
}

TEST_F(RoomEnvironmentTest, TheCacheKeepsEightActorsASlot) {
    g_RoomCache.current = 2;
    RoomCacheEntry& slot = g_RoomCache.slots[2];
    for (int32_t placement = 0; placement < 8; ++placement) {
        RoomCacheActor* entry = GetRoomCacheActorState(placement);
        ASSERT_EQ(entry, &slot.actors[placement]);
        entry->spawnSlot = static_cast<uint8_t>(placement + 1);
    }
    EXPECT_EQ(FindRoomCacheActorState(5), &slot.actors[5]);
    EXPECT_EQ(GetRoomCacheActorState(5), &slot.actors[5]);
    // A ninth placement takes the entry at the next index, which wrapped to 0.
    EXPECT_EQ(FindRoomCacheActorState(8), nullptr);
    EXPECT_EQ(GetRoomCacheActorState(8), &slot.actors[0]);
    EXPECT_EQ(slot.nextSlot, 1u);
    // A next index or slot in use from a save is kept inside the cache.
    slot.nextSlot = 1000;
    EXPECT_EQ(GetRoomCacheActorState(20), &slot.actors[1000 % 8]);
    g_RoomCache.current = 6;
    EXPECT_EQ(FindRoomCacheActorState(5), &slot.actors[5]);

    // The map screen empties the entries of one room in every slot that holds it.
    slot.zone = 3;
    slot.map = 7;
    g_RoomCache.slots[0].zone = 3;
    g_RoomCache.slots[0].map = 8;
    g_RoomCache.slots[0].actors[0].spawnSlot = 1;
    SetRoomEnvironmentPair(3, 7);
    EXPECT_EQ(slot.actors[5].spawnSlot, 0);
    EXPECT_EQ(g_RoomCache.slots[0].actors[0].spawnSlot, 1);
    EXPECT_EQ(slot.zone, 3);
}

TEST_F(RoomEnvironmentTest, ReleasedActorsLeaveTheirStateInTheCache) {
    static ActorStats stats{};
    static Actor actor{};
    static ActorModel model{};
    stats.hp = 0;
    stats.maximumHp = 90;
    stats.strength.current = 12;
    stats.bodyParts[5].hp = 33;
    stats.statuses = 0x40;
    actor.stats = &stats;
    actor.placementIndex = 4;
    model.tilePosition = 7 | 1u << 8 | 9u << 16 | 3u << 24;
    g_ActorTable[0] = &actor;
    g_ActorModelTable[0] = &model;
    model.state = 1;  // state word bit 24: kept with 1 HP
    DetachActorFromAiGroups(0, 5);
    const RoomCacheActor* entry = FindRoomCacheActorState(4);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->hidden, 5);
    EXPECT_EQ(entry->hp, 1);
    EXPECT_EQ(entry->maximumHp, 90);
    EXPECT_EQ(entry->strength, 12);
    EXPECT_EQ(entry->limbHp[5], 33);
    EXPECT_EQ(entry->statuses, 0x40);
    EXPECT_EQ(entry->tileX, 7);
    EXPECT_EQ(entry->tileZ, 9);
    // Actors not placed from the room's table, and empty slots, leave nothing.
    actor.placementIndex = 128;
    g_RoomCache = {};
    DetachActorFromAiGroups(0, 5);
    DetachActorFromAiGroups(3, 5);
    DetachActorFromAiGroups(40, 5);
    EXPECT_EQ(g_RoomCache.slots[0].nextSlot, 0u);
}

}  // namespace
}  // namespace OV::Game
