#include "game/base/FileLoad.h"
#include "game/base/OptionSettings.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptTimerRecord.h"
#include "game/base/TestSeams.h"
#include "game/combat/BattleModes.h"
#include "game/combat/BattlePopups.h"
#include "game/field/FieldCamera.h"
#include "game/field/ModelLoader.h"
#include "game/field/RoomRenderer.h"
#include "game/screens/TitleScreen.h"
#include "game/field/RoomServices.h"
#include "game/session/RoomEntry.h"

#include "audio/driver/SoundCommands.h"
#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectManager.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/field/RoomCache.h"
#include "game/field/RoomExits.h"
#include "game/field/ScreenTransition.h"
#include "game/field/Terrain.h"
#include "game/screens/BattleHud.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "game/session/SessionFlow.h"
#include "game/sound/SoundSlots.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"
#include "support/ActorFixture.h"
#include "support/EventScriptBuilder.h"
#include "support/HostTestSupport.h"
#include "support/LogCapture.h"
#include "support/NewGameHost.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"
#include "support/SequenceBuilder.h"
#include "support/SoundCommandRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

using OV::Test::PutU32;

std::string Info(int16_t area) {
    std::string info(88, '\0');
    std::memcpy(info.data() + 80, &area, 2);
    return info;
}

// A room of a 6 x 4 grid, a mesh of one triangle and one quad, an information record of
// the given area, sections 7 and 20-22 that nothing reads, and bounds when asked.
std::string Room(int16_t area, bool bounds = false) {
    OV::Test::RoomFileSpec spec;
    spec.sections[0] = OV::Test::BuildRoomMesh({{1, 1}});
    spec.sections[1] = std::string("\x06\x00\x04\x00\x00\x00\x00\x00", 8);
    spec.sections[7] = std::string(12, '7');
    spec.sections[10] = Info(area);
    spec.sections[20] = std::string(4, 'T');
    spec.sections[21] = std::string(8, 'U');
    spec.sections[22] = std::string(16, 'V');
    if (bounds) spec.sections[23] = std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
    return OV::Test::BuildRoomFile(spec);
}

// Free units of the game heap.
uint64_t HeapFreeUnits() {
    uint64_t units = 0;
    for (GameHeapBlock* b = g_GameHeap.sentinel.upper; b != &g_GameHeap.sentinel; b = b->upper) units += b->size;
    return units;
}

// The real host, game fiber, session flow and in-game loop in zones read from a data
// folder: zone 1 (music 5) of six rooms, 0-4 of area 5 and 5 of area 6, with two zone
// images; zone 2 (music 7, a sequence of the data folder) and zone 4 (no music) of
// one room each.
class RoomEntryHostTest : public OV::Test::NewGameHostTest {
protected:
    void SetUp() override {
        NewGameHostTest::SetUp();
        OV::Test::RoomDataFolder data;
        OV::Test::ZoneFileSpec zone1{.images = {OV::Test::BuildTim(400, 10, 4, 2, 0x100),
                                                OV::Test::BuildTim(800, 224, 3, 4, 0x200)},
                                     .musicId = 5};
        data.AddZone(1, zone1, {Room(5), Room(5, true), Room(5), Room(5), Room(5), Room(6)});
        data.AddZone(2, {.musicId = 7}, {Room(8)});
        data.AddZone(4, {.musicId = 0}, {Room(9)});
        OV::Test::SequenceBuilder sequence;
        sequence.id = 3;
        sequence.Channel(0).Note(0, 0).End();
        const std::vector<uint8_t> bytes = sequence.Build();
        const auto music = data.Add("SOUND/MUSIC007.SEQ", std::string(bytes.begin(), bytes.end()));
        OV::Test::InstallSyntheticSequenceTables();
        Audio::g_SoundFileTables.music[7] = {music.first, music.second};
        Install(data);
    }
    void TickUntil(auto done) { ASSERT_TRUE(NewGameHostTest::TickUntil(done)); }
    // Runs until the room of the start location has faded in and a frame has ended.
    void Settle() {
        TickUntil([] { return Frames() > 0 && g_ScreenTransition.state == kTransitionNone; });
        const int32_t frames = Frames();
        TickUntil([&] { return Frames() > frames; });
    }
    void GoTo(int zone, int room, bool zoneChange = false) {
        const RoomDestination destination{static_cast<uint8_t>(zone), static_cast<uint8_t>(room), 0, 0, 0, 0};
        const uint32_t entries = g_RoomScene.entries;
        if (zone == GetCurrentZoneId() && !zoneChange)
            RequestRoomChange(destination, 0, 16);
        else
            RequestZoneChange(destination, 0, 16);
        TickUntil([&] { return g_RoomScene.entries > entries; });
        Settle();
        ASSERT_EQ(GetCurrentZoneId(), zone);
        ASSERT_EQ(GetCurrentRoomId(), room);
    }
};

