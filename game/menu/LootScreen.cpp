/*
 * Runs the loot screen over a work area from the game heap: found records in staging, a list of
 * rows pointing into them, and a backup. RunLootScreen advances the caller's step byte; its step 3
 * hands over to StepLootList, which takes entries or starts a runner (no-room choice, bag view,
 * taking apart, regrouping, leave prompt). A runner is started with a nonzero argument and stepped
 * with 0. The runners share subStep and the prompt fields in g_LootScreen, so one must end before
 * the next starts. SlidePanels draws after the step has changed the state.
 */
#include "game/menu/LootScreen.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemData.h"
#include "game/combat/ItemTexts.h"
#include "game/field/Mechanisms.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/InventoryList.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuHelpers.h"
#include "game/menu/MenuServices.h"
#include "game/screens/BattleHud.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace OV::Game {

LootScreenState g_LootScreen{};

// The work area as the pickup code lays it out: the found records, their backup, the
// found list at 7,680 (176 entries; its backup is kept in the screen's own state).
static_assert(sizeof(PickupWorkArea) == 9088 && offsetof(PickupWorkArea, backup) == 3840 &&
              offsetof(PickupWorkArea, rows) == 7680 && offsetof(PickupWorkArea, rows) + 4 * 176 == 8384);

namespace {

using Audio::PlaySfx;
using Audio::PlaySystemSfx10;
using Audio::PlaySystemSfx4;
using Audio::PlaySystemSfx5;
using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

// Indexed by item kind like kCategoryLabels and CountInventoryEntries, so the order must stay the
// same in all three. The bag panel and the heading of the bag view both show these limits.
constexpr int32_t kCapacities[7] = {8, 16, 16, 8, 16, 48, 64};
constexpr const char* kCategoryLabels[7] = {"WEAPON", "BLADE", "GRIP", "SHIELD", "ARMOR", "GEM", "MISC"};
constexpr uint32_t kKeyItemFirst = 458;
// A key item's script flag is its item number plus 438: item 458 sets flag 896, and 649 is the
// last item whose flag stays below 1088.
constexpr int32_t kItemFlagBase = 438, kScriptFlagCount = 1088;
constexpr uint32_t kLowButtons = 0xFF;

enum ListStep : uint8_t { kListStart, kListActiveStep, kListCompact, kListNoRoom, kListSub, kListPrompt, kListDone };
// The no-room choice's sub-steps: the prompt opens, slides in, then answers.
enum ChoiceStep : uint8_t { kChoiceOpen, kChoiceWait, kChoiceAnswer };
// The sub-steps of taking an item apart and regrouping stacks: the preview in the list,
// the question, its answer, the change applied, the found list back, then the list in.
enum WorkStep : uint8_t {
    kWorkPreview = 0,
    kWorkAsk = 1,
    kWorkAskWait = 3,
    kWorkAnswer = 4,
    kWorkApply = 5,
    kWorkRestore = 6,
    kWorkDone = 7,
};
// The leave prompt's sub-steps; a key item still in the list shows a notice instead.
enum FinishStep : uint8_t { kFinishStart = 0, kFinishAnswer = 1, kFinishKeyItemNotice = 10 };

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }

PickupWorkArea* Work() { return g_PickupWork; }
int32_t RowCount() { return Work() != nullptr ? Work()->rowCount : 0; }

// A help window that does not exist counts as read, so the notice for empty loot cannot wait on it
// forever.
bool HelpTyped() {
    const MessageWindow* w = GetMessageWindow(kHelpWindow);
    return w == nullptr || w->typingPosition == kTypingRead || (w->flags & kWindowTextShown) != 0;
}

// Row slots count from 0 in the staged records, unlike the part links inside a weapon, which count
// from 1. A slot past its container gives an empty name instead of a read beyond the array.
std::span<const uint8_t> EntryName(const PickupOfferRow& row) {
    const Inventory& s = Work()->staging;
    const size_t i = row.slot;
    switch (row.kind) {
    case kKindWeapon: return i < Inventory::kWeapons ? ComposeWeaponEntryText(s.weapons[i]) : std::span<const uint8_t>{};
    case kKindBlade: return i < Inventory::kBlades ? ItemNameText(s.blades[i].definition) : std::span<const uint8_t>{};
    case kKindGrip: return i < Inventory::kGrips ? ItemNameText(s.grips[i].definition) : std::span<const uint8_t>{};
    case kKindShield: return i < Inventory::kShields ? ComposeShieldEntryText(s.shields[i]) : std::span<const uint8_t>{};
    case kKindArmor: return i < Inventory::kArmor ? ComposeArmorEntryText(s.armor[i]) : std::span<const uint8_t>{};
    case kKindGem: return i < Inventory::kGems ? ItemNameText(s.gems[i].definition) : std::span<const uint8_t>{};
    default: return i < Inventory::kMisc ? ItemNameText(s.misc[i].definition) : std::span<const uint8_t>{};
    }
}

// Gives 0 for a row that is not a stack, so callers can compare with kKeyItemFirst without
// checking the kind first.
uint16_t MiscItemOf(const PickupOfferRow& row) {
    return row.kind == kKindItemStack && row.slot < Inventory::kMisc ? Work()->staging.misc[row.slot].definition : 0;
}

int32_t StackCount(uint8_t count) { return std::min<int32_t>(count, kMaxStackCount); }

// Stores one found entry into the bag; false when it does not fit.
bool TakeEntry(PickupOfferRow& row) {
    // On failure the row stays unreserved and uncounted, so it remains in the list for a later
    // try.
    if (HasContainerRoom(uint32_t(row.kind) | kTransferBit, nullptr, row.slot, &Work()->staging) == 0) return false;
    // The row is not removed yet: a nonzero value makes DrawLootItemRows slide it out to the left,
    // and CompactFoundList drops it afterwards. It also keeps the take-all loop from storing the
    // entry twice.
    row.reserved = 1;  // the taken counter starts
    ++g_LootScreen.takenCount;
    const uint16_t item = MiscItemOf(row);
    if (item >= kKeyItemFirst) {
        if (item + kItemFlagBase < kScriptFlagCount) SetScriptFlag(item + kItemFlagBase, 1);
        else Core::LogFormat(Core::LogLevel::Warn, "menu", "item {} has no script flag; none set", item);
    }
    return true;
}

// The two prompt rows in windows 30 and 31; rows 1 shows only the second.
void SetupPrompt(MenuTextSpan first, MenuTextSpan second, int32_t rows) {
    LootScreenState& l = g_LootScreen;
    l.promptRows = uint8_t(rows);
    if (rows == 2)
        if (MenuWindow* w = SetupMenuWindow(30, kMenuScreenRight, 146, 126, 0, first)) {
            w->state = kWindowSlideX;
            w->targetX = 194;
        }
    if (MenuWindow* w = SetupMenuWindow(31, kMenuScreenRight, 162, 126, 0, second)) {
        w->state = kWindowSlideX;
        w->targetX = 194;
    }
}

