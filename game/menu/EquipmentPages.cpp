/*
 * Runs an equipment change from list to model. A page opens on a nonzero argument and is then
 * stepped with 0: it builds rows from the inventory, hands them to the one shared choice list,
 * applies the chosen row to the inventory and the player's stats, and for a weapon or shield waits
 * for the model swap. Each stage is a small state machine advanced once per call, so nothing here
 * blocks. The list signals its end by a null rows pointer, after which its cursor field holds the
 * result. The swap runs after the equipment has changed, so it compares the new category with the
 * motions still loaded.
 */
#include "game/menu/EquipmentPages.h"

#include "core/Log.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemTexts.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace OV::Game {

EquipChoiceList g_EquipChoiceList{};
// Indexed by PageKind, so the enum values and this order belong together.
std::array<EquipPageState, 4> g_EquipPages{};
ModelSwapState g_ModelSwap{};
std::array<uint8_t, 8> g_ArmorKindBySlot{0, 5, 5, 2, 3, 4, 6, 7};
// Within 0 to 10 this is the same set that WeaponCategoryExcludesShield computes. Apply uses this
// table and the model swap uses the formula, so a change to one needs the other, or stats and
// models would disagree.
const std::array<uint8_t, 5> kShieldExcludingCategories{3, 5, 7, 8, 9};

namespace {

using Audio::PlaySfx;
using Audio::PlaySystemSfx4;
using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

enum PageKind { kPageWeapon = 0, kPageShield = 1, kPageArmor = 2, kPageAccessory = 3 };
constexpr uint8_t kTextEnd = 231;
constexpr int32_t kEmptySlotName = 20, kEmptySlotDescription = 21;

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }

// A row value packs bit 0 restricted, bits 9-15 tag, 16-18 gem kind, 19-25 the 1-based container
// entry and 26-31 the icon. Entry 3 is stored as 3 << 19 = 0x180000 and comes back here as 3.
uint8_t EntryOf(uint32_t value) { return uint8_t((value >> 19) & 0x7F); }

void Decorate(MenuWindow& w, uint32_t value) {
    w.restricted = uint8_t(value & 1);
    w.icon = uint8_t(value >> 26);
    w.gemKind = uint8_t((value >> 16) & 7);
    // A tag of 0 leaves the window's tag as it is. Others are clamped to 100..106 and stored as
    // 0..6, so 103 gives 3 and 120 gives 6.
    const uint32_t tag = (value >> 9) & 0x7F;
    if (tag != 0) w.tag = uint8_t(std::clamp<uint32_t>(tag, 100, 106) - 100);
}

std::span<const uint8_t> RowName(const MenuListRow& row) { return {row.name.data(), row.name.size()}; }

MenuWindow* SetupRow(int32_t window, int32_t row, int32_t x, int32_t y) {
    EquipChoiceList& l = g_EquipChoiceList;
    // Window 20, the first row, starts 14 further left than the others and is 14 wider, so the
    // right edges line up: 155 + 165 = 169 + 151 = 320.
    MenuWindow* w = SetupMenuWindow(window, x, y, window == 20 ? 165 : 151, 0, RowName(l.rows[row]));
    if (w != nullptr) Decorate(*w, l.rows[row].value);
    return w;
}

void FreeRows() {
    if (g_EquipChoiceList.rows != nullptr) GameHeapFreeTop(g_EquipChoiceList.rows);
    g_EquipChoiceList.rows = nullptr;
}

// Freeing the rows and storing the result belong together: PollEquipChoiceList and RunPage take
// null rows as the sign that cursor is no longer a position but a row number, -2 or -3.
void EndList(int32_t result) {
    FreeRows();
    g_EquipChoiceList.cursor = result;
}

int32_t ArmorSlotOf(const ArmorEntry& a) { return a.limb; }

}  // namespace

bool IsShieldExcludingCategory(int32_t category) {
    if (category < 0 || category > 10) return false;
    return std::find(kShieldExcludingCategories.begin(), kShieldExcludingCategories.end(), category) !=
           kShieldExcludingCategories.end();
}

// Odd categories above 2, and 8, exclude a shield: 3, 5, 7, 8 and 9 in the range 0 to 10. Category
// 10, no weapon, is even and leaves the shield in place.
int32_t WeaponCategoryExcludesShield(int32_t c) { return c > 2 && (c == 8 || (c & 1) != 0) ? 1 : 0; }

