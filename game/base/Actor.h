#pragma once
// The actor records: the header of every actor slot, its battle numbers, its model
// and motion instance, the weapon and shield instances, the enemy records of a zone,
// loot records, the room's movable objects, and the global tables that reach them by
// actor id.
//
// One heap block holds an actor's records back to back (see the block sizes below).
// Ids 0..15 are actor slots (0 the player); model ids run 0..16.

#include "game/base/EquipPart.h"
#include "game/base/InventoryRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// Where an actor or gimmick stands: its packed tile word and position.
struct ObjectPosition {
    int16_t x, y, z;  // world units; y grows downwards
    int16_t facing;
    uint32_t tile;
};

struct ActorStats;
struct ActorModel;
struct EquipmentModel;

inline constexpr int kActorSlotCount = 16;
inline constexpr int kActorModelCount = 17;
inline constexpr int kEquipmentModelCount = 20;
inline constexpr int kGimmickCount = 16;
inline constexpr int kMaxActorJoints = 42;
inline constexpr int kModelLoadQueueLength = 16;
inline constexpr uint8_t kNoModelId = 127;

// Actor kind words. Kinds with any of bits 0-2 are linked into the active chain.
inline constexpr uint16_t kActorKindPlayer = 1, kActorKindCompanion = 2, kActorKindHostile = 4,
                          kActorKindPeaceful = 8, kActorKindObject = 16, kActorKindPausedBit = 0x8000;
inline constexpr uint8_t kActorStatePaused = 0x20;

// The header of an actor slot.
struct Actor {
    Actor* next;  // next actor of the active chain (the player heads it); null at the end
    int32_t id;   // slot number
    // The command word starts at the state byte: state (128 a new command waits, 64 it
    // runs, 8 waiting for a combat action, 0x20 paused, 0 idle), the command number
    // (cleared at AI binding), its argument (low nibble cleared at AI binding) and the
    // sound index / screen-tint bits. The AI owns the upper bytes.
    uint8_t state;
    uint8_t command;
    uint8_t commandArgument;
    uint8_t commandFlags;
    uint16_t scriptId;   // 254 for object actors; the model id for script actors
    uint16_t recordId;   // the enemy or placement record; 0 for script and object actors
    uint16_t kind;       // kActorKind*; bit 15 while paused. Targeting matches it against an
                         // action's side mask; negative (paused) is never a target.
    uint8_t headerByteA; // placement byte 35
    uint8_t headerByteB; // placement byte 38 (handed to the AI and the spawn pose)
    uint32_t stance;     // bit 0: battle stance (weapon drawn)
    uint8_t flags;       // spawn options & 0x1C
    uint8_t weaponClass; // 1..10; 10 when none
    uint8_t retain;      // spawn options bit 7; 0 releases the slot on defeat
    uint8_t placementIndex;  // placement record byte 1; 128 not placed from the table, 255 not ready
    std::array<uint8_t, 2> spawnCleared;
    uint8_t weaponModelId;   // 0 = none
    uint8_t shieldModelId;   // 0 = none
    uint8_t spawnCleared2;
    uint8_t defeated;        // bit 7 once defeated
    uint8_t killCounted;
    std::array<uint8_t, 5> unused39;
    uint32_t aiGroup;        // bits 0-3 group, bits 9-13 the leader's group
    uint32_t aiOverride;     // bit 0: bits 1 and up replace bits 21 and up of the parameter word
    uint32_t aiParameter;    // enemy record byte 44
    int32_t blockKind;       // 0 object, 1 full, 2 twin-model
    uint32_t unused60;
    ActorStats* stats;
    void* model;             // ActorModel, or ObjectModel for block kind 0
    void* weapon;            // EquipmentModel (kind 1) or the second ActorModel (kind 2)
    EquipmentModel* shield;  // kind 1
    std::array<int32_t, 3> drift;          // x, z, y in 4.12 fixed point
    std::array<int32_t, 3> commandTarget;  // tile bytes, angle and rate words, or a 3-D vector
    std::array<uint8_t, 8> aim;            // target id and limb in bytes 0 and 2, or a point
};

// An actor has six limbs (body parts).
inline constexpr int32_t kLimbCount = 6;