TEST_F(RoomEntryHostTest, TwoRoomsOfAZoneAreEnteredDrawnAndLeftWithTheHeapGivenBack) {
    Settle();
    ASSERT_EQ(GetCurrentZoneId(), 1);
    ASSERT_EQ(GetCurrentRoomId(), 0);
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
    EXPECT_EQ(g_RoomSections.visible, 1);
    // Sections in index order, each on the next word boundary, those nothing reads among them.
    uint64_t at = 0;
    for (int i = 0; i < kRoomSectionCount; ++i) {
        if (i == 7 || (i >= 20 && i <= 22)) {
            ASSERT_NE(GetRoomSection(i), nullptr) << i;
            EXPECT_EQ(GetRoomSection(i) - GetRoomSection(0), static_cast<ptrdiff_t>(at)) << i;
            EXPECT_EQ(GetRoomSection(i)[0], i == 7 ? '7' : 'T' + (i - 20)) << i;
        }
        at += (GetRoomSectionLength(i) + 3) & ~3u;
    }
    EXPECT_EQ(GetRoomSection(23), nullptr);
    EXPECT_EQ(g_RoomCameraBounds, (std::array<int16_t, 4>{0, 0, 6, 4}));
    const uint8_t* mesh = GetRoomSection(0);
    EXPECT_EQ(mesh[4 + 64 + 8 + 30], 1 + 11);       // the triangle's texture page
    EXPECT_EQ(mesh[4 + 64 + 8 + 32 + 30], 2 + 11);  // the quad's
    // The zone's images: one moved 320 left and 256 down, the other's rows are palettes.
    const uint16_t* vram = Render::GetSoftwareGpu().Vram();
    EXPECT_EQ(vram[(10 + 256) * 1024 + 80], 0x100);
    EXPECT_EQ(vram[(11 + 256) * 1024 + 83], 0x107);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(g_RoomPalettes[p][32 + 2], 0x200 + 3 * p + 2) << p;
    // The frame's packet buffers come from the bottom of the heap.
    const uint8_t* arena = GetGameHeapArena();
    for (uint8_t* buffer : g_FramePacketBuffers) {
        ASSERT_NE(buffer, nullptr);
        EXPECT_LT(buffer, arena + kGameHeapArenaBytes / 2);
    }
    const uint64_t freeInRoom0 = HeapFreeUnits();

    GoTo(1, 1);
    EXPECT_EQ(g_RoomCameraBounds, (std::array<int16_t, 4>{1, 2, 3, 4}));
    GoTo(1, 0);
    EXPECT_EQ(HeapFreeUnits(), freeInRoom0);
}

TEST_F(RoomEntryHostTest, ZoneMusicIsLoadedForANewIdKeptForTheSameAndStoppedForNone) {
    using OV::Test::g_RecordedSoundCommands;
    Settle();
    EXPECT_EQ(Audio::GetCurrentMusicId(), 0);  // the first zone loads nothing
    GoTo(2, 0);
    EXPECT_EQ(Audio::GetCurrentMusicSlot(), 3);
    EXPECT_EQ(Audio::GetCurrentMusicId(), 7);
    const uint8_t* loaded = Audio::g_SoundSlots.music[2].data.begin;
    ASSERT_NE(loaded, nullptr);
    Audio::g_SoundCommandTable.handlers[193] = OV::Test::RecordSoundCommand<193>;  // volume slides
    g_RecordedSoundCommands.clear();
    auto slides = [] {
        std::vector<std::pair<int32_t, int32_t>> s;  // {frames, volume}
        for (const auto& c : g_RecordedSoundCommands)
            if (c.command == 193) s.emplace_back(c.a1, c.a2);
        return s;
    };
    auto musicReads = [](const OV::Test::LogCapture& log) {
        int reads = 0;
        for (const std::string& m : log.Messages(std::nullopt, "content")) reads += m.starts_with("disc read: SOUND/");
        return reads;
    };
    g_ZoneMusicTable[2] = 7;
    {
        OV::Test::LogCapture log;
        GoTo(2, 0, true);  // the same zone and music: no fade, no stop, no reload
        EXPECT_EQ(musicReads(log), 0);
        EXPECT_TRUE(slides().empty());
    }
    EXPECT_EQ(Audio::GetCurrentMusicId(), 7);
    EXPECT_EQ(Audio::g_SoundSlots.music[2].data.begin, loaded);
    g_ZoneMusicTable[2] = 0;
    GoTo(2, 0, true);  // a request that took the music for another zone's fades it, the entry gives it back
    EXPECT_EQ(slides(), (std::vector<std::pair<int32_t, int32_t>>{{120, 0}, {0, 127}}));
    EXPECT_EQ(Audio::GetCurrentMusicId(), 7);
    g_RecordedSoundCommands.clear();
    GoTo(4, 0);  // no music: faded on the request, then stopped, and none loads
    EXPECT_EQ(slides(), (std::vector<std::pair<int32_t, int32_t>>{{120, 0}}));
    EXPECT_EQ(Audio::GetCurrentMusicId(), 0);
    EXPECT_EQ(Audio::g_SoundSlots.music[2].data.begin, nullptr);
}

TEST_F(RoomEntryHostTest, TheFifthRoomOfAnAreaEvictsTheOldestAndAnotherAreaClearsTheCache) {
    Settle();
    for (int room = 1; room <= 4; ++room) GoTo(1, room);
    std::vector<int> cached;
    for (const RoomCacheEntry& e : g_RoomCache.slots) {
        EXPECT_EQ(e.zone, 1);
        cached.push_back(e.map);
    }
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(g_RoomCache.slots[g_RoomCache.current].map, 4);
    EXPECT_EQ(g_RoomCache.slots[g_RoomCache.current].recency, 4);
    GoTo(1, 5);  // area 6
    int used = 0;
    for (const RoomCacheEntry& e : g_RoomCache.slots) used += e.recency != 0;
    EXPECT_EQ(used, 1);
    EXPECT_EQ(g_RoomCache.slots[g_RoomCache.current].map, 5);
}


// ---- Without the host: the loaders called directly, files from a data folder. ----

std::vector<std::string> g_Refusals;

class RoomEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        Render::ResetRenderState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        g_Refusals.clear();
        g_TestSeams.roomDataFailure = [](const std::string& message) { g_Refusals.push_back(message); };
    }
    void TearDown() override {
        ResetAllGameState();
        Render::ResetRenderState();
    }
    // Installs a data folder holding the files and builds the zone file table from it.
    void Install(const OV::Test::RoomDataFolder& data) {
        const std::filesystem::path folder = dir_ / std::to_string(folders_++);
        data.Write(folder);
        ASSERT_TRUE(Content::LoadContentStore(folder));
        BuildZoneFileTable();
    }
    void Enter(int zone, int room) {
        g_RoomDestination = {static_cast<uint8_t>(zone), static_cast<uint8_t>(room), 0, 0, 0, 0};
        EnterZone(zone);
        EnterRoom(room);
    }

    OV::Test::TempDir dir_;
    int folders_ = 0;
    Content::ScopedContentStore scope_;
};

// Each file breaks one bound; the game would end with the message, here the hook
// returns and the zone or room is left without data, the frame's buffers still made.
TEST_F(RoomEntryTest, HostileFilesEndTheGameWithTheFileAndTheCauseNamed) {
    using OV::Test::GetU32;
    using Patch = std::function<void(std::string& zone, std::string& room)>;
    struct Case {
        const char* name;
        Patch patch;
        int roomId;
        const char* message;
    };
    const Patch none = [](std::string&, std::string&) {};
    const std::vector<Case> cases = {
        {"no zone file", [](std::string& z, std::string&) { z.clear(); }, 0,
         "could not use MAP/ZONE001.ZND from its extracted data (the file is not in the data folder)"},
        {"short zone header", [](std::string& z, std::string&) { z.resize(20); }, 0,
         "MAP/ZONE001.ZND: header (28 bytes at 0) lies outside the file of 20 bytes"},
        {"room table past the file", [](std::string& z, std::string&) { PutU32(z, 0, 1000); }, 0,
         "room table (8 bytes at 1000) lies outside"},
        {"actor count too large", [](std::string& z, std::string&) { PutU32(z, GetU32(z, 8), 0x00FFFFFF); }, 0,
         "actor tables ("},
        {"image block past the file", [](std::string& z, std::string&) { PutU32(z, 16, 5000); }, 0,
         "image block (20 bytes at 5000) lies outside"},
        {"image length past the file", [](std::string& z, std::string&) { PutU32(z, GetU32(z, 16) + 20, 4096); }, 0,
         "image 0 (4096 bytes at"},
        {"room past the room table", none, 3, "room 3 is not in the zone's table of 1 rooms"},
        {"trigger program past the file", [](std::string&, std::string& r) { PutU32(r, 8, 100000); }, 0,
         "MAP/ROOM.MPD: trigger program (0 bytes at 100000) lies outside"},
        {"section lengths past the file",
         [](std::string&, std::string& r) { PutU32(r, GetU32(r, 0) + 4 * 5, 100000); }, 0, "sections ("},
        {"container contents short of a record",  // 4 bytes inside the file, but the copy takes 544
         [](std::string&, std::string& r) {
             PutU32(r, 40, 0);
             PutU32(r, 44, 4);
         },
         0, "container contents (544 bytes at 0) lies outside the file of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        g_Refusals.clear();
        g_TestSeams.roomDataFailure = [](const std::string& message) { g_Refusals.push_back(message); };
        OV::Test::RoomDataFolder data;
        const auto where = data.Add("MAP/ROOM.MPD", Room(5));
        std::string zone = OV::Test::BuildZoneFile({.rooms = {where}, .images = {OV::Test::BuildTim(0, 0, 2, 1)}});
        c.patch(zone, data.files[0].bytes);
        if (!zone.empty()) data.Add("MAP/ZONE001.ZND", zone);
        Install(data);
        OV::Test::LogCapture log;
        Enter(1, c.roomId);
        // The first refusal ends the game; here a bad zone also leaves its room without a file.
        ASSERT_FALSE(g_Refusals.empty()) << log.All();
        EXPECT_NE(g_Refusals[0].find(c.message), std::string::npos) << g_Refusals[0];
        EXPECT_NE(g_Refusals[0].find("and cannot go on"), std::string::npos);
        EXPECT_EQ(g_RoomSections.loaded, 0);
        EXPECT_NE(g_FramePacketBuffers[0], nullptr);
        EXPECT_EQ(g_ZoneState.load.buffer, nullptr);  // the files' top blocks are given back
        EXPECT_EQ(g_RoomScene.load.buffer, nullptr);
        LeaveRoom();
        LeaveZone();
    }
}

// A fuzzer's room file whose first group's polygons lie over the second group's
// counts: the mesh is refused whole, before the page shift could grow those counts
// and run the shift (and later the drawing) far past the room data.
TEST_F(RoomEntryTest, AMeshWhosePolygonsOverlieAnotherGroupsCountsIsNeitherShiftedNorDrawn) {
    const std::string room =
        OV::Test::ReadFile(std::string(OV_TEST_SOURCE_DIR) + "/../fuzz/regressions/room_file/overlapping-groups");
    ASSERT_EQ(room.size(), 564u);
    OV::Test::RoomDataFolder data;
    const auto where = data.Add("MAP/ROOM.MPD", room);
    data.Add("MAP/ZONE001.ZND", OV::Test::BuildZoneFile({.rooms = {where}, .images = {OV::Test::BuildTim(0, 0, 2, 1)}}));
    Install(data);
    OV::Test::LogCapture log;
    Enter(1, 0);
    EXPECT_TRUE(g_Refusals.empty());
    EXPECT_EQ(g_RoomSections.loaded, 1);
    ASSERT_NE(g_RoomSections.sections[0], nullptr);
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "room mesh of 388 bytes is invalid: not shifted, not drawn")) << log.All();
    const std::string mesh(reinterpret_cast<const char*>(g_RoomSections.sections[0]), g_RoomSections.lengths[0]);
    EXPECT_EQ(mesh, room.substr(48 + 96, 388));  // unchanged
    LeaveRoom();
    LeaveZone();
}

