/*
 * Creates actors in the slots of the actor table from enemy records, model ids, script calls or
 * object requests, and places them on tiles. A spawn allocates one zeroed block, queues model
 * loads that write into it, fills the stats and binds the AI. Where stats or poses need the loaded
 * model, the queue is drained first, while script spawns return with the load still queued. Enemy
 * spawns share one cached zone model file that queued loads read directly, so it has to outlive
 * them. The spawn functions refuse a slot that is already taken.
 */
#include "game/field/ActorSpawn.h"

#include "core/Log.h"
#include "core/console/ConsoleStubs.h"
// Kept pair with ai: a spawned actor gets its AI state at once (a real AI call: it plans the
// actors' actions, and its answer picks the spawn pose, so it cannot move to the callers).
#include "game/ai/AiCreation.h"  // calls BindActorAi
#include "game/base/ActionRecords.h"
#include "game/base/EquipAssembly.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/ResumedEnemy.h"
#include "game/base/RoomScene.h"
#include "game/base/SaveBlock.h"
#include "game/base/ViewContext.h"
// Kept pair with combat: a spawned actor takes its markers, equipment and statuses.
#include "game/combat/BattlePopups.h"  // calls SetActorMarkerFlags
#include "game/combat/EquipParts.h"  // calls BuildPlayerEquippedBlocks, GetPlayerEquipmentModels
#include "game/combat/StatusEffects.h"  // calls ApplyStatusEffects
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/Locomotion.h"
#include "game/field/Mechanisms.h"
#include "game/field/ModelLoader.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/Terrain.h"
#include "game/field/TimImage.h"
#include "game/base/FrameWait.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

// WeaponClassFromValue compares against the first nine entries only and expects them in ascending
// order.
std::array<uint16_t, 10> g_WeaponClassThresholds{};
// The data pointer owns a block from the top of the game heap, and index -1 means that no file is
// held.
EnemyModelFileCache g_EnemyModelFile{nullptr, 0, -1};
// RebuildPlayerActor fills the player from this record before laying the real equipment and saved
// stats over it.
EnemyRecord g_DefaultPlayerRecord{};
std::array<uint8_t, 24> g_DefaultObjectIdentity{};

namespace {

constexpr int32_t kErrorNoActorSlot = 134;
constexpr uint32_t kDisplaySpawnHidden = 70, kDisplaySpawnDrawn = 6214, kDisplaySpawnShown = 6215;
constexpr int32_t kEquipmentModelIds = 128;  // the equipment sector table's entries
// As signed bytes these are -16 and -15. The request's link field is signed too, so the plain 240
// and 241 passed elsewhere in this code end up as the same values.
constexpr int8_t kJointWeaponHand = static_cast<int8_t>(240), kJointShieldArm = static_cast<int8_t>(241);
constexpr uint32_t kSpeedScale = 58986;

// Copying the bytes allows any alignment, which matters because placements and file headers are
// read at arbitrary byte offsets.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t ReadU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// A value varied by up to ±10 when randomising, then kept to 0..999.
int32_t Vary(int32_t value, int32_t randomise) {
    if (randomise) value += BellCurveRandom(21) - 10;
    // The clamp also applies without randomising. A value of 5 varied by -10 ends at 0, and 995
    // varied by +10 ends at 999.
    return std::clamp(value, 0, 999);
}

// The scale is slightly more than nine tenths of 65536, so a raw 10 gives 9 and is not truncated
// to 8. The largest raw value, 255, gives 229 and still fits the byte.
uint8_t ProfileSpeed(uint8_t raw) { return static_cast<uint8_t>(raw * kSpeedScale / 65536); }

void LinkIfChained(Actor* actor) {
    // The kind must be set before this call: an actor with none of its low three kind bits set
    // stays out of the chain.
    if (actor->kind & 7) LinkActorIntoChain(actor);
}

void SetSpeedLimitsFromProfiles(int32_t slot, const ActorStats& stats) {
    // Limits carry 12 fractional bits, so a profile speed of 9 becomes 36864.
    SetObjectSpeedLimits(slot, stats.profiles[0].speed * 4096, stats.profiles[1].speed * 4096);
}

// Slots 0 and 1 have fixed kinds whatever the options say. For the others bit 1 wins over bit 0,
// so options 3 gives a peaceful actor, and neither bit gives a companion.
int32_t ChooseKind(int32_t slot, int32_t options) {
    if (slot == 1) return kActorKindCompanion;
    if (slot == 0) return kActorKindPlayer;
    if (options & 2) return kActorKindPeaceful;
    if (options & 1) return kActorKindHostile;
    return kActorKindCompanion;
}

// The enemy model file of a zone: kept while the enemies of one file spawn.
// Returns the cached data or null when the index or the file is refused.
const uint8_t* LoadEnemyModelFile(uint32_t index) {
    if (g_EnemyModelFile.data != nullptr && g_EnemyModelFile.index == static_cast<int32_t>(index))
        return g_EnemyModelFile.data;
    // The old file goes before the new one is allocated, so two never share the heap. After a
    // refusal below, the cache is therefore empty and does not hold the previous file.
    FreeZoneActorModelBuffer();
    if (g_ZoneTables.actorEntries == nullptr || index >= g_ZoneTables.actorCount) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "enemy model file {} is not in the zone's {} files: no model",
                        index, g_ZoneTables.actorCount);
        return nullptr;
    }
    const uint8_t* entry = g_ZoneTables.actorEntries[index].bytes.data();
    // A zone entry starts with the file's sector, followed by its length in bytes.
    const uint32_t sector = ReadU32(entry), bytes = ReadU32(entry + 4);
    // The header words read during a spawn reach up to the one at byte 44, which ends at 48, so a
    // shorter file could not even hold its header.
    if (bytes < 48) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "enemy model file {} of {} bytes is too short: no model",
                        index, bytes);
        return nullptr;
    }
    auto* buffer = static_cast<uint8_t*>(GameHeapAllocTop(bytes));
    if (buffer == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "no heap block for enemy model file {} ({} bytes): no model",
                        index, bytes);
        return nullptr;
    }
    FileLoadSlot* slot = ClaimFileLoadSlot({sector, bytes});
    QueueFileLoadFirst(slot, buffer);
    // A failed read ends the game (FileLoad), so this wait always ends.
    while (slot->state != kFileLoadDone) WaitFrame(0);
    ReleaseFileLoadSlot(slot);
    // The cache is filled in only after the read is done, so a hit above returns a complete file.
    g_EnemyModelFile = {buffer, bytes, static_cast<int32_t>(index)};
    return buffer;
}

