/*
 * Runs the item storage menu, in which entries move between the bag and the container, as nested
 * step machines that are called again and again. RunItemStorageScreen loads item data, fills
 * working blocks, shows the top menu, runs the list for the chosen side and stores the bag block
 * when it ends. The list takes chosen entries out of the browsed block into a selection image, and
 * only the leave prompt moves that selection into the destination. The sub-screens open with a
 * nonzero argument and are then polled with 0. A result of 0 means still running, -1 back, -2
 * close the whole menu, and a positive number a finished choice. Position and steps live in
 * g_StorageScreen, the items in the buffer of g_StorageView, which has to be set before the screen
 * starts.
 */
#include "game/menu/StorageScreen.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/ItemData.h"
#include "game/combat/ItemTexts.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/ItemDetail.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuHelpers.h"
#include "game/menu/StorageBlocks.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <vector>

namespace OV::Game {

// One state serves all the screens here. The view and its remembered rows outlast a visit to the
// list: opening the list clears them only when the cursor memory option is 0.
StorageScreenState g_StorageScreen{};

namespace {

using Audio::PlaySfx;
using Audio::PlaySystemSfx4;
using Audio::PlaySystemSfx5;
using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

// Indexed by category 0 to 6, in the same order as the capacity tables. A view number is the
// category plus 1, because view 0 is the selection.
constexpr const char* kCategoryLabels[7] = {"WEAPON", "BLADE", "GRIP", "SHIELD", "ARMOR", "GEM", "MISC"};
// Stacks whose definition is this number or higher get a refusal on the move row and on both
// discard rows.
constexpr uint32_t kKeyItemFirst = 458;
// OpenRows adds 0 to 6 for the category views and 7 for the selection. The low byte, 81, picks the
// cursor memory pair that is filled before a list opens.
constexpr uint32_t kListCodeBase = 102993;

// Values of listStep. kBuild and kRebuild lead to the same build, but kRebuild first waits for the
// windows to be idle. kSecondChoice is browsing with one row marked. DrawStorageListPanel compares
// with 2 and 6 as plain numbers, so kBrowse and kSecondChoice have to keep those values.
enum ListState : uint8_t {
    kBuild = 1, kBrowse = 2, kSwitching = 3, kRebuild = 4, kBackToBrowse = 5, kSecondChoice = 6,
    kDetail = 7, kActions = 9, kGoTo = 10, kDiscard = 11, kSort = 12, kLeavePrompt = 15, kLeaving = 17,
};

// The shoulder buttons of the pad word (L2 bit 0, R2 bit 1, L1 bit 2, R1 bit 3).
constexpr uint32_t kPadL1 = 0x0004, kPadR1 = 0x0008;

// The confirming answer goes first: both users of this list take result 0 as yes.
void OpenTwoRows(int32_t listNumber, MenuTextSpan first, MenuTextSpan second) {
    const MenuListEntry entries[2] = {{first, {}}, {second, {}}};
    const uint32_t values[2] = {0, 0};
    OpenMenuItemList(2, listNumber, entries, values);
}

// True when at least one bit of the mask is set, so a direction and a shoulder button can share
// one test.
bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }

// Null while no storage buffer is set. The public screens and drawing functions check for that;
// the helpers in this namespace rely on RunInventoryListScreen having done so.
StorageBuffer* Buffer() { return g_StorageView.buffer; }

// Takes the image as an argument because the rows come from the browsed block or from the
// selection. An absent entry gives an empty name, which OpenRows turns into a row of length 0.
std::span<const uint8_t> EntryName(int32_t category, int32_t e, const ContainerImage& items) {
    if (!IsStorageEntryPresent(category, e, items)) return {};
    const size_t i = size_t(e);
    switch (category) {
    case 0: return ComposeWeaponEntryText(items.weapons[i]);
    case 1: return ItemNameText(items.blades[i].definition);
    case 2: return ItemNameText(items.grips[i].definition);
    case 3: return ComposeShieldEntryText(items.shields[i]);
    case 4: return ComposeArmorEntryText(items.armor[i]);
    case 5: return ItemNameText(items.gems[i].definition);
    default: return ItemNameText(items.misc[i].definition);
    }
}

// Only weapons, shields and armour carry such a mark, and for armour it is a nonzero limb. Blades,
// grips and gems are covered by IsMounted instead.
bool IsEquipped(int32_t category, int32_t e, const ContainerImage& items) {
    if (!IsStorageEntryPresent(category, e, items)) return false;
    switch (category) {
    case 0: return items.weapons[size_t(e)].equipped != 0;
    case 3: return items.shields[size_t(e)].equipped != 0;
    case 4: return items.armor[size_t(e)].limb != 0;
    default: return false;
    }
}

// Both lookups return a 1-based holder, so 0 means not mounted. The shield is asked only for gems,
// which can sit in a weapon or in a shield.
bool IsMounted(int32_t category, int32_t e, const ContainerImage& items) {
    return GetMountingWeapon(category, e, items) != 0 || (category == 5 && GetMountingShield(e, items) != 0);
}

// The row texts of one build: 256 rows of 108 bytes from the top of the game heap.
constexpr uint32_t kRowTextBytes = 27648, kRowTextStride = 108;

// Builds the current view's rows and opens its list; false (logged) when the row text
// area does not fit in the game heap.
bool OpenRows(bool forceMemory) {
    StorageScreenState& s = g_StorageScreen;
    StorageBuffer& b = *Buffer();
    // Temporary: once allocated, the area is given back on both ways out below. A new return in
    // between has to free it too.
    auto* area = static_cast<uint8_t*>(GameHeapAllocTop(kRowTextBytes));
    if (area == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for the storage rows ({} bytes); list left",
                        kRowTextBytes);
        return false;
    }
    std::vector<MenuListEntry> entries;
    std::vector<uint32_t> values;
    s.rowCount = 0;
    // The selection view mixes categories, so its rows come from the packed references, and the
    // first 0 ends them. A reference of 0x0605 is category 6, entry 4 counted from 0.
    if (s.view == 0) {
        for (uint16_t ref : b.references) {
            if (ref == 0) break;
            const int32_t category = ref >> 8, e = (ref & 0xFF) - 1;
            entries.push_back({EntryName(category, e, b.selection), {}});
            values.push_back(0);
            // Keeps the packed reference, not a bare index, since the category can't be told from
            // view 0. The choice handler in RunInventoryListScreen unpacks it the same way.
            s.rowEntries[size_t(s.rowCount++)] = ref;
        }
    } else {
        const int32_t category = s.view - 1;
        StorageBlock& block = *g_StorageView.browsed;
        // The order list sets the row order. Empty slots and entries without a record are skipped,
        // so a row number is not a position in the order list; rowEntries maps the row back to its
        // 0-based entry.
        for (uint16_t e : GetOrderList(category, block)) {
            if (e == 0 || !IsStorageEntryPresent(category, e - 1, block.items)) continue;
            uint32_t value = 0;
            // Equipped wins over mounted: the second mark is tried only when the first does not
            // apply.
            if (IsEquipped(category, e - 1, block.items)) value |= 0xCA00;
            else if (IsMounted(category, e - 1, block.items)) value |= 0xCC00;
            entries.push_back({EntryName(category, e - 1, block.items), {}});
            values.push_back(value);
            s.rowEntries[size_t(s.rowCount++)] = uint16_t(e - 1);
        }
    }
    // The names are composed into the row text area, one stride a row.
    for (size_t r = 0; r < entries.size() && r < kRowTextBytes / kRowTextStride; ++r) {
        uint8_t* row = area + r * kRowTextStride;
        // A name longer than 108 bytes is cut so that it can't run into the next row; row 3, for
        // example, starts at byte 324. The entry then points at the copy.
        const size_t n = std::min<size_t>(entries[r].name.size(), kRowTextStride);
        if (n > 0) std::memcpy(row, entries[r].name.data(), n);
        entries[r].name = {row, n};
    }
    // An empty view opens no list but still counts as success. The screen goes on to browsing,
    // where the rowCount == 0 branch handles the pad in place of the list.
    if (s.rowCount == 0) {
        ShowMenuHelpText(g_FieldMenuTexts.storageEmpty[s.side == 2 ? 0 : 1]);
        GameHeapFreeTop(area);
        return true;
    }
    // Each view remembers its rows (cursor memory as the option says for the first build).
    g_MenuCursorMemory.pairs[size_t(std::min<uint32_t>(kListCodeBase & 0xFF, kMenuListNumbers - 1))] =
        {s.rememberedCursor[s.view], s.rememberedTop[s.view]};
    // The option is switched on just for this one OpenMenuList call and put back afterwards, so
    // the player's setting is kept. Rebuilds force it so that the cursor stays where it was; the
    // first build obeys the setting.
    const uint8_t option = g_OptionSettings.cursorMemory;
    if (forceMemory) g_OptionSettings.cursorMemory = 1;
    OpenMenuList(s.rowCount, kListCodeBase + uint32_t(s.view == 0 ? 7 : s.view - 1), entries, values);
    g_OptionSettings.cursorMemory = option;
    GameHeapFreeTop(area);
    return true;
}