// Copies the texts into rows on the game heap and opens the first window; UpdateEquipChoiceList
// brings in the rest. An earlier list must have ended first, because the reset below overwrites
// its rows pointer. With no entries, or no heap room, the list ends at once with -2, the same
// result as Cross.
MenuWindow* OpenEquipChoiceList(int32_t count, std::span<const MenuListEntry> entries, std::span<const uint32_t> values) {
    EquipChoiceList& l = g_EquipChoiceList;
    count = std::clamp<int32_t>(count, 0, int32_t(std::min<size_t>({entries.size(), values.size(), 255})));
    l = {};
    l.count = uint8_t(count);
    // Row 0 gets its window here, so the reveal goes on with row 1.
    l.reveal = 1;
    if (count == 0) {
        EndList(-2);
        return nullptr;
    }
    l.rows = static_cast<MenuListRow*>(GameHeapAllocTop(uint32_t(count) * sizeof(MenuListRow)));
    if (l.rows == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for {} equipment rows; page left", count);
        EndList(-2);
        return nullptr;
    }
    for (int32_t r = 0; r < count; ++r) {
        MenuListRow& row = l.rows[r];
        // Filling the whole row with the end code first terminates name and description wherever
        // the copies below stop.
        std::memset(&row, kTextEnd, sizeof row);
        const auto& e = entries[size_t(r)];
        size_t n = 0;
        for (; n < e.name.size() && n < 26 && e.name[n] != kTextEnd; ++n) row.name[n] = e.name[n];
        row.value = values[size_t(r)];
        // The description text starts after this two-byte prefix, so an entry without a
        // description still has the prefix followed by the end code.
        row.description[0] = 248;
        row.description[1] = 0;
        for (n = 0; n < e.description.size() && n < 92 && e.description[n] != kTextEnd; ++n)
            row.description[2 + n] = e.description[n];
    }
    MenuWindow* w = SetupRow(20, 0, 155, 18);
    if (w != nullptr) w->selected = 1;
    l.selectedEntry = EntryOf(l.rows[0].value);
    return w;
}

int32_t PollEquipChoiceList() { return g_EquipChoiceList.rows != nullptr ? -1 : g_EquipChoiceList.cursor; }

