#pragma once
// Save states for the save checks, capture and resume: item lists assembled the way
// the game keeps them (parts naming their weapon, gems their owner, every filled slot
// its own index), a state body that passes the content checks, and the extracted
// content it is checked against (zone and room, equipment models, the battle module's
// item category bytes).

#include "game/ai/AiRecords.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptTimerRecord.h"
#include "game/base/ViewContext.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/field/FieldCamera.h"
#include "game/save/SaveStateBody.h"
#include "game/session/RoomEntry.h"
#include "support/RoomFileBuilder.h"

#include <memory>
#include <vector>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace OV::Test::SaveFixture {

using Game::ArmorEntry;
using Game::BladeEntry;
using Game::GemEntry;
using Game::GripEntry;
using Game::ItemStackEntry;
using Game::Save::SaveStateBody;

// Item id bounds: blades 1..19, grips 20..39, shields and armour 40..89, gems 90..109,
// misc 110..511.
inline constexpr std::array<uint32_t, 8> kItemBounds{20, 40, 60, 90, 110, 200, 300, 512};
inline constexpr uint32_t kItemBoundsOffset = 522772;  // in BATTLE/BATTLE.PRG

// Each Put names the one-based slot and makes the record filled with its own index.
template <typename Lists>
BladeEntry& PutBlade(Lists& l, int slot, uint8_t definition = 1, uint8_t model = 0x2A) {
    BladeEntry& b = l.blades[slot - 1];
    b = {};
    b.definition = definition, b.model = model, b.maximumDp = 100, b.dp = 50, b.maximumPp = 10, b.pp = 10;
    b.index = static_cast<uint8_t>(slot);
    return b;
}
template <typename Lists>
GripEntry& PutGrip(Lists& l, int slot, uint16_t definition = 20, uint8_t gemCapacity = 3) {
    GripEntry& g = l.grips[slot - 1];
    g = {};
    g.definition = definition, g.gemCapacity = gemCapacity, g.index = static_cast<uint16_t>(slot);
    return g;
}
template <typename Lists>
GemEntry& PutGem(Lists& l, int slot, uint16_t definition = 90, uint16_t owner = 0) {
    GemEntry& g = l.gems[slot - 1];
    g = {};
    g.definition = definition, g.equippedItemSlot = owner, g.index = static_cast<int16_t>(slot);
    return g;
}
inline ArmorEntry MakeArmor(uint8_t definition = 40, uint8_t limb = 0, uint8_t model = 0) {
    ArmorEntry a{};
    a.definition = definition, a.limb = limb, a.model = model, a.maximumDp = 80, a.dp = 80, a.gemCapacity = 1;
    return a;
}
template <typename Lists>
ArmorEntry& PutArmor(Lists& l, int slot, uint8_t definition = 40, uint8_t limb = 0) {
    ArmorEntry& a = l.armor[slot - 1];
    a = MakeArmor(definition, limb);
    a.index = static_cast<uint8_t>(slot);
    return a;
}
template <typename Lists>
Game::ShieldEntry& PutShield(Lists& l, int slot, uint8_t definition = 41, uint8_t model = 0x31) {
    Game::ShieldEntry& s = l.shields[slot - 1];
    s = {};
    s.base = MakeArmor(definition, 0, model);
    s.index = static_cast<uint8_t>(slot);
    return s;
}
template <typename Lists>
ItemStackEntry& PutMisc(Lists& l, int slot, uint16_t definition = 110, uint8_t count = 3) {
    ItemStackEntry& m = l.misc[slot - 1];
    m = {definition, count, static_cast<uint8_t>(slot)};
    return m;
}
// A weapon assembled from the blade and grip slots (both made here) with the given gems
// at positions 0, 1, 2 (0 = none; the gems are made here too).
template <typename Lists>
Game::WeaponEntry& PutWeapon(Lists& l, int slot, int blade, int grip, std::initializer_list<int> gems = {}) {
    PutBlade(l, blade).assembledWeaponSlot = static_cast<uint8_t>(slot);
    PutGrip(l, grip).assembledWeaponSlot = static_cast<uint16_t>(slot);
    Game::WeaponEntry& w = l.weapons[slot - 1];
    w = {};
    w.index = static_cast<uint8_t>(slot), w.bladeSlot = static_cast<uint8_t>(blade), w.gripSlot = static_cast<uint8_t>(grip);
    int p = 0;
    for (int g : gems) {
        if (g != 0) PutGem(l, g, 90, static_cast<uint16_t>(slot));
        w.gemSlots[p++] = static_cast<uint8_t>(g);
    }
    return w;
}

