/*
 * Builds zone and room files in memory, runs them through the checks and the set-up code, and
 * compares the resulting tables, VRAM words and log messages. Most room tests go through Load,
 * which checks a file, finds the data block by its header and parses it into the global section
 * table; the sections are then read back by number. The table and the game heap are shared state,
 * so a test that loads twice clears the table in between. Refusals are tested by damaging a good
 * file and by a log capture that must exist before the call it observes.
 */
#include "game/base/RoomData.h"

#include "content/ContentStore.h"
#include "game/base/GameHeap.h"
#include "game/field/MapProgress.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomCache.h"
#include "game/field/RoomExits.h"
#include "game/field/TimImage.h"
#include "game/session/GameServices.h"
#include "game/session/RoomEntry.h"
#include "game/field/RoomServices.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace OV::Game {
namespace {

// A view without ownership: the string has to outlive it. A temporary passed straight into a call
// is fine, since it lives until the full expression ends.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string Filled(size_t n, char c) { return std::string(n, c); }

class RoomDataTest : public ::testing::Test {
protected:
    // The heap is set up again for each test because parsed sections and zone tables are allocated
    // from it, and one test shrinks it to 2000 bytes.
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    }

    // Checks the file, then parses its room-data block.
    int32_t Load(const std::string& file) {
        RoomFileHeader header{};
        const FileCheck check = CheckRoomFile(Bytes(file), "ROOM.MPD", &header);
        EXPECT_TRUE(check) << check.error;
        // EXPECT_TRUE records a failure and carries on, so this return is what keeps the parser
        // away from a header that was not accepted.
        if (!check) return -1;
        return ParseRoomSections(0, Bytes(file).subspan(header.pairs[kRoomPairData].offset));
    }
};

TEST_F(RoomDataTest, SectionsSitAtTheirOffsetsAndTheParseFixesTheirHeaders) {
    OV::Test::RoomFileSpec spec;
    // The length is passed because the text contains zero bytes; without it the string would end
    // after the first one.
    spec.sections[1] = std::string("\x05\x00\x03\x00\x00\x00\x00\x00", 8);  // 5 x 3 grid
    spec.sections[7] = Filled(12, '\7');
    std::string s13(24, '\0');
    // The parse turns this length into two offsets behind a 20-byte header: start 20 and end 20 +
    // 100 = 120.
    OV::Test::PutU32(s13, 4, 103);  // rounded down to 100
    OV::Test::PutU32(s13, 8, 1);
    spec.sections[13] = s13;
    for (int i = 20; i <= 22; ++i) spec.sections[i] = Filled(4 * (i - 19), static_cast<char>(i));
    const std::string file = OV::Test::BuildRoomFile(spec);

    ASSERT_EQ(Load(file), 1);
    // Section 0 is empty, so section 1 begins the heap block, and its address serves for the check
    // at the end.
    uint8_t* const copy = GetRoomSection(1);
    EXPECT_EQ(g_RoomSections.loaded, 1);
    EXPECT_EQ(GetRoomSection(0), nullptr);
    // Sections lie back to back without padding: the distances are the lengths 8, 12 and 24, and
    // the empty ones between take no room.
    EXPECT_EQ(GetRoomSection(7) - GetRoomSection(1), 8);
    EXPECT_EQ(GetRoomSection(13) - GetRoomSection(7), 12);
    EXPECT_EQ(GetRoomSection(20) - GetRoomSection(13), 24);
    for (int i = 20; i <= 22; ++i) {
        ASSERT_NE(GetRoomSection(i), nullptr);
        EXPECT_EQ(GetRoomSectionLength(i), 4u * (i - 19));
        EXPECT_EQ(GetRoomSection(i)[0], i);
    }
    int16_t area;
    // Bytes 6 and 7 were zero in the file. The parse stores the grid's area there, 5 * 3 = 15.
    std::memcpy(&area, GetRoomSection(1) + 6, 2);
    EXPECT_EQ(area, 15);
    uint32_t start, end;
    std::memcpy(&start, GetRoomSection(13) + 12, 4);
    std::memcpy(&end, GetRoomSection(13) + 16, 4);
    EXPECT_EQ(start, 20u);
    EXPECT_EQ(end, 120u);
    // Without a section 23 the bounds start at 0, 0 and end at the size passed in.
    EXPECT_EQ((ReadRoomCameraBounds(5, 3)), (std::array<int16_t, 4>{0, 0, 5, 3}));
    EXPECT_EQ(RoomHasNoObjects(), 1);

    ClearRoomSectionTable();
    EXPECT_EQ(g_RoomSections.loaded, 0);
    // The heap hands out the lowest free place, so getting the old address back proves the block
    // was released.
    EXPECT_EQ(GameHeapAllocBottom(64), copy);  // the sections' block went back to the heap
}

