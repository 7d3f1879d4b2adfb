#pragma once
// The native record of one saved game. Every section mirrors a block of the
// game that capture and resume copy whole, so field order, widths and the
// words the document does not carry are kept exactly (little-endian layout).
// A record is always value-initialised (all bytes zero) before it is filled.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace OV::Game::Save {

// ---- Item records of the carried inventory and the storage container ----

struct WeaponEntry {
    uint8_t index;
    uint8_t blade_slot;
    uint8_t grip_slot;
    uint8_t equipped;
    std::array<uint8_t, 4> gem_slots;
    std::array<uint8_t, 24> name_glyphs;  // the name in game text, end code included
};

struct ArmorEntry {
    uint8_t definition;
    uint8_t sub_id;
    uint8_t model;
    uint8_t category;
    uint16_t maximum_dp;
    uint16_t maximum_pp;
    uint16_t dp;
    uint16_t pp;
    uint8_t gem_capacity;
    int8_t strength;
    int8_t intelligence;
    int8_t agility;
    std::array<int8_t, 4> types;
    std::array<int8_t, 8> classes;
    std::array<int8_t, 8> affinities;
    uint16_t material;
    uint8_t limb;
    uint8_t index;
};

struct ShieldEntry {
    uint8_t index;
    uint8_t equipped;
    uint16_t reserved_02;  // not carried by the document
    ArmorEntry base;
    std::array<uint8_t, 4> gem_slots;
};

// Blade flag byte: damage_type bits 0-1, cost_type bits 2-4, source_flags bits 5-7.
// Range word (four bytes): range, second_range, third_range, then shape bits 0-2
// and angle bits 3-7 of the fourth byte.
struct BladeEntry {
    uint8_t definition;
    uint8_t sub_id;
    uint8_t model;
    uint8_t category;
    uint16_t maximum_dp;
    uint16_t maximum_pp;
    uint16_t dp;
    uint16_t pp;
    int8_t strength;
    int8_t intelligence;
    int8_t agility;
    uint8_t cost;
    uint8_t flags;
    uint8_t reserved_11;  // not carried by the document
    uint16_t source_parameter_12;
    uint8_t range;
    uint8_t second_range;
    uint8_t third_range;
    uint8_t shape_angle;
    std::array<int8_t, 8> classes;
    std::array<int8_t, 8> affinities;
    uint16_t material;
    uint8_t assembled_weapon_slot;
    uint8_t index;
};

struct GripEntry {
    uint16_t definition;
    uint8_t sub_id;
    uint8_t category;
    uint8_t gem_capacity;
    int8_t strength;
    int8_t intelligence;
    int8_t agility;
    std::array<int8_t, 4> types;
    uint16_t assembled_weapon_slot;
    uint16_t index;
};

struct GemEntry {
    uint16_t definition;
    uint8_t sub_id;
    uint8_t reserved_03;  // not carried by the document
    uint8_t effects;
    int8_t strength;
    int8_t intelligence;
    int8_t agility;
    std::array<int8_t, 8> classes;
    std::array<int8_t, 8> affinities;
    uint16_t equipped_item_slot;
    int16_t index;
};

// The misc item word: definition bits 0-15, count bits 16-23, index bits 24-31.
struct ItemStackEntry {
    uint16_t definition;
    uint8_t count;
    uint8_t index;
};

template <size_t Weapons, size_t Shields, size_t Blades, size_t Grips, size_t Armor, size_t Gems,
          size_t Misc>
struct ItemLists {
    static constexpr size_t kWeapons = Weapons, kShields = Shields, kBlades = Blades, kGrips = Grips,
                            kArmor = Armor, kGems = Gems, kMisc = Misc;
    std::array<WeaponEntry, Weapons> weapons;
    std::array<ShieldEntry, Shields> shields;
    std::array<BladeEntry, Blades> blades;
    std::array<GripEntry, Grips> grips;
    std::array<ArmorEntry, Armor> armor;
    std::array<GemEntry, Gems> gems;
    std::array<ItemStackEntry, Misc> misc;
};

