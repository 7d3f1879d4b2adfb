#pragma once
// The native records of the player observations: the snapshot of one tick taken
// after the game fiber yielded (what the player sees and can do), and the per-actor
// record inside it. They are plain copies of game state; the JSON blocks of a
// "frame" record are built from them.
//
// The records live in OV::Game::Observe: the carried-item stack element of the
// snapshot shares its name with the inventory's own stack record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::Game {
struct Actor;
}

namespace OV::Game::Observe {

// One actor slot as the observations print it. All members are 32-bit except the
// eight timer bytes and the two one-byte flags that follow spawn_index.
struct ActorSnapshot {
    int32_t slot;
    int32_t hp;
    int32_t mp;
    int32_t maxHp;
    int32_t maxMp;
    int32_t risk;
    int32_t strength;
    int32_t intelligence;
    int32_t agility;
    int32_t totalStrength;
    int32_t totalIntelligence;
    int32_t totalAgility;
    int32_t walkSpeed;
    int32_t runSpeed;
    uint32_t statuses;
    std::array<uint8_t, 8> statusTimers;  // the two words after the status mask, copied whole
    int32_t command;
    int32_t commandState;
    int32_t weaponDrawn;  // the whole stance word; bit 0 weapon drawn
    int32_t weaponCategory;
    int32_t weaponBlade;
    int32_t weaponGrip;
    int32_t weaponModel;
    int32_t shieldModel;
    uint32_t actorFlags;
    int32_t recovery;
    int32_t positionX;
    int32_t positionY;
    int32_t positionZ;
    int32_t spawnIndex;
    bool defeated;
    bool aiPresent;
    int32_t aiTarget;  // -1 when none
    int32_t aiCandidates;
    int32_t aiEngagementFrames;
    int32_t aiMovementMode;
    int32_t aiDestinationX;
    int32_t aiDestinationZ;
    int32_t awarenessMarker;
};
static_assert(sizeof(ActorSnapshot) == 156);
static_assert(offsetof(ActorSnapshot, statuses) == 56 && offsetof(ActorSnapshot, statusTimers) == 60 &&
              offsetof(ActorSnapshot, command) == 68 && offsetof(ActorSnapshot, actorFlags) == 100 &&
              offsetof(ActorSnapshot, spawnIndex) == 120 && offsetof(ActorSnapshot, defeated) == 124 &&
              offsetof(ActorSnapshot, aiPresent) == 125 && offsetof(ActorSnapshot, aiTarget) == 128 &&
              offsetof(ActorSnapshot, awarenessMarker) == 152);

// Fills the record of one slot from its actor, the actor's stats, the model's state
// flags and position, the slot's AI state and its marker byte. The actor and its
// stats must exist; nothing fails.
void CaptureActorSnapshot(ActorSnapshot& record, int32_t slot, const Actor& actor);

// One shape of the targeting display.
struct AreaVolume {
    uint32_t kind;
    int32_t halfX;
    int32_t halfZ;
    int32_t angle;
    int32_t positionX;
    int32_t positionY;
    int32_t positionZ;
};
static_assert(sizeof(AreaVolume) == 28);

// One target candidate of the action being targeted.
struct TargetPreview {
    uint32_t actor;
    int32_t limb;  // -1: the whole actor
    int32_t positionX;
    int32_t positionY;
    int32_t positionZ;
};
static_assert(sizeof(TargetPreview) == 20);

struct TargetPageState {
    int32_t total = 0;
    int32_t page = 0;
    int32_t pages = 0;
    int32_t first = 0;
    int32_t visible = 0;
    int32_t selected = -1;
};
static_assert(sizeof(TargetPageState) == 24);

// A carried-item stack with a non-zero id.
struct ItemStackEntry {
    uint32_t slot;
    uint32_t id;
    int32_t count;
};
static_assert(sizeof(ItemStackEntry) == 12);

struct LootItem {
    uint32_t slot;
    uint32_t id;
    int32_t count;
};
static_assert(sizeof(LootItem) == 12);

struct PendingLoot {
    uint32_t sourceActor;  // 255: queued by a script
    std::vector<LootItem> items;
};

// One tile-event record of the room.
struct FloorTrigger {
    int32_t kind;
    int32_t tileX;
    int32_t tileZ;
    int32_t activation;
    uint32_t markerFade;
};
static_assert(sizeof(FloorTrigger) == 20);

inline constexpr int32_t kNoMenuScreen = 63;
inline constexpr int32_t kResultMenuScreen = 15;
inline constexpr uint32_t kMaxTargetPreviews = 255;
inline constexpr size_t kMaxPendingLoot = 16;

// The tick's snapshot; the defaults are those of a game not in play. Copying copies
// every list (the loot entries with their items).
struct ObservationSnapshot {
    bool active = false;
    int32_t zone = 0;
    int32_t room = 0;
    uint32_t controlMode = 0;
    bool gameOver = false;
    bool fieldRenderingEnabled = false;
    int32_t menuState = -1;
    int32_t menuHighlightedRow = -1;
    int32_t rouletteEntryPhase = 0;
    int32_t rouletteScreenState = 0;
    int32_t rouletteTimer = 0;
    int32_t rouletteAnimation = 0;
    int32_t rouletteReel = 0;
    int32_t rouletteSelection = 0;
    uint32_t randomState = 0;
    bool rouletteActive = false;
    int32_t resultScreenKind = -1;
    int32_t frameBuffer = 0;
    uint32_t transition = 0;
    uint32_t nativeButtons = 0;
    uint32_t nativePressed = 0;
    uint32_t actionPhase = 0;
    int32_t action = 0;
    int32_t sourceActor = 0;
    int32_t targetCount = 0;
    int32_t areaCenterX = 0;
    int32_t areaCenterY = 0;
    int32_t areaCenterZ = 0;
    bool areaPositioning = false;
    std::vector<AreaVolume> areaVolumes;
    std::vector<TargetPreview> targetPreviews;
    TargetPageState targetPage;
    bool rewardsAvailable = false;
    std::vector<ActorSnapshot> actors;
    std::vector<uint32_t> learnedActions;
    std::vector<ItemStackEntry> itemStacks;
    std::vector<PendingLoot> pendingLoot;
    std::vector<FloorTrigger> floorTriggers;
};

// The snapshot of one tick: defaults, then the game's state when the field frame
// is up, in play and in a mode. Throws std::runtime_error "encounter target previews
// exceed storage" or "encounter loot list exceeds actor storage"; the lists filled
// so far are released first.
ObservationSnapshot& CaptureEncounterSnapshot(ObservationSnapshot& snapshot);
// The combat lab's form: the capture only while the lab runs with the player in
// the field; otherwise the defaults.
ObservationSnapshot& CaptureEncounterSnapshotIfActive(ObservationSnapshot& snapshot);
// Releases every list of the snapshot (the record itself stays the caller's).
void DestroyObservationSnapshot(ObservationSnapshot& snapshot);
// Copy assignment: scalars and every list.
void CopyObservationSnapshot(ObservationSnapshot& to, const ObservationSnapshot& from);

}  // namespace OV::Game::Observe