// The carried items of a player mid-game: weapon 1 (blade 1, grip 1, gem 1) and shield 1
// (gem 2) equipped, body armour on limb 2, an accessory (limb 7), a loose gem, two misc
// stacks, and order rows naming every item.
inline void PutSampleInventory(SaveStateBody& body) {
    auto& l = body.inventory;
    PutWeapon(l, 1, 1, 1, {1}).equipped = 1;
    Game::ShieldEntry& shield = PutShield(l, 1);
    shield.equipped = 1;
    shield.gemSlots[0] = 128 + 2;
    PutGem(l, 2, 91, 128 + 1);
    PutGem(l, 3, 92);
    PutArmor(l, 1, 42, 2);
    PutArmor(l, 2, 50, 7);
    PutMisc(l, 1);
    PutMisc(l, 2, 111, 9);
    auto& o = body.inventoryOrder;
    o.weapons[0] = 1, o.blades[0] = 1, o.grips[0] = 1, o.shields[0] = 1;
    o.armor[0] = 2, o.armor[1] = 1;
    o.gems[0] = 3, o.gems[1] = 1, o.gems[2] = 2;
    o.misc[0] = 1, o.misc[1] = 2;
    // A stored weapon of its own parts.
    PutWeapon(body.storage, 3, 5, 6, {0, 7});
}

// The saved room: zone 3, room 0, a 4 x 3 grid of actor area 77 with two placements.
inline constexpr uint16_t kSavedZone = 3, kSavedScene = 77;
inline constexpr int16_t kRoomWidth = 4, kRoomHeight = 3;

// A state body that passes every content check against WriteSaveContent's files: the
// sample inventory, the player standing in the saved room under the near orbit camera,
// and the saved room current in room-cache slot 0 with one actor.
inline SaveStateBody ValidBody() {
    SaveStateBody body{};
    PutSampleInventory(body);
    body.scriptFlags[0] = 1;
    body.location.zone = kSavedZone;
    body.location.scene = kSavedScene;
    body.location.position = {200, -40, 300};
    body.location.facing = 1024;
    body.location.cameraYaw = 512;
    body.tavrek.hp = 90, body.tavrek.maximumHp = 100, body.tavrek.mp = 10, body.tavrek.maximumMp = 20;
    for (auto& limb : body.tavrek.limbs) limb.hp = limb.maximumHp = 15;
    body.tavrek.cameraDistance = 1536;
    body.camera.pitch = -384;
    body.camera.distance = 1536;
    body.camera.zoomMode = 1;
    body.camera.lookAt = {200 * 4096, -130 * 4096, 300 * 4096};
    body.random.shuffleIndex = 5;
    for (size_t i = 0; i < body.random.shuffle.size(); ++i) body.random.shuffle[i] = int32_t(i * 300);
    Game::RoomCacheEntry& current = body.roomCache[0];
    current.recency = 4, current.zone = kSavedZone, current.map = 0, current.nextSlot = 1;
    current.actors[0].spawnSlot = 2, current.actors[0].tileX = 3, current.actors[0].tileZ = 2;
    return body;
}

// A game saved with nothing carried: the player standing on the centre of tile (tileX,
// tileZ) of `room` in `zone` (actor area `scene`, floor height 0), facing 0, under the
// settled near orbit camera around him, the room current in room-cache slot 0 without
// actors, and the given script flags set.
inline SaveStateBody StandingBody(uint16_t zone, uint16_t room, uint16_t scene, uint8_t tileX, uint8_t tileZ,
                                  std::initializer_list<uint16_t> flags = {}) {
    SaveStateBody body{};
    for (uint16_t flag : flags) body.scriptFlags[flag] = 1;
    Game::SavedLocation& l = body.location;
    l.zone = zone, l.room = room, l.scene = scene;
    l.position = {tileX * 128 + 64, 0, tileZ * 128 + 64};
    l.previousTile = {tileX, tileZ, 0};
    l.savedPlacement.tile = {tileX, tileZ, 0};
    body.tavrek.hp = 90, body.tavrek.maximumHp = 100, body.tavrek.mp = 10, body.tavrek.maximumMp = 20;
    for (auto& limb : body.tavrek.limbs) limb.hp = limb.maximumHp = 15;
    body.tavrek.cameraDistance = Game::kNearDistance;
    body.camera.pitch = -384;
    body.camera.distance = Game::kNearDistance;
    body.camera.zoomMode = 1;
    body.camera.lookAt = {l.position[0] * 4096, -90 * 4096, l.position[2] * 4096};
    for (size_t i = 0; i < body.random.shuffle.size(); ++i) body.random.shuffle[i] = int32_t(i * 300);
    Game::RoomCacheEntry& current = body.roomCache[0];
    current.recency = 4, current.zone = zone, current.map = room, current.nextSlot = 1;
    return body;
}

