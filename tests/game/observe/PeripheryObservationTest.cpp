#include "game/combat/ActionTable.h"
#include "game/field/Actor.h"
#include "game/field/ObjectCarryStandIn.h"
#include "game/field/RoomData.h"
#include "game/observe/DetailsRecords.h"
#include "game/observe/PeripheryObservation.h"
#include "game/observe/WorldDetails.h"
#include "game/script/ScriptFlags.h"
#include "support/LogCapture.h"
#include "support/ObservationFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace OV::Game::Observe {
namespace {

using nlohmann::json;
namespace fx = OV::Test;

// The detail blocks of one observation of the current state, in play.
json Observe(fx::ObservedWorld& w) {
    w.EnterPlay();
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    json data = json::object();
    ObserveWorldDetails(data, s);
    return data;
}

TEST(DoorObservation, RecordsDecodeInStoredOrderWithTheirFlagValues) {
    fx::ObservedWorld w;
    const std::string doors = fx::DoorRecordBytes(4, 9, 0x1C45, 3, 40, 17) +
                              fx::DoorRecordBytes(255, 1, 0x001F, 0, 0xFC05, 0);  // bits 10-15 ignored
    w.InstallDoorsAndContainers(&doors, nullptr);
    SetScriptFlag(40, 2);
    SetScriptFlag(5, 200);
    json d = Observe(w)["doors"];
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0], (json{{"index", 0}, {"destination_zone", 4}, {"destination_room", 9}, {"tile_x", 5},
                          {"tile_z", 2}, {"layer", 7}, {"required_flag", 40}, {"required_value", 3},
                          {"current_flag_value", 2}, {"door_id", 17}}));
    EXPECT_EQ(d[1]["index"], 1);
    EXPECT_EQ(d[1]["destination_zone"], 255);
    EXPECT_EQ(d[1]["tile_x"], 31);
    EXPECT_EQ(d[1]["required_flag"], 5);
    EXPECT_EQ(d[1]["current_flag_value"], 200);
    SetScriptFlag(40, 3);
    EXPECT_EQ(Observe(w)["doors"][0]["current_flag_value"], 3);
}

TEST(DoorObservation, AbsentEmptyAndIncompleteSections) {
    fx::ObservedWorld w;
    w.InstallDoorsAndContainers(nullptr, nullptr);
    EXPECT_EQ(Observe(w)["doors"], json::array());
    const std::string one = fx::DoorRecordBytes(1, 1, 0, 0, 0, 0);
    w.InstallDoorsAndContainers(&one, nullptr);
    g_RoomSections.lengths[3] = 0;  // present but empty
    EXPECT_EQ(Observe(w)["doors"], json::array());
    g_RoomSections.lengths[3] = 11;
    try {
        Observe(w);
        FAIL() << "an 11-byte door section was observed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "observed room door storage has an incomplete record");
    }
    // The observer refuses doors without one flag value each.
    ObservationDetails details;
    details.doors.resize(2);
    details.doorFlagValues.resize(1);
    EXPECT_THROW(ObserveDoors(details), std::runtime_error);
}

TEST(ContainerObservation, RecordsWithTheirNonEmptyEntriesAndOpenedFlag) {
    fx::ObservedWorld w;
    fx::ContainerRecordSpec a{.tileX = -1, .tileZ = 3, .layer = 1, .lockKind = 3, .openedFlag = 5, .facing = 2};
    a.misc = {{{0x8001, 0xFF}, {7, 0}, {0, 4}}};  // entry 1 has no count, entry 2 no id
    fx::ContainerRecordSpec b;
    b.misc[2] = {12, 2};
    fx::ContainerRecordSpec empty;
    const std::string containers =
        fx::ContainerRecordBytes(a) + fx::ContainerRecordBytes(b) + fx::ContainerRecordBytes(empty);
    w.InstallDoorsAndContainers(nullptr, &containers);
    json c = Observe(w)["chests"];
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0], (json{{"index", 0}, {"tile_x", -1}, {"tile_z", 3}, {"layer", 1}, {"facing", 2},
                          {"lock_level", 3}, {"opened_flag", 965}, {"opened", false},
                          {"misc", {{{"slot", 0}, {"id", 32769}, {"count", -1}}}}}));
    EXPECT_EQ(c[1]["misc"], (json{{{"slot", 2}, {"id", 12}, {"count", 2}}}));
    EXPECT_EQ(c[1]["opened_flag"], 960);
    EXPECT_EQ(c[2]["misc"], json::array());
    SetScriptFlag(965, 1);
    c = Observe(w)["chests"];
    EXPECT_EQ(c[0]["opened"], true);
    EXPECT_EQ(c[1]["opened"], false);
}