// An offset of the enemy model file when it names data inside the file, else 0.
uint32_t FileOffset(uint32_t at) {
    const uint32_t offset = ReadU32(g_EnemyModelFile.data + at);
    // Offsets below 48 would point into the header itself, which leaves 0 free to mean that the
    // data is absent.
    return offset >= 48 && offset < g_EnemyModelFile.size ? offset : 0;
}

ModelLoadRequest Request(uint8_t kind, int32_t actor, int32_t model) {
    // Fields not set here stay zero, including the data pointer and the record. Type 255 is the
    // default that stands for no parent actor in CreateModelActor; other callers replace it.
    ModelLoadRequest r{};
    r.kind = kind;
    r.actor = static_cast<int8_t>(actor);
    r.model = static_cast<int16_t>(model);
    r.type = 255;
    return r;
}

// The byte count stays 0 for loads that name a model by id; loads that point into the enemy file
// pass the bytes left from their offset.
int32_t Queue(const ModelLoadRequest& r, uint32_t dataBytes = 0) { return QueueModelLoad(r, dataBytes); }

// The bytes of the cached enemy model file from an offset on.
uint32_t FileBytesFrom(uint32_t offset) { return offset < g_EnemyModelFile.size ? g_EnemyModelFile.size - offset : 0; }

// Overwrites current values only, so the maxima stay those that BuildEnemyStats has just set. It
// has to run after that function, which would otherwise replace the resumed values.
void ApplyResumedEnemy(Actor* actor, const ResumedEnemy& r) {
    ActorStats& s = *actor->stats;
    s.hp = r.hp;
    s.mp = r.mp;
    ActorStatPair* pairs[3] = {&s.strength, &s.intelligence, &s.agility};
    for (int i = 0; i < 3; ++i) pairs[i]->current = r.stats[i];
    for (int i = 0; i < 6; ++i) s.bodyParts[i].hp = r.partHp[i];
    ApplyStatusEffects(r.statuses, s);
}

}  // namespace

// A value equal to a threshold belongs to that threshold's class: if the first two were 10 and 20,
// then 10 gives class 1 and 11 gives class 2. Zero, which CreateModelActor passes for model 255,
// gives class 10.
int32_t WeaponClassFromValue(uint32_t value) {
    if (value == 0) return 10;
    for (int32_t i = 0; i < 9; ++i)
        if (value <= g_WeaponClassThresholds[i]) return i + 1;
    return 10;  // past the ninth threshold, past the tenth too: classes stop at 10
}

void FreeZoneActorModelBuffer() {
    // Queued loads may still point into this block, so the model queue has to be drained before
    // the file is freed. SpawnEnemyActor waits for it on each call that loads a file.
    if (g_EnemyModelFile.data != nullptr) GameHeapFreeTop(g_EnemyModelFile.data);
    g_EnemyModelFile = {nullptr, 0, -1};
}

// Lays the actor, its stats and its model out one after another in a single heap block, so the
// inner pointers live exactly as long as the block. The caller must have checked that the slot is
// in range and empty, because the table entry is overwritten without a test.
Actor* AllocateActorBlock(int32_t slot, int32_t blockKind) {
    const size_t bytes = blockKind == 0   ? kObjectActorBlockBytes
                         : blockKind == 2 ? kTwinActorBlockBytes
                                          : kFullActorBlockBytes;
    auto* block = static_cast<uint8_t*>(GameHeapAllocBottom(static_cast<uint32_t>(bytes)));
    if (block == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "no heap block of {} bytes for actor {}: not spawned", bytes,
                        slot);
        return nullptr;
    }
    // Later code relies on the zeroes: object blocks keep null weapon and shield pointers, and the
    // default stats set only some of the fields.
    std::memset(block, 0, bytes);
    auto* actor = reinterpret_cast<Actor*>(block);
    uint8_t* at = block + sizeof(Actor);
    actor->id = slot;
    actor->blockKind = blockKind;
    actor->stats = reinterpret_cast<ActorStats*>(at);
    at += sizeof(ActorStats);
    actor->model = at;
    if (blockKind == 1) {
        at += sizeof(ActorModel);
        actor->weapon = at;
        // The shield record directly follows the weapon record, so the offsets here must match the
        // block size chosen above.
        actor->shield = reinterpret_cast<EquipmentModel*>(at + sizeof(EquipmentModel));
    } else if (blockKind == 2) {
        // In a twin block the weapon pointer holds the second body model, not an equipment record,
        // and the shield pointer stays null.
        actor->weapon = at + sizeof(ActorModel);
    }
    // The slot counts as taken from here on, before any model has loaded, and GetActor can find
    // the actor while its stats are being filled.
    g_ActorTable[slot] = actor;
    return actor;
}

