#pragma once
// The combat lab's data side: a catalogue of the rooms and enemies of the data
// folder's zones that can be staged, the checks of an encounter request against
// it, the re-encoding of an enemy's own spawn record for a new tile and slot, and
// the equipment record of a lab weapon. Nothing here changes game state; problems
// are plain-text reasons. Messages on "encounter.catalog" and "encounter.weapon".

#include "core/Result.h"
#include "game/field/RoomExits.h"
#include "game/trace/CombatLabRecords.h"

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OV::Game {

inline constexpr uint32_t kZoneHeaderBytes = 28;
inline constexpr uint32_t kEncounterRoomHeaderBytes = 48;
inline constexpr uint32_t kEncounterDefinitionBytes = 1124;
inline constexpr uint32_t kEncounterMaxGrid = 32;
// Actor slots a staged encounter may use: 0..7 start an enemy, s + 4 partners a large one.
inline constexpr uint32_t kEncounterStartSlots = 8;
inline constexpr uint32_t kEncounterSlotSet = 12;

enum EncounterTileClass : uint32_t {
    kTileWalkable = 0,
    kTileBlockedOrPartial = 1,
    kTilePit = 2,
    kTileNoFloorSupport = 3,
};

struct EncounterRoomEntry {
    uint32_t room = 0;
    std::string path;
    uint32_t width = 0, depth = 0, halfWidth = 0, halfDepth = 0;
    std::vector<uint32_t> tileClasses;  // tile_z x width + tile_x
    std::vector<TransitionRecord> doors;
    std::string reason;  // empty: usable
};

struct EncounterEnemyEntry {
    uint32_t definition = 0;
    std::string name;
    bool large = false;
    int16_t value28 = 0, value30 = 0;
    std::string reason;  // empty: usable
    std::string sourcePath;
    int32_t sourceRow = -1;
};

struct EncounterCatalog {
    uint32_t zone = 0;
    std::string path;
    uint32_t waveBankWord = 0;
    std::vector<EncounterRoomEntry> rooms;
    std::vector<EncounterEnemyEntry> enemies;
};

struct EncounterGrid {
    uint16_t width = 0, depth = 0;
    uint32_t header = 0;
    std::vector<uint32_t> tileClasses;
};

// The equipment block of the actor definition a lab weapon comes from: the
// definition's bytes 52..307 as they are, the fields the choice was checked on, and
// whether it holds a value.
struct EncounterWeaponSource {
    std::array<uint8_t, 256> block;
    uint8_t choice, zone, definition, model, category, gripCheck;
    std::array<uint8_t, 2> blade, grip;  // little-endian
    std::array<uint8_t, 6> unused;
    uint8_t hasValue;
};
static_assert(sizeof(EncounterWeaponSource) == 273);

using EnemyRecordBytes = std::array<uint8_t, kLabPlacementRecordBytes>;

// Byte 0 is 0 and byte 35 is 2.
bool IsHostileSpawnRecord(std::span<const uint8_t, 40> record);
bool HasValidStatOverrides(const EncounterStatOverrides& overrides);
// The name in the game's text encoding (at most 24 bytes).
std::string DecodeEncounterName(std::span<const uint8_t> bytes);
// The zone number of "MAP/ZONEnnn.ZND" (1..255), or 0 for any other path.
uint32_t EncounterZoneNumber(std::string_view path);

Core::Result<std::vector<EncounterCatalog>> BuildEncounterRoom(int32_t selector);
Core::Result<EncounterGrid> LoadEncounterCollisionGrid(std::span<const uint8_t> collision,
                                                       std::span<const uint8_t> floorFlags);

// The errors of the request, in order (empty: valid). With slots, each enemy's
// first slot in placement order.
std::vector<std::string> ValidateEncounterPolicy(const EncounterRequest& request, const EncounterCatalog& catalog,
                                                 std::vector<uint32_t>* slots = nullptr);
void CheckEncounterPlacements(const EncounterPlacement& placement, std::string_view label,
                              const EncounterRoomEntry& room, std::vector<std::string>& errors,
                              std::set<std::pair<uint32_t, uint32_t>>& occupied);

Core::Result<EnemyRecordBytes> ResolveSpawnProfile(const EncounterEnemyEntry& enemy);
Core::Result<EnemyRecordBytes> EncodeHostileSpawn(const EnemyRecordBytes& source, const EncounterPlacement& placement,
                                                  uint32_t slot);
Core::Result<EncounterWeaponSource> ChooseEncounterWeapon(uint32_t choice);

}  // namespace OV::Game