// A placement block that is not whole records is counted by its whole 40-byte records.
// A section that starts off a word boundary in the file (after a 6-byte section 7) is read
// like any other: the room's information record gives the area code.
TEST_F(RoomEntryTest, ASectionOffAWordBoundaryInTheFileIsRead) {
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = std::string("\x06\x00\x04\x00\x00\x00\x00\x00", 8);
    spec.sections[7] = std::string(6, '7');
    spec.sections[10] = Info(0x1234);
    spec.sections[23] = std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
    OV::Test::RoomDataFolder data;
    data.AddZone(1, {}, {OV::Test::BuildRoomFile(spec)});
    Install(data);
    Enter(1, 0);
    ASSERT_NE(GetRoomSection(10), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetRoomSection(10)) % 4, 0u);
    EXPECT_EQ(GetRoomAreaCode(), 0x1234);
    EXPECT_EQ(g_RoomCameraBounds, (std::array<int16_t, 4>{1, 2, 3, 4})) << "and the sections after it";
    EXPECT_TRUE(g_Refusals.empty());
}

TEST_F(RoomEntryTest, APlacementBlockWithATailCountsItsWholeRecords) {
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = std::string("\x06\x00\x04\x00\x00\x00\x00\x00", 8);
    spec.sections[10] = Info(5);
    std::array<uint8_t, 40> record{};
    record[2] = 1;  // not placed
    spec.placements = {record, record};
    std::string room = OV::Test::BuildRoomFile(spec);
    PutU32(room, 36, 79);  // one record and 39 bytes
    OV::Test::RoomDataFolder data;
    data.AddZone(1, {}, {room});
    Install(data);
    OV::Test::LogCapture log;
    Enter(1, 0);
    EXPECT_TRUE(g_Refusals.empty()) << g_Refusals.front();
    EXPECT_EQ(g_RoomPlacements.count, 1u);
    EXPECT_TRUE(log.Contains("field", "actor placements of 79 bytes end in 39 unread bytes")) << log.All();
    LeaveRoom();
    LeaveZone();
}

// Fills the heap from one end, leaving `left` bytes of it free.
void FillHeap(bool top, uint64_t left) {
    uint64_t units = 0;
    for (GameHeapBlock* b = g_GameHeap.sentinel.upper; b != &g_GameHeap.sentinel; b = b->upper)
        units = std::max<uint64_t>(units, b->size);
    const auto bytes = static_cast<uint32_t>((units - 1) * kGameHeapUnit - left);
    ASSERT_NE(top ? GameHeapAllocTop(bytes) : GameHeapAllocBottom(bytes), nullptr);
}

TEST_F(RoomEntryTest, AHeapWithoutRoomForAFileOrThePacketBuffersEndsTheGame) {
    OV::Test::RoomDataFolder data;
    data.AddZone(1, {}, {Room(5)});
    Install(data);
    FillHeap(true, 0);
    g_RoomDestination = {1, 0, 0, 0, 0, 0};
    EnterZone(1);
    ASSERT_EQ(g_Refusals.size(), 1u);
    EXPECT_EQ(g_Refusals[0], "The game heap has no room for MAP/ZONE001.ZND (" + std::to_string(data.files[1].bytes.size()) +
                                 " bytes); the game cannot go on.");
    EXPECT_EQ(g_ZoneTables.roomCount, 0u);

    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    g_Refusals.clear();
    EnterZone(1);
    ASSERT_TRUE(g_Refusals.empty());
    FillHeap(false, 200000);  // the room file fits; its two packet buffers do not
    EnterRoom(0);
    ASSERT_EQ(g_Refusals.size(), 1u);
    EXPECT_EQ(g_Refusals[0], "The game heap has no room for frame packet buffer 1 (131072 bytes); the game cannot go on.");
    EXPECT_EQ(g_FramePacketBuffers[1], nullptr);
}

using Placement = std::array<uint8_t, 40>;

Placement ZoneActor(uint8_t definition, uint8_t slot, std::initializer_list<std::pair<int, uint8_t>> bytes = {}) {
    Placement p{};
    p[4] = definition;
    p[5] = slot;
    for (const auto& [at, value] : bytes) p[at] = value;
    return p;
}

Placement ModelActor(uint8_t slot, uint8_t flag, uint8_t lowest, uint8_t highest) {
    Placement p{};
    p[0] = 1;
    p[4] = flag;
    p[6] = lowest;
    p[7] = highest;
    p[8] = slot;
    p[10] = 3, p[11] = 4, p[12] = 5, p[13] = 0x81;  // x 3, z 4, middle byte 5, layer 1
    p[14] = 0x34, p[15] = 0x52;                      // creation word 0x5234
    return p;
}