// Fills the stats from an enemy record. The body model must be loaded by then, since each body
// part looks up its joint through the slot.
void BuildEnemyStats(int32_t slot, ActorStats* stats, const EnemyRecord& enemy, int32_t randomise) {
    ActorStats& s = *stats;
    s.owner = static_cast<uint8_t>(slot);
    s.identity = enemy.identity;
    s.hp = s.maximumHp = static_cast<int16_t>(Vary(enemy.hp, randomise));
    s.risk = 0;
    // An enemy recorded without mp keeps exactly 0; the variation could otherwise give it some.
    s.mp = s.maximumMp = static_cast<int16_t>(enemy.mp == 0 ? 0 : Vary(enemy.mp, randomise));
    ActorStatPair* pairs[3] = {&s.strength, &s.intelligence, &s.agility};
    for (int i = 0; i < 3; ++i) {
        // One roll serves both halves of the pair, so the actor starts with current and maximum
        // equal.
        const int16_t v = static_cast<int16_t>(Vary(enemy.statValues[i], randomise));
        *pairs[i] = {v, v};
    }
    s.profiles[0] = {enemy.paletteAndProfileA, ProfileSpeed(enemy.speedA)};
    s.profiles[1] = {enemy.profileB, ProfileSpeed(enemy.speedB)};
    s.baseSpeeds = {s.profiles[0].speed, s.profiles[1].speed};
    // Bits 0-23 hold the three type bytes, bits 24-26 the top three bits of levelRange and bits
    // 27-31 its low five. A levelRange of 0x65 gives 3 and 5, and that 5 is the range bonus read
    // back below.
    s.classWord = enemy.typeBytes[0] | enemy.typeBytes[1] << 8 | enemy.typeBytes[2] << 16 |
                  static_cast<uint32_t>(enemy.levelRange >> 5) << 24 |
                  static_cast<uint32_t>(enemy.levelRange & 0x1F) << 27;
    // The low two flag bits belong to the actor and survive; the record supplies the other six.
    s.flags = static_cast<uint8_t>((s.flags & 3) | (enemy.flags & 0xFC));
    // The weapon has to be assembled first, because the attack word below is built from its
    // blade's range.
    AssembleEquippedWeapon(&s.weapon, enemy.weapon.data());
    AssembleEquippedShield(&s.shield, enemy.shield.data());
    AssembleEquippedAccessory(&s.accessory, enemy.accessory.data());
    // The packed attack word: each range byte plus the range bonus, with bit 24 set.
    const uint32_t range = s.weapon.blade.range, bonus = s.classWord >> 27;
    uint32_t attack = (range & 0xFE000000u) | (1u << 24);
    // Each byte is capped at 255 so that a sum cannot carry into its neighbour: with a bonus of 5,
    // a range byte of 6 becomes 11 and one of 252 becomes 255.
    for (int i = 0; i < 3; ++i) attack |= std::min<uint32_t>(((range >> (8 * i)) & 0xFF) + bonus, 255) << (8 * i);
    s.weapon.range = attack;
    for (int p = 0; p < 6; ++p) {
        const EnemyBodyPart& from = enemy.bodyParts[p];
        ActorBodyPart& part = s.bodyParts[p];
        part.hp = part.maximumHp = from.hp;
        // A part without a joint falls back to joint 0 and name 0, and its hp and armor are still
        // set.
        const int32_t joint = FindActorJoint(slot, p, 2);
        part.jointIndex = static_cast<uint8_t>(joint < 0 ? 0 : joint);
        part.nameIndex = static_cast<uint8_t>(joint < 0 ? 0 : GetActorJointAttribute(slot, joint, 0));
        // The record keeps both sets in one run: values 0-3 go to the classes and 4-10 to the
        // elements.
        for (int i = 0; i < 4; ++i) part.classValues[i] = from.values[i];
        for (int i = 0; i < 7; ++i) part.elementValues[i] = from.values[4 + i];
        AssembleEquippedArmor(&part.armor, from.armor.data());
        // The part's actions: its row of the action grid. An id past the action table is
        // refused (the planner would stop on it).
        for (int c = 0; c < 4; ++c) {
            uint16_t id = from.actions[c];
            if (id >= kActionCount) {
                Core::LogFormat(Core::LogLevel::Error, "actors",
                                "enemy record {} part {} action {} is past the action table: none", enemy.recordId, p,
                                id);
                // Action 0 takes the place of a refused id, and the rest of the enemy is built as
                // usual.
                id = 0;
            }
            s.actionGrid[p][c].actionId = id;
        }
    }
    // Called once equipment and body parts are in place. The affinities, immunity and statuses are
    // written after it, so they stand exactly as the record gives them.
    RecomputeActorStats(&s);
    // The affinity table of the record's first part block, two nibbles a byte, each
    // packed byte followed by a marker 1.
    const auto* raw = reinterpret_cast<const uint8_t*>(&enemy) + 584;
    for (int i = 0; i < 8; ++i) {
        // The even byte goes to the low nibble and the odd one to the high: 0x03 followed by 0x0A
        // packs to 0xA3. The source is found by raw byte offset, so a change to the layout of
        // EnemyRecord would silently shift it.
        s.affinityTables[2 * i] = static_cast<uint8_t>((raw[2 * i] & 0xF) | (raw[2 * i + 1] << 4));
        s.affinityTables[2 * i + 1] = 1;
    }
    s.immunity = enemy.immunity;
    // Of the immunity word only bit 31 is also set as a starting status; the other statuses begin
    // clear.
    s.statuses = enemy.immunity & 0x80000000u;
}

