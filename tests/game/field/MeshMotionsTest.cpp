#include "game/field/MeshMotions.h"

#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/session/GameServices.h"
#include "game/session/InGameLoop.h"
#include "support/HostTestSupport.h"
#include "support/RoomFileBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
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

void PutS16(std::string& s, size_t at, int32_t v) {
    const int16_t x = static_cast<int16_t>(v);
    if (s.size() < at + 2) s.resize(at + 2, '\0');
    std::memcpy(s.data() + at, &x, 2);
}

// A simple motion record of a kind, moving a group, with its length from the kind.
std::string SimpleRecord(uint8_t kind, uint8_t group, uint8_t paused = 0) {
    const size_t length = kind == 1 ? 20 : kind == 2 ? 32 : kind == 6 ? 36 : 8;
    std::string r(length, '\0');
    r[0] = static_cast<char>(group);
    r[5] = static_cast<char>(paused);
    r[6] = static_cast<char>(kind);
    return r;
}

// A command: {offset to the next, opcode, operands}; offset 0 for the last of a chain.
std::string Command(uint16_t opcode, std::initializer_list<int32_t> operands, bool last = false) {
    std::string c;
    PutS16(c, 0, last ? 0 : static_cast<int32_t>(4 + 2 * operands.size()));
    PutS16(c, 2, opcode);
    for (int32_t v : operands) PutS16(c, c.size(), v);
    return c;
}

// A command motion record: head {length, chains, active, first group} and its chains.
std::string CommandRecord(uint8_t chains, const std::string& body, uint8_t active = 0, uint8_t group = 0) {
    std::string r(4, '\0');
    r[1] = static_cast<char>(chains);
    r[2] = static_cast<char>(active);
    r[3] = static_cast<char>(group);
    r += body;
    r[0] = static_cast<char>(r.size());
    r.resize((r.size() + 3) & ~size_t{3}, '\0');
    return r;
}

uint32_t FreeUnits() {
    uint32_t units = 0;
    for (GameHeapBlock* b = g_GameHeap.sentinel.upper; b != &g_GameHeap.sentinel; b = b->upper) units += b->size;
    return units;
}

int32_t GroupWord(int32_t group, uint32_t offset) {
    int32_t v;
    std::memcpy(&v, GetRoomMeshGroup(group) + offset, 4);
    return v;
}

class MeshMotionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        OV::Test::InstallSfxRecorder();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    }

    // A room of a three-group mesh with these motion sections.
    void Install(const std::string& objects, const std::string& motions = {}, const std::string& sounds = {}) {
        ReleaseRoomObjectSounds();
        ClearRoomSectionTable();
        OV::Test::RoomFileSpec spec;
        spec.sections[0] = OV::Test::BuildRoomMesh({{0, 0}, {0, 0}, {0, 0}});
        spec.sections[19] = objects;
        spec.sections[11] = motions;
        spec.sections[12] = sounds;
        file_ = OV::Test::BuildRoomFile(spec);
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file_.data()), file_.size());
        RoomFileHeader header{};
        ASSERT_TRUE(CheckRoomFile(bytes, "ROOM.MPD", &header));
        ASSERT_EQ(ParseRoomSections(0, bytes.subspan(header.pairs[kRoomPairData].offset)), 1);  // and the motions
    }
    std::string file_;
};