// Has to run before s.view changes, because the rows are filed under the current view.
void Remember() {
    StorageScreenState& s = g_StorageScreen;
    s.rememberedCursor[s.view] = uint8_t(g_MenuList.cursor);
    s.rememberedTop[s.view] = uint8_t(g_MenuList.top);
}

// The selection takes the entry out of the browsed block.
bool SelectEntry(int32_t category, int32_t e) {
    StorageBuffer& b = *Buffer();
    // Copying comes before removing: when the selection has no room the function stops here and
    // the browsed block still holds the entry. The references are rebuilt afterwards because they
    // list what the selection image contains.
    if (TransferStorageEntry(uint32_t(category) | 16, b.selection, e, g_StorageView.browsed->items) == 0) return false;
    RemoveStorageEntry(category, e, g_StorageView.browsed->items);
    RebuildSelectionReferences();
    return true;
}

// Returns 0 when the entry may be selected, otherwise the number of the refusal text that
// OpenActions shows. The order of the tests decides which reason is given when several apply; a
// mounted part reports 1 before anything else is looked at.
int32_t MoveRefusal(int32_t category, int32_t e) {
    const ContainerImage& items = g_StorageView.browsed->items;
    if (IsMounted(category, e, items)) return 1;
    if (IsEquipped(category, e, items)) return 3;
    if (category == 6 && items.misc[size_t(e)].definition >= kKeyItemFirst) return 4;
    if (category == 6) {
        // Stacks: merged with the selected ones into the destination's copy, the stack must
        // land within the bag's 64; with 64 entries selected it must fit the selected
        // stacks of its item completely.
        StorageBuffer& b = *Buffer();
        const ItemStackEntry& stack = items.misc[size_t(e)];
        const auto& refs = b.references;
        const bool selectionFull = std::find(refs.begin(), refs.end(), uint16_t{0}) == refs.end();
        // With no zero among the 64 references there is no slot for another entry, so the stack
        // has to disappear into stacks already selected.
        if (selectionFull) {
            int32_t room = 0;
            // Selected stacks of 90 and 70 leave room for 10 + 30 = 40, so a stack of 40 passes
            // and one of 41 is refused with 5. The lower bound of 0 keeps a count above 100 from
            // eating up the room of other stacks.
            for (const ItemStackEntry& s : b.selection.misc)
                if (s.definition == stack.definition) room += std::max(0, 100 - int32_t(s.count));
            return stack.count <= room ? 0 : 5;
        }
        // A trial in the scratch image, which leaves the destination and the selection as they
        // are. The position that comes back is 1-based: 64 is the last one the bag can hold, so 65
        // is refused with 6, while the container accepts it.
        MergeSelectedItemStacks(g_StorageView.destination->items, b.selection, b.scratch);
        const int32_t position = TransferStorageEntry(6, b.scratch, e, g_StorageView.browsed->items);
        return position == 0 || (g_StorageView.destinationIsBag && position > 64) ? 6 : 0;
    }
    // The other categories use the general check, whose nonzero results are shifted to start at 5,
    // past the reasons tested above.
    const int32_t check = CheckStorageMove(category, e);
    return check == 0 ? 0 : 4 + check;
}