// Slots, conditions and creation flags of the room's placements. The zone has three
// definitions: 0 and 2 of kind 10, 1 of kind 20, which takes a pair of slots.
TEST_F(RoomEntryTest, PlacementsTakeFreeUnclaimedSlotsAndSpawnWhenTheirConditionsHold) {
    std::vector<uint8_t> definitions(3 * kZoneActorDefinitionBytes);
    for (int d = 0; d < 3; ++d) {
        definitions[d * kZoneActorDefinitionBytes] = static_cast<uint8_t>(d);
        definitions[d * kZoneActorDefinitionBytes + 2] = d == 1 ? 20 : 10;
    }
    // slot; kind: 0 object (model) actor, 1 enemy, 2 of its position bytes; the enemy's definition or -1
    using Spawn = std::array<int32_t, 3>;
    struct Case {
        const char* name;
        uint32_t occupied;
        std::vector<Placement> placements;
        std::vector<Spawn> spawns;
    };
    const std::vector<Case> cases = {
        {"free slots skip the occupied and the claimed",
         0b101,
         {ZoneActor(0, 0), ZoneActor(2, 3), ModelActor(255, 5, 0, 9)},
         {{4, 1, 0}, {3, 1, 2}, {5, 0, -1}}},
        {"a zone actor that is not placed still takes its slot",
         1,
         {ZoneActor(0, 0, {{2, 1}}), ZoneActor(0, 0)},
         {{3, 1, 0}}},
        {"a paired kind takes k and k + 4", 1 | 1u << 6, {ZoneActor(1, 0), ZoneActor(0, 0)}, {{3, 1, 1}, {2, 1, 0}}},
        {"a paired slot past 15 is refused", 1, {ZoneActor(1, 13), ZoneActor(0, 0)}, {{2, 1, 0}}},
        {"no free slot ends the pass", 0x3F5, {ModelActor(3, 5, 0, 9), ZoneActor(0, 0), ModelActor(255, 5, 0, 9)},
         {{3, 0, -1}}},
        {"creation flags by mode",
         1,
         {ZoneActor(0, 0, {{35, 1}}), ZoneActor(0, 0, {{35, 2}}), ZoneActor(0, 0, {{35, 3}, {36, 1}}),
          ZoneActor(0, 0, {{35, 7}})},
         {{2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}}},
        {"script flag conditions",  // flag 5 is 3, flags 1 and 130 are 0
         1,
         {ModelActor(255, 5, 4, 9), ModelActor(255, 5, 3, 3), ZoneActor(0, 0, {{7, 3}, {10, 5}, {11, 2 << 2}}),
          ZoneActor(0, 0, {{7, 3}, {10, 5}, {11, 3 << 2}}), ZoneActor(0, 0, {{39, 2}}), ZoneActor(0, 0, {{6, 2}, {8, 1}})},
         {{2, 0, -1}, {4, 1, 0}, {6, 1, 0}}},
        {"a definition past the zone's is refused; 127 (an actor of its position bytes) makes none",
         1,
         {ZoneActor(3, 0), ZoneActor(127, 0, {{12, 7}, {13, 1}, {14, 9}, {15, 2}})},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);  // each case's actors in a heap of their own
        g_RoomPlacements = {};
        static Actor occupant{};
        for (int32_t slot = 0; slot < kActorSlotCount; ++slot)
            g_ActorTable[slot] = (c.occupied >> slot & 1) != 0 ? &occupant : nullptr;
        g_ActorPairTable[20] = 1;
        g_ZoneTables.actorDefinitions = definitions.data();
        g_ZoneTables.actorCount = 3;
        SetScriptFlag(5, 3);
        SetRoomPlacements(reinterpret_cast<const uint8_t*>(c.placements.data()),
                          static_cast<uint32_t>(c.placements.size() * sizeof(Placement)));
        // An enemy's model file kept from an earlier placement: every pass ends by giving it back.
        g_EnemyModelFile = {static_cast<uint8_t*>(GameHeapAllocTop(64)), 64, 200};
        OV::Test::LogCapture log;
        SpawnRoomPlacements();
        EXPECT_EQ(g_EnemyModelFile.data, nullptr);
        std::vector<Spawn> spawns;
        for (int32_t slot = 2; slot < kActorSlotCount; ++slot)
            if (const Actor* a = g_ActorTable[slot]; a != nullptr && a != &occupant && a->id == slot)
                spawns.push_back(a->kind == kActorKindObject ? Spawn{slot, 0, -1} : Spawn{slot, 1, a->recordId});
        std::vector<Spawn> expected = c.spawns;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(spawns, expected);
        if (std::string(c.name).starts_with("a paired slot")) {
            EXPECT_TRUE(log.Has(Core::LogLevel::Error, "placement 0: paired actor slot 17 refused"));
        }
        for (Actor*& a : g_ActorTable) a = nullptr;
        g_ZoneTables = {};
    }
}

// Tile x bits 8-12, facing 13-14 and tile z 26-30 of the entry word; the layer bits
// from bits 13-15 of the 16-bit word before it; bit 15 of the entry word slides the
// player one step along its facing's axis.
TEST_F(RoomEntryTest, ThePlayerIsPlacedOnTheEntryTileAndSlidesInWhenAsked) {
    const OV::Test::TestActor player = OV::Test::PlaceTestActor(0);
    g_RoomDestination = {1, 0, 0, 0xE0, 5u << 8 | 2u << 13 | 9u << 26, 0};
    PlacePlayerAtEntry();
    EXPECT_EQ(player.model->tilePosition, 5u | 0x700 | 9u << 16 | 2u << 30);
    EXPECT_EQ(player.model->x, 5 * 128 + 64);
    EXPECT_EQ(player.model->z, 9 * 128 + 64);
    EXPECT_EQ(player.model->moveFrames, 0);  // no slide without bit 15
    player.model->defaultMoveSpeed = 16;     // 64 units over 8 frames
    for (uint32_t facing = 0; facing < 4; ++facing) {
        g_RoomDestination.entryWord = 5u << 8 | facing << 13 | 0x8000 | 9u << 26;
        PlacePlayerAtEntry();
        EXPECT_EQ(player.model->moveRemainder[0], facing % 2 == 0 ? 64 : 0) << facing;
        EXPECT_EQ(player.model->moveRemainder[2], facing % 2 == 1 ? 64 : 0) << facing;
        EXPECT_EQ(player.model->moveFrames, 8) << facing;
        EXPECT_EQ(player.model->tilePosition & 0x001F001F, 5u | 9u << 16);
    }
}