// One frame of a two-row prompt once the windows are idle: -1 choosing, else the row
// chosen (0 or 1), or 2 for Cross.
int32_t StepPrompt() {
    LootScreenState& l = g_LootScreen;
    // Input waits until the windows have come to rest, and the hand cursor is not drawn before
    // that either.
    if (!AreMenuWindowsIdle()) return -1;
    for (int32_t r = 0; r < 2; ++r)
        if (MenuWindow* w = GetMenuWindow(30 + r)) w->selected = r == l.promptCursor ? 1 : 0;
    if (l.promptRows == 2 && Repeated(kPadUp | kPadDown)) {
        // With two rows, up and down both lead to the other row, so one toggle serves both.
        l.promptCursor ^= 1;
        PlaySystemSfx4();
    }
    l.handSlot = uint8_t(DrawMenuRowCursor(l.handSlot, 8 + l.promptCursor));
    if (Pressed(kPadCircle | kPadCross)) {
        CloseMenuWindow(30);
        CloseMenuWindow(31);
        // Circle wins when both buttons arrive in the same frame. The no-room choice takes 2 as
        // going back, while the yes/no questions treat 1 and 2 alike as no.
        return Pressed(kPadCircle) ? l.promptCursor : 2;
    }
    return -1;
}

void EndPromptHelp() {
    // With a nonzero information option the help window is left open after the prompt.
    if (g_OptionSettings.information == 0) CloseMenuHelpWindow();
}

// The confirm prompt under a question about an item (its name in the first text slot).
void OpenQuestion(std::span<const uint8_t> name, MenuTextSpan question) {
    // Leaves promptCursor alone. Both callers set it to 0 at their start, so these questions open
    // on confirm.
    SetupPrompt(g_FieldMenuTexts.lootConfirm, g_FieldMenuTexts.lootCancel, 2);
    g_TextStringSlots[0] = name;
    SetMenuHelpStyle(1);
    ShowMenuHelpText(question);
}

// One frame of the confirm prompt: -1 choosing, else its answer (0 confirm), the help
// closing with it.
int32_t StepQuestion() {
    const int32_t r = StepPrompt();
    if (r >= 0) EndPromptHelp();
    return r;
}

// Puts the found rows aside while w.rows is borrowed for a preview. Only the rows and their count
// are saved, not the cursor position or the staged records.
void BackupFoundList() {
    LootScreenState& l = g_LootScreen;
    l.backupCount = RowCount();
    std::copy_n(Work()->rows.begin(), kFoundListCapacity, l.backupRows.begin());
}

void RestoreFoundList() {
    LootScreenState& l = g_LootScreen;
    std::copy_n(l.backupRows.begin(), kFoundListCapacity, Work()->rows.begin());
    Work()->rowCount = uint8_t(l.backupCount);
}

// The later rows move down by one, so indices above the removed one change: with 5 rows, removing
// index 1 moves rows 2, 3 and 4 to 1, 2 and 3. An index outside the list does nothing.
void RemoveBackupRow(int32_t index) {
    LootScreenState& l = g_LootScreen;
    if (index < 0 || index >= l.backupCount) return;
    std::copy(l.backupRows.begin() + index + 1, l.backupRows.begin() + l.backupCount, l.backupRows.begin() + index);
    --l.backupCount;
}

// itemSlide runs from 0 (in place) to 10 (out), moving 32 units a step on the way out. The runners
// ask for 6, which is 192 units: a row at x 24 with width 152 then ends at -16, so the rows can be
// exchanged out of sight.
bool ItemPanelAt(uint8_t counter) { return g_LootScreen.itemSlide >= counter; }
void ItemPanelOut() { g_LootScreen.itemIn = 0; }
// Restarts the slide from fully out even if the panel had gone only part of the way, so new rows
// come in over the whole distance.
void ItemPanelIn() {
    g_LootScreen.itemIn = 1;
    g_LootScreen.itemSlide = 10;
}

// The gem slots a staged weapon or shield really has: its grip's or its own count,
// within the three slots; a count beyond them is logged and cut.
int32_t GemSlotsOf(const PickupOfferRow& row) {
    const Inventory& s = Work()->staging;
    uint32_t capacity = 0;
    if (row.kind == kKindShield && row.slot < Inventory::kShields) {
        capacity = s.shields[row.slot].base.gemCapacity;
    } else if (row.kind == kKindWeapon && row.slot < Inventory::kWeapons) {
        const uint8_t grip = s.weapons[row.slot].gripSlot;
        // The grip link counts from 1, hence the check before the subtraction. A weapon without a
        // valid grip has no gem slots.
        capacity = IsPartSlot(grip, Inventory::kGrips) ? s.grips[grip - 1u].gemCapacity : 0;
    }
    if (capacity > 3) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "loot item with {} gem slots: 3 used", capacity);
        // The preview array in RunLootDismantlePreview relies on this limit: item, blade, grip and
        // three gems make exactly its six rows.
        capacity = 3;
    }
    return int32_t(capacity);
}

}  // namespace

int32_t CountPickupEntryNeeds(int32_t kind, int32_t entry) {
    // An entry outside the list needs nothing, so the bag panel may ask with a cursor that points
    // past the last row.
    if (entry < 0 || entry >= RowCount()) return 0;
    return MatchesPickupFilter(uint32_t(kind), Work()->rows[size_t(entry)]);
}

void ShowLootItemHelp(int32_t entry) {
    if (entry < 0 || entry >= RowCount()) return;
    // The composers read the bag's records: the found records stand in for them meanwhile.
    PickupWorkArea& w = *Work();
    // The bag is parked in w.backup for the length of this call. RunLootStackMerge keeps the
    // staged records in the same field across frames, so this must not be called while a
    // regrouping runs; StepLootList calls it only from its active step.
    w.backup = g_Inventory;
    g_Inventory = w.staging;
    const PickupOfferRow& row = w.rows[size_t(entry)];
    std::span<const uint8_t> name, description;
    if (row.kind == kKindItemStack && row.slot < Inventory::kMisc) ComposeMiscItemText(g_Inventory.misc[row.slot], name, description);
    else description = EntryName(row);
    ShowMenuHelpText(description);
    // The bag has to be back before the function returns. An early exit between the swap and this
    // line would leave the found records as the player's inventory.
    g_Inventory = w.backup;
}