// The map scene at set-up: mapped rooms shown, the room itself always, and the room
// variant marked (a remembered one first, once).
TEST_F(RoomDataTest, TheMapSceneShowsMappedRoomsAndMarksTheRoomVariant) {
    // Entry 5 of the room list is zone 2, room 3, which ties that room to bit 5 of the progress
    // bitmap.
    g_RoomList[5] = {2, 3};
    g_MapProgressBitmap[0] = 1u << 5;
    // Zone in the low half, room plus one in the high half: pair(2, 3) is 0x00040002.
    const auto pair = [](uint32_t zone, uint32_t room) { return zone | (room + 1) << 16; };
    OV::Test::MapSceneRoomSpec here{.shown = pair(9, 9), .vertices = {{0, 0, 0}}};
    OV::Test::MapSceneRoomSpec mapped{.shown = pair(2, 3), .vertices = {{0, 0, 0}}};
    OV::Test::MapSceneRoomSpec unmapped{.shown = pair(9, 9), .vertices = {{0, 0, 0}}};
    const std::vector<uint8_t> rooms = OV::Test::BuildMapSceneSection({here, mapped, unmapped});
    OV::Test::RoomFileSpec spec;
    spec.sections[14].assign(rooms.begin(), rooms.end());
    ASSERT_EQ(Load(OV::Test::BuildRoomFile(spec)), 1);
    ASSERT_NE(GetRoomSection(14), nullptr);
    // After a 4-byte count come 12-byte room records whose first word is read here; 40 bytes hold
    // the count and all three records.
    const auto shown = [](int room) { return OV::Test::GetU32(std::string(reinterpret_cast<char*>(GetRoomSection(14)), 40), 4 + 12 * room); };
    EXPECT_EQ(shown(0), 1u) << "the room itself";
    EXPECT_EQ(shown(1), 1u << 5) << "a mapped room: its progress bit";
    EXPECT_EQ(shown(2), 0u) << "not in the room list";

    // One room whose markers are the entry variants: marker n names variant n.
    OV::Test::MapSceneRoomSpec variants{.vertices = {{0, 0, 0}}};
    variants.lists[4] = {0x0000, 0x0100, 0x0200};
    const std::vector<uint8_t> one = OV::Test::BuildMapSceneSection({variants});
    spec.sections[14].assign(one.begin(), one.end());
    const std::string file = OV::Test::BuildRoomFile(spec);
    const auto marked = [] {
        // Skips 4 + 12 + 4 + 8 + 16 + 4 = 48 bytes. The sum holds for one room with one vertex and
        // four empty lists before the markers, so a change to the spec above needs a new offset.
        const uint8_t* markers = GetRoomSection(14) + 4 + 12 + 4 + 8 + 4 * 4 + 4;
        std::vector<int> out;
        // Markers take four bytes each, and bit 0x10 of the third byte is the mark.
        for (int i = 0; i < 3; ++i) out.push_back((markers[4 * i + 2] & 0x10) != 0);
        return out;
    };
    // The marks were made in the heap copy and not in the file string, so the same file can be
    // loaded again unmarked.
    ClearRoomSectionTable();
    g_CurrentRoomVariant = 2;  // chosen by the entry
    ASSERT_EQ(Load(file), 1);
    EXPECT_EQ(marked(), (std::vector<int>{0, 0, 1}));
    ClearRoomSectionTable();
    // Stored plus one so that 0 can mean nothing remembered: 2 stands for variant 1. It wins over
    // the current variant, which is still 2 here and is overwritten with 1.
    g_RememberedRoomVariant = 2;  // variant 1, remembered on the way out
    ASSERT_EQ(Load(file), 1);
    EXPECT_EQ(marked(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(g_CurrentRoomVariant, 1);
    EXPECT_EQ(g_RememberedRoomVariant, 0) << "forgotten once used";
}

TEST_F(RoomDataTest, AllLengthsZeroLeavesTheTableAlone) {
    const std::string file = OV::Test::BuildRoomFile({});
    // 0 is a valid result, unlike the -1 of a refused file: the file passes the check and has
    // nothing to parse.
    EXPECT_EQ(Load(file), 0);
    EXPECT_EQ(g_RoomSections.loaded, 0);
}

TEST_F(RoomDataTest, ShortSectionsAreDroppedAndRoomInfoReadsZero) {
    OV::Test::RoomFileSpec spec;
    std::string info(88, '\0');
    info[48] = 3;
    info[50] = 9;
    // Words are little-endian, so 0x34, 0x12 reads as 0x1234. The pair at 82 and 84 is joined with
    // its first word on top: 2 and 5 give 0x00020005.
    info[80] = 0x34, info[81] = 0x12;
    info[82] = 0x02, info[84] = 0x05;
    info[86] = 6;
    spec.sections[10] = info;
    // The bounds are four 16-bit values, 8 bytes. At 7 the whole section is dropped rather than
    // read in part, so the bounds below fall back to 0, 0, 7, 8.
    spec.sections[23] = std::string("\x01\x00\x02\x00\x03\x00\x04", 7);  // one byte short
    spec.sections[6] = Filled(20, 'x');                                  // two whole entries
    {
        OV::Test::LogCapture log;
        ASSERT_EQ(Load(OV::Test::BuildRoomFile(spec)), 1);
        EXPECT_TRUE(log.Has(Core::LogLevel::Error, "room section 23 of 7 bytes is shorter than 8: dropped"));
    }
    EXPECT_EQ(GetRoomContainerAccess(), 3);
    EXPECT_EQ(GetRoomInfoByte50(), 9);
    EXPECT_EQ(GetRoomAreaCode(), 0x1234);
    EXPECT_EQ(GetRoomInfoPair(), 0x00020005);
    EXPECT_EQ(GetRoomEnvironmentLevel(), 6);
    EXPECT_EQ((ReadRoomCameraBounds(7, 8)), (std::array<int16_t, 4>{0, 0, 7, 8}));
    EXPECT_NE(GetRoomSection6Entry(1), nullptr);
    EXPECT_EQ(GetRoomSection6Entry(2), nullptr);
    // A negative index is refused as well as one past the last whole entry.
    EXPECT_EQ(GetRoomSection6Entry(-1), nullptr);

    ClearRoomSectionTable();
    // One byte short of 88. Byte 48 would still lie inside, yet its reader gives 0 too, so the
    // section counts as a whole or not at all.
    spec.sections[10] = info.substr(0, 87);
    ASSERT_EQ(Load(OV::Test::BuildRoomFile(spec)), 1);
    EXPECT_EQ(GetRoomContainerAccess(), 0);
    EXPECT_EQ(GetRoomAreaCode(), 0);
    EXPECT_EQ(GetRoomEnvironmentLevel(), 0);
}

TEST_F(RoomDataTest, HostileZoneFilesAreRefusedWithTheFieldNamed) {
    const std::string good = OV::Test::BuildZoneFile({.rooms = {{10, 2048}, {11, 4096}}, .actorCount = 1,
                                                  .images = {Filled(16, 't')}, .musicId = 7});
    ZoneFileView view{};
    ASSERT_TRUE(CheckZoneFile(Bytes(good), "ZONE001.ZND", &view));
    EXPECT_EQ(view.roomCount, 2u);
    EXPECT_EQ(view.actorCount, 1u);
    EXPECT_EQ(view.imageCount, 1u);
    EXPECT_EQ(view.header.musicId, 7u);

    // Offsets are taken from the good file, so the damage lands on the intended words even if the
    // builder's layout moves.
    const uint32_t actors = view.header.actorTablesOffset, images = view.header.imageBlockOffset;
    // One actor needs an 8-byte entry and a 1124-byte definition, 1132 together. 0x39E4DD of them
    // take 4,294,967,612 bytes, which in 32 bits wraps to 316 and would seem to fit, so the size
    // has to be computed wider. The room length 0xFFFFFFF8 is a multiple of 8 and so reaches the
    // bounds test, while 12 is a room and a half.
    const struct {
        const char* name;
        std::function<void(std::string&)> spoil;
        const char* error;
    } cases[] = {
        {"short header", [](std::string& f) { f.resize(27); }, "header"},
        {"room table past the end", [](std::string& f) { OV::Test::PutU32(f, 4, 0xFFFFFFF8); }, "room table"},
        {"part of a room", [](std::string& f) { OV::Test::PutU32(f, 4, 12); }, "not a whole number of rooms"},
        {"actor count past the end", [&](std::string& f) { OV::Test::PutU32(f, actors, 2); }, "actor tables"},
        {"actor count that wraps in 32 bits", [&](std::string& f) { OV::Test::PutU32(f, actors, 0x39E4DD); },
         "actor tables"},
        {"image block past the end", [](std::string& f) { OV::Test::PutU32(f, 16, 0xFFFFFFF0); }, "image block"},
        {"image word 0 not positive", [&](std::string& f) { OV::Test::PutU32(f, images, 0); }, "not positive"},
        {"image count past the images", [&](std::string& f) { OV::Test::PutU32(f, images + 16, 2); },
         "length of image 1"},
        {"image length past the end", [&](std::string& f) { OV::Test::PutU32(f, images + 20, 0xFFFFFFFC); },
         "image 0"},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps one damage from hiding another, and the error text shows
        // which check refused the file.
        std::string file = good;
        c.spoil(file);
        const FileCheck check = CheckZoneFile(Bytes(file), "ZONE001.ZND", nullptr);
        EXPECT_FALSE(check) << c.name;
        EXPECT_NE(check.error.find("ZONE001.ZND: "), std::string::npos) << c.name;
        EXPECT_NE(check.error.find(c.error), std::string::npos) << c.name << ": " << check.error;
    }
}

TEST_F(RoomDataTest, HostileRoomFilesAreRefusedWithTheFieldNamed) {
    OV::Test::RoomFileSpec spec;
    spec.sections[2] = Filled(16, 'w');
    spec.placements.resize(1);
    spec.container = Filled(544, 'c');
    const std::string good = OV::Test::BuildRoomFile(spec);
    ASSERT_TRUE(CheckRoomFile(Bytes(good), "ROOM.MPD", nullptr));
    // Several cases miss by one byte: 47 of 48 header bytes, 95 of the 96 that 24 section lengths
    // need, 543 of the container's 544. The last states a length of 1, so the space must be
    // measured against the bytes copied, not the stated length. Offset 0xFFFFFFFF plus length 2
    // wraps to 1 in 32 bits and must still be refused.
    const struct {
        const char* name;
        std::function<void(std::string&)> spoil;
        const char* error;
    } cases[] = {
        {"short header", [](std::string& f) { f.resize(47); }, "header"},
        {"trigger program past the end", [](std::string& f) { OV::Test::PutU32(f, 12, 0xFFFFFFFF); },
         "trigger program"},
        {"third table offset wraps", [](std::string& f) { OV::Test::PutU32(f, 24, 0xFFFFFFFF), OV::Test::PutU32(f, 28, 2); },
         "third event table"},
        {"length table past the end", [](std::string& f) { OV::Test::PutU32(f, 0, static_cast<uint32_t>(f.size()) - 95); },
         "section lengths"},
        {"lengths sum past the end", [](std::string& f) { OV::Test::PutU32(f, 48 + 8, 0xFFFFFFF0); }, "sections"},
        {"container shorter than its copy",
         [](std::string& f) { OV::Test::PutU32(f, 40, static_cast<uint32_t>(f.size()) - 543), OV::Test::PutU32(f, 44, 1); },
         "container contents"},
    };
    for (const auto& c : cases) {
        std::string file = good;
        c.spoil(file);
        const FileCheck check = CheckRoomFile(Bytes(file), "ROOM.MPD", nullptr);
        EXPECT_FALSE(check) << c.name;
        EXPECT_NE(check.error.find(c.error), std::string::npos) << c.name << ": " << check.error;
    }
}

// A mesh of three groups (flags byte at +1 of each 64-byte record) and camera zones.
TEST_F(RoomDataTest, CameraZonesHideTheirGroupsAndStopAtARecordPastTheSection) {
    OV::Test::RoomFileSpec spec;
    std::string mesh(4 + 3 * 64, '\0');
    OV::Test::PutU32(mesh, 0, 3);
    mesh[4 + 1] = 0x10;  // hidden before: the walk clears it
    spec.sections[0] = mesh;
    // Packs the position into the 16-bit key a record starts with: key(3, 4, 0, 4, 0) is 3 + 128 +
    // 8192 = 0x2083. x and z have five bits each, the octant three.
    const auto key = [](int x, int z, int layer, int octant, int far) {
        return static_cast<uint16_t>(x | z << 5 | layer << 10 | octant << 11 | far << 14);
    };
    std::string zones;
    auto record = [&](uint16_t k, std::string groups) {
        const size_t at = zones.size();
        // Records are padded to a multiple of four: 4 + 1 and 4 + 2 bytes both become 8. The
        // broken record below therefore begins at byte 16 of a 20-byte section, the numbers the
        // log message names.
        zones.resize(at + ((4 + groups.size() + 3) & ~size_t{3}), '\0');
        std::memcpy(zones.data() + at, &k, 2);
        const uint16_t n = static_cast<uint16_t>(groups.size());
        std::memcpy(zones.data() + at + 2, &n, 2);
        std::memcpy(zones.data() + at + 4, groups.data(), groups.size());
    };
    // Yaw 0: octant ((0 + 2304) >> 9) & 7 = 4.
    record(key(3, 4, 0, 4, 0), std::string("\x01", 1));
    record(key(5, 6, 1, 4, 1), std::string("\x02\x09", 2));  // group 9 does not exist
    spec.sections[16] = zones + std::string("\x00\x00\x40\x00", 4);  // claims 64 groups
    ASSERT_EQ(Load(OV::Test::BuildRoomFile(spec)), 1);
    const uint8_t* groups = GetRoomSection(0) + 4;

    // The walk clears the hidden bit of the mesh's groups and then sets it for the groups the
    // matching record lists. Group 0, hidden beforehand, becomes visible and group 1 is hidden.
    EXPECT_EQ(ApplyCameraZone(3, 4, 0, 0, 0), 1);
    EXPECT_EQ(groups[1] & 0x10, 0);
    EXPECT_EQ(groups[64 + 1] & 0x10, 0x10);
    // Group 1 comes back because this record does not list it. The nonexistent group 9 is passed
    // over, and group 2 is still hidden.
    EXPECT_EQ(ApplyCameraZone(5, 6, 1, 1, 0), 1);
    EXPECT_EQ(groups[64 + 1] & 0x10, 0);
    EXPECT_EQ(groups[128 + 1] & 0x10, 0x10);
    // (1024 + 2304) >> 9 is 6, and the records ask for octant 4.
    EXPECT_EQ(ApplyCameraZone(3, 4, 0, 0, 1024), 0);  // another octant
    OV::Test::LogCapture log;
    EXPECT_EQ(ApplyCameraZone(1, 1, 0, 0, 0), 0);
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "camera zone at byte 16 runs past its section of 20 bytes"));
    // The bits are cleared even when no record matches, so group 2 is visible again after the
    // failed search.
    EXPECT_EQ(groups[128 + 1] & 0x10, 0);
}

