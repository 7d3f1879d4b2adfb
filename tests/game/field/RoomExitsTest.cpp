/*
 * Exercises a room's doors, transitions, entry variants and map links through the global game
 * state. The door and transition tests put raw records into numbered sections, and Install builds
 * a room image from them and parses it into that state; the variant and map link tests write the
 * globals directly. A door moves in two steps, a request and then StepDelayedActions, so its test
 * reads the record, the tile words and the recorded sounds between them.
 */
#include "game/field/RoomExits.h"

#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/Mechanisms.h"
#include "game/field/Terrain.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Game {
namespace {

// Shape 5 in the shape bits of a tile word: 5 << 10 is 0x1400.
constexpr uint32_t kBlocked = 0x1400;

class RoomExitsTest : public ::testing::Test {
protected:
    // The state is global and outlives a test, so it is reset before the heap and the sound
    // recorder are set up.
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        OV::Test::InstallSfxRecorder();
    }

    // Copies the records as raw bytes, so the section is a whole number of T long; SectionBytes is
    // there for other lengths.
    template <typename T>
    void Section(int32_t index, const std::vector<T>& records) {
        sections_[static_cast<size_t>(index)].assign(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
    }
    void SectionBytes(int32_t index, std::string bytes) { sections_[static_cast<size_t>(index)] = std::move(bytes); }
    // An 8 x 8 flat room with the sections given so far; tiles of `blocked` are shape 5.
    void Install(std::vector<std::pair<int32_t, int32_t>> blocked = {}) {
        OV::Test::RoomFileSpec spec;
        spec.sections = sections_;
        // Sections 1 and 2 are replaced on each call, whatever a test put there. The others stay
        // in sections_, so a second Install uses them again.
        spec.sections[1] = OV::Test::BuildFlatCollisionGrid(8, 8, 100, 50);
        std::vector<uint32_t> words(64, 0);
        for (const auto& [x, z] : blocked) words[static_cast<size_t>(x + 8 * z)] = kBlocked;
        spec.sections[2] = OV::Test::BuildTileWords(words);
        file_ = OV::Test::BuildRoomFile(spec);
        std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(file_.data()), file_.size());
        RoomFileHeader header{};
        // This has to come before the parsing, because it fills the header that says where the
        // sections begin. A failed ASSERT leaves Install only, not the test that called it.
        ASSERT_TRUE(CheckRoomFile(view, "ROOM.MPD", &header));
        ASSERT_EQ(ParseRoomSections(0, view.subspan(header.pairs[kRoomPairData].offset)), 1);
    }
    static uint32_t Tile(int32_t x, int32_t z) { return GetTileWordValue(x, z, 0); }
    // The defaults give a closed, enabled door. Side 6 adds the tile at z + 1: Door(5, 5, 6) is
    // also found at (5, 6).
    static DoorRecord Door(int16_t x, int16_t z, uint16_t side = 0, int16_t open = 0, int16_t linked = -1) {
        DoorRecord d{};
        d.tileX = x, d.tileZ = z, d.side = side, d.enabled = 1, d.open = open, d.linkedDoor = linked;
        return d;
    }
    std::array<std::string, 24> sections_;
    std::string file_;
};

TEST_F(RoomExitsTest, DoorsAreFoundOnTheirTileAndTheirSide) {
    Section<DoorRecord>(9, {Door(1, 1), Door(5, 5, 6)});
    Install();
    const struct {
        int32_t x, z;
        int32_t door;  // -1 none
    } cases[] = {{1, 1, 0}, {5, 5, 1}, {5, 6, 1}, {5, 4, -1}, {4, 5, -1}};
    DoorRecord* doors = GetDoorRecords(nullptr);
    // Addresses are compared, not contents: the search has to return the section's own record.
    for (const auto& c : cases) EXPECT_EQ(FindDoorAt(c.x, c.z, 0), c.door < 0 ? nullptr : &doors[c.door]) << c.x << "," << c.z;
    EXPECT_EQ(FindDoorAt(5, 6, 1), nullptr) << "another layer";
    // The first door's enabled byte stands for the section.
    doors[0].enabled = 0;
    EXPECT_EQ(FindDoorAt(5, 5, 0), nullptr);
}