// Which rows appear depends on the category, so actionCodes records the action behind each row. A
// weapon gets codes 1, 3, 5, a blade 1, 2, 3, 5 and a stack 1, 3, 4, 5; row 2 is thus 5, 3 or 4.
void OpenActions() {
    StorageScreenState& s = g_StorageScreen;
    const int32_t category = s.view - 1, e = s.actionEntry;
    std::vector<MenuListEntry> entries;
    std::vector<uint32_t> values;
    s.actionCount = 0;
    // A refused action keeps its row, marked as restricted, and shows the reason where the help
    // text would be. Codes start at 1, hence the minus 1, and refusal numbers above 7 share text
    // 7.
    const auto add = [&](uint8_t code, int32_t refusal) {
        const auto& t = g_FieldMenuTexts;
        entries.push_back({t.storageActions[code - 1u], refusal != 0 ? t.storageRefusals[size_t(std::min(refusal, 7))]
                                                                       : t.storageActionHelp[code - 1u]});
        values.push_back(refusal != 0 ? kRowRestricted : 0);
        s.actionCodes[size_t(s.actionCount++)] = code;
    };
    const ContainerImage& items = g_StorageView.browsed->items;
    add(1, MoveRefusal(category, e));
    // Going to the holder makes sense only for parts, and the row is restricted until the part is
    // really mounted.
    if (category == 1 || category == 2 || category == 5) add(2, IsMounted(category, e, items) ? 0 : 1);
    const bool key = category == 6 && items.misc[size_t(e)].definition >= kKeyItemFirst;
    // Equipped entries, mounted parts and key items are all refused with the same text, number 2.
    add(3, IsEquipped(category, e, items) || IsMounted(category, e, items) || key ? 2 : 0);
    if (category == 6) add(4, key ? 4 : 0);
    add(5, 0);
    // Action lists take numbers 89 to 95 and the sort lists of RunSortMenu 96 to 102, so the two
    // ranges don't overlap.
    OpenMenuItemList(s.actionCount, category + 89, entries, values);
}

void GoToHolder() {
    StorageScreenState& s = g_StorageScreen;
    StorageBlock& block = *g_StorageView.browsed;
    const int32_t category = s.view - 1;
    int32_t holderCategory = 0, holder = GetMountingWeapon(category, s.actionEntry, block.items);
    // A gem that is in no weapon may still be in a shield, so the shields are searched second and
    // the list to jump to changes with them.
    if (holder == 0 && category == 5) holderCategory = 3, holder = GetMountingShield(s.actionEntry, block.items);
    if (holder == 0) return;
    const std::span<uint16_t> list = GetOrderList(holderCategory, block);
    int32_t n = 0, position = 0;
    // Positions count filled slots only, matching a list that shows no empty ones. With the order
    // 5, 0, 2, 7 and holder 7, n is 3 and the position is 3, not 4.
    for (uint16_t e : list)
        if (e != 0) {
            ++n;
            if (e == holder) position = n;
        }
    if (position == 0) return;
    const StorageListView v = GoToListPosition(n, position);
    // The view changes first, so that the new cursor and top are filed under the holder's view: 1
    // for a weapon, 4 for a shield. The next build reads them from there and opens the list on the
    // holder.
    s.view = uint8_t(holderCategory + 1);
    s.rememberedCursor[s.view] = uint8_t(v.cursor);
    s.rememberedTop[s.view] = uint8_t(v.top);
}

}  // namespace

void DrawCountOfCapacity(int32_t capacity, int32_t x, int32_t y, int32_t count, int32_t selected) {
    const int32_t total = count + selected;
    // Over capacity is drawn as worse, under half as better, the rest neutral. For a capacity of
    // 16, a total of 7 is better, 8 to 16 neutral and 17 worse.
    const uint32_t colour = total > capacity ? kTextWorse : 2 * total < capacity ? kTextBetter : kTextNeutral;
    char text[16];
    std::snprintf(text, sizeof text, "#%d/%d", total, capacity);
    DrawAsciiText(text, PackScreenXY(x, y), colour, nullptr);
}

// Counts come from the working blocks, so moves show at once, before StoreBagBlock has written
// anything to the inventory.
void DrawStorageCounts() {
    StorageBuffer* b = Buffer();
    if (b == nullptr) return;
    DrawAsciiText("GADGET BAG", PackScreenXY(8, 40), kTextNeutral, nullptr);
    DrawAsciiText("CONTAINER", PackScreenXY(92, 40), kTextNeutral, nullptr);
    for (int32_t c = 0; c < kStorageCategories; ++c) {
        const int32_t y = 52 + 12 * c;
        DrawAsciiText(kCategoryLabels[c], PackScreenXY(8, y), kTextNeutral, nullptr);
        DrawCountOfCapacity(kBagCapacities[size_t(c)], 80, y, CountStorageEntries(c, b->bagBlock.items), 0);
        DrawCountOfCapacity(kContainerCapacities[size_t(c)], 164, y, CountStorageEntries(c, b->containerBlock.items), 0);
    }
}

void DrawStorageButtonHints(int32_t slide, int32_t mode) {
    // Slide 4 puts the row at its place, y 222; each step less lowers it by 8, down to 254 at
    // slide 0. Values outside 0 to 4 are clamped.
    const int32_t y = 222 + 8 * (4 - std::clamp(slide, 0, 4));
    const uint32_t colour = mode != 0 ? kTextNeutral : kTextDim;
    DrawMenuMarker(2, 8, y, nullptr);
    DrawAsciiText("SELECT", PackScreenXY(26, y + 2), colour, nullptr);
    DrawMenuMarker(4, 84, y, nullptr);
    DrawAsciiText("DETAIL", PackScreenXY(102, y + 2), colour, nullptr);
    DrawMenuMarker(3, 160, y, nullptr);
    DrawAsciiText("BACK", PackScreenXY(178, y + 2), colour, nullptr);
}