// Sets the actor's own fields and then its stats from a record. Enemy spawns call it with
// randomise 1, while the player's rebuild passes 0 to get the recorded values without variation.
void InitActorFromEnemyRecord(int32_t slot, const EnemyRecord& enemy, int32_t headerA, int32_t headerB,
                              int32_t options, int32_t randomise) {
    Actor* a = GetActor(slot);
    if (!a) return;
    a->id = slot;
    a->scriptId = enemy.modelId;
    a->recordId = enemy.recordId;
    // Byte 3 of an equipment entry is its model id. It is stored as recorded, even when
    // SpawnEnemyActor found it out of range and loaded no model.
    a->weaponModelId = enemy.weapon[3];
    a->shieldModelId = enemy.shield[3];
    a->stance = 0;
    a->kind = static_cast<uint16_t>(ChooseKind(slot, options));
    // Only hostile actors start with the weapon drawn. The stance set here later decides which
    // display flags SpawnEnemyActor applies.
    if (a->kind == kActorKindHostile) {
        a->stance = 1;
        SetActorWeaponDrawn(slot, 1, 0);
    }
    // Option bit 7 becomes the retain mark, and bits 2-4 are kept in place as the actor's flags.
    a->retain = static_cast<uint8_t>((options >> 7) & 1);
    a->flags = static_cast<uint8_t>(options & 0x1C);
    a->state = 0;
    a->headerByteA = static_cast<uint8_t>(headerA);
    a->headerByteB = static_cast<uint8_t>(headerB);
    if (a->stats) BuildEnemyStats(slot, a->stats, enemy, randomise);
}