// Advances the open list by one call: first the reveal, then the wait for the windows to settle,
// then input. Triangle is tested before Circle and Circle before Cross, so the earlier one wins
// when several are pressed together.
void UpdateEquipChoiceList(int32_t sound) {
    EquipChoiceList& l = g_EquipChoiceList;
    if (l.rows == nullptr) return;
    if (l.reveal >= 1 && l.reveal <= 5) {
        // One further row slides in per call, up to window 25. With 3 rows, the calls at reveal 1
        // and 2 open rows 1 and 2, then reveal becomes 3, reaches count and jumps to 16.
        if (l.reveal < l.count)
            if (MenuWindow* w = SetupRow(20 + l.reveal, l.reveal, kMenuScreenRight, 18 + 16 * l.reveal)) {
                w->state = kWindowSlideX;
                w->targetX = 169;
            }
        ++l.reveal;
        // Six windows are filled and at least a seventh row exists, so the last window gets the
        // arrow for more rows below.
        if (l.reveal == 6 && l.count >= 7)
            if (MenuWindow* w = GetMenuWindow(25)) w->arrowKind = 2;
        if (l.reveal >= l.count || l.reveal >= 6) l.reveal = 16;
    }
    if (l.reveal < 16) return;
    const int32_t row = l.top + l.cursor;
    ShowMenuHelpText({l.rows[row].description.data(), l.rows[row].description.size()});
    // Input stays off until the sliding windows have come to rest; the help text of row 0 is
    // already shown meanwhile.
    if (l.reveal == 16) {
        if (AreMenuWindowsIdle()) l.reveal = 17;
        return;
    }
    if (Pressed(kPadTriangle)) {
        PlaySystemSfx6();
        EndList(-3);
        return;
    }
    MenuWindow* current = GetMenuWindow(20 + l.cursor);
    if (Pressed(kPadCircle)) {
        if (current != nullptr && current->restricted != 0) {
            // A refused row does not end the call: Cross and the cursor movement below are still
            // handled.
            PlaySystemSfx7();
        } else {
            EndList(row);
            // Row 0 has its own sound because choosing it takes the equipped entry off, while any
            // other row puts one on.
            if (sound != 0) PlaySfx(0x7E, row != 0 ? 33 : 34);
            return;
        }
    }
    if (current != nullptr) current->selected = 0;
    if (Pressed(kPadCross)) {
        PlaySystemSfx6();
        EndList(-2);
        return;
    }
    const int32_t oldTop = l.top, oldRow = row;
    // Six windows hold up to six rows; from seven on, windows 21 to 25 scroll while window 20
    // keeps showing row 0.
    const bool scrolls = l.count >= 7;
    if (Repeated(kPadUp)) {
        if (scrolls && l.top > 0) {
            // While top is above 0 the cursor stops at window 2 and the list scrolls instead, so
            // it reaches the pinned row 0 window only once top is back at 0. That keeps top +
            // cursor equal to the row shown under the cursor.
            if (l.cursor == 2) --l.top;
            else if (l.cursor > 0) --l.cursor;
        } else if (l.cursor > 0) {
            --l.cursor;
        }
    } else if (Repeated(kPadDown)) {
        if (scrolls) {
            // Scrolling down happens at cursor 4 until the last six rows are reached; only then
            // may the cursor go on to 5. With 8 rows, top ends at 2 and cursor at 5, which is row
            // 7, the last.
            if (l.top < l.count - 6) {
                if (l.cursor == 4) ++l.top;
                else ++l.cursor;
            } else if (l.cursor < 5) {
                ++l.cursor;
            }
        } else if (l.cursor < l.count - 1) {
            ++l.cursor;
        }
    }
    if (l.top + l.cursor != oldRow) PlaySystemSfx4();
    if (l.top != oldTop) {
        // The fade levels are all read before any window is set up again, since the second loop
        // overwrites the windows they come from. Each level follows its row: scrolling from top 0
        // to 1 puts row 2 in window 21, and its fade is taken from window 22. A row that was not
        // on screen starts at 0.
        std::array<uint8_t, 5> fades{};
        for (int32_t k = 0; k < 5; ++k) {
            const int32_t shownRow = l.top + 1 + k, oldWindow = shownRow - oldTop - 1;
            const MenuWindow* w = oldWindow >= 0 && oldWindow < 5 ? GetMenuWindow(21 + oldWindow) : nullptr;
            fades[size_t(k)] = w != nullptr ? w->fadeLevel : 0;
        }
        for (int32_t k = 0; k < 5 && l.top + 1 + k < l.count; ++k)
            if (MenuWindow* w = SetupRow(21 + k, l.top + 1 + k, 169, 34 + 16 * k)) w->fadeLevel = fades[size_t(k)];
        // The arrows are set again after the rows are rebuilt: down while rows remain below window
        // 25, up while rows are hidden above window 21.
        if (MenuWindow* w = GetMenuWindow(25); w != nullptr && l.top + 6 < l.count) w->arrowKind = 2;
        if (MenuWindow* w = GetMenuWindow(21); w != nullptr && l.top > 0) w->arrowKind = 1;
    }
    // RunPage reads this on its next call to load the panels and to know which entry Circle
    // confirmed.
    l.selectedEntry = EntryOf(l.rows[l.top + l.cursor].value);
    if (MenuWindow* w = GetMenuWindow(20 + l.cursor)) w->selected = 1;
    // The cursor sits 14 left of and 8 above its row's window, so the indented rows need their own
    // x.
    l.pulse = uint8_t(DrawMenuCursor(l.pulse, l.cursor == 0 ? PackScreenXY(141, 10) : PackScreenXY(155, 10 + 16 * l.cursor)));
}

// Only queues the request; SwapPlayerEquipmentModel services the queue. Model ids from 96 up are
// shields and go to the player's shield record, lower ones to the weapon record. Id 0 means no
// model, which is how taking a piece off loads nothing.
void QueueEquipmentModelLoad(int32_t modelId, int32_t material) {
    if (modelId == 0 || g_PlayerActor == nullptr) return;
    const uint8_t shield = modelId >= 96 ? 1 : 0;
    ModelLoadRequest r{};
    r.kind = kModelKindEquipmentDisc;
    r.actor = int8_t(shield);
    r.model = int16_t(modelId);
    r.record = shield != 0 ? static_cast<void*>(g_PlayerActor->shield) : g_PlayerActor->weapon;
    r.link = int8_t(0xF0 | shield);
    r.extra = uint8_t(material);
    QueueModelLoad(r);
}

namespace {

// The player stands in the stance, or his model has no animation for it: a stance the
// model cannot take is not waited for, or the swap would never end.
bool PlayerStanceReached(int32_t stance) {
    if (GetPlayerStanceByte() == stance) return true;
    AnimationRef animation;
    return !ResolveActorAnimation(GetActorModel(0), stance, &animation);
}

}  // namespace