TEST_F(RoomDataTest, TheFifthRoomEvictsTheLeastRecentAndARevisitRestoresPlacementStates) {
    std::array<ActorPlacement, 9> placements{};
    auto ages = [] {
        std::array<int, 4> a;
        // Recency runs from 1 for the slot used longest ago to 4 for the latest.
        for (int i = 0; i < 4; ++i) a[i] = g_RoomCache.slots[i].recency;
        return a;
    };
    for (int room = 0; room < 4; ++room) {
        SelectRoomCacheSlot(3, room, placements.data(), 9);
        // The entry holds the placement's number plus one, which ties this actor's state to
        // placement 1.
        g_RoomCache.slots[g_RoomCache.current].actors[5].spawnSlot = 1 + 1;  // an entry for placement 1
        placements[1].bytes[2] = static_cast<uint8_t>(10 + room);
        placements[8].bytes[2] = 99;  // past the eight the cache holds
        StoreRoomCachePlacementStates(placements.data(), 9);
    }
    EXPECT_EQ(ages(), (std::array<int, 4>{1, 2, 3, 4}));
    // The slot with recency 1 is reused: slot 0 becomes 4 and the other three drop by one. Its old
    // actor entries must be cleared too, or room 9 would inherit the state of room 0.
    SelectRoomCacheSlot(3, 9, placements.data(), 9);  // room 0 leaves the cache
    EXPECT_EQ(g_RoomCache.current, 0);
    EXPECT_EQ(ages(), (std::array<int, 4>{4, 1, 2, 3}));
    EXPECT_EQ(g_RoomCache.slots[0].map, 9);
    EXPECT_EQ(g_RoomCache.slots[0].actors[5].hidden, 0);

    // Zeroed as if the room had been read anew, so the 12 found below can come from the cache
    // alone.
    placements = {};
    SelectRoomCacheSlot(3, 2, placements.data(), 9);
    EXPECT_EQ(g_RoomCache.current, 2);
    EXPECT_EQ(placements[1].bytes[2], 12);
    EXPECT_EQ(placements[8].bytes[2], 0);  // no entry keeps it
    EXPECT_EQ(g_RoomCache.slots[2].actors[5].hidden, 12);
    // Slot 2 moves from 2 to 4. Slots that were more recent drop by one, 4 to 3 and 3 to 2, and
    // slot 1 remains the oldest.
    EXPECT_EQ(ages(), (std::array<int, 4>{3, 1, 4, 2}));
    // The zone is part of the key: the same room number in zone 4 is no hit and takes the oldest
    // slot, 1.
    SelectRoomCacheSlot(4, 2, placements.data(), 9);  // another zone's room 2
    EXPECT_EQ(g_RoomCache.current, 1);
}