TEST(ContainerObservation, NoneOrIncompleteOrFlagOutsideTheFlags) {
    fx::ObservedWorld w;
    w.InstallDoorsAndContainers(nullptr, nullptr);
    EXPECT_EQ(Observe(w)["chests"], json::array());
    // Opened-flag numbers that land outside 0..1087 read not opened and are logged once.
    fx::ContainerRecordSpec low{.openedFlag = -2000};
    fx::ContainerRecordSpec high{.openedFlag = 32000};  // 32960 wraps negative as a 16-bit number
    const std::string containers = fx::ContainerRecordBytes(low) + fx::ContainerRecordBytes(high);
    w.InstallDoorsAndContainers(nullptr, &containers);
    fx::LogCapture log;
    json c = Observe(w)["chests"];
    EXPECT_EQ(c[0]["opened_flag"], -1040);
    EXPECT_EQ(c[0]["opened"], false);
    EXPECT_EQ(c[1]["opened_flag"], 32960);
    EXPECT_EQ(c[1]["opened"], false);
    Observe(w);
    EXPECT_EQ(log.Messages(Core::LogLevel::Warn, "observe"),
              std::vector<std::string>{"room container 0 names opened flag -1040, outside 0..1087: read as not opened"});
    g_RoomSections.lengths[18] = 564 + 563;
    EXPECT_THROW(
        {
            try {
                Observe(w);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "observed room container storage has an incomplete record");
                throw;
            }
        },
        std::runtime_error);
}

TEST(ObjectObservation, ObjectsByTheirSlotsWithEveryField) {
    fx::ObservedWorld w;
    EXPECT_EQ(ObserveObjects(), json::array());
    Gimmick& base = w.AddObject(2);
    base.flags = 0x2D;  // kind 5, falling, stacked on its own kind
    base.display = 0x01;  // not shown yet: still listed
    base.x = -5, base.y = 300, base.z = 1000;
    base.tileX = 255, base.tileZ = 7;
    base.motionState = 0xFFFC;  // read as a signed word
    base.state = 0xFC;
    Gimmick& rider = w.AddObject(9);
    rider.flags = 0x101;  // bits above the kind byte are not the kind byte
    rider.display = 0x02;
    rider.restsOn = 2;  // rides on the moving base
    rider.motionState = 253;
    const json o = ObserveObjects();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0], (json{{"slot", 2}, {"object_id", 5}, {"interaction", 2}, {"falling", true}, {"tile_x", -1},
                          {"tile_z", 7}, {"position", {-5, 300, 1000}}, {"mode", -4}, {"motion_state", 12},
                          {"skipped", true}, {"visible", false}, {"parent", 255}, {"carrier", 255},
                          {"carried", false}}));
    EXPECT_EQ(o[1]["slot"], 9);
    EXPECT_EQ(o[1]["object_id"], 1);
    EXPECT_EQ(o[1]["interaction"], 0);
    EXPECT_EQ(o[1]["carrier"], 2);
    EXPECT_EQ(o[1]["mode"], 253);
    EXPECT_EQ(o[1]["visible"], true);
}

TEST(ObjectObservation, CarriedNeedsThePlayerModelAndItsCarryingBit) {
    fx::ObservedWorld w;
    Gimmick& held = w.AddObject(4);
    held.carrier = 0;
    held.tileX = 255;
    held.motionState = 8;
    Gimmick& other = w.AddObject(5);
    other.carrier = 6;  // held by another actor
    g_ObjectCarryStandIn[0] = {kCarryingObjectBit, 4};
    struct Case {
        const char* what;
        bool playerModel;
        uint8_t flags;
        bool carried;
    } const cases[] = {
        {"carrying", true, kCarryingObjectBit, true},
        {"put down, the slot still named", true, 0, false},
        {"other bits only", true, 0xF7, false},
        {"no player model", false, kCarryingObjectBit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.playerModel) w.AddActor(0);
        else g_ActorModelTable[0] = nullptr;
        g_ObjectCarryStandIn[0].flags = c.flags;
        const json o = ObserveObjects();
        EXPECT_EQ(o[0]["carried"], c.carried);
        EXPECT_EQ(o[0]["parent"], 0);
        EXPECT_EQ(o[0]["tile_x"], -1);
        EXPECT_EQ(o[0]["mode"], 8);
        EXPECT_EQ(o[1]["carried"], false);
        EXPECT_EQ(o[1]["parent"], 6);
    }
}