TEST_F(RoomEntryTest, TheRoomAiComesWithThePlayersPlacementAndGoesWithTheRoom) {
    OV::Test::RoomDataFolder data;
    data.AddZone(1, {}, {Room(5)});
    Install(data);
    OV::Test::PlaceTestActor(0);
    Enter(1, 0);
    ASSERT_NE(g_RoomAiState, nullptr);
    EXPECT_EQ(g_NavTileGrid, &g_RoomAiState->navigation);
    EXPECT_EQ(g_RoomAiHeader.room, g_RoomAiState);
    LeaveRoom();
    EXPECT_EQ(g_RoomAiState, nullptr);
    LeaveZone();
    EXPECT_TRUE(g_Refusals.empty());
}

// The player goes on to the next room without this room's movement command, platform,
// motion bits or alternate stance.
TEST_F(RoomEntryTest, LeavingARoomClearsWhatThePlayerCarriedOfIt) {
    OV::Test::RoomDataFolder data;
    data.AddZone(1, {}, {Room(5)});
    Install(data);
    const OV::Test::TestActor player = OV::Test::PlaceTestActor(0);
    Enter(1, 0);
    SetActorMovementCommand(0, 5u | 7u << 16, 8);
    ActorModel& m = *player.model;
    m.platform = 3;
    m.motion = 0x23;
    m.flagsA |= 8;
    LeaveRoom();
    EXPECT_EQ(m.commandSpeed, 0);
    EXPECT_EQ(m.commandTarget, 0);
    EXPECT_EQ(m.platform, 0);
    EXPECT_EQ(m.motion, 0x20) << "only bits 0-4 go";
    EXPECT_EQ(m.flagsA & 8, 0);
    LeaveZone();
}

// Actors already in their slots when the room is set up stand on its floor; a moving one
// is left to its motion.
TEST_F(RoomEntryTest, RoomSetUpSettlesActorsAtRestOntoTheFloor) {
    OV::Test::RoomDataFolder data;
    data.AddZone(1, {}, {Room(5)});
    Install(data);
    OV::Test::PlaceTestActor(0);
    const OV::Test::TestActor resting = OV::Test::PlaceTestActor(3, {.x = 2 * 128 + 64, .y = -300, .z = 192});
    const OV::Test::TestActor falling = OV::Test::PlaceTestActor(4, {.x = 2 * 128 + 64, .y = -300, .z = 192});
    falling.model->motion = 3;
    Enter(1, 0);
    const int32_t floor = ((GetSmoothedFloorHeight(2 * 128 + 64, 192) & 0x7FFF) ^ 0x4000) - 0x4000;
    ASSERT_NE(floor, -300);
    EXPECT_EQ(resting.model->y, floor);
    EXPECT_EQ(falling.model->y, -300);
    g_ActorTable[3] = g_ActorTable[4] = nullptr;  // not the room's own: nothing to release
    g_ActorModelTable[3] = g_ActorModelTable[4] = nullptr;
    LeaveRoom();
    LeaveZone();
}

TEST_F(RoomEntryTest, TheCameraStartsAtItsRoomEntryPitchAndTheRoomIsShown) {
    OV::Test::RoomDataFolder data;
    data.AddZone(27, {}, {Room(1), Room(1)});
    Install(data);
    for (const auto& [room, pitch] : {std::pair{0, -384}, std::pair{1, -128}}) {
        g_ViewContext.angles.pitch = 0;
        g_ViewNearDepth = g_RoomNearDepth = 8;
        g_FieldCamera.yaw = 1024 * (room + 1);
        g_FieldCamera.distance = room == 0 ? kNearDistance : kFarDistance;
        g_HudState.hidden = 1;
        g_FieldOverlayShown = 0;
        Enter(27, room);
        EXPECT_TRUE(g_Refusals.empty());
        EXPECT_EQ(g_ViewContext.angles.pitch, pitch) << room;
        EXPECT_EQ(g_FieldCamera.pitch, pitch) << "the camera's own pitch, which its frames rebuild the view from";
        EXPECT_EQ(g_ViewContext.angles.yaw, 1024 * (room + 1)) << "the yaw the camera kept";
        EXPECT_EQ(g_FieldCamera.zoomMode, room == 0 ? 1 : 3);
        EXPECT_EQ(g_RoomNearDepth, 64) << "the room's polygons nearer than 64 are not drawn";
        EXPECT_EQ(g_HudState.hidden, 0) << "the HUD comes back with the field overlay";
        EXPECT_EQ(g_FieldOverlayShown, 1);
        EXPECT_EQ(g_RoomSections.visible, 1);
        EXPECT_EQ(g_ScreenTransition.state, kTransitionFadeIn);
        EXPECT_EQ(GetEventRunState(), kEventIdle);  // the room brings no entry event
        LeaveRoom();
        LeaveZone();
    }
}