// A body part of an actor: its HP, where it sits on the model, its values and the
// armour worn on it.
struct ActorBodyPart {
    int16_t hp;
    int16_t maximumHp;
    uint8_t nameIndex;    // 0 = part not in use
    uint8_t jointIndex;   // the model joint the part sits on
    std::array<int16_t, 4> classValues;
    std::array<int16_t, 8> elementValues;  // seven elements; the eighth is carried by saves only
    uint8_t resistance;
    uint8_t learningSource;   // the part's source byte for learning popups
    uint8_t armorDropChance;
    uint8_t armorPresent;
    int16_t defence;
    uint8_t damageShare;  // percent of a spread hit this part takes (categories 5, 7, 14)
    std::array<uint8_t, 19> unused37;
    EquippedArmor armor;
};

struct ActorStatPair {
    int16_t current;
    int16_t base;
};

struct MovementProfile {
    uint8_t flags;  // bit 3: this profile's speed × 128 is the AI's reach
    uint8_t speed;
};

struct ActionGridEntry {
    uint16_t actionId;
    uint16_t unused2;
};

struct ActorItemPair {
    uint16_t id;
    uint16_t count;  // the third pair holds a drop chance
};

// The battle numbers of an actor. Everything named ends by byte 2,404: spawning
// clears that much and the AI snapshots that much. The planner's weapon and shield
// point pairs are weapon.pp / maximumPp and shield.pp / maximumPp (read by name: the
// equipped blocks fix where they sit).
//
// Status timers: the statuses word at 2,376 is followed by eight timer bytes and the
// recovery word at 2,388. Only six timers are stepped; the last two bytes are never
// used, but saves carry all eight, so the field keeps eight bytes (six would put
// the recovery word at 2,386, where nothing reads it).
struct ActorStats {
    std::array<uint8_t, 24> identity;  // starts with the name text
    int16_t hp;
    int16_t maximumHp;
    int16_t mp;
    int16_t maximumMp;
    uint16_t risk;
    ActorStatPair strength;
    ActorStatPair intelligence;
    ActorStatPair agility;
    std::array<uint8_t, 2> baseSpeeds;  // walk, run
    std::array<MovementProfile, 2> profiles;
    uint32_t classWord;  // bits 0-23 type bytes, 24-26 class, 27-31 range bonus
    EquippedWeapon weapon;
    EquippedShield shield;
    EquippedArmor accessory;
    std::array<ActorBodyPart, 6> bodyParts;
    std::array<std::array<ActionGridEntry, 4>, 6> actionGrid;  // row r, column c at 2,240 + 16r + 4c
    std::array<uint8_t, 32> affinityTables;  // packed two nibbles per byte, a 1 marker after each
    std::array<uint8_t, 2> crippledParts;
    uint8_t defaultPart;
    uint8_t baseAttackType;
    uint32_t immunity;      // enemy record byte 40
    uint32_t statuses;
    std::array<uint8_t, 8> statusTimers;  // six used
    uint16_t recovery;      // recovery countdown, also the action lock
    uint8_t flags;          // bit 0 results void / object actor, bit 1 revealed, bits 2-7 enemy byte 35
    uint8_t owner;          // the spawn slot; 128 for script and object actors (unbound)
    std::array<ActorItemPair, 3> items;  // items A and B with counts, item C with its drop chance
    std::array<uint8_t, 3> equipmentDropChances;  // weapon, shield, accessory (0..255 of 255)
    uint8_t unused2407;
};

inline constexpr size_t kActorStatsClearedBytes = 2404;

static_assert(sizeof(ActorBodyPart) == 220 && offsetof(ActorBodyPart, classValues) == 6 &&
              offsetof(ActorBodyPart, elementValues) == 14 && offsetof(ActorBodyPart, damageShare) == 36 &&
              offsetof(ActorBodyPart, armor) == 56);