void DrawStorageListPanel() {
    StorageScreenState& s = g_StorageScreen;
    StorageBuffer* b = Buffer();
    if (b == nullptr || g_StorageView.destination == nullptr) return;
    // The side heading: the browsed category's count and capacity, or the selection's use.
    const int32_t category = s.view - 1;
    if (MenuWindow* w = SetupMenuWindow(31, 180, 34, 140, 8, g_FieldMenuTexts.storageSideHeadings[s.side == 1 ? 1 : 0])) {
        w->selected = 1;
        if (category >= 0 && category < kStorageCategories) {
            w->number = uint16_t(CountStorageEntries(category, g_StorageView.browsed->items));
            // The heading describes the side being browsed, so the capacity is the opposite of the
            // destination's: when entries go to the bag, the container is on show.
            w->maximum = uint16_t(g_StorageView.destinationIsBag ? kContainerCapacities[size_t(category)]
                                                                 : kBagCapacities[size_t(category)]);
        } else {
            const auto& refs = b->references;
            // References are packed from the front, so the distance to the first 0 is their
            // number. With no 0 left the distance is the full 64.
            w->number = uint16_t(std::find(refs.begin(), refs.end(), uint16_t{0}) - refs.begin());
            w->maximum = uint16_t(kSelectionReferences);
        }
    }
    // These are kBrowse and kSecondChoice. In the other steps a popup or a change of view has the
    // pad, so the hints are dimmed.
    const bool browsing = s.listStep == 2 || s.listStep == 6;
    DrawStorageButtonHints(4, browsing ? 1 : 0);
    const uint32_t legend = browsing ? kTextNeutral : kTextDim;
    DrawAsciiText("STATUS", PackScreenXY(28, 40), legend, nullptr);
    DrawAsciiText("CANCEL", PackScreenXY(28, 52), legend, nullptr);
    DrawAsciiText("END", PackScreenXY(28, 64), legend, nullptr);
    DrawAsciiText(g_StorageView.destinationIsBag ? "GADGET BAG" : "CONTAINER", PackScreenXY(8, 80), kTextNeutral, nullptr);
    for (int32_t c = 0; c < kStorageCategories; ++c) {
        const int32_t y = 92 + 12 * c;
        DrawAsciiText(kCategoryLabels[c], PackScreenXY(8, y), kTextNeutral, nullptr);
        // Shows what the destination would hold after the move. Selected stacks count as separate
        // entries even if they would later merge. Fourteen entries plus three selected on a
        // capacity of 16 read "#17/16" in the worse colour.
        DrawCountOfCapacity(DestinationCapacity(c), 120, y, CountStorageEntries(c, g_StorageView.destination->items),
                            CountStorageEntries(c, b->selection));
    }
}

// Brings the bag into the container's larger layout, so that one set of block operations serves
// both sides. StoreBagBlock is the way back.
void PrepareBagBlock() {
    StorageBuffer* b = Buffer();
    if (b == nullptr) return;
    StorageBlock& block = b->bagBlock;
    // Cleared first because the bag's arrays are shorter than the block's; the entries and order
    // slots past them have to read as empty.
    block = {};
    const Inventory& bag = b->bag;
    std::copy(bag.weapons.begin(), bag.weapons.end(), block.items.weapons.begin());
    std::copy(bag.shields.begin(), bag.shields.end(), block.items.shields.begin());
    std::copy(bag.blades.begin(), bag.blades.end(), block.items.blades.begin());
    std::copy(bag.grips.begin(), bag.grips.end(), block.items.grips.begin());
    std::copy(bag.armor.begin(), bag.armor.end(), block.items.armor.begin());
    std::copy(bag.gems.begin(), bag.gems.end(), block.items.gems.begin());
    std::copy(bag.misc.begin(), bag.misc.end(), block.items.misc.begin());
    const InventoryOrder& o = b->bagOrder;
    std::copy(o.weapons.begin(), o.weapons.end(), block.order.weapons.begin());
    std::copy(o.blades.begin(), o.blades.end(), block.order.blades.begin());
    std::copy(o.grips.begin(), o.grips.end(), block.order.grips.begin());
    std::copy(o.shields.begin(), o.shields.end(), block.order.shields.begin());
    std::copy(o.armor.begin(), o.armor.end(), block.order.armor.begin());
    std::copy(o.gems.begin(), o.gems.end(), block.order.gems.begin());
    std::copy(o.misc.begin(), o.misc.end(), block.order.items.begin());
    // Checked only after both the records and the order lists are in place, because the check
    // covers the two together.
    ValidateStorageBlock(block, "carried items");
}

void StoreBagBlock() {
    StorageBuffer* b = Buffer();
    if (b == nullptr) return;
    StorageBlock& block = b->bagBlock;
    for (int32_t c = 0; c < kStorageCategories; ++c) {
        RebuildOrderList(c, block);
        // The block has room for more than the bag: for weapons, indexes 8 to 31 have no place in
        // the inventory. Entries found there are logged and removed, since the copies below would
        // cut them off silently.
        for (int32_t e = kBagCapacities[size_t(c)]; e < kContainerCapacities[size_t(c)]; ++e)
            if (IsStorageEntryPresent(c, e, block.items)) {
                Core::LogFormat(Core::LogLevel::Error, "menu", "carried entry {} of category {} beyond the bag; dropped",
                                e + 1, c);
                RemoveStorageEntry(c, e, block.items);
            }
        // Done again after the drops, because the order lists are about to be copied and must
        // match the records that are left.
        RebuildOrderList(c, block);
    }
    Inventory& bag = b->bag;
    // The length comes from the bag's array, not the block's, so only the part that fits is
    // copied.
    std::copy_n(block.items.weapons.begin(), bag.weapons.size(), bag.weapons.begin());
    std::copy_n(block.items.shields.begin(), bag.shields.size(), bag.shields.begin());
    std::copy_n(block.items.blades.begin(), bag.blades.size(), bag.blades.begin());
    std::copy_n(block.items.grips.begin(), bag.grips.size(), bag.grips.begin());
    std::copy_n(block.items.armor.begin(), bag.armor.size(), bag.armor.begin());
    std::copy_n(block.items.gems.begin(), bag.gems.size(), bag.gems.begin());
    std::copy_n(block.items.misc.begin(), bag.misc.size(), bag.misc.begin());
    InventoryOrder& o = b->bagOrder;
    // The bag keeps its order as bytes. Its highest entry number is 64, so the cast loses nothing
    // once entries beyond the bag are gone.
    const auto narrow = [](auto& out, const auto& in) {
        for (size_t k = 0; k < out.size(); ++k) out[k] = uint8_t(in[k]);
    };
    narrow(o.weapons, block.order.weapons);
    narrow(o.blades, block.order.blades);
    narrow(o.grips, block.order.grips);
    narrow(o.shields, block.order.shields);
    narrow(o.armor, block.order.armor);
    narrow(o.gems, block.order.gems);
    narrow(o.misc, block.order.items);
}