void DrawGadgetBagPanel(int32_t a) {
    LootScreenState& l = g_LootScreen;
    // cursorIndicator is the cursor plus 1 while a row is in focus and 128 otherwise. Values 1 to
    // 8 therefore switch the panel to a preview of what the entry under the cursor would need.
    const bool preview = (l.cursorIndicator & 15) != 0 && l.cursorIndicator != 128 && Work() != nullptr && RowCount() > 0;
    const int32_t entry = preview ? Work()->firstRow + Work()->cursor : -1;
    bool anyFits = false;
    for (int32_t i = 0; i < RowCount(); ++i) anyFits = anyFits || Work()->rows[size_t(i)].fits != 0;
    // Without a preview the ALL label follows the legend colour, whatever the fit flags say.
    const bool allDimmed = preview && !anyFits;
    DrawAsciiText("GADGET BAG", PackScreenXY(a + 176, 12), kTextNeutral, nullptr);
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t y = 24 + 12 * i;
        const int32_t count = CountInventoryEntries(i, nullptr), capacity = kCapacities[i];
        // Less than half full gets the better colour: of 16 places, 7 used qualifies and 8 does
        // not.
        uint32_t colour = kTextNeutral, countColour = 2 * count < capacity ? kTextBetter : kTextNeutral;
        if (preview) {
            // In a preview the kinds the entry does not need are dimmed. For the others the count
            // turns to the worse colour when the limit would be passed: 7 of 8 held and 2 needed
            // makes 9, while 1 needed still fits and keeps the colour chosen above.
            const int32_t need = CountPickupEntryNeeds(i, entry);
            colour = need != 0 ? kTextNeutral : kTextDim;
            if (need == 0) countColour = kTextDim;
            else if (count + need > capacity) countColour = kTextWorse;
        }
        char text[8];
        DrawAsciiText("/", PackScreenXY(a + 272, y), colour, nullptr);
        DrawAsciiText(kCategoryLabels[i], PackScreenXY(a + 192, y), colour, nullptr);
        std::snprintf(text, sizeof text, "#%d", capacity);
        DrawAsciiText(text, PackScreenXY(a + 296, y), colour, nullptr);
        std::snprintf(text, sizeof text, "#%d", count);
        DrawAsciiText(text, PackScreenXY(a + 272, y), countColour, nullptr);
    }
    DrawMenuShadeLines(a + 184, 112, 112, 10);
    DrawMenuShadeLines(a + 184, 128, 64, 10);
    const uint32_t legend = l.listActive != 0 ? 0x808080 : 0x404040;
    DrawAsciiText("GET", PackScreenXY(a + 196, 112), legend, nullptr);
    DrawMenuMarker(2, a + 176, 110, nullptr);
    DrawAsciiText("ALL", PackScreenXY(a + 252, 112), allDimmed ? 0x404040u : legend, nullptr);
    DrawMenuMarker(1, a + 232, 110, nullptr);
    DrawAsciiText("END", PackScreenXY(a + 196, 128), legend, nullptr);
    DrawMenuMarker(3, a + 176, 126, nullptr);
}

void DrawLootItemRows(int32_t a) {
    LootScreenState& l = g_LootScreen;
    PickupWorkArea* w = Work();
    if (w == nullptr) return;
    for (int32_t r = 0; r < 8; ++r) {
        // The windows are set up anew on each draw, so their fade levels are saved first and
        // handed back below. Where no window exists, the level stored earlier stays.
        if (const MenuWindow* old = GetMenuWindow(32 + r)) l.fades[size_t(r)] = old->fadeLevel;
        HideMenuWindow(32 + r);
    }
    const std::array<uint8_t, 8> fades = l.fades;
    // Fades follow entries, not windows. When the top row goes from 3 to 4 the shift is 1, so row
    // 0 takes the fade row 1 had; row 7 would look for row 8, which is out of range, and starts at
    // 0.
    const int32_t shift = int32_t(w->firstRow) - int32_t(l.previousTop);
    const int32_t rows = std::min(RowCount(), 8);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t e = w->firstRow + i;
        PickupOfferRow& row = w->rows[size_t(e)];
        int32_t x = 24 - a;
        if (row.reserved != 0) {
            // With the panel offset at 0, a taken row is drawn at x -24, -72, -120 and -168, the
            // last being off the edge for a width of 152. The counter stops at 255 because
            // wrapping to 0 would make the row count as not taken.
            x -= 48 * row.reserved;
            if (row.reserved < 255) ++row.reserved;
        }
        MenuWindow* win = SetupMenuWindow(32 + i, x, 50 + 16 * i, 152, 0, EntryName(row));
        if (win == nullptr) continue;
        const int32_t before = i + shift;
        win->fadeLevel = before >= 0 && before < 8 ? fades[size_t(before)] : 0;
        // Reached on the third draw after the entry was taken, since the counter starts at 1 and
        // has just been raised.
        if (row.reserved == 4) win->fadeLevel = 0;
        win->restricted = row.fits == 0 ? 1 : 0;
        if (row.fits == 2) win->colour = 24;
        // Used by the taking-apart preview to indent by depth: 3 stays in line, 4 (blade or grip)
        // moves 7 and 5 (gem) moves 14.
        if (row.fits >= 3 && row.fits <= 5) win->x = int16_t(win->x + 7 * (row.fits - 3));
        const Inventory& s = w->staging;
        switch (row.kind) {
        case kKindWeapon: {
            // A weapon shows the icon of its blade; without a valid blade link the icon is 0.
            const uint8_t b = row.slot < Inventory::kWeapons ? s.weapons[row.slot].bladeSlot : 0;
            win->icon = IsPartSlot(b, Inventory::kBlades) ? s.blades[b - 1u].category : 0;
            break;
        }
        case kKindBlade: win->icon = row.slot < Inventory::kBlades ? s.blades[row.slot].category : 0; break;
        case kKindGrip: win->icon = uint8_t(row.slot < Inventory::kGrips ? s.grips[row.slot].category + 10 : 0); break;
        case kKindShield: win->icon = 15; break;
        case kKindArmor: win->icon = uint8_t(row.slot < Inventory::kArmor ? s.armor[row.slot].category + 14 : 0); break;
        case kKindGem: win->icon = 22; break;
        default:
            if (row.slot < Inventory::kMisc) {
                win->number = uint16_t(StackCount(s.misc[row.slot].count));
                if (s.misc[row.slot].definition >= kKeyItemFirst) win->textPalette = 1;
            }
            break;
        }
        if (i == 0 && w->firstRow > 0) win->arrowKind = 1;
        if (i == 7 && e + 1 < RowCount()) win->arrowKind = 2;
        if (l.listActive != 0 && i == w->cursor) win->selected = 1;
    }
    // Changed only after the fades were matched, because the shift needs the top row of the
    // previous draw.
    l.previousTop = w->firstRow;
}

