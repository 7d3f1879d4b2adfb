/*
 * Stages doors, containers, room objects, abilities, reactions and menus in a fixture world and
 * compares the JSON observed from them. A test writes records or sets globals, then Observe enters
 * play, captures a snapshot and passes it to ObserveWorldDetails; the object tests call
 * ObserveObjects directly. Much of the input is global state, so a value must be in place before
 * the observation that should show it, and a later observation picks up later changes. The
 * expected values pin how bytes are read: signed or unsigned, which bits count, and which field
 * feeds which key.
 */
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/OptionSettings.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemPickup.h"
#include "game/field/Crates.h"
#include "game/field/Mechanisms.h"
#include "game/menu/LootScreen.h"
#include "game/menu/MenuDrive.h"
#include "game/observe/DetailsRecords.h"
#include "game/observe/PeripheryObservation.h"
#include "game/observe/WorldDetails.h"
#include "game/script/FlowOpcodes.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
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
json Observe(fx::ObservedWorld& w, int32_t mode = 1, int32_t subMode = 0) {
    // Play is entered before the capture so that the snapshot sees the mode the test asked for.
    // Calling this again on the same world takes a fresh snapshot, which lets a test change one
    // global and compare.
    w.EnterPlay(mode, subMode);
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    json data = json::object();
    ObserveWorldDetails(data, s);
    return data;
}

TEST(DoorObservation, RecordsDecodeInStoredOrderWithTheirFlagValues) {
    fx::ObservedWorld w;
    // The third argument packs the tile: 0x1C45 has 5 in its low five bits (tile_x), 2 in the next
    // five (tile_z) and 7 from bit 10 up (layer). The flag number uses ten bits, so 0xFC05 in the
    // second record means flag 5.
    const std::string doors = fx::DoorRecordBytes(4, 9, 0x1C45, 3, 40, 17) +
                              fx::DoorRecordBytes(255, 1, 0x001F, 0, 0xFC05, 0);  // bits 10-15 ignored
    w.InstallDoorsAndContainers(&doors, nullptr);
    SetScriptFlag(40, 2);
    // 200 does not fit a signed byte; expecting 200 back, not -56, pins the flag value as
    // unsigned.
    SetScriptFlag(5, 200);
    json d = Observe(w)["doors"];
    ASSERT_EQ(d.size(), 2u);
    // The extra parentheses keep the preprocessor from splitting the macro arguments at the commas
    // inside the braces. Comparing the whole object also fails on an added or missing key.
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
    // 11 bytes do not make a whole number of door records, so the observer must throw rather than
    // decode a partial one. A length of 0, just above, is an ordinary empty list.
    g_RoomSections.lengths[3] = 11;
    try {
        Observe(w);
        FAIL() << "an 11-byte door section was observed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "observed room door storage has an incomplete record");
    }
    // The observer refuses doors without one flag value each.
    ObservationDetails details;
    // Doors and flag values are two vectors paired by index. With two doors and one value the
    // second door has no partner, so the call must throw instead of reading past the shorter
    // vector.
    details.doors.resize(2);
    details.doorFlagValues.resize(1);
    EXPECT_THROW(ObserveDoors(details), std::runtime_error);
}