static_assert(sizeof(ActorStats) == 2408);
static_assert(offsetof(ActorStats, hp) == 24 && offsetof(ActorStats, maximumHp) == 26 &&
              offsetof(ActorStats, mp) == 28 && offsetof(ActorStats, maximumMp) == 30 &&
              offsetof(ActorStats, risk) == 32 && offsetof(ActorStats, strength) == 34 &&
              offsetof(ActorStats, baseSpeeds) == 46 && offsetof(ActorStats, profiles) == 48 &&
              offsetof(ActorStats, classWord) == 52 && offsetof(ActorStats, weapon) == 56 &&
              offsetof(ActorStats, bodyParts) == 920 && offsetof(ActorStats, actionGrid) == 2240 &&
              offsetof(ActorStats, affinityTables) == 2336 && offsetof(ActorStats, immunity) == 2372 &&
              offsetof(ActorStats, statuses) == 2376 && offsetof(ActorStats, statusTimers) == 2380 &&
              offsetof(ActorStats, recovery) == 2388 && offsetof(ActorStats, flags) == 2390 &&
              offsetof(ActorStats, owner) == 2391 && offsetof(ActorStats, items) == 2392 &&
              offsetof(ActorStats, equipmentDropChances) == kActorStatsClearedBytes);
static_assert(sizeof(ActorStats::bodyParts) == 1320);
static_assert(offsetof(Actor, state) == 12 && offsetof(Actor, scriptId) == 16 && offsetof(Actor, kind) == 20);
// Five pointers, the command target and the aim block make the header larger than the
// console's 104 bytes; only the command word's place at byte 12 is fixed.
static_assert(sizeof(Actor) == 128);

// One limb entry of a pose: rotation angles (8192 per turn) or a scale triple (64 =
// 1.0), and the stream cursor of the entry's key stream (the end frame in velocities).
struct PoseEntry {
    int16_t x;
    int16_t y;
    int16_t z;
    uint16_t cursor;
};

// A pose: the target pose a sequence is bound into and stepped, or the current pose
// that is drawn and blended toward it.
struct ActorPose {
    std::array<PoseEntry, 41> jointRotations;
    PoseEntry rootTranslation;
    std::array<PoseEntry, 41> jointScales;
    PoseEntry modelScale;
    std::array<PoseEntry, 42> rotationVelocities;
    PoseEntry rootVelocity;
    std::array<PoseEntry, 41> scaleVelocities;
    PoseEntry modelScaleVelocity;
    int16_t elapsedFrame;
    int16_t nextEventFrame;
    const uint8_t* eventCursor;
    uint8_t animationId;
    uint8_t waitCounter;
    uint8_t flags;  // bit 0 held at the end, bit 1 passed the end this update
};
static_assert(sizeof(ActorPose) == 1376 && offsetof(ActorPose, eventCursor) == 1360);

// A joint's world matrix: 3×3 rotation (4096 = 1.0) and a translation.
struct JointMatrix {
    std::array<int16_t, 9> m;
    int16_t pad;
    std::array<int32_t, 3> t;
};
static_assert(sizeof(JointMatrix) == 32);