TEST_F(MeshMotionsTest, GroupAccessRefusesIndexesOutsideTheMesh) {
    Install({});
    for (const int32_t bad : {-1, 3, 1000}) {
        EXPECT_EQ(GetRoomMeshGroup(bad), nullptr) << bad;
        EXPECT_EQ(EnableRoomMeshGroup(bad), 0) << bad;
        EXPECT_EQ(DisableRoomMeshGroup(bad), 0) << bad;
        EXPECT_EQ(MarkRoomMeshGroup(bad), 0) << bad;
        EXPECT_EQ(OffsetRoomMeshGroup(bad, 5), 0) << bad;
        EXPECT_EQ(SwapRoomMeshGroups(0, bad), 0) << bad;
        EXPECT_EQ(SwapRoomMeshGroups(bad, 0), 0) << bad;
    }
    uint8_t* g1 = GetRoomMeshGroup(1);
    ASSERT_EQ(g1, GetRoomSection(0) + 4 + 64);
    EXPECT_EQ(DisableRoomMeshGroup(1), 1);
    EXPECT_EQ(g1[1], 1);
    EXPECT_EQ(MarkRoomMeshGroup(1), 1);
    EXPECT_EQ(g1[1], 0x11);
    EXPECT_EQ(EnableRoomMeshGroup(1), 1);
    EXPECT_EQ(g1[1], 0x10);
    EXPECT_EQ(OffsetRoomMeshGroup(1, -3), 1);
    EXPECT_EQ(static_cast<int16_t>(g1[2] | g1[3] << 8), -3);
    EXPECT_EQ(SwapRoomMeshGroups(1, 2), 1);
    EXPECT_EQ(static_cast<uint32_t>(GroupWord(2, 0)), 0xFFFD1000u);
    EXPECT_EQ(GroupWord(1, 0), 0);

    // A group count larger than the mesh's bytes: the groups past them do not exist.
    uint32_t count = 5;
    std::memcpy(GetRoomSection(0), &count, 4);
    EXPECT_NE(GetRoomMeshGroup(2), nullptr);
    EXPECT_EQ(GetRoomMeshGroup(4), nullptr);
    // And one smaller: the records after it are no groups.
    count = 1;
    std::memcpy(GetRoomSection(0), &count, 4);
    EXPECT_EQ(GetRoomMeshGroup(1), nullptr);
    EXPECT_EQ(DisableRoomMeshGroup(2), 0);
    ClearRoomSectionTable();
    EXPECT_EQ(GetRoomMeshGroup(0), nullptr);
}

TEST_F(MeshMotionsTest, SimpleMotionListsStopAtKindsWithoutALength) {
    struct Case {
        uint8_t second;
        int32_t count;
    };
    for (const Case c : {Case{3, 1}, {4, 1}, {5, 1}, {7, 1}, {200, 1}, {0, 2}, {1, 3}, {2, 3}, {6, 3}}) {
        Install(SimpleRecord(1, 0) + SimpleRecord(c.second, 0) + SimpleRecord(2, 0));
        EXPECT_EQ(g_RoomMotions.simpleCount, c.count) << int(c.second);
    }
    // A record cut short by the section's end is not taken.
    Install(SimpleRecord(1, 0) + SimpleRecord(6, 0).substr(0, 20));
    EXPECT_EQ(g_RoomMotions.simpleCount, 1);
}

TEST_F(MeshMotionsTest, MotionStartsByNumber) {
    const std::string chain = Command(1, {5}) + Command(11, {});
    Install(SimpleRecord(1, 0, 1) + SimpleRecord(2, 1), CommandRecord(1, chain) + CommandRecord(1, chain));
    ASSERT_EQ(g_RoomMotions.simpleCount, 2);
    ASSERT_EQ(g_RoomMotions.commandCount, 2);
    EXPECT_EQ(IsRoomMeshMotionActive(0), 0);  // starts paused
    EXPECT_EQ(IsRoomMeshMotionActive(1), 1);
    struct Case {
        int32_t n, result;
    };
    for (const Case c : {Case{0, 1}, {1, 1}, {2, 0}, {63, 0}, {64, 1}, {65, 1}, {66, 0}, {-1, 0}, {1000, 0}})
        EXPECT_EQ(StartRoomMeshMotion(c.n), c.result) << c.n;
    EXPECT_EQ(IsRoomMeshMotionActive(0), 1);
    EXPECT_EQ(IsRoomMeshMotionActive(64), 1);
    EXPECT_EQ(GetRoomSection(19)[4], 1);  // the active byte is written back
    EXPECT_EQ(ToggleRoomMeshMotion(64), 1);
    EXPECT_EQ(IsRoomMeshMotionActive(64), 0);
    EXPECT_EQ(ReverseRoomMeshMotion(0), 0);  // kind 1 does not reverse
}