using InventoryItems = ItemLists<8, 8, 16, 16, 16, 48, 64>;
using ContainerImage = ItemLists<32, 32, 64, 64, 64, 192, 256>;

// Display order rows of the carried lists, in the game's container order.
struct InventoryOrder {
    std::array<uint8_t, 8> weapons;
    std::array<uint8_t, 16> blades;
    std::array<uint8_t, 16> grips;
    std::array<uint8_t, 8> shields;
    std::array<uint8_t, 16> armor;
    std::array<uint8_t, 48> gems;
    std::array<uint8_t, 64> misc;
};

// ---- Sections of the state body ----

// option_flags: mode_flags bits 0-3, container_empty bit 4, ability_timing bit 5,
// weapon_status bit 6, armor_status bit 7.
struct SavedSettings {
    uint8_t option_flags;
    uint8_t cursor_memory;
    uint16_t menu_flags;
    uint32_t campaign_identity;
    uint8_t information;
    uint8_t simple_map;
    uint8_t mono_sound;
    uint8_t vibration;
    std::array<uint8_t, 4> chain_bindings;
    std::array<uint8_t, 4> defense_bindings;
    uint32_t source_save_key;
    uint16_t cumulative_saves;
    uint16_t current_game_saves;
    uint32_t source_save_generation;
};

struct SavedLimb {
    uint16_t hp;
    uint16_t maximum_hp;
    std::array<uint16_t, 4> types;
    std::array<uint16_t, 8> affinities;
};

struct SavedPlayer {
    uint32_t head_word;  // not carried by the document
    int16_t hp;
    int16_t maximum_hp;
    int16_t mp;
    int16_t maximum_mp;
    int16_t strength;
    int16_t total_strength;
    int16_t intelligence;
    int16_t total_intelligence;
    int16_t agility;
    int16_t total_agility;
    int16_t risk;
    uint16_t recovery;
    int32_t statuses;
    std::array<uint8_t, 8> status_timers;
    std::array<SavedLimb, 6> limbs;
    int32_t weapon_drawn;
    int32_t camera_pitch;
    int32_t camera_distance;
};

// Bit n of a bitmap is bit n % 32 of word n / 32. The 64-bit area map sits at an
// offset that is not 8-aligned, so it is kept as two words, low word first.
struct SavedVisits {
    std::array<uint32_t, 16> maps;
    std::array<uint32_t, 2> areas;
};

struct SavedArts {
    std::array<uint8_t, 12> learned;
    std::array<uint16_t, 10> weapon_kills;
    uint16_t abilities_unlocked;
    uint16_t total_kills;
};

// A trial word: time bits 0-23, round bits 24-30, difficulty bit 31.
struct SavedScore {
    int32_t titles;
    std::array<uint16_t, 6> class_kills;
    uint32_t reserved_10;  // not carried by the document
    std::array<uint16_t, 10> weapon_attacks;
    std::array<std::array<uint32_t, 3>, 8> trials;
    uint16_t maximum_chain;
    uint16_t reserved_8a;  // not carried by the document
    uint32_t clear_count;
    uint32_t completion_minutes;
    uint32_t map_completion;
    uint32_t opened_chests;
    std::array<uint32_t, 26> defeated_enemies;
    uint32_t streak_score;
    uint32_t misc_score;
    uint8_t kill_streak_class;
    uint8_t kill_streak_count;
    uint8_t weapon_streak_category;
    uint8_t weapon_streak_count;
    uint16_t chain_streak;
    uint16_t heal_count;
};

struct RoomCacheActor {
    uint8_t spawn_slot;
    uint8_t hidden;
    int16_t ai_flags;
    int16_t hp;
    int16_t maximum_hp;
    int16_t mp;
    int16_t maximum_mp;
    int16_t strength;
    int16_t intelligence;
    int16_t agility;
    std::array<int16_t, 6> limb_hp;
    uint16_t reserved_1e;  // not carried by the document
    int32_t statuses;
    uint8_t tile_x;
    uint8_t direction;
    uint8_t tile_z;
    uint8_t height;
};