// Returns 1 or 2 for a side, 3 for "OK", -1 for Cross and -2 for Triangle. A call with reset only
// rewinds the menu; the next call with 0 opens the rows.
int32_t RunStorageTopMenu(int32_t reset) {
    StorageScreenState& s = g_StorageScreen;
    if (reset != 0) {
        s.topStep = 0;
        s.topCursor = 0;
        return 0;
    }
    DrawStorageCounts();
    if (s.topStep == 0) {
        for (int32_t r = 0; r < 2; ++r)
            if (MenuWindow* w = SetupMenuWindow(10 + r, kMenuScreenRight, 34 + 16 * r, 126, 0, g_FieldMenuTexts.storageTopRows[size_t(r)])) {
                w->state = kWindowSlideX;
                w->targetX = 194;
            }
        s.topStep = 1;
        return 0;
    }
    // The pad is ignored while the rows are still sliding in from the right edge.
    if (!AreMenuWindowsIdle()) return 0;
    if (Pressed(kPadTriangle)) {
        PlaySystemSfx6();
        CloseOtherMenuWindows(40);
        return -2;
    }
    if (Pressed(kPadCross)) {
        PlaySystemSfx6();
        return -1;
    }
    if (Pressed(kPadCircle)) {
        PlaySystemSfx5();
        return s.topCursor + 1;
    }
    const uint8_t before = s.topCursor;
    // The cursor has three places but there are only two row windows; place 2 is the "OK" text
    // drawn below.
    if (Repeated(kPadUp) && s.topCursor > 0) --s.topCursor;
    else if (Repeated(kPadDown) && s.topCursor < 2) ++s.topCursor;
    if (s.topCursor != before) PlaySystemSfx4();
    ShowMenuHelpText(s.topCursor < 2 ? g_FieldMenuTexts.storageTopHelp[s.topCursor] : g_FieldMenuTexts.storageOkHelp);
    for (int32_t r = 0; r < 2; ++r)
        if (MenuWindow* w = GetMenuWindow(10 + r)) w->selected = r == s.topCursor ? 1 : 0;
    // Counts 0 to 31 and wraps, so a selected "OK" is bright for 16 calls and dim for the next 16.
    s.topBlink = uint8_t((s.topBlink + 1) & 31);
    DrawAsciiText("OK", PackScreenXY(250, 70), s.topCursor == 2 && s.topBlink < 16 ? kTextNeutral : kTextDim, nullptr);
    return 0;
}

// Opened with the category plus 1, because 0 is the polling call. Polling returns 0 while the list
// is open, the row plus 1 after a sort, -1 for back and -2 for close.
int32_t RunSortMenu(int32_t open) {
    StorageScreenState& s = g_StorageScreen;
    if (open != 0) {
        s.sortCategory = std::clamp(open - 1, 0, 6);
        const std::span<const uint8_t> keys = SortKeyRows(s.sortCategory);
        std::vector<MenuListEntry> entries;
        std::vector<uint32_t> values(keys.size(), 0);
        // Two neighbouring texts belong to each key, the row and its help: key 3 uses 444 and 445.
        for (uint8_t k : keys) entries.push_back({ItemTableText(438u + 2u * k), ItemTableText(439u + 2u * k)});
        OpenMenuItemList(int32_t(keys.size()), s.sortCategory + 96, entries, values);
        return 0;
    }
    UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
    if (r == kListOpen) return 0;
    if (r < 0) {
        PlaySystemSfx6();
        return r == kListClose ? -2 : -1;
    }
    PlaySystemSfx5();
    const std::span<const uint8_t> keys = SortKeyRows(s.sortCategory);
    // Rows are not key numbers; the category's own table translates them, so it has to be the same
    // table the rows were built from.
    const int32_t key = keys[size_t(std::clamp<int32_t>(r, 0, int32_t(keys.size()) - 1))];
    switch (s.sortCategory) {
    case 0: SortWeaponList(key); break;
    case 3: SortShieldList(key); break;
    // Stacks have only two sorts, and a nonzero key means by count.
    case 6: SortItemStackList(key != 0); break;
    default: SortPartList(s.sortCategory, key); break;
    }
    // Row 0 has to return 1, as 0 would tell the caller that the menu is still open.
    return r + 1;
}

