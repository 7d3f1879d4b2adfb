/*
 * Maps the record's fields to named document members through templates that take any visitor, so
 * reading and writing follow one list of calls. DescribeStateBody is the root: it opens an object
 * or a list for a section and hands it to the Describe overload of that type, which may nest
 * further. Records come in by non-const reference, since a reading visitor has to store into them.
 * Packed words are split by several Bits calls on the same field. An overload stands above those
 * that call it, because ordinary name lookup in a template sees only earlier declarations.
 */
#pragma once
// The document form of every section of a SaveState, described once per record (see
// SaveFields.h for the visitor calls). The order of a description is the order in which
// a document is read, so it decides which of several faults is reported; the written
// text lists keys in sorted order whatever the description's order.

#include "game/save/SaveFields.h"
#include "game/save/SaveState.h"

namespace OV::Game::Save {

// ---- Items ----

template <typename V>
void Describe(V& v, WeaponEntry& e) {
    v.Int("index", e.index);
    // Blade and grip appear here as slot numbers only; the items themselves are described under
    // "blades" and "grips", which carry their own assembled_weapon_slot. The two sides are visited
    // separately, so nothing here brings them into line.
    v.Int("blade_slot", e.bladeSlot);
    v.Int("grip_slot", e.gripSlot);
    v.Int("equipped", e.equipped);
    v.Ints("gem_slots", e.gemSlots);
    v.Ints("name_glyphs", e.nameGlyphs);
}

// Also describes the base of a shield, so a member added or renamed here changes both the "armor"
// list and the "base" objects within "shields".
template <typename V>
void Describe(V& v, ArmorEntry& e) {
    v.Id("definition", "armor", e.definition, 255);
    v.Int("sub_id", e.subId);
    v.Id("model", "weapon-model", e.model, 255);
    v.Int("category", e.category);
    v.Int("maximum_dp", e.maximumDp);
    v.Int("maximum_pp", e.maximumPp);
    v.Int("dp", e.dp);
    v.Int("pp", e.pp);
    v.Int("gem_capacity", e.gemCapacity);
    v.Int("strength", e.strength);
    v.Int("intelligence", e.intelligence);
    v.Int("agility", e.agility);
    v.Ints("types", e.types);
    v.Ints("classes", e.classes);
    v.Ints("affinities", e.affinities);
    v.Int("material", e.material);
    v.Int("limb", e.limb);
    v.Int("index", e.index);
}

template <typename V>
void Describe(V& v, ShieldEntry& e) {
    v.Int("index", e.index);
    v.Int("equipped", e.equipped);
    // The base has an index of its own; nesting it in an object keeps the two "index" keys apart.
    // The gem capacity is in the base as well, while the gem slots belong to the shield.
    v.Object("base", [&] { Describe(v, e.base); });
    v.Ints("gem_slots", e.gemSlots);
}

template <typename V>
void Describe(V& v, BladeEntry& e) {
    v.Id("definition", "blade", e.definition, 255);
    v.Int("sub_id", e.subId);
    v.Id("model", "weapon-model", e.model, 255);
    v.Int("category", e.category);
    v.Int("maximum_dp", e.maximumDp);
    v.Int("maximum_pp", e.maximumPp);
    v.Int("dp", e.dp);
    v.Int("pp", e.pp);
    v.Int("strength", e.strength);
    v.Int("intelligence", e.intelligence);
    v.Int("agility", e.agility);
    v.Int("cost", e.cost);
    // Three fields share the flags: bits 0-1, 2-4 and 5-7, with no gap or overlap. A value of 0x2E
    // gives damage type 2, cost type 3 and source flags 1.
    v.Bits("damage_type", e.flags, 0, 2);
    v.Bits("cost_type", e.flags, 2, 3);
    v.Bits("source_flags", e.flags, 5, 3);
    v.Int("source_parameter_12", e.sourceParameter12);
    v.Object("range", [&] {
        v.Int("range", e.range);
        v.Int("second_range", e.secondRange);
        v.Int("third_range", e.thirdRange);
        // Shape takes the low three bits and angle the five above them: 0x53 gives shape 3 and
        // angle 10.
        v.Bits("shape", e.shapeAngle, 0, 3);
        v.Bits("angle", e.shapeAngle, 3, 5);
    });
    v.Ints("classes", e.classes);
    v.Ints("affinities", e.affinities);
    v.Int("material", e.material);
    v.Int("assembled_weapon_slot", e.assembledWeaponSlot);
    v.Int("index", e.index);
}

template <typename V>
void Describe(V& v, GripEntry& e) {
    v.Id("definition", "grip", e.definition, 65535);
    v.Int("sub_id", e.subId);
    v.Int("category", e.category);
    v.Int("gem_capacity", e.gemCapacity);
    v.Int("strength", e.strength);
    v.Int("intelligence", e.intelligence);
    v.Int("agility", e.agility);
    v.Ints("types", e.types);
    v.Int("assembled_weapon_slot", e.assembledWeaponSlot);
    v.Int("index", e.index);
}

template <typename V>
void Describe(V& v, GemEntry& e) {
    v.Id("definition", "gem", e.definition, 65535);
    v.Int("sub_id", e.subId);
    // The effects go out as one whole number, not split into named bits.
    v.Int("effects", e.effects);
    v.Int("strength", e.strength);
    v.Int("intelligence", e.intelligence);
    v.Int("agility", e.agility);
    v.Ints("classes", e.classes);
    v.Ints("affinities", e.affinities);
    v.Int("equipped_item_slot", e.equippedItemSlot);
    v.Int("index", e.index);
}

template <typename V>
void Describe(V& v, ItemStackEntry& e) {
    // The id kind is "item", although the list that holds these stacks is called "misc".
    v.Id("definition", "item", e.definition, 65535);
    v.Int("count", e.count);
    v.Int("index", e.index);
}

template <typename V, size_t... Counts>
void Describe(V& v, ItemLists<Counts...>& lists) {
    // A generic lambda, so that the entry type of the list being visited picks the overload. The
    // list lengths are deduced from the argument, which lets the inventory and the larger storage
    // share this one description.
    auto each = [&](auto& entry) { Describe(v, entry); };
    // This order (weapons, shields, blades) is not the category order of ContainerReferenceList
    // (weapons, blades, grips, shields), so a category number from one must not be used for the
    // other.
    v.Objects("weapons", lists.weapons, each);
    v.Objects("shields", lists.shields, each);
    v.Objects("blades", lists.blades, each);
    v.Objects("grips", lists.grips, each);
    v.Objects("armor", lists.armor, each);
    v.Objects("gems", lists.gems, each);
    v.Objects("misc", lists.misc, each);
}

template <typename V>
void Describe(V& v, InventoryOrder& o) {
    // The same seven keys as the item lists, but holding plain numbers instead of objects; the two
    // sections stay apart in the document as "inventory" and "inventory_order".
    v.Ints("weapons", o.weapons);
    v.Ints("shields", o.shields);
    v.Ints("blades", o.blades);
    v.Ints("grips", o.grips);
    v.Ints("armor", o.armor);
    v.Ints("gems", o.gems);
    v.Ints("misc", o.misc);
}

// ---- Sections ----

template <typename V>
void Describe(V& v, OptionSettings& s) {
    // Five members share bits 0-7 of optionFlags. A value of 0x53 gives mode flags 3,
    // container_empty 1, ability_timing 0, weapon_status 1 and armor_status 0.
    v.Bits("mode_flags", s.optionFlags, 0, 4);
    v.Bits("container_empty", s.optionFlags, 4, 1);
    v.Bits("ability_timing", s.optionFlags, 5, 1);
    v.Bits("weapon_status", s.optionFlags, 6, 1);
    v.Bits("armor_status", s.optionFlags, 7, 1);
    v.Int("cursor_memory", s.cursorMemory);
    v.Int("menu_flags", s.menuFlags);
    v.Int("campaign_identity", s.campaignIdentity);
    v.Int("information", s.information);
    v.Int("simple_map", s.simpleMap);
    v.Int("mono_sound", s.monoSound);
    v.Int("vibration", s.vibration);
    v.Ints("chain_bindings", s.chainBindings);
    v.Ints("defense_bindings", s.defenseBindings);
    v.Int("source_save_key", s.sourceSaveKey);
    v.Int("cumulative_saves", s.cumulativeSaves);
    v.Int("current_game_saves", s.currentGameSaves);
    v.Int("source_save_generation", s.sourceSaveGeneration);
}

template <typename V>
void Describe(V& v, SavedLimb& l) {
    v.Int("hp", l.hp);
    v.Int("maximum_hp", l.maximumHp);
    v.Ints("types", l.types);
    v.Ints("affinities", l.affinities);
}

template <typename V>
void Describe(V& v, SavedPlayer& p) {
    v.Int("hp", p.hp);
    v.Int("maximum_hp", p.maximumHp);
    v.Int("mp", p.mp);
    v.Int("maximum_mp", p.maximumMp);
    v.Int("strength", p.strength);
    // Totals are carried next to the base values as they stand in the record; nothing here
    // recomputes them.
    v.Int("total_strength", p.totalStrength);
    v.Int("intelligence", p.intelligence);
    v.Int("total_intelligence", p.totalIntelligence);
    v.Int("agility", p.agility);
    v.Int("total_agility", p.totalAgility);
    v.Int("risk", p.risk);
    v.Int("recovery", p.recovery);
    v.Int("statuses", p.statuses);
    v.Ints("status_timers", p.statusTimers);
    v.Objects("limbs", p.limbs, [&](SavedLimb& limb) { Describe(v, limb); });
    v.Int("weapon_drawn", p.weaponDrawn);
    // Pitch and distance occur again in the "camera" section. They are separate fields of the
    // record, and neither is derived from the other here.
    v.Int("camera_pitch", p.cameraPitch);
    v.Int("camera_distance", p.cameraDistance);
}

template <typename V>
void Describe(V& v, SavedVisits& s) {
    // The sets fill the 72 bytes of SavedVisits at one bit per id: 512 maps take 64 bytes and 64
    // areas take 8.
    v.IdSet("maps", "map", 512, s.maps);
    v.IdSet("areas", "area", 64, s.areas);
}

template <typename V>
void Describe(V& v, SavedArts& a) {
    v.Ints("learned", a.learned);
    v.Ints("weapon_kills", a.weaponKills);
    v.Int("abilities_unlocked", a.abilitiesUnlocked);
    v.Int("total_kills", a.totalKills);
}

// Has a name of its own because a trial is a bare uint32_t: there is no record type to overload
// Describe on. The three parts use all 32 bits, so 0x85000E10 reads as time 3600, round 5 and
// difficulty 1.
template <typename V>
void DescribeTrial(V& v, uint32_t& word) {
    v.Bits("time", word, 0, 24);
    v.Bits("round", word, 24, 7);
    v.Bits("difficulty", word, 31, 1);
}

template <typename V>
void Describe(V& v, ScoreRecord& s) {
    v.Int("titles", s.titles);
    v.Ints("class_kills", s.classKills);
    v.Ints("weapon_attacks", s.weaponAttacks);
    // The grid passes its words to the callback one at a time, which turns a packed word into its
    // three named parts.
    v.Grid("trials", s.trials, [&](uint32_t& word) { DescribeTrial(v, word); });
    v.Int("maximum_chain", s.maximumChain);
    v.Int("clear_count", s.clearCount);
    v.Int("completion_minutes", s.completionMinutes);
    v.Int("map_completion", s.mapCompletion);
    v.Int("opened_chests", s.openedChests);
    v.IdSet("defeated_enemies", "enemy", 832, s.defeatedEnemies);
    v.Int("streak_score", s.streakScore);
    v.Int("misc_score", s.miscScore);
    v.Int("kill_streak_class", s.killStreakClass);
    v.Int("kill_streak_count", s.killStreakCount);
    v.Int("weapon_streak_category", s.weaponStreakCategory);
    v.Int("weapon_streak_count", s.weaponStreakCount);
    v.Int("chain_streak", s.chainStreak);
    v.Int("heal_count", s.healCount);
}

template <typename V>
void Describe(V& v, RoomCacheActor& a) {
    v.Int("spawn_slot", a.spawnSlot);
    v.Int("hidden", a.hidden);
    v.Int("ai_flags", a.aiFlags);
    v.Int("hp", a.hp);
    v.Int("maximum_hp", a.maximumHp);
    v.Int("mp", a.mp);
    v.Int("maximum_mp", a.maximumMp);
    v.Int("strength", a.strength);
    v.Int("intelligence", a.intelligence);
    v.Int("agility", a.agility);
    // Limbs of a cached actor carry hit points only; the maximum, types and affinities that a
    // SavedLimb has are not part of this record.
    v.Ints("limb_hp", a.limbHp);
    v.Int("statuses", a.statuses);
    v.Int("tile_x", a.tileX);
    v.Int("direction", a.direction);
    v.Int("tile_z", a.tileZ);
    v.Int("height", a.height);
}

template <typename V>
void Describe(V& v, RoomCacheEntry& e) {
    v.Int("recency", e.recency);
    v.Id("zone", "zone", e.zone, 255);
    v.Id("map", "map", e.map, 65535);
    v.Int("next_slot", e.nextSlot);
    // The actors belong to their cache entry, so they are nested in it and take no slot in a list
    // shared between rooms.
    v.Objects("actors", e.actors, [&](RoomCacheActor& actor) { Describe(v, actor); });
}

template <typename V>
void Describe(V& v, ScriptTimer& t) {
    v.Int("mode", t.mode);
    v.Int("paused_mode", t.pausedMode);
    v.Int("reset_scope", t.resetScope);
    v.Int("frames", t.frames);
    v.Int("seconds", t.seconds);
    v.Int("minutes", t.minutes);
    v.Int("hours", t.hours);
}

template <typename V>
void Describe(V& v, SavedRandom& r) {
    // The generator states, the shuffle table and its index belong together: restoring only some
    // of them would make the numbers drawn after a resume differ from those of an unbroken
    // session.
    v.Int("bios_state", r.biosState);
    v.Int("interface_state", r.interfaceState);
    v.Ints("shuffle", r.shuffle);
    v.Int("shuffle_index", r.shuffleIndex);
    v.Int("movement_state", r.movementState);
}

template <typename V>
void Describe(V& v, SavedFieldCamera& c) {
    v.Int("pitch", c.pitch);
    v.Int("distance", c.distance);
    v.Int("mode", c.mode);
    v.Int("rotation_step", c.rotationStep);
    v.Int("zoom_mode", c.zoomMode);
    v.Int("zoom_velocity", c.zoomVelocity);
    v.Int("tracking_speed", c.trackingSpeed);
    v.Ints("look_at", c.lookAt);
    v.Ints("view_angles", c.viewAngles);
}

template <typename V>
void Describe(V& v, TilePosition& t) {
    v.Int("x", t.x);
    v.Int("z", t.z);
    v.Int("layer", t.layer);
}

template <typename V>
void Describe(V& v, SavedLocation& l) {
    // The kind "zone" is passed with 65535 here and with 255 in the room cache, so the last
    // argument belongs to the field being described and not to the kind of id.
    v.Id("zone", "zone", l.zone, 65535);
    v.Id("room", "room", l.room, 65535);
    v.Id("scene", "scene", l.scene, 65535);
    v.Ints("position", l.position);
    v.Int("facing", l.facing);
    v.Int("camera_yaw", l.cameraYaw);
    v.Int("floor_layer", l.floorLayer);
    v.Object("previous_tile", [&] { Describe(v, l.previousTile); });
    v.Int("previous_facing", l.previousFacing);
    // A tile and a facing of their own, nested so that they do not collide with the current facing
    // and the previous tile described above.
    v.Object("saved_placement", [&] {
        v.Object("tile", [&] { Describe(v, l.savedPlacement.tile); });
        v.Int("facing", l.savedPlacement.facing);
    });
}

// Not reached from DescribeStateBody: the entry lies in the tail of SaveState, outside the body,
// and has to be described separately.
template <typename V>
void Describe(V& v, NewGameEntry& e) {
    v.Int("zone", e.zone);
    v.Int("room", e.room);
    // Four parts fill the 16 bits: x in 0-4, z in 5-9, layer in 10-12 and direction in 13-15. A
    // word of 0x68A3 gives x 3, z 5, layer 2 and direction 3.
    v.Bits("tile_x", e.tileWord, 0, 5);
    v.Bits("tile_z", e.tileWord, 5, 5);
    v.Bits("floor_layer", e.tileWord, 10, 3);
    v.Bits("entry_direction", e.tileWord, 13, 3);
    // Seven parts fill the 32 bits. A word of 0x10128401 gives flag value 1, entry x 4, elevation
    // 0, entry step 1, flag id 18, entry z 4 and reserved bit 0.
    v.Bits("required_flag_value", e.conditionWord, 0, 8);
    v.Bits("entry_tile_x", e.conditionWord, 8, 5);
    v.Bits("entry_elevation", e.conditionWord, 13, 2);
    v.Bits("has_entry_step", e.conditionWord, 15, 1);
    v.Bits("required_flag_id", e.conditionWord, 16, 10);
    v.Bits("entry_tile_z", e.conditionWord, 26, 5);
    // The reserved bit and the reserved bytes below are described too, so that they survive a save
    // and a load unchanged.
    v.Bits("reserved_bit", e.conditionWord, 31, 1);
    v.Int("door_id", e.doorId);
    v.Int("reserved_09", e.reserved09);
    v.Int("reserved_0a", e.reserved0a);
    v.Int("reserved_0b", e.reserved0b);
}

// The 17 members of the "state" object. The camera is read before the location,
// although the record keeps them the other way.
template <typename V>
void DescribeStateBody(V& v, SaveStateBody& s) {
    v.Ints("script_flags", s.scriptFlags);
    // Held as 256 bytes for 256 ids, one byte per action, yet written as a set of ids; the script
    // flags above are also bytes but go out as plain numbers.
    v.IdSet("learned_actions", "action", 256, s.learnedActions);
    v.Object("settings", [&] { Describe(v, s.settings); });
    v.Object("tavrek", [&] { Describe(v, s.tavrek); });
    v.Object("inventory", [&] { Describe(v, s.inventory); });
    v.Object("inventory_order", [&] { Describe(v, s.inventoryOrder); });
    v.Object("storage", [&] { Describe(v, s.storage); });
    v.Object("visits", [&] { Describe(v, s.visits); });
    v.Object("arts", [&] { Describe(v, s.arts); });
    v.Object("score", [&] { Describe(v, s.score); });
    v.Objects("room_cache", s.roomCache, [&](RoomCacheEntry& entry) { Describe(v, entry); });
    // A member of the body, not of a cache entry, so it stands beside the list of four entries.
    v.Int("room_cache_slot", s.roomCacheSlot);
    v.Int("play_ticks", s.playTicks);
    v.Object("scene_timer", [&] { Describe(v, s.sceneTimer); });
    v.Object("random", [&] { Describe(v, s.random); });
    v.Object("camera", [&] { Describe(v, s.camera); });
    v.Object("location", [&] { Describe(v, s.location); });
}

// Adds the 17 members of the state body to the object the writer has open (the
// document's "state"). No value is tested.
void SerializeSaveState(const SaveState& record, DocumentWriter& state);
// The same members added to a JSON object.
void SerializeSaveState(const SaveState& record, Json& state);

}  // namespace OV::Game::Save