TEST(ContainerObservation, RecordsWithTheirNonEmptyEntriesAndOpenedFlag) {
    fx::ObservedWorld w;
    // The stored opened flag is relative: the observation adds 960, so 5 is reported as 965 and
    // the default 0 of the second record as 960.
    fx::ContainerRecordSpec a{.tileX = -1, .tileZ = 3, .layer = 1, .lockKind = 3, .openedFlag = 5, .facing = 2};
    // Each entry is an id and a count. The id is unsigned (0x8001 gives 32769) and the count a
    // signed byte (0xFF gives -1), so a negative count still counts as non-empty; an entry is
    // dropped only when one of the two is zero.
    a.misc = {{{0x8001, 0xFF}, {7, 0}, {0, 4}}};  // entry 1 has no count, entry 2 no id
    fx::ContainerRecordSpec b;
    // The entry sits at index 2 with nothing before it, and the expected row still says slot 2:
    // slot is the stored position, not the position in the output.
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

    // The field reads the same words: the lock, the number whose flag marks it opened, the facing.
    int32_t count = 0;
    const RoomContainerRecord* records = GetRoomContainerRecords(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(records[0].tileX, -1);
    EXPECT_EQ(records[0].lockKind, 3);
    EXPECT_EQ(records[0].facing, 2);
    EXPECT_EQ(ContainerOpenedFlag(records[0]), 965);
    EXPECT_TRUE(IsContainerOpened(records[0]));
    EXPECT_FALSE(IsContainerOpened(records[1]));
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
    // The capture has to exist before the first observation, because the warning comes only then.
    // The two observations make four out-of-range reads, yet a single message naming container 0
    // is expected.
    fx::LogCapture log;
    json c = Observe(w)["chests"];
    EXPECT_EQ(c[0]["opened_flag"], -1040);
    EXPECT_EQ(c[0]["opened"], false);
    EXPECT_EQ(c[1]["opened_flag"], 32960);
    EXPECT_EQ(c[1]["opened"], false);
    Observe(w);
    EXPECT_EQ(log.Messages(Core::LogLevel::Warn, "observe"),
              std::vector<std::string>{"room container 0 names opened flag -1040, outside 0..1087: read as not opened"});
    // One byte short of two 564-byte records: the first is complete and the second is not, and the
    // whole section must be refused.
    g_RoomSections.lengths[18] = 564 + 563;
    EXPECT_THROW(
        {
            try {
                // The handler below checks the message and then rethrows, since EXPECT_THROW would
                // report a failure if the exception stopped inside the block.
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
    // 0x2D splits into 0x20, 0x08 and 5, reported as interaction 2, falling and object_id 5. Bit 3
    // is therefore not part of the id, which would otherwise read 13.
    base.flags = 0x2D;  // kind 5, falling, stacked on its own kind
    base.display = 0x01;  // not shown yet: still listed
    base.x = -5, base.y = 300, base.z = 1000;
    base.tileX = 255, base.tileZ = 7;
    // The key names cross over here: motionState is reported as "mode" and state as
    // "motion_state". 0xFFFC becomes -4 as a signed word, while 253 on the rider stays 253 because
    // the field is wider than a byte. For state 0xFC the low four bits give 12, and the object
    // also reads as skipped.
    base.motionState = 0xFFFC;  // read as a signed word
    base.state = 0xFC;
    Gimmick& rider = w.AddObject(9);
    rider.flags = 0x101;  // bits above the kind byte are not the kind byte
    rider.display = 0x02;
    // restsOn feeds the key "carrier", while the field named carrier feeds "parent", as the next
    // test shows. An object with neither set reports 255 for both.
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
    // Actor slot 0 is the player. The number alone does not make the object carried: it can stay
    // in place after the object is put down, so the observation must also look at the player's
    // model.
    held.carrier = 0;
    held.tileX = 255;
    held.motionState = 8;
    Gimmick& other = w.AddObject(5);
    other.carrier = 6;  // held by another actor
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
    // The cases share one world, so each pass must set up the model again: it either places the
    // player and overwrites flagsA, or clears the table entry and leaves flagsA alone, as there is
    // no model to write to. 0xF7 sets every bit except 0x08.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.playerModel) w.AddActor(0);
        else g_ActorModelTable[0] = nullptr;
        if (c.playerModel) g_ActorModelTable[0]->flagsA = c.flags;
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
    // Both the player and the action record are needed for the catalog to list anything. Calling
    // this again after learning actions gives the updated list.
    w.AddActor(0);
    w.Action();
    return Observe(w)["action_options"];
}

// Keeps the rows in catalog order, so comparing the result checks the order as well as the ids and
// ranks.
std::vector<std::pair<int, int>> IdsAndRanks(const json& rows, const std::string& family) {
    std::vector<std::pair<int, int>> out;
    for (const json& r : rows)
        if (r["family"] == family) out.emplace_back(r["id"].get<int>(), r["rank"].get<int>());
    return out;
}

TEST(AbilityCatalog, WarlockGroupsRankWhileTheNextIdsAreLearned) {
    fx::ObservedWorld w;
    EXPECT_EQ(Catalog(w), json::array());  // nothing learned
    // The 0 is an empty entry that yields no row and uses up no menu_order: 106, 110, 107 and 20
    // get 0, 1, 2 and 3. 107 appears both as rank 1 of the 106 group and as its own entry; there
    // it stays at rank 0 even though 108 is learned, because it does not start a group.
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
    // Only the eight warlock rows are walked, since menu_order starts again in the next family:
    // the last shaman row has menu_order 1. Ranks of one group share the menu_order of the entry
    // that starts it.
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
    // 40 is also in the sorcerer list. It is listed once for each place that names it, so the
    // defense family has two rows, from pages 0 and 13.
    g_AbilityTables.defensePage[13] = 40;
    for (int id : {40, 41, 42, 43}) LearnAction(id);
    std::vector<std::string> families;
    for (const json& r : Catalog(w)) families.push_back(r["family"]);
    EXPECT_EQ(families, (std::vector<std::string>{"sorcerer", "enchanter", "chain", "defense", "defense"}));
    // Without the action record, or outside a game, nothing is listed.
    g_ActionState = nullptr;
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    json details = json::object();
    ObserveWorldDetails(details, s);
    EXPECT_EQ(details["action_options"], json::array());
    json data = json::object();
    ObserveWorldDetails(data, ObservationSnapshot{});
    EXPECT_EQ(data["action_options"], json::array());
}

// An action of the attacker on the target in ring slot 2 (ring counter 5), both actors
// placed unless their ids are 16 or more.
ActionSlot& StageAction(fx::ObservedWorld& w, uint8_t attacker, uint8_t target) {
    // The player is always placed, so the loop below skips id 0. Ids of 16 or more are written
    // into the slot without an actor behind them, which is how a test names an actor that cannot
    // be looked up.
    w.AddActor(0);
    for (uint8_t id : {attacker, target})
        if (id != 0 && id < 16) w.AddActor(id);
    ActionState& a = w.Action();
    // The observation finds the current action through this counter, so the counter and the slot
    // index belong together: 5 leads to slot 2, where action 77 is read back. Changing one means
    // changing the other.
    a.chainSteps = 5;
    ActionSlot& slot = a.slots[2];
    slot.action = 77;
    slot.attacker.actorSlot = attacker;
    slot.targetCount = 1;
    slot.targets[0].actorSlot = target;
    return slot;
}

TEST(ReactionObservation, DefaultsWithoutAnActionRecord) {
    fx::ObservedWorld w;
    // These values, and the pacing below, are non-zero on purpose: the zeros expected later then
    // prove that they were not read. Mode 2 with sub-mode 7 is the results phase, so the missing
    // record alone makes the reaction inactive.
    g_OptionSettings.chainBindings = {3, 4, 5, 0};
    g_FramePacing = 2;
    w.EnterPlay(2, 7);
    g_ActionState = nullptr;
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    json data = json::object();
    ObserveWorldDetails(data, s);
    const json r = data["reaction_timing"];
    EXPECT_EQ(r.size(), 24u);
    EXPECT_EQ(r["active"], false);
    EXPECT_EQ(r["eligibility_status"], "inactive");
    for (const char* key : {"source_actor", "target_actor", "action", "incoming_affinity"}) EXPECT_EQ(r[key], -1) << key;
    // Without the action record the bindings, pacing and story flag are not read.
    EXPECT_EQ(r["chain_actions"], json::array({0, 0, 0}));
    EXPECT_EQ(r["tick_speed"], 0);
    EXPECT_EQ(r["eligible"], json::array({false, false, false}));
}

TEST(ReactionObservation, EligibilityByWhoActsOnWhom) {
    struct Case {
        const char* what;
        int32_t subMode;
        uint8_t attacker, target;
        bool positionTarget, placeAttacker;
        const char* status;
        int32_t source, targetId;
        json eligible;
    } const cases[] = {
        {"not in the results phase", 0, 0, 3, false, true, "inactive", 0, 3, {false, false, false}},
        {"player attacks: chain slots 1 and 3", 7, 0, 3, false, true, "evaluated", 0, 3, {true, false, true}},
        {"enemy attacks the player: defense slot 2", 7, 3, 0, false, true, "evaluated", 3, 0, {false, true, false}},
        {"a position as first target", 7, 0, 3, true, true, "not_actor_targeted", -1, -1, {false, false, false}},
        {"attacker 16", 7, 16, 0, false, true, "actor_state_unavailable", 16, 0, {false, false, false}},
        {"attacker's slot empty", 7, 5, 0, false, false, "actor_state_unavailable", 5, 0, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::ObservedWorld w;
        ActionSlot& slot = StageAction(w, c.attacker, c.placeAttacker ? c.target : 0);
        // StageAction has just placed this actor, so its table entry is cleared afterwards to get
        // a valid id with nobody in the slot.
        if (!c.placeAttacker) g_ActorTable[c.attacker] = nullptr;
        if (c.positionTarget) slot.targets[0].targetKind = 1;
        // An unbound entry is 0 and can never be eligible, which is why the player's attack gives
        // {true, false, true} and the enemy's attack only the second defense slot. Four bindings
        // are stored but three are reported, and they are reported even when the reaction is
        // inactive.
        g_OptionSettings.chainBindings = {40, 0, 42, 0};
        g_OptionSettings.defenseBindings = {0, 50, 0, 0};
        const json r = Observe(w, 2, c.subMode)["reaction_timing"];
        // "active" follows the phase alone. It stays true when the actors cannot be evaluated, so
        // a reader must check eligibility_status as well.
        EXPECT_EQ(r["active"], c.subMode == 7);
        EXPECT_EQ(r["eligibility_status"], c.status);
        EXPECT_EQ(r["source_actor"], c.source);
        EXPECT_EQ(r["target_actor"], c.targetId);
        EXPECT_EQ(r["eligible"], c.eligible);
        EXPECT_EQ(r["chain_actions"], json::array({40, 0, 42}));
        EXPECT_EQ(r["defense_actions"], json::array({0, 50, 0}));
    }
}

TEST(ReactionObservation, CountersAndWhatTheIncomingActionCostsThePlayer) {
    fx::ObservedWorld w;
    ActionSlot& slot = StageAction(w, 3, 0);
    // This must return the record StageAction filled, not a cleared one, because action 77 and the
    // counter 5 are still expected below.
    ActionState& a = w.Action();
    // Several keys differ from their fields: followUps is "chain_step", whereas chainSteps is
    // "queue_index"; lastButton is "previous_slot", committedButton "previous_buttons", commitCode
    // "succeeded" and inputLock "attempted".
    a.followUps = 2, a.actionTimer = 14, a.windowStart = 12, a.lastButton = 2, a.committedButton = 0x10;
    a.commitCode = 2, a.inputLock = 1;
    // The incoming type, cost and affinity come from this slot, while the incoming damage and
    // statuses come from the targets of slot 2.
    a.slots[0].action = 60;
    a.slots[0].element = 4;
    fx::ObservedWorld::DescribeAction(60, "", 3, 9, 0);
    g_FramePacing = 4;
    SetScriptFlag(1, 1);
    // Only targets that are the player and not a position add up. HP is 30, where counting all
    // positive values would give 30 + 50 + 40 = 120; MP is 7, since effectFlags 5 includes the MP
    // bit and target 2 has it clear; the statuses are 0x10 without the 0x100 of actor 3.
    slot.targetCount = 5;
    slot.targets[0].hp = 30, slot.targets[0].effectFlags = 1, slot.targets[0].statusSet = 0x10;
    slot.targets[1].hp = -5, slot.targets[1].mp = 7, slot.targets[1].effectFlags = 5;  // recovery adds nothing
    slot.targets[2].mp = 100;  // MP flag clear: not counted
    slot.targets[3].actorSlot = 3, slot.targets[3].hp = 50, slot.targets[3].effectFlags = 1;
    slot.targets[3].statusSet = 0x100;  // another actor's
    slot.targets[4].hp = 40, slot.targets[4].effectFlags = 1, slot.targets[4].targetKind = 2;  // a position
    const json r = Observe(w, 2, 7)["reaction_timing"];
    EXPECT_EQ(r["queue_index"], 5);
    EXPECT_EQ(r["action"], 77);  // ring slot 2
    EXPECT_EQ(r["chain_step"], 2);
    EXPECT_EQ(r["timer"], 14);
    EXPECT_EQ(r["window"], 12);
    EXPECT_EQ(r["tick_speed"], 4);
    EXPECT_EQ(r["story_timing"], true);
    EXPECT_EQ(r["previous_slot"], 2);
    EXPECT_EQ(r["previous_buttons"], 0x10);
    EXPECT_EQ(r["succeeded"], 2);
    EXPECT_EQ(r["attempted"], true);
    EXPECT_EQ(r["incoming_type"], 3);
    EXPECT_EQ(r["incoming_cost"], 9);
    EXPECT_EQ(r["incoming_affinity"], 4);
    EXPECT_EQ(r["incoming_hp_damage"], 30);
    EXPECT_EQ(r["incoming_mp_damage"], 7);
    EXPECT_EQ(r["incoming_statuses"], 0x10);

    // A command id above 255 leaves its type, cost and affinity at their defaults.
    a.slots[0].action = 300;
    const json high = Observe(w, 2, 7)["reaction_timing"];
    EXPECT_EQ(high["incoming_affinity"], -1);
    EXPECT_EQ(high["incoming_cost"], 0);
    slot.targetCount = 256;
    try {
        Observe(w, 2, 7);
        FAIL() << "256 targets were read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "reaction inspection exceeds native target storage");
    }
}

// A window title: the bytes given, then the end marker, then zeros.
void SetTitle(MenuWindow& w, std::vector<uint8_t> bytes) {
    // Clearing first removes what an earlier, longer title left behind the marker. The bytes must
    // leave room for at least one more in w.text, since the marker is written right after them.
    w.text.fill(0);
    std::copy(bytes.begin(), bytes.end(), w.text.begin());
    w.text[bytes.size()] = kMenuTextEnd;
}

json ObserveMenu(fx::ObservedWorld& w, int32_t mode, int32_t subMode = 0) { return Observe(w, mode, subMode)["menu"]; }

TEST(MenuObservation, WhichModesCountAsAMenu) {
    {
        fx::ObservedWorld w;
        const json m = ObserveMenu(w, 1);
        EXPECT_EQ(m, (json{{"available", false}, {"event_owned", false}, {"loading", false}, {"selected_menu", -1},
                           {"submenu_phase", 0}, {"selected_row", -1}, {"list_phase", 0}, {"assignment_phase", 0},
                           {"assignment_type", 0}, {"assignment_selected", -1}, {"spell_level", -1},
                           {"spell_level_count", 0}, {"shortcut", 0}, {"loot_input_ready", false},
                           {"loot_count", 0}, {"rows", json::array()}}));
    }
    // A menu is available in modes 5, 2/12, 2/14 and 9/3, and in mode 3 during a transition wait,
    // but only while the windows exist. event_owned needs just mode 3 and the wait, so it can be
    // true with no menu available.
    struct Case {
        int32_t mode, subMode;
        bool transitionWait, windows;
        bool available, eventOwned;
    } const cases[] = {
        {1, 0, false, true, false, false}, {5, 0, false, true, true, false},  {5, 0, false, false, false, false},
        {3, 0, true, false, false, true},  {3, 0, true, true, true, true},    {3, 0, false, true, false, false},
        {2, 12, false, true, true, false}, {2, 14, false, true, true, false}, {2, 13, false, true, false, false},
        {9, 3, false, true, true, false},  {9, 2, false, true, false, false}, {1, 0, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << "/" << c.subMode << " wait " << c.transitionWait
                                        << " windows " << c.windows);
        fx::ObservedWorld w;
        if (c.windows) fx::ObservedWorld::OpenMenuWindows();
        g_FlowOpcodes.battleTransition = c.transitionWait ? 1 : 0;
        const json m = ObserveMenu(w, c.mode, c.subMode);
        EXPECT_EQ(m["available"], c.available);
        EXPECT_EQ(m["event_owned"], c.eventOwned);
        // The screen number is the low six bits of the drive state, as the value 64 | 7 in a later
        // test shows, so 63 means that all six are set.
        EXPECT_EQ(m["selected_menu"], c.available ? 63 : -1);  // no screen yet
    }
}

TEST(MenuObservation, MainMenuRowsFromTheWindowsOfTheMask) {
    fx::ObservedWorld w;
    MenuWindowBlock& block = fx::ObservedWorld::OpenMenuWindows();
    g_MenuDrive.state = 0;
    // The bits are window numbers, so rows 0, 2 and 5 are listed and keep those numbers as their
    // index. Window 1 is marked selected below but is outside the mask, so selected_row must be 2.
    g_MenuDrive.availability = (1u << 0) | (1u << 2) | (1u << 5) | (1u << 9 << 7);  // bit 16 is not a row
    g_MenuDrive.steps[0] = 3;
    g_MenuDrive.kind = 2;
    SetTitle(block.windows[0], fx::GameTextBytes("ITEMS1"));  // zeros behind the marker are not text
    std::vector<uint8_t> withArgument = fx::GameTextBytes("AB");
    // A search for the first 255 would stop after "AB". The reader has to step over 250 together
    // with its argument to reach "CD".
    withArgument.push_back(250), withArgument.push_back(255);  // a control code's argument, not the end
    for (uint8_t b : fx::GameTextBytes("CD")) withArgument.push_back(b);
    SetTitle(block.windows[2], withArgument);
    block.windows[2].selected = 1;
    SetTitle(block.windows[5], {});
    block.windows[5].restricted = 1;
    SetTitle(block.windows[1], fx::GameTextBytes("HIDDEN"));
    block.windows[1].selected = 1;  // not in the mask
    // The pair holds the spell level and the number of levels; the level is a signed byte, so 0xFF
    // reads -1.
    g_MenuCursorMemory.pairs[6] = {0xFF, 3};
    g_AbilityScreens.list.drawn = 17, g_AbilityScreens.list.listId = kDefenseListId;
    // The selected entry is top plus cursor with top taken as signed: -2 + 5 = 3. As an unsigned
    // byte it would give 259.
    g_AbilityScreens.list.top = 0xFE, g_AbilityScreens.list.cursor = 5;  // first visible entry -2
    const json m = ObserveMenu(w, 5);
    EXPECT_EQ(m["available"], true);
    EXPECT_EQ(m["selected_menu"], 0);
    EXPECT_EQ(m["submenu_phase"], 3);
    EXPECT_EQ(m["shortcut"], 2);
    EXPECT_EQ(m["selected_row"], 2);
    EXPECT_EQ(m["spell_level"], -1);
    EXPECT_EQ(m["spell_level_count"], 3);
    EXPECT_EQ(m["assignment_phase"], 17);
    EXPECT_EQ(m["assignment_type"], kDefenseListId);
    EXPECT_EQ(m["assignment_selected"], 3);
    EXPECT_EQ(m["rows"], (json{{{"index", 0}, {"text", "ITEMS1"}, {"disabled", false}, {"selected", false},
                                {"item_id", 0}, {"item_count", 0}},
                               {{"index", 2}, {"text", "ABCD"}, {"disabled", false}, {"selected", true},
                                {"item_id", 0}, {"item_count", 0}},
                               {{"index", 5}, {"text", ""}, {"disabled", true}, {"selected", false},
                                {"item_id", 0}, {"item_count", 0}}}));
}

TEST(MenuObservation, ListRowsOfAScreen) {
    fx::ObservedWorld w;
    fx::ObservedWorld::OpenMenuWindows();
    g_MenuDrive.state = 64 | 7;  // opened from the main menu: screen 7
    g_MenuDrive.steps[7] = 9;
    g_MenuList.revealStep = 16;
    PickupWorkArea work{};
    work.rowCount = 4;
    // The global points at a local variable, so it has to be cleared before this test returns.
    g_PickupWork = &work;
    g_LootScreen.listActive = 1;
    w.OpenListRows({"SWORD", "", "A NAME OF THIRTY LETTERS LONG"}, {1}, 2);
    json m = ObserveMenu(w, 5);
    EXPECT_EQ(m["selected_menu"], 7);
    EXPECT_EQ(m["submenu_phase"], 9);
    EXPECT_EQ(m["list_phase"], 16);
    EXPECT_EQ(m["selected_row"], 2);
    EXPECT_EQ(m["loot_count"], 0);  // not the loot screen
    EXPECT_EQ(m["loot_input_ready"], false);
    ASSERT_EQ(m["rows"].size(), 3u);
    EXPECT_EQ(m["rows"][0]["text"], "SWORD");
    EXPECT_EQ(m["rows"][1]["text"], "");
    EXPECT_EQ(m["rows"][1]["disabled"], true);
    EXPECT_EQ(m["rows"][2]["text"], "A NAME OF THIRTY LETTERS LON");  // 28 bytes
    EXPECT_EQ(m["rows"][2]["selected"], true);
    EXPECT_EQ(m["rows"][0]["selected"], false);

    // Screen 12 is the loot screen. The row count and the active list were already set for screen
    // 7, where they read 0 and false, so the screen number alone brings them out.
    g_MenuDrive.state = 12;
    m = ObserveMenu(w, 5);
    EXPECT_EQ(m["loot_count"], 4);
    EXPECT_EQ(m["loot_input_ready"], true);
    g_PickupWork = nullptr;

    // The rows opened earlier still exist, but none may be listed while the load is pending.
    g_MenuDrive.loadPending = 1;  // the screen's module is still being read
    m = ObserveMenu(w, 5);
    EXPECT_EQ(m["loading"], true);
    EXPECT_EQ(m["rows"], json::array());
    g_MenuDrive.loadPending = 0;

    // 256 rows are the most that is accepted; one more must throw instead of returning a shortened
    // list.
    w.OpenListRows(std::vector<std::string>(256, "X"));
    EXPECT_EQ(ObserveMenu(w, 5)["rows"].size(), 256u);
    w.OpenListRows(std::vector<std::string>(257, "X"));
    try {
        ObserveMenu(w, 5);
        FAIL() << "257 rows were read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "menu inspection exceeds supported row count");
    }
}

TEST(MenuObservation, UsableItemRowsNameTheirStacks) {
    fx::ObservedWorld w;
    fx::ObservedWorld::OpenMenuWindows();
    g_MenuDrive.state = 4;
    g_MenuDrive.kind = 5;
    g_MenuList.revealStep = 17;
    g_Inventory.misc[9] = {0x8150, 200, 0};
    g_Inventory.misc[63] = {330, 1, 0};
    // Order entries are one-based: 10 names stack 9, and 64 names stack 63, the last one. That is
    // why 0 and 65 are the invalid values in the cases below.
    g_InventoryOrder.misc[0] = 10;
    g_InventoryOrder.misc[1] = 64;
    w.OpenListRows({"HERB", "ELIXIR"});
    json rows = ObserveMenu(w, 5)["rows"];
    EXPECT_EQ(rows[0]["item_id"], 0x8150);
    EXPECT_EQ(rows[0]["item_count"], 200);
    EXPECT_EQ(rows[1]["item_id"], 330);
    // Any other list step: the same rows name no items.
    g_MenuList.revealStep = 16;
    EXPECT_EQ(ObserveMenu(w, 5)["rows"][0]["item_id"], 0);
    g_MenuList.revealStep = 17;

    struct Case {
        const char* error;
        size_t rows;
        uint8_t badOrder;
    } const cases[] = {
        {"item menu row has an invalid native inventory index", 2, 0},
        {"item menu row has an invalid native inventory index", 2, 65},
        {"item menu row exceeds inventory index storage", 65, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The refill removes the bad entry of the previous case. In the last case every index is
        // valid, so only the 65th row, one more than the 64 stacks, can cause the error.
        g_InventoryOrder.misc.fill(1);
        g_InventoryOrder.misc[1] = c.badOrder;
        w.OpenListRows(std::vector<std::string>(c.rows, "X"));
        try {
            ObserveMenu(w, 5);
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

}  // namespace
}  // namespace OV::Game::Observe