TEST_F(RoomDataTest, ZoneImagesMoveLeftAndDownAndTheirPaletteRowsFillRoomPalettes) {
    std::string broken = OV::Test::BuildTim(0, 0, 4, 4);
    OV::Test::PutU32(broken, 8, 0x1000);  // block length past the image
    // Ordinary images move 320 columns left and 256 rows down: (400, 0) goes to (80, 256). The one
    // at x 300 begins at -20, so its first 20 columns are cut and column 0 shows 0x300 + 20.
    const std::string file = OV::Test::BuildZoneFile(
        {.images = {OV::Test::BuildTim(400, 0, 2, 1, 0x100), OV::Test::BuildTim(800, 223, 3, 5, 0x200),
                    OV::Test::BuildTim(1020, 225, 8, 1), OV::Test::BuildTim(300, 5, 40, 1, 0x300), broken}});
    ZoneFileView zone{};
    ASSERT_TRUE(CheckZoneFile(Bytes(file), "ZONE002.ZND", &zone));
    // This fixture does not reset the render state, so the words to be compared are zeroed here in
    // case an earlier test wrote them.
    Render::GetSoftwareGpu().Vram()[256 * 1024 + 80] = 0;
    Render::GetSoftwareGpu().Vram()[261 * 1024 + 1023] = 0;
    OV::Test::LogCapture log;
    LoadZoneImages(Bytes(file), zone, "ZONE002.ZND");

    const uint16_t* vram = Render::GetSoftwareGpu().Vram();
    EXPECT_EQ(vram[256 * 1024 + 80], 0x100);
    EXPECT_EQ(vram[256 * 1024 + 81], 0x101);
    EXPECT_EQ(vram[261 * 1024 + 0], 0x300 + 20);  // columns left of VRAM are dropped
    EXPECT_EQ(vram[261 * 1024 + 19], 0x300 + 39);
    EXPECT_EQ(vram[261 * 1024 + 1023], 0);  // nor wrapped round to the right edge
    EXPECT_NE(vram[223 * 1024 + 800], 0x200);  // x 800 is never uploaded
    // Rows 224-227 of the image at 800 (its rows 1-4) are palettes 0-3 from colour 32.
    for (int p = 0; p < 4; ++p) {
        // Column 800 is colour 32, as palettes begin at column 768. The image is three wide, so
        // its row r starts with 0x200 + 3 * r; row 0 lies at 223, above the palette rows, and is
        // skipped.
        EXPECT_EQ(g_RoomPalettes[p][32], 0x200 + 3 * (p + 1)) << p;
        EXPECT_EQ(g_RoomPalettes[p][34], 0x200 + 3 * (p + 1) + 2) << p;
        EXPECT_EQ(g_RoomPalettes[p][35], 0) << p;
    }
    // The row is refused whole, so even the four colours that would fit stay 0.
    EXPECT_EQ(g_RoomPalettes[1][252], 0);  // 252 + 8 colours run past the palette
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "palette row of 8 colours from 252 does not fit room palette 1"));
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "ZONE002.ZND: TIM image block at byte 8 runs past the 52 bytes")) << log.All();
}

