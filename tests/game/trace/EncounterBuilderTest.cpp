// The combat lab's encounter builder on a synthetic data folder: the catalogue of
// rooms and enemies, the checks of a request, the re-encoded spawn records and the
// lab weapons' source records.

#include "game/trace/EncounterBuilder.h"

#include "content/ContentStore.h"
#include "game/base/FileLoad.h"
#include "game/base/RoomScene.h"
#include "game/session/GameServices.h"
#include "game/sound/SoundSlots.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

using OV::Test::ZoneDefinitionSpec;

// Builds a spawn record that counts as hostile: byte 0 stays 0, byte 4 names the definition and
// byte 35 is 2. Bytes 3, 20 and 37 hold arbitrary marker values, so the whole-record comparisons
// in the tests notice if resolving or encoding a record disturbs a byte it should leave alone.
EnemyRecordBytes Hostile(uint8_t definition, uint8_t byte36 = 0) {
    EnemyRecordBytes r{};
    r[4] = definition;
    r[35] = 2;
    r[36] = byte36;
    r[3] = 0x33;
    r[20] = 0x44;
    r[37] = 0x55;
    return r;
}

// Room 1 of zone 1 (room 0's sector holds no file): a 4 x 4 grid whose tiles (1,0),
// (2,0) and (3,0) are blocked, a pit and without floor support, one door, and an enemy
// table of hostile records and one model actor.
std::string CatalogRoom() {
    OV::Test::CollisionGridSpec grid{4, 4, 0, std::vector<uint16_t>(32, 0), {}};
    grid.patterns.push_back({});
    grid.patterns.push_back({});
    // Only tile 3 is pointed at pattern 1, whose entry 5 is non-zero. The other descriptors stay 0
    // and select the all-zero pattern 0, so the lack of support shows up at (3,0) alone.
    grid.patterns[1][5] = 0x80;
    grid.descriptors[3] = 1;
    std::vector<uint32_t> floor(16, 0);
    // One floor word is written per tile, indexed by z * 4 + x. Word 1 gives tile (1,0) class 1
    // and word 2 gives tile (2,0) class 2 in the catalogue test.
    floor[1] = 0x0400;
    floor[2] = 0x20000;
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildCollisionGrid(grid);
    spec.sections[2] = OV::Test::BuildTileWords(floor);
    const TransitionRecord door{.zone = 1, .room = 0};
    spec.sections[3].assign(reinterpret_cast<const char*>(&door), sizeof door);
    // Byte 4 stays 0, so this record also names definition 0. It sits in row 1 with byte 36 clear,
    // and would be chosen ahead of row 2 if byte 0 were not checked.
    EnemyRecordBytes model{};
    model[0] = 1;
    model[35] = 2;
    // The position in this list is the sourceRow the catalogue test expects, so reordering or
    // inserting records changes those numbers. Definitions 2 and 4 have no record here.
    spec.placements = {Hostile(0, 1), model, Hostile(0), Hostile(3), Hostile(5), Hostile(1), Hostile(6)};
    return OV::Test::BuildRoomFile(spec);
}

// Definition 0 carries the sword's source equipment (choice 2: blade 15, grip 96,
// model 15, grip check 1).
std::string Zone1Definition(uint32_t i, bool changedWeapon) {
    // Each index spoils one property, so that each enemy gets its own reason in the catalogue.
    // Definitions 2 and 4 are left plain: 2 fails through its actor sector and 4 through having no
    // spawn record. With changedWeapon, byte 56 of definition 0 goes from 2 to 3, which is enough
    // for the sword's source check to fail.
    ZoneDefinitionSpec d;
    d.name = OV::Test::EncodeGameName("Goblin A");
    if (i == 0) d.bytes = {{52, 15}, {55, 15}, {56, changedWeapon ? 3 : 2}, {100, 96}, {104, 1}};
    if (i == 1) d.value28 = 0;
    if (i == 3) d.modelIndex = 9;
    if (i == 5) d.kind = 172;
    if (i == 6) d.actorClass = 7;
    return OV::Test::BuildZoneDefinition(d);
}