TEST_F(RoomExitsTest, OpeningWaitsThenFreesTheTilesAndClosingBlocksThemAtOnce) {
    Section<DoorRecord>(9, {Door(2, 2, 6)});
    Install({{2, 2}, {2, 3}});
    DoorRecord& door = GetDoorRecords(nullptr)[0];
    ASSERT_EQ(RequestDoorMotion(&door), 1);
    EXPECT_EQ(door.busy, 1);
    EXPECT_EQ(RequestDoorMotion(&door), 0) << "busy: refused";
    // The sounds are tested before frames++, so frames ends as the number of steps taken. The
    // limit of 20 ends the loop if no sound comes.
    int frames = 0;
    while (OV::Test::g_RecordedSfx.empty() && frames++ < 20) StepDelayedActions();
    EXPECT_EQ(frames, 8) << "the opening starts after its 8 frames";
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{29, 30}));
    EXPECT_EQ(Tile(2, 2) & kTileShapeMask, kBlocked) << "still blocked while it opens";
    StepDelayedActions();  // no mesh motion runs: the motion is over
    EXPECT_EQ(door.open, 1);
    EXPECT_EQ(door.busy, 0);
    EXPECT_EQ(Tile(2, 2) & kTileShapeMask, 0u);
    EXPECT_EQ(Tile(2, 3) & kTileShapeMask, 0u) << "its side tile too";

    // The recorder appends, so without this the closing sounds would follow 29 and 30 in the list.
    OV::Test::g_RecordedSfx.clear();
    ASSERT_EQ(RequestDoorMotion(&door), 1);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{22, 23}));
    EXPECT_EQ(Tile(2, 2) & kTileShapeMask, kBlocked) << "closing blocks at once";
    StepDelayedActions();
    EXPECT_EQ(door.open, 0);
    EXPECT_EQ(door.busy, 0);
}

TEST_F(RoomExitsTest, AFullQueueLeavesNoDoorOrSwitchBusy) {
    Section<DoorRecord>(9, {Door(2, 2), Door(4, 4, 0, 1, 7)});  // the second links past the section
    Install({{2, 2}});
    // Nothing steps the queue in this test, so the slots stay taken to its end.
    for (int i = 0; i < kDelayedActionSlots; ++i) ASSERT_EQ(QueueDelayedAction(kDelayedSwitch + 100, nullptr), 1);
    EXPECT_EQ(QueueDelayedAction(kDelayedSwitch, nullptr), 0) << "a ninth is refused";
    DoorRecord* doors = GetDoorRecords(nullptr);
    // An opening needs a slot for its wait and is refused without one. A busy mark left behind
    // would block later requests too.
    EXPECT_EQ(RequestDoorMotion(&doors[0]), 0);
    EXPECT_EQ(doors[0].busy, 0);
    // An open door closes at once and, without room for its finish, finishes at once.
    EXPECT_EQ(RequestDoorMotion(&doors[1]), 1);
    EXPECT_EQ(doors[1].open, 0);
    EXPECT_EQ(doors[1].busy, 0);
    RoomContainerRecord lever{};
    ToggleRoomSwitch(&lever);
    EXPECT_EQ(lever.busy, 0);
}

TEST_F(RoomExitsTest, TransitionSectionsAreCheckedAndEverySearchDrawsOneRandom) {
    OV::Test::LogCapture log;
    SectionBytes(3, std::string(18, '\0'));
    Install();
    EXPECT_EQ(FindTransitionRecords(0, 0, 0), nullptr);
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "invalid transition record bytes=18"));

    // A key holds x in the low five bits, z in the next five and the layer from bit 10: here is 3
    // + 4 x 32 = 131 on layer 0, far lies on layer 3.
    const uint16_t here = 3 | 4 << 5, far = 20 | 20 << 5 | 3 << 10, other = 2 | 4 << 5;
    Section<TransitionRecord>(3, {{.room = 1, .tileKey = here, .entryIndex = 0}, {.room = 2, .tileKey = far, .entryIndex = 1},
                                  {.room = 3, .tileKey = here}});
    Install();
    ResetRandomState();
    const TransitionMatches* m = FindTransitionRecords(3, 4, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->count, 2);
    EXPECT_EQ(m->records[1]->room, 3);
    FindTransitionRecords(7, 7, 0);  // nothing here, still one draw
    // The hit and the miss used the first two draws, so this is the third number after the reset;
    // two discarded draws below must lead to the same one.
    const int32_t third = NextRandom();
    ResetRandomState();
    NextRandom();
    NextRandom();
    EXPECT_EQ(NextRandom(), third);
    // Layer 3 takes its first record wherever it lies; the ground layer its neighbours.
    SelectTransitionAt(0, 0, 3);
    EXPECT_EQ(g_SelectedTransition.room, 2);
    // (4, 5) touches (3, 4) diagonally. Two records lie there, and the first, room 1, is taken.
    SelectTransitionAt(4, 5, 0);
    EXPECT_EQ(g_SelectedTransition.room, 1);
    EXPECT_EQ(SelectTransitionAt(7, 0, 0), 0xFFFF);
    EXPECT_EQ(g_SelectedTransition.room, 0);
    (void)other;
}