// The model and motion instance of an actor (model ids 0..16).
struct ActorModel {
    // Model header copied from the model file.
    uint8_t jointCount;
    uint8_t headerByte1;
    std::array<uint16_t, 3> polygonCounts;  // triangles, quadrilaterals, mixed
    uint8_t display;   // bit 0 hidden, bit 1 drawable, bit 2 active, bit 4 circling flyer
    uint8_t state;     // bits 0-3 state number, bit 5 waiting for the parent, bit 6 scripted move, bit 7
    uint8_t motion;    // bits 0-2 motion state (3 down), 3-4 path mode, 5 carried, 6 crouched/airborne, 7 weapon drawn
    uint8_t posture;   // low nibble posture / climb state, bits 4-6 posture / vault kind
    uint8_t platform;  // low nibble platform + 2 while riding, high nibble the previous one / layer
    std::array<uint8_t, 2> byte13;
    uint8_t actorId;
    uint8_t byteAfterId;  // the countdown byte; cleared with the motion state
    uint8_t byte17;
    uint8_t parentId;     // 255 none
    uint8_t parentJoint;
    int16_t headPitch;
    int16_t headYaw;
    uint16_t turnFrames;
    uint16_t moveFrames;
    int16_t x;
    int16_t y;  // grows downward; feet at y
    int16_t z;
    std::array<int16_t, 3> positionAfter;
    int16_t pitch;
    int16_t facing;
    int16_t roll;
    int16_t afterRoll;
    std::array<int16_t, 3> scale;           // 4096 = 1.0
    std::array<int16_t, 3> moveRemainder;   // x, y, z over the move frames
    std::array<int16_t, 3> rotationRemainder;
    std::array<int16_t, 3> scaleRemainder;
    std::array<uint8_t, 4> fixedLight;      // B, G, R, 0
    uint32_t tilePosition;  // byte 0 tile x, 1 level (7 lying at a height), 2 tile z, 3 facing / 16
    uint32_t previousTilePosition;  // tile x, layer, z; the previous facing is beside it
    int16_t previousFacing;
    uint8_t highlightBits;   // bit 7-n = highlight n
    uint8_t highlightState;
    uint8_t paletteByte;     // bit 0 highlight mode
    uint8_t paletteVariant;
    uint8_t loaded;
    uint8_t textureSlot;
    uint32_t savedPlacement;  // bytes x, layer, z, facing
    const uint8_t* modelData;  // 64-byte header, then the joint entries
    uint32_t modelDataSize;
    uint32_t unused108;
    std::array<JointMatrix, kMaxActorJoints> jointMatrices;
    uint8_t flagsA;  // bits 0-1 forced motion, bit 2, bit 3 alternate stance, bits 4-5 attached count
    uint8_t flagsB;  // bit 0 fixed light, bit 1, bit 7 stop requested
    uint8_t flagsC;  // bit 0 restarted, 2 effect hold, 4 pose change, 5 spin, 6, 7 unwind due
    uint8_t flagsD;  // bit 0 animation locked, bit 1 step toggle, bits 4-7 floor level
    uint8_t flagsE;  // bit 3 event 61/62 toggle, bit 4 pose root forced
    uint8_t weaponType;
    uint8_t sequenceStep;
    uint8_t idleCounter;
    uint8_t ownBankCount;
    uint8_t secondBankCount;
    uint8_t weaponBankCount;
    uint8_t animationId;
    uint8_t runThreshold;
    uint8_t runSpeed;
    uint16_t sequenceLength;
    uint8_t resetByte;  // set to 4 by the reset
    uint8_t blendStep;
    uint16_t scaleFrames;
    uint8_t blendLength;
    uint8_t unused1475;
    const uint8_t* baseBank;
    const uint8_t* ownBank;
    const uint8_t* secondBank;
    std::array<const uint8_t*, 3> sharedBanks;
    const uint8_t* weaponBank;
    uint16_t radius;        // collision radius; up to 128 counts as small
    uint16_t height;
    int16_t headHeight;     // above the feet
    std::array<int16_t, 2> baseOffset;  // x, z: root motion reference
    int16_t scaledHeight;
    uint8_t nextAnimationId;
    uint8_t nextAnimationBlend;
    uint8_t nextAnimationDelay;
    uint8_t boundHeaderIndex;  // 255 none
    uint8_t byteAfterBound;    // 13 by default
    uint8_t unused1547;
    uint16_t modelKind;
    std::array<uint8_t, 3> lightOffset;  // B, G, R; added × 4 to the light colour
    uint8_t unused1553;
    std::array<int32_t, 2> linkWords;
    int16_t screenX;
    int16_t screenY;
    int32_t screenDepth;
    uint32_t unused1572;
    ActorPose currentPose;
    ActorPose targetPose;
    uint8_t soundMode;   // 0 off, 1 positional, 2 fixed
    uint8_t panOverride;
    uint8_t volumeOverride;
    uint8_t soundByte;
    std::array<uint8_t, 4> soundParameter;
    int16_t placementY;  // written when the actor is put on a platform
    uint8_t placementByte;
    uint8_t unused4343;
    int32_t placementWord;
    std::array<int16_t, 3> lookTarget;
    int16_t lookSpeed;
    int8_t lookTargetId;  // actor id, -1 the point, -2 none, -3 body-relative, -4 absolute
    uint8_t linkedId;     // display changes propagate; below 2 ends the chain
    std::array<uint8_t, 2> afterLinked;
    uint8_t spinAngle;
    uint8_t spinSpeed;
    uint16_t unused4362;
    std::array<uint32_t, 2> eventWords;  // animation events 30 and 31
    std::array<uint8_t, 2> textureChannelState;
    std::array<uint8_t, 2> textureChannelSequence;
    int16_t modelScale;   // 4096 = 1.0
    std::array<uint8_t, 3> sharedBankTexture;  // 255 = none
    uint8_t unused4381;
    // Movement command.
    uint8_t commandKind;  // 0 plain, 1 with a facing, 6 turn in place
    std::array<uint8_t, 3> commandBytes;
    uint16_t commandTarget;
    uint16_t commandFacing;
    int32_t commandSpeed;
    std::array<uint8_t, 12> commandSpare;  // the command is cleared as 24 bytes
    // Root motion.
    uint8_t rootSteps;
    uint8_t rootCount;
    int16_t rootYaw;
    int16_t rootTargetYaw;
    std::array<int16_t, 2> rootBase;
    std::array<int16_t, 2> rootPending;
    uint16_t unused4420;
    uint32_t carriedPosition;
    uint32_t unused4428;
    const uint8_t* boundBank;
    std::array<JointMatrix, 2> trailMatrices;  // animation events 56 and 57
    std::array<uint8_t, 2> trailJoints;
    // Locomotion and movement over terrain.
    uint16_t defaultTurnSpeed;
    uint16_t defaultMoveSpeed;
    uint8_t stepMode;
    uint8_t speedMultiplier;  // quarters: 4 = normal
    uint16_t stepHeading;
    int32_t stepSpeed;
    uint32_t moveTargetTile;
    std::array<int16_t, 3> moveTarget;  // x, y, z
    int16_t moveTargetFacing;
    int16_t destinationMode;  // 0 none, 1 bounded, 2 ballistic
    std::array<int16_t, 2> destinationXz;
    int16_t ballisticFrames;
    std::array<int16_t, 3> lastPlatformPosition;
    std::array<int8_t, 2> platformDelta;  // dx, dz per frame
    uint8_t platformContact;
    std::array<uint8_t, 2> runMeters;
    uint8_t ledgeRetries;
    uint16_t glideSpeed;
    uint8_t supportByte;    // low nibble support layer, high nibble placement layer
    uint8_t supportGimmick; // high nibble
    uint8_t routeByte;      // low 2 bits route phase
    uint8_t jumpCountdown;
    std::array<int16_t, 3> rootMotion;
    int16_t jumpFrames;
    int16_t momentumDistance;
    int16_t transitionFrames;
    // Movement commands.
    int16_t turnDelta;
    uint16_t turnSteps;
    std::array<int32_t, 2> turnAccumulators;
    std::array<int16_t, 3> stepVelocity;  // dx, dy, dz per step
    uint16_t moveSteps;
    uint16_t currentTurnSpeed;
    uint16_t currentMoveSpeed;
    uint8_t walkThreshold;
    uint8_t moveCountdown;
    // Motion requests.
    uint8_t pendingMoveKind;    // low nibble 1 tile move; bits 4-6 alternative targets
    uint8_t motionProfileBits;  // 1 = plain move
    uint64_t pendingMove;       // packed target, a 16-bit value, a speed or step count
    std::array<int16_t, 4> stepVector;
    std::array<uint16_t, 2> stepCounts;
    uint32_t groundedTile;      // last grounded transform: packed position, x, z, facing
    std::array<int16_t, 3> groundedXzFacing;
    uint16_t unusedAfterGrounded;
    uint32_t restingTile;       // saved resting packed position
    // Animation bank slots beyond the ones above.
    uint8_t baseBankNumber;
    uint8_t extraBankNumber;
    uint8_t extraBankByte;
    uint8_t alternateBankByte;
    const uint8_t* extraBank;      // a 30,720-byte buffer for the player
    const uint8_t* alternateBank;  // the type-4/5 bank
    std::array<uint8_t, 3> sharedBankRows;  // 255 = none
    // Movement over terrain.
    uint8_t reachFlags;    // bit 3 high reach
    uint16_t contactRadius;
    uint16_t contactHeight;
    uint8_t terrainFlags;  // bits 1-2 terrain ignored, 3 actors ignored, 4 wall contact, 5-6 corner slides
    uint8_t slideDirection;
    uint16_t edgeDirection;
    uint32_t wallHeightSelector;
    uint16_t ledgeFacing;
    int16_t climbLimit;
    std::array<uint8_t, 232> parameters;  // the model file's parameter block
    // Model loading and the model's texture (the model loader fills these).
    uint8_t modelId;           // 127 = no model
    uint8_t textureBandExtra;  // bands after textureSlot the texture occupies (n - 1)
    uint8_t textureFlags;      // bit 0 owns its bands, bit 1 shares a model's texture, bit 4 second polygon layout, bit 7 8-bit
    uint8_t holder;            // the actor carrying this one, 255 none
    uint16_t paletteWordCount; // colours of the working palette: 160 for an 8-bit texture, else 16
    std::array<uint16_t, 2> cluts;  // the CLUT identifiers of the actor's two palette rows
    std::array<uint16_t, 160> workingPalette;
    std::array<std::array<uint16_t, 160>, 2> savedPalettes;
    uint8_t carriedActor;      // the actor this one holds, 255 none
    uint8_t carryState;
    // Bytes of each bank the pointers above reach: base, own, second (extra), weapon-type
    // (type-4/5) and the three shared-bank entries.
    uint32_t baseBankBytes;
    uint32_t ownBankBytes;
    uint32_t secondBankBytes;
    uint32_t weaponBankBytes;
    std::array<uint32_t, 3> sharedBankBytes;
    uint32_t boundBankBytes;  // bytes of the bank boundBank points into
    // Airborne motion.
    int32_t verticalSpeed;        // units a frame, + downward (4.12 for light models)
    int32_t verticalAccumulator;  // light models' 4.12 remainder
    int16_t lowestGround;         // lowest ground seen along a step vector
    uint16_t glideHeading;        // the last run heading, kept while gliding
    uint8_t ignoreActors;         // non-zero: other actors never block its probes
    uint8_t lightModel;           // light models fall slower (gravity step 1)
    uint8_t landingPending;       // set by a slow ballistic move
    uint8_t climbClass;           // the rise class of the last walk step
    uint16_t walkTurnTarget;      // the heading the walk turn runs to
    // Palette effects: the shade pulse's step (0 off), its level (0..128) and direction.
    uint8_t colourPulse;
    uint8_t pulseLevel;
    uint8_t pulseFalling;
    uint8_t unusedAfterPulse;
    std::array<uint8_t, 544> spare;  // room for fields the motion code adds
};
static_assert(sizeof(ActorModel) == 6488 && offsetof(ActorModel, display) == 8 &&
              offsetof(ActorModel, currentPose) % 8 == 0);