// The battle module with the item bounds at their offset.
inline std::string BuildBattleModule(const std::array<uint32_t, 8>& bounds = kItemBounds) {
    std::string module(kItemBoundsOffset + 32 + 16, '\0');
    std::memcpy(module.data() + kItemBoundsOffset, bounds.data(), 32);
    return module;
}

// The content a ValidBody is checked against: zone 3 with the saved room (room 0) and a
// second room of the same extent, zone 4 with one room, the models of the sample
// inventory's blades and shields and the battle module.
// scene: the saved room's actor area (a ValidBody saved in another scene sets its
// location.scene to the same).
inline void WriteSaveContent(RoomDataFolder& data, const std::vector<uint8_t>& models = {0x2A, 0x31},
                             uint16_t scene = kSavedScene) {
    data.AddZone(kSavedZone, {}, {BuildRoomFile(SaveRoomSpec(kRoomWidth, kRoomHeight, scene, 2)),
                                  BuildRoomFile(SaveRoomSpec(kRoomWidth, kRoomHeight, 78, 3))});
    data.AddZone(4, {}, {BuildRoomFile(SaveRoomSpec(2, 2, 90, 1))});
    for (uint8_t m : models) {
        char path[16];
        std::snprintf(path, sizeof path, "OBJ/%02X.WEP", m);
        data.Add(path, std::string(64, 'w'));
    }
    data.Add("BATTLE/BATTLE.PRG", BuildBattleModule());
}

// Every slot of every list filled: weapons on their own blade and grip with a gem each,
// shields with a gem each, the rest loose; with order rows naming every carried item.
template <typename Lists>
void FillItemLists(Lists& l) {
    for (size_t w = 1; w <= Lists::kWeapons; ++w) PutWeapon(l, int(w), int(w), int(w), {int(w)});
    for (size_t s = 1; s <= Lists::kShields; ++s) {
        const int gem = int(Lists::kWeapons + s);
        PutShield(l, int(s)).gemSlots[0] = uint8_t(128 + gem);
        PutGem(l, gem, 95, uint16_t(128 + s));
    }
    for (size_t b = Lists::kWeapons + 1; b <= Lists::kBlades; ++b) PutBlade(l, int(b));
    for (size_t g = Lists::kWeapons + 1; g <= Lists::kGrips; ++g) PutGrip(l, int(g));
    for (size_t a = 1; a <= Lists::kArmor; ++a) PutArmor(l, int(a), uint8_t(40 + a % 40));
    for (size_t g = Lists::kWeapons + Lists::kShields + 1; g <= Lists::kGems; ++g) PutGem(l, int(g));
    for (size_t m = 1; m <= Lists::kMisc; ++m) PutMisc(l, int(m), uint16_t(110 + m % 300));
}
inline void FillOrderRows(Game::InventoryOrder& o) {
    auto fill = [](auto& rows) {
        for (size_t k = 0; k < rows.size(); ++k) rows[k] = uint8_t(k + 1);
    };
    fill(o.weapons), fill(o.blades), fill(o.grips), fill(o.shields), fill(o.armor), fill(o.gems), fill(o.misc);
}

// A live game standing still in the saved room of ValidBody: the player actor with its
// stats and model, its equipment expanded from the sample inventory, the room set up,
// the settled near orbit camera, the clocks and generators, and the room cache.
struct LiveGame {
    Game::Actor player{};
    Game::ActorStats stats{};
    std::unique_ptr<Game::ActorModel> model = std::make_unique<Game::ActorModel>();
    std::array<uint8_t, 88> roomInfo{};
    // Room actors in slots 1..: actor, stats and model.
    std::vector<std::unique_ptr<Game::Actor>> actors;
    std::vector<std::unique_ptr<Game::ActorStats>> actorStats;
    std::vector<std::unique_ptr<Game::ActorModel>> actorModels;

