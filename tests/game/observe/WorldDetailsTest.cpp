/*
 * Checks the JSON that ObserveWorldDetails adds to an observation: room tiles, a navigation grid,
 * item options, target forecasts and extra actor fields. Most tests build a world, capture a
 * snapshot and pass it to Details, which returns the finished object. ObserveWorldDetails reads
 * live globals as well as the snapshot, so the two have to describe the same moment; the last test
 * breaks that agreement on purpose. The room tile throttle lives outside the JSON and carries over
 * from one call to the next, which makes the number and order of calls matter.
 */
#include "game/combat/ItemTexts.h"
#include "game/field/Terrain.h"
#include "game/observe/DetailsRecords.h"
#include "game/observe/FrameRecord.h"
#include "game/observe/WorldDetails.h"
#include "game/trace/TraceTestSupport.h"
#include "support/ObservationFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace OV::Game::Observe {
namespace {

using nlohmann::json;
namespace fx = OV::Test;

// The data object is taken by value, so a call without one starts from an empty object and leaves
// nothing behind except the throttle's own state.
json Details(const ObservationSnapshot& s, json data = json::object()) {
    ObserveWorldDetails(data, s);
    return data;
}

TEST(WorldDetails, RoomTilesOnTheFirstObservationAndEvery120th) {
    fx::ObservedWorld w;
    w.InstallFlatRoom(2, 2);
    // A default snapshot is inactive. Room tiles are written all the same, since they depend on
    // the installed room and not on play.
    const ObservationSnapshot idle;
    EXPECT_TRUE(Details(idle).contains("room_tiles"));
    // The first call wrote the tiles. Calls i = 1 to 119 must not, and the next one, 120 calls
    // after the first, writes them again and restarts the count.
    for (int i = 1; i < 120; ++i) ASSERT_FALSE(Details(idle).contains("room_tiles")) << i;
    EXPECT_TRUE(Details(idle).contains("room_tiles"));
    EXPECT_FALSE(Details(idle).contains("room_tiles"));
    // The next room's sections land where this room's were; it is written at once.
    const uint8_t* grid = g_RoomSections.sections[1];
    (void)ReleaseRoomData(0);
    w.InstallFlatRoom(2, 2);
    // The address is the same as before, so a pointer comparison alone could not tell the rooms
    // apart. This check keeps the test honest: if the allocation moved, the expectation below
    // would prove less.
    EXPECT_EQ(g_RoomSections.sections[1], grid);
    EXPECT_TRUE(Details(idle).contains("room_tiles"));
}

TEST(WorldDetails, GridsOutsideOneToThirtyTwoTilesAreNotWrittenAndClearTheThrottle) {
    // 0 and 33 are the nearest widths outside the accepted range of 1 to 32.
    for (int16_t width : {0, 33}) {
        fx::ObservedWorld w;
        w.InstallFlatRoom(2, 2);
        const ObservationSnapshot idle;
        // This write starts the throttle. If the bad room did not clear it, the valid room below
        // would be the third observation and would stay silent.
        ASSERT_TRUE(Details(idle).contains("room_tiles"));
        fx::RoomFileSpec bad;
        bad.sections[1] = fx::BuildFlatCollisionGrid(width, 2, 100, 10);
        bad.sections[2] = fx::BuildTileWords(std::vector<uint32_t>(64, 0));
        w.InstallRoom(bad);
        EXPECT_FALSE(Details(idle).contains("room_tiles")) << width;
        // Back to a valid room: written on its first observation.
        w.InstallFlatRoom(2, 2);
        EXPECT_TRUE(Details(idle).contains("room_tiles")) << width;
    }
}

TEST(WorldDetails, TileArraysRunRowByRow) {
    fx::ObservedWorld w;
    fx::RoomFileSpec spec;
    // Height bytes run row by row with two tiles to a row, so tile (x, z) has index x + 2 * z and
    // byte 3 belongs to tile (0, 1).
    spec.sections[1] = fx::BuildTileHeightGrid(2, 3, 100, {1, 2, 3, 4, 5, 6});
    std::vector<uint32_t> words(6, 0);
    // Index 2 is tile (0, 1). Bit 17 marks it, which adds 2 to the floor flag of 1 and gives the 3
    // expected below.
    words[2] = 1u << 17;
    words[3] = 3u << 11;  // no floor: the centre is never probed
    spec.sections[2] = fx::BuildTileWords(words);
    w.InstallRoom(spec);
    const json tiles = Details(ObservationSnapshot{})["room_tiles"];
    EXPECT_EQ(tiles["width"], 2);
    EXPECT_EQ(tiles["depth"], 3);
    ASSERT_EQ(tiles["floor"].size(), 6u);
    // Tiles are 128 units wide, so the centre of tile (0, 1) is at x = 64 and z = 128 + 64 = 192.
    EXPECT_EQ(tiles["floor"][2], static_cast<int16_t>(GetFloorHeight(64, 192)));
    EXPECT_EQ(tiles["floor"][2], (100 - 2 * 3) * 8);  // tile (0, 1) has height byte 3
    EXPECT_EQ(tiles["flags"][2], 3);
    EXPECT_EQ(tiles["flags"][3], 0);
    EXPECT_EQ(tiles["flags"][0], 1);

    fx::ObservedWorld flat;
    flat.InstallFlatRoom(1, 1);  // no upper floor: 0xF810
    // 0xF810 is 63504, which as a signed 16-bit number is 63504 - 65536 = -2032.
    EXPECT_EQ(Details(ObservationSnapshot{})["room_tiles"]["ceiling"][0], -2032);
}

TEST(WorldDetails, NavigationGridAroundThePlayer) {
    // Samples lie 64 units apart, two to a tile, and the window is at most 13 by 13. A 4 by 3 room
    // fits whole as 8 by 6. At x = 2000 the player is in column 31, so the window starts at 31 - 6
    // = 25, or 1600 units. At z = 300 the start would be 4 - 6 and is held at 0. At 4095 it is
    // held at 64 - 13 = 51, so the window never leaves the room.
    struct Case {
        int16_t width, depth, x, z;
        int32_t columns, rows, originX, originZ;
    } const cases[] = {
        {4, 3, 64, 64, 8, 6, 0, 0},
        {32, 32, 2000, 300, 13, 13, 1600, 0},
        {32, 32, 4095, 4095, 13, 13, 51 * 64, 51 * 64},
    };
    for (const Case& c : cases) {
        fx::ObservedWorld w;
        w.InstallFlatRoom(c.width, c.depth);
        w.EnterPlay();
        fx::TestActor player = w.AddActor(0, false, {.x = c.x, .z = c.z});
        player.model->radius = 40;
        player.model->height = 100;
        // One byte carries three fields: the low three bits are the movement mode 5, the next ones
        // the locomotion state 2, and 0x40 is the jumping bit.
        player.model->motion = 0x40 | 2 << 3 | 5;
        // 6 is 4 + 2, and 2 is the part reported as route_phase.
        player.model->routeByte = 6;
        ObservationSnapshot s;
        CaptureEncounterSnapshot(s);
        const json n = Details(s)["navigation"];
        // The exact key count makes this test fail when a key is added or dropped, even one that
        // is not checked below.
        EXPECT_EQ(n.size(), 14u);
        EXPECT_EQ(n["available"], true);
        EXPECT_EQ(n["width"], c.columns);
        EXPECT_EQ(n["depth"], c.rows);
        EXPECT_EQ(n["origin"], json::array({c.originX, c.originZ}));
        EXPECT_EQ(n["samples"].size(), size_t(c.columns * c.rows));
        EXPECT_EQ(n["movement_mode"], 5);
        EXPECT_EQ(n["locomotion_state"], 2);
        EXPECT_EQ(n["jumping"], true);
        EXPECT_EQ(n["route_phase"], 2);
        EXPECT_EQ(n["collision_radius"], 40);
        EXPECT_EQ(n["columns"], json::array({"packed_support", "packed_ceiling", "flags"}));
    }
}

TEST(WorldDetails, NavigationSampleFlags) {
    fx::ObservedWorld w;
    std::vector<uint32_t> words(16, 0);
    // Words are indexed x + 4 * z in this room of four tiles by four.
    words[1 + 4 * 1] = 1u << 17;  // tile (1, 1) marked
    words[3 + 4 * 3] = 3u << 11;  // tile (3, 3) without floor
    w.InstallFlatRoom(4, 4, words);
    w.EnterPlay();
    fx::TestActor player = w.AddActor(0, false, {.x = 64, .z = 64});
    player.model->radius = 20;
    player.model->height = 1;
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    const json samples = Details(s)["navigation"]["samples"];
    ASSERT_EQ(samples.size(), 64u);
    // Samples run row by row with eight to a row. Sample (c, r) lies at 32 + 64 * c and 32 + 64 *
    // r, so (1, 1) is at 96, 96, and two samples per axis share a tile.
    const auto at = [&](int column, int row) { return samples[size_t(row * 8 + column)]; };
    // The flags add up: 1 for ground, 2 for a marked tile, 4 for clear on all sides. That makes 5
    // open ground and 3 marked ground.
    EXPECT_EQ(at(0, 0)[2], 1);  // ground, but its left probes leave the grid
    EXPECT_EQ(at(1, 1)[2], 5);  // ground and clear all round
    EXPECT_EQ(at(2, 2)[2], 3);  // the marked tile: ground, never clear
    EXPECT_EQ(at(6, 6)[2], 0);  // no floor
    EXPECT_EQ(at(1, 1)[0], static_cast<int16_t>(GetFloorHeight(96, 96)));
    EXPECT_EQ(at(1, 1)[1], -2032);

    // A crate resting on tile (0, 0) with its top above the floor level becomes the support.
    Gimmick crate{};
    crate.present = 1;
    crate.y = 100;
    crate.tileX = 0;
    crate.tileZ = 0;
    g_GimmickTable[0] = &crate;
    // The support is taken 128 above the crate's y: 100 - 128 = -28. Packing keeps 15 bits, so the
    // stored value is 32740; a reader has to restore the sign.
    EXPECT_EQ(Details(s)["navigation"]["samples"][0][0], (100 - 128) & 0x7FFF);
    // The table holds a pointer to a local variable, so the entry has to go before the crate
    // leaves scope.
    g_GimmickTable[0] = nullptr;
}

TEST(WorldDetails, ItemOptionsAdvanceLearnedRanks) {
    fx::ObservedWorld w;
    w.EnterPlay();
    w.AddActor(0);
    // Item 400 leads to action 120. As 120 and 121 are learned, the option moves on to 122, the
    // first one not learned. Item 401 leads to action 20, which is not learned and is offered as
    // it stands.
    g_ItemActionTable[400] = 120;
    g_ItemActionTable[401] = 20;
    LearnAction(120);
    LearnAction(121);
    LearnAction(123);  // not reached: 122 is not learned
    g_Inventory.misc[0] = {400, 3, 0};
    g_Inventory.misc[1] = {401, 1, 0};
    g_Inventory.misc[2] = {401, 0, 0};    // no count
    g_Inventory.misc[3] = {322, 1, 0};    // below the usable ids
    g_Inventory.misc[4] = {458, 1, 0};    // above them
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    const json options = Details(s)["item_options"];
    // Five stacks are carried and two qualify: a stack needs a positive count and an id inside the
    // usable range.
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0]["id"], 400);
    EXPECT_EQ(options[0]["action_id"], 122);
    EXPECT_EQ(options[0]["count"], 3);
    EXPECT_EQ(options[1]["action_id"], 20);
    EXPECT_EQ(options[0].size(), 8u);
}