// The second model of a twin-model block: an ActorModel without the last 48 bytes
// on the console. The block gives it a whole ActorModel, so that clearing it whole
// stays inside the block.
inline constexpr size_t kTwinSecondModelBytes = sizeof(ActorModel);

// A weapon or shield model instance (equipment slots 0..19: owner × 2 weapon, + 1 shield).
struct EquipmentModel {
    std::array<uint16_t, 3> polygonCounts;
    uint8_t modelId;
    uint8_t textureStrip;
    const uint8_t* geometry;
    uint8_t flags;        // bit 4 shown, bit 5 double-width strip, bit 6 special, bit 7 8-bit palette, low nibble owner
    uint8_t flags2;       // high nibble material index
    uint16_t paletteWordCount;  // 96 or 48
    uint8_t jointId;      // 240 weapon hand, 241 shield arm
    uint8_t jointIndex;
    std::array<uint8_t, 3> shade;
    uint8_t loaded;
    uint16_t geometryLength;  // bytes of geometry (at most 2,048)
    uint32_t value;       // SetWeaponModelFlag's value word
    std::array<uint8_t, 64> basePalette;
    std::array<std::array<uint8_t, 128>, 7> materialPalettes;
    std::array<uint8_t, 192> workingPalette;  // 16 or 32 base colours, then 32 or 64 material colours
    std::array<std::array<uint8_t, 8>, 43> extraWords;  // one per limb (at most 42)
};
static_assert(sizeof(EquipmentModel) == 1528 && offsetof(EquipmentModel, basePalette) == 32);