int32_t RunLootNoRoomChoice(int32_t entry) {
    LootScreenState& l = g_LootScreen;
    if (entry != 0) {
        // The start argument is the row number plus 1, so that row 0 can be told from the 0 that
        // means one step. The taking-apart and regrouping runners take theirs the same way.
        l.subEntry = entry - 1;
        ResetMenuHelpWindow();
        const PickupOfferRow& row = Work()->rows[size_t(std::clamp(l.subEntry, 0, RowCount() - 1))];
        const uint16_t item = MiscItemOf(row);
        // Kind 1 offers taking a weapon or shield apart, 2 regrouping an ordinary stack, 0 only
        // the bag view. Key items get 0, as do loose blades, grips, armor and gems.
        l.promptKind = row.kind == kKindWeapon || row.kind == kKindShield ? 1
                       : row.kind == kKindItemStack && item != 0 && item < kKeyItemFirst ? 2
                                                                                         : 0;
        // When just the bag view is offered, the cursor has to start on its row, the second one,
        // because StepPrompt does not move it in a one-row prompt.
        l.promptCursor = l.promptKind == 0 ? 1 : 0;
        l.subStep = kChoiceOpen;
        return 0;
    }
    switch (l.subStep) {
    case kChoiceOpen:
        SetupPrompt(l.promptKind == 1 ? g_FieldMenuTexts.lootDismantle : g_FieldMenuTexts.lootRegroup,
                    g_FieldMenuTexts.lootBagView, l.promptKind == 0 ? 1 : 2);
        l.subStep = kChoiceWait;
        return 0;
    case kChoiceWait:
        AdvanceWhenMenuWindowsIdle(l.subStep, kChoiceAnswer);
        return 0;
    default: {
        // Requested on each step so that the help follows the cursor: text 0 goes with the bag
        // view, texts 1 and 2 with the two meanings of the first row.
        ShowMenuHelpText(g_FieldMenuTexts.lootNoRoomHelp[l.promptCursor == 1 ? 0 : l.promptKind]);
        const int32_t r = StepPrompt();
        if (r < 0) return 0;
        if (r == 2) {
            PlaySystemSfx6();
            return -1;
        }
        PlaySystemSfx5();
        // The first row gives 2 for taking apart or 3 for regrouping, the second gives 1 for the
        // bag view; StepLootList keeps the number as subKind. Going back is -1 because 0 already
        // means still choosing.
        return r == 1 ? 1 : l.promptKind + 1;
    }
    }
}

int32_t RunLootInventoryView(int32_t start) {
    LootScreenState& l = g_LootScreen;
    if (start != 0) {
        // The list's kind counts from 1 here: the caller passes the row's kind plus 1, and the
        // heading below takes the 1 off again.
        g_InventoryList.kind = uint8_t(start);
        l.listIn = 0;
        ItemPanelOut();
        l.subStep = 0;
        l.viewHeading = 10;
        return 0;
    }
    // The running steps leave the switch with break instead of returning, so that the heading and
    // the camera zoom below get their turn in each of those frames.
    switch (l.subStep) {
    case 0:
        if (!AreMenuWindowsIdle()) break;
        SetMenuBackdropDim(true);
        SetMenuHeaderMode(2);
        if (MenuWindow* w = SetupMenuWindow(3, kMenuScreenRight, 18, 126, 8, g_MenuModuleTables.texts[3])) {
            w->state = kWindowSlideX;
            w->targetX = 180;
            w->selected = 1;
        }
        l.subStep = 1;
        break;
    case 1:
        SetStatusSlideFlags(0);
        if (!AreMenuWindowsIdle()) break;
        // The room is hidden only after the windows have settled. Step 2 brings back the scene,
        // the HUD and the zoom, so a change added here needs its counterpart there.
        SetRoomSceneVisible(0);
        // Remembers whether the HUD was showing. If it was already hidden, leaving the view must
        // not bring it up.
        l.viewHidHud = g_HudState.hidden == 0 ? 1 : 0;
        if (l.viewHidHud != 0) {
            SetHudHidden(1);
            g_HudState.slideOffset = 0x200000;
        }
        RunMenuCameraZoom(1);
        RunInventoryListScreenVariant(1);
        SetStatusSlideFlags(1);
        l.subStep = 2;
        break;
    case 2:
        if (RunInventoryListScreenVariant(0) == 0) break;
        SetStatusSlideFlags(0);
        CloseOtherMenuWindows(40);
        SetRoomSceneVisible(1);
        if (l.viewHidHud != 0) {
            SetHudHidden(0);
            g_HudState.slideOffset = 0;
        }
        RunMenuCameraZoom(2);
        EndPromptHelp();
        l.subStep = 3;
        break;
    default:
        SetMenuBackdropDim(false);
        SetMenuHeaderMode(0);
        if (!AreMenuWindowsIdle()) break;
        l.listIn = 1;
        ItemPanelIn();
        return 1;
    }
    // The category heading and the STATUS label.
    const int32_t category = std::clamp<int32_t>(g_InventoryList.kind - 1, 0, 6);
    // viewHeading counts from 10 (out) down to 0 (in place) during steps 1 and 2, and back up in
    // the others. At 10 nothing of the heading is drawn.
    const bool shown = l.subStep >= 1 && l.subStep <= 2;
    if (shown && l.viewHeading > 0) --l.viewHeading;
    else if (!shown && l.viewHeading < 10) ++l.viewHeading;
    // The distance still to go is added to the title's x and subtracted from the STATUS label's,
    // so the two move to opposite sides of the screen.
    const int32_t x = shown ? g_MenuModuleTables.slideSteps[size_t(l.viewHeading)] : 32 * l.viewHeading;
    if (l.viewHeading < 10) {
        if (MenuWindow* w = SetupMenuWindow(31, 180 + x, 34, 140, 8, g_FieldMenuTexts.lootCategoryNames[size_t(category)])) {
            w->selected = 1;
            w->number = uint16_t(CountInventoryEntries(category, nullptr));
            w->maximum = uint16_t(kCapacities[category]);
        }
        DrawMenuShadeLines(16 - x, 38, 88, 10);
        DrawMenuMarker(1, 8 - x, 36, nullptr);
        DrawAsciiText("STATUS", PackScreenXY(28 - x, 38), shown ? 0x404040u : 0x202020u, nullptr);
    }
    RunMenuCameraZoom(0);
    return 0;
}

