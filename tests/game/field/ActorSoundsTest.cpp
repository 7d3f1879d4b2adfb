// Actor sounds: entries of the model's own sound table, their voice groups, random
// picks, overrides and silences, and footsteps and landings by surface.

#include "game/field/ActorSounds.h"

#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/field/Actors.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/Terrain.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

using OV::Test::g_RecordedSoundCommands;

// Actor sounds end up as recorded commands instead of audio. SetUp places actor 1 at the centre of
// tile (2, 3) and gives it a table of 40 entries; tests turn a command's first argument back into
// an entry number.
class ActorSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        OV::Test::InstallSfxRecorder();
        actor_ = OV::Test::PlaceTestActor(1, {.x = 2 * 128 + 64, .y = 0, .z = 3 * 128 + 64});
        OV::Test::GiveTestActorSoundTable(*actor_.model, 40);
        actor_.model->state = 0x80;  // at rest: the stored screen position is used
        actor_.model->screenX = 160;
        actor_.model->screenDepth = 0;
    }

    // The entries played since the last call (and the mask each went out on).
    std::vector<std::pair<int32_t, int32_t>> Played() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& c : g_RecordedSoundCommands)
            if (c.command == 36) out.emplace_back(OV::Test::SoundTableEntryIndex(*actor_.model, c.a0), c.a1);
        // Clears the whole record, including commands that were filtered out above. A test that
        // needs the raw arguments has to read them before calling this.
        g_RecordedSoundCommands.clear();
        return out;
    }
    // A 4 x 4 room of flat tiles whose tile words carry `material`.
    void InstallRoom(uint32_t material) {
        OV::Test::RoomFileSpec spec;
        // The room covers 4 × 128 = 512 units each way, so the actor's tile (2, 3) lies inside it.
        spec.sections[1] = OV::Test::BuildTileHeightGrid(4, 4, 100, std::vector<uint8_t>(16, 50));
        spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(16, material));
        // Kept in a member because the span below only refers to these bytes.
        file_ = OV::Test::BuildRoomFile(spec);
        std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(file_.data()), file_.size());
        RoomFileHeader header{};
        ASSERT_TRUE(CheckRoomFile(view, "ROOM.MPD", &header));
        ASSERT_EQ(ParseRoomSections(0, view.subspan(header.pairs[kRoomPairData].offset)), 1);
    }

    OV::Test::TestActor actor_{};
    std::string file_;
};

TEST_F(ActorSoundsTest, EntriesPlayOnTheirGroupsAndRandomPicksStayInTheirRanges) {
    PlayActorSound(actor_.model, 12);
    const auto plain = Played();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].first, 12);
    EXPECT_NE(plain[0].second, 0) << "the pair rotation's voice";
    // The picks are random, so their bounds are checked over many rounds: index 4 spreads over 4
    // to 7, index 8 over 8 to 10.
    for (int i = 0; i < 24; ++i) {
        PlayActorSound(actor_.model, 4);
        PlayActorSound(actor_.model, 8);
        PlayActorSoundVariant(1, 0);  // index 4
        const auto picks = Played();
        ASSERT_EQ(picks.size(), 3u);
        EXPECT_GE(picks[0].first, 4);
        EXPECT_LE(picks[0].first, 7);
        EXPECT_GE(picks[1].first, 8);
        EXPECT_LE(picks[1].first, 10);
        EXPECT_GE(picks[2].first, 4);
        EXPECT_LE(picks[2].first, 7);
        for (const auto& p : picks) EXPECT_EQ(p.second, 0) << "group 126 plays on mask 0";
    }
    // An index beyond the table plays nothing.
    PlayActorSound(actor_.model, 40);
    // The table holds entries 0 to 39, so 40 is the first index past its end.
    EXPECT_TRUE(Played().empty());
}