// The ability catalog of the current state, in play with a player and an action record.
json Catalog(fx::ObservedWorld& w) {
    w.AddActor(0);
    w.Action();
    return Observe(w)["action_options"];
}

std::vector<std::pair<int, int>> IdsAndRanks(const json& rows, const std::string& family) {
    std::vector<std::pair<int, int>> out;
    for (const json& r : rows)
        if (r["family"] == family) out.emplace_back(r["id"].get<int>(), r["rank"].get<int>());
    return out;
}

TEST(AbilityCatalog, WarlockGroupsRankWhileTheNextIdsAreLearned) {
    fx::ObservedWorld w;
    EXPECT_EQ(Catalog(w), json::array());  // nothing learned
    w.SetSpellList(0, {106, 0, 110, 107, 20});
    w.SetSpellList(1, {106, 30});  // shaman: never ranked; 106 also a warlock head
    for (int id : {106, 107, 108, 110, 111, 112, 20, 30}) LearnAction(id);
    fx::ObservedWorld::DescribeAction(106, "FIRE", 1, 50, 0x8001);
    const json rows = Catalog(w);
    using R = std::vector<std::pair<int, int>>;
    // 106-108 (109 not learned), 110-112 (113 not), 107 alone, then 20.
    EXPECT_EQ(IdsAndRanks(rows, "warlock"), (R{{106, 0}, {107, 1}, {108, 2}, {110, 0}, {111, 1}, {112, 2}, {107, 0},
                                               {20, 0}}));
    EXPECT_EQ(IdsAndRanks(rows, "shaman"), (R{{106, 0}, {30, 0}}));
    ASSERT_EQ(rows.size(), 10u);
    std::vector<int> orders, counts;
    for (int k = 0; k < 8; ++k) orders.push_back(rows[k]["menu_order"]), counts.push_back(rows[k]["rank_count"]);
    EXPECT_EQ(orders, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 3}));
    EXPECT_EQ(counts, (std::vector<int>{3, 3, 3, 3, 3, 3, 1, 1}));
    EXPECT_EQ(rows[0], (json{{"id", 106}, {"name", "FIRE"}, {"family", "warlock"}, {"menu_order", 0}, {"type", 1},
                             {"cost", 50}, {"restrictions", 2}, {"ai_flags", 0x8001}, {"rank", 0},
                             {"rank_count", 3}}));  // 50 MP the player cannot pay
    EXPECT_EQ(rows[9]["rank_count"], 1);
    EXPECT_EQ(rows[9]["menu_order"], 1);
    EXPECT_EQ(rows[9]["restrictions"].get<int>() & 2, 0);  // 30 costs nothing
}

TEST(AbilityCatalog, FamiliesInOrderAndOnlyInAGameWithThePlayer) {
    fx::ObservedWorld w;
    w.SetSpellList(2, {40});
    w.SetSpellList(3, {41});
    g_AbilityTables.chainPage[3] = 42;
    g_AbilityTables.defensePage[0] = 43;
    g_AbilityTables.defensePage[13] = 40;
    for (int id : {40, 41, 42, 43}) LearnAction(id);
    std::vector<std::string> families;
    for (const json& r : Catalog(w)) families.push_back(r["family"]);
    EXPECT_EQ(families, (std::vector<std::string>{"sorcerer", "enchanter", "chain", "defense", "defense"}));
    // Without the action record, or outside a game, nothing is listed.
    g_ActionState = nullptr;
    EXPECT_EQ(Observe(w)["action_options"], json::array());
    json data = json::object();
    ObserveWorldDetails(data, ObservationSnapshot{});
    EXPECT_EQ(data["action_options"], json::array());
}

}  // namespace
}  // namespace OV::Game::Observe