TEST_F(RoomDataTest, RoomPalettesGoToSlotsZeroToTwoAndTheCratePaletteToItsSlot) {
    for (int p = 0; p < 4; ++p) g_RoomPalettes[p].fill(static_cast<uint16_t>(0x100 + p));
    // Zeroed first so that 0x103 can only come from the upload. Colour 0 is checked as well as 255
    // to show that the full 256 colours are copied.
    g_WorkingPalette[kCratePaletteSlot].fill(0);
    UploadRoomPalettes();
    for (int p = 0; p < 3; ++p) EXPECT_EQ(g_WorkingPalette[p][7], 0x100 + p) << p;
    EXPECT_EQ(g_WorkingPalette[kCratePaletteSlot][0], 0x103);
    EXPECT_EQ(g_WorkingPalette[kCratePaletteSlot][255], 0x103);
}

std::string Mesh(const std::vector<std::pair<uint32_t, uint32_t>>& groups) { return OV::Test::BuildRoomMesh(groups); }

TEST_F(RoomDataTest, MeshValidationBoundsEveryBlockAndOnlyValidMeshesAreShifted) {
    const std::string good = Mesh({{2, 1}, {0, 2}});
    EXPECT_TRUE(ValidateRoomMesh(Bytes(good).data(), static_cast<uint32_t>(good.size())));
    EXPECT_TRUE(ValidateRoomMesh(Bytes(Mesh({})).data(), 4));
    // Start of the second block: the count, two 64-byte group records, the first block's 8 bytes
    // of counts, two triangles of 32 bytes and one quad of 40, 244 in all.
    const uint32_t block1 = 4 + 128 + 8 + 64 + 40;
    // Byte 28 of a group record is the block's offset from the start of the mesh. 0x08000000
    // triangles of 32 bytes are exactly 2^32, which would wrap to 0 and pass a 32-bit check.
    // Offset 202 is 4 + 128 + 8 + 32 + 30, the page word of the second triangle, which the shift
    // changes while the mesh is being walked.
    const struct {
        const char* name;
        std::function<void(std::string&)> spoil;
    } cases[] = {
        {"shorter than the count", [](std::string& m) { m.resize(3); }},
        {"4,097 groups", [](std::string& m) { OV::Test::PutU32(m, 0, 4097); }},
        {"group records past the end", [](std::string& m) { OV::Test::PutU32(m, 0, 5); }},
        {"block inside the group records", [](std::string& m) { OV::Test::PutU32(m, 4 + 28, 100); }},
        {"block without its counts", [](std::string& m) { OV::Test::PutU32(m, 4 + 28, m.size() - 7); }},
        {"one quad too many", [&](std::string& m) { OV::Test::PutU32(m, block1 + 4, 3); }},
        {"counts that wrap in 32 bits", [&](std::string& m) { OV::Test::PutU32(m, block1, 0x08000000); }},
        // Group 1's triangle count would be group 0's second page word: the shift makes it 13.
        {"counts under another group's polygons", [](std::string& m) { OV::Test::PutU32(m, 4 + 64 + 28, 202); }},
    };
    for (const auto& c : cases) {
        std::string m = good;
        c.spoil(m);
        EXPECT_FALSE(ValidateRoomMesh(Bytes(m).data(), static_cast<uint32_t>(m.size()))) << c.name;
    }
    EXPECT_FALSE(ValidateRoomMesh(nullptr, 64));

    OV::Test::RoomFileSpec spec;
    spec.sections[0] = good;
    ASSERT_EQ(Load(OV::Test::BuildRoomFile(spec)), 1);
    const uint8_t* mesh = GetRoomSection(0);
    // The page word at byte 30 of each polygon is raised by 11. Checks in both groups show that
    // the walk steps 32 bytes per triangle and 40 per quad.
    EXPECT_EQ(mesh[4 + 128 + 8 + 30], 1 + 11);                // triangle 0
    EXPECT_EQ(mesh[4 + 128 + 8 + 64 + 30], 3 + 11);           // the quad after two triangles
    EXPECT_EQ(mesh[block1 + 8 + 40 + 30], 2 + 11);            // the second group's second quad
    ClearRoomSectionTable();
    spec.sections[0] = good.substr(0, good.size() - 1);  // the last quad is cut
    OV::Test::LogCapture log;
    // A bad mesh does not fail the room: the load still gives 1 and the section stays in the table
    // with its page words unshifted, here 1 instead of 12.
    ASSERT_EQ(Load(OV::Test::BuildRoomFile(spec)), 1);
    EXPECT_EQ(GetRoomSection(0)[4 + 128 + 8 + 30], 1);
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "room mesh of 331 bytes is invalid: not shifted, not drawn"))
        << log.All();
}

