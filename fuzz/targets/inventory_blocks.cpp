// One input read as the carried items of a save (the Inventory, its order lists) and
// as a container's offered items: every inventory operation, the pickup, the
// equipped blocks and their write-back run over it.
#include "fuzz/FuzzTarget.h"
#include "game/base/Actor.h"
#include "game/combat/CombatReset.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemPickup.h"

#include <algorithm>
#include <cstring>
#include <memory>

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    Game::ResetCombatState();
    std::fill(std::begin(Game::g_ItemIdBounds), std::end(Game::g_ItemIdBounds), 0u);
    const auto take = [&](void* out, size_t bytes) {
        const size_t n = std::min(bytes, size);
        std::memcpy(out, data, n);
        data += n;
        size -= n;
    };
    static Game::Actor player{};
    static Game::ActorStats stats{};
    player = {};
    stats = {};
    player.stats = &stats;
    player.retain = 1;
    Game::g_ActorTable[0] = &player;
    static auto work = std::make_unique<Game::PickupWorkArea>();
    static Game::ContainerContents contents{};
    *work = {};
    contents = {};
    take(&Game::g_Inventory, sizeof Game::g_Inventory);
    take(&Game::g_InventoryOrder, sizeof Game::g_InventoryOrder);
    take(&contents, sizeof contents);
    take(&Game::g_SelectedItemStack, sizeof Game::g_SelectedItemStack);
    take(Game::g_ItemIdBounds, sizeof Game::g_ItemIdBounds);

    // The equipped blocks from the entries, and back.
    Game::EquipPlayerWeapon(&Game::g_Inventory.weapons[0]);
    Game::EquipPlayerShield(&Game::g_Inventory.shields[0]);
    for (int limb = 0; limb < 6; ++limb) Game::EquipPlayerArmor(limb, &Game::g_Inventory.armor[limb]);
    Game::EquipPlayerAccessory(&Game::g_Inventory.armor[6]);
    Game::StoreEquipmentBack();

    // Tests and transfers from a copy into the Inventory, then removal and compaction.
    auto source = std::make_unique<Game::Inventory>(Game::g_Inventory);
    for (int32_t kind = 0; kind < 8; ++kind) {
        for (int32_t i = 0; i < 64; i += 7) {
            (void)Game::HasContainerRoom(static_cast<uint32_t>(kind), nullptr, i, source.get());
            (void)Game::HasContainerRoom(static_cast<uint32_t>(kind) | Game::kTransferBit | (uint32_t{source->misc[i % 64].count} << 8),
                                         nullptr, i, source.get());
        }
        Game::RemoveInventoryEntry(kind, 1 + (source->misc[kind].index % 70));
        Game::CompactInventoryContainer(kind);
        (void)Game::AppendContainerOrder(kind, source->misc[kind + 8].index);
    }
    for (int i = 0; i < 64; ++i) {
        (void)Game::InventoryHasItem(source->misc[i].definition);
        (void)Game::ConsumeInventoryItem(source->misc[i].definition);
    }

    // The pickup of the offered items.
    Game::g_PickupWork = work.get();
    Game::g_DefaultPickupContents = &contents;
    Game::BeginItemPickup(nullptr);
    Game::RefreshPickupFitFlags();
    for (int32_t r = 0; r < work->rowCount; ++r) {
        for (uint32_t filter = 0; filter < 8; ++filter) (void)Game::MatchesPickupFilter(filter, work->rows[r]);
    }
    for (int round = 0; round < 3 && Game::CommitItemPickup() != 0; ++round) Game::RefreshPickupFitFlags();
    Game::ClearItemPickupList();
    Game::g_PickupWork = nullptr;
    Game::g_ActorTable[0] = nullptr;
}