TEST(WorldDetails, TargetForecastsAndTheTargetPage) {
    fx::ObservedWorld w;
    w.EnterPlay(2, 2);
    w.AddActor(0);
    w.SetCandidates(2);
    ActionState& a = w.Action();
    a.entries[0].previewKind = 59;
    // Amount and chance are both 16-bit words but are read differently: 0xFFFF stays 65535 as an
    // amount, while 0xFFFE becomes -2 as a hit threshold.
    a.entries[0].previewAmount = 0xFFFF;
    a.entries[0].previewChance = 0xFFFE;
    // Preview kind 59 yields a number and kind 60 yields null, so these neighbours fix the border
    // between them.
    a.entries[1].previewKind = 60;
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    json data = json::object();  // no "target_page" of the caller's
    ObserveWorldDetails(data, s);
    EXPECT_EQ(data["target_page"], (json{{"selection_step", 0}}));
    const json& f = data["target_forecasts"];
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0]["amount"], 65535);
    EXPECT_EQ(f[0]["hit_threshold"], -2);
    EXPECT_EQ(f[0]["effect_id"], 59);
    // The key stays present with a null value, so a reader can tell "no amount" from a record that
    // lacks the field.
    EXPECT_TRUE(f[1].contains("amount"));
    EXPECT_TRUE(f[1]["amount"].is_null());
    // An existing page keeps its keys; the actors array replaces the caller's.
    json page = {{"target_page", {{"total", 4}}}, {"actors", {1, 2, 3}}};
    ObserveWorldDetails(page, s);
    EXPECT_EQ(page["target_page"]["total"], 4);
    // The caller's three-element array is replaced outright by the one captured actor; nothing is
    // merged or appended.
    EXPECT_EQ(page["actors"].size(), 1u);
    EXPECT_EQ(page["actors"][0].size(), 31u + 12u);

    // Inactive or without previews: no forecasts, with or without the action record.
    g_ActionState = nullptr;
    // The result is an empty array, not a missing key or null, and getting it must not touch the
    // action record, which is gone here.
    EXPECT_EQ(Details(ObservationSnapshot{})["target_forecasts"], json::array());
}