TEST_F(RoomDataTest, PlacementsNeedASlotBelowSixteenAndADefinitionOfTheZone) {
    // The zone has 3 definitions in this test. With byte 0 at 1, byte 8 must be below 16 or be
    // 255. With byte 0 at 0, byte 4 must be below 3 or be 127, and byte 5 below 16.
    const struct {
        uint8_t kind, byte4, byte5, byte8;
        bool accepted;
    } cases[] = {
        {1, 0, 0, 15, true},   {1, 0, 0, 255, true},  {1, 0, 0, 16, false}, {0, 2, 0, 0, true},
        {0, 127, 15, 0, true}, {0, 3, 0, 0, false},   {0, 0, 16, 0, false},
    };
    for (const auto& c : cases) {
        ActorPlacement p{};
        p.bytes[0] = c.kind, p.bytes[4] = c.byte4, p.bytes[5] = c.byte5, p.bytes[8] = c.byte8;
        EXPECT_EQ(CheckActorPlacement(p, 0, 3), c.accepted)
            << int(c.kind) << " " << int(c.byte4) << " " << int(c.byte5) << " " << int(c.byte8);
    }
}

TEST_F(RoomDataTest, ContainerContentsNeedAWholeContainerRecord) {
    OV::Test::RoomFileSpec spec;
    spec.container = Filled(544, 'c');
    // 20 bytes come before the 544-byte record, so 564 is the smallest section that can take the
    // copy.
    spec.sections[18] = Filled(564, '\0');
    std::string file = OV::Test::BuildRoomFile(spec);
    RoomFileHeader header{};
    ASSERT_TRUE(CheckRoomFile(Bytes(file), "ROOM.MPD", &header));
    ASSERT_EQ(Load(file), 1);
    // Needs the parsed room, since the bytes go into section 18. Byte 19 staying 0 and byte 563
    // being filled pin down both ends of the copy.
    EXPECT_TRUE(CopyRoomContainerContents(Bytes(file), header));
    EXPECT_EQ(GetRoomSection(18)[19], 0);
    EXPECT_EQ(GetRoomSection(18)[20], 'c');
    EXPECT_EQ(GetRoomSection(18)[563], 'c');

    ClearRoomSectionTable();
    spec.sections[18] = Filled(563, '\0');
    file = OV::Test::BuildRoomFile(spec);
    // The file itself is valid: the short section is found at the copy, not by CheckRoomFile or
    // the parse.
    ASSERT_TRUE(CheckRoomFile(Bytes(file), "ROOM.MPD", &header));
    ASSERT_EQ(Load(file), 1);
    OV::Test::LogCapture log;
    EXPECT_FALSE(CopyRoomContainerContents(Bytes(file), header));
    EXPECT_TRUE(log.Has(Core::LogLevel::Error,
                        "room container contents refused: section 18 of 563 bytes holds no whole container"));
}