// Describes the folder in memory; nothing reaches the disk until Install writes it. Zone 1 is the
// readable one, and the other zone files are each unusable in a different way.
OV::Test::RoomDataFolder LabFolder(bool changedWeapon = false) {
    OV::Test::RoomDataFolder data;
    const uint32_t archive = data.Add("MAP/Z001.ZUD", std::string(64, 'z')).first;
    OV::Test::ZoneFileSpec zone1;
    // This entry takes index 0, which is why the room passed to AddZone below becomes room 1.
    zone1.rooms = {{99999, 100}};
    for (uint32_t i = 0; i < 7; ++i) {
        zone1.definitions.push_back(Zone1Definition(i, changedWeapon));
        // Sector 0 stands for no archive, so definition 2 is reported with a missing model archive
        // while the others share one archive.
        zone1.actorSectors.push_back(i == 2 ? 0 : archive);
    }
    zone1.musicId = 3;
    data.AddZone(1, zone1, {CatalogRoom()});
    data.Add("MAP/ZONE002.ZND", std::string(27, '\0'));
    std::string stride = OV::Test::BuildZoneFile({});
    // The altered word makes zone 3 fail on its room table stride, a different warning from the
    // one the 27-byte zone 2 gives.
    OV::Test::PutU32(stride, 4, 12);
    stride.resize(64, '\0');
    data.Add("MAP/ZONE003.ZND", stride);
    data.Add("MAP/ZONE-01.ZND", std::string(27, '\0'));
    // 4294967297 is 2^32 + 1 and would wrap to zone 1 in 32 bits. Neither this name nor ZONE-01
    // may produce a catalogue entry or a warning.
    data.Add("MAP/ZONE4294967297.ZND", std::string(27, '\0'));
    return data;
}

// Gives each test fresh game state and its own temporary folder. Tests that need content call
// Install themselves, so a test can also run without it or swap it midway.
class EncounterBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        // Set after the reset so that it applies to the fresh state. Definition 6 has actor class
        // 7, and this entry is what makes it a large enemy.
        g_ActorPairTable[7] = 1;
    }
    // Each call writes to a new numbered subfolder, so a second Install in the same test never
    // mixes its files with the first one's. A failed assertion here ends only this helper, not the
    // calling test.
    void Install(const OV::Test::RoomDataFolder& data) {
        const std::filesystem::path folder = dir_ / std::to_string(folders_++);
        data.Write(folder);
        ASSERT_TRUE(Content::LoadContentStore(folder));
    }
    OV::Test::TempDir dir_;
    int folders_ = 0;
    // Members are destroyed in reverse order, so this scope ends before dir_ is destroyed.
    Content::ScopedContentStore scope_;
};