// The code packs the entry plus 1 in bits 0 to 11, the category in bits 12 to 15 and the question
// above that. Entry 4 of category 6 with question 1 is 0x16005. Because of the plus 1 an opening
// code can't be 0, which is the polling call.
int32_t RunDiscardDialog(uint32_t code) {
    StorageScreenState& s = g_StorageScreen;
    if (code != 0) {
        s.discardCode = code;
        s.discardStep = 0;
        SetMenuHelpStyle(1);
        ShowMenuHelpText(g_FieldMenuTexts.storageDiscardQuestion);
        return 0;
    }
    const int32_t category = int32_t((s.discardCode >> 12) & 15), e = int32_t(s.discardCode & 0xFFF) - 1;
    const uint32_t question = s.discardCode >> 16;
    ContainerImage& items = g_StorageView.browsed->items;
    switch (s.discardStep) {
    case 0:
        // Bit 0 of the question asks for an amount first: step 2 runs the picker, starting at the
        // full count, and only then step 1 asks yes or no. Other questions go straight to step 1.
        if ((question & 1) != 0 && category == 6 && IsStorageEntryPresent(6, e, items)) {
            s.amount = items.misc[size_t(e)].count;
            s.amountStep = 1;
            s.discardStep = 2;
            ShowQuantityWindow(s.amount, s.amount, 0, true);
        } else {
            OpenTwoRows(4, g_FieldMenuTexts.storageYes, g_FieldMenuTexts.storageNo);
            s.discardStep = 1;
        }
        return 0;
    case 1: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        // Only row 0, yes, goes on. The no row and a cancel both return -1 and leave the items as
        // they were.
        if (r != 0) return r == kListClose ? -2 : -1;
        PlaySfx(126, 28);
        if (category == 6 && IsStorageEntryPresent(6, e, items) && s.amount > 0 && s.amount < items.misc[size_t(e)].count)
            items.misc[size_t(e)].count = uint8_t(items.misc[size_t(e)].count - s.amount);
        else
            RemoveStorageEntry(category, e, items);
        return 1;
    }
    default: {
        // The quantity picker: Up/Down by the step, Left/Right pick the step digit.
        const int32_t count = IsStorageEntryPresent(6, e, items) ? items.misc[size_t(e)].count : 0;
        const int32_t before = s.amount, stepBefore = s.amountStep;
        // Results are held between 0 and the count: with 64 in the stack, an amount of 60 and a
        // step of 10, Up gives 64.
        if (Repeated(kPadUp)) s.amount = std::min(count, s.amount + s.amountStep);
        else if (Repeated(kPadDown)) s.amount = std::max(0, s.amount - s.amountStep);
        else if (Repeated(kPadLeft)) {
            // The step goes 1, 10, 100. Left at the highest step takes the whole stack, and Right
            // at the lowest takes none.
            if (s.amountStep == 100) s.amount = count;
            else s.amountStep *= 10;
        } else if (Repeated(kPadRight)) {
            if (s.amountStep == 1) s.amount = 0;
            else s.amountStep /= 10;
        }
        if (s.amount != before || s.amountStep != stepBefore) PlaySystemSfx4();
        if (Pressed(kPadTriangle)) return -2;
        if (Pressed(kPadCross)) return -1;
        if (Pressed(kPadCircle)) {
            // Confirming an amount of 0 is treated as cancelling, so the yes/no question is not
            // reached with nothing to discard.
            if (s.amount == 0) return -1;
            OpenTwoRows(4, g_FieldMenuTexts.storageYes, g_FieldMenuTexts.storageNo);
            s.discardStep = 1;
        }
        ShowQuantityWindow(s.amount, count, s.amountStep == 100 ? 2 : s.amountStep == 10 ? 1 : 0, false);
        return 0;
    }
    }
}