TEST_F(MeshMotionsTest, SimpleKindsMoveTheirGroups) {
    std::string turn = SimpleRecord(1, 0);
    PutS16(turn, 10, 100);  // y step
    PutS16(turn, 14, 3);    // frames
    std::string swing = SimpleRecord(2, 1);
    PutS16(swing, 8, 5);
    PutS16(swing, 14, 2);  // half period
    PutS16(swing, 18, 1);
    std::string travel = SimpleRecord(6, 2);
    const int32_t step = 3 * 4096 / 2;  // 1.5 units a frame
    std::memcpy(travel.data() + 8, &step, 4);
    PutS16(travel, 20, 4);
    Install(turn + swing + travel);
    for (int i = 0; i < 4; ++i) StepRoomMotions();
    EXPECT_EQ(GroupWord(0, 20), 300);  // three frames, then it ends
    EXPECT_EQ(IsRoomMeshMotionActive(0), 0);
    EXPECT_EQ(GroupWord(1, 4), 0);  // +5, +5, -5, -5
    EXPECT_EQ(IsRoomMeshMotionActive(1), 1);
    EXPECT_EQ(GroupWord(2, 4), 6);  // four frames of 1.5
    EXPECT_EQ(IsRoomMeshMotionActive(2), 0);
    // Reversed halfway, a travel goes back the way it came and marks its group.
    StartRoomMeshMotion(2);
    std::memcpy(GetRoomSection(19) + 20 + 32 + 22, "\0\0", 2);  // count 0 again
    StepRoomMotions();
    StepRoomMotions();
    EXPECT_EQ(GroupWord(2, 4), 9);
    EXPECT_EQ(ReverseRoomMeshMotion(2), 1);
    EXPECT_EQ(GetRoomMeshGroup(2)[1] & 0x10, 0x10);
    StepRoomMotions();
    StepRoomMotions();
    EXPECT_EQ(GroupWord(2, 4), 6);
    EXPECT_EQ(IsRoomMeshMotionActive(2), 0);
}

TEST_F(MeshMotionsTest, CommandChainsRunTogetherAndFreeTheirBuffer) {
    // Chain 0: group 1, move 30 in x over 3 frames, wait 2, hide, end.
    // Chain 1: play sound entry 1, end.
    const std::string chain0 =
        Command(2, {1}) + Command(3, {30, 0, 0, 3}) + Command(1, {2}) + Command(6, {}) + Command(11, {});
    const std::string chain1 = Command(7, {1}) + Command(11, {});
    std::string sounds;
    PutS16(sounds, 0, 40);
    PutS16(sounds, 2, 41);
    Install({}, CommandRecord(2, chain0 + chain1), sounds);
    const uint32_t free = FreeUnits();
    ASSERT_EQ(StartRoomMeshMotion(64), 1);
    EXPECT_LT(FreeUnits(), free);
    StepRoomMotions();
    EXPECT_EQ(GroupWord(1, 4), 10);
    EXPECT_EQ(Played(), std::vector<int32_t>{41});
    StepRoomMotions();
    StepRoomMotions();  // the move ends, the wait begins
    EXPECT_EQ(GroupWord(1, 4), 30);
    StepRoomMotions();
    EXPECT_EQ(IsRoomMeshMotionActive(64), 1);
    EXPECT_EQ(GetRoomMeshGroup(1)[1] & 1, 0);
    StepRoomMotions();  // the wait is over: hidden, and both chains have ended
    EXPECT_EQ(GetRoomMeshGroup(1)[1] & 1, 1);
    EXPECT_EQ(IsRoomMeshMotionActive(64), 0);
    EXPECT_EQ(FreeUnits(), free);

    // While a scene is skipped, the commands run without waiting.
    g_RoomMotionSkipping = 1;
    ASSERT_EQ(StartRoomMeshMotion(64), 1);
    StepRoomMotions();
    EXPECT_EQ(GroupWord(1, 4), 60);
    EXPECT_EQ(IsRoomMeshMotionActive(64), 0);
    EXPECT_EQ(FreeUnits(), free);
}

