#pragma once
// The game's own files of the synthetic road disc: the modules the module-data
// sections read, the program parts, the common battle data, the resident sound
// files, zone 1 with its two rooms (room 1 with a chest and an enemy) and images, its
// enemy's definition and model file, and the area map naming the rooms, the player
// model and one weapon model, disc events 0 and 1, one sequence, the menu modules of
// the main menu, the save, loot and status screens, the item data, the effects' common
// plug-in, the save screens' image and icon files and the game-over prompt's image. In
// the modules: the event tables and the sound driver's byte-code handler tables, the
// player's attack and its target category, for room 1's trap its action record, the
// formula slots it names, the effect script's opcode table and the built-in effect
// package, and the texture band tables of the actor models. Every file is in the format
// its reader takes, at the sector the game reads it from; what the game reads but no
// format or place is known for is written as zeros (the road test's header lists it).
//
// Needs ov_game and ov_extract in the program that includes it: the modules are sized
// from the game's module-data sections, so a new row cannot run past its module file.

#include "content/ModuleData.h"
#include "extract/ExtractFixtures.h"
#include "game/base/BootImage.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/boot/ModuleDataTables.h"
#include "game/combat/FormulaCallbacks.h"
#include "game/effects/EffectManager.h"
#include "game/field/Mechanisms.h"
#include "game/field/ModelTextures.h"
#include "game/field/RoomExits.h"
#include "game/script/EventScript.h"
#include "game/script/SceneOpcodes.h"
#include "support/CombatBuilder.h"
#include "support/EffectPackageFixture.h"
#include "support/EventScriptBuilder.h"
#include "support/RoomFileBuilder.h"
#include "support/RoadSound.h"
#include "support/RoomSectionBuilder.h"
#include "support/SequenceBuilder.h"
#include "support/SparseDisc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Test {

