#pragma once
// The details record of the player-observation level: a copy of the tick's snapshot
// and what the detail blocks print (actors with ranges, relations and action lists,
// the reaction state, learned abilities, the menu, status masks, doors, containers,
// a navigation sample grid around the player and the usable items). It lives for one
// observation.

#include "game/observe/ObservationRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::Game::Observe {

struct ObservedActor {
    ActorSnapshot base{};
    int32_t model = -1;
    std::array<int32_t, 3> rangeComponentsWorld{};
    uint32_t rangeShape = 0;
    uint32_t rangeAngleSteps = 0;
    int32_t rangeNativeExtent = 0;
    int32_t relationToPlayer = -1;
    bool relationActive = false;
    bool playerVisible = false;
    bool hostileToPlayer = false;
    uint32_t statusImmunities = 0;
    std::vector<uint32_t> actionIds;
    std::vector<uint32_t> spellActionIds;
    uint32_t baseAttackType = 0;
    uint32_t shieldPp = 0;
    uint32_t weaponPp = 0;
};

struct ReactionDetails {
    bool active = false;
    std::string eligibilityStatus = "inactive";
    int32_t sourceActor = -1;
    int32_t targetActor = -1;
    int32_t action = -1;
    uint32_t queueIndex = 0;
    uint32_t chainStep = 0;
    uint32_t timer = 0;
    uint32_t window = 0;
    uint32_t tickSpeed = 0;
    bool storyTiming = false;
    uint32_t previousSlot = 0;
    uint32_t previousButtons = 0;
    bool attempted = false;
    uint32_t succeeded = 0;
    std::array<uint32_t, 3> chainActions{};
    std::array<uint32_t, 3> defenseActions{};
    std::array<bool, 3> eligible{};
    int32_t incomingType = 0;
    int32_t incomingAffinity = -1;
    int32_t incomingCost = 0;
    int32_t incomingHpDamage = 0;
    int32_t incomingMpDamage = 0;
    uint32_t incomingStatuses = 0;
};

struct LearnedAbility {
    uint32_t actionId = 0;
    std::string name;
    std::string family;
    uint32_t menuOrder = 0;
    uint32_t type = 0;
    uint32_t cost = 0;
    uint32_t restrictions = 0;
    uint32_t aiFlags = 0;
    uint32_t rank = 0;
    uint32_t rankCount = 0;
};

struct MenuRow {
    int32_t index = 0;
    std::string text;
    bool disabled = false;
    bool selected = false;
    int32_t itemId = 0;
    int32_t itemCount = 0;
};

struct MenuDetails {
    bool available = false;
    bool eventOwned = false;
    bool loading = false;
    int32_t selectedMenu = -1;
    int32_t submenuPhase = 0;
    int32_t selectedRow = -1;
    int32_t listPhase = 0;
    int32_t assignmentPhase = 0;
    int32_t assignmentType = 0;
    int32_t assignmentSelected = -1;
    int32_t spellLevel = -1;
    int32_t spellLevelCount = 0;
    int32_t shortcut = 0;
    bool lootInputReady = false;
    int32_t lootCount = 0;
    std::vector<MenuRow> rows;
};

// One 12-byte transition record of the room.
struct DoorDetails {
    int32_t index = 0;
    int32_t destinationZone = 0;
    int32_t destinationRoom = 0;
    int32_t tileX = 0;
    int32_t tileZ = 0;
    int32_t layer = 0;
    int32_t requiredFlag = 0;
    int32_t requiredValue = 0;
    int32_t doorId = 0;
};
static_assert(sizeof(DoorDetails) == 36);

// One 564-byte container record of the room.
struct ContainerDetails {
    uint32_t index = 0;
    int32_t tileX = 0;
    int32_t tileZ = 0;
    int32_t layer = 0;
    int32_t facing = 0;
    int32_t lockLevel = 0;
    int32_t openedFlag = 0;
    bool opened = false;
    std::vector<LootItem> items;
};

struct NavigationSample {
    int32_t packedSupport = 0;
    int32_t packedCeiling = 0;
    uint32_t flags = 0;
};

inline constexpr int32_t kNavigationSpacing = 64;

struct NavigationDetails {
    bool available = false;
    int32_t originX = 0;
    int32_t originZ = 0;
    int32_t width = 0;
    int32_t depth = 0;
    int32_t spacing = kNavigationSpacing;
    int32_t collisionRadius = 0;
    int32_t collisionHeight = 0;
    uint32_t movementMode = 0;
    uint32_t locomotionState = 0;
    uint32_t routePhase = 0;
    bool jumping = false;
    uint32_t facingTileX = 0;
    uint32_t facingTileZ = 0;
    uint32_t facingTileLayer = 0;
    std::vector<NavigationSample> samples;
};

struct ItemOption {
    uint32_t itemId = 0;
    uint32_t actionId = 0;
    int32_t count = 0;
    std::string name;
    uint32_t restrictions = 0;
    uint32_t effectId = 0;
    uint32_t calculatorId = 0;
    uint32_t statFactor = 0;
};

struct ObservationDetails {
    ObservationSnapshot snapshot;
    std::vector<ObservedActor> actors;
    uint32_t selectionStep = 0;
    ReactionDetails reaction;
    std::vector<LearnedAbility> learnedAbilities;
    MenuDetails menu;
    std::array<uint32_t, 32> statusMasks{};
    std::vector<DoorDetails> doors;
    std::vector<uint32_t> doorFlagValues;
    std::vector<ContainerDetails> containers;
    NavigationDetails navigation;
    std::vector<ItemOption> itemOptions;
};

// Fills details from the snapshot (a copy of it, then the game state read live).
// Throws std::runtime_error with a fixed message on a consistency failure; the
// caller then uses nothing of the record.
ObservationDetails& CaptureObservationDetails(ObservationDetails& details, const ObservationSnapshot& snapshot);

}  // namespace OV::Game::Observe