// Reset modes of the script timer: 0 at every room entry, 1 at every zone entry, 2 when
// the area code changes. Leaving a room releases its triggers, actor slots and AI.
TEST_F(RoomEntryTest, TheScriptTimerResetsByItsModeAndLeavingTearsTheRoomDown) {
    OV::Test::RoomDataFolder data;
    data.AddZone(1, {}, {Room(5), Room(5), Room(6)});
    Install(data);
    // The entries: the zone with room 0 (area 5), room 1 (area 5), room 2 (area 6).
    struct Case {
        uint16_t scope;
        std::array<bool, 3> resets;
    };
    for (const Case& c : {Case{0, {true, true, true}}, Case{1, {true, false, false}}, Case{2, {true, false, true}}}) {
        ResetRoomTriggersState();
        g_RoomScene.lastAreaCode = 0;
        std::array<bool, 3> resets{};
        auto arm = [&] { g_ScriptTimer = {.mode = 1, .resetScope = c.scope, .frames = 5}; };
        auto reset = [] { return g_ScriptTimer.mode == 0 && g_ScriptTimer.frames == 0; };
        arm();
        Enter(1, 0);
        resets[0] = reset();
        for (int room : {1, 2}) {
            LeaveRoom();
            arm();
            g_RoomDestination.room = static_cast<uint8_t>(room);
            EnterRoom(room);
            resets[room] = reset();
        }
        EXPECT_EQ(resets, c.resets) << c.scope;
        // A model request still queued and actor markers up when the room is left.
        g_ActorMarkers[3] = 0x85;
        ModelLoadRequest pending{};
        pending.kind = kModelKindActorDisc;
        pending.actor = 3;
        ASSERT_EQ(QueueModelLoad(pending), 0);
        LeaveRoom();
        EXPECT_EQ(g_ActorMarkers[3], 0);
        EXPECT_EQ(FindFreeModelLoadSlot(), 0) << "the room's model requests went with it";
        LeaveZone();
        EXPECT_EQ(g_RoomTriggers.program, nullptr) << "leaving released the room's triggers";
        EXPECT_EQ(g_RoomAiState, nullptr) << "leaving tore the room AI down";
        EXPECT_EQ(g_NavTileGrid, nullptr);
        EXPECT_EQ(g_FramePacketBuffers[0], nullptr);
        EXPECT_EQ(g_ZoneTables.rooms, nullptr);
    }
    EXPECT_TRUE(g_Refusals.empty());
}

TEST_F(RoomEntryTest, ANewInGameStartDropsTheLoadsAndBlocksTheLastSessionLeft) {
    OV::Test::RoomDataFolder data;
    data.AddZone(1, {}, {Room(5)});
    data.AddZone(2, {}, {Room(5)});
    Install(data);
    g_RoomDestination = {1, 0, 0, 0, 0, 0};
    EnterZone(1);
    RequestRoomFileLoad(0);
    RequestZoneFileLoad(2);
    FileLoadSlot* slots[2] = {g_RoomScene.load.slot, g_ZoneState.load.slot};
    ASSERT_NE(slots[0], nullptr);
    ASSERT_NE(slots[1], nullptr);
    // The room's triggers too: a session that ends in its room (the game over's way to
    // the title) never frees them, and the next room entry would free them again.
    ASSERT_EQ(InstallRoomTriggers(OV::Test::TriggerProgramBuilder().Entry(1, 5, {}).Build(), {}, {}, 1), 0);
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    ClearRoomSections();
    InitEventInterpreter();
    EXPECT_EQ(g_RoomTriggers.program, nullptr);
    for (FileLoadSlot* slot : slots) EXPECT_EQ(slot->state, kFileLoadFree);
    EXPECT_EQ(g_RoomScene.load.buffer, nullptr);
    EXPECT_EQ(g_ZoneTables.rooms, nullptr);
    Enter(1, 0);  // loads again from the start
    EXPECT_EQ(g_RoomSections.loaded, 1);
    EXPECT_TRUE(g_Refusals.empty());
}

class RoomSceneTest : public RoomEntryTest {
protected:
    void Load(const OV::Test::RoomFileSpec& spec) {
        const std::string file = OV::Test::BuildRoomFile(spec);
        RoomFileHeader header{};
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        ASSERT_TRUE(CheckRoomFile(bytes, "ROOM.MPD", &header));
        ASSERT_EQ(ParseRoomSections(0, bytes.subspan(header.pairs[kRoomPairData].offset)), 1);
        ASSERT_EQ(ShowRoom(0), 1);
    }
};

TEST_F(RoomSceneTest, TheMeshIsDrawnWithTheCameraOctantsOnlyWhileTheRoomIsVisible) {
    OV::Test::RoomFileSpec spec;
    spec.sections[0] = OV::Test::BuildRoomMesh({{1, 0}});
    Load(spec);
    g_ViewContext.octantWord = 0x123FF;
    g_ViewContext.angles.yaw = 256;  // octants of 2304, 2112 and 2496 less the yaw: 4, 3, 4
    OV::Test::LogCapture log;
    DrawRoomScene();
    EXPECT_EQ(g_ViewContext.octantWord, 0x12318u);
    EXPECT_FALSE(log.Has(Core::LogLevel::Debug, "Invalid room geometry extent"));
    EXPECT_EQ(g_RoomScene.frameCounter, 1);

    EXPECT_EQ(HideRoom(1), 0);  // another index
    EXPECT_EQ(HideRoom(0), 1);
    g_ViewContext.octantWord = 0;
    DrawRoomScene();  // the per-frame steps run, the mesh is not drawn
    EXPECT_EQ(g_ViewContext.octantWord, 0u);
    EXPECT_EQ(g_RoomScene.frameCounter, 2);
    g_FramePacing = 4;
    SetAmbientFreeze(1);
    AdvanceRoomClock();
    EXPECT_EQ(GetRoomClock(), 0);
    SetAmbientFreeze(0);
    AdvanceRoomClock();
    EXPECT_EQ(GetRoomClock(), 4);
}