int32_t RunLootDismantlePreview(int32_t start) {
    LootScreenState& l = g_LootScreen;
    PickupWorkArea& w = *Work();
    if (start != 0) {
        l.subEntry = start - 1;
        // The preview overwrites w.rows, so the found list is saved first, and from here on the
        // item is looked up in backupRows.
        BackupFoundList();
        ItemPanelOut();
        l.promptCursor = 0;
        l.subStep = kWorkPreview;
        return 0;
    }
    // A copy, not a reference: kWorkApply removes this row from backupRows and goes on using the
    // item. On later calls the same index may give another entry, so item means the chosen one
    // only up to and including kWorkApply.
    const PickupOfferRow item = l.backupRows[size_t(std::clamp(l.subEntry, 0, std::max(l.backupCount - 1, 0)))];
    switch (l.subStep) {
    case kWorkPreview: {
        if (!ItemPanelAt(6)) return 0;
        Inventory& s = w.staging;
        // The preview: the item, then its parts by depth.
        std::array<PickupOfferRow, 6> preview{};
        int32_t n = 0;
        // Row 0 is the heading of the preview and not one of the parts, which is why kWorkApply
        // copies from row 1 on. The last value of a row is its fits flag, used here for colour and
        // indent.
        preview[size_t(n++)] = {item.kind, item.slot, 0, 2};
        const int32_t slots = GemSlotsOf(item);
        const std::array<uint8_t, 4>* gems = nullptr;
        if (item.kind == kKindShield && item.slot < Inventory::kShields) {
            // The shield itself survives, so it is listed again as the first part and goes back to
            // the found list without its gems. A weapon gets no such row: its blade and grip take
            // its place.
            preview[size_t(n++)] = {item.kind, item.slot, 0, 3};
            gems = &s.shields[item.slot].gemSlots;
        } else if (item.kind == kKindWeapon && item.slot < Inventory::kWeapons) {
            const WeaponEntry& weapon = s.weapons[item.slot];
            // Links count from 1 and row slots from 0, so a blade link of 3 becomes slot 2.
            if (IsPartSlot(weapon.bladeSlot, Inventory::kBlades)) preview[size_t(n++)] = {kKindBlade, uint8_t(weapon.bladeSlot - 1), 0, 4};
            if (IsPartSlot(weapon.gripSlot, Inventory::kGrips)) preview[size_t(n++)] = {kKindGrip, uint8_t(weapon.gripSlot - 1), 0, 4};
            gems = &weapon.gemSlots;
        }
        for (int32_t g = 0; gems != nullptr && g < slots; ++g) {
            // The top bit is not part of the gem number: 0x83 names gem 3, which is slot 2.
            const uint8_t gem = (*gems)[size_t(g)] & 0x7F;
            if (gem == 0) continue;
            if (!IsPartSlot(gem, Inventory::kGems)) {
                Core::LogFormat(Core::LogLevel::Warn, "menu", "loot item names gem {} outside the 48 gems: left out", gem);
                continue;
            }
            preview[size_t(n++)] = {kKindGem, uint8_t(gem - 1), 0, 5};
        }
        std::copy_n(preview.begin(), n, w.rows.begin());
        w.rowCount = uint8_t(n);
        w.cursor = 0;
        w.firstRow = 0;
        ItemPanelIn();
        l.subStep = kWorkAsk;
        return 0;
    }
    case kWorkAsk:
        OpenQuestion(EntryName(item), g_FieldMenuTexts.lootDismantleQuestion);
        l.subStep = kWorkAskWait;
        return 0;
    case kWorkAskWait:
        AdvanceWhenMenuWindowsIdle(l.subStep, kWorkAnswer);
        return 0;
    case kWorkAnswer: {
        const int32_t r = StepQuestion();
        if (r < 0) return 0;
        if (r == 0) {
            PlaySfx(126, 25);
            l.subStep = kWorkApply;
        } else {
            PlaySystemSfx6();
            l.subStep = kWorkRestore;
        }
        // Both answers send the panel out, because the next step waits until the rows are out of
        // sight before it goes on.
        ItemPanelOut();
        return 0;
    }
    case kWorkApply: {
        if (!ItemPanelAt(6)) return 0;
        // The parts join the found list in place of the item, when they fit in it.
        const int32_t parts = w.rowCount - 1;
        if (l.backupCount - 1 + parts > kFoundListCapacity) {
            Core::LogFormat(Core::LogLevel::Warn, "menu", "taking the item apart would pass {} found entries; refused",
                            kFoundListCapacity);
            PlaySystemSfx7();
            l.subStep = kWorkRestore;
            return 0;
        }
        for (int32_t k = 1; k <= parts; ++k) l.backupRows[size_t(l.backupCount++)] = w.rows[size_t(k)];
        // The parts were appended behind the existing rows, so subEntry still points at the item.
        RemoveBackupRow(l.subEntry);
        Inventory& s = w.staging;
        if (item.kind == kKindWeapon && item.slot < Inventory::kWeapons) {
            WeaponEntry& weapon = s.weapons[item.slot];
            // Blade and grip each carry a link back to their weapon; with it set to 0 they stand
            // as loose parts.
            if (IsPartSlot(weapon.bladeSlot, Inventory::kBlades)) s.blades[weapon.bladeSlot - 1u].assembledWeaponSlot = 0;
            if (IsPartSlot(weapon.gripSlot, Inventory::kGrips)) s.grips[weapon.gripSlot - 1u].assembledWeaponSlot = 0;
            for (uint8_t& gem : weapon.gemSlots) {
                if (IsPartSlot(gem, Inventory::kGems)) s.gems[gem - 1u].equippedItemSlot = 0;
                gem = 0;
            }
        } else if (item.kind == kKindShield && item.slot < Inventory::kShields) {
            for (uint8_t& gem : s.shields[item.slot].gemSlots) {
                if (IsPartSlot(gem & 0x7F, Inventory::kGems)) s.gems[(gem & 0x7Fu) - 1u].equippedItemSlot = 0;
                gem = 0;
            }
        }
        l.subStep = kWorkRestore;
        return 0;
    }
    case kWorkRestore:
        if (!ItemPanelAt(6)) return 0;
        // The backup holds either the untouched list or the one with the parts, so a yes, a no and
        // a refusal can all end through this step.
        RestoreFoundList();
        // Rows added by the change still carry the preview's fits values, so the flags are
        // refreshed as soon as the list is back.
        RefreshPickupFitFlags();
        ItemPanelIn();
        l.subStep = kWorkDone;
        return 0;
    default:
        return l.itemSlide == 0 ? -1 : 0;
    }
}