// Opened with the side, 1 or 2, then polled with 0. Ends with 1 after the selection has been
// handed over, -1 when backed out of and -2 when the menu is to close.
int32_t RunInventoryListScreen(int32_t open) {
    StorageScreenState& s = g_StorageScreen;
    StorageBuffer* b = Buffer();
    if (b == nullptr) return -1;
    if (open != 0) {
        SetStorageSides(*b, open);
        s.side = uint8_t(open);
        // A visit starts with nothing selected; the image and its references are cleared together
        // because they describe the same entries.
        b->selection = {};
        b->references = {};
        // Without cursor memory the list starts at the weapons, view 1, on the first row. With it,
        // the view and rows of the last visit stay.
        if (g_OptionSettings.cursorMemory == 0) {
            s.view = 1;
            s.rememberedCursor = {};
            s.rememberedTop = {};
        }
        s.firstBuild = 1;
        s.marked = -1;
        s.listStep = kBuild;
        return 0;
    }
    switch (s.listStep) {
    case kRebuild:
    case kBackToBrowse:
        if (!AreMenuWindowsIdle()) return 0;
        [[fallthrough]];
    case kBuild:
        // Transfers and removals work on the records alone, without the order lists. These are
        // brought up to date here, before OpenRows walks them.
        for (int32_t c = 0; c < kStorageCategories; ++c) RebuildOrderList(c, *g_StorageView.browsed);
        RebuildSelectionReferences();
        if (!OpenRows(s.firstBuild == 0)) {
            Audio::PlaySystemSfx6();
            CloseOtherMenuWindows(40);
            return -1;  // as after Cross
        }
        s.firstBuild = 0;
        s.marked = -1;
        s.listStep = kBrowse;
        return 0;
    case kBrowse:
    case kSecondChoice: {
        // Views: Left or L1 back, Right or R1 on, one side at a time.
        const bool left = Held(kPadLeft | kPadL1), right = Held(kPadRight | kPadR1);
        // Holding both sides at once does nothing. Otherwise a step back is done as a step forward
        // by kStorageViews - 1, so view 0 wraps to the last view without going negative.
        if (left != right && Repeated(left ? (kPadLeft | kPadL1) : (kPadRight | kPadR1))) {
            Remember();
            CloseMenuList();
            CloseOtherMenuWindows(40);
            s.view = uint8_t((s.view + (left ? kStorageViews - 1 : 1)) % kStorageViews);
            PlaySystemSfx4();
            s.listStep = kSwitching;
            return 0;
        }
        if (Pressed(kPadTriangle)) {
            CloseMenuList();
            CloseOtherMenuWindows(40);
            return -2;
        }
        // No list is open for an empty view, so Cross is handled here with the same steps as a
        // list cancel: leave if nothing is selected, else go to the selection view, and from there
        // to the leave prompt.
        if (s.rowCount == 0) {
            if (Pressed(kPadCross)) {
                PlaySystemSfx6();
                if (b->references[0] == 0) return -1;
                if (s.view != 0) {
                    s.view = 0;
                    s.listStep = kRebuild;
                    return 0;
                }
                s.listStep = kLeavePrompt;
                OpenTwoRows(2, g_FieldMenuTexts.storageLeaveConfirm, g_FieldMenuTexts.storageLeaveCancel);
            }
            return 0;
        }
        // Detail is offered for views 1 to 6 only; the selection (0) and the stacks (7) have none.
        if (Pressed(kPadSquare) && s.view >= 1 && s.view <= 6 && IsMenuListOpen()) {
            Audio::PlaySystemSfx5();
            Remember();
            const int32_t closed = CloseMenuList();
            const uint32_t row = uint32_t(closed & 0xFF), window = uint32_t(closed >> 8);
            // Packs the category, the row plus 1 from bit 4 and the window from bit 12: category
            // 5, row 2, window 40 give 0x28035. The plus 1 keeps the opening call apart from the
            // polling call with 0.
            RunItemDetailScreen(uint32_t(s.view - 1) | (row + 1) << 4 | window << 12);
            s.listStep = kDetail;
            return 0;
        }
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        Remember();
        if (r == kListCancel) {
            PlaySystemSfx6();
            // Cancelling with a row marked only drops the mark, which the rebuild does, and
            // browsing goes on.
            if (s.listStep == kSecondChoice) {
                s.listStep = kBuild;
                return 0;
            }
            if (b->references[0] == 0) return -1;
            // Backing out with entries selected takes two stages: first the selection view, so the
            // player sees what would move, then the prompt.
            if (s.view != 0) {
                s.view = 0;
                s.listStep = kRebuild;
                return 0;
            }
            OpenTwoRows(2, g_FieldMenuTexts.storageLeaveConfirm, g_FieldMenuTexts.storageLeaveCancel);
            s.listStep = kLeavePrompt;
            return 0;
        }
        if (r < 0) return -2;
        if (s.view == 0) {
            // Back from the selection into the browsed block.
            const uint16_t ref = s.rowEntries[size_t(r)];
            const int32_t category = ref >> 8, e = (ref & 0xFF) - 1;
            // The reverse of SelectEntry, with the same order: the selection gives the entry up
            // only after the browsed block has taken it.
            if (TransferStorageEntry(uint32_t(category) | 16, g_StorageView.browsed->items, e, b->selection) != 0) {
                RemoveStorageEntry(category, e, b->selection);
                RebuildSelectionReferences();
            } else {
                PlaySystemSfx7();
            }
            s.listStep = kRebuild;
            return 0;
        }
        const int32_t category = s.view - 1, e = s.rowEntries[size_t(r)];
        if (s.listStep == kBrowse) {
            // The mark is a row number. It stays valid for the second choice because the list is
            // reopened from unchanged data.
            s.marked = r;
            s.listStep = kSecondChoice;
            if (!OpenRows(true)) {
                Audio::PlaySystemSfx6();
                CloseOtherMenuWindows(40);
                return -1;  // as after Cross
            }
            return 0;
        }
        // Choosing the marked row again opens its actions; a different row is the partner for
        // combining or swapping.
        if (r == s.marked) {
            s.actionEntry = e;
            OpenActions();
            s.listStep = kActions;
            return 0;
        }
        // A second row: two stacks of one item combine, other rows swap places.
        const int32_t first = s.rowEntries[size_t(s.marked)];
        ContainerImage& items = g_StorageView.browsed->items;
        if (category == 6 && items.misc[size_t(first)].definition == items.misc[size_t(e)].definition) {
            // The row marked first receives the count of the second, so the order of the two
            // choices matters.
            CombineItemStacks(items.misc[size_t(first)], items.misc[size_t(e)]);
        } else {
            const std::span<uint16_t> list = GetOrderList(category, *g_StorageView.browsed);
            // Only the order list changes. The records stay at their indexes, so mounted parts
            // keep pointing at the right entries. List values are 1-based, hence the plus 1, and
            // nothing is swapped unless both are found.
            const int32_t a = FindInOrderList(category, first + 1, *g_StorageView.browsed);
            const int32_t c = FindInOrderList(category, e + 1, *g_StorageView.browsed);
            if (a >= 0 && c >= 0) std::swap(list[size_t(a)], list[size_t(c)]);
        }
        s.listStep = kBuild;
        return 0;
    }
    case kSwitching: {
        // Holding a side keeps skipping through the views without building them; the
        // view is built once the windows are idle and the side is let go.
        const bool left = Held(kPadLeft | kPadL1), right = Held(kPadRight | kPadR1);
        if (left != right && Repeated(left ? (kPadLeft | kPadL1) : (kPadRight | kPadR1))) {
            s.view = uint8_t((s.view + (left ? kStorageViews - 1 : 1)) % kStorageViews);
            PlaySystemSfx4();
            return 0;
        }
        if (AreMenuWindowsIdle() && !left && !right) s.listStep = kBuild;
        return 0;
    }
    case kActions: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        DismissPopupWindow(-1);
        if (r < 0) {
            PlaySystemSfx6();
            if (r == kListClose) {
                CloseMenuHelpWindow();
                return -2;
            }
            s.listStep = kBuild;
            return 0;
        }
        PlaySystemSfx5();
        const int32_t category = s.view - 1;
        // Turns the row into its action code, since the same row means different actions in
        // different categories.
        switch (s.actionCodes[size_t(std::clamp(r, 0, s.actionCount - 1))]) {
        case 1:
            if (!SelectEntry(category, s.actionEntry)) PlaySystemSfx7();
            CloseOtherMenuWindows(40);
            s.listStep = kRebuild;
            break;
        case 2:
            // The jump itself waits for kGoTo, when the windows have finished closing, because it
            // changes the view.
            CloseOtherMenuWindows(40);
            s.listStep = kGoTo;
            break;
        case 3:
        case 4: {
            const ContainerImage& items = g_StorageView.browsed->items;
            // Asks for an amount only on a plain discard of a stack of two or more; action 4
            // passes 2, which leaves that bit clear.
            const uint32_t question = s.actionCodes[size_t(r)] == 4 ? 2u
                                      : category == 6 && items.misc[size_t(s.actionEntry)].count >= 2 ? 1u
                                                                                                        : 0u;
            RunDiscardDialog(uint32_t(category) << 12 | uint32_t(s.actionEntry + 1) | question << 16);
            s.listStep = kDiscard;
            break;
        }
        default:
            RunSortMenu(category + 1);
            s.listStep = kSort;
            break;
        }
        return 0;
    }
    case kDetail: {
        const int32_t r = RunItemDetailScreen(0);
        if (r == 0) return 0;
        if (r == -2) return -2;
        s.listStep = kBuild;
        return 0;
    }
    case kGoTo:
        if (!AreMenuWindowsIdle()) return 0;
        GoToHolder();
        s.listStep = kBuild;
        return 0;
    case kDiscard:
    case kSort: {
        // Both dialogs use the same results, so one path serves them. Finished or cancelled, the
        // list is rebuilt, as entries or their order may have changed; only -2 leaves.
        const int32_t r = s.listStep == kDiscard ? RunDiscardDialog(0) : RunSortMenu(0);
        if (r == 0) return 0;
        DismissPopupWindow(-1);
        CloseOtherMenuWindows(40);
        if (r == -2) return -2;
        s.listStep = kRebuild;
        return 0;
    }
    case kLeavePrompt: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) return -2;
        // The second row and a cancel alike return to browsing, with the selection kept.
        if (r != 0) {
            s.listStep = kBackToBrowse;
            return 0;
        }
        PlaySystemSfx5();
        // The transfer happens before the windows close; kLeaving then only waits for them and
        // reports 1.
        MoveSelectionToDestination();
        CloseOtherMenuWindows(40);
        s.listStep = kLeaving;
        return 0;
    }
    case kLeaving:
        return AreMenuWindowsIdle() ? 1 : 0;
    default:
        s.listStep = kBuild;
        return 0;
    }
}

