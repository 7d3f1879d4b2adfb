#pragma once
// The combat lab's records: a staged test encounter (room, enemies, the prepared
// player and declared story state), the lab's session flags and the 320-byte table
// of encoded enemy placements that the room-load hook installs.

#include "game/base/RoomData.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace OV::Game {

inline constexpr uint32_t kLabMaxPlacements = 8;
inline constexpr uint32_t kLabPlacementRecordBytes = 40;

// One actor's starting place: the enemy's definition index in its zone, the tile,
// facing 0..3 and layer 0..1 (the player's placement leaves the definition unused).
struct EncounterPlacement {
    uint32_t definition;
    uint32_t tileX;
    uint32_t tileZ;
    uint32_t facing;
    uint32_t layer;
};
static_assert(sizeof(EncounterPlacement) == 20 && offsetof(EncounterPlacement, layer) == 16);

enum EncounterRoomPolicy : uint32_t {
    kRoomPolicyIsolated = 0,    // the lab's placements and no room scripts
    kRoomPolicyProduction = 1,  // the room's own events and actors
};

// HP, MP, strength, intelligence and agility, each optional.
struct EncounterStatOverrides {
    std::array<std::optional<int32_t>, 5> values;
};
inline constexpr int kStatHp = 0, kStatMp = 1, kStatStrength = 2, kStatIntelligence = 3, kStatAgility = 4;

struct EncounterRequest {
    uint32_t zone = 0;
    uint32_t room = 0;
    std::vector<EncounterPlacement> placements;  // at most 8 enemies
    EncounterStatOverrides statOverrides;
    uint32_t roomPolicy = kRoomPolicyIsolated;
    uint32_t externalEvent = 0;
    bool hasExternalEvent = false;
    uint32_t roomLocalEvent = 0;
    bool hasRoomLocalEvent = false;
    EncounterPlacement player{};
    uint32_t profile = 0;  // 0..7
    uint32_t weapon = 0;   // 0..10
    std::optional<int32_t> storyProgress;
    std::optional<int32_t> clearCount;
    std::vector<uint16_t> crossedPuzzleFlags;
    std::optional<int32_t> inheritedMusic;
    uint32_t seed = 0;
};

// The lab's session flags (each 0 or 1 but the door test's index and source room).
struct CombatLabState {
    bool active;        // a lab session runs
    bool ready;         // an encounter is staged
    bool setupDone;     // the staged encounter's setup ran
    bool roomFrameSeen; // a field frame of the current room ran
    bool statsApplied;
    bool externalEventStarted;
    bool roomLocalEventStarted;
    bool playerInField;  // the player's actor holds slot 0 in a lab field frame
    int32_t pendingDoorTest;  // -1 none
    uint32_t doorTestSourceZone;
    uint32_t doorTestSourceRoom;
};

extern CombatLabState g_CombatLab;
extern EncounterRequest g_StagedEncounter;
// Room for 8 encoded enemy placements.
extern std::array<ActorPlacement, kLabMaxPlacements> g_LabPlacementBuffer;
static_assert(sizeof(g_LabPlacementBuffer) == 320);
// Set from any thread by RequestEncounterAbort, polled by the lab field frame.
extern std::atomic<bool> g_EncounterAbortRequested;

// The zone and room of the request, entered in isolation (unless the external
// event has started and takes the rooms over).
bool EncounterRequestMatchesRoom(uint32_t zone, uint32_t room, bool started);
bool EncounterRequestKeepsScripts(bool started);

void ResetCombatLabState();

}  // namespace OV::Game