// Builds an enemy from a placement and its record. A failed file load does not stop the spawn: the
// actor then gets stats and AI but no models.
Actor* SpawnEnemyActor(int32_t slot, const uint8_t* placement, const uint8_t* enemyBytes, int32_t options) {
    if (slot < 0 || slot >= kActorSlotCount || placement == nullptr || enemyBytes == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "enemy spawn into slot {} refused", slot);
        return nullptr;
    }
    // An occupied slot is refused quietly, unlike the bad arguments above, which are logged.
    if (g_ActorTable[slot] != nullptr) return nullptr;
    EnemyRecord enemy;
    // The record is copied into an aligned local, so the source bytes may lie at any address.
    std::memcpy(&enemy, enemyBytes, sizeof(enemy));
    const bool hasModel = enemy.modelId != kNoModelId;
    bool twin = hasModel && g_ActorPairTable[enemy.modelId] != 0;
    // The second model uses the slot four further on and the next model id, so slot 3 also loads
    // into slot 7. If either is out of range, the enemy keeps its first body and gets a normal
    // block.
    if (twin && (slot + 4 >= kActorSlotCount || enemy.modelId + 1 > 255)) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "enemy in slot {} has no slot or id for its second model",
                        slot);
        twin = false;
    }
    Actor* actor = AllocateActorBlock(slot, twin ? 2 : 1);
    if (!actor) return nullptr;
    uint8_t weaponModel = enemy.weapon[3], shieldModel = enemy.shield[3];
    if (weaponModel >= kEquipmentModelIds || shieldModel >= kEquipmentModelIds) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "enemy {}: equipment models {} and {} past {}: none drawn",
                        enemy.recordId, weaponModel, shieldModel, kEquipmentModelIds - 1);
        if (weaponModel >= kEquipmentModelIds) weaponModel = 0;
        if (shieldModel >= kEquipmentModelIds) shieldModel = 0;
    }
    const uint8_t weaponClass = enemy.weapon[4];
    // Without a drawable weapon, or with a class outside 1 to 10, the class is 10, the same
    // fallback as in WeaponClassFromValue.
    actor->weaponClass = weaponModel != 0 && weaponClass >= 1 && weaponClass <= 10 ? weaponClass : 10;

    // A resumed enemy is found by its placement number and stands where it was left, not at the
    // placement's own position.
    const ResumedEnemy* resumed = FindResumedEnemy(placement[1]);
    const uint32_t position = resumed ? resumed->position : ReadU32(placement + 12);

    const uint8_t* file = hasModel ? LoadEnemyModelFile(enemy.modelFileIndex) : nullptr;
    if (file != nullptr) {
        ModelLoadRequest body = Request(2, slot, enemy.modelId);
        body.record = actor->model;
        const uint32_t bodyOffset = FileOffset(8);
        body.data = reinterpret_cast<uintptr_t>(file + bodyOffset);
        body.position = position;
        body.extra = placement[37] & 1;
        body.variant = enemy.paletteAndProfileA;
        // With offset 0 the pointer set above would name the file header, so the body is queued
        // only when the offset is valid.
        if (bodyOffset != 0) Queue(body, FileBytesFrom(bodyOffset));
        // The second body is loaded by id into the record where a weapon would be, which is why a
        // twin skips the equipment below.
        if (twin) {
            ModelLoadRequest second = Request(1, slot + 4, enemy.modelId + 1);
            second.record = actor->weapon;
            second.position = position;
            Queue(second);
        } else {
            const struct {
                uint8_t model;
                int32_t equipmentSlot;
                uint32_t offsetAt;
                void* record;
                int8_t joint;
                uint8_t variant;
            } parts[2] = {{weaponModel, 2 * slot, 16, actor->weapon, kJointWeaponHand, enemy.weapon[240]},
                          {shieldModel, 2 * slot + 1, 24, actor->shield, kJointShieldArm, enemy.shield[192]}};
            for (const auto& part : parts) {
                const uint32_t offset = FileOffset(part.offsetAt);
                if (part.model == 0 || offset == 0 || part.equipmentSlot >= kEquipmentModelCount) continue;
                ModelLoadRequest r = Request(4, part.equipmentSlot, part.model);
                r.record = part.record;
                r.data = reinterpret_cast<uintptr_t>(file + offset);
                r.type = static_cast<uint8_t>(slot);
                r.link = part.joint;
                r.extra = part.variant & 7;
                Queue(r, FileBytesFrom(offset));
            }
        }
        // The animation set of the weapon class is loaded for slots 0 and 1 and for options that
        // ChooseKind reads as hostile. The next block loads bank 0 under no such condition on the
        // slot.
        if ((slot <= 1 || (options & 3) == 1) && ReadU32(file + 44) != 0 && FileOffset(40) != 0) {
            ModelLoadRequest r = Request(8, slot, actor->weaponClass);
            r.data = reinterpret_cast<uintptr_t>(file + FileOffset(40));
            r.type = 0;
            Queue(r, FileBytesFrom(FileOffset(40)));
        }
        if (ReadU32(file + 36) != 0 && FileOffset(32) != 0) {
            ModelLoadRequest r = Request(8, slot, 0);
            r.data = reinterpret_cast<uintptr_t>(file + FileOffset(32));
            r.type = 0;
            Queue(r, FileBytesFrom(FileOffset(32)));
        }
        // The loads write into the actor's block and read from the cached file, and the stats
        // below look up joints of the loaded body, so nothing further may run until the queue is
        // empty.
        WaitForModelQueue();
    }

    InitActorFromEnemyRecord(slot, enemy, placement[35], placement[38], options, 1);
    SetActorDisplayFlags(slot, actor->stance ? kDisplaySpawnDrawn : kDisplaySpawnHidden);
    SetSpeedLimitsFromProfiles(slot, *actor->stats);
    LinkIfChained(actor);
    actor->placementIndex = placement[1];
    // The item ids are 16-bit words at placement bytes 26, 28 and 30, with one further byte for
    // each at 32 to 34.
    for (int i = 0; i < 3; ++i) actor->stats->items[i] = {ReadU16(placement + 26 + 2 * i), placement[32 + i]};
    actor->aiGroup = ReadU32(placement + 16);
    actor->aiOverride = ReadU32(placement + 20);
    actor->aiParameter = enemy.aiParameter;
    int32_t resumeWord = -1;
    if (resumed) {
        // Must follow InitActorFromEnemyRecord, which sets hp and mp afresh, and come before the
        // AI is bound, so that the AI sees the resumed state.
        ApplyResumedEnemy(actor, *resumed);
        resumeWord = resumed->resumeWord;
    }
    const int32_t engaged = BindActorAi(actor, resumeWord);
    // An actor that the AI engages at once takes pose 0 in place of the one its placement asks
    // for.
    PlaySpawnPose(slot, engaged ? 0 : placement[38]);
    return actor;
}

int32_t QueueActorModelLoad(int32_t slot, int32_t modelId, uint32_t position, int32_t parent, int32_t joint) {
    ModelLoadRequest r = Request(1, slot, modelId);
    // Without an actor in the slot the load is still queued, with a null record.
    r.record = GetActor(slot) ? GetActor(slot)->model : nullptr;
    r.position = position;
    r.type = static_cast<uint8_t>(parent);
    r.link = static_cast<int8_t>(joint);
    r.extra = 2;
    return Queue(r);
}

int32_t QueueEquipmentModelLoad(int32_t slot, int32_t equipmentSlot, int32_t modelId, int32_t joint, int32_t variant) {
    // Equipment slots end before actor slots would need them to, so higher actors have none and
    // get -1 here.
    if (equipmentSlot < 0 || equipmentSlot >= kEquipmentModelCount) return -1;
    const Actor* a = GetActor(slot);
    ModelLoadRequest r = Request(3, equipmentSlot, modelId);
    // The lowest bit of the equipment slot tells shield from weapon, matching the 2 * slot + i
    // numbering used by the callers.
    r.record = a ? (equipmentSlot & 1 ? static_cast<void*>(a->shield) : a->weapon) : nullptr;
    r.type = static_cast<uint8_t>(slot);
    r.link = static_cast<int8_t>(joint);
    r.extra = static_cast<uint8_t>(variant & 7);
    return Queue(r);
}

