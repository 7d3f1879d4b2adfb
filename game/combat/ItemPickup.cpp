/*
 * Turns the contents of a container or a chain of loot records into rows the loot screen can show.
 * Each available piece is copied into the staging block, then gets a row for display and a pointer
 * to its presence byte in the source. Pieces that find no room set the overflow mark and keep
 * their presence byte. Committing clears the bytes of the offered pieces and starts again from the
 * same source, so the rest comes in the next batch. The source must therefore stay alive and
 * writable until the last commit.
 */
#include "game/combat/ItemPickup.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/Actor.h"
#include "game/base/ScriptFlags.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

ItemPickupList g_ItemPickupList{};
PickupWorkArea* g_PickupWork = nullptr;
ContainerContents* g_DefaultPickupContents = nullptr;

namespace {

constexpr const char* kChannel = "inventory";

Inventory* Staging() {
    if (g_PickupWork == nullptr) {
        Core::LogFormatPlain(Core::LogLevel::Error, kChannel, "item staging without an open pickup: refused");
        return nullptr;
    }
    return &g_PickupWork->staging;
}

// Copies a part into the first free entry of its kind in the staging block and numbers
// the copy by its slot (1-based); null when no pickup is open or the kind is full.
template <typename Entry, size_t N>
Entry* StagePart(int32_t kind, std::array<Entry, N> Inventory::*list, const Entry& part) {
    Inventory* s = Staging();
    if (s == nullptr) return nullptr;
    // A full container shows as an index at or beyond the capacity. The copy's number is the index
    // plus 1 (index 0 becomes 1), which leaves 0 free to mean no part.
    const int32_t free = FindFreeContainerEntry(kind, s);
    if (free >= ContainerCapacity(kind)) return nullptr;
    Entry& entry = (s->*list)[free];
    entry = part;
    entry.index = static_cast<decltype(entry.index)>(free + 1);
    return &entry;
}

}  // namespace

const LootRecord* NextLootRecord(const LootRecord* record) { return record->next; }

int32_t StageBlade(const BladeEntry& part, uint8_t parent) {
    BladeEntry* entry = StagePart(kKindBlade, &Inventory::blades, part);
    if (entry == nullptr) return 0;
    entry->assembledWeaponSlot = parent;
    return entry->index;
}

int32_t StageGrip(const GripEntry& part, uint16_t parent) {
    GripEntry* entry = StagePart(kKindGrip, &Inventory::grips, part);
    if (entry == nullptr) return 0;
    entry->assembledWeaponSlot = parent;
    return entry->index;
}

int32_t StageGem(const GemEntry& part, uint16_t parent) {
    GemEntry* entry = StagePart(kKindGem, &Inventory::gems, part);
    if (entry == nullptr) return 0;
    entry->equippedItemSlot = parent;
    return entry->index;
}

int32_t StageArmor(const ArmorEntry& part) {
    const ArmorEntry* entry = StagePart(kKindArmor, &Inventory::armor, part);
    return entry == nullptr ? 0 : entry->index;
}

// Room for the shield and all its gems is tested before anything is written, so a shield is staged
// whole or not at all.
int32_t StageShield(const ContainerContents::ShieldGroup& shield) {
    Inventory* s = Staging();
    if (s == nullptr) return 0;
    int32_t gems = 0;
    for (const GemEntry& g : shield.gems) gems += g.definition != 0 ? 1 : 0;
    if (CountInventoryEntries(kKindShield, s) >= ContainerCapacity(kKindShield) ||
        CountInventoryEntries(kKindGem, s) + gems > ContainerCapacity(kKindGem)) {
        return 0;
    }
    const int32_t free = FindFreeContainerEntry(kKindShield, s);
    ShieldEntry& entry = s->shields[free];
    // Clears what the entry held before, so gem slots without a gem read 0.
    entry = {};
    entry.base = shield.base;
    // The staged shield keeps its slot in the base's limb byte; byte 0 stays 0.
    entry.base.limb = static_cast<uint8_t>(free + 1);
    for (int32_t g = 0; g < 3; ++g) {
        if (shield.gems[g].definition != 0) {
            // A gem's parent number is 128 plus the 1-based shield slot, which sets it apart from
            // a weapon's 1 to 8: index 2 gives 131. Each gem keeps its position, so a gap between
            // gems stays a gap.
            entry.gemSlots[g] = static_cast<uint8_t>(StageGem(shield.gems[g], static_cast<uint16_t>(128 + free + 1)));
        }
    }
    return free + 1;
}