// Where the road walks: zone 1, the player enters room 0 on tile (0, 0); every other
// tile of room 0 leads into room 1, where the player arrives on its save point.
namespace Road {
inline constexpr uint32_t kZone = 1;
inline constexpr uint32_t kZoneSector = 1694, kZoneBytes = 110592;
inline constexpr uint32_t kRoomSectors[2] = {1760, 1780};
inline constexpr int16_t kRoomWidth = 3, kRoomDepth = 3;
inline constexpr int16_t kArrivalX = 1, kArrivalZ = 1;
// The zone's image: a flat 16 x 16 texture, uploaded 320 left and 256 down of its own
// place (the field's room-texture area), and its half-resolution copy.
inline constexpr int16_t kTimX = 640, kTimY = 0, kTimSize = 16;
inline constexpr int16_t kTextureVramX = kTimX - 320, kTextureVramY = kTimY + 256;
inline constexpr uint16_t kFloorTexel = 20 | 10 << 5 | 5 << 10;  // 15-bit: red 20, green 10, blue 5
// Vertex colours of the two floors: 128 leaves the texel as it is.
inline constexpr uint8_t kRoomFloorShade[2] = {128, 64};
// The room-entry event: disc event 1, which shows the room, sets one script flag to 1
// and ends; the trigger runs it while the flag is 0.
inline constexpr uint32_t kEvent = 1;
inline constexpr uint32_t kEventFlag = 400;
// Opcodes the disc gives the display, fade-in and wait-for-transition handlers.
inline constexpr uint8_t kOpDisplayToggles = 0x8A, kOpFadeIn = 0x8B, kOpWaitTransition = 0x8C;
inline constexpr uint32_t kPlayerModelSector = 95000;
// The colour of the player's model (and of the enemy's body, the same model), 15-bit: green.
inline constexpr uint16_t kModelColour = 31 << 5;
// The battle module's texture band tables: where each band of actor model textures lies
// (page column and row, then the 64-line row inside the page). The disc's places them in
// the texture pages beside the room's, below the two frame buffers: bands 0..11 in pages
// 22..24, bands 12..23 in pages 17..19, four bands a page.
inline constexpr uint16_t kBandPageColumns[2] = {6, 1};
inline constexpr uint16_t kBandPageRow = 1;
// The menu's modules read by sector: the main menu (30 sectors) and the save screen's
// (screen 7, 18 sectors), both zeros (the menu's own code is native).
inline constexpr uint32_t kMainMenuModuleSector = 85000, kMainMenuModuleBytes = 30 * 2048;
inline constexpr uint32_t kSaveMenuModuleSector = 85126, kSaveMenuModuleBytes = 18 * 2048;
// The save screens' image and icon files, read by sector.
inline constexpr uint32_t kSaveScreenSector = 85144, kSaveScreenBytes = 114688;
inline constexpr uint32_t kSaveIconSector = 85200, kSaveIconBytes = 8192;
// The game-over prompt's image, read by sector.
inline constexpr uint32_t kGameOverImageSector = 85204, kGameOverImageBytes = 6144;
// The battle module's item id bounds (eight ascending bounds, the last 512): the disc's
// own split of the item ids, which a save is checked against.
inline constexpr uint32_t kItemBoundsOffset = 0x7FA14;
inline constexpr uint32_t kItemBounds[8] = {20, 40, 60, 90, 110, 200, 300, 512};
// The trap beside room 1's save point, on the +x side: a tile event of kind 5, which
// runs action 11 (kind + 6) on the actor that steps on it. The action hurts by its
// power-4 amount, 20 +/- 5 HP; its effect, a secondary one from the battle module's
// built-in package, applies the result on its first frame.
inline constexpr int16_t kTrapX = kArrivalX + 1, kTrapZ = kArrivalZ;
inline constexpr int16_t kTrapKind = 5;
inline constexpr uint8_t kTrapAction = kTrapKind + 6, kTrapEffect = 1, kTrapPower = 4;
inline constexpr int32_t kTrapLeastDamage = kTrapPower * 5 - 5, kTrapMostDamage = kTrapPower * 5 + 5;
// The player's attack (action 1) and its effect, which has no package. Its category 2
// chooses one hostile actor (side flag 4) within an ellipsoid of radius 16 x 32 units
// around the player's head, which holds the whole room; its first effect word always hits
// for its power-6 amount, 30 +/- 5 HP.
inline constexpr uint8_t kAttackAction = 1, kAttackEffect = 2, kAttackCategory = 2, kAttackPower = 6;
inline constexpr uint8_t kAttackRange = 16, kAttackShapeEllipsoid = 1;
// Room 1's enemy: zone actor definition 0, placed in actor slot 2 on the tile behind the
// save point (as a player facing 0 sees it), facing the player, hostile, only while
// script flag 130 is 1 (no saved game but the attack's sets it). Its HP (15, varied by
// up to 10 at its spawn) is at most the attack's least amount. Its body is the player's
// model, as model 2, alone in the zone's enemy model file 0.
inline constexpr int16_t kEnemyX = 1, kEnemyZ = 2;
inline constexpr uint8_t kEnemySlot = 2, kEnemyModel = 2;
inline constexpr uint16_t kEnemyRecord = 5;
inline constexpr int16_t kEnemyHp = 15;
inline constexpr uint16_t kEnemyFlag = 130;
inline constexpr uint16_t kEnemyFlagValue = 1;
inline constexpr uint32_t kEnemyModelSector = 96000;
// Room 1's chest: container 0 (its opened flag is script flag 960), on the tile ahead of
// the save point as a player facing 0 sees it (z - 1), opened from that facing. The
// player's height must be its floor's + 96: the chest's tile is a block 96 high. It holds
// one stack of a misc item.
inline constexpr int16_t kChestX = 1, kChestZ = 0, kChestFacing = 0, kChestNumber = 0;
inline constexpr uint8_t kChestHeightByte = 6;  // floor (0 - 2 x 6) x 8 = -96
inline constexpr uint16_t kChestItem = 111;
inline constexpr uint8_t kChestCount = 1;
// The loot screen's menu module (direct screen 12), the status screen's (row 4) and the
// item data the two screens load, read by sector: zeros (the screens' code is native,
// their texts have no known place).
inline constexpr uint32_t kLootMenuModuleSector = 85239, kLootMenuModuleBytes = 16 * 2048;
inline constexpr uint32_t kStatusMenuModuleSector = 85049, kStatusMenuModuleBytes = 14 * 2048;
inline constexpr uint32_t kItemDataSector = 85321, kItemDataBytes = 0xB000;
// The weapon the status screen equips: its blade's model, weapon model 1, whose file the
// battle module's equipment tables place at the equipment models' base sector.
inline constexpr uint8_t kWeaponModel = 1;
inline constexpr uint32_t kWeaponModelSector = 104024;
}  // namespace Road

namespace Road {
// Room 1's fighter: zone actor definition 1, placed in actor slot 3 on the enemy's tile
// (its placement, the room's second, holds while script flag 130 is 2, so the other
// sessions never meet it). Its AI parameter word makes it hostile toward the player; the
// first of its body parts carries its blow in that part's row of actions.
inline constexpr uint8_t kFighterSlot = 3, kFighterDefinition = 1;
inline constexpr uint16_t kFighterRecord = 6, kFighterFlagValue = 2;
inline constexpr int16_t kFighterHp = 100, kFighterPartHp = 400;
inline constexpr uint32_t kHostileToPlayer = 3 << 1;
// Its blow, action 3: category 3, which takes the player within its range, and the
// trap's first effect word (a sure hit for its power in HP: 30 +/- 5 at power 6); its
// effect is one no package names. It costs the fighter 30 HP and needs half its maximum
// besides: it strikes once (its HP, 100 varied by up to 10, falls below what the blow
// needs).
inline constexpr uint8_t kBlowAction = 3, kBlowCategory = 3, kBlowPower = 6, kBlowHpCost = 30;
inline constexpr int32_t kBlowLeastDamage = kBlowPower * 5 - 5, kBlowMostDamage = kBlowPower * 5 + 5;
// Tile-word bit 29 marks the tiles on which the room's AI acts against an actor: room 1's.
inline constexpr uint32_t kAiActsHere = 1u << 29;
}  // namespace Road

