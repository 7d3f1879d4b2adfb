/*
 * Checks how LoadRoomContentForResume finds a room through its zone's table and validates the room
 * file, using generated MPD and ZND files. The fixture collects files in data_, writes them to a
 * temporary folder, loads that folder as the content store and asks for one room. The table-driven
 * tests vary a field or a size per case, either before a file is built or in its finished bytes,
 * and compare the error text. Room files are added before the zone file, because the zone table is
 * built from what Add returns for them.
 */
#include "game/save/RoomContent.h"

#include "content/ContentStore.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace OV::Game::Save {
namespace {

using OV::Test::BuildRoomFile;
using OV::Test::BuildZoneFile;
using OV::Test::PutU32;
using OV::Test::RoomFileSpec;
using OV::Test::SaveRoomSpec;

class RoomContentLookup : public ::testing::Test {
protected:
    // Zone 7 with the given rooms (each added as its own MPD), then the store opened.
    Core::Result<RoomContent> LoadRoom(const std::vector<std::string>& rooms, uint32_t room,
                                       const std::function<void(std::string&)>& editZone = {}) {
        OV::Test::ZoneFileSpec spec;
        for (size_t i = 0; i < rooms.size(); ++i) {
            // The value returned by Add, whose first member is the start sector, becomes table
            // entry i, so a position in rooms is also the room number to ask for.
            spec.rooms.push_back(data_.Add("MAP/Z007R" + std::to_string(i) + ".MPD", rooms[i]));
        }
        std::string zone = BuildZoneFile(spec);
        // The edit patches the built zone before it is stored, so a case that shortens the zone
        // also gets a stored file of the shorter size.
        if (editZone) editZone(zone);
        data_.Add("MAP/ZONE007.ZND", zone);
        return Open(7, room);
    }
    Core::Result<RoomContent> Open(uint32_t zone, uint32_t room) {
        data_.Write(dir_.Path());
        // EXPECT is used because GoogleTest's fatal ASSERT macros return without a value, which a
        // method returning a Result does not allow.
        EXPECT_TRUE(Content::LoadContentStore(dir_.Path()));
        return LoadRoomContentForResume(*Content::InstalledContentStore(), zone, room);
    }
    static std::string Room(int16_t w = 4, int16_t h = 3) { return BuildRoomFile(SaveRoomSpec(w, h, 77, 2)); }