TEST_F(MeshMotionsTest, ChainsEndAtCommandsThatDoNotFit) {
    OV::Test::LogRecorder log;
    struct Case {
        const char* name;
        std::string chain;
        int32_t moved;
        bool logged;
    };
    std::string pastEnd = Command(3, {7, 0, 0, 1});
    PutS16(pastEnd, 0, 200);  // its offset runs past the record
    std::string odd = Command(3, {7, 0, 0, 1});
    PutS16(odd, 0, 13);
    for (const Case& c :
         {Case{"opcode 13", Command(13, {}) + Command(3, {7, 0, 0, 1}) + Command(11, {}), 0, true},
          Case{"past the record", Command(3, {7, 0, 0, 1}) + pastEnd, 7, true},
          Case{"odd offset", odd + Command(11, {}), 0, true},
          Case{"short operands", Command(9, {1, 2, 3}).substr(0, 8), 0, true},
          Case{"offset 0 ends it", Command(3, {7, 0, 0, 1}, true) + Command(3, {7, 0, 0, 1}), 7, false}}) {
        log.Clear();
        Install({}, CommandRecord(1, c.chain, 0, 1));
        ASSERT_EQ(StartRoomMeshMotion(64), 1) << c.name;
        for (int i = 0; i < 3; ++i) StepRoomMotions();
        EXPECT_EQ(GroupWord(1, 4), c.moved) << c.name;
        EXPECT_EQ(IsRoomMeshMotionActive(64), 0) << c.name;
        EXPECT_EQ(log.Messages(Core::LogLevel::Error, "field").size(), c.logged ? 1u : 0u) << c.name;
    }
    // A record longer than its section is not a motion.
    std::string record = CommandRecord(1, Command(11, {}));
    record[0] = 60;
    Install({}, record);
    EXPECT_EQ(g_RoomMotions.commandCount, 0);
}

TEST_F(MeshMotionsTest, ALoopingChainIsBoundedWhileSkipping) {
    // Move 1 in x, then back to the start, for ever.
    Install({}, CommandRecord(1, Command(3, {1, 0, 0, 1}) + Command(12, {}), 1, 0));
    EXPECT_EQ(IsRoomMeshMotionActive(64), 1);  // active at entry
    StepRoomMotions();
    EXPECT_EQ(GroupWord(0, 4), 1);  // a frame's wait after the restart
    g_RoomMotionSkipping = 1;
    StepRoomMotions();
    EXPECT_EQ(GroupWord(0, 4), 1 + kMaxCommandsPerStep / 2);
    EXPECT_EQ(IsRoomMeshMotionActive(64), 1);
    ReleaseRoomObjectSounds();
    EXPECT_EQ(IsRoomMeshMotionActive(64), 0);
    // Left, the room's records are forgotten: nothing steps them once they are freed.
    EXPECT_EQ(g_RoomMotions.commandCount, 0);
    EXPECT_EQ(StartRoomMeshMotion(64), 0);
}

TEST_F(MeshMotionsTest, ANewSessionForgetsTheMotionsOfTheOldHeap) {
    Install({}, CommandRecord(1, Command(1, {100}) + Command(11, {}), 1, 0));
    ASSERT_EQ(IsRoomMeshMotionActive(64), 1);
    const uint32_t fresh = [] {
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        return FreeUnits();
    }();
    InitBattleGlobals();
    EXPECT_EQ(g_RoomMotions.commandCount, 0);
    const uint32_t afterStart = FreeUnits();
    ReleaseRoomObjectSounds();  // frees nothing of the old heap
    EXPECT_EQ(FreeUnits(), afterStart);
    EXPECT_LT(afterStart, fresh);
}

TEST_F(MeshMotionsTest, TheAmbientLoopComesFromTheSoundRecords) {
    std::string sounds;
    PutS16(sounds, 0, 33);
    Install({}, {}, sounds);
    StartRoomAmbientSound(1);
    EXPECT_EQ(Played(), std::vector<int32_t>{33});
    EXPECT_EQ(Volumes(), (std::vector<std::pair<int32_t, int32_t>>{{33, 32}}));
    StartRoomAmbientSound(0);  // already playing: only louder
    EXPECT_EQ(Played().size(), 1u);
    EXPECT_EQ(Volumes().back(), (std::pair<int32_t, int32_t>{33, 127}));
    ReleaseRoomObjectSounds();
    EXPECT_EQ(Stopped(), std::vector<int32_t>{33});
    // None named: nothing plays.
    PutS16(sounds, 0, -1);
    Install({}, {}, sounds);
    StartRoomAmbientSound(0);
    EXPECT_EQ(Played().size(), 1u);
}

}  // namespace
}  // namespace OV::Game
