/*
 * Decides whether a save state fits the installed content, and builds the state for a new game
 * after the ending. ValidateStateAgainstContent tests plain ranges first, then the items and
 * models, and loads rooms last. ValidateClearGameRestart adds the rules for a restarted campaign
 * before it calls that same check, and BuildEndingClearState passes its own result through it
 * before handing it out. The first rule that fails ends the work with an error text.
 */
#include "game/save/ContentValidation.h"

#include "content/ContentStore.h"
#include "content/ModuleData.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/SaveBlock.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/CombatModuleData.h"
#include "game/combat/Inventory.h"
#include "game/save/GameplayCapture.h"
#include "game/save/InventoryRules.h"
#include "game/save/LocationCheck.h"
#include "game/save/Resume.h"
#include "game/save/RoomContent.h"
#include "game/save/SaveStateBody.h"

#include <fmt/format.h>

#include <bitset>
#include <cstring>

namespace OV::Game::Save {
namespace {

using Core::MakeError;
using Core::Status;

// At 60 ticks a second this is 101 x 3600 x 60. The limit itself is already refused.
constexpr uint64_t kPlayTicksLimit = 21816000;  // 101 hours

// The battle module's item category table as the extracted content holds it, checked.
Core::Result<ItemCategoryTable> ReadContentItemCategories(const Content::ContentStore& store) {
    const Content::ModuleDataSection section = CombatModuleData();
    const Content::ModuleDataRecord* row = nullptr;
    for (const Content::ModuleDataRecord& r : section.records) {
        // The record that fills the live table is found by its destination address, so the module,
        // offset and size used below are the ones that belong to that table.
        if (r.destination == static_cast<const void*>(g_ItemIdBounds)) row = &r;
    }
    ItemCategoryTable bounds{};
    const Content::ContentEntry* entry = row != nullptr ? store.FindByPath(row->module) : nullptr;
    // The entry is tested first because a null row also gives a null entry, and row->size must not
    // be read then.
    if (entry == nullptr || row->size != sizeof bounds) return MakeError("BATTLE item category data is unavailable");
    std::array<uint8_t, sizeof bounds> bytes{};
    if (!store.ReadBytes(*entry, row->sourceOffset, bytes)) return MakeError("BATTLE item category data is unavailable");
    std::memcpy(bounds.data(), bytes.data(), sizeof bounds);
    if (bounds[0] < 1 || bounds[0] > 512) return MakeError("invalid BATTLE item category table");
    // The bounds must rise strictly and stay within 512, so no category is empty and no two
    // overlap. With entry 7 required to be 512, no entry could follow it.
    for (size_t k = 1; k < bounds.size(); ++k) {
        if (bounds[k - 1] >= bounds[k] || bounds[k] > 512) return MakeError("invalid BATTLE item category table");
    }
    if (bounds[7] != 512) return MakeError("unsupported BATTLE item category table");
    return bounds;
}

// Serves the inventory and the storage alike. A definition of 0 marks an empty place, whose
// leftover model number must not ask for a file.
template <typename Lists>
void CollectModels(const Lists& l, std::bitset<256>& models) {
    for (const BladeEntry& b : l.blades) {
        if (b.definition != 0) models.set(b.model);
    }
    for (const ShieldEntry& s : l.shields) {
        if (s.base.definition != 0) models.set(s.base.model);
    }
}

Status CheckEquipmentModels(const Content::ContentStore& store, const SaveStateBody& body) {
    std::bitset<256> models;
    CollectModels(body.inventory, models);
    CollectModels(body.storage, models);
    // Each model is looked up once, however many items use it. Model 26 is looked for as
    // OBJ/1A.WEP, and reading one byte shows that the file can really be read. An item in use with
    // model 0 is refused.
    for (uint32_t m = 0; m < models.size(); ++m) {
        if (!models.test(m)) continue;
        const std::string path = fmt::format("OBJ/{:02X}.WEP", m);
        const Content::ContentEntry* entry = store.FindByPath(path);
        std::array<uint8_t, 1> first{};
        if (m == 0 || entry == nullptr || entry->size == 0 || !store.ReadBytes(*entry, 0, first)) {
            return MakeError("required equipment model is unavailable: " + path);
        }
    }
    return {};
}

Status CheckRoomCache(const Content::ContentStore& store, const SaveStateBody& body) {
    for (size_t e = 0; e < body.roomCache.size(); ++e) {
        const RoomCacheEntry& entry = body.roomCache[e];
        if (entry.nextSlot > 7 || entry.recency > 4) return MakeError("invalid room-cache cursor or recency");
        // Recency 0 means the entry is inactive. It must then hold no actors, and its zone and map
        // are not looked at.
        if (entry.recency == 0) {
            for (const RoomCacheActor& a : entry.actors) {
                if (a.spawnSlot != 0) return MakeError("inactive room cache contains actor references");
            }
            continue;
        }
        // Comparing only with earlier entries covers each pair once. Two active entries for one
        // room would leave it open which of them holds its state.
        for (size_t earlier = 0; earlier < e; ++earlier) {
            const RoomCacheEntry& other = body.roomCache[earlier];
            if (other.recency != 0 && other.zone == entry.zone && other.map == entry.map) {
                return MakeError("duplicate active room-cache identity");
            }
        }
        Core::Result<RoomContent> room = LoadRoomContentForResume(store, entry.zone, entry.map);
        if (!room) return MakeError("room cache: " + room.ErrorText());
        // Starts empty for each room, so a spawn slot may turn up again in another room but not
        // twice in the same one.
        std::bitset<256> used;
        for (const RoomCacheActor& a : entry.actors) {
            if (a.spawnSlot == 0) continue;
            // Spawn slots count from 1, with 0 for an unused place, so the placement count itself
            // is still valid. Tiles count from 0 and must stay below the width and height.
            if (a.spawnSlot > room->placementCount || used.test(a.spawnSlot) || a.tileX >= room->collisionWidth ||
                a.tileZ >= room->collisionHeight) {
                return MakeError("room cache contains an invalid actor reference");
            }
            used.set(a.spawnSlot);
        }
    }
    return {};
}

}  // namespace

// A null entry means an ordinary save, which must match its saved room, camera and room cache.
// With an entry, the starting tile is checked in their place.
Status ValidateStateAgainstContent(const SaveStateBody& body, const NewGameEntry* entry) {
    const SavedLocation& location = body.location;
    // The unsigned casts let one comparison refuse negative angles as well as those above 4095.
    // The limit on roomCacheSlot also guards the index into roomCache further down.
    if (location.zone < 1 || location.zone > 255 || location.room > 255 || location.scene > 1023 ||
        static_cast<uint32_t>(location.facing) > 4095 || static_cast<uint32_t>(location.cameraYaw) > 4095 ||
        body.roomCacheSlot > 3 || body.playTicks >= kPlayTicksLimit) {
        return MakeError("invalid location, angle, room-cache slot or clock");
    }
    bool shuffleValid = body.random.shuffleIndex <= 96;
    for (int32_t word : body.random.shuffle) shuffleValid = shuffleValid && static_cast<uint32_t>(word) <= 0x7FFF;
    if (!shuffleValid) return MakeError("invalid random shuffle state");
    const ScriptTimer& timer = body.sceneTimer;
    // The cast turns a negative part such as -1 into 255, which the limit of 59 refuses. Hours
    // have no upper limit here.
    if (uint8_t(timer.frames) > 59 || uint8_t(timer.seconds) > 59 || uint8_t(timer.minutes) > 59 || timer.hours < 0) {
        return MakeError("invalid scene timer");
    }
    const SavedPlayer& tavrek = body.tavrek;
    if (tavrek.cameraDistance != 1536 && tavrek.cameraDistance != 2304) {
        return MakeError("saved camera distance is not a field camera preset");
    }
    // HP must be at least 1, so a state with a dead player is not accepted. MP may be 0, but a
    // negative value such as -1 reads as 65535 in the comparison.
    if (tavrek.maximumHp < 1 || tavrek.hp < 1 || tavrek.hp > tavrek.maximumHp || tavrek.maximumMp < 0 ||
        uint16_t(tavrek.mp) > uint16_t(tavrek.maximumMp)) {
        return MakeError("invalid Tavrek HP/MP");
    }
    for (const SavedLimb& limb : tavrek.limbs) {
        if (int16_t(limb.maximumHp) < 0 || limb.hp > limb.maximumHp) return MakeError("invalid Tavrek limb HP");
    }
    if (entry == nullptr) {
        if (Status camera = CheckOrbitCamera(body); !camera) return camera;
    }
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (store == nullptr) return MakeError("extracted content is not open");

    Core::Result<ItemCategoryTable> bounds = ReadContentItemCategories(*store);
    if (!bounds) return std::move(bounds).TakeError();
    ItemCategoryTable live{};
    std::memcpy(live.data(), g_ItemIdBounds, sizeof live);
    // An all-zero live table counts as not filled yet and is let through. Once it holds data it
    // must equal the content's table, or item numbers would be sorted by two different rules.
    if (live != ItemCategoryTable{} && live != *bounds) return MakeError("live BATTLE item categories disagree with content");
    if (Status items = ValidateInventoryModel(body, *bounds); !items) return items;
    if (Status models = CheckEquipmentModels(*store, body); !models) return models;

    Core::Result<RoomContent> room = LoadRoomContentForResume(*store, location.zone, location.room);
    if (!room) return std::move(room).TakeError();
    if (entry != nullptr) {
        // The tile is packed into the condition word, x in bits 8 to 12 and z in bits 26 to 30:
        // 0x0C000500 is tile (5, 3).
        const uint32_t tileX = (entry->conditionWord >> 8) & 0x1F, tileZ = (entry->conditionWord >> 26) & 0x1F;
        if (tileX >= uint32_t(room->collisionWidth) || tileZ >= uint32_t(room->collisionHeight) ||
            entry->tileWord >= 0x4000) {
            return MakeError("clear-game entry requires an in-bounds static starting-room tile");
        }
    } else {
        if (Status placed = CheckLocationAgainstRoom(location, *room); !placed) return placed;
        const RoomCacheEntry& current = body.roomCache[body.roomCacheSlot];
        // The cache entry that the state calls current must be active and name the same room as
        // the saved location.
        if (current.recency == 0 || current.zone != location.zone || current.map != location.room) {
            return MakeError("current cache does not identify the saved room");
        }
    }
    // Left to the end because it loads the content of each active room in the cache.
    return CheckRoomCache(*store, body);
}

Status ValidateClearGameRestart(const SaveState& state) {
    const SaveStateBody& body = state.body;
    if (!state.hasNewGameEntry) return ValidateStateAgainstContent(body);
    const auto& flags = body.scriptFlags;
    const uint8_t mirror = flags[kFlagModeBit3Mirror];
    const uint32_t modeBit3 = (body.settings.optionFlags >> 3) & 1;
    // The mirror flag holds the opposite of option bit 3, so the two must differ: option flags of
    // 0x08 need a mirror of 0. The clock and the save count must be back at 0, and both the entry
    // and the location must name zone 1, room 0.
    if (flags[0] < 1 || flags[0] > 99 || flags[1] != 1 || flags[2] > 1 || body.playTicks != 0 ||
        body.settings.currentGameSaves != 0 || (body.settings.menuFlags & 0x20) != 0 || mirror > 1 ||
        (modeBit3 ^ mirror) != 1 || state.newGameEntry.zone != 1 || state.newGameEntry.room != 0 ||
        body.location.zone != 1 || body.location.room != 0) {
        return MakeError("invalid original clear-game restart state");
    }
    // Flags below 16 may carry over from the finished game. From 16 up only the mirror flag may be
    // set.
    for (size_t i = 16; i < flags.size(); ++i) {
        if (i != size_t(kFlagModeBit3Mirror) && flags[i] != 0) {
            return MakeError("clear game retains per-campaign script flags");
        }
    }
    bool reset = body.visits.maps == decltype(body.visits.maps){} && body.visits.areas == decltype(body.visits.areas){};
    for (const ItemStackEntry& m : body.inventory.misc) reset = reset && m.definition == 0;
    for (uint8_t row : body.inventoryOrder.misc) reset = reset && row == 0;
    // Only the first 64 misc places of the storage have to be empty.
    for (size_t i = 0; i < 64; ++i) reset = reset && body.storage.misc[i].definition == 0;
    if (!reset) return MakeError("clear game retains reset inventory or map visits");
    return ValidateStateAgainstContent(body, &state.newGameEntry);
}

Core::Result<SaveState> BuildEndingClearState() {
    // The restart point the ending staged is the session's start location.
    static_assert(sizeof(NewGameEntry) == sizeof(RoomDestination));
    NewGameEntry pending;
    std::memcpy(&pending, &g_StartLocation, sizeof pending);
    // The signed cast refuses a flag 0 of 128 or more as well as 0. Values from 100 to 127 pass
    // here and are refused by ValidateClearGameRestart.
    if (IsResumePending() || g_Session.inGameSessionActive || !g_Session.endingClearPending || pending.zone != 1 ||
        pending.room != 0 || static_cast<int8_t>(GetScriptFlag(0)) <= 0) {
        return MakeError("no original ending clear-save inputs are pending");
    }
    SaveState state{};
    state.generation = 1;
    state.newGameEntry = pending;
    state.hasNewGameEntry = 1;
    SaveStateBody& body = state.body;
    // The capture has to come first, because the lines below overwrite parts of what it filled in.
    CaptureRawGlobals(body, true);
    body.tavrek = PlayerSpawnRecord();
    body.settings.menuFlags = static_cast<uint16_t>(body.settings.menuFlags & ~0x20u);
    body.settings.currentGameSaves = 0;
    // Stores the opposite of option bit 3, as ValidateClearGameRestart demands.
    body.scriptFlags[kFlagModeBit3Mirror] = (body.settings.optionFlags & 0x08) == 0 ? 1 : 0;
    body.inventory.misc = {};
    body.inventoryOrder.misc = {};
    body.location = {};
    body.location.zone = 1;
    // The clock, the map visits and the script flags from 16 up are not changed after the capture,
    // so leftovers there make the build fail with an error and are not quietly wiped.
    if (Status valid = ValidateClearGameRestart(state); !valid) return std::move(valid).TakeError();
    return state;
}

}  // namespace OV::Game::Save