    OV::Test::TempDir dir_;
    OV::Test::RoomDataFolder data_;
    Content::ScopedContentStore scope_;
};

TEST_F(RoomContentLookup, ReadsTheRoomFactsOfAValidRoom) {
    // The 5 by 6 room is entry 1 behind a 4 by 3 room in entry 0, so the sizes below prove that
    // the requested entry was followed and not the first one.
    const std::string room = Room(5, 6);
    Core::Result<RoomContent> content = LoadRoom({Room(), room}, 1);
    ASSERT_TRUE(content) << content.ErrorText();
    EXPECT_EQ(content->collisionWidth, 5);
    EXPECT_EQ(content->collisionHeight, 6);
    EXPECT_EQ(content->ActorArea(), 77);
    EXPECT_EQ(content->placementCount, 2u);
    EXPECT_EQ(content->fileBytes.size(), room.size());
    // Sections lie back to back after the 48-byte header and the 96-byte length table.
    EXPECT_EQ(content->sectionOffsets[0], 48u + 96u);
    // With sections back to back, section 10 can start at the end of section 1 only because
    // sections 2 to 9 are empty in the built room.
    EXPECT_EQ(content->sectionOffsets[10], content->sectionOffsets[1] + content->sectionLengths[1]);
}

TEST_F(RoomContentLookup, RefusesZonesAndTablesThatDoNotHoldTheRoom) {
    // Nothing was added to data_, so zone 9 has no file and the lookup ends before a room table
    // could be read.
    EXPECT_EQ(Open(9, 0).ErrorText(), "zone asset is missing");
}

// One change to the zone file and its expected outcome. In the file, the word at byte 0 is the
// room table's offset, the word at byte 4 is its length in bytes, and an entry takes 8 bytes.
struct ZoneCase {
    const char* name;
    uint32_t room;
    std::function<void(std::string&)> edit;
    const char* error;  // null: accepted
};

TEST_F(RoomContentLookup, ZoneTableCases) {
    // Two rooms make a 16-byte table, so room 1 is the last one and room 2, equal to 16 / 8, is
    // refused. Length 12 refuses even room 0, whose 8 bytes would fit, because the table must hold
    // whole entries. Offset 0xFFFFFFF0 and length 0xFFFFFFF8 are -16 and -8 when read as signed. A
    // length equal to the file size overruns the file because the table starts at byte 28.
    const ZoneCase cases[] = {
        {"last room", 1, {}, nullptr},
        {"room at length / 8", 2, {}, "room is outside the zone room table"},
        {"length 12", 0, [](std::string& z) { PutU32(z, 4, 12); }, "room is outside the zone room table"},
        {"negative table offset", 0, [](std::string& z) { PutU32(z, 0, 0xFFFFFFF0u); }, "content section is outside its file"},
        {"negative table length", 0, [](std::string& z) { PutU32(z, 4, 0xFFFFFFF8u); }, "content section is outside its file"},
        {"table past the end", 0, [](std::string& z) { PutU32(z, 4, uint32_t(z.size())); }, "content section is outside its file"},
        {"zone under 28 bytes", 0, [](std::string& z) { z.resize(27); }, "content record is outside its file"},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass adds the same file names again, so the files collected by the previous pass
        // have to go first.
        data_ = {};
        Core::Result<RoomContent> content = LoadRoom({Room(), Room()}, c.room, c.edit);
        if (c.error == nullptr) {
            EXPECT_TRUE(content) << content.ErrorText();
        } else {
            EXPECT_EQ(content.ErrorText(), c.error);
        }
    }
}

TEST_F(RoomContentLookup, RequestedSizeMustBeTheFileOrItsSectors) {
    // A 5,000-byte room file covers three sectors (6,144 bytes).
    std::string room = Room();
    // 5,000 is not a multiple of 2,048, which keeps the file size and the sector allocation apart
    // so that each is tested as a request of its own. 4,096 is a whole number of sectors too, but
    // one too few.
    room.resize(5000, '\0');
    const struct {
        uint32_t requested;
        bool accepted;
    } cases[] = {{6144, true}, {5000, true}, {4096, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        data_ = {};
        // The first table entry starts at byte 28 with the sector, and the requested size follows
        // 4 bytes later. Only that size is patched here.
        Core::Result<RoomContent> content =
            LoadRoom({room}, 0, [&](std::string& z) { PutU32(z, 28 + 4, c.requested); });
        if (c.accepted) {
            EXPECT_TRUE(content) << content.ErrorText();
        } else {
            EXPECT_EQ(content.ErrorText(), "zone 7/room 0: MAP/Z007R0.MPD request " + std::to_string(c.requested) +
                                               " bytes does not match file 5000 or sector allocation 6144");
        }
    }
}

TEST_F(RoomContentLookup, SectorMustStartAnUpperCaseMpd) {
    std::string big = Room();
    big.resize(5000, '\0');
    // A sector inside the file but after its first.
    Core::Result<RoomContent> inside =
        LoadRoom({big}, 0, [](std::string& z) { PutU32(z, 28, OV::Test::GetU32(z, 28) + 1); });
    // The first 17 characters stop short of the sector number, which depends on where the fixture
    // placed the file. The next check covers the fixed words after the number.
    EXPECT_EQ(inside.ErrorText().substr(0, 17), "zone 7/room 0: se");
    EXPECT_NE(inside.ErrorText().find("does not identify an MPD start"), std::string::npos);

    data_ = {};
    const auto lower = data_.Add("MAP/Z007R0.mpd", Room());
    // This entry points at the exact first sector of the file, so the lower-case extension alone
    // causes the refusal.
    data_.Add("MAP/ZONE007.ZND", BuildZoneFile(OV::Test::ZoneFileSpec{.rooms = {lower}}));
    EXPECT_EQ(Open(7, 0).ErrorText(), fmt::format("zone 7/room 0: sector {} does not identify an MPD start", lower.first));
}

TEST_F(RoomContentLookup, AllocationOfAHugeEntryIsComputedWithoutWrapping) {
    // 0xFFFFF801 bytes cover 0x200000 sectors: 2^32 bytes of allocation, 0 in 32 bits.
    data_.otherRows = "9000\t4294965249\traw\tMAP/HUGE.MPD\n";
    // The entry is written by hand: sector 9000, as in the row above, with a request of 2,048
    // bytes. Rounding up in 32 bits would add 2,047 to 0xFFFFF801 and arrive at 0, so the expected
    // 4294967296 shows that a wider type is used.
    data_.Add("MAP/ZONE007.ZND", BuildZoneFile(OV::Test::ZoneFileSpec{.rooms = {{9000, 2048}}}));
    EXPECT_EQ(Open(7, 0).ErrorText(),
              "zone 7/room 0: MAP/HUGE.MPD request 2048 bytes does not match file 4294965249 or sector allocation "
              "4294967296");
}

// One room file variant and its expected outcome. The spec hook changes the input of
// BuildRoomFile, while the edit hook patches finished bytes and can therefore make header fields
// disagree with the data.
struct RoomCase {
    const char* name;
    std::function<void(RoomFileSpec&)> spec;
    std::function<void(std::string&)> edit;
    const char* error;  // null: accepted
};

TEST_F(RoomContentLookup, RoomFileCases) {
    auto grid = [](int16_t w, int16_t h, std::vector<uint16_t> descriptors = {}, size_t patterns = 1,
                   size_t trim = 0) {
        // The inner lambda copies its captures because it runs long after grid has returned and
        // its parameters are gone.
        return [=](RoomFileSpec& s) {
            OV::Test::CollisionGridSpec g{w, h, 0, descriptors, std::vector<std::array<uint8_t, 16>>(patterns)};
            s.sections[1] = OV::Test::BuildCollisionGrid(g);
            // Trimming cuts bytes off the section's tail: off the last pattern, or off the
            // descriptors when there are no patterns.
            s.sections[1].resize(s.sections[1].size() - trim);
        };
    };
    // Several cases sit right at a limit. Descriptor 2 names the third 16-byte pattern, so three
    // patterns just fit and one trimmed byte breaks them. Placement records take 40 bytes: 41 is
    // no multiple, and 0xFFFFFFD8 is -40, a multiple that still has to be refused. Two records
    // need 80 bytes, so an offset of size - 40 overruns the file by 40. A section block at size -
    // 95 leaves its 96-byte length table one byte short.
    const RoomCase cases[] = {
        {"grid 32 x 32", grid(32, 32), {}, nullptr},
        {"grid 33 x 1", grid(33, 1), {}, "unsupported room collision dimensions"},
        {"grid 0 x 5", grid(0, 5), {}, "unsupported room collision dimensions"},
        {"descriptors past the section", grid(2, 2, {}, 0, 1), {}, "content section is outside its file"},
        {"pattern ends at the section's end", grid(2, 2, {0, 0, 0, 2}, 3), {}, nullptr},
        {"pattern one byte past", grid(2, 2, {0, 0, 0, 2}, 3, 1), {}, "collision descriptor references a missing pattern"},
        {"grid header of 7 bytes", [](RoomFileSpec& s) { s.sections[1].resize(7); }, {},
         "room collision or environment header is truncated"},
        {"room info of 88 bytes", [](RoomFileSpec& s) { s.sections[10] = OV::Test::BuildRoomInfo(77, 88); }, {}, nullptr},
        {"room info of 87 bytes", [](RoomFileSpec& s) { s.sections[10] = OV::Test::BuildRoomInfo(77, 87); }, {},
         "room collision or environment header is truncated"},
        {"no placements", [](RoomFileSpec& s) { s.placements.clear(); }, {}, nullptr},
        {"placement length 41", {}, [](std::string& f) { PutU32(f, 36, 41); }, "invalid room actor placement table"},
        {"negative placement length", {}, [](std::string& f) { PutU32(f, 36, 0xFFFFFFD8u); },
         "invalid room actor placement table"},
        {"placements past the end", {}, [](std::string& f) { PutU32(f, 32, uint32_t(f.size()) - 40); },
         "invalid room actor placement table"},
        {"a later section past the end", {}, [](std::string& f) { PutU32(f, 144 - 96 + 4 * 20, uint32_t(f.size())); },
         "content section is outside its file"},
        {"negative section block offset", {}, [](std::string& f) { PutU32(f, 0, 0xFFFFFF00u); },
         "content record is outside its file"},
        {"length table past the end", {}, [](std::string& f) { PutU32(f, 0, uint32_t(f.size()) - 95); },
         "content record is outside its file"},
        {"lengths that wrap in 32 bits", {},
         [](std::string& f) {
             // The two lengths add up to 2^32, which is 0 in 32 bits. A wrapped sum would put
             // section 4 back at the start of section 2 and make the later sections look as if
             // they were inside the file.
             PutU32(f, 48 + 4 * 2, 0xFFFFFF00u);
             PutU32(f, 48 + 4 * 3, 0x100u);
         },
         "content section is outside its file"},
        {"room under 48 bytes", {}, [](std::string& f) { f.resize(47); }, "content record is outside its file"},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        data_ = {};
        RoomFileSpec spec = SaveRoomSpec(4, 3, 77, 2);
        if (c.spec) c.spec(spec);
        std::string room = BuildRoomFile(spec);
        // Patching comes after building, so nothing recomputes the lengths or offsets that the
        // edit changes.
        if (c.edit) c.edit(room);
        Core::Result<RoomContent> content = LoadRoom({room}, 0);
        if (c.error == nullptr) {
            EXPECT_TRUE(content) << content.ErrorText();
        } else {
            EXPECT_EQ(content.ErrorText(), c.error);
        }
    }
}

TEST_F(RoomContentLookup, PlacementCountIsLengthOverForty) {
    // Two placements occupy 80 bytes and 80 / 40 gives 2. Zero covers an empty table, which is a
    // valid room and not an error.
    for (size_t n : {0u, 2u}) {
        data_ = {};
        Core::Result<RoomContent> content = LoadRoom({BuildRoomFile(SaveRoomSpec(4, 3, 1, n))}, 0);
        ASSERT_TRUE(content) << content.ErrorText();
        EXPECT_EQ(content->placementCount, n);
    }
}

}  // namespace
}  // namespace OV::Game::Save
