#include "game/save/SaveStateDocument.h"

namespace OV::Game::Save {

namespace {

// ---- Writing ----

template <size_t N>
IdSet BitmapIdSet(std::string_view prefix, uint32_t limit, const std::array<uint32_t, N>& words) {
    IdSet set{prefix, limit, {}};
    for (uint32_t id = 0; id < limit; ++id) {
        if (TestBit(words, id)) set.members.push_back(id);
    }
    return set;
}

Json WriteTile(const TilePosition& tile) {
    Json object = Json::object();
    WriteUnsigned(object, "x", tile.x);
    WriteUnsigned(object, "z", tile.z);
    WriteUnsigned(object, "layer", tile.layer);
    return object;
}

template <typename Lists>
Json WriteItemLists(const Lists& lists) {
    Json object = Json::object();
    auto list = [&object](const char* key, const auto& entries, auto writer) {
        Json array = Json::array();
        for (const auto& entry : entries) array.push_back(writer(entry));
        object[key] = std::move(array);
    };
    list("weapons", lists.weapons, WriteWeaponObject);
    list("shields", lists.shields, WriteShieldObject);
    list("blades", lists.blades, WriteBladeObject);
    list("grips", lists.grips, WriteGripObject);
    list("armor", lists.armor, WriteArmorObject);
    list("gems", lists.gems, WriteGemObject);
    list("misc", lists.misc, WriteItemStackObject);
    return object;
}

// ---- Reading ----

// Opens an object: "expected an object" when it is none; after `body` has asked for
// its fields, any member nobody asked for gives "unknown or missing object fields".
template <typename Body>
void ReadObject(SaveReadContext& context, const Json& value, const std::string& path, Body&& body) {
    if (context.Failed()) return;
    if (!value.is_object()) {
        context.Fail(path, "expected an object");
        return;
    }
    uint64_t counter = 0;
    ObjectReadScope scope{counter, value, path, context};
    body(scope);
    if (counter != value.size()) context.Fail(path, "unknown or missing object fields");
}

template <typename Body>
void ReadObjectMember(ObjectReadScope& scope, std::string_view key, Body&& body) {
    std::string path;
    if (const Json* member = scope.context.FindRequired(scope, key, path)) {
        ReadObject(scope.context, *member, path, std::forward<Body>(body));
    }
}

// An array of exactly `extent` elements; element(value, index, path) reads one.
template <typename Element>
void ReadArray(SaveReadContext& context, const Json& value, const std::string& path, size_t extent,
               Element&& element) {
    if (context.Failed()) return;
    if (!value.is_array() || value.size() != extent) {
        context.Fail(path, "incorrect array extent");
        return;
    }
    for (size_t i = 0; i < extent && !context.Failed(); ++i) element(value[i], i, ChildPath(path, i));
}

template <typename Element>
void ReadArrayMember(ObjectReadScope& scope, std::string_view key, size_t extent, Element&& element) {
    std::string path;
    if (const Json* member = scope.context.FindRequired(scope, key, path)) {
        ReadArray(scope.context, *member, path, extent, std::forward<Element>(element));
    }
}

// An ID set member rebuilt into a bitmap: the bitmap is cleared and refilled from
// the IDs read, after the read in every case.
template <size_t N>
void ReadBitmapIdSet(ObjectReadScope& scope, std::string_view key, IdSetTarget& set,
                     std::array<uint32_t, N>& words) {
    for (uint32_t id = 0; id < set.capacity; ++id) {
        if (TestBit(words, id)) set.ids.push_back(id);
    }
    scope.context.ReadRequiredField(scope, key, set);
}

template <size_t N>
void RebuildBitmap(const IdSetTarget& set, std::array<uint32_t, N>& words) {
    words.fill(0);
    for (uint32_t id : set.ids) {
        if (id < N * 32) SetBit(words, id);
    }
}

template <typename Lists>
void ReadItemLists(ObjectReadScope& parent, const char* key, Lists& lists) {
    SaveReadContext& context = parent.context;
    ReadObjectMember(parent, key, [&](ObjectReadScope& scope) {
        auto list = [&](const char* name, auto& entries, auto reader) {
            ReadArrayMember(scope, name, entries.size(), [&](const Json& value, size_t i, const std::string& path) {
                reader(context, value, entries[i], path);
            });
        };
        list("weapons", lists.weapons, ReadWeaponEntry);
        list("shields", lists.shields, ReadShieldEntry);
        list("blades", lists.blades, ReadBladeEntry);
        list("grips", lists.grips, ReadGripEntry);
        list("armor", lists.armor, ReadArmorEntry);
        list("gems", lists.gems, ReadGemEntry);
        list("misc", lists.misc, ReadItemStackEntry);
    });
}

void ReadStableIdField(ObjectReadScope& scope, std::string_view key, std::string_view kind, uint32_t limit,
                       uint8_t& field) {
    StableIdTarget id{kind, limit, field};
    scope.context.ReadRequiredField(scope, key, id);
    field = static_cast<uint8_t>(id.value);
}

}  // namespace

// ---- Item objects ----

Json WriteWeaponObject(const WeaponEntry& entry) {
    Json object = Json::object();
    WriteUnsigned(object, "index", entry.index);
    WriteUnsigned(object, "blade_slot", entry.blade_slot);
    WriteUnsigned(object, "grip_slot", entry.grip_slot);
    WriteUnsigned(object, "equipped", entry.equipped);
    WriteNumberArray(object, "gem_slots", entry.gem_slots);
    WriteNumberArray(object, "name_glyphs", entry.name_glyphs);
    return object;
}

Json WriteShieldObject(const ShieldEntry& entry) {
    Json object = Json::object();
    WriteUnsigned(object, "index", entry.index);
    WriteUnsigned(object, "equipped", entry.equipped);
    object["base"] = WriteArmorObject(entry.base);
    WriteNumberArray(object, "gem_slots", entry.gem_slots);
    return object;
}

Json WriteArmorObject(const ArmorEntry& entry) {
    Json object = Json::object();
    WritePrefixedId(object, "definition", "armor", entry.definition);
    WriteUnsigned(object, "sub_id", entry.sub_id);
    WritePrefixedId(object, "model", "weapon-model", entry.model);
    WriteUnsigned(object, "category", entry.category);
    WriteUnsigned(object, "maximum_dp", entry.maximum_dp);
    WriteUnsigned(object, "maximum_pp", entry.maximum_pp);
    WriteUnsigned(object, "dp", entry.dp);
    WriteUnsigned(object, "pp", entry.pp);
    WriteUnsigned(object, "gem_capacity", entry.gem_capacity);
    WriteSigned(object, "strength", entry.strength);
    WriteSigned(object, "intelligence", entry.intelligence);
    WriteSigned(object, "agility", entry.agility);
    WriteNumberArray(object, "types", entry.types);
    WriteNumberArray(object, "classes", entry.classes);
    WriteNumberArray(object, "affinities", entry.affinities);
    WriteUnsigned(object, "material", entry.material);
    WriteUnsigned(object, "limb", entry.limb);
    WriteUnsigned(object, "index", entry.index);
    return object;
}

Json WriteBladeObject(const BladeEntry& entry) {
    Json object = Json::object();
    WritePrefixedId(object, "definition", "blade", entry.definition);
    WriteUnsigned(object, "sub_id", entry.sub_id);
    WritePrefixedId(object, "model", "weapon-model", entry.model);
    WriteUnsigned(object, "category", entry.category);
    WriteUnsigned(object, "maximum_dp", entry.maximum_dp);
    WriteUnsigned(object, "maximum_pp", entry.maximum_pp);
    WriteUnsigned(object, "dp", entry.dp);
    WriteUnsigned(object, "pp", entry.pp);
    WriteSigned(object, "strength", entry.strength);
    WriteSigned(object, "intelligence", entry.intelligence);
    WriteSigned(object, "agility", entry.agility);
    WriteUnsigned(object, "cost", entry.cost);
    WriteBitField(object, "damage_type", entry.flags & 0x3u, 3);
    WriteBitField(object, "cost_type", (entry.flags >> 2) & 0x7u, 7);
    WriteBitField(object, "source_flags", (entry.flags >> 5) & 0x7u, 7);
    WriteUnsigned(object, "source_parameter_12", entry.source_parameter_12);
    Json range = Json::object();
    WriteUnsigned(range, "range", entry.range);
    WriteUnsigned(range, "second_range", entry.second_range);
    WriteUnsigned(range, "third_range", entry.third_range);
    WriteBitField(range, "shape", entry.shape_angle & 0x7u, 7);
    WriteBitField(range, "angle", (entry.shape_angle >> 3) & 0x1Fu, 31);
    object["range"] = std::move(range);
    WriteNumberArray(object, "classes", entry.classes);
    WriteNumberArray(object, "affinities", entry.affinities);
    WriteUnsigned(object, "material", entry.material);
    WriteUnsigned(object, "assembled_weapon_slot", entry.assembled_weapon_slot);
    WriteUnsigned(object, "index", entry.index);
    return object;
}

Json WriteGripObject(const GripEntry& entry) {
    Json object = Json::object();
    WritePrefixedId(object, "definition", "grip", entry.definition);
    WriteUnsigned(object, "sub_id", entry.sub_id);
    WriteUnsigned(object, "category", entry.category);
    WriteUnsigned(object, "gem_capacity", entry.gem_capacity);
    WriteSigned(object, "strength", entry.strength);
    WriteSigned(object, "intelligence", entry.intelligence);
    WriteSigned(object, "agility", entry.agility);
    WriteNumberArray(object, "types", entry.types);
    WriteUnsigned(object, "assembled_weapon_slot", entry.assembled_weapon_slot);
    WriteUnsigned(object, "index", entry.index);
    return object;
}

Json WriteGemObject(const GemEntry& entry) {
    Json object = Json::object();
    WritePrefixedId(object, "definition", "gem", entry.definition);
    WriteUnsigned(object, "sub_id", entry.sub_id);
    WriteUnsigned(object, "effects", entry.effects);
    WriteSigned(object, "strength", entry.strength);
    WriteSigned(object, "intelligence", entry.intelligence);
    WriteSigned(object, "agility", entry.agility);
    WriteNumberArray(object, "classes", entry.classes);
    WriteNumberArray(object, "affinities", entry.affinities);
    WriteUnsigned(object, "equipped_item_slot", entry.equipped_item_slot);
    WriteSigned(object, "index", entry.index);
    return object;
}

Json WriteItemStackObject(const ItemStackEntry& entry) {
    Json object = Json::object();
    WritePrefixedId(object, "definition", "item", entry.definition);
    WriteUnsigned(object, "count", entry.count);
    WriteUnsigned(object, "index", entry.index);
    return object;
}

void ReadWeaponEntry(SaveReadContext& context, const Json& value, WeaponEntry& entry, const std::string& path) {
    ReadObject(context, value, path, [&](ObjectReadScope& scope) {
        context.ReadRequiredField(scope, "index", entry.index);
        context.ReadRequiredField(scope, "blade_slot", entry.blade_slot);
        context.ReadRequiredField(scope, "grip_slot", entry.grip_slot);
        context.ReadRequiredField(scope, "equipped", entry.equipped);
        context.ReadRequiredField(scope, "gem_slots", entry.gem_slots);
        context.ReadRequiredField(scope, "name_glyphs", entry.name_glyphs);
    });
}

void ReadShieldEntry(SaveReadContext& context, const Json& value, ShieldEntry& entry, const std::string& path) {
    ReadObject(context, value, path, [&](ObjectReadScope& scope) {
        context.ReadRequiredField(scope, "index", entry.index);
        context.ReadRequiredField(scope, "equipped", entry.equipped);
        std::string base_path;
        if (const Json* base = context.FindRequired(scope, "base", base_path)) {
            ReadArmorEntry(context, *base, entry.base, base_path);
        }
        context.ReadRequiredField(scope, "gem_slots", entry.gem_slots);
    });
}

void ReadArmorEntry(SaveReadContext& context, const Json& value, ArmorEntry& entry, const std::string& path) {
    ReadObject(context, value, path, [&](ObjectReadScope& scope) {
        ReadStableIdField(scope, "definition", "armor", 255, entry.definition);
        context.ReadRequiredField(scope, "sub_id", entry.sub_id);
        ReadStableIdField(scope, "model", "weapon-model", 255, entry.model);
        context.ReadRequiredField(scope, "category", entry.category);
        context.ReadRequiredField(scope, "maximum_dp", entry.maximum_dp);
        context.ReadRequiredField(scope, "maximum_pp", entry.maximum_pp);
        context.ReadRequiredField(scope, "dp", entry.dp);
        context.ReadRequiredField(scope, "pp", entry.pp);
        context.ReadRequiredField(scope, "gem_capacity", entry.gem_capacity);
        context.ReadRequiredField(scope, "strength", entry.strength);
        context.ReadRequiredField(scope, "intelligence", entry.intelligence);
        context.ReadRequiredField(scope, "agility", entry.agility);
        context.ReadRequiredField(scope, "types", entry.types);
        context.ReadRequiredField(scope, "classes", entry.classes);
        context.ReadRequiredField(scope, "affinities", entry.affinities);
        context.ReadRequiredField(scope, "material", entry.material);
        context.ReadRequiredField(scope, "limb", entry.limb);
        context.ReadRequiredField(scope, "index", entry.index);
    });
}

void ReadBladeEntry(SaveReadContext& context, const Json& value, BladeEntry& entry, const std::string& path) {
    ReadObject(context, value, path, [&](ObjectReadScope& scope) {
        ReadStableIdField(scope, "definition", "blade", 255, entry.definition);
        context.ReadRequiredField(scope, "sub_id", entry.sub_id);
        ReadStableIdField(scope, "model", "weapon-model", 255, entry.model);
        context.ReadRequiredField(scope, "category", entry.category);
        context.ReadRequiredField(scope, "maximum_dp", entry.maximum_dp);
        context.ReadRequiredField(scope, "maximum_pp", entry.maximum_pp);
        context.ReadRequiredField(scope, "dp", entry.dp);
        context.ReadRequiredField(scope, "pp", entry.pp);
        context.ReadRequiredField(scope, "strength", entry.strength);
        context.ReadRequiredField(scope, "intelligence", entry.intelligence);
        context.ReadRequiredField(scope, "agility", entry.agility);
        context.ReadRequiredField(scope, "cost", entry.cost);
        BitFieldTarget damage{entry.flags & 0x3u, 3};
        BitFieldTarget cost{(entry.flags >> 2) & 0x7u, 7};
        BitFieldTarget source{(entry.flags >> 5) & 0x7u, 7};
        context.ReadRequiredField(scope, "damage_type", damage);
        context.ReadRequiredField(scope, "cost_type", cost);
        context.ReadRequiredField(scope, "source_flags", source);
        entry.flags = static_cast<uint8_t>((source.value << 5) | ((cost.value << 2) & 0x1Cu) | (damage.value & 0x3u));
        context.ReadRequiredField(scope, "source_parameter_12", entry.source_parameter_12);
        ReadObjectMember(scope, "range", [&](ObjectReadScope& range) {
            context.ReadRequiredField(range, "range", entry.range);
            context.ReadRequiredField(range, "second_range", entry.second_range);
            context.ReadRequiredField(range, "third_range", entry.third_range);
            BitFieldTarget shape{entry.shape_angle & 0x7u, 7};
            BitFieldTarget angle{(entry.shape_angle >> 3) & 0x1Fu, 31};
            context.ReadRequiredField(range, "shape", shape);
            context.ReadRequiredField(range, "angle", angle);
            entry.shape_angle = static_cast<uint8_t>((angle.value << 3) | (shape.value & 0x7u));
        });
        context.ReadRequiredField(scope, "classes", entry.classes);
        context.ReadRequiredField(scope, "affinities", entry.affinities);
        context.ReadRequiredField(scope, "material", entry.material);
        context.ReadRequiredField(scope, "assembled_weapon_slot", entry.assembled_weapon_slot);
        context.ReadRequiredField(scope, "index", entry.index);
    });
}

void ReadGripEntry(SaveReadContext& context, const Json& value, GripEntry& entry, const std::string& path) {
    ReadObject(context, value, path, [&](ObjectReadScope& scope) {
        context.ReadRequiredId16(scope, "definition", "grip", entry.definition);
        context.ReadRequiredField(scope, "sub_id", entry.sub_id);
        context.ReadRequiredField(scope, "category", entry.category);
        context.ReadRequiredField(scope, "gem_capacity", entry.gem_capacity);
        context.ReadRequiredField(scope, "strength", entry.strength);
        context.ReadRequiredField(scope, "intelligence", entry.intelligence);
        context.ReadRequiredField(scope, "agility", entry.agility);
        context.ReadRequiredField(scope, "types", entry.types);
        context.ReadRequiredField(scope, "assembled_weapon_slot", entry.assembled_weapon_slot);
        context.ReadRequiredField(scope, "index", entry.index);
    });
}

void ReadGemEntry(SaveReadContext& context, const Json& value, GemEntry& entry, const std::string& path) {
    ReadObject(context, value, path, [&](ObjectReadScope& scope) {
        context.ReadRequiredId16(scope, "definition", "gem", entry.definition);
        context.ReadRequiredField(scope, "sub_id", entry.sub_id);
        context.ReadRequiredField(scope, "effects", entry.effects);
        context.ReadRequiredField(scope, "strength", entry.strength);
        context.ReadRequiredField(scope, "intelligence", entry.intelligence);
        context.ReadRequiredField(scope, "agility", entry.agility);
        context.ReadRequiredField(scope, "classes", entry.classes);
        context.ReadRequiredField(scope, "affinities", entry.affinities);
        context.ReadRequiredField(scope, "equipped_item_slot", entry.equipped_item_slot);
        context.ReadRequiredField(scope, "index", entry.index);
    });
}

void ReadItemStackEntry(SaveReadContext& context, const Json& value, ItemStackEntry& entry,
                        const std::string& path) {
    ReadObject(context, value, path, [&](ObjectReadScope& scope) {
        context.ReadRequiredId16(scope, "definition", "item", entry.definition);
        context.ReadRequiredField(scope, "count", entry.count);
        context.ReadRequiredField(scope, "index", entry.index);
    });
}

void ReadTilePosition(SaveReadContext& context, const Json& value, TilePosition& tile, const std::string& path) {
    ReadObject(context, value, path, [&](ObjectReadScope& scope) {
        context.ReadRequiredField(scope, "x", tile.x);
        context.ReadRequiredField(scope, "z", tile.z);
        context.ReadRequiredField(scope, "layer", tile.layer);
    });
}

// ---- The state object ----

void SerializeSaveState(const SaveState& record, Json& state) {
    WriteNumberArray(state, "script_flags", record.script_flags);

    IdSet actions{"action", 256, {}};
    for (uint32_t id = 0; id < 256; ++id) {
        if (record.learned_actions[id] == 1) actions.members.push_back(id);
    }
    WriteIdSet(state, "learned_actions", actions);

    {
        const SavedSettings& s = record.settings;
        Json object = Json::object();
        WriteBitField(object, "mode_flags", s.option_flags & 0xFu, 15);
        WriteBitField(object, "container_empty", (s.option_flags >> 4) & 1u, 1);
        WriteBitField(object, "ability_timing", (s.option_flags >> 5) & 1u, 1);
        WriteBitField(object, "weapon_status", (s.option_flags >> 6) & 1u, 1);
        WriteBitField(object, "armor_status", (s.option_flags >> 7) & 1u, 1);
        WriteUnsigned(object, "cursor_memory", s.cursor_memory);
        WriteUnsigned(object, "menu_flags", s.menu_flags);
        WriteUnsigned(object, "campaign_identity", s.campaign_identity);
        WriteUnsigned(object, "information", s.information);
        WriteUnsigned(object, "simple_map", s.simple_map);
        WriteUnsigned(object, "mono_sound", s.mono_sound);
        WriteUnsigned(object, "vibration", s.vibration);
        WriteNumberArray(object, "chain_bindings", s.chain_bindings);
        WriteNumberArray(object, "defense_bindings", s.defense_bindings);
        WriteUnsigned(object, "source_save_key", s.source_save_key);
        WriteUnsigned(object, "cumulative_saves", s.cumulative_saves);
        WriteUnsigned(object, "current_game_saves", s.current_game_saves);
        WriteUnsigned(object, "source_save_generation", s.source_save_generation);
        state["settings"] = std::move(object);
    }
    {
        const SavedPlayer& p = record.tavrek;
        Json object = Json::object();
        WriteSigned(object, "hp", p.hp);
        WriteSigned(object, "maximum_hp", p.maximum_hp);
        WriteSigned(object, "mp", p.mp);
        WriteSigned(object, "maximum_mp", p.maximum_mp);
        WriteSigned(object, "strength", p.strength);
        WriteSigned(object, "total_strength", p.total_strength);
        WriteSigned(object, "intelligence", p.intelligence);
        WriteSigned(object, "total_intelligence", p.total_intelligence);
        WriteSigned(object, "agility", p.agility);
        WriteSigned(object, "total_agility", p.total_agility);
        WriteSigned(object, "risk", p.risk);
        WriteUnsigned(object, "recovery", p.recovery);
        WriteSigned(object, "statuses", p.statuses);
        WriteNumberArray(object, "status_timers", p.status_timers);
        Json limbs = Json::array();
        for (const SavedLimb& limb : p.limbs) {
            Json entry = Json::object();
            WriteUnsigned(entry, "hp", limb.hp);
            WriteUnsigned(entry, "maximum_hp", limb.maximum_hp);
            WriteNumberArray(entry, "types", limb.types);
            WriteNumberArray(entry, "affinities", limb.affinities);
            limbs.push_back(std::move(entry));
        }
        object["limbs"] = std::move(limbs);
        WriteSigned(object, "weapon_drawn", p.weapon_drawn);
        WriteSigned(object, "camera_pitch", p.camera_pitch);
        WriteSigned(object, "camera_distance", p.camera_distance);
        state["tavrek"] = std::move(object);
    }
    state["inventory"] = WriteItemLists(record.inventory);
    {
        const InventoryOrder& o = record.inventory_order;
        Json object = Json::object();
        WriteNumberArray(object, "weapons", o.weapons);
        WriteNumberArray(object, "shields", o.shields);
        WriteNumberArray(object, "blades", o.blades);
        WriteNumberArray(object, "grips", o.grips);
        WriteNumberArray(object, "armor", o.armor);
        WriteNumberArray(object, "gems", o.gems);
        WriteNumberArray(object, "misc", o.misc);
        state["inventory_order"] = std::move(object);
    }
    state["storage"] = WriteItemLists(record.storage);
    {
        Json object = Json::object();
        WriteIdSet(object, "maps", BitmapIdSet("map", 512, record.visits.maps));
        WriteIdSet(object, "areas", BitmapIdSet("area", 64, record.visits.areas));
        state["visits"] = std::move(object);
    }
    {
        const SavedArts& a = record.arts;
        Json object = Json::object();
        WriteNumberArray(object, "learned", a.learned);
        WriteNumberArray(object, "weapon_kills", a.weapon_kills);
        WriteUnsigned(object, "abilities_unlocked", a.abilities_unlocked);
        WriteUnsigned(object, "total_kills", a.total_kills);
        state["arts"] = std::move(object);
    }
    {
        const SavedScore& s = record.score;
        Json object = Json::object();
        WriteSigned(object, "titles", s.titles);
        WriteNumberArray(object, "class_kills", s.class_kills);
        WriteNumberArray(object, "weapon_attacks", s.weapon_attacks);
        Json trials = Json::array();
        for (const auto& trial : s.trials) {
            Json records = Json::array();
            for (uint32_t word : trial) {
                Json entry = Json::object();
                WriteBitField(entry, "time", word & 0xFFFFFFu, 16777215);
                WriteBitField(entry, "round", (word >> 24) & 0x7Fu, 127);
                WriteBitField(entry, "difficulty", word >> 31, 1);
                records.push_back(std::move(entry));
            }
            trials.push_back(std::move(records));
        }
        object["trials"] = std::move(trials);
        WriteUnsigned(object, "maximum_chain", s.maximum_chain);
        WriteUnsigned(object, "clear_count", s.clear_count);
        WriteUnsigned(object, "completion_minutes", s.completion_minutes);
        WriteUnsigned(object, "map_completion", s.map_completion);
        WriteUnsigned(object, "opened_chests", s.opened_chests);
        WriteIdSet(object, "defeated_enemies", BitmapIdSet("enemy", 832, s.defeated_enemies));
        WriteUnsigned(object, "streak_score", s.streak_score);
        WriteUnsigned(object, "misc_score", s.misc_score);
        WriteUnsigned(object, "kill_streak_class", s.kill_streak_class);
        WriteUnsigned(object, "kill_streak_count", s.kill_streak_count);
        WriteUnsigned(object, "weapon_streak_category", s.weapon_streak_category);
        WriteUnsigned(object, "weapon_streak_count", s.weapon_streak_count);
        WriteUnsigned(object, "chain_streak", s.chain_streak);
        WriteUnsigned(object, "heal_count", s.heal_count);
        state["score"] = std::move(object);
    }
    {
        Json entries = Json::array();
        for (const RoomCacheEntry& e : record.room_cache) {
            Json object = Json::object();
            WriteUnsigned(object, "recency", e.recency);
            WritePrefixedId(object, "zone", "zone", e.zone);
            WritePrefixedId(object, "map", "map", e.map);
            WriteUnsigned(object, "next_slot", e.next_slot);
            Json actors = Json::array();
            for (const RoomCacheActor& a : e.actors) {
                Json actor = Json::object();
                WriteUnsigned(actor, "spawn_slot", a.spawn_slot);
                WriteUnsigned(actor, "hidden", a.hidden);
                WriteSigned(actor, "ai_flags", a.ai_flags);
                WriteSigned(actor, "hp", a.hp);
                WriteSigned(actor, "maximum_hp", a.maximum_hp);
                WriteSigned(actor, "mp", a.mp);
                WriteSigned(actor, "maximum_mp", a.maximum_mp);
                WriteSigned(actor, "strength", a.strength);
                WriteSigned(actor, "intelligence", a.intelligence);
                WriteSigned(actor, "agility", a.agility);
                WriteNumberArray(actor, "limb_hp", a.limb_hp);
                WriteSigned(actor, "statuses", a.statuses);
                WriteUnsigned(actor, "tile_x", a.tile_x);
                WriteUnsigned(actor, "direction", a.direction);
                WriteUnsigned(actor, "tile_z", a.tile_z);
                WriteUnsigned(actor, "height", a.height);
                actors.push_back(std::move(actor));
            }
            object["actors"] = std::move(actors);
            entries.push_back(std::move(object));
        }
        state["room_cache"] = std::move(entries);
    }
    WriteUnsigned(state, "room_cache_slot", record.room_cache_slot);
    WriteUnsigned(state, "play_ticks", record.play_ticks);
    {
        const SceneTimer& t = record.scene_timer;
        Json object = Json::object();
        WriteUnsigned(object, "mode", t.mode);
        WriteUnsigned(object, "paused_mode", t.paused_mode);
        WriteUnsigned(object, "reset_scope", t.reset_scope);
        WriteSigned(object, "frames", t.frames);
        WriteSigned(object, "seconds", t.seconds);
        WriteSigned(object, "minutes", t.minutes);
        WriteSigned(object, "hours", t.hours);
        state["scene_timer"] = std::move(object);
    }
    {
        const SavedRandom& r = record.random;
        Json object = Json::object();
        WriteUnsigned(object, "bios_state", r.bios_state);
        WriteUnsigned(object, "interface_state", r.interface_state);
        WriteNumberArray(object, "shuffle", r.shuffle);
        WriteUnsigned(object, "shuffle_index", r.shuffle_index);
        WriteUnsigned(object, "movement_state", r.movement_state);
        state["random"] = std::move(object);
    }
    {
        const SavedCamera& c = record.camera;
        Json object = Json::object();
        WriteSigned(object, "pitch", c.pitch);
        WriteSigned(object, "distance", c.distance);
        WriteSigned(object, "mode", c.mode);
        WriteSigned(object, "rotation_step", c.rotation_step);
        WriteSigned(object, "zoom_mode", c.zoom_mode);
        WriteSigned(object, "zoom_velocity", c.zoom_velocity);
        WriteSigned(object, "tracking_speed", c.tracking_speed);
        WriteNumberArray(object, "look_at", c.look_at);
        WriteNumberArray(object, "view_angles", c.view_angles);
        state["camera"] = std::move(object);
    }
    {
        const SavedLocation& l = record.location;
        Json object = Json::object();
        WritePrefixedId(object, "zone", "zone", l.zone);
        WritePrefixedId(object, "room", "room", l.room);
        WritePrefixedId(object, "scene", "scene", l.scene);
        WriteNumberArray(object, "position", l.position);
        WriteSigned(object, "facing", l.facing);
        WriteSigned(object, "camera_yaw", l.camera_yaw);
        WriteUnsigned(object, "floor_layer", l.floor_layer);
        object["previous_tile"] = WriteTile(l.previous_tile);
        WriteSigned(object, "previous_facing", l.previous_facing);
        Json placement = Json::object();
        placement["tile"] = WriteTile(l.saved_placement.tile);
        WriteUnsigned(placement, "facing", l.saved_placement.facing);
        object["saved_placement"] = std::move(placement);
        state["location"] = std::move(object);
    }
}

void DeserializeSaveState(SaveState& record, ObjectReadScope& scope) {
    SaveReadContext& context = scope.context;

    context.ReadRequiredField(scope, "script_flags", record.script_flags);

    {
        IdSetTarget actions{"action", 256, {}};
        for (uint32_t id = 0; id < 256; ++id) {
            if (record.learned_actions[id] == 1) actions.ids.push_back(id);
        }
        context.ReadRequiredField(scope, "learned_actions", actions);
        record.learned_actions.fill(0);
        for (uint32_t id : actions.ids) record.learned_actions[id] = 1;
    }

    ReadObjectMember(scope, "settings", [&](ObjectReadScope& s) {
        SavedSettings& settings = record.settings;
        const uint32_t flags = settings.option_flags;
        BitFieldTarget mode{flags & 0xFu, 15};
        BitFieldTarget container_empty{(flags >> 4) & 1u, 1};
        BitFieldTarget ability_timing{(flags >> 5) & 1u, 1};
        BitFieldTarget weapon_status{(flags >> 6) & 1u, 1};
        BitFieldTarget armor_status{(flags >> 7) & 1u, 1};
        context.ReadRequiredField(s, "mode_flags", mode);
        context.ReadRequiredField(s, "container_empty", container_empty);
        context.ReadRequiredField(s, "ability_timing", ability_timing);
        context.ReadRequiredField(s, "weapon_status", weapon_status);
        context.ReadRequiredField(s, "armor_status", armor_status);
        settings.option_flags = static_cast<uint8_t>((mode.value & 0xFu) | (container_empty.value & 1u) << 4 |
                                                     (ability_timing.value & 1u) << 5 |
                                                     (weapon_status.value & 1u) << 6 | (armor_status.value & 1u) << 7);
        context.ReadRequiredField(s, "cursor_memory", settings.cursor_memory);
        context.ReadRequiredField(s, "menu_flags", settings.menu_flags);
        context.ReadRequiredField(s, "campaign_identity", settings.campaign_identity);
        context.ReadRequiredField(s, "information", settings.information);
        context.ReadRequiredField(s, "simple_map", settings.simple_map);
        context.ReadRequiredField(s, "mono_sound", settings.mono_sound);
        context.ReadRequiredField(s, "vibration", settings.vibration);
        context.ReadRequiredField(s, "chain_bindings", settings.chain_bindings);
        context.ReadRequiredField(s, "defense_bindings", settings.defense_bindings);
        context.ReadRequiredField(s, "source_save_key", settings.source_save_key);
        context.ReadRequiredField(s, "cumulative_saves", settings.cumulative_saves);
        context.ReadRequiredField(s, "current_game_saves", settings.current_game_saves);
        context.ReadRequiredField(s, "source_save_generation", settings.source_save_generation);
    });

    ReadObjectMember(scope, "tavrek", [&](ObjectReadScope& s) {
        SavedPlayer& p = record.tavrek;
        context.ReadRequiredField(s, "hp", p.hp);
        context.ReadRequiredField(s, "maximum_hp", p.maximum_hp);
        context.ReadRequiredField(s, "mp", p.mp);
        context.ReadRequiredField(s, "maximum_mp", p.maximum_mp);
        context.ReadRequiredField(s, "strength", p.strength);
        context.ReadRequiredField(s, "total_strength", p.total_strength);
        context.ReadRequiredField(s, "intelligence", p.intelligence);
        context.ReadRequiredField(s, "total_intelligence", p.total_intelligence);
        context.ReadRequiredField(s, "agility", p.agility);
        context.ReadRequiredField(s, "total_agility", p.total_agility);
        context.ReadRequiredField(s, "risk", p.risk);
        context.ReadRequiredField(s, "recovery", p.recovery);
        context.ReadRequiredField(s, "statuses", p.statuses);
        context.ReadRequiredField(s, "status_timers", p.status_timers);
        ReadArrayMember(s, "limbs", p.limbs.size(), [&](const Json& value, size_t i, const std::string& path) {
            ReadObject(context, value, path, [&](ObjectReadScope& l) {
                SavedLimb& limb = p.limbs[i];
                context.ReadRequiredField(l, "hp", limb.hp);
                context.ReadRequiredField(l, "maximum_hp", limb.maximum_hp);
                context.ReadRequiredField(l, "types", limb.types);
                context.ReadRequiredField(l, "affinities", limb.affinities);
            });
        });
        context.ReadRequiredField(s, "weapon_drawn", p.weapon_drawn);
        context.ReadRequiredField(s, "camera_pitch", p.camera_pitch);
        context.ReadRequiredField(s, "camera_distance", p.camera_distance);
    });

    ReadItemLists(scope, "inventory", record.inventory);

    ReadObjectMember(scope, "inventory_order", [&](ObjectReadScope& s) {
        InventoryOrder& o = record.inventory_order;
        context.ReadRequiredField(s, "weapons", o.weapons);
        context.ReadRequiredField(s, "shields", o.shields);
        context.ReadRequiredField(s, "blades", o.blades);
        context.ReadRequiredField(s, "grips", o.grips);
        context.ReadRequiredField(s, "armor", o.armor);
        context.ReadRequiredField(s, "gems", o.gems);
        context.ReadRequiredField(s, "misc", o.misc);
    });

    ReadItemLists(scope, "storage", record.storage);

    ReadObjectMember(scope, "visits", [&](ObjectReadScope& s) {
        IdSetTarget maps{"map", 512, {}};
        IdSetTarget areas{"area", 64, {}};
        ReadBitmapIdSet(s, "maps", maps, record.visits.maps);
        ReadBitmapIdSet(s, "areas", areas, record.visits.areas);
        RebuildBitmap(maps, record.visits.maps);
        RebuildBitmap(areas, record.visits.areas);
    });

    ReadObjectMember(scope, "arts", [&](ObjectReadScope& s) {
        context.ReadRequiredField(s, "learned", record.arts.learned);
        context.ReadRequiredField(s, "weapon_kills", record.arts.weapon_kills);
        context.ReadRequiredField(s, "abilities_unlocked", record.arts.abilities_unlocked);
        context.ReadRequiredField(s, "total_kills", record.arts.total_kills);
    });

    ReadObjectMember(scope, "score", [&](ObjectReadScope& s) {
        SavedScore& score = record.score;
        context.ReadRequiredField(s, "titles", score.titles);
        context.ReadRequiredField(s, "class_kills", score.class_kills);
        context.ReadRequiredField(s, "weapon_attacks", score.weapon_attacks);
        ReadArrayMember(s, "trials", score.trials.size(), [&](const Json& value, size_t i, const std::string& path) {
            ReadArray(context, value, path, 3, [&](const Json& item, size_t j, const std::string& item_path) {
                ReadObject(context, item, item_path, [&](ObjectReadScope& t) {
                    uint32_t& word = score.trials[i][j];
                    BitFieldTarget time{word & 0xFFFFFFu, 16777215};
                    BitFieldTarget round{(word >> 24) & 0x7Fu, 127};
                    BitFieldTarget difficulty{word >> 31, 1};
                    context.ReadRequiredField(t, "time", time);
                    context.ReadRequiredField(t, "round", round);
                    context.ReadRequiredField(t, "difficulty", difficulty);
                    word = (time.value & 0xFFFFFFu) | (round.value & 0x7Fu) << 24 | (difficulty.value & 1u) << 31;
                });
            });
        });
        context.ReadRequiredField(s, "maximum_chain", score.maximum_chain);
        context.ReadRequiredField(s, "clear_count", score.clear_count);
        context.ReadRequiredField(s, "completion_minutes", score.completion_minutes);
        context.ReadRequiredField(s, "map_completion", score.map_completion);
        context.ReadRequiredField(s, "opened_chests", score.opened_chests);
        IdSetTarget enemies{"enemy", 832, {}};
        ReadBitmapIdSet(s, "defeated_enemies", enemies, score.defeated_enemies);
        RebuildBitmap(enemies, score.defeated_enemies);
        context.ReadRequiredField(s, "streak_score", score.streak_score);
        context.ReadRequiredField(s, "misc_score", score.misc_score);
        context.ReadRequiredField(s, "kill_streak_class", score.kill_streak_class);
        context.ReadRequiredField(s, "kill_streak_count", score.kill_streak_count);
        context.ReadRequiredField(s, "weapon_streak_category", score.weapon_streak_category);
        context.ReadRequiredField(s, "weapon_streak_count", score.weapon_streak_count);
        context.ReadRequiredField(s, "chain_streak", score.chain_streak);
        context.ReadRequiredField(s, "heal_count", score.heal_count);
    });

    ReadArrayMember(scope, "room_cache", record.room_cache.size(),
                    [&](const Json& value, size_t i, const std::string& path) {
        ReadObject(context, value, path, [&](ObjectReadScope& s) {
            RoomCacheEntry& e = record.room_cache[i];
            context.ReadRequiredField(s, "recency", e.recency);
            ReadStableIdField(s, "zone", "zone", 255, e.zone);
            context.ReadRequiredId16(s, "map", "map", e.map);
            context.ReadRequiredField(s, "next_slot", e.next_slot);
            ReadArrayMember(s, "actors", e.actors.size(), [&](const Json& actor_value, size_t k,
                                                              const std::string& actor_path) {
                ReadObject(context, actor_value, actor_path, [&](ObjectReadScope& a) {
                    RoomCacheActor& actor = e.actors[k];
                    context.ReadRequiredField(a, "spawn_slot", actor.spawn_slot);
                    context.ReadRequiredField(a, "hidden", actor.hidden);
                    context.ReadRequiredField(a, "ai_flags", actor.ai_flags);
                    context.ReadRequiredField(a, "hp", actor.hp);
                    context.ReadRequiredField(a, "maximum_hp", actor.maximum_hp);
                    context.ReadRequiredField(a, "mp", actor.mp);
                    context.ReadRequiredField(a, "maximum_mp", actor.maximum_mp);
                    context.ReadRequiredField(a, "strength", actor.strength);
                    context.ReadRequiredField(a, "intelligence", actor.intelligence);
                    context.ReadRequiredField(a, "agility", actor.agility);
                    context.ReadRequiredField(a, "limb_hp", actor.limb_hp);
                    context.ReadRequiredField(a, "statuses", actor.statuses);
                    context.ReadRequiredField(a, "tile_x", actor.tile_x);
                    context.ReadRequiredField(a, "direction", actor.direction);
                    context.ReadRequiredField(a, "tile_z", actor.tile_z);
                    context.ReadRequiredField(a, "height", actor.height);
                });
            });
        });
    });

    context.ReadRequiredField(scope, "room_cache_slot", record.room_cache_slot);
    context.ReadRequiredField(scope, "play_ticks", record.play_ticks);

    ReadObjectMember(scope, "scene_timer", [&](ObjectReadScope& s) {
        SceneTimer& t = record.scene_timer;
        context.ReadRequiredField(s, "mode", t.mode);
        context.ReadRequiredField(s, "paused_mode", t.paused_mode);
        context.ReadRequiredField(s, "reset_scope", t.reset_scope);
        context.ReadRequiredField(s, "frames", t.frames);
        context.ReadRequiredField(s, "seconds", t.seconds);
        context.ReadRequiredField(s, "minutes", t.minutes);
        context.ReadRequiredField(s, "hours", t.hours);
    });

    ReadObjectMember(scope, "random", [&](ObjectReadScope& s) {
        SavedRandom& r = record.random;
        context.ReadRequiredField(s, "bios_state", r.bios_state);
        context.ReadRequiredField(s, "interface_state", r.interface_state);
        context.ReadRequiredField(s, "shuffle", r.shuffle);
        context.ReadRequiredField(s, "shuffle_index", r.shuffle_index);
        context.ReadRequiredField(s, "movement_state", r.movement_state);
    });

    // The camera is read before the location, although the record keeps them the other way.
    ReadObjectMember(scope, "camera", [&](ObjectReadScope& s) {
        SavedCamera& c = record.camera;
        context.ReadRequiredField(s, "pitch", c.pitch);
        context.ReadRequiredField(s, "distance", c.distance);
        context.ReadRequiredField(s, "mode", c.mode);
        context.ReadRequiredField(s, "rotation_step", c.rotation_step);
        context.ReadRequiredField(s, "zoom_mode", c.zoom_mode);
        context.ReadRequiredField(s, "zoom_velocity", c.zoom_velocity);
        context.ReadRequiredField(s, "tracking_speed", c.tracking_speed);
        context.ReadRequiredField(s, "look_at", c.look_at);
        context.ReadRequiredField(s, "view_angles", c.view_angles);
    });

    ReadObjectMember(scope, "location", [&](ObjectReadScope& s) {
        SavedLocation& l = record.location;
        context.ReadRequiredId16(s, "zone", "zone", l.zone);
        context.ReadRequiredId16(s, "room", "room", l.room);
        context.ReadRequiredId16(s, "scene", "scene", l.scene);
        context.ReadRequiredField(s, "position", l.position);
        context.ReadRequiredField(s, "facing", l.facing);
        context.ReadRequiredField(s, "camera_yaw", l.camera_yaw);
        context.ReadRequiredField(s, "floor_layer", l.floor_layer);
        std::string tile_path;
        if (const Json* tile = context.FindRequired(s, "previous_tile", tile_path)) {
            ReadTilePosition(context, *tile, l.previous_tile, tile_path);
        }
        context.ReadRequiredField(s, "previous_facing", l.previous_facing);
        ReadObjectMember(s, "saved_placement", [&](ObjectReadScope& p) {
            std::string placement_tile_path;
            if (const Json* tile = context.FindRequired(p, "tile", placement_tile_path)) {
                ReadTilePosition(context, *tile, l.saved_placement.tile, placement_tile_path);
            }
            context.ReadRequiredField(p, "facing", l.saved_placement.facing);
        });
    });
}

}  // namespace OV::Game::Save