    // records false: only what the session's room entry makes (the player actor and its
    // model, the room, the view settings), not the records a save carries.
    explicit LiveGame(const SaveStateBody& body = ValidBody(), bool records = true) {
        using namespace Game;
        EnterRoom(body.location);
        if (records) FillRecords(body);
    }
    void EnterRoom(const Game::SavedLocation& l) {
        using namespace Game;
        g_Session.inGameSessionActive = true;
        player.stats = &stats;
        player.model = model.get();
        player.placementIndex = 128;
        g_PlayerActor = &player;
        g_ActorTable[0] = &player;
        g_ActorModelTable[0] = model.get();
        roomInfo[80] = uint8_t(l.scene), roomInfo[81] = uint8_t(l.scene >> 8);
        g_RoomSections.loaded = 1;
        g_RoomSections.sections[10] = roomInfo.data();
        g_RoomSections.lengths[10] = 88;
        g_RoomScene.currentZone = l.zone, g_RoomScene.currentRoom = l.room, g_RoomScene.lastAreaCode = l.scene;
        g_ViewNearDepth = 64;
        g_ProjectionDistance = 512;
        g_ViewContext.viewScale = 4096;
    }
    // The equipped blocks of the player from the live inventory's sample items.
    void Equip() {
        using namespace Game;
        const Inventory& inv = g_Inventory;
        stats.weapon.blade = ExpandBladeEntry(inv.blades[0]);
        stats.weapon.grip = ExpandGripEntry(inv.grips[0]);
        stats.weapon.gems[0] = ExpandGemEntry(inv.gems[0]);
        stats.weapon.ownSlot = 1;
        stats.weapon.dp = inv.blades[0].dp, stats.weapon.pp = inv.blades[0].pp;
        stats.weapon.name = inv.weapons[0].nameGlyphs;
        stats.shield.base = ExpandArmorEntry(inv.shields[0].base);
        stats.shield.gems[0] = ExpandGemEntry(inv.gems[1]);
        stats.shield.ownSlot = 1;
        stats.shield.dp = inv.shields[0].base.dp, stats.shield.pp = inv.shields[0].base.pp;
        EquippedArmor& worn = stats.bodyParts[1].armor;
        worn.part = ExpandArmorEntry(inv.armor[0]);
        worn.ownSlot = 1, worn.dp = inv.armor[0].dp, worn.pp = inv.armor[0].pp;
        stats.accessory.part = ExpandArmorEntry(inv.armor[1]);
        stats.accessory.ownSlot = 2, stats.accessory.dp = inv.armor[1].dp, stats.accessory.pp = inv.armor[1].pp;
    }
    void FillRecords(const SaveStateBody& body) {
        using namespace Game;
        g_Inventory = body.inventory;
        g_InventoryOrder = body.inventoryOrder;
        const SavedPlayer& t = body.tavrek;
        stats.hp = t.hp, stats.maximumHp = t.maximumHp, stats.mp = t.mp, stats.maximumMp = t.maximumMp;
        stats.strength = {30, 25}, stats.intelligence = {20, 18}, stats.agility = {15, 14};
        for (size_t i = 0; i < 6; ++i) stats.bodyParts[i].hp = stats.bodyParts[i].maximumHp = int16_t(t.limbs[i].hp);
        Equip();
        // Where the player stands.
        const SavedLocation& l = body.location;
        ActorModel& m = *model;
        m.x = int16_t(l.position[0]), m.y = int16_t(l.position[1]), m.z = int16_t(l.position[2]);
        m.facing = int16_t(l.facing);
        m.tilePosition = uint32_t(l.position[0] / 128) | uint32_t(l.floorLayer) << 8 | uint32_t(l.position[2] / 128) << 16;
        // The settled orbit camera around the look-at.
        FieldCamera& c = g_FieldCamera;
        c = FieldCamera{};
        c.yaw = l.cameraYaw, c.pitch = body.camera.pitch, c.distance = body.camera.distance;
        c.zoomMode = body.camera.zoomMode, c.zoomTarget = t.cameraDistance, c.targetYaw = 512;
        g_ViewContext.target = {body.camera.lookAt[0], body.camera.lookAt[1], body.camera.lookAt[2], 0};
        ComputeOrbitEye(Orbit{c.yaw, c.pitch, c.distance}, g_ViewContext.target, &g_ViewContext.eye);
        // The room cache: the saved room current.
        for (size_t e = 0; e < 4; ++e) g_RoomCache.slots[e] = body.roomCache[e];
        g_RoomCache.current = int32_t(body.roomCacheSlot);
        for (size_t i = 0; i < 97; ++i) g_RandomShuffleTable.entries[i] = body.random.shuffle[i];
        g_RandomShuffleTable.index = int32_t(body.random.shuffleIndex);
    }
    LiveGame(const LiveGame&) = delete;
    LiveGame& operator=(const LiveGame&) = delete;

    // A room actor in `slot` placed from placement `placement`.
    Game::Actor& AddActor(int slot, uint8_t placement, bool withModel = true) {
        actors.push_back(std::make_unique<Game::Actor>());
        actorStats.push_back(std::make_unique<Game::ActorStats>());
        Game::Actor& a = *actors.back();
        a.id = slot;
        a.placementIndex = placement;
        a.stats = actorStats.back().get();
        a.stats->hp = 40, a.stats->maximumHp = 50;
        Game::g_ActorTable[slot] = &a;
        if (withModel) {
            actorModels.push_back(std::make_unique<Game::ActorModel>());
            Game::g_ActorModelTable[slot] = actorModels.back().get();
            a.model = actorModels.back().get();
        }
        return a;
    }
};

}  // namespace OV::Test::SaveFixture