// Model 255 leaves the current piece alone, and 0 removes it without a replacement. An id past the
// equipment table also removes the old piece and loads nothing.
void LoadActorEquipmentModels(int32_t slot, int32_t weaponModel, int32_t shieldModel) {
    const int32_t ids[2] = {weaponModel, shieldModel};
    for (int i = 0; i < 2; ++i) {
        const int32_t equipmentSlot = 2 * slot + i;
        // The slot number only grows, so once the weapon's slot is past the table the shield's is
        // too.
        if (equipmentSlot >= kEquipmentModelCount) return;
        if (ids[i] != 255) ReleaseEquipmentModel(equipmentSlot);
        if (ids[i] == 0 || ids[i] == 255 || ids[i] >= kEquipmentModelIds) continue;
        QueueEquipmentModelLoad(slot, equipmentSlot, ids[i], i == 0 ? 240 : 241, 0);
    }
}

void LoadActorEquipmentFromStats(int32_t slot) {
    const ActorStats* s = GetActorStats(slot);
    if (!s) return;
    // Only the model ids are passed on, so pieces loaded this way get variant 0.
    LoadActorEquipmentModels(slot, s->weapon.modelId, s->shield.modelId);
}

// Gives an actor without an enemy record fixed starting values. It relies on the zeroed block for
// fields it does not set, and does nothing if the slot has no actor or no stats.
void InitDefaultActorStats(int32_t slot, int32_t modelId, int32_t headerA, int32_t headerB, int32_t options) {
    Actor* a = GetActor(slot);
    if (!a || !a->stats) return;
    a->id = slot;
    a->scriptId = static_cast<uint16_t>(modelId);
    a->recordId = 0;
    a->headerByteA = static_cast<uint8_t>(headerA);
    a->headerByteB = static_cast<uint8_t>(headerB);
    a->stance = 0;
    a->kind = static_cast<uint16_t>(ChooseKind(slot, options));
    a->flags = static_cast<uint8_t>(options & 0x1C);
    a->state = 0;
    ActorStats& s = *a->stats;
    s.hp = s.maximumHp = s.mp = s.maximumMp = 100;
    s.risk = 0;
    s.recovery = 0;
    s.profiles[0] = {static_cast<uint8_t>(modelId == 41 ? 16 : 2), 9};
    s.profiles[1] = {static_cast<uint8_t>(modelId == 41 ? 32 : modelId == 48 ? 8 : 4), 18};
    // These repeat the speeds of the two profiles above, which FinishModelActor also passes on as
    // speed limits.
    s.baseSpeeds = {9, 18};
    // The three further defaults go to the three number pairs, in order.
    s.strength = {20, 20};
    s.intelligence = {1029, 1029};
    s.agility = {5, 5};
    // Bit 0 is cleared here and set for some kinds by InitObjectActorStats; the other flags are
    // left alone.
    s.flags &= static_cast<uint8_t>(~1);
    a->placementIndex = 128;
    // BuildEnemyStats stores the slot as owner instead, so an actor later filled from a record
    // loses this value.
    s.owner = 128;
}

void InitObjectActorStats(int32_t slot, int32_t kind) {
    Actor* a = GetActor(slot);
    if (!a || !a->stats) return;
    ActorStats& s = *a->stats;
    // Only the leading part of the stats is cleared; whatever lies beyond that length keeps its
    // contents.
    std::memset(&s, 0, kActorStatsClearedBytes);
    s.hp = s.maximumHp = 1;
    s.identity = g_DefaultObjectIdentity;
    // The kind is the whole modelId given to SpawnObjectActor, so an id with a non-zero high byte
    // matches none of these numbers.
    if (kind != 2 && kind != 4) s.flags |= 1;
    if (kind == 1) SetActorMarkerFlags(slot, 8);
    a->placementIndex = 128;
    s.owner = 128;
}