struct RoomCacheEntry {
    uint8_t recency;
    uint8_t zone;
    uint16_t map;
    uint32_t next_slot;
    std::array<RoomCacheActor, 8> actors;
};

struct SceneTimer {
    uint8_t mode;
    uint8_t paused_mode;
    uint16_t reset_scope;
    int8_t frames;
    int8_t seconds;
    int8_t minutes;
    int8_t hours;
};

struct SavedRandom {
    uint32_t bios_state;
    uint32_t interface_state;
    std::array<int32_t, 97> shuffle;
    uint32_t shuffle_index;
    uint32_t movement_state;
};

struct TilePosition {
    uint8_t x;
    uint8_t z;
    uint8_t layer;
};

struct SavedPlacement {
    TilePosition tile;
    uint8_t facing;
};

struct SavedLocation {
    uint16_t zone;
    uint16_t room;
    uint16_t scene;
    uint16_t reserved_06;  // not carried by the document
    std::array<int32_t, 3> position;
    int32_t facing;
    int32_t camera_yaw;
    uint8_t floor_layer;
    TilePosition previous_tile;
    int16_t previous_facing;
    SavedPlacement saved_placement;
    uint16_t reserved_26;  // not carried by the document
};

struct SavedCamera {
    int32_t pitch;
    int32_t distance;
    int32_t mode;
    int32_t rotation_step;
    int32_t zoom_mode;
    int32_t zoom_velocity;
    int32_t tracking_speed;
    std::array<int32_t, 3> look_at;
    std::array<int32_t, 3> view_angles;
};

// tile_word: tile_x bits 0-4, tile_z bits 5-9, floor_layer bits 10-12, entry_direction bits 13-15.
// condition_word: required_flag_value bits 0-7, entry_tile_x bits 8-12, entry_elevation
// bits 13-14, has_entry_step bit 15, required_flag_id bits 16-25, entry_tile_z bits 26-30,
// reserved_bit bit 31.
struct NewGameEntry {
    uint8_t zone;
    uint8_t room;
    uint16_t tile_word;
    uint32_t condition_word;
    uint8_t door_id;
    uint8_t reserved_09;
    uint8_t reserved_0a;
    uint8_t reserved_0b;
};

struct SaveState {
    // Head: the envelope's values.
    uint64_t generation;
    uint64_t saved_unix_ms;
    // State body: what the document's "state" object carries.
    std::array<uint8_t, 1088> script_flags;
    std::array<uint8_t, 256> learned_actions;
    SavedSettings settings;
    SavedPlayer tavrek;
    InventoryItems inventory;
    InventoryOrder inventory_order;
    ContainerImage storage;
    SavedVisits visits;
    SavedArts arts;
    SavedScore score;
    std::array<RoomCacheEntry, 4> room_cache;
    uint32_t room_cache_slot;
    uint64_t play_ticks;
    SceneTimer scene_timer;
    SavedRandom random;
    SavedLocation location;
    SavedCamera camera;
    // Tail: the start-room entry of a clear-game restart (version 4 documents).
    NewGameEntry new_game_entry;
    uint8_t has_new_game_entry;
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(WeaponEntry) == 32);
static_assert(sizeof(ShieldEntry) == 48 && offsetof(ShieldEntry, base) == 4 &&
              offsetof(ShieldEntry, gem_slots) == 44);
static_assert(sizeof(ArmorEntry) == 40 && offsetof(ArmorEntry, gem_capacity) == 12 &&
              offsetof(ArmorEntry, material) == 36);
static_assert(sizeof(BladeEntry) == 44 && offsetof(BladeEntry, flags) == 16 &&
              offsetof(BladeEntry, source_parameter_12) == 18 && offsetof(BladeEntry, range) == 20 &&
              offsetof(BladeEntry, classes) == 24 && offsetof(BladeEntry, material) == 40);
static_assert(sizeof(GripEntry) == 16 && offsetof(GripEntry, types) == 8 &&
              offsetof(GripEntry, index) == 14);
static_assert(sizeof(GemEntry) == 28 && offsetof(GemEntry, effects) == 4 &&
              offsetof(GemEntry, equipped_item_slot) == 24);