int32_t RunLootStackMerge(int32_t start) {
    LootScreenState& l = g_LootScreen;
    PickupWorkArea& w = *Work();
    if (start != 0) {
        l.subEntry = start - 1;
        BackupFoundList();
        // Unlike taking apart, this preview rewrites the staged stacks themselves, so the records
        // are saved along with the rows.
        w.backup = w.staging;
        ItemPanelOut();
        l.promptCursor = 0;
        l.subStep = kWorkPreview;
        return 0;
    }
    const PickupOfferRow item = l.backupRows[size_t(std::clamp(l.subEntry, 0, std::max(l.backupCount - 1, 0)))];
    // Read from the backup because the preview empties the item's staged stacks and may reuse
    // their slots. After kWorkApply the row and slot can name something else, so later steps must
    // not rely on id.
    const uint16_t id = item.slot < Inventory::kMisc ? w.backup.misc[item.slot].definition : 0;
    switch (l.subStep) {
    case kWorkPreview: {
        if (!ItemPanelAt(6)) return 0;
        int32_t room = 0;
        // Adds up what the bag's own stacks of this item can still take; free bag slots are not
        // counted.
        for (const ItemStackEntry& s : g_Inventory.misc)
            if (s.definition == id && id != 0) room += std::max(0, kMaxStackCount - StackCount(s.count));
        int32_t total = 0;
        Inventory& s = w.staging;
        for (int32_t i = 0; i < w.rowCount; ++i) {
            const PickupOfferRow& row = w.rows[size_t(i)];
            if (row.kind == kKindItemStack && row.slot < Inventory::kMisc && s.misc[row.slot].definition == id) {
                total += StackCount(s.misc[row.slot].count);
                // Emptied as soon as it is counted, which frees slots for the new stacks written
                // below.
                s.misc[row.slot] = {};
            }
        }
        w.rowCount = 0;
        while (total > 0) {
            const auto free = std::find_if(s.misc.begin(), s.misc.end(), [](const ItemStackEntry& e) { return e.definition == 0; });
            if (free == s.misc.end() || w.rowCount >= kFoundListCapacity) break;
            // Splits off what the bag's stacks can absorb first. With room 10 and total 25 the
            // first stack is 10 with fits 1; the remaining 15 then form a stack with fits 0,
            // provided a full stack holds that many.
            const int32_t take = room > 0 ? std::min({room, total, kMaxStackCount}) : std::min(total, kMaxStackCount);
            const uint8_t fits = room > 0 ? 1 : 0;
            room -= room > 0 ? take : 0;
            total -= take;
            *free = {id, uint8_t(take), uint8_t(free - s.misc.begin() + 1)};
            w.rows[w.rowCount++] = {kKindItemStack, uint8_t(free - s.misc.begin()), 0, fits};
        }
        w.cursor = 0;
        w.firstRow = 0;
        ItemPanelIn();
        l.subStep = kWorkAsk;
        return 0;
    }
    case kWorkAsk:
        OpenQuestion(ItemNameText(id), g_FieldMenuTexts.lootRegroupQuestion);
        l.subStep = kWorkAskWait;
        return 0;
    case kWorkAskWait:
        AdvanceWhenMenuWindowsIdle(l.subStep, kWorkAnswer);
        return 0;
    case kWorkAnswer: {
        const int32_t r = StepQuestion();
        if (r < 0) return 0;
        if (r == 0) {
            PlaySystemSfx5();
            l.subStep = kWorkApply;
        } else {
            PlaySystemSfx6();
            // A no undoes the preview: the original stacks return to staging, matching the rows
            // that kWorkRestore brings back.
            w.staging = w.backup;
            l.subStep = kWorkRestore;
        }
        ItemPanelOut();
        return 0;
    }
    case kWorkApply: {
        if (!ItemPanelAt(6)) return 0;
        // The regrouped stacks replace every found stack of the item in the backup.
        for (int32_t i = l.backupCount - 1; i >= 0; --i) {
            // The loop runs from the end because RemoveBackupRow moves later rows down; counting
            // upwards would skip the row after each removed one.
            const PickupOfferRow& row = l.backupRows[size_t(i)];
            if (row.kind == kKindItemStack && row.slot < Inventory::kMisc && w.backup.misc[row.slot].definition == id) {
                // The record is cleared before the row is removed, because row refers into
                // backupRows and would show a different entry afterwards.
                w.backup.misc[row.slot] = {};
                RemoveBackupRow(i);
            }
        }
        for (int32_t k = 0; k < w.rowCount; ++k) {
            const PickupOfferRow& p = w.rows[size_t(k)];
            // A new stack can land in another slot of the backup than it had in staging, so its
            // row is written with the index found here and not with p.slot.
            const auto free = std::find_if(w.backup.misc.begin(), w.backup.misc.end(),
                                           [](const ItemStackEntry& e) { return e.definition == 0; });
            if (free == w.backup.misc.end() || l.backupCount >= kFoundListCapacity) break;
            *free = {id, w.staging.misc[p.slot].count, uint8_t(free - w.backup.misc.begin() + 1)};
            l.backupRows[size_t(l.backupCount++)] = {kKindItemStack, uint8_t(free - w.backup.misc.begin()), 0, p.fits};
        }
        // Has to follow the loop above, which still reads the stack counts from staging.
        w.staging = w.backup;
        l.subStep = kWorkRestore;
        return 0;
    }
    case kWorkRestore:
        if (!ItemPanelAt(6)) return 0;
        RestoreFoundList();
        RefreshPickupFitFlags();
        ItemPanelIn();
        l.subStep = kWorkDone;
        return 0;
    default:
        return l.itemSlide == 0 ? -1 : 0;
    }
}

int32_t RunLootFinishPrompt(int32_t start) {
    LootScreenState& l = g_LootScreen;
    if (start != 0) {
        // This prompt opens on cancel, unlike the questions about an item, so pressing Circle at
        // once returns to the list.
        l.promptCursor = 1;
        l.subStep = kFinishStart;
        return 0;
    }
    switch (l.subStep) {
    case kFinishStart: {
        // An empty list needs no question and gives 1. A chest from which nothing was taken gives
        // 2, also without asking; untouched loot from elsewhere goes on to the prompt.
        if (RowCount() == 0) return 1;
        if (l.takenCount == 0 && l.fromChest != 0) return 2;
        int32_t keyItem = -1;
        // The search goes through to the last row, so with several key items left the notice names
        // the last of them.
        for (int32_t i = 0; i < RowCount(); ++i)
            if (MiscItemOf(Work()->rows[size_t(i)]) >= kKeyItemFirst) keyItem = i;
        if (keyItem >= 0) {
            g_TextStringSlots[0] = EntryName(Work()->rows[size_t(keyItem)]);
            ShowMenuHelpText(g_FieldMenuTexts.lootKeyItemNotice);
            l.subStep = kFinishKeyItemNotice;
            return 0;
        }
        SetupPrompt(g_FieldMenuTexts.lootConfirm, g_FieldMenuTexts.lootCancel, 2);
        SetMenuHelpStyle(1);
        ShowMenuHelpText(l.takenCount == 0 ? g_FieldMenuTexts.lootLeaveUntouchedQuestion : g_FieldMenuTexts.lootLeaveQuestion);
        l.subStep = kFinishAnswer;
        return 0;
    }
    case kFinishAnswer: {
        const int32_t r = StepQuestion();
        if (r < 0) return 0;
        if (r == 0) {
            PlaySfx(126, 28);
            // 2 stands for a batch from which nothing was taken. RunLootScreen sets its follow-up
            // only for 1.
            return l.takenCount == 0 ? 2 : 1;
        }
        PlaySystemSfx6();
        return -1;
    }
    default:
        // While a key item is in the list, leaving is not offered at all; a button press just
        // leads back to the list.
        if (Pressed(kLowButtons)) {
            PlaySystemSfx6();
            return -1;
        }
        return 0;
    }
}