// Allocates the actor and queues its loads without waiting. The caller has to drain the queue and
// then call FinishModelActor, as SpawnModelActor does, before the actor has stats.
Actor* CreateModelActor(int32_t slot, int32_t modelId, int32_t weaponModel, int32_t shieldModel,
                        int32_t weaponVariant, int32_t shieldVariant, uint32_t position, int32_t options) {
    if (slot < 0 || slot > 9 || g_ActorTable[slot] != nullptr) return nullptr;
    Actor* actor = AllocateActorBlock(slot, 1);
    if (!actor) return nullptr;
    actor->weaponClass = static_cast<uint8_t>(WeaponClassFromValue(weaponModel == 255 ? 0 : weaponModel));
    // Option bit 7 attaches the actor to another one, with the parent's slot in bits 12-15 and the
    // joint in bits 8-11: options 0x2380 means joint 3 of actor 2.
    const int32_t parent = (options & 0x80) ? (options >> 12) & 0xF : 255;
    const int32_t joint = (options & 0x80) ? (options >> 8) & 0xF : 0;
    QueueActorModelLoad(slot, modelId, position, parent, joint);
    // The body request is already queued at this point, but an actor without a model gets no
    // animations or equipment.
    if (modelId == kNoModelId) return actor;
    // The actor's base animation bank: bank 0 of its own (the numbered banks are the
    // weapon classes' sets).
    ModelLoadRequest set = Request(7, slot, 0);
    set.type = 0;
    Queue(set);
    const int32_t ids[2] = {weaponModel, shieldModel}, variants[2] = {weaponVariant, shieldVariant};
    for (int i = 0; i < 2; ++i) {
        const int32_t equipmentSlot = 2 * slot + i;
        // The old piece is released before the id is checked, so a refused id leaves the hand
        // empty.
        if (ids[i] != 255) ReleaseEquipmentModel(equipmentSlot);
        if (ids[i] == 0 || ids[i] == 255) continue;
        if (ids[i] >= kEquipmentModelIds) {
            Core::LogFormat(Core::LogLevel::Error, "actors", "actor {}: equipment model {} past {}: not loaded", slot,
                            ids[i], kEquipmentModelIds - 1);
            continue;
        }
        QueueEquipmentModelLoad(slot, equipmentSlot, ids[i], i == 0 ? 240 : 241, variants[i]);
    }
    // The same condition decides in SpawnEnemyActor whether a weapon animation set is loaded.
    if (slot <= 1 || (options & 3) == 1)
        QueueWeaponAnimationSet(slot, 1, options);
    return actor;
}

void FinishModelActor(Actor* actor, int32_t modelId, int32_t options) {
    const int32_t slot = actor->id;
    SetActorDisplayFlags(slot, kDisplaySpawnShown);
    InitDefaultActorStats(slot, modelId, 0, 0, options);
    // The default profile speeds 9 and 18, in the scale used by SetSpeedLimitsFromProfiles.
    SetObjectSpeedLimits(slot, 9 * 4096, 18 * 4096);
    PlaySpawnPose(slot, 0);
    // The kind has just been set by the default stats, and slot 0 stays out of the chain whatever
    // its kind.
    if (slot != 0) LinkIfChained(actor);
    SetActorDisplayFlags(slot, actor->stance ? kDisplaySpawnDrawn : kDisplaySpawnHidden);
    actor->aiParameter = 0;
    // -1 is also what SpawnEnemyActor passes for an enemy that is not being resumed.
    BindActorAi(actor, -1);
}

Actor* SpawnModelActor(int32_t slot, int32_t modelId, int32_t weaponModel, int32_t shieldModel,
                       int32_t weaponVariant, int32_t shieldVariant, uint32_t position, int32_t options) {
    Actor* actor =
        CreateModelActor(slot, modelId, weaponModel, shieldModel, weaponVariant, shieldVariant, position, options);
    if (!actor || modelId == kNoModelId) return actor;
    // FinishModelActor starts a pose, so the model has to be loaded first.
    WaitForModelQueue();
    FinishModelActor(actor, modelId, options);
    return actor;
}

int32_t SpawnScriptActor(int32_t slot, int32_t modelId, uint32_t position) {
    const Actor* existing = slot >= 0 && slot < kActorSlotCount ? g_ActorTable[slot] : nullptr;
    Core::LogFormat(Core::LogLevel::Info, "actors", "script spawn actor={} model={} existing={}",
                    static_cast<uint32_t>(slot), modelId, static_cast<const void*>(existing));
    if (slot < 0 || slot >= kActorSlotCount || existing != nullptr) return 0;
    Actor* actor = AllocateActorBlock(slot, 1);
    if (!actor) return 0;
    InitDefaultActorStats(slot, modelId, 0, 0, 0);
    // With options 0 the default stats would make each slot above 1 a companion, so the kind is
    // set again to peaceful for those.
    actor->kind = slot == 0 ? kActorKindPlayer : slot == 1 ? kActorKindCompanion : kActorKindPeaceful;
    actor->flags = 4;
    const int32_t queued = QueueActorModelLoad(slot, modelId, position, 255, 0);
    BindActorAi(actor, -1);
    // The queue index is shifted by one because 0 already tells the script that the spawn was
    // refused.
    return queued + 1;
}

Actor* SpawnObjectActor(int32_t slot, int32_t modelId, uint32_t position, int32_t parameter) {
    if (slot == 255) {
        slot = -1;
        // The search starts at 2, which keeps slots 0 and 1 for the player and the companion.
        for (int32_t s = 2; s < kActorSlotCount && slot < 0; ++s)
            if (g_ActorTable[s] == nullptr) slot = s;
        if (slot < 0) {
            Core::NoOpHook(kErrorNoActorSlot, 0);
            return nullptr;
        }
    }
    if (slot < 0 || slot >= kActorSlotCount || g_ActorTable[slot] != nullptr) return nullptr;
    Actor* actor = AllocateActorBlock(slot, 0);
    if (!actor) return nullptr;
    actor->scriptId = 254;
    actor->kind = kActorKindObject;
    actor->retain = 0;
    ModelLoadRequest r = Request(6, slot, modelId & 0xFF);
    r.record = actor->model;
    // Bits 9-15 are cleared, leaving a level of 0 or 1, and bits 12-15 travel separately as the
    // variant. Position 0x00053102 becomes 0x00050102 with variant 3.
    r.position = position & ~0xFE00u;
    r.type = static_cast<uint8_t>(modelId >> 8);
    r.extra = static_cast<uint8_t>(parameter);
    r.variant = static_cast<uint8_t>((position >> 12) & 0xF);
    Queue(r);
    WaitForModelQueue();
    InitObjectActorStats(slot, modelId);
    BindActorAi(actor, -1);
    SetActorDisplayFlags(slot, kDisplaySpawnDrawn);
    return actor;
}