// The model record of an object actor (block kind 0): the position header it shares
// with ActorModel and the room-object model.
struct ObjectModel {
    uint8_t jointCount;
    uint8_t headerByte1;
    std::array<uint16_t, 3> polygonCounts;
    uint8_t display;
    uint8_t state;
    uint8_t motion;
    uint8_t modelKind;  // 2 and 4 take an AI object slot
    int16_t x;
    int16_t y;
    int16_t z;
    int16_t facing;
    uint32_t tilePosition;
    const uint8_t* modelData;
    std::array<uint8_t, 352> body;
};
static_assert(sizeof(ObjectModel) == 384);

// One entry of the model load queue.
struct ModelLoadRequest {
    uint8_t kind;    // 0 free; 1/2 actor model disc/memory; 3/4 equipment; 6 room object; 7/8/9 banks
    int8_t actor;    // actor id, equipment slot or shared bank number
    int16_t model;   // model id (127 none), equipment model id, bank number or file id
    uint32_t unused4;
    void* record;    // target record when the actor has none yet
    uintptr_t data;  // file image in memory, or a small id naming a loaded model or slot to share
    uint32_t position;  // packed tile position
    uint8_t type;    // parent id (255 none), owning actor, or bank type
    int8_t link;     // parent bone (-4 carried), joint id 240/241, or VRAM page
    uint8_t extra;   // placement mode, material index or table row
    uint8_t variant; // palette variant
};
static_assert(sizeof(ModelLoadRequest) == 32 && offsetof(ModelLoadRequest, record) == 8 &&
              offsetof(ModelLoadRequest, position) == 24);