// Like a shield, a weapon is staged whole or not at all: the weapon, blade, grip and gem
// containers are all tested first. The parts are then staged with the weapon's slot as their
// parent, and the slots they receive go into the weapon entry, so the links run both ways.
int32_t StageWeapon(const ContainerContents::WeaponGroup& weapon) {
    Inventory* s = Staging();
    if (s == nullptr) return 0;
    int32_t gems = 0;
    for (const GemEntry& g : weapon.gems) gems += g.definition != 0 ? 1 : 0;
    if (CountInventoryEntries(kKindWeapon, s) >= ContainerCapacity(kKindWeapon) ||
        CountInventoryEntries(kKindBlade, s) >= ContainerCapacity(kKindBlade) ||
        CountInventoryEntries(kKindGrip, s) >= ContainerCapacity(kKindGrip) ||
        CountInventoryEntries(kKindGem, s) + gems > ContainerCapacity(kKindGem)) {
        return 0;
    }
    const int32_t free = FindFreeContainerEntry(kKindWeapon, s);
    const auto slot = static_cast<uint8_t>(free + 1);
    WeaponEntry entry{};
    entry.index = slot;
    entry.bladeSlot = static_cast<uint8_t>(StageBlade(weapon.blade, slot));
    entry.gripSlot = static_cast<uint8_t>(StageGrip(weapon.grip, slot));
    for (int32_t g = 0; g < 3; ++g) {
        if (weapon.gems[g].definition != 0) entry.gemSlots[g] = static_cast<uint8_t>(StageGem(weapon.gems[g], slot));
    }
    entry.nameGlyphs = weapon.name;
    s->weapons[free] = entry;
    return slot;
}

int32_t StageItemStack(const ContainerContents::StackGroup& stack) {
    Inventory* s = Staging();
    if (s == nullptr) return 0;
    // A stack of exactly 100 still passes. A refusal answers 0, which AddPickupOffer treats like a
    // full container.
    if (stack.count > kMaxStackCount) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "item {} offered in a stack of {}: refused", stack.item,
                        stack.count);
        return 0;
    }
    const int32_t free = FindFreeContainerEntry(kKindItemStack, s);
    if (free >= ContainerCapacity(kKindItemStack)) return 0;
    s->misc[free] = ItemStackEntry{stack.item, stack.count, static_cast<uint8_t>(free + 1)};
    return free + 1;
}

bool HasStagingRoom(int32_t kind, int32_t n) {
    if (g_PickupWork == nullptr || kind < 0 || kind >= kKindCount) return false;
    return CountInventoryEntries(kind, &g_PickupWork->staging) + n <= ContainerCapacity(kind);
}

// Script flag 1 plus 1 is the mask tested against the presence bits: flag 0 tests bit 0, flag 1
// tests bit 1 and flag 2 tests both. A presence of 3 passes for all three, and a presence of 0
// never passes.
bool IsAvailableInRound(uint32_t presence) { return (presence & (GetScriptFlag(1) + 1u)) != 0; }

bool CheckPickupCapacity(uint8_t* presence) {
    (void)presence;
    // A full list marks the overflow, so that CommitItemPickup knows a further batch is needed.
    if (g_ItemPickupList.used < kPickupOfferCapacity) return true;
    g_ItemPickupList.overflow = 1;
    return false;
}

void AppendOfferRow(int32_t kind, int32_t slot) {
    if (g_PickupWork == nullptr || g_PickupWork->rowCount >= kPickupOfferCapacity) return;
    // The fit flag starts at 0 and holds no answer until RefreshPickupFitFlags has tested the row.
    g_PickupWork->rows[g_PickupWork->rowCount++] =
        PickupOfferRow{static_cast<uint8_t>(kind), static_cast<uint8_t>(slot), 0, 0};
}

void AddPickupOffer(uint8_t* presence, int32_t kind, int32_t slot) {
    // Slots arrive 1-based, with 0 for a piece that could not be staged. Its presence byte is not
    // recorded, so a commit leaves it set and the piece is offered again. A staged piece in slot 1
    // gets a row with index 0.
    if (slot == 0 || g_ItemPickupList.used >= kPickupOfferCapacity) {
        g_ItemPickupList.overflow = 1;
        return;
    }
    AppendOfferRow(kind, slot - 1);
    g_ItemPickupList.offers[g_ItemPickupList.used++] = presence;
}

namespace {

// Offers one piece when it is available this round and the list has room; stage puts
// it into the staging block and answers its slot.
template <typename Stage>
void OfferPiece(uint8_t* presence, int32_t kind, Stage&& stage) {
    if (!IsAvailableInRound(*presence)) return;
    // The list is tested before stage() runs, so no piece takes up staging room without a place in
    // the list.
    if (!CheckPickupCapacity(presence)) return;
    AddPickupOffer(presence, kind, stage());
}

}  // namespace