// Works through the caller's step byte, one step or poll per call, and returns 1 once the screen
// has ended, with the byte back at 0 for the next opening.
int32_t RunItemStorageScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    StorageScreenState& s = g_StorageScreen;
    StorageBuffer* b = Buffer();
    if (b == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "item storage opened without a storage buffer; closed");
        g_MenuStatusBlock.followUp = 0;
        step = 0;
        return 1;
    }
    switch (step) {
    case 0:
        LoadItemData(1);
        ResetMenuHelpWindow();
        // The list works on this block and not on the image it was copied from. The check comes
        // before anything follows the block's indexes.
        b->containerBlock.items = b->container;
        ValidateStorageBlock(b->containerBlock, "storage container");
        PrepareBagBlock();
        s.delay = 0;
        s.result = 0;
        step = 1;
        break;
    case 1:
        // The load begun in step 0 is polled here; the menu waits because the rows need item
        // names.
        if (LoadItemData(0) != 0) step = 2;
        break;
    case 2:
        if (s.delay > 0) {
            --s.delay;
            break;
        }
        RunStorageTopMenu(1);
        step = 3;
        break;
    case 3: {
        const int32_t r = RunStorageTopMenu(0);
        if (r == 0) break;
        // Negative results and "OK" end the screen, while 1 and 2 name the side to browse.
        if (r < 0 || r == 3) {
            // "OK" writes the container at once: the container screen's follow-up 5.
            s.result = r;
            step = 6;
            break;
        }
        CloseOtherMenuWindows(40);
        if (MenuWindow* w = SetupMenuWindow(0, 180, 18, 140, 8, g_FieldMenuTexts.storageSideHeadings[size_t(r - 1)]))
            w->selected = 1;
        s.side = uint8_t(r);  // the bag row takes from the container into the bag
        step = 4;
        break;
    }
    case 4:
        if (!AreMenuWindowsIdle()) break;
        RunInventoryListScreen(s.side);
        step = 5;
        break;
    case 5: {
        const int32_t r = RunInventoryListScreen(0);
        if (r == 0) break;
        CloseOtherMenuWindows(40);
        // Only -2 closes everything. After any other end of the list the top menu comes back, five
        // calls later.
        if (r == -2) {
            s.result = -2;
            step = 6;
            break;
        }
        if (MenuWindow* w = SetupMenuWindow(0, 180, 18, 140, 8, g_FieldMenuTexts.storageHeading)) w->selected = 1;
        s.delay = 5;
        step = 2;
        break;
    }
    case 6: {
        // Polled until the item data is released, so the storing below runs once, on the last
        // call.
        if (ReleaseItemData() == 0) break;
        StoreBagBlock();
        bool empty = true;
        for (int32_t c = 0; c < kStorageCategories; ++c) {
            RebuildOrderList(c, b->containerBlock);
            empty = empty && CountStorageEntries(c, b->containerBlock.items) == 0;
        }
        // The flag is set or cleared on each exit, so that it follows the container's real
        // contents in all seven categories.
        if (empty) g_OptionSettings.optionFlags |= kOptionContainerEmpty;
        else g_OptionSettings.optionFlags = uint8_t(g_OptionSettings.optionFlags & ~kOptionContainerEmpty);
        CloseOtherMenuWindows(40);
        if (g_MenuDrive.savedState != 0) g_MenuDrive.state = g_MenuDrive.savedState;
        // Shifts the result to a number from 0 up: -2 gives 0, -1 gives 1 and "OK", 3, gives 5.
        g_MenuStatusBlock.followUp = uint16_t(s.result + 2);
        step = 0;
        return 1;
    }
    default:
        step = 0;
        break;
    }
    // Tests the step as it stands after the switch, so a call that moves on already draws for the
    // new step. The list panel draws nothing until a destination has been set.
    if (step >= 4) DrawStorageListPanel();
    else if (step == 3) DrawStorageCounts();
    return 0;
}

// Clears everything, remembered view and rows included, whereas ResetStorageMenuState rewinds only
// the top menu.
void ResetItemStorageScreen() { g_StorageScreen = {}; }
void ResetStorageMenuState() {
    g_StorageScreen.topStep = 0;
    g_StorageScreen.topCursor = 0;
}

}  // namespace OV::Game