// Actor block sizes: the records back to back.
inline constexpr size_t kObjectActorBlockBytes = sizeof(Actor) + sizeof(ActorStats) + sizeof(ObjectModel);
inline constexpr size_t kFullActorBlockBytes =
    sizeof(Actor) + sizeof(ActorStats) + sizeof(ActorModel) + 2 * sizeof(EquipmentModel);
inline constexpr size_t kTwinActorBlockBytes =
    sizeof(Actor) + sizeof(ActorStats) + sizeof(ActorModel) + kTwinSecondModelBytes;

// A body part of an enemy record.
struct EnemyBodyPart {
    int16_t hp;
    uint8_t jointKey;
    uint8_t jointAttribute;
    std::array<int16_t, 11> values;  // four class values, seven element values
    std::array<uint8_t, 6> unused26;
    std::array<uint8_t, 52> armor;   // armour part record
    std::array<uint16_t, 4> actions; // the part's row of the action grid, by column (0 = none)
};

// An enemy definition of the zone's enemy table (file data: every index it holds is
// checked before use).
struct EnemyRecord {
    uint16_t recordId;
    uint8_t modelId;      // 127 = no model
    uint8_t levelRange;   // bits 0-4 range bonus, 5-7 class
    std::array<uint8_t, 24> identity;
    int16_t hp;
    uint16_t mp;
    std::array<uint8_t, 3> statValues;
    uint8_t flags;        // bits 2-7 into the stats flag byte
    uint8_t paletteAndProfileA;
    uint8_t speedA;
    uint8_t profileB;
    uint8_t speedB;
    uint32_t immunity;
    uint32_t aiParameter;
    std::array<uint8_t, 3> typeBytes;
    uint8_t unused51;
    std::array<uint8_t, 268> weapon;     // byte 3 model id, byte 4 class, byte 240 palette variant
    std::array<uint8_t, 196> shield;     // byte 3 model id, byte 192 palette variant
    std::array<uint8_t, 52> accessory;
    std::array<EnemyBodyPart, 6> bodyParts;
    uint32_t modelFileIndex;  // index of the zone's enemy model file
};
static_assert(sizeof(EnemyBodyPart) == 92 && offsetof(EnemyBodyPart, actions) == 84);
static_assert(sizeof(EnemyRecord) == 1124 && offsetof(EnemyRecord, identity) == 4 && offsetof(EnemyRecord, hp) == 28 &&
              offsetof(EnemyRecord, immunity) == 40 && offsetof(EnemyRecord, aiParameter) == 44 &&
              offsetof(EnemyRecord, typeBytes) == 48 && offsetof(EnemyRecord, weapon) == 52 &&
              offsetof(EnemyRecord, shield) == 320 && offsetof(EnemyRecord, accessory) == 516 &&
              offsetof(EnemyRecord, bodyParts) == 568 && offsetof(EnemyRecord, modelFileIndex) == 1120);