void OfferContainerContents(ContainerContents& c) {
    OfferPiece(&c.weaponPresence, kKindWeapon, [&] { return StageWeapon(c.weapon); });
    OfferPiece(&c.bladePresence, kKindBlade, [&] { return StageBlade(c.blade, 0); });
    OfferPiece(&c.gripPresence, kKindGrip, [&] { return StageGrip(c.grip, 0); });
    OfferPiece(&c.shieldPresence, kKindShield, [&] { return StageShield(c.shield); });
    for (ContainerContents::ArmorGroup& a : c.armor) OfferPiece(&a.presence, kKindArmor, [&] { return StageArmor(a.armor); });
    OfferPiece(&c.gemPresence, kKindGem, [&] { return StageGem(c.gem, 0); });
    for (ContainerContents::StackGroup& s : c.stacks) {
        // An empty stack is skipped before the offer; it neither takes a row nor marks an
        // overflow.
        if (s.item == 0 || s.count == 0) continue;
        OfferPiece(&s.presence, kKindItemStack, [&] { return StageItemStack(s); });
    }
}

// A loot record (a defeat's or a script's) keeps each won piece with its own state
// byte (3 when filled); the state bytes serve as the offers' presence bytes.
void OfferLootRecord(LootRecord& r) {
    const auto filled = [&](int piece) { return r.pieceStates[piece] == kLootFilled; };
    // The blade's state byte stands for the whole weapon: without the blade, no grip or weapon gem
    // is offered from this record. Clearing that one byte on commit also keeps the assembled parts
    // from coming round again.
    OfferPiece(&r.pieceStates[kLootBlade], kKindWeapon, [&] {
        ContainerContents::WeaponGroup weapon{};
        weapon.blade = r.blade;
        if (filled(kLootGrip)) weapon.grip = r.grip;
        for (int i = 0; i < 3; ++i)
            if (filled(kLootWeaponGems + i)) weapon.gems[i] = r.weaponGems[i];
        weapon.name = r.weapon.nameGlyphs;
        return StageWeapon(weapon);
    });
    OfferPiece(&r.pieceStates[kLootShield], kKindShield, [&] {
        ContainerContents::ShieldGroup shield{};
        shield.base = r.shield.base;
        for (int i = 0; i < 3; ++i)
            if (filled(kLootShieldGems + i)) shield.gems[i] = r.shieldGems[i];
        return StageShield(shield);
    });
    for (int i = 0; i < 2; ++i)
        OfferPiece(&r.pieceStates[kLootArmor + i], kKindArmor, [&] { return StageArmor(r.armor[i]); });
    OfferPiece(&r.pieceStates[kLootAccessory], kKindArmor, [&] { return StageArmor(r.accessory); });
    for (LootRecord::Item& item : r.items) {
        if (item.id == 0 || item.count == 0) continue;
        OfferPiece(&item.state, kKindItemStack, [&] {
            const ContainerContents::StackGroup stack{item.id, item.state, item.count};
            return StageItemStack(stack);
        });
    }
}

void BeginItemPickup(const LootRecord* source) {
    // The list and the staging block are cleared together, because rows refer to staged entries by
    // index. The source pointer is a parameter by value, so it survives the clearing even when it
    // was read from the list.
    g_ItemPickupList = {};
    g_ItemPickupList.source = source;
    if (g_PickupWork != nullptr) {
        g_PickupWork->rowCount = 0;
        g_PickupWork->cursor = 0;
        g_PickupWork->firstRow = 0;
        g_PickupWork->staging = {};
    }
    if (source == nullptr) {
        if (g_DefaultPickupContents != nullptr) OfferContainerContents(*g_DefaultPickupContents);
        return;
    }
    // The loot queue is a short chain on the heap; a loop in it would be a broken list.
    int32_t records = 0;
    for (const LootRecord* r = source; r != nullptr; r = NextLootRecord(r)) {
        // A chain of 256 records is accepted; the 257th stops the game.
        if (++records > 256) {
            Core::FatalStop(kChannel, "loot record chain does not end");
        }
        // The list keeps writable pointers to the record's state bytes, which CommitItemPickup
        // sets to 0, so the const is cast away here.
        OfferLootRecord(*const_cast<LootRecord*>(r));
    }
}