// Call it with the same arguments until it returns 0. They take effect only in step 0, which
// releases the old models and queues the new; the later steps wait for the load, rebuild the
// motions and wait for the closing stance. The step is shared, so one swap must finish before
// another starts.
int32_t SwapPlayerEquipmentModel(int32_t category, int32_t modelId, int32_t material) {
    Actor* player = g_PlayerActor;
    if (player == nullptr) return 0;
    category = std::clamp(category, 0, 10);
    // The page has already equipped the new weapon (or taken the old one off), so the
    // weapon class is the new one: the category the player holds motions for is the old.
    const int32_t current = GetPlayerMotionCategory();
    switch (g_ModelSwap.step) {
    case 0:
        // A new weapon always replaces the weapon model and drops a loaded shield if its category
        // excludes one. Category 10 with model 0 thus leaves the player unarmed but keeps his
        // shield.
        if (category != 0) {
            if (category != current) QueueWeaponCategoryMotions(category);
            ReleaseEquipmentModel(0);
            if (player->shield != nullptr && player->shield->loaded != 0 && WeaponCategoryExcludesShield(category))
                ReleaseEquipmentModel(1);
        } else {
            ReleaseEquipmentModel(1);
            // A new shield forces out a weapon whose category excludes it, and the player gets the
            // motions of category 10. Taking a shield off, with model 0, leaves the weapon alone.
            if (modelId != 0 && WeaponCategoryExcludesShield(current)) {
                ReleaseEquipmentModel(0);
                QueueWeaponCategoryMotions(10);
            }
        }
        QueueEquipmentModelLoad(modelId, material);
        SetActorWeaponDrawn(player->id, 0, 1);
        g_ModelSwap.step = 1;
        return 1;
    case 1:
        // The queue is serviced on every call, and the stance counts only once the queue reports
        // 0, so the motions are not rebuilt while a load is pending.
        if (ServiceModelLoadQueue() == 0 && PlayerStanceReached(1)) {
            ResetPlayerStance();
            g_ModelSwap.step = 2;
        }
        return 1;
    case 2:
        FreePlayerMotionBuffers();
        ReloadPlayerMotions(player->id);
        ResetPlayerMotionState();
        player->flags = uint8_t(player->flags & 0x7F);
        PlayActorAnimation(player->id, 1, 0, 0);
        if (player->blockKind == 1 && player->model != nullptr) {
            auto* model = static_cast<ActorModel*>(player->model);
            StepActorPoseAngles(*model, model->targetPose, 0);
            model->currentPose = model->targetPose;
        }
        SetActorWeaponDrawn(player->id, 1, 1);
        g_ModelSwap.step = 3;
        return 1;
    default:
        if (!PlayerStanceReached(101)) return 1;
        // Back to step 0, so the next weapon or shield change starts afresh.
        g_ModelSwap.step = 0;
        return 0;
    }
}