// Builds the player in slot 0, which must have been released first; otherwise the spawn returns
// null and g_PlayerActor is left as it was.
Actor* RebuildPlayerActor() {
    PlayerEquipmentModels models{};
    GetPlayerEquipmentModels(&models);
    Actor* player = SpawnModelActor(0, 0, models.weapon, models.shield, models.weaponVariant, models.shieldVariant,
                                    0x80020004u, 0);
    if (!player) return nullptr;
    g_PlayerActor = player;
    // Replaces the default stats from the spawn. It also writes the record's equipment, so the
    // player's own blocks must be built after it, then the derived stats, and the saved values
    // last. Option 128 sets the retain mark.
    InitActorFromEnemyRecord(0, g_DefaultPlayerRecord, 16, 0, 128, 0);
    BuildPlayerEquippedBlocks(player->stats);
    RecomputeActorStats(player->stats);
    ApplyPlayerSavedStats(player);
    WaitForModelQueue();
    return player;
}

void PlaceActorOnTile(int32_t id, uint32_t position, int32_t height, int32_t mask) {
    ActorModel* m = GetActorModel(id);
    if (!m) return;
    m->tilePosition = position;
    // Position 0x80020004 unpacks to tile x 4, level 0, tile z 2 and facing byte 0x80. That puts
    // the actor at x 576 and z 320, the middle of the tile, facing 2048.
    const int32_t tileX = position & 0xFF, level = (position >> 8) & 0xFF, tileZ = (position >> 16) & 0xFF;
    m->x = static_cast<int16_t>(tileX * 128 + 64);
    m->z = static_cast<int16_t>(tileZ * 128 + 64);
    // The support height is looked up at the new x and z, so both must be set first.
    m->y = static_cast<int16_t>(GetSupportHeight(m->x, m->z));
    // True for exactly one set bit. A mask of 0x10 takes the second branch, while 0x30 has two
    // bits and falls through to ordinary placement.
    const bool oneBit = mask != 0 && (mask & (mask - 1)) == 0;
    if (oneBit && (mask & 0xC0)) {
        m->motion |= 0x40;
    } else if (oneBit && (mask & 0x30)) {
        m->motion |= 0x20;
        PlayActorAnimation(id, 8, 0, 0);
    } else {
        // Level 7 takes the caller's height in place of the support height, and it is tested first
        // so that it is not read as platform 5.
        if (level == 7) {
            m->y = static_cast<int16_t>(height);
            m->motion = static_cast<uint8_t>((m->motion & ~7) | 3);
        } else if (level > 1) {
            if (MovingPlatformExists(level - 2)) {
                // The nibble stores the level, not the platform number, so platform 1 is kept as
                // 3.
                m->platform = static_cast<uint8_t>((m->platform & 0xF0) | (level & 0xF));
            } else {
                Core::LogFormat(Core::LogLevel::Error, "actors",
                                "actor {} placed on platform {}, which the room lacks: put on the floor", id, level - 2);
            }
        }
        PlayActorAnimation(id, 1, 0, 0);
    }
    // The last grounded tile, position and facing are set to the new place, so nothing refers back
    // to where the actor stood before.
    m->groundedTile = position;
    m->facing = static_cast<int16_t>(((position >> 24) & 0xFF) * 16);
    m->groundedXzFacing = {m->x, m->z, m->facing};
    // Movement and turning still in progress would otherwise carry on from the new position.
    m->moveFrames = m->turnFrames = 0;
    m->moveRemainder = {};
    m->rotationRemainder = {};
    // Clears bits 3 and 4 only, so the bits set by the branches above survive.
    m->motion &= static_cast<uint8_t>(~0x18);
    m->stepMode = 0;
}

int32_t QueueScriptModelLoad(int32_t modelId) {
    // Loads a model into slot 16 with no actor record and, as in SpawnScriptActor, returns the
    // queue index plus one.
    ModelLoadRequest r = Request(1, 16, modelId);
    r.extra = 2;
    const int32_t index = Queue(r);
    return index + 1;
}

int32_t ScriptFindFreeModelLoadSlot() { return FindFreeModelLoadSlot(); }
// The queue counts as idle only when its very first entry is the free one.
int32_t ScriptModelLoadBusy() { return FindFreeModelLoadSlot() != 0 ? 1 : 0; }
int32_t ScriptReleaseActor(int32_t slot) { return ReleaseActorSlot(slot, 0); }

// Resets the bookkeeping only: the cached file's pointer is dropped here, while
// FreeZoneActorModelBuffer is what returns its heap block.
void ResetActorSpawnState() {
    g_WeaponClassThresholds = {};
    g_EnemyModelFile = {nullptr, 0, -1};
    g_DefaultPlayerRecord = {};
    g_DefaultObjectIdentity = {};
}

// How an actor of a placement's own position bytes is created is not known: none is.
Actor* SpawnPositionActor(int32_t, uint32_t, int32_t) { return nullptr; }

}  // namespace OV::Game