namespace {

void MoveCursor() {
    PickupWorkArea& w = *Work();
    const int32_t count = RowCount();
    if (count == 0) return;
    const int32_t before = w.firstRow + w.cursor;
    const int32_t visible = std::min(count, 8);
    if (Repeated(kPadUp)) {
        // The cursor stays one row away from the window's edge while the list can still scroll
        // that way. With 10 entries, going down stops at cursor 6, scrolls the top row to 1 and 2,
        // and only then moves the cursor to 7.
        if (w.cursor > 1 || (w.cursor == 1 && w.firstRow == 0)) --w.cursor;
        else if (w.firstRow > 0) --w.firstRow;
        else if (Pressed(kPadUp)) {
            // A held key stops at the end; wrapping takes a new press. With 10 entries, up from
            // the first gives top row 2 and cursor 7, which is entry 9.
            w.firstRow = uint8_t(std::max(count - 8, 0));
            w.cursor = uint8_t(visible - 1);
        }
    } else if (Repeated(kPadDown)) {
        const bool below = w.firstRow + 8 < count;
        if (w.cursor < visible - 2 || (w.cursor == visible - 2 && !below)) ++w.cursor;
        else if (below) ++w.firstRow;
        else if (Pressed(kPadDown)) w.cursor = 0, w.firstRow = 0;
    }
    // Compares entry numbers, not cursor rows, so scrolling is heard as well and a list of one
    // entry stays silent.
    if (w.firstRow + w.cursor != before) PlaySystemSfx4();
}

void CompactFoundList() {
    PickupWorkArea& w = *Work();
    // Kept rows move forward in place and in order; used never gets ahead of i, so no row is
    // overwritten before it has been read.
    int32_t used = 0;
    for (int32_t i = 0; i < w.rowCount; ++i)
        if (w.rows[size_t(i)].reserved == 0) w.rows[size_t(used++)] = w.rows[size_t(i)];
    w.rowCount = uint8_t(used);
    RefreshPickupFitFlags();
}

void StartFinishPrompt() {
    // The button legend and the row highlight go by this flag, so it is cleared while the prompt
    // has the input.
    g_LootScreen.listActive = 0;
    RunLootFinishPrompt(1);
    g_LootScreen.listStep = kListPrompt;
}

// One step of the list: 0 while running, else the leave result (1 or 2).
int32_t StepLootList() {
    LootScreenState& l = g_LootScreen;
    PickupWorkArea& w = *Work();
    // Steps without a row in focus leave the 128 standing, which keeps the bag panel out of its
    // preview.
    l.cursorIndicator = 128;
    switch (l.listStep) {
    case kListStart:
        if (!AreMenuWindowsIdle()) return 0;
        ResetMenuHelpWindow();
        l.listStep = kListActiveStep;
        l.listActive = 1;
        return 0;
    case kListActiveStep: {
        // Set before the buttons are read, so a frame that ends in one of the early returns still
        // shows the preview. It is set again after MoveCursor, which may change the row.
        l.cursorIndicator = uint8_t(w.cursor + 1);
        if (Pressed(kPadCross)) {
            PlaySystemSfx6();
            StartFinishPrompt();
            return 0;
        }
        if (Pressed(kPadSquare)) {
            bool any = false;
            for (int32_t i = 0; i < RowCount(); ++i) {
                PickupOfferRow& row = w.rows[size_t(i)];
                // Entries are tried in list order whatever their fits flag says, as earlier ones
                // may have used up the room. Those that do not fit simply stay in the list.
                if (row.reserved == 0 && TakeEntry(row)) any = true;
            }
            if (any) {
                PlaySfx(126, 13);
                // The value 1 gives the taken rows two draws before they are dropped. A single
                // take uses 3 and gets four, enough for the row to leave the screen.
                l.compactDelay = 1;
                l.listStep = kListCompact;
            } else {
                PlaySystemSfx7();
            }
            return 0;
        }
        const int32_t entry = w.firstRow + w.cursor;
        if (Pressed(kPadCircle) && entry < RowCount()) {
            PickupOfferRow& row = w.rows[size_t(entry)];
            // An entry flagged 0 is not even tried; that case and a failed store both lead to the
            // no-room choice.
            if (row.fits != 0 && TakeEntry(row)) {
                PlaySfx(126, 13);
                l.compactDelay = 3;
                l.listStep = kListCompact;
            } else {
                PlaySystemSfx5();
                l.listActive = 0;
                RunLootNoRoomChoice(entry + 1);
                l.listStep = kListNoRoom;
            }
            return 0;
        }
        MoveCursor();
        l.cursorIndicator = uint8_t(w.cursor + 1);
        DrawMenuCursor(l.handSlot, PackScreenXY(10, 42 + 16 * w.cursor));
        ShowLootItemHelp(w.firstRow + w.cursor);
        return 0;
    }
    case kListCompact:
        l.cursorIndicator = uint8_t(w.cursor + 1);
        if (l.compactDelay > 0) {
            --l.compactDelay;
            return 0;
        }
        CompactFoundList();
        // An emptied list also goes through the leave prompt, which then answers 1 without showing
        // anything.
        if (RowCount() == 0) StartFinishPrompt();
        else l.listStep = kListActiveStep;
        return 0;
    case kListNoRoom: {
        const int32_t r = RunLootNoRoomChoice(0);
        if (r == 0) return 0;
        const int32_t entry = l.subEntry;
        l.subKind = uint8_t(std::max(r, 0));
        if (r < 0) {
            l.listActive = 1;
            l.listStep = kListActiveStep;
        } else if (r == 1) {
            RunLootInventoryView(w.rows[size_t(entry)].kind + 1);
            l.listStep = kListSub;
        } else if (r == 2) {
            RunLootDismantlePreview(entry + 1);
            l.listStep = kListSub;
        } else {
            RunLootStackMerge(entry + 1);
            l.listStep = kListSub;
        }
        return 0;
    }
    case kListSub: {
        const int32_t r = l.subKind == 1 ? RunLootInventoryView(0)
                          : l.subKind == 2 ? RunLootDismantlePreview(0)
                                           : RunLootStackMerge(0);
        if (r == 0 || l.itemSlide != 0) return 0;
        RefreshPickupFitFlags();
        l.listActive = 1;
        l.listStep = kListActiveStep;
        return 0;
    }
    case kListPrompt: {
        const int32_t r = RunLootFinishPrompt(0);
        if (r == 0) return 0;
        if (r < 0) {
            RefreshPickupFitFlags();
            l.listActive = 1;
            l.listStep = kListActiveStep;
            return 0;
        }
        // A further batch offered: what did not fit comes round again.
        if (CommitItemPickup() != 0) {
            RefreshPickupFitFlags();
            // The counter belongs to one batch, so the prompt can tell again whether anything was
            // taken from the new one.
            l.takenCount = 0;
            l.listActive = 1;
            l.listStep = kListActiveStep;
            return 0;
        }
        l.listStep = kListDone;
        return r;
    }
    default:
        return 0;
    }
}

void SlidePanels() {
    // Each panel has a counter from 0 (in place) to 10 (out). Coming in, the offset is looked up
    // in slideSteps; going out it grows by 32 a step. The counters move one step per call, and the
    // runners wait on them.
    LootScreenState& l = g_LootScreen;
    int32_t listOffset = 0, itemOffset = 0;
    if (l.listIn != 0) {
        if (l.listSlide > 0) --l.listSlide;
        listOffset = g_MenuModuleTables.slideSteps[l.listSlide];
    } else {
        if (l.listSlide < 10) ++l.listSlide;
        listOffset = 32 * l.listSlide;
    }
    if (l.itemIn != 0) {
        if (l.itemSlide > 0) --l.itemSlide;
        itemOffset = g_MenuModuleTables.slideSteps[l.itemSlide];
    } else {
        if (l.itemSlide < 10) ++l.itemSlide;
        itemOffset = 32 * l.itemSlide;
    }
    if (l.listSlide < 10) DrawGadgetBagPanel(listOffset);
    if (l.itemSlide < 10) DrawLootItemRows(itemOffset);
    else
        for (int32_t r = 0; r < 8; ++r) HideMenuWindow(32 + r);
}

}  // namespace