TEST_F(RoomDataTest, ZoneFileTableComesFromTheContentStoresZoneRows) {
    Content::ScopedContentStore keep;
    OV::Test::TempDir dir;
    // ZONE256 is a decoy: the table takes zones 0 to 255 from the store, and entry 256 must keep
    // its fixed values although such a file exists.
    const auto sectors = OV::Test::WriteRoomDataFolder(
        dir.Path(), {{"MAP/ZONE000.ZND", Filled(6144, 'z')}, {"MAP/ZONE255.ZND", Filled(2048, 'y')},
                     {"MAP/ZONE256.ZND", Filled(10, 'x')}});
    ASSERT_TRUE(Content::LoadContentStore(dir.Path()));
    BuildZoneFileTable();
    EXPECT_EQ(g_ZoneFileTable[0].sector, sectors.at("MAP/ZONE000.ZND"));
    EXPECT_EQ(g_ZoneFileTable[0].bytes, 6144u);
    // A zone without a file has size 0.
    EXPECT_EQ(g_ZoneFileTable[1].bytes, 0u);
    EXPECT_EQ(g_ZoneFileTable[255].sector, sectors.at("MAP/ZONE255.ZND"));
    EXPECT_EQ(g_ZoneFileTable[256].sector, 320u);  // the two entries past the zones are fixed
    EXPECT_EQ(g_ZoneFileTable[256].bytes, 224u);
    EXPECT_EQ(g_ZoneFileTable[257].sector, 8u);
    EXPECT_EQ(g_ZoneFileTable[257].bytes, 2047u);
}

TEST_F(RoomDataTest, MovingPlatformsAreUpToFourWholeRecords) {
    // Records are 184 bytes, so 184 and 736 are kept. 185 is not a whole number of records and 920
    // is five. A refused section is dropped completely, not cut to four records, with one message
    // and the load still giving 1.
    for (const auto& [bytes, kept] : {std::pair{184u * 4, true}, {184u, true}, {185u, false}, {184u * 5, false},
                                      {1304u, false}}) {
        OV::Test::RoomFileSpec spec;
        spec.sections[17] = Filled(bytes, 'p');
        OV::Test::LogCapture log;
        ASSERT_EQ(Load(OV::Test::BuildRoomFile(spec)), 1);
        EXPECT_EQ(GetRoomSection(17) != nullptr, kept) << bytes;
        EXPECT_EQ(log.Messages(Core::LogLevel::Error, "field.platform").size(), kept ? 0u : 1u) << bytes;
        ClearRoomSectionTable();
    }
}

TEST_F(RoomDataTest, ZoneSetUpCopiesItsTablesAndLeavesNothingOnARefusal) {
    std::string file = OV::Test::BuildZoneFile({.rooms = {{10, 2048}, {12, 4096}}, .actorCount = 2,
                                                .images = {OV::Test::BuildTim(800, 226, 1, 1, 0x7777)}, .musicId = 5});
    // 28 header bytes, two 8-byte rooms, the 4-byte actor count and two 8-byte entries come before
    // the definitions, which are 1124 bytes each.
    const uint32_t definitions = 28 + 16 + 4 + 16;
    file[definitions + 1124] = 'd';  // the second definition's first byte
    // Allocating and freeing a block records the lowest free address. The same request after the
    // release must give that address again, which it would not if a table were still held at the
    // bottom.
    void* const lowest = GameHeapAllocBottom(1 << 20);
    GameHeapFreeBottom(lowest);

    ASSERT_TRUE(SetUpZoneFromFile(Bytes(file), "ZONE003.ZND"));
    EXPECT_EQ(g_ZoneTables.roomCount, 2u);
    EXPECT_EQ(g_ZoneTables.rooms[1].sector, 12u);
    EXPECT_EQ(g_ZoneTables.actorCount, 2u);
    EXPECT_EQ(g_ZoneTables.actorDefinitions[1124], 'd');
    EXPECT_EQ(g_ZoneTables.musicId, 5u);
    EXPECT_EQ(g_RoomPalettes[2][32], 0x7777);
    ReleaseZoneTables();
    EXPECT_EQ(GameHeapAllocBottom(1 << 20), lowest);  // every table went back
    GameHeapFreeBottom(lowest);

    OV::Test::LogCapture log;
    OV::Test::PutU32(file, 4, 0xFFFFFFF8);
    EXPECT_FALSE(SetUpZoneFromFile(Bytes(file), "ZONE003.ZND"));
    EXPECT_TRUE(log.Has(Core::LogLevel::Error,
                        "ZONE003.ZND: room table (4294967288 bytes at 28) lies outside the file of 2360 bytes"))
        << log.All();

    // A heap too small for the definitions: refused, nothing kept.
    OV::Test::PutU32(file, 4, 16);
    // 2000 bytes hold the small tables but not 2 * 1124 = 2248 for the definitions. The failure
    // comes partway through, so what was allocated before it has to be released and its pointers
    // cleared.
    InitGameHeap(GetGameHeapArena(), 2000);
    EXPECT_FALSE(SetUpZoneFromFile(Bytes(file), "ZONE003.ZND"));
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "ZONE003.ZND: no heap block for the actor definitions (2248 bytes)"))
        << log.All();
    EXPECT_EQ(g_ZoneTables.actorEntries, nullptr);
    EXPECT_EQ(g_ZoneTables.rooms, nullptr);
}