namespace {

// Row texts of one page while its list is built.
struct PageRows {
    std::vector<MenuListEntry> entries;
    std::vector<uint32_t> values;
    void Add(std::span<const uint8_t> name, uint32_t value) {
        entries.push_back({name, {}});
        values.push_back(value);
    }
};

void LoadPanels(int32_t kind, int32_t entry) {
    switch (kind) {
    case kPageWeapon: LoadWeaponStats(entry); break;
    case kPageShield: LoadShieldStats(entry); break;
    case kPageArmor: LoadArmorStats(entry); break;
    default: LoadAccessoryStats(entry); break;
    }
}

// Weapons and shields carry an equipped flag, so slot matters only for armour, whose limb field
// holds the slot it is worn in, 7 for the accessory. Entries are 1-based, and entry 0 is refused
// before it can index the arrays.
bool IsEquippedIn(int32_t kind, int32_t entry, int32_t slot) {
    Inventory& v = g_Inventory;
    if (entry < 1) return false;
    switch (kind) {
    case kPageWeapon: return entry <= 8 && v.weapons[size_t(entry - 1)].bladeSlot != 0 && v.weapons[size_t(entry - 1)].equipped != 0;
    case kPageShield: return entry <= 8 && v.shields[size_t(entry - 1)].base.definition != 0 && v.shields[size_t(entry - 1)].equipped != 0;
    default: return entry <= 16 && v.armor[size_t(entry - 1)].definition != 0 && ArmorSlotOf(v.armor[size_t(entry - 1)]) == slot;
    }
}

bool IsCandidate(int32_t kind, int32_t entry, int32_t slot) {
    Inventory& v = g_Inventory;
    if (entry < 1) return false;
    switch (kind) {
    case kPageWeapon: return entry <= 8 && v.weapons[size_t(entry - 1)].bladeSlot != 0 && v.weapons[size_t(entry - 1)].equipped == 0;
    case kPageShield: return entry <= 8 && v.shields[size_t(entry - 1)].base.definition != 0 && v.shields[size_t(entry - 1)].equipped == 0;
    default: {
        if (entry > 16) return false;
        const ArmorEntry& a = v.armor[size_t(entry - 1)];
        // Armour qualifies when it is worn nowhere and its category fits the slot. Slots 1 and 2
        // both take kind 5, so an unworn piece of that kind is offered for either.
        return a.definition != 0 && a.limb == 0 && a.category == g_ArmorKindBySlot[size_t(std::clamp(slot, 0, 7))];
    }
    }
}

std::span<const uint8_t> EntryName(int32_t kind, int32_t entry) {
    Inventory& v = g_Inventory;
    switch (kind) {
    case kPageWeapon: return ComposeWeaponEntryText(v.weapons[size_t(entry - 1)]);
    case kPageShield: return ComposeShieldEntryText(v.shields[size_t(entry - 1)]);
    default: return ComposeArmorEntryText(v.armor[size_t(entry - 1)]);
    }
}

int32_t ContainerKind(int32_t kind) { return kind == kPageWeapon ? kKindWeapon : kind == kPageShield ? kKindShield : kKindArmor; }

// Writes the choice into the inventory and the player's equipment. r is the row plus 1: 1 is the
// equipped entry's own row and means take it off, 2 and up mean equip chosen. For weapons and
// shields it also leaves in p the arguments for the model swap.
void Apply(int32_t kind, EquipPageState& p, int32_t r, int32_t chosen) {
    Inventory& v = g_Inventory;
    switch (kind) {
    case kPageArmor:
    case kPageAccessory: {
        // The old piece is released first, so the slot number is not left on two armour entries.
        if (p.oldEntry >= 1 && p.oldEntry <= 16) v.armor[p.oldEntry - 1u].limb = 0;
        ArmorEntry* a = r >= 2 && chosen >= 1 && chosen <= 16 ? &v.armor[size_t(chosen - 1)] : nullptr;
        if (a != nullptr) a->limb = uint8_t(kind == kPageArmor ? p.slot : 7);
        // EquipPlayerArmor counts slots from 0, the page from 1; a null piece empties the slot.
        if (kind == kPageArmor) EquipPlayerArmor(p.slot - 1, a);
        else EquipPlayerAccessory(a);
        break;
    }
    case kPageWeapon: {
        ClearWeaponContainer();
        WeaponEntry* w = r >= 2 && chosen >= 1 && chosen <= 8 ? &v.weapons[size_t(chosen - 1)] : nullptr;
        if (w == nullptr || w->bladeSlot < 1 || w->bladeSlot > Inventory::kBlades) {
            // No weapon: category 10 with model 0 makes the swap release the weapon model and load
            // none.
            p.category = 10, p.modelId = 0, p.material = 0;
            break;
        }
        w->equipped = 1;
        const BladeEntry& b = v.blades[w->bladeSlot - 1u];
        p.category = std::min<int32_t>(b.category, 10);
        p.modelId = b.model;
        p.material = b.material;
        // A category that excludes a shield clears the shield before the weapon is equipped; the
        // shield page below does the reverse with the weapon.
        if (IsShieldExcludingCategory(p.category)) ClearShieldContainer();
        EquipPlayerWeapon(w);
        break;
    }
    default: {
        ClearShieldContainer();
        ShieldEntry* s = r >= 2 && chosen >= 1 && chosen <= 8 ? &v.shields[size_t(chosen - 1)] : nullptr;
        // Category 0 selects the shield branch of the swap, and model 0 stays if the shield is
        // only taken off.
        p.category = 0, p.modelId = 0, p.material = 0;
        if (s == nullptr) break;
        s->equipped = 1;
        p.modelId = s->base.model;
        p.material = s->base.material;
        const ActorStats* st = GetActorStats(0);
        if (st != nullptr && st->weapon.ownSlot != 0 && IsShieldExcludingCategory(st->weapon.blade.category))
            ClearWeaponContainer();
        EquipPlayerShield(s);
        break;
    }
    }
}

// A nonzero n opens the page, for armour as the slot clamped to 1..5; 0 steps it. Returns 0 while
// running, then once -2 for Triangle, -1 for Cross, 1 for the equipped entry taken off, or 2 and
// up for a candidate. The caller must then stop stepping, as another 0 would build the list again.
int32_t RunPage(int32_t kind, int32_t n) {
    EquipPageState& p = g_EquipPages[size_t(kind)];
    if (n != 0) {
        p = {};
        p.slot = uint8_t(kind == kPageArmor ? std::clamp(n, 1, 5) : kind == kPageAccessory ? 7 : 0);
        for (uint8_t e : ContainerOrderList(ContainerKind(kind)))
            if (IsEquippedIn(kind, e, p.slot)) {
                p.oldEntry = e;
                break;
            }
        LoadPanels(kind, p.oldEntry);
        StepStatPagePanel(7);
        if (kind != kPageAccessory) DrawDurabilityPanel(kind == kPageArmor ? 1 : 3);
        DrawEquipmentComparison(1);
        return 0;
    }
    switch (p.step) {
    case 0: {
        if (!AreMenuWindowsIdle()) return 0;
        PageRows rows;
        const auto order = ContainerOrderList(ContainerKind(kind));
        // Row 0 stands for the equipped entry even when there is none, so candidates begin at row
        // 1 in both cases and the row test in Apply holds.
        if (p.oldEntry == 0) {
            rows.entries.push_back({g_FieldMenuTexts.statusTexts[kEmptySlotName], g_FieldMenuTexts.statusTexts[kEmptySlotDescription]});
            rows.values.push_back(kRowRestricted);
        } else {
            rows.Add(EntryName(kind, p.oldEntry), uint32_t(p.oldEntry) << 19);
        }
        for (uint8_t e : order)
            if (IsCandidate(kind, e, p.slot)) rows.Add(EntryName(kind, e), uint32_t(e) << 19);
        OpenEquipChoiceList(int32_t(rows.values.size()), rows.entries, rows.values);
        p.step = 1;
        return 0;
    }
    case 1: {
        if (g_EquipChoiceList.rows != nullptr) LoadPanels(kind, g_EquipChoiceList.selectedEntry);
        // Taken before the update, so it is the entry highlighted when the button was pressed. If
        // the list could not open, rows is already null here and the page leaves with -1.
        const int32_t chosenEntry = g_EquipChoiceList.selectedEntry;
        UpdateEquipChoiceList(kind == kPageArmor || kind == kPageAccessory ? 1 : 0);
        if (g_EquipChoiceList.rows != nullptr) return 0;
        const int32_t c = g_EquipChoiceList.cursor;
        // Rows are shifted by 1 so that row 0 does not return 0, which would read as still
        // running: row 0 gives 1, row 2 gives 3.
        p.result = c == -3 ? -2 : c == -2 ? -1 : c + 1;
        CloseOtherMenuWindows(40);
        DismissPopupWindow(-1);
        StepStatPagePanel(-1);
        if (kind != kPageAccessory) DrawDurabilityPanel(4);
        DrawEquipmentComparison(2);
        // A cancelled page skips both Apply and the model swap and only waits for its windows to
        // close.
        if (p.result < 0) {
            p.step = 3;
            return 0;
        }
        Apply(kind, p, p.result, chosenEntry);
        p.step = 2;
        return 0;
    }
    case 2:
        // Armour and accessories have no model to swap and pass straight on.
        if (kind == kPageWeapon || kind == kPageShield) {
            if (SwapPlayerEquipmentModel(p.category, p.modelId, p.material) != 0) return 0;
        }
        p.step = 3;
        return 0;
    default:
        if (!AreMenuWindowsIdle()) return 0;
        p.step = 0;
        return p.result;
    }
}

}  // namespace

int32_t RunWeaponPage(int32_t n) { return RunPage(kPageWeapon, n); }
int32_t RunShieldPage(int32_t n) { return RunPage(kPageShield, n); }
int32_t RunArmorPage(int32_t n) { return RunPage(kPageArmor, n); }
int32_t RunAccessoryPage(int32_t n) { return RunPage(kPageAccessory, n); }

void ResetEquipmentPagesState() {
    g_EquipChoiceList = {};
    g_EquipPages = {};
    g_ModelSwap = {};
    // Repeats the initial table above; both must be changed together.
    g_ArmorKindBySlot = {0, 5, 5, 2, 3, 4, 6, 7};
}

}  // namespace OV::Game