namespace RoadDetail {

inline constexpr const char* kBattleModule = "BATTLE/BATTLE.PRG";

// Offsets in the battle module of the pieces the road fills.
inline constexpr uint32_t kEventLengthTable = 0x81430, kEventDispatchTable = 0x81530;
inline constexpr uint32_t kModelSectorTable = 0x7FE60, kModelSizeTable = 0x80060;
inline constexpr uint32_t kEquipmentSectorTable = 0x80500, kEquipmentSizeTable = 0x80600;
inline constexpr uint32_t kBandPositionTable = 0x80730, kBandRowTable = 0x80790;

inline std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline std::string Padded(std::string s, size_t bytes) {
    s.resize(std::max(s.size(), bytes), '\0');
    return s;
}

// Every module the sections name, as long as their rows and tables reach.
inline std::map<std::string, std::string, std::less<>> ModuleFiles() {
    const Content::ModuleDataSet set = Game::GameModuleDataSet();
    std::map<std::string, std::string, std::less<>> files;
    auto reach = [&](const char* module, uint64_t end) {
        if (module == nullptr || std::string_view(module).find('#') != std::string_view::npos) return;
        std::string& bytes = files[module];
        if (bytes.size() < end) bytes.resize(end, '\0');
    };
    for (const Content::ModuleDataSection& section : set.sections) {
        // An image row takes whatever its module holds.
        for (const auto& row : section.records)
            reach(row.module, uint64_t{row.sourceOffset} + (row.toModuleEnd ? 0 : row.size));
        for (const auto& row : section.pointerTables)
            reach(row.module, uint64_t{row.sourceOffset} + 4 * uint64_t{row.entryCount});
    }
    reach(Game::kBootExecutablePath, 0x800 + 335872);
    return files;
}

// The console address of a native handler among the sections' address rows, 0 when none.
inline uint32_t ConsoleAddressOf(const void* native) {
    for (const Content::ModuleDataSection& section : Game::GameModuleDataSet().sections)
        for (const auto& row : section.addresses)
            if (row.nativeObject == native && row.module != nullptr && std::string_view(row.module) == kBattleModule)
                return row.consoleAddress;
    return 0;
}

// The event tables of the battle module: each opcode's handler at the console address
// the sections give it (the interpreter's own opcode numbers) and every opcode's length.
inline void FillEventTables(std::string& module) {
    Game::InitEventTables();
    uint8_t lengths[256];
    FillEventTestLengths(lengths);
    const void* handlers[256];
    for (int op = 0; op < 256; ++op) handlers[op] = reinterpret_cast<const void*>(Game::g_EventSkipTable[op]);
    // Handlers without an opcode of their own, at opcodes no handler takes.
    handlers[Road::kOpDisplayToggles] = Content::NativeFunction(&Game::EventOpDisplayToggles);
    handlers[Road::kOpFadeIn] = Content::NativeFunction(&Game::EventOpFadeIn);
    handlers[Road::kOpWaitTransition] = Content::NativeFunction(&Game::EventOpWaitTransition);
    lengths[Road::kOpDisplayToggles] = 2;
    lengths[Road::kOpFadeIn] = 4;
    lengths[Road::kOpWaitTransition] = 1;
    for (int op = 0; op < 256; ++op) {
        module[kEventLengthTable + op] = static_cast<char>(lengths[op]);
        const uint32_t address = ConsoleAddressOf(handlers[op]);
        std::memcpy(module.data() + kEventDispatchTable + 4 * op, &address, 4);
    }
}

// The player's model: one limb, a column of four quads, an embedded animation bank and
// a 16 x 32 texture of 4-bit texels in one colour. Its own bank answers only the interaction poses a chest plays (96 to
// 99), a short sequence that ends; it has no standing stance.
inline std::string PlayerModelFile() {
    ActorModelFileSpec spec;
    // A column 64 units square and 128 high: its four sides, each seen from outside from
    // some camera angle, top corners first.
    spec.geometry.vertices = {{-32, -128, -32, 0}, {32, -128, -32, 0}, {32, -128, 32, 0}, {-32, -128, 32, 0},
                              {-32, 0, -32, 0},    {32, 0, -32, 0},    {32, 0, 32, 0},    {-32, 0, 32, 0}};
    for (uint16_t side = 0; side < 4; ++side) {
        const uint16_t next = (side + 1) % 4;
        spec.geometry.polygons.push_back({{side, next, uint16_t(side + 4), uint16_t(next + 4)},
                                          {{0, 0}, {15, 0}, {0, 31}, {15, 31}}});
    }
    std::vector<uint8_t> ids(100, 255);
    for (int pose = 96; pose <= 99; ++pose) ids[size_t(pose)] = 0;
    spec.bank = BuildSequenceBank(1, {SequenceSpec{.length = 8}}, ids);
    spec.bankByte = static_cast<uint8_t>(ids.size());
    spec.width = 16;
    spec.halfHeight = 16;
    // Every texel is index 1 of its palette, the model's colour; index 0 is transparent,
    // so the model shows only where its texture is in place.
    spec.firstPixel = 0x1111;
    spec.flatPixels = true;
    spec.palette.assign(16, Road::kModelColour);
    spec.palette[0] = 0;
    return BuildActorModelFile(spec);
}

// The weapon's model: one limb, one flat quad, a 16-unit-wide texture.
inline std::string WeaponModelFile() {
    EquipmentModelFileSpec spec;
    spec.geometry.vertices = {{-8, -64, 0, 0}, {8, -64, 0, 0}, {-8, 0, 0, 0}, {8, 0, 0, 0}};
    spec.geometry.polygons = {{{0, 1, 2, 3}, {{0, 0}, {15, 0}, {0, 31}, {15, 31}}}};
    return BuildEquipmentModelFile(spec);
}

// A floor of quads over the grid, one per tile, at height 0 in vertex colour `shade`,
// textured by the zone image (15-bit texels at the image's own place: the room loader
// moves the pages as the zone loader moves the images, 5 pages left, one row down).
inline std::string FloorMesh(uint8_t shade) {
    return BuildTexturedFloorMesh(Road::kRoomWidth, Road::kRoomDepth, Road::kTimX, Road::kTimY, Road::kTimSize, shade);
}

inline std::string Records(const void* data, size_t bytes) { return std::string(static_cast<const char*>(data), bytes); }

// Room 0: a flat floor where every tile but the start tile leads into room 1, and a
// trigger that runs the entry event while its flag is 0.
inline std::string RoomZero() {
    RoomFileSpec spec;
    spec.sections[0] = FloorMesh(Road::kRoomFloorShade[0]);
    spec.sections[1] = BuildFlatCollisionGrid(Road::kRoomWidth, Road::kRoomDepth, 0, 0);
    std::vector<uint32_t> words(size_t(Road::kRoomWidth) * Road::kRoomDepth, 0x4000);
    words[0] = 0;
    spec.sections[2] = BuildTileWords(words);
    std::vector<Game::TransitionRecord> exits;
    for (int16_t z = 0; z < Road::kRoomDepth; ++z) {
        for (int16_t x = 0; x < Road::kRoomWidth; ++x) {
            if (x == 0 && z == 0) continue;
            Game::TransitionRecord exit{};
            exit.zone = Road::kZone;
            exit.room = 1;
            exit.tileKey = static_cast<uint16_t>(x | z << 5);
            exit.entryWord = uint32_t(Road::kArrivalX) << 8 | uint32_t(Road::kArrivalZ) << 26;
            exits.push_back(exit);
        }
    }
    spec.sections[3] = Records(exits.data(), exits.size() * sizeof(Game::TransitionRecord));
    spec.sections[10] = BuildRoomInfo(0);
    TriggerProgramBuilder triggers;
    triggers.Entry(1, Road::kEvent, {3, FlagByte1(2, Road::kEventFlag), FlagByte2(Road::kEventFlag), 0});
    spec.triggers = Bytes(triggers.Build());
    return BuildRoomFile(spec);
}

// Room 1's container records (section 18): the chest, unlocked, its contents' first
// misc entry (bytes 552..555: item id, entry flags, count) the chest's item, offered in
// the first round (entry flag bit 0).
inline std::string RoomOneContainers() {
    std::string record(564, '\0');
    auto put16 = [&](size_t at, int16_t value) { std::memcpy(record.data() + at, &value, 2); };
    put16(0, Road::kChestX);
    put16(2, Road::kChestZ);
    put16(16, Road::kChestNumber);
    put16(18, Road::kChestFacing);
    put16(552, static_cast<int16_t>(Road::kChestItem));
    record[554] = 1;
    record[555] = static_cast<char>(Road::kChestCount);
    return record;
}

// Room 1's collision: a flat floor at 0 but the chest's block.
inline std::string RoomOneCollision() {
    std::vector<uint8_t> heights(size_t(Road::kRoomWidth) * Road::kRoomDepth, 0);
    heights[size_t(Road::kChestX + Road::kChestZ * Road::kRoomWidth)] = Road::kChestHeightByte;
    return BuildTileHeightGrid(Road::kRoomWidth, Road::kRoomDepth, 0, heights);
}

// Room 1's placement of its enemy, its first (byte 1, the placement's own number 0): a
// zone actor (byte 0 zero) of definition 0 (byte 4) in its slot (byte 5), placed while
// script flag 130 equals the u16 at 8 (byte 6 = 1), at the packed tile position of bytes
// 12..15 (x, level, z, facing / 16), created hostile (creation mode 2 at byte 35).
inline std::array<uint8_t, 40> EnemyPlacement() {
    const uint32_t position = uint32_t(Road::kEnemyX) | uint32_t(Road::kEnemyZ) << 16;
    std::array<uint8_t, 40> p = BuildEnemyPlacement(Road::kEnemySlot, position);
    p[1] = 0;
    p[6] = 1;
    std::memcpy(p.data() + 8, &Road::kEnemyFlagValue, 2);
    p[35] = 2;
    return p;
}

// Room 1's second placement, the fighter's: a zone actor of definition 1 in its slot,
// placed while script flag 130 equals 2, on the enemy's tile, created hostile.
inline std::array<uint8_t, 40> FighterPlacement() {
    const uint32_t position = uint32_t(Road::kEnemyX) | uint32_t(Road::kEnemyZ) << 16;
    std::array<uint8_t, 40> p = BuildEnemyPlacement(Road::kFighterSlot, position, 1);
    p[4] = Road::kFighterDefinition;
    p[6] = 1;
    std::memcpy(p.data() + 8, &Road::kFighterFlagValue, 2);
    p[35] = 2;
    return p;
}

// Room 1: the floor in another colour, the save point on the arrival tile and the trap
// beside it (both tile events: bit 16 of their tile words), the chest ahead of it and
// the enemy's placement.
inline std::string RoomOne() {
    RoomFileSpec spec;
    spec.sections[0] = FloorMesh(Road::kRoomFloorShade[1]);
    spec.sections[1] = RoomOneCollision();
    spec.sections[18] = RoomOneContainers();
    std::vector<uint32_t> words(size_t(Road::kRoomWidth) * Road::kRoomDepth, Road::kAiActsHere);
    words[size_t(Road::kArrivalX + Road::kArrivalZ * Road::kRoomWidth)] |= 0x10000;
    words[size_t(Road::kTrapX + Road::kTrapZ * Road::kRoomWidth)] |= 0x10000;
    spec.sections[2] = BuildTileWords(words);
    const Game::TileEventRecord events[] = {
        {Road::kArrivalX, Road::kArrivalZ, 0, Game::kSavePointKind, {0, 0}, 1, 0},
        {Road::kTrapX, Road::kTrapZ, 0, Road::kTrapKind, {0, 0}, 0, 0},
    };
    spec.sections[8] = Records(events, sizeof events);
    spec.sections[10] = BuildRoomInfo(0);
    spec.placements = {EnemyPlacement(), FighterPlacement()};
    return BuildRoomFile(spec);
}

// ---- The trap's action and effect ------------------------------------------------

// Where the boot executable keeps the action table (52-byte records by action id) and
// the battle module the formula tables, the effect script's opcode table and the
// built-in effect package (the secondary effects' own).
inline constexpr uint32_t kActionTableOffset = 0x3C1DC;
inline constexpr uint32_t kHitChanceTable = 0x7FA34, kConditionTable = 0x7FA54, kAmountTable = 0x7FB0C,
                          kEffectCallbackTable = 0x7FB78;
inline constexpr uint32_t kEffectOpcodeTable = 0x83BF4, kBuiltinEffectPackage = 0x83CBC;
// The slots of the trap's effect word: hit 0, condition 10, amount 0, callback 0.
inline constexpr uint32_t kTrapHitSlot = 0, kTrapConditionSlot = 10, kTrapAmountSlot = 0, kTrapCallbackSlot = 0;

inline void PutAddress(std::string& module, uint32_t table, uint32_t slot, const void* native) {
    const uint32_t address = ConsoleAddressOf(native);
    std::memcpy(module.data() + table + 4 * slot, &address, 4);
}

// Action 11 in the boot executable's table: it plays its effect, costs nothing, and its
// first effect word always hits for its power in HP.
inline void FillTrapAction(std::string& boot) {
    Game::ActionRecord record{};
    record.number = Road::kTrapAction;
    record.effectId = Road::kTrapEffect;
    record.flags = 1 | 1 << 4;  // plays its effect; category 1
    record.effectWords[0] = EffectWord({.callback = kTrapCallbackSlot, .kind = kTrapConditionSlot,
                                        .hit = kTrapHitSlot, .amount = kTrapAmountSlot, .power = Road::kTrapPower});
    std::memcpy(boot.data() + kActionTableOffset + sizeof record * Road::kTrapAction, &record, sizeof record);
}

// Action 1, the player's attack: it plays effect 2, whose package no resource table names
// (the effect's "none" path), in its category, with its range shape (radii, then kind),
// and its first effect word on the trap's slots.
inline void FillAttackAction(std::string& boot) {
    Game::ActionRecord record{};
    record.number = Road::kAttackAction;
    record.effectId = Road::kAttackEffect;
    record.flags = 1 | Road::kAttackCategory << 4;  // plays its effect
    record.rangeShape = {Road::kAttackRange, Road::kAttackRange, Road::kAttackRange, Road::kAttackShapeEllipsoid};
    record.effectWords[0] = EffectWord({.callback = kTrapCallbackSlot, .kind = kTrapConditionSlot,
                                        .hit = kTrapHitSlot, .amount = kTrapAmountSlot, .power = Road::kAttackPower});
    std::memcpy(boot.data() + kActionTableOffset + sizeof record * Road::kAttackAction, &record, sizeof record);
}

// The battle module's target category tables (16 bytes each, by category): the attack's
// category chooses its target within its range (choose-in-range) among actors whose side
// flags share a bit with its side mask, the hostile flag.
inline constexpr uint32_t kChooseInRangeTable = 0x7F984, kSideMaskTable = 0x7F9D4;
inline void FillAttackCategory(std::string& battle) {
    battle[kChooseInRangeTable + Road::kAttackCategory] = 1;
    battle[kSideMaskTable + Road::kAttackCategory] = static_cast<char>(Game::kActorKindHostile);
}

// The enemy's zone definition: its record id, model and HP; the rest zero (no weapon,
// shield, AI parameters or speed), its model file the zone's first.
inline std::string EnemyDefinition() {
    return BuildEnemyRecord({.recordId = Road::kEnemyRecord, .modelId = Road::kEnemyModel, .hp = Road::kEnemyHp});
}

// The formula slots the trap's word names, each the console address of its operation.
inline void FillTrapFormulas(std::string& battle) {
    using Table = Game::FormulaOperation::Table;
    PutAddress(battle, kHitChanceTable, kTrapHitSlot, Game::FindFormulaOperation(Table::HitChance, "FixedChance"));
    PutAddress(battle, kConditionTable, kTrapConditionSlot, Game::FindFormulaOperation(Table::Condition, "Always"));
    PutAddress(battle, kAmountTable, kTrapAmountSlot, Game::FindFormulaOperation(Table::Amount, "PowerAmount"));
    PutAddress(battle, kEffectCallbackTable, kTrapCallbackSlot,
               Game::FindFormulaOperation(Table::Effect, "HpDamageEffect"));
}

// The built-in package: a script whose jump table sends the trap's effect to a loop that
// runs timeline 0 until it is idle, and every other effect to its end; timeline 0 applies
// the combat results on its frame 0. The opcode table holds the handlers in the test
// numbering the script is written in.
inline void FillBuiltinEffects(std::string& battle) {
    const auto& handlers = TestEffectOpcodeHandlers();
    for (uint32_t op = 0; op < handlers.size(); ++op)
        PutAddress(battle, kEffectOpcodeTable, op, Content::NativeFunction(handlers[op]));
    constexpr uint16_t kEffects = 256, kLoop = 3 * kEffects, kEnd = kLoop + 11;
    std::vector<uint16_t> targets(kEffects, kEnd);
    targets[Road::kTrapEffect] = kLoop;
    OV::Test::Bytes script = JumpTable(targets);
    script.insert(script.end(), {kOpStartTimeline, 0, kOpTimelineCommand, 0, 0, kOpJumpIfTimelinesIdle,
                                 uint8_t(kEnd & 0xFF), uint8_t(kEnd >> 8), kOpJumpAndWait, uint8_t((kLoop + 2) & 0xFF),
                                 uint8_t((kLoop + 2) >> 8), kOpEnd});
    OV::Test::Bytes results;
    PutU16(results, 0);  // frame 0: the combat results
    results.insert(results.end(), {0, 0});
    const OV::Test::Bytes package = EffectPackageBuilder().Timelines({{{12, 1, results}}}).Script(script).Build();
    std::memcpy(battle.data() + kBuiltinEffectPackage, package.data(), package.size());
}

// The room-entry event. The room is the event's to show (an entry event takes the
// field over): display, room and actors on, the field's fade in, the flag set to 1,
// then the end once the fade is done.
inline std::string EntryEvent() {
    EventScriptBuilder script;
    script.Op(Road::kOpDisplayToggles, {0x15});
    script.Op(Road::kOpFadeIn, {0, 8, 3072 >> 4});
    script.Op(0x50, {FlagByte1(7, Road::kEventFlag), FlagByte2(Road::kEventFlag), 1});
    script.Op(Road::kOpWaitTransition);
    script.Op(0xFF);
    return Padded(Bytes(script.Build()), 6144);
}

// Disc event 0, which a defeat in the field asks for: the game-over event. It sets the
// game-over flag and opens menu screen 7 on it, the game-over screen.
inline std::string EventZero() {
    EventScriptBuilder script;
    script.Op(0x50, {FlagByte1(7, Game::kFlagGameOver), FlagByte2(Game::kFlagGameOver), 1});
    script.Op(0x59, {7});
    script.Op(0xFF);
    return Padded(Bytes(script.Build()), 6144);
}

// The game-over prompt's image: 96 x 128 texels of 4 bits, four 32-row strips (the two
// options, then the two highlights), every texel colour 15 of its strip's palette, so
// that each option and its highlight fill their whole 96 x 32 sprite.
inline std::string GameOverImage() { return std::string(Road::kGameOverImageBytes, '\xFF'); }

// The system effect table with the New Game sounds (ids 1, 2 and 3) and the chest's lid
// (support/RoadSound.h).
inline std::string SystemEffects() { return Bytes(RoadSystemEffects()); }

// One sequence, of the instrument bank's instrument.
inline std::string Sequence() { return Bytes(RoadSequence()); }

// The texture band tables (24 positions of {page column, page row}, 16-bit each, then a
// row byte per band) as the road's bands lie.
inline void FillTextureBandTables(std::string& battle) {
    for (int band = 0; band < Game::kBandPositionCount; ++band) {
        const uint16_t position[2] = {static_cast<uint16_t>(Road::kBandPageColumns[band / 12] + band % 12 / 4),
                                      Road::kBandPageRow};
        std::memcpy(battle.data() + kBandPositionTable + 4 * band, position, sizeof position);
    }
    for (int band = 0; band < Game::kBandRowCount; ++band) battle[kBandRowTable + band] = static_cast<char>(band % 4);
}

// ---- Room 1's fighter ---------------------------------------------------------------

// The fighter's zone definition: its record id, the enemy's model and model file, its HP,
// its class toward the player, and its first body part's HP and row of actions (the blow).
inline std::string FighterDefinition() {
    std::string d = BuildEnemyRecord({.recordId = Road::kFighterRecord, .modelId = Road::kEnemyModel,
                                      .hp = Road::kFighterHp, .aiParameter = Road::kHostileToPlayer});
    constexpr size_t kFirstPart = 568, kPartActions = 84;
    std::memcpy(d.data() + kFirstPart, &Road::kFighterPartHp, 2);
    const uint16_t blow = Road::kBlowAction;
    std::memcpy(d.data() + kFirstPart + kPartActions, &blow, 2);
    return d;
}

// Action 3, the fighter's blow, in the boot executable's table, and its category's entries
// in the battle module's target tables: chosen in range among actors of the player's kind.
inline void FillBlowAction(std::string& boot, std::string& battle) {
    Game::ActionRecord record{};
    record.number = Road::kBlowAction;
    record.effectId = Road::kAttackEffect;
    record.flags = 1 | Game::kCostHp << 1 | Road::kBlowCategory << 4;  // plays its effect
    record.cost = Road::kBlowHpCost;
    record.rangeShape = {Road::kAttackRange, Road::kAttackRange, Road::kAttackRange, Road::kAttackShapeEllipsoid};
    record.effectWords[0] = EffectWord({.callback = kTrapCallbackSlot, .kind = kTrapConditionSlot,
                                        .hit = kTrapHitSlot, .amount = kTrapAmountSlot, .power = Road::kBlowPower});
    std::memcpy(boot.data() + kActionTableOffset + sizeof record * Road::kBlowAction, &record, sizeof record);
    battle[kChooseInRangeTable + Road::kBlowCategory] = 1;
    battle[kSideMaskTable + Road::kBlowCategory] = static_cast<char>(Game::kActorKindPlayer);
}

// The AI's eight ground directions (battle module +0x88EEC): byte d holds direction d's x
// step in bits 0-1 and z step in bits 4-5, two's complement, in the numbering the AI's
// inverse table fixes (0 = (0, -1), then counter-clockwise). And its frame budget
// (+0x88EF4), known only from the disc: one that every actor's work fits in.
inline constexpr uint32_t kAiDirectionOffsets = 0x88EEC, kAiFrameBudget = 0x88EF4;
inline void FillAiTables(std::string& battle) {
    constexpr int8_t kSteps[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
    for (int d = 0; d < 8; ++d)
        battle[kAiDirectionOffsets + d] = static_cast<char>((kSteps[d][0] & 3) | (kSteps[d][1] & 3) << 4);
    const uint32_t budget = 0x7FFFFFFF;
    std::memcpy(battle.data() + kAiFrameBudget, &budget, 4);
}

}  // namespace RoadDetail

inline std::vector<PlacedFile> RoadGameFiles() {
    using namespace RoadDetail;
    std::vector<PlacedFile> files;
    std::map<std::string, std::string, std::less<>> modules = ModuleFiles();
    std::string& battle = modules[kBattleModule];
    // The battle module is also the in-game program's first part, read whole at 1100.
    battle = Padded(battle, 579584);
    FillEventTables(battle);
    FillSequenceOpcodeTables(modules[Game::kBootExecutablePath]);
    // Model 0, the player: its file at the table's base.
    battle[kModelSectorTable] = battle[kModelSectorTable + 1] = 0;
    const std::string player = PlayerModelFile();
    battle[kModelSizeTable] = static_cast<char>((player.size() + 2047) / 2048);
    std::memcpy(battle.data() + Road::kItemBoundsOffset, Road::kItemBounds, sizeof Road::kItemBounds);
    FillTrapAction(modules[Game::kBootExecutablePath]);
    FillAttackAction(modules[Game::kBootExecutablePath]);
    FillAttackCategory(battle);
    FillTrapFormulas(battle);
    FillBuiltinEffects(battle);
    FillTextureBandTables(battle);
    FillBlowAction(modules[Game::kBootExecutablePath], battle);
    FillAiTables(battle);
    // Weapon model 1 at the equipment models' base sector (offset 0).
    const std::string weapon = WeaponModelFile();
    const size_t weaponSectors = (weapon.size() + 2047) / 2048;
    battle[kEquipmentSectorTable + 2 * Road::kWeaponModel] = battle[kEquipmentSectorTable + 2 * Road::kWeaponModel + 1] = 0;
    battle[kEquipmentSizeTable + Road::kWeaponModel] = static_cast<char>(weaponSectors);
    for (auto& [path, bytes] : modules) {
        const uint32_t sector = path == kBattleModule ? 1100 : 0;
        files.push_back({path, sector, std::move(bytes), {}});
    }
    files.push_back({"BATTLE/BATTLE2.PRG", 1383, std::string(8192, '\0'), {}});
    files.push_back({"BATTLE/COMMON.DAT", kCommonBattleDataSector, BuildCommonBattleData(), {}});
    files.push_back({"TITLE/TITLE.PRG", 256000, std::string(555008, '\0'), {}});
    // The resident effect samples are a wave bank too: OV.Extract audio converts it.
    files.push_back({"SOUND/WAVE0002.DAT", 68709, Padded(WaveBankFile(2), 100352), {}});
    files.push_back({"SOUND/SYSTEM.SFX", 76000, SystemEffects(), {}});
    // The save screens' background image (224 x 256 texels) with its text block, and the
    // icon file: zeros, a black page without texts.
    files.push_back({"MENU/MENU00.PRG", Road::kMainMenuModuleSector, std::string(Road::kMainMenuModuleBytes, '\0'), {}});
    files.push_back({"MENU/MENU07.PRG", Road::kSaveMenuModuleSector, std::string(Road::kSaveMenuModuleBytes, '\0'), {}});
    files.push_back({"SAVE/SCREEN.DAT", Road::kSaveScreenSector, std::string(Road::kSaveScreenBytes, '\0'), {}});
    files.push_back({"SAVE/ICON.DAT", Road::kSaveIconSector, std::string(Road::kSaveIconBytes, '\0'), {}});
    files.push_back({"SAVE/OVER.DAT", Road::kGameOverImageSector, GameOverImage(), {}});
    // The chest's loot screen and the status screen: their menu modules and item data.
    files.push_back({"MENU/MENU12.PRG", Road::kLootMenuModuleSector, std::string(Road::kLootMenuModuleBytes, '\0'), {}});
    files.push_back({"MENU/MENU04.PRG", Road::kStatusMenuModuleSector, std::string(Road::kStatusMenuModuleBytes, '\0'), {}});
    files.push_back({"MENU/ITEM.DAT", Road::kItemDataSector, std::string(Road::kItemDataBytes, '\0'), {}});

    ZoneFileSpec zone;
    const std::string rooms[2] = {RoomZero(), RoomOne()};
    for (int i = 0; i < 2; ++i) {
        zone.rooms.push_back({Road::kRoomSectors[i], static_cast<uint32_t>(rooms[i].size())});
        files.push_back({"MAP/ROOM" + std::to_string(i) + ".MPD", Road::kRoomSectors[i], rooms[i], {}});
    }
    std::string texture = BuildTim(Road::kTimX, Road::kTimY, Road::kTimSize, Road::kTimSize);
    for (size_t at = 20; at + 1 < texture.size(); at += 2) std::memcpy(texture.data() + at, &Road::kFloorTexel, 2);
    zone.images.push_back(texture);
    // Its half-resolution copy one page to the left, which the floor's far polygons use.
    zone.images.push_back(BuildFlatTim(Road::kTimX - 64, Road::kTimY, Road::kTimSize / 2, Road::kFloorTexel));
    const std::string enemyModel = BuildEnemyModelFile(player);
    zone.definitions = {EnemyDefinition(), FighterDefinition()};
    zone.actorSectors = {Road::kEnemyModelSector};
    zone.actorBytes = {static_cast<uint32_t>(enemyModel.size())};
    files.push_back({"OBJ/ENEMY.DAT", Road::kEnemyModelSector, enemyModel, {}});
    // The area map of actor area 0 (the rooms' own), which names both rooms for the save
    // screen's summary: "A" and "B".
    files.push_back({"SMALL/DUMMY.ARM", 0, BuildAreaMapFile({{Road::kZone, 0, {10, 231}}, {Road::kZone, 1, {11, 231}}}), {}});
    files.push_back({"MAP/ZONE001.ZND", Road::kZoneSector, Padded(BuildZoneFile(zone), Road::kZoneBytes), {}});

    const size_t playerSectors = (player.size() + 2047) / 2048;
    files.push_back({"OBJ/PLAYER.SHP", Road::kPlayerModelSector, Padded(player, 2048 * playerSectors), {}});
    files.push_back({fmt::format("OBJ/{:02X}.WEP", Road::kWeaponModel), Road::kWeaponModelSector,
                     Padded(weapon, 2048 * weaponSectors), {}});
    files.push_back({"EVENT/0000.EVT", 110000, EventZero(), {}});
    files.push_back({"EVENT/0001.EVT", 110000 + 3 * Road::kEvent, EntryEvent(), {}});
    files.push_back({"SOUND/MUSIC001.SEQ", 0, Sequence(), {}});
    // The effects' common plug-in, read by sector before every action's effect: zeros (the
    // effect programs are native).
    files.push_back({"EFFECT/COMMON.PRG", Game::kCommonPluginSector, std::string(Game::kCommonPluginBytes, '\0'), {}});
    return files;
}

}  // namespace OV::Test