TEST_F(ActorSoundsTest, SilencesAndOverrides) {
    actor_.model->y = 3000;
    PlayActorSound(actor_.model, 12);
    EXPECT_TRUE(Played().empty()) << "y 3000";
    // At 2999 the height no longer silences the actor, as the mode 1 call at the end shows; here
    // it is mode 2 that does.
    actor_.model->y = 2999;
    actor_.model->soundMode = 2;
    PlayActorSound(actor_.model, 12);
    PlayActorSfx(actor_.model, 6, 0);
    // The raw record is checked instead of Played(), so that a command of any number would count.
    EXPECT_TRUE(g_RecordedSoundCommands.empty()) << "a fixed-sound model";
    uint32_t pan = 0, volume = 0;
    EXPECT_EQ(GetActorSoundParams(1, &pan, &volume), 0);
    EXPECT_EQ(pan, 128u);
    EXPECT_EQ(GetActorSoundParams(5, &pan, &volume), -1);
    actor_.model->soundMode = 1;
    actor_.model->panOverride = 40;
    actor_.model->volumeOverride = 90;
    PlayActorSound(actor_.model, 12);
    // In mode 1 the overrides go out unchanged as the command's third and fourth arguments.
    ASSERT_EQ(g_RecordedSoundCommands.size(), 1u);
    EXPECT_EQ(g_RecordedSoundCommands[0].a2, 40);
    EXPECT_EQ(g_RecordedSoundCommands[0].a3, 90);
}

// Tile material 5 maps to surface 2, and the entry is the surface plus an offset: 0 for a
// footstep, 8 for one in rain, 16 for event 65 and 24 for event 66. Surface 2 thus gives 2, 10, 18
// and 26. A landing keeps its dry entry in rain.
TEST_F(ActorSoundsTest, SurfacesPickFootstepAndLandingEntries) {
    InstallRoom(5);
    g_ActorSurfaceTables.tile[5] = 2;
    g_ActorSurfaceTables.crate[3] = 1;
    struct Case {
        const char* name;
        int32_t kind, event, weather, strength;
        uint8_t animation;
        std::vector<int32_t> entries;
    };
    const std::vector<Case> cases = {
        {"footstep", 0, 0, 0, 0, 13, {2}},
        {"short landing", 0, 65, 0, 0, 13, {18}},
        {"long landing", 0, 66, 0, 0, 13, {26}},
        {"footstep in rain", 0, 0, 1, 6, 13, {10}},
        {"light rain", 0, 0, 2, 5, 13, {2}},
        {"landing in rain", 0, 65, 1, 9, 13, {18}},
        {"kind 1", 1, 0, 0, 0, 13, {}},
        {"shared-bank animation", 0, 0, 0, 0, 205, {}},
    };
    for (const Case& c : cases) {
        g_RoomWeather.kind = static_cast<uint8_t>(c.weather);
        g_RoomWeather.intensity = static_cast<uint16_t>(c.strength);
        actor_.model->animationId = c.animation;
        PlayActorSurfaceSound(c.kind, actor_.model, c.event);
        std::vector<int32_t> entries;
        for (const auto& p : Played()) entries.push_back(p.first);
        EXPECT_EQ(entries, c.entries) << c.name;
    }
    // On a stacked crate its variant's material; off the room's tiles surface 13.
    g_RoomWeather.kind = 0;
    g_RoomWeather.intensity = 0;
    actor_.model->animationId = 13;
    Gimmick crate{};
    crate.present = 1;
    crate.carrier = -1;
    crate.variant = 3;
    crate.tileX = 2;
    crate.tileZ = 3;
    g_GimmickTable[0] = &crate;
    // Flag 0x10 says that the actor stands on a crate. The crate on its tile has variant 3, which
    // maps to surface 1, so the tile's own surface is passed over.
    actor_.model->flagsD = 0x10;
    PlayActorSurfaceSound(0, actor_.model, 0);
    actor_.model->flagsD = 0;
    // Tile 20 is beyond the room's four, so the fallback surface 13 gives entry 13.
    actor_.model->x = 20 * 128;
    PlayActorSurfaceSound(0, actor_.model, 0);
    std::vector<int32_t> entries;
    for (const auto& p : Played()) entries.push_back(p.first);
    EXPECT_EQ(entries, (std::vector<int32_t>{1, 13}));
    // The table must not keep the address of this local crate.
    g_GimmickTable[0] = nullptr;
}

}  // namespace
}  // namespace OV::Game