int32_t RunLootScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    LootScreenState& l = g_LootScreen;
    switch (step) {
    case 0: {
        PlaySystemSfx10();
        for (int32_t k = 0; k < kKindCount; ++k) CompactInventoryContainer(k);
        // Wipes what the last loot left behind; the fields set below have to come after this.
        l = {};
        g_PickupWork = static_cast<PickupWorkArea*>(GameHeapAllocTop(sizeof(PickupWorkArea)));
        if (g_PickupWork == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for the loot work area; loot left");
            l.result = 0;
            step = 5;
            return 0;
        }
        // Gives an empty list and empty staged slots before BeginItemPickup is called.
        std::memset(g_PickupWork, 0, sizeof(PickupWorkArea));
        // The argument 1 starts the loading, and step 1 then polls with 0 until the data is there.
        LoadItemData(1);
        l.fromChest = g_MenuDrive.chestSource != nullptr ? 1 : 0;
        // A chest passes its contents through g_DefaultPickupContents and a null record, while
        // other loot is passed as the record itself.
        if (l.fromChest != 0) {
            g_DefaultPickupContents = static_cast<ContainerContents*>(const_cast<void*>(g_MenuDrive.chestSource));
            BeginItemPickup(nullptr);
        } else {
            BeginItemPickup(static_cast<const LootRecord*>(g_MenuDrive.lootSource));
        }
        RefreshPickupFitFlags();
        l.listIn = l.itemIn = 1;
        step = 1;
        break;
    }
    case 1:
        if (LoadItemData(0) == 0) break;
        if (RowCount() > 0) {
            ResetMenuHelpWindow();
            step = 2;
        } else {
            SetMenuHelpStyle(1);
            ShowMenuHelpText(g_FieldMenuTexts.lootEmpty);
            step = 4;
        }
        break;
    case 2:
        // The list opens for input only after the item panel has slid fully into place.
        if (AreMenuWindowsIdle() && l.itemSlide == 0) {
            l.listStep = kListStart;
            step = 3;
        }
        break;
    case 3: {
        const int32_t r = StepLootList();
        if (r != 0) {
            g_MenuStatusBlock.followUp = r == 1 ? 1 : 0;
            step = 5;
        }
        break;
    }
    case 4:
        if (HelpTyped() && Pressed(kLowButtons)) step = 5;
        break;
    case 5:
        l.listIn = l.itemIn = 0;
        l.listActive = 0;
        // Repeated each frame until both calls report that they are done. The item data is not
        // released while the help window is still closing.
        if (CloseMessageWindow(kHelpWindow) != 0 || ReleaseItemData() == 0) break;
        ClearItemPickupList();
        // Freed only now because SlidePanels goes on drawing from the work area while the lines
        // above wait; the null pointer then stops the drawing.
        if (g_PickupWork != nullptr) GameHeapFreeTop(g_PickupWork);
        g_PickupWork = nullptr;
        g_DefaultPickupContents = nullptr;
        ClearLootQueue();
        step = 0;
        return 1;
    default:
        step = 0;
        break;
    }
    // Without a work area there is nothing to draw, as in step 5 after a failed allocation.
    if (g_PickupWork != nullptr) SlidePanels();
    return 0;
}

void ResetLootScreenState() { g_LootScreen = {}; }

// A loot record made by a script (up to two items); the loot screen opens on the queue
// when it holds any.
void QueueLootRecord(int32_t itemA, int32_t countA, int32_t itemB, int32_t countB) {
    auto* record = static_cast<LootRecord*>(GameHeapAllocTop(sizeof(LootRecord)));
    if (record == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "field", "loot record needs {} bytes of the game heap", sizeof(LootRecord));
        return;
    }
    std::memset(record, 0, sizeof(LootRecord));
    record->source = 255;  // made by a script
    int32_t filled = 0;
    for (const auto& [item, count] : {std::pair{itemA, countA}, std::pair{itemB, countB}}) {
        // Items are packed from the front: with itemA 0 and itemB set, the single item lands in
        // items[0].
        if (item == 0) continue;
        record->items[static_cast<size_t>(filled++)] = {static_cast<uint16_t>(item), 3, static_cast<uint8_t>(count)};
    }
    if (filled == 0) {
        // A record without items goes straight back to the heap; otherwise the queue takes it over
        // and it must not be freed here.
        GameHeapFreeTop(record);
    } else {
        PushLootRecord(record);
    }
    // Looks at the queue and not at filled, so records queued earlier open the screen even when
    // this call added none.
    if (const void* head = GetLootQueueHead()) {
        OpenLootMenu(head);
        g_InGameSubMode = 4;
    }
}

}  // namespace OV::Game