TEST_F(EncounterBuilderTest, TheCatalogueListsReadableZonesWithTheirRoomsAndEachEnemysReason) {
    Content::UninstallContentStore();
    EXPECT_EQ(BuildEncounterRoom(0).ErrorText(), "extracted data is not open");
    Install(LabFolder());
    OV::Test::LogCapture log(Core::LogLevel::Warn, "*");
    auto built = BuildEncounterRoom(0);
    ASSERT_TRUE(built) << built.ErrorText();
    // The comparison is exact, so it also proves that the badly named zone files and the missing
    // room 0 log no warning under this tag.
    EXPECT_EQ(log.Messages(Core::LogLevel::Warn, "encounter.catalog"),
              (std::vector<std::string>{"MAP/ZONE002.ZND: content section is outside its file",
                                        "MAP/ZONE003.ZND: invalid zone room table stride"}));
    ASSERT_EQ(built.Value().size(), 1u);
    const EncounterCatalog& c = built.Value()[0];
    EXPECT_EQ(c.zone, 1u);
    EXPECT_EQ(c.waveBankWord, 3u);
    ASSERT_EQ(c.rooms.size(), 2u);
    // An unreadable room stays in the list with its reason, which keeps the index of each later
    // room equal to its number in the zone.
    EXPECT_EQ(c.rooms[0].reason, "room asset is missing");
    const EncounterRoomEntry& room = c.rooms[1];
    EXPECT_EQ(room.reason, "");
    // Room 1's file name ends in R00, so a room's number cannot be read off its path.
    EXPECT_EQ(room.path, "MAP/Z001R00.MPD");
    EXPECT_EQ(room.width, 4u);
    EXPECT_EQ(room.halfDepth, 2u);
    ASSERT_EQ(room.tileClasses.size(), 16u);
    EXPECT_EQ(std::vector<uint32_t>(room.tileClasses.begin(), room.tileClasses.begin() + 5),
              (std::vector<uint32_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(room.doors.size(), 1u);

    // A row of -1 means no source record was kept. Definition 1 gets -1 although row 5 names it,
    // while definition 5 keeps row 4 along with its reason, so a reason does not imply a missing
    // row.
    struct Expected {
        const char* reason;
        int32_t row;
        bool large;
    } expected[] = {
        {"", 2, false},  // the record without byte 36 comes before the one with it
        {"not a supported combat actor definition", -1, false},
        {"enemy model archive is missing", -1, false},
        {"enemy model index is outside its zone", -1, false},
        {"no hostile spawn record in this zone", -1, false},
        {"requires unsupported orbiting boss arena", 4, false},
        {"", 6, true},
    };
    // Must be fatal, because the loop below indexes c.enemies by the length of the expected table.
    ASSERT_EQ(c.enemies.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(c.enemies[i].reason, expected[i].reason) << i;
        EXPECT_EQ(c.enemies[i].sourceRow, expected[i].row) << i;
        EXPECT_EQ(c.enemies[i].large, expected[i].large) << i;
    }
    EXPECT_EQ(c.enemies[0].name, "Goblin A");
    EXPECT_EQ(c.enemies[0].sourcePath, "MAP/Z001R00.MPD");

    auto source = ResolveSpawnProfile(c.enemies[0]);
    ASSERT_TRUE(source) << source.ErrorText();
    EXPECT_EQ(source.Value(), Hostile(0));
    EncounterEnemyEntry changed = c.enemies[0];
    changed.sourceRow = 3;  // names definition 3
    EXPECT_EQ(ResolveSpawnProfile(changed).ErrorText(), "source spawn record changed or is not hostile");
    // The room has seven records, rows 0 to 6, so row 7 is the first one past the end.
    changed.sourceRow = 7;
    EXPECT_EQ(ResolveSpawnProfile(changed).ErrorText(), "source spawn record changed or is not hostile");
    changed.sourceRow = -1;
    EXPECT_EQ(ResolveSpawnProfile(changed).ErrorText(), "source spawn profile is missing");
}

TEST_F(EncounterBuilderTest, CollisionGridsFrom1To32TilesASideAreAccepted) {
    // Tests both edges of the range and the first value outside each, once as the width and once
    // as the depth, with the other side held at 4.
    for (const int16_t side : {0, 1, 32, 33}) {
        for (const bool depth : {false, true}) {
            const int16_t w = depth ? 4 : side, d = depth ? side : 4;
            const size_t tiles = size_t(std::max<int16_t>(w, 0)) * std::max<int16_t>(d, 0);
            // Four bytes per tile are supplied for the grid and for the floor words, so the
            // 33-tile cases are refused for their dimensions and not for a short section.
            const std::string grid = OV::Test::BuildFlatCollisionGrid(w, d, 0, 0) + std::string(4 * tiles, '\0');
            const std::string floor(4 * tiles, '\0');
            const auto r = LoadEncounterCollisionGrid(
                {reinterpret_cast<const uint8_t*>(grid.data()), grid.size()},
                {reinterpret_cast<const uint8_t*>(floor.data()), floor.size()});
            const bool ok = side >= 1 && side <= 32;
            EXPECT_EQ(static_cast<bool>(r), ok) << side << (depth ? " deep" : " wide");
            if (!ok) {
                EXPECT_EQ(r.ErrorText(), "unsupported collision grid dimensions");
            } else {
                EXPECT_EQ(r.Value().tileClasses.size(), tiles);
            }
        }
    }
    const uint8_t shortSection[7] = {};
    EXPECT_EQ(LoadEncounterCollisionGrid(shortSection, {}).ErrorText(), "content section is outside its file");
    const std::string grid = OV::Test::BuildFlatCollisionGrid(2, 2, 0, 0);
    // A 2 x 2 grid needs 16 bytes of floor words at four per tile, and only 7 are given.
    EXPECT_EQ(LoadEncounterCollisionGrid({reinterpret_cast<const uint8_t*>(grid.data()), grid.size()},
                                         std::span<const uint8_t>(shortSection, 7))
                  .ErrorText(),
              "content section is outside its file")
        << "floor flags shorter than the tiles";
}

TEST_F(EncounterBuilderTest, NamesDecodeWithinTheir24Bytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* name;
    } cases[] = {
        {{10, 36, 0, 9, 143, 61, 231, 10}, "Aa09 z"},
        {{229, 11, 250, 99, 12, 251, 99, 13, 200}, "B CD?"},
        {std::vector<uint8_t>(24, 11), "BBBBBBBBBBBBBBBBBBBBBBBB"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeEncounterName(c.bytes), c.name);
    std::vector<uint8_t> last(24, 12);
    // The code's second byte would be byte 24, outside the name. Appending a 25th byte below makes
    // it present in the input, yet the result must stay the same.
    last[23] = 250;
    EXPECT_EQ(DecodeEncounterName(last), std::string(23, 'C')) << "a two-byte code at 23 ends the name";
    last.push_back(10);
    EXPECT_EQ(DecodeEncounterName(last), std::string(23, 'C')) << "never past 24 bytes";
    // Zero means the path is not a usable zone file. Numbers 1 to 255 are accepted; the
    // twenty-digit name checks a value that does not fit in 64 bits.
    for (const auto& [path, zone] : std::vector<std::pair<std::string, uint32_t>>{
             {"MAP/ZONE001.ZND", 1}, {"MAP/ZONE255.ZND", 255}, {"MAP/ZONE256.ZND", 0}, {"MAP/ZONE-01.ZND", 0},
             {"MAP/ZONE000.ZND", 0}, {"MAP/ZONE99999999999999999999.ZND", 0}, {"MAP/ZONE.ZND", 0},
             {"MAP/ZONE01A.ZND", 0}, {"MAP/ZONE001.MPD", 0}})
        EXPECT_EQ(EncounterZoneNumber(path), zone) << path;
}

// A catalogue made by hand: a 4 x 4 room whose tile (1,1) is a pit, enemy 0, a large
// enemy 1 and enemy 2 that cannot be staged.
EncounterCatalog HandCatalog() {
    EncounterCatalog c;
    c.zone = 1;
    EncounterRoomEntry room;
    room.room = 0;
    room.width = room.depth = 4;
    room.tileClasses.assign(16, kTileWalkable);
    // Index 5 is z * width + x = 1 * 4 + 1.
    room.tileClasses[5] = kTilePit;
    c.rooms.push_back(room);
    c.enemies.push_back({.definition = 0});
    c.enemies.push_back({.definition = 1, .large = true});
    c.enemies.push_back({.definition = 2, .reason = "no hostile spawn record in this zone"});
    return c;
}

TEST_F(EncounterBuilderTest, RequestsAreCheckedInOrderAndEveryProblemIsListed) {
    // Maps music 20 to a wave bank and leaves 21 unmapped, which the two music cases below rely
    // on.
    Audio::g_SoundFileTables.musicBank[20] = 4;
    const auto enemy = [](uint32_t d, uint32_t x, uint32_t z) { return EncounterPlacement{d, x, z, 0, 0}; };
    // A request that passes by itself: the player stands on walkable tile (3,3) and there are no
    // enemies. Each case therefore fails only for what its change function sets.
    const auto base = [] {
        EncounterRequest r;
        r.zone = 1;
        r.player = {0, 3, 3, 0, 0};
        return r;
    };
    // The errors are compared as an ordered list, so moving a check in the validator breaks cases
    // even when the same problems are found.
    struct Case {
        const char* name;
        std::function<void(EncounterRequest&, EncounterCatalog&)> change;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {"valid", [&](EncounterRequest& r, EncounterCatalog&) { r.placements = {enemy(0, 0, 0)}; }, {}},
        {"policies",
         [&](EncounterRequest& r, EncounterCatalog&) {
             r.roomPolicy = 1;
             r.placements = {enemy(0, 0, 0)};
         },
         {"production rooms cannot override original actors"}},
        {"unknown policy", [](EncounterRequest& r, EncounterCatalog&) { r.roomPolicy = 2; },
         {"unsupported encounter room policy"}},
        {"external event",
         [&](EncounterRequest& r, EncounterCatalog&) {
             r.hasExternalEvent = true;
             r.externalEvent = 10000;
             r.placements = {enemy(0, 0, 0)};
         },
         {"external event must be a four-digit asset number",
          "external event components require isolated entry and no enemy overrides"}},
        {"room-local event",
         [](EncounterRequest& r, EncounterCatalog&) {
             r.hasRoomLocalEvent = true;
             r.roomLocalEvent = 16;
         },
         {"room-local event selector must be in 0..15",
          "room-local events require production room events and no external event"}},
        {"music, stats, profile, weapon, zone",
         [](EncounterRequest& r, EncounterCatalog& c) {
             r.inheritedMusic = 21;
             r.statOverrides.values[kStatAgility] = 1000;
             r.profile = 8;
             r.weapon = 11;
             c.zone = 2;
             c.waveBankWord = 1;
         },
         {"inherited music has no mapped wave bank", "TAVREK STAT OVERRIDES MUST BE IN 1..999",
          "unsupported Tavrek profile", "unsupported Tavrek weapon", "zone does not match catalog",
          "inherited music requires a zone that keeps the previous wave bank"}},
        {"mapped music in a zone that keeps the bank", [](EncounterRequest& r, EncounterCatalog&) { r.inheritedMusic = 20; },
         {}},
        {"room not in the zone",
         [](EncounterRequest& r, EncounterCatalog&) {
             r.room = 5;
             r.profile = 9;
         },
         {"room is not in the selected zone"}},
        {"placements",
         [&](EncounterRequest& r, EncounterCatalog& c) {
             c.rooms[0].reason = "room asset is missing";
             r.player = {0, 1, 1, 0, 0};
             // Both the player and enemy 1 stand on the pit at (1,1), giving two pit errors and
             // one shared-tile error. Enemy 2 is unknown and has x = 4, so it gives two errors.
             // Enemy 3 cannot be staged, enemy 4 has facing 4, and enemy 5 has 2 in its last
             // field, where 1 is the highest accepted. An unreadable room does not stop these
             // checks.
             r.placements = {enemy(0, 1, 1), enemy(9, 4, 0), enemy(2, 0, 0), {0, 2, 2, 4, 0}, {0, 2, 3, 0, 2}};
         },
         {"room asset is missing", "TAVREK TILE (1,1): PIT TILE", "two actors occupy the same starting tile",
          "ENEMY 1 TILE (1,1): PIT TILE", "enemy is not in the selected zone",
          "placement is outside supported room coordinates", "no hostile spawn record in this zone",
          "placement is outside supported room coordinates", "placement is outside supported room coordinates"}},
        {"floor data missing",
         [&](EncounterRequest& r, EncounterCatalog& c) {
             // Only indices 0 to 9 remain. Tile (3,3) is index 15 and (3,2) is index 11, so both
             // lack a class.
             c.rooms[0].tileClasses.resize(10);
             r.placements = {enemy(0, 3, 2)};
         },
         {"TAVREK TILE (3,3): FLOOR DATA UNAVAILABLE", "ENEMY 1 TILE (3,2): FLOOR DATA UNAVAILABLE"}},
        {"large enemies exhaust slots 0..7",
         [&](EncounterRequest& r, EncounterCatalog&) {
             // The four large enemies take 0 to 3 as first slots and 4 to 7 as partners, leaving
             // nothing for the small fifth one.
             r.placements = {enemy(1, 0, 0), enemy(1, 1, 0), enemy(1, 2, 0), enemy(1, 3, 0), enemy(0, 0, 1)};
         },
         {"enemy actor slots exhausted"}},
    };
    for (const Case& c : cases) {
        // Every case works on fresh copies, so changes made by one cannot leak into the next.
        EncounterRequest request = base();
        EncounterCatalog catalog = HandCatalog();
        c.change(request, catalog);
        EXPECT_EQ(ValidateEncounterPolicy(request, catalog), c.errors) << c.name;
    }
    EncounterRequest request = base();
    // Traced in order: the small enemy takes 0, the large one 1 and 5, the next small one 2, and
    // the last large one 3 and 7. The output holds only the first slot of each.
    request.placements = {enemy(0, 0, 0), enemy(1, 1, 0), enemy(0, 2, 0), enemy(1, 0, 1)};
    std::vector<uint32_t> slots;
    EXPECT_TRUE(ValidateEncounterPolicy(request, HandCatalog(), &slots).empty());
    EXPECT_EQ(slots, (std::vector<uint32_t>{0, 1, 2, 3})) << "large ones take s and s + 4";
    // First slots must lie in 0 to 7, but a partner slot may go beyond that, as 8 does here.
    request.placements = {enemy(0, 0, 0), enemy(0, 1, 0), enemy(0, 2, 0), enemy(0, 3, 0), enemy(1, 0, 1)};
    slots.clear();
    EXPECT_TRUE(ValidateEncounterPolicy(request, HandCatalog(), &slots).empty());
    EXPECT_EQ(slots.back(), 4u) << "a large one after four small ones pairs 4 with 8";
}

TEST_F(EncounterBuilderTest, EncodingPutsTheTileSlotAndFacingIntoTheSourceRecord) {
    const EnemyRecordBytes source = Hostile(6, 1);
    auto r = EncodeHostileSpawn(source, {6, 31, 7, 3, 1}, 7);
    ASSERT_TRUE(r) << r.ErrorText();
    // Starting from a copy of the source means that every byte not listed below must come through
    // unchanged. Byte 36 is 1 in the source and has to be cleared.
    EnemyRecordBytes expected = source;
    expected[1] = 7;
    expected[12] = 31;
    expected[13] = 1;
    expected[14] = 7;
    expected[15] = 3;
    expected[36] = 0;
    EXPECT_EQ(r.Value(), expected);
    // Each placement goes one step past a limit: 31 for both coordinates, 3 for facing and 1 for
    // the last field. Then come slot 8 and a placement whose definition differs from the record's.
    struct Case {
        EncounterPlacement placement;
        uint32_t slot;
        const char* error;
    } cases[] = {
        {{6, 32, 0, 0, 0}, 0, "placement exceeds the production encoding"},
        {{6, 0, 32, 0, 0}, 0, "placement exceeds the production encoding"},
        {{6, 0, 0, 4, 0}, 0, "placement exceeds the production encoding"},
        {{6, 0, 0, 0, 2}, 0, "placement exceeds the production encoding"},
        {{6, 0, 0, 0, 0}, 8, "unsupported hostile spawn record"},
        {{5, 0, 0, 0, 0}, 0, "unsupported hostile spawn record"},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeHostileSpawn(source, c.placement, c.slot).ErrorText(), c.error);
    EnemyRecordBytes model = source;
    model[0] = 1;
    EXPECT_EQ(EncodeHostileSpawn(model, {6, 0, 0, 0, 0}, 0).ErrorText(), "unsupported hostile spawn record");
    // The placement matches the record here, so the refusal comes from definition 127 itself.
    EXPECT_EQ(EncodeHostileSpawn(Hostile(127), {127, 0, 0, 0, 0}, 0).ErrorText(), "unsupported hostile spawn record");
}

TEST_F(EncounterBuilderTest, LabWeaponsComeFromTheirZonesEquipmentRecords) {
    Install(LabFolder());
    for (const uint32_t choice : {0u, 10u})
        EXPECT_EQ(ChooseEncounterWeapon(choice).ErrorText(), "weapon choice has no source equipment record");
    // Choice 1 reads its record from zone 9, which the folder does not contain, so the error names
    // the file.
    EXPECT_EQ(ChooseEncounterWeapon(1).ErrorText(), "missing weapon source MAP/ZONE009.ZND");
    OV::Test::LogCapture log(Core::LogLevel::Info, "*");
    auto sword = ChooseEncounterWeapon(2);
    ASSERT_TRUE(sword) << sword.ErrorText();
    EXPECT_EQ(sword.Value().hasValue, 1);
    EXPECT_EQ(sword.Value().category, 2);
    EXPECT_EQ(sword.Value().block[0], 15) << "blade id at byte 52 of the definition";
    // The logged values come from definition 0, where byte 100 holds the grip 96; actor=0 is that
    // definition's index.
    EXPECT_TRUE(log.Has("choice=sword source=MAP/ZONE001.ZND actor=0 blade=15 grip=96 model=15"));

    // Loads a second folder in place of the first, differing only in byte 56 of definition 0. The
    // choice must now fail and not fall back on the values read earlier.
    Install(LabFolder(true));
    EXPECT_EQ(ChooseEncounterWeapon(2).ErrorText(), "weapon source record changed: MAP/ZONE001.ZND");
}

}  // namespace
}  // namespace OV::Game