// A zone of two rooms set up one after the other: each room's data replaces the
// last one's, and leaving gives the heap back.
TEST_F(RoomDataTest, RoomsOfAZoneReplaceEachOtherAndGiveTheHeapBack) {
    const std::string zone = OV::Test::BuildZoneFile({.rooms = {{10, 2048}, {12, 4096}}});
    ASSERT_TRUE(SetUpZoneFromFile(Bytes(zone), "ZONE004.ZND"));
    // Measured after the zone's set-up, so the zone tables stay below this address and the
    // comparison at the end covers room data alone.
    void* const lowest = GameHeapAllocBottom(1 << 20);
    GameHeapFreeBottom(lowest);

    OV::Test::RoomFileSpec first;
    first.sections[1] = std::string("\x06\x00\x04\x00\x00\x00\x00\x00", 8);
    first.placements.resize(3);
    first.placements[2][8] = 7;
    OV::Test::RoomFileSpec second;
    second.sections[23] = std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
    ASSERT_NE(GetZoneRoomRecord(1), nullptr);
    // The file is a temporary that is gone after this statement; the placements and sections read
    // below must therefore be copies.
    ASSERT_TRUE(SetUpRoomFromFile(Bytes(OV::Test::BuildRoomFile(first)), "ROOM0.MPD"));
    EXPECT_EQ(g_RoomPlacements.count, 3u);
    EXPECT_EQ(g_RoomPlacements.records[2].bytes[8], 7);
    EXPECT_EQ(g_RoomCameraBounds, (std::array<int16_t, 4>{0, 0, 6, 4}));
    // Called without a release in between: the set-up itself has to drop the first room, so its
    // placements and section 1 are gone. The bounds now come from section 23 and not from a grid.
    ASSERT_TRUE(SetUpRoomFromFile(Bytes(OV::Test::BuildRoomFile(second)), "ROOM1.MPD"));
    EXPECT_EQ(g_RoomPlacements.count, 0u);
    EXPECT_EQ(GetRoomSection(1), nullptr);
    EXPECT_EQ(g_RoomCameraBounds, (std::array<int16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(ReleaseRoomData(0), 1);  // sections, placements and the one effect scratch block
    // A second release finds nothing and gives 0, so leaving twice does no harm.
    EXPECT_EQ(ReleaseRoomData(0), 0);
    EXPECT_EQ(GameHeapAllocBottom(1 << 20), lowest);

    OV::Test::LogCapture log;
    EXPECT_EQ(GetZoneRoomRecord(2), nullptr);
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "room 2 is past the zone's 2 rooms"));
}

// A CLUT block of odd length would leave the image block's words at an odd address.
TEST_F(RoomDataTest, TimBlocksOfOddLengthAreRefused) {
    // The CLUT block is 12 + 2 + 1 = 15 bytes and starts at byte 8, which puts the image block at
    // byte 23 and its 16-bit pixels at an odd address.
    std::string clutFirst;
    OV::Test::AppendU32(clutFirst, 0x10);
    OV::Test::AppendU32(clutFirst, 0x08);  // CLUT present
    OV::Test::AppendU32(clutFirst, 12 + 2 + 1);   // one colour and a stray byte
    const int16_t clutRect[4] = {0, 480, 1, 1};
    clutFirst.append(reinterpret_cast<const char*>(clutRect), 8);
    clutFirst.append("\x01\x02\x03", 3);
    const std::string image = OV::Test::BuildTim(0, 0, 1, 1, 7);
    // Drops the image's own 8 bytes of identifier and flags, since the joined file already has
    // them.
    clutFirst += image.substr(8);  // the image block follows at an odd offset
    // The buffer is aligned so that the parity of a pixel address depends on the block lengths
    // alone.
    alignas(4) uint8_t bytes[64] = {};
    std::memcpy(bytes, clutFirst.data(), clutFirst.size());
    TimImage tim;
    EXPECT_FALSE(ReadTimImage(bytes, static_cast<uint32_t>(clutFirst.size()), &tim, "odd.tim"));

    // The same image with an even CLUT block is read.
    std::string even;
    OV::Test::AppendU32(even, 0x10);
    OV::Test::AppendU32(even, 0x08);
    OV::Test::AppendU32(even, 12 + 2);
    even.append(reinterpret_cast<const char*>(clutRect), 8);
    even.append("\x01\x02", 2);
    even += image.substr(8);
    std::memcpy(bytes, even.data(), even.size());
    ASSERT_TRUE(ReadTimImage(bytes, static_cast<uint32_t>(even.size()), &tim, "even.tim"));
    // With a block of 14 bytes the pixels start at 8 + 14 + 12 = 34, an even offset in an aligned
    // buffer.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tim.pixels) % 2, 0u);
    EXPECT_EQ(tim.pixels[0], 7);
}

}  // namespace
}  // namespace OV::Game