TEST_F(RoomSceneTest, AnInvalidMeshIsNeitherShiftedNorDrawnAndNoMeshDrawsNothing) {
    OV::Test::RoomFileSpec spec;
    spec.sections[0] = OV::Test::BuildRoomMesh({{2, 0}});
    spec.sections[0].resize(spec.sections[0].size() - 1);  // the second triangle runs past the section
    Load(spec);
    EXPECT_EQ(GetRoomSection(0)[4 + 64 + 8 + 30], 1);  // not shifted
    OV::Test::LogCapture log;
    DrawRoomScene();
    EXPECT_TRUE(log.Has(Core::LogLevel::Debug, "Invalid room geometry extent"));

    OV::Test::RoomFileSpec noMesh;
    noMesh.sections[10] = Info(1);
    ReleaseRoomData(0);
    Load(noMesh);
    g_ViewContext.octantWord = 0;
    DrawRoomScene();
    EXPECT_EQ(g_ViewContext.octantWord, 0u);
    EXPECT_EQ(ApplyCameraZone(1, 1, 0, 0), 0);  // no camera zones either
}

TEST_F(RoomSceneTest, TheMinimapSlidesInByOneAndOutByTwoClippedToItsCorner) {
    OV::Test::MapSceneRoomSpec map;
    map.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    map.lists = {std::vector<uint32_t>{0x020100}, {0x03020100}, {0x0100}, {0x0302}, {}};
    const std::vector<uint8_t> scene = OV::Test::BuildMapSceneSection({map});
    OV::Test::RoomFileSpec spec;
    spec.sections[14] = std::string(scene.begin(), scene.end());
    Load(spec);
    ASSERT_NE(GetRoomSection(14), nullptr);  // the scene parsed
    SetupScreenBuffers(320, 240, 512, 0, 0, 0);
    std::vector<PacketTag> table(kOrderingTableEntries);
    std::vector<uint8_t> buffer(4096);
    Render::PacketSpace space{&g_ViewContext.packetCursor, buffer.data() + buffer.size(), &g_ViewContext.frontEntry};
    Render::BindPacketSpace(&space);
    auto frame = [&] {
        Render::ClearOrderingTableReversed(table.data(), table.size());
        g_ViewContext.overlayEntry = table.data() + kOverlayEntry;
        g_ViewContext.packetCursor = buffer.data();
        DrawRoomScene();
        return g_RoomScene.minimapSlide;
    };
    Render::SetScreenOffset(160, 112);
    ResetOptionSettings();  // "simple map" 3 by default: the map and its frame
    g_ViewContext.angles.yaw = 1024;  // a quarter turn: the map turns to 1024 at its fixed tilt
    std::vector<int32_t> slides;
    for (int i = 0; i < 10; ++i) slides.push_back(frame());
    EXPECT_EQ(slides, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 8, 8}));
    const int16_t* r = Render::g_GeometryRegisters.rotation;
    EXPECT_EQ((std::vector<int16_t>(r, r + 9)),
              (std::vector<int16_t>{0, 0, 4096, 3138, 2633, 0, -2633, 3138, 0}));
    // Drawn first among the map's entries: its corner of the buffer the frame goes to
    // (index 0 now, so the one at x 320 after the swap); after them the whole buffer.
    const PacketTag* area = Render::ResolvePacketIndex(Render::PacketLink(table[kOverlayEntry + 5]));
    const PacketTag* restore = Render::ResolvePacketIndex(Render::PacketLink(table[kOverlayEntry + 3]));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(area[1], 0xE3000000u | 156u << 10 | 536u);
    EXPECT_EQ(area[2], 0xE4000000u | 219u << 10 | 631u);
    EXPECT_EQ(restore[1], 0xE3000000u | 320u);
    EXPECT_EQ(restore[2], 0xE4000000u | 223u << 10 | 639u);
    int32_t x = 0, y = 0;
    Render::GetScreenOffset(x, y);
    EXPECT_EQ(x, 160);  // restored after the draw at (392 - 16n, 196)
    EXPECT_EQ(y, 112);

    g_OptionSettings.simpleMap = 0;
    slides.clear();
    for (int i = 0; i < 5; ++i) slides.push_back(frame());
    EXPECT_EQ(slides, (std::vector<int32_t>{6, 4, 2, 0, 0}));
    EXPECT_EQ(Render::PacketLink(table[kOverlayEntry + 5]), Render::RegisterPacketAddress(&table[kOverlayEntry + 4]));

    g_OptionSettings.simpleMap = 1;
    space.end = buffer.data() + 12;  // room for one of its two area packets: no minimap this frame
    OV::Test::LogCapture log;
    frame();
    EXPECT_EQ(Render::PacketLink(table[kOverlayEntry + 5]), Render::RegisterPacketAddress(&table[kOverlayEntry + 4]));
    Render::BindPacketSpace(nullptr);
}

}  // namespace
}  // namespace OV::Game
