/*
 * Captures one details record per call and spreads it over the keys of the frame object, partly
 * here and partly through the periphery observers. Room tiles, movable objects and target
 * forecasts are read from live state instead of that record, so the whole call has to stay within
 * the snapshot's frame. The forecasts are checked against the snapshot and throw when the two
 * disagree. The room-tile throttle carries over between calls and keeps an unchanged grid from
 * being written each time.
 */
#include "game/observe/WorldDetails.h"

#include "game/base/ActionTable.h"
#include "game/base/RoomData.h"
#include "game/field/Terrain.h"
#include "game/observe/ActorObservation.h"
#include "game/observe/DetailsRecords.h"
#include "game/observe/PeripheryObservation.h"

#include <algorithm>
#include <stdexcept>

namespace OV::Game::Observe {

RoomTileThrottle g_RoomTileThrottle;

namespace {

using nlohmann::json;

constexpr int32_t kGridSection = 1;
// Bits 11 and 12 together, 0x1800. A word with just one of them set still gets the centre lookup.
constexpr uint32_t kNoFloorBits = 3u << 11;
// Effect ids whose forecast carries an amount; for other effects the amount is written as null.
constexpr uint32_t kAmountEffects[] = {58, 59, 62, 63};

// The room's grid when it is usable: 1..32 tiles each way and its tile words present.
const RoomCollisionGrid* UsableGrid() {
    const auto* grid = reinterpret_cast<const RoomCollisionGrid*>(g_RoomSections.sections[kGridSection]);
    // The null and length tests come before any grid field is read, so a section too short for the
    // header is not looked into.
    if (grid == nullptr || g_RoomSections.lengths[kGridSection] < sizeof(RoomCollisionGrid) ||
        GetTileWords() == nullptr)
        return nullptr;
    // The signed test rejects negative sizes before the unsigned comparison: -1, 0 and 33 fail, 32
    // passes. This also caps each tile array at 32 * 32 = 1024 entries.
    const auto inRange = [](int16_t v) { return v > 0 && static_cast<uint16_t>(v) <= 32; };
    return inRange(grid->width) && inRange(grid->height) ? grid : nullptr;
}

// Adds room_tiles only when a write is due; otherwise the key is not touched. The three arrays run
// row by row, so tile (x, z) sits at z * width + x: with width 10, tile (3, 2) is entry 23.
void ObserveRoomTiles(json& data) {
    RoomTileThrottle& t = g_RoomTileThrottle;
    const RoomCollisionGrid* grid = UsableGrid();
    if (grid == nullptr) {
        // Forgets the room, so a grid that becomes usable again is written at once, even under the
        // same nonzero set-up number.
        t.lastRoomSetUp = 0;
        return;
    }
    // Keyed by the room set-up, not the grid's address: the heap puts the next room's
    // sections where the last ones were.
    if (g_RoomSectionsSetUps == t.lastRoomSetUp) {
        t.repeatCount += 1;
        // A write leaves the count at 0, so repeats 1 to 119 return here and repeat 120 goes on to
        // write the grid and start over.
        if (t.repeatCount % kRoomTileRepeatPeriod != 0) return;
    }
    t.lastRoomSetUp = g_RoomSectionsSetUps;
    t.repeatCount = 0;
    json floor = json::array(), ceiling = json::array(), flags = json::array();
    for (int32_t z = 0; z < grid->height; ++z) {
        for (int32_t x = 0; x < grid->width; ++x) {
            // The tile's centre, with tiles 128 units wide: x = 3 gives 448. The largest possible
            // value, 31 * 128 + 64 = 4032, fits the int16_t fields of point.
            const int32_t wx = x * 128 + 64, wz = z * 128 + 64;
            const uint32_t word = GetTileWordValue(x, z, 0);
            int32_t centre = 0;
            if ((word & kNoFloorBits) != kNoFloorBits) {
                const Render::ShortVector point{static_cast<int16_t>(wx), 0, static_cast<int16_t>(wz), 0};
                centre = GetTileWordAtPosition(point, 0) != nullptr ? 1 : 0;
            }
            // Keeps the low 16 bits as a signed height, so 0xFF80 is written as -128.
            floor.push_back(static_cast<int32_t>(static_cast<int16_t>(GetFloorHeight(wx, wz))));
            ceiling.push_back(static_cast<int32_t>(static_cast<int16_t>(GetUpperFloorHeight(wx, wz))));
            // Packs two facts into one number: bit 17 of the tile word counts 2 and a tile word
            // found at the centre counts 1, so both together give 3.
            flags.push_back(static_cast<int32_t>(((word >> 17) & 1u) * 2 + centre));
        }
    }
    data["room_tiles"] = {{"width", grid->width},
                          {"depth", grid->height},
                          {"floor", std::move(floor)},
                          {"ceiling", std::move(ceiling)},
                          {"flags", std::move(flags)}};
}

json NavigationBlock(const NavigationDetails& n) {
    json samples = json::array();
    // Each sample is a bare array without keys, so the order of the pushes must match the names
    // listed under columns.
    for (const NavigationSample& s : n.samples) {
        json sample = json::array();
        sample.push_back(s.packedSupport);
        sample.push_back(s.packedCeiling);
        sample.push_back(static_cast<int32_t>(s.flags));
        samples.push_back(std::move(sample));
    }
    return {{"available", n.available},
            {"origin", {n.originX, n.originZ}},
            {"width", n.width},
            {"depth", n.depth},
            {"spacing", n.spacing},
            {"collision_radius", n.collisionRadius},
            {"collision_height", n.collisionHeight},
            {"movement_mode", static_cast<int32_t>(n.movementMode)},
            {"locomotion_state", static_cast<int32_t>(n.locomotionState)},
            {"route_phase", static_cast<int32_t>(n.routePhase)},
            {"jumping", n.jumping},
            {"facing_tile",
             {static_cast<int32_t>(n.facingTileX), static_cast<int32_t>(n.facingTileZ),
              static_cast<int32_t>(n.facingTileLayer)}},
            {"columns", {"packed_support", "packed_ceiling", "flags"}},
            {"samples", std::move(samples)}};
}

// Pairs preview i of the snapshot with live entry i: the snapshot says which targets are expected,
// the live entry supplies the values. An inactive snapshot or one without previews gives an empty
// array and skips the checks.
json TargetForecasts(const ObservationSnapshot& snapshot) {
    json forecasts = json::array();
    if (!snapshot.active || snapshot.targetPreviews.empty()) return forecasts;
    const ActionState* state = g_ActionState;
    const size_t count = snapshot.targetPreviews.size();
    // Equal counts are needed before the loop, which indexes the live entries by the snapshot's
    // count. Lists of 256 or more are refused, so 255 is the longest.
    if (state == nullptr || state->targetEntryCount != count || state->targetEntryCount >= 256)
        throw std::runtime_error("native target forecast storage changed within a frame");
    for (size_t i = 0; i < count; ++i) {
        const TargetPreview& p = snapshot.targetPreviews[i];
        const TargetEntry& c = state->entries[i];
        // Catches a list that was reordered but kept its length. The part is read as a signed
        // byte, so 0xFF matches a limb of -1.
        if (p.actor != c.targetId || p.limb != static_cast<int8_t>(c.part))
            throw std::runtime_error("native target forecast identity changed within a frame");
        const uint32_t effect = c.previewKind;
        const bool amount = std::find(std::begin(kAmountEffects), std::end(kAmountEffects), effect) !=
                            std::end(kAmountEffects);
        json o = json::object();
        o["actor"] = static_cast<uint32_t>(c.targetId);
        o["limb"] = static_cast<int32_t>(static_cast<int8_t>(c.part));
        o["effect_id"] = static_cast<int32_t>(effect);
        o["hit_threshold"] = static_cast<int32_t>(static_cast<int16_t>(c.previewChance));
        // A default json is null, so the key is present in every forecast and a missing amount can
        // be told from an amount of 0.
        o["amount"] = amount ? json(static_cast<uint32_t>(c.previewAmount)) : json();
        forecasts.push_back(std::move(o));
    }
    return forecasts;
}

json ActorBlock(const ObservedActor& a) {
    // The base object comes first and the fields below are added to it, so a key it already uses
    // would be overwritten.
    json o = ObserveActorSnapshot(a.base);
    json actions = json::array(), spells = json::array();
    for (uint32_t id : a.actionIds) actions.push_back(static_cast<int32_t>(id));
    for (uint32_t id : a.spellActionIds) spells.push_back(static_cast<int32_t>(id));
    o["model"] = a.model;
    o["status_immunities"] = a.statusImmunities;
    o["action_ids"] = std::move(actions);
    o["spell_action_ids"] = std::move(spells);
    o["base_attack_type"] = static_cast<int32_t>(a.baseAttackType);
    o["shield_pp"] = static_cast<int32_t>(a.shieldPp);
    o["weapon_pp"] = static_cast<int32_t>(a.weaponPp);
    o["weapon_range"] = {{"components_world", a.rangeComponentsWorld},
                         {"shape", static_cast<int32_t>(a.rangeShape)},
                         {"angle_steps", static_cast<int32_t>(a.rangeAngleSteps)},
                         {"native_extent_world", a.rangeNativeExtent}};
    o["relation_to_player"] = a.relationToPlayer;
    o["relation_active"] = a.relationActive;
    o["player_visible"] = a.playerVisible;
    o["hostile_to_player"] = a.hostileToPlayer;
    return o;
}

}  // namespace

void ObserveWorldDetails(json& data, const ObservationSnapshot& snapshot) {
    ObservationDetails details;
    // Runs before the first key is written, so a throw here leaves data unchanged. The record is
    // new on each call and carries nothing over from the last frame.
    CaptureObservationDetails(details, snapshot);
    data["player_schema"] = 2;
    data["reaction_timing"] = ObserveReactions(details.reaction);
    json masks = json::array();
    for (uint32_t m : details.statusMasks) masks.push_back(m);
    data["status_masks"] = std::move(masks);
    data["action_options"] = ObserveAbilityCatalog(details);
    data["menu"] = ObserveMenus(details.menu);
    data["doors"] = ObserveDoors(details);
    data["chests"] = ObserveContainers(details);
    data["gimmicks"] = ObserveObjects();
    ObserveRoomTiles(data);
    data["navigation"] = NavigationBlock(details.navigation);
    json options = json::array();
    for (const ItemOption& o : details.itemOptions)
        options.push_back({{"id", static_cast<int32_t>(o.itemId)},
                           {"action_id", static_cast<int32_t>(o.actionId)},
                           {"count", o.count},
                           {"name", o.name},
                           {"restrictions", static_cast<int32_t>(o.restrictions)},
                           {"effect_id", static_cast<int32_t>(o.effectId)},
                           {"calculator_id", static_cast<int32_t>(o.calculatorId)},
                           {"stat_factor", static_cast<int32_t>(o.statFactor)}});
    data["item_options"] = std::move(options);
    // Indexing a missing key creates a null, which the next line turns into an object. An existing
    // page keeps its other keys and only gains or replaces selection_step.
    json& page = data["target_page"];
    if (!page.is_object()) page = json::object();
    page["selection_step"] = static_cast<int32_t>(details.selectionStep);
    // Comes late, so a throw here leaves the blocks above in data but neither target_forecasts nor
    // the actors written below.
    data["target_forecasts"] = TargetForecasts(snapshot);
    json actors = json::array();
    for (const ObservedActor& a : details.actors) actors.push_back(ActorBlock(a));
    data["actors"] = std::move(actors);
}

}  // namespace OV::Game::Observe