void RefreshPickupFitFlags() {
    PickupWorkArea* w = g_PickupWork;
    if (w == nullptr) return;
    for (int32_t i = 0; i < w->rowCount; ++i) {
        PickupOfferRow& row = w->rows[i];
        // The request holds the kind alone. Bit 4 is clear, so room is tested and nothing moves,
        // and the null destination means the Inventory itself.
        row.fits = HasContainerRoom(row.kind, nullptr, row.slot, &w->staging) != 0 ? 1 : 0;
    }
    const int32_t rows = w->rowCount;
    if (rows <= 8) {
        // When all rows fit on the screen, scroll and cursor merge into one row number, held to
        // the last row: cursor 5 with first row 3 and 6 rows gives min(8, 5) = 5. An empty list
        // gives 0.
        const int32_t at = std::min(w->cursor + w->firstRow, std::max(rows - 1, 0));
        w->cursor = static_cast<uint8_t>(at);
        w->firstRow = 0;
        return;
    }
    // Keeps the window of 8 full after rows have gone: with 10 rows, a first row of 5 becomes 2.
    if (w->firstRow > rows - 8) w->firstRow = static_cast<uint8_t>(rows - 8);
    // On the bottom line with more rows below, the window moves down by one and the cursor up by
    // one. The selected row stays the same (7 + 0 becomes 6 + 1) and the next one comes into view.
    if (w->cursor == 7 && w->firstRow + 8 < rows) {
        w->cursor = 6;
        ++w->firstRow;
    }
}

// A blade or grip filter also matches assembled weapons, since they contain those parts. For the
// gem filter, a shield or weapon answers its number of set gems, 0 to 3, so the result is a count
// and not just 0 or 1.
int32_t MatchesPickupFilter(uint32_t filter, const PickupOfferRow& row) {
    if (filter > 6) return 0;
    if (filter != kKindBlade && filter != kKindGrip && filter != kKindGem) return row.kind == filter ? 1 : 0;
    if (filter != kKindGem) return (row.kind == filter || row.kind == kKindWeapon) ? 1 : 0;
    if (row.kind == kKindGem) return 1;
    if (g_PickupWork == nullptr) return 0;
    const Inventory& s = g_PickupWork->staging;
    // The capacity byte comes with the item: only the three gem slots there are count.
    const auto countGems = [](const std::array<uint8_t, 4>& slots, uint32_t capacity) {
        if (capacity > 3) {
            Core::LogFormat(Core::LogLevel::Error, kChannel, "gem capacity {} beyond the 3 gem slots: 3 counted",
                            capacity);
            capacity = 3;
        }
        int32_t n = 0;
        // Slots beyond the capacity are ignored: slots 5, 0, 7 with capacity 2 count as one gem.
        for (uint32_t g = 0; g < capacity; ++g) n += slots[g] != 0 ? 1 : 0;
        return n;
    };
    if (row.kind == kKindShield && row.slot < Inventory::kShields) {
        const ShieldEntry& shield = s.shields[row.slot];
        return countGems(shield.gemSlots, shield.base.gemCapacity);
    }
    if (row.kind == kKindWeapon && row.slot < Inventory::kWeapons) {
        const WeaponEntry& weapon = s.weapons[row.slot];
        // A weapon's gem capacity comes from its grip, so the 1-based grip slot is bounded before
        // it is used as an index.
        if (!IsPartSlot(weapon.gripSlot, Inventory::kGrips)) return 0;
        return countGems(weapon.gemSlots, s.grips[weapon.gripSlot - 1].gemCapacity);
    }
    return 0;
}

// Unlike BeginItemPickup, this offers nothing and leaves the staging block as it is.
void ResetItemPickupList(const LootRecord* source) {
    g_ItemPickupList = {};
    g_ItemPickupList.source = source;
    if (g_PickupWork != nullptr) {
        g_PickupWork->rowCount = 0;
        g_PickupWork->cursor = 0;
        g_PickupWork->firstRow = 0;
    }
}

void ClearItemPickupList() { g_ItemPickupList = {}; }

int32_t CommitItemPickup() {
    // Without an overflow there is no further batch, and the presence bytes are left untouched.
    if (g_ItemPickupList.overflow == 0) return 0;
    // Every listed offer is cleared, whatever its row's fit flag says. With these bytes at 0, the
    // next pass skips those pieces and reaches the ones left over.
    for (int32_t i = 0; i < g_ItemPickupList.used && i < kPickupOfferCapacity; ++i) {
        if (g_ItemPickupList.offers[i] != nullptr) *g_ItemPickupList.offers[i] = 0;
    }
    BeginItemPickup(g_ItemPickupList.source);
    return g_PickupWork != nullptr && g_PickupWork->rowCount != 0 ? 1 : 0;
}

void ResetItemPickupState() {
    g_ItemPickupList = {};
    g_PickupWork = nullptr;
    g_DefaultPickupContents = nullptr;
}

}  // namespace OV::Game