TEST_F(RoomExitsTest, EntryVariantsComeFromTheMapScenesLastBlock) {
    // Seven counted blocks: six empty, then two entries {_, variant, flags, _}.
    std::string scene;
    for (int i = 0; i < 6; ++i) OV::Test::AppendU32(scene, 0);
    OV::Test::AppendU32(scene, 2);
    // The length is given because the text starts with a zero byte and would otherwise be cut to
    // nothing. The entries begin at byte 28, after seven 4-byte counts.
    scene += std::string("\x00\x05\x00\x00\x00\x09\x00\x00", 8);
    // The map scene as the room holds it (its drawing checks are the minimap's).
    auto use = [](std::string& bytes) {
        g_RoomSections.sections[14] = reinterpret_cast<uint8_t*>(bytes.data());
        g_RoomSections.lengths[14] = static_cast<uint32_t>(bytes.size());
    };
    use(scene);
    EXPECT_EQ(GetEntryRoomVariant(1), 9);
    EXPECT_EQ(GetEntryRoomVariant(2), -1) << "entry = count";
    EXPECT_EQ(GetEntryRoomVariant(-1), -1);
    ApplyRoomVariant(1);
    EXPECT_EQ(g_RoomSections.sections[14][28 + 4 + 2] & 0x10, 0x10);
    EXPECT_EQ(g_RoomSections.sections[14][28 + 2] & 0x10, 0);
    ApplyRoomVariant(2);  // out of range: nothing marked
    EXPECT_EQ(RememberRoomVariant(), 3);
    // A block count that runs past the section gives no variants.
    std::string broken = scene;
    // The count becomes 65,535 entries, 262,140 bytes, where only 8 follow.
    std::memcpy(broken.data() + 24, "\xFF\xFF\x00\x00", 4);
    use(broken);
    EXPECT_EQ(GetEntryRoomVariant(0), -1);
    // The section points into local strings, so it is cleared before they are destroyed.
    g_RoomSections.sections[14] = nullptr;
    g_RoomSections.lengths[14] = 0;
}

TEST_F(RoomExitsTest, MapLinksStayInsideTheirTable) {
    // Marker n owns the links from starts[n] up to, not including, starts[n + 1]: marker 0 has
    // links 0 and 1, while marker 6 would run from 2 to 40.
    g_MapLinks.starts = {0, 2, 2, 2, 2, 2, 2, 40};  // the last marker's end lies past the table
    g_MapLinks.links[1] = {1, 2, 3, 4};
    EXPECT_EQ(GetMapLinkFlag(3, 4, 0), 0);
    g_MapLinks.seen[1] = 1;
    EXPECT_EQ(GetMapLinkFlag(3, 4, 0), 1);
    // A link answers to either of its ends: {1, 2, 3, 4} matches both (3, 4) and (1, 2).
    EXPECT_EQ(GetMapLinkFlag(1, 2, 0), 1);
    EXPECT_EQ(GetMapLinkFlag(1, 2, 6), 0);
    EXPECT_EQ(GetMapLinkFlag(1, 2, 9), 0) << "no marker 9";
    EXPECT_EQ(GetMapLinkByte(23, 0), 0);
    EXPECT_EQ(GetMapLinkByte(1, 2), 3);
}

}  // namespace
}  // namespace OV::Game