static_assert(sizeof(ItemStackEntry) == 4);
static_assert(sizeof(TilePosition) == 3);
static_assert(sizeof(InventoryItems) == 3840 && offsetof(InventoryItems, shields) == 256 &&
              offsetof(InventoryItems, blades) == 640 && offsetof(InventoryItems, grips) == 1344 &&
              offsetof(InventoryItems, armor) == 1600 && offsetof(InventoryItems, gems) == 2240 &&
              offsetof(InventoryItems, misc) == 3584);
static_assert(sizeof(ContainerImage) == 15360);
static_assert(sizeof(InventoryOrder) == 176);
static_assert(sizeof(SavedSettings) == 32 && offsetof(SavedSettings, chain_bindings) == 12 &&
              offsetof(SavedSettings, source_save_generation) == 28);
static_assert(sizeof(SavedLimb) == 28);
static_assert(sizeof(SavedPlayer) == 220 && offsetof(SavedPlayer, statuses) == 28 &&
              offsetof(SavedPlayer, limbs) == 40 && offsetof(SavedPlayer, weapon_drawn) == 208);
static_assert(sizeof(SavedVisits) == 72 && offsetof(SavedVisits, areas) == 64);
static_assert(sizeof(SavedArts) == 36);
static_assert(sizeof(SavedScore) == 276 && offsetof(SavedScore, weapon_attacks) == 20 &&
              offsetof(SavedScore, trials) == 40 && offsetof(SavedScore, clear_count) == 140 &&
              offsetof(SavedScore, defeated_enemies) == 156 && offsetof(SavedScore, chain_streak) == 272);
static_assert(sizeof(RoomCacheActor) == 40 && offsetof(RoomCacheActor, statuses) == 32);
static_assert(sizeof(RoomCacheEntry) == 328 && offsetof(RoomCacheEntry, actors) == 8);
static_assert(sizeof(SceneTimer) == 8);
static_assert(sizeof(SavedRandom) == 404);
static_assert(sizeof(SavedLocation) == 40 && offsetof(SavedLocation, position) == 8 &&
              offsetof(SavedLocation, floor_layer) == 28 && offsetof(SavedLocation, previous_facing) == 32 &&
              offsetof(SavedLocation, saved_placement) == 34);
static_assert(sizeof(SavedCamera) == 52);
static_assert(sizeof(NewGameEntry) == 12 && offsetof(NewGameEntry, condition_word) == 4 &&
              offsetof(NewGameEntry, door_id) == 8);
static_assert(offsetof(SaveState, script_flags) == 16);
static_assert(offsetof(SaveState, learned_actions) == 1104);
static_assert(offsetof(SaveState, settings) == 1360);
static_assert(offsetof(SaveState, tavrek) == 1392);
static_assert(offsetof(SaveState, inventory) == 1612);
static_assert(offsetof(SaveState, inventory_order) == 5452);
static_assert(offsetof(SaveState, storage) == 5628);
static_assert(offsetof(SaveState, visits) == 20988);
static_assert(offsetof(SaveState, arts) == 21060);
static_assert(offsetof(SaveState, score) == 21096);
static_assert(offsetof(SaveState, room_cache) == 21372);
static_assert(offsetof(SaveState, room_cache_slot) == 22684);
static_assert(offsetof(SaveState, play_ticks) == 22688);
static_assert(offsetof(SaveState, scene_timer) == 22696);
static_assert(offsetof(SaveState, random) == 22704);
static_assert(offsetof(SaveState, location) == 23108);
static_assert(offsetof(SaveState, camera) == 23148);
static_assert(offsetof(SaveState, new_game_entry) == 23200);
static_assert(offsetof(SaveState, has_new_game_entry) == 23212);
static_assert(sizeof(SaveState) == 23216);
static_assert(std::is_trivially_copyable_v<SaveState> && std::is_standard_layout_v<SaveState>);
// The state body runs from script_flags to the end of camera.
static_assert(offsetof(SaveState, camera) + sizeof(SavedCamera) - offsetof(SaveState, script_flags) ==
              23184);

}  // namespace OV::Game::Save