TEST(WorldDetails, ActorBlockAddsRangesRelationsAndActions) {
    fx::ObservedWorld w;
    w.EnterPlay();
    fx::TestActor t = w.AddActor(5, true);
    t.model->modelKind = 0x8002;
    // The three low bytes are components in steps of 32 units: 2, 1, 0 become 64, 32, 0. The top
    // byte 0x2B is 43 = 5 * 8 + 3, that is shape 3 in the low three bits and 5 angle steps above
    // them.
    t.stats->weapon.range = 0x2B000102u;  // components 2, 1, 0; shape 3, 5 angle steps
    // The top bit alone must come back as 2147483648, not as a negative number, hence the 64-bit
    // comparison below.
    t.stats->immunity = 0x80000000u;
    t.stats->weapon.pp = 7;
    t.stats->shield.pp = 9;
    t.stats->baseAttackType = 2;
    t.stats->actionGrid[0][0].actionId = 12;
    t.stats->actionGrid[0][1].actionId = 12;   // listed once
    t.stats->actionGrid[1][0].actionId = 300;  // outside 1..255
    // This id sits in a later row than 12, so the list keeps grid order and does not sort: 12,
    // then 1.
    t.stats->actionGrid[5][3].actionId = 1;
    // Action 1 is thus the single entry of spell_action_ids, while action 12 stays in the general
    // list.
    g_ActionTable.records[1].flags = 1 << 1;   // cost kind 1: a spell
    // The actor was added with AI, so its state entry exists. Index 0 is the relation towards the
    // player's slot.
    g_AiStateTable[5]->relations[0] = 0xE1;
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    // The array holds listed actors, not slots: actor 5 is the sole one and therefore at position
    // 0.
    const json a = Details(s)["actors"].at(0);
    EXPECT_EQ(a["model"], 0x8002);
    EXPECT_EQ(a["status_immunities"].get<uint64_t>(), 0x80000000u);
    EXPECT_EQ(a["action_ids"], json::array({12, 1}));
    EXPECT_EQ(a["spell_action_ids"], json::array({1}));
    EXPECT_EQ(a["weapon_pp"], 7);
    EXPECT_EQ(a["shield_pp"], 9);
    EXPECT_EQ(a["base_attack_type"], 2);
    EXPECT_EQ(a["weapon_range"]["components_world"], json::array({64, 32, 0}));
    EXPECT_EQ(a["weapon_range"]["shape"], 3);
    EXPECT_EQ(a["weapon_range"]["angle_steps"], 5);
    EXPECT_EQ(a["relation_to_player"], 3);
    EXPECT_EQ(a["relation_active"], true);
    EXPECT_EQ(a["player_visible"], true);
    EXPECT_EQ(a["hostile_to_player"], true);
}