// Loot left by a defeat (or made by a script), queued for the player.
struct LootRecord {
    LootRecord* next;
    uint32_t source;  // presence bits while building; then the source actor id (255: made by a script)
    uint32_t unused12;
    WeaponEntry weapon;
    BladeEntry blade;
    GripEntry grip;
    std::array<GemEntry, 3> weaponGems;
    ShieldEntry shield;
    std::array<GemEntry, 3> shieldGems;
    std::array<ArmorEntry, 2> armor;  // the first free one takes a won armour piece
    ArmorEntry accessory;
    struct Item {
        uint16_t id;
        uint8_t state;  // 3 when filled
        uint8_t count;
    };
    std::array<Item, 3> items;
    // The state byte of each piece: 3 when filled (see kLootBlade...).
    std::array<uint8_t, 12> pieceStates;
    std::array<uint8_t, 92> spare;
};
inline constexpr int kLootBlade = 0, kLootGrip = 1, kLootWeaponGems = 2, kLootShield = 5, kLootShieldGems = 6,
                     kLootArmor = 9, kLootAccessory = 11;
inline constexpr uint8_t kLootFilled = 3;
static_assert(sizeof(LootRecord) == 560);

// A movable room object (crate or block). It carries the position fields of
// ActorModel (display byte, x, y, z, facing, packed tile position) under the same
// names, so position and display queries fall back to it for ids 0..15.
struct Gimmick {
    uint8_t present;
    uint8_t display;    // bit 0 hidden, bit 1
    uint8_t variant;
    uint8_t delay;      // frames before its motion runs
    uint32_t flags;     // low 3 bits kind; kind 1: countdown in bits 8-15, value in 16-23
    int8_t carrier;     // actor id, -1 none
    int8_t restsOn;     // gimmick index, -1 none
    uint8_t stackSlot;
    uint8_t stackKind;  // low 3 bits
    int16_t x;
    int16_t y;
    int16_t z;
    int16_t facing;
    uint32_t tilePosition;
    uint16_t motionState;  // 0 rest, 1..246 frames of a move, 247.. settle, fall, stack, push, ease
    uint16_t rotationCounter;
    std::array<int16_t, 3> rotation;
    std::array<int16_t, 3> rotationRemainder;
    std::array<int16_t, 3> moveRemainder;
    uint8_t pushDirection;  // 0..3
    uint8_t tileX;          // 255 when not on a tile
    uint8_t tileZ;
    uint8_t landing;
    uint8_t state;
    uint8_t timer;
    uint8_t cue;
    uint8_t unused55;
    int16_t fallVelocity;
    std::array<int16_t, 3> scale;  // 64 = 1.0 (0 counts as 1.0)
    // The model: geometry in the actor model format (limb table, vertices, polygon runs
    // in the first packet layout), its limb count and the counts of its three polygon
    // runs, and the 16-colour CLUT it takes from the crates' palette.
    const uint8_t* model;
    uint32_t modelBytes;
    uint8_t modelLimbs;
    uint8_t paletteIndex;
    std::array<uint16_t, 3> polygonCounts;
    // Its world matrix as last drawn (joint queries read it as joint 0).
    JointMatrix matrix;
};

using ActorTable = std::array<Actor*, kActorSlotCount>;
using ActorModelTable = std::array<ActorModel*, kActorModelCount>;
using GimmickTable = std::array<Gimmick*, kGimmickCount>;
// Equipment slots: owner × 2 the weapon, owner × 2 + 1 the shield.
using EquipmentModelTable = std::array<EquipmentModel*, kEquipmentModelCount>;
static_assert(sizeof(ActorTable) / sizeof(Actor*) == 16 && sizeof(ActorModelTable) / sizeof(ActorModel*) == 17);

extern ActorTable g_ActorTable;
extern ActorModelTable g_ActorModelTable;
extern EquipmentModelTable g_EquipmentModelTable;
extern GimmickTable g_GimmickTable;
extern Actor* g_PlayerActor;
extern uint32_t g_LastActorStateFlags;

// Clears every actor table and the player pointer (the records live in the game heap).
void ResetActorRecordsState();

}  // namespace OV::Game