class WorldDetailsFailures : public fx::TraceTest {};

// Each consistency failure leaves before the trace is given anything.
TEST_F(WorldDetailsFailures, NothingIsRecorded) {
    // spoil runs between the capture and the recording, so live state and snapshot disagree as
    // they would if the game changed within a frame.
    struct Case {
        const char* error;
        std::function<void(fx::ObservedWorld&, ObservationSnapshot&)> spoil;
    } const cases[] = {
        {"diagnostic actor vanished within a frame", [](fx::ObservedWorld&, ObservationSnapshot&) { g_ActorTable[3] = nullptr; }},
        {"invalid runtime navigation storage",
         [](fx::ObservedWorld&, ObservationSnapshot&) {
             // A 2 by 2 room has 4 tiles, so a count of 5 contradicts the grid's own width and
             // depth.
             const int16_t wrongCount = 5;
             std::memcpy(g_RoomSections.sections[1] + 6, &wrongCount, 2);
         }},
        {"native target forecast storage changed within a frame",
         [](fx::ObservedWorld& w, ObservationSnapshot&) { w.Action().targetEntryCount = 1; }},
        {"native target forecast identity changed within a frame",
         [](fx::ObservedWorld& w, ObservationSnapshot&) { w.Action().entries[1].targetId = 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        fx::ObservedWorld w;
        w.InstallFlatRoom(2, 2);
        w.EnterPlay(2, 1);
        w.AddActor(0);
        w.AddActor(3);
        // Two candidates are captured. The spoilers then shrink the live count to 1 or rename
        // entry 1, which contradicts the snapshot in size or in identity.
        w.SetCandidates(2);
        ObservationSnapshot s;
        CaptureEncounterSnapshot(s);
        c.spoil(w, s);
        std::filesystem::path file;
        {
            // The trace lives in its own block so that it is closed before its file is read back;
            // the path is kept outside for that reason.
            GameplayTrace trace(Parent(), "host", {}, true, false);
            file = trace.Folder() / "events.jsonl";
            try {
                RecordPlayerObservation(trace, 1, Core::HostPadState{}, s, json());
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            // A refused observation is the caller's error and must not put the trace itself into
            // its failed state.
            EXPECT_FALSE(trace.Failed());
        }
        // Other categories may have been written; what must be absent is a frame record, even a
        // partial one.
        for (const json& r : fx::ReadRecords(file)) EXPECT_NE(r["category"], "frame");
        DestroyObservationSnapshot(s);
    }
}

}  // namespace
}  // namespace OV::Game::Observe
