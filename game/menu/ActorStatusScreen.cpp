/*
 * Shows an actor's model, body parts, status icons and vitals, with an equipment list and detail
 * pages below them. RunActorStatusScreen runs one step function per call, chosen by the caller's
 * step byte, and then draws. The swap between actors, the part list, the vitals panel, the
 * equipment list and the detail page are smaller state machines whose phases sit in g_ActorStatus.
 * StepEnter saves the camera that LeaveScreen restores, so each way out has to pass through
 * LeaveBy.
 */
#include "game/menu/ActorStatusScreen.h"

#include "core/Log.h"
#include "game/base/Actor.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/combat/CombatStats.h"
#include "game/combat/ItemData.h"
#include "game/combat/ItemTexts.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/menu/EquipmentDetail.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuModelViewer.h"
#include "game/menu/MenuServices.h"
#include "game/screens/BattleHud.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace OV::Game {

ActorStatusTexts g_ActorStatusTexts{};
std::array<std::array<uint8_t, 12>, 6> g_StatusConditionTexts{};
ActorStatusState g_ActorStatus{};

// Each row holds a hand position and the targets for Up, Down, Left and Right, in the order
// StepStatusCursorTarget picks them. A row naming itself means no move. Targets 0 to 5 are body
// parts, and 13 stands for the icon grid and never becomes the selected target: from 6, Down gives
// 7 and Left gives 13.
const std::array<StatusCursorTarget, kStatusTargets> kStatusCursorTargets = {{
    {160, 20, {10, 1, 10, 0}},  {160, 36, {0, 2, 10, 1}},   {160, 52, {1, 3, 10, 2}},  {160, 68, {2, 4, 10, 3}},
    {160, 84, {3, 5, 10, 4}},   {160, 100, {4, 6, 10, 5}},  {152, 146, {5, 7, 13, 6}}, {152, 156, {6, 8, 13, 7}},
    {152, 166, {7, 8, 13, 8}},  {-4, 4, {9, 11, 9, 10}},    {66, 4, {10, 0, 9, 0}},    {-4, 12, {9, 13, 11, 0}},
    {66, 12, {12, 12, 12, 12}}, {0, 0, {13, 13, 13, 13}},
}};

namespace {

using Audio::PlaySystemSfx4;
using Audio::PlaySystemSfx5;
using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;
using Render::PacketTag;

constexpr uint32_t kPadL1 = 0x0004, kPadR1 = 0x0008;
constexpr int32_t kHudOffset = 0x200000;
constexpr uint32_t kEquipmentListCode = 102722;
constexpr int32_t kNoArmourText = 23;
constexpr int32_t kVitalsNumberX = 232, kVitalsGaugeX = 246;
// Ordered by condition level, worst first; the empty sixth word fills the last row of
// g_StatusConditionTexts. ResetStatusScreen converts the words by their distance from 'A', so they
// must be plain capitals, and at most 11 of them fit.
constexpr const char* kConditionWords[6] = {"DYING", "BAD", "AVERAGE", "GOOD", "EXCELLENT", ""};

ActorStatusState& S() { return g_ActorStatus; }
bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }

// The actor number counts from 1 and slots from 0. The clamp makes an actor of 0, as after a
// reset, give slot 0.
int32_t Slot() { return std::clamp(S().actor - 1, 0, kStatusActorSlots - 1); }
ActorStats* Stats() { return StatsInSlot(Slot()); }
// Slot 0 counts as revealed even without stats; any other slot needs bit 1 of its flags.
bool Revealed(int32_t slot) {
    const ActorStats* s = StatsInSlot(slot);
    return slot == 0 || (s != nullptr && (s->flags & 2) != 0);
}
bool IsPartTarget(int32_t t) { return t >= 0 && t < 6; }

std::span<const uint8_t> PartName(const ActorBodyPart& part) {
    const auto& names = g_ActorStatusTexts.partNames;
    return part.nameIndex < names.size() ? names[part.nameIndex] : std::span<const uint8_t>{};
}
// A number outside the table gives an empty text, and callers then leave the present help line
// alone.
std::span<const uint8_t> HelpText(int32_t n) {
    const auto& texts = g_ActorStatusTexts.helpTexts;
    return n >= 0 && n < int32_t(texts.size()) ? texts[size_t(n)] : std::span<const uint8_t>{};
}

// Also moves the highlight of the part list, so it must run after each change of selection or
// actor. A part number beyond the actor's last part is treated like a target that is no part.
void ShowTargetHelp() {
    const int32_t t = S().selected;
    const ActorStats* stats = Stats();
    const bool part = IsPartTarget(t) && stats != nullptr && t < CountBodyParts(Slot());
    StepBodyPartList(part ? t + 1 : 7);
    if (part) {
        const ActorBodyPart& p = stats->bodyParts[size_t(t)];
        const auto name = PartName(p);
        // Without a condition sentence the name of the part is the whole help line.
        if (g_ActorStatusTexts.conditionHelp.empty()) {
            if (!name.empty()) ShowMenuHelpText(name);
            return;
        }
        const int32_t level = std::clamp(GetHpConditionLevel(p.hp, p.maximumHp), 0, 4);
        // The text slots are shared with other screens. They are filled before ExpandGameText runs
        // and put back right after it.
        const auto saved = g_TextStringSlots;
        g_TextStringSlots[0] = name;
        g_TextStringSlots[1] = g_StatusConditionTexts[size_t(level)];
        std::array<uint8_t, 96> line{};
        ExpandGameText(line, g_ActorStatusTexts.conditionHelp);
        g_TextStringSlots = saved;
        ShowMenuHelpText(line);
        return;
    }
    if (const auto text = HelpText(t); !text.empty()) ShowMenuHelpText(text);
}

void ShowActorName() {
    const ActorStats* stats = Stats();
    if (stats == nullptr) return;
    if (MenuWindow* w = SetupMenuWindow(4, 180, 18, 140, 8, std::span<const uint8_t>(stats->identity))) w->selected = 1;
}

// With a nonzero, starts a swap to actor a & 15 (bit 4 set: forward, the old view leaves
// to the right). With 0, one step of the swap, 32 pixels a frame; in the middle the model
// changes. 1 when the swap is done.
int32_t StepStatusActorSlide(int32_t a) {
    // slideState is 0 or 3 while the old actor leaves, 2 or 5 while the new one arrives, and 6 at
    // rest, where a call returns 1 at once.
    ActorStatusState& s = S();
    if (a != 0) {
        const bool forward = (a & 16) != 0;
        ReleaseMenuActorModel();
        s.previousActor = s.actor;
        s.actor = a & 15;
        // The direction is stored because later calls pass 0 and could not tell it otherwise.
        s.slideForward = forward;
        s.slideState = forward ? 3 : 0;
        s.slideOffset = 0;
        ShowActorName();
        return 0;
    }
    const int32_t way = s.slideForward ? 32 : -32;
    switch (s.slideState) {
        case 0:
        case 3:
            s.slideOffset += way;
            // Going forward, the offset runs 32, 64, 96, 128, 160; there the new model is loaded,
            // the offset flips to -160 and five more calls bring it to 0. A swap takes ten
            // stepping calls, and backward is the mirror image.
            if (std::abs(s.slideOffset) >= 160) {
                LoadMenuActorModel(Slot());
                // Makes DrawStatusModelView leave out the model once after loading.
                s.modelHold = 1;
                s.slideOffset = -s.slideOffset;
                s.slideState += 2;
            }
            return 0;
        case 2:
        case 5:
            s.slideOffset += way;
            if ((way > 0 && s.slideOffset >= 0) || (way < 0 && s.slideOffset <= 0)) {
                s.slideOffset = 0;
                s.slideState = 6;
                return 1;
            }
            return 0;
        default: return 1;
    }
}

// Turns a countdown into the distance still to slide, which callers take off the resting position.
// The clamp keeps larger counters inside the table; the part rows start at 12 and more.
int32_t FadeValue(int32_t countdown) {
    return g_MenuModuleTables.slideSteps[size_t(std::clamp(countdown, 0, 16))];
}

// Colours without a command byte; DrawConnectorLine adds the one for a solid or a semi-transparent
// line.
constexpr uint32_t kLineHighlighted = 0xD0E030, kLineOther = 0x687018;
// One bit for each status icon, tested in DrawStatusIcons.
constexpr uint32_t kAlternatePaletteIcons = 0x0F0F906Au;

// The screen position of a body part's joint on the menu model, projected through the
// view; false when the model or the joint is missing.
bool JointScreenPosition(const ActorBodyPart& part, uint32_t& xy) {
    const ActorModel* m = MenuActorModel();
    // The joint index is checked against the model's own count and the capacity of the matrix
    // array, so a part that names a joint this model lacks gets no line.
    if (m == nullptr || part.jointIndex >= std::min<int32_t>(m->jointCount, kMaxActorJoints)) return false;
    const auto& t = m->jointMatrices[part.jointIndex].t;
    // The view matrix must be the current one, which is why DrawStatusModelView builds it before
    // it draws the part list.
    Render::SetRotationMatrix(g_ViewContext.viewMatrix);
    Render::SetTranslationFromMatrix(g_ViewContext.viewMatrix);
    // A plain cast would wrap a far joint round to the opposite side of the screen; the clamp
    // leaves it at the edge of the range.
    const auto clamp16 = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
    const Render::ShortVector point{clamp16(t[0]), clamp16(t[1]), clamp16(t[2]), 0};
    int32_t cue = 0;
    uint32_t flags = 0;
    Render::TransformPerspectiveFull(point, xy, cue, flags);
    return true;
}

// The body-part list of the shown actor, one row per part, sliding in and out.
void DrawBodyPartList() {
    // listState is 0 when the list is gone, 1 while it slides in, 2 in place and 3 while it slides
    // out. Each row's counter is 0 at rest and grows with its distance from there.
    ActorStatusState& s = S();
    if (s.listState == 0) {
        DrawStatusIcons(0);
        return;
    }
    const ActorStats* stats = Stats();
    if (stats == nullptr) {
        // Nothing to show: the slide is over at once.
        s.listState = s.listState == 3 ? 0 : 2;
        return;
    }
    const int32_t parts = CountBodyParts(Slot());
    bool moving = false;
    for (int32_t row = 0; row < parts; ++row) {
        int8_t& counter = s.rowCounters[size_t(row)];
        // On the way in all counters fall together, and their staggered start makes the rows
        // arrive one after another.
        if (s.listState == 1 && counter > 0) --counter, moving = true;
        // On the way out a row waits until the one above has reached 2. That counter was already
        // raised in this pass, so row 1 starts on the second call.
        if (s.listState == 3 && (row == 0 || s.rowCounters[size_t(row - 1)] >= 2) && counter < 8) ++counter, moving = true;
        if (counter > 7) continue;  // not on screen yet, or gone
        const ActorBodyPart& part = stats->bodyParts[size_t(row)];
        const int32_t level = std::clamp(GetHpConditionLevel(part.hp, part.maximumHp), 0, 4);
        // The highlight value 128, for no part, matches no row, so the whole list is dimmed while
        // the cursor is elsewhere.
        const bool dim = s.listState == 2 && row != s.highlighted;
        const int32_t x = 24 - FadeValue(counter), y = 36 + 16 * row;
        // Window 0 serves as a stamp: it is set up, drawn at once and freed again, so one window
        // draws every row.
        if (MenuWindow* w = SetupMenuWindow(0, x, y - 14, 120, 0, PartName(part))) {
            DrawMenuWindow(*w);
            w->state = kWindowFree;
        }
        DrawConditionSquare(level, PackScreenXY(x, y), dim ? 1 : 0);
        DrawAsciiText(kConditionWords[level], PackScreenXY(x + 8, y), dim ? (0x808080u >> 1) : 0x808080u, nullptr);
    }
    DrawStatusIcons(s.listState == 2 ? 0 : FadeValue(s.rowCounters[0]));
    // The state changes on the call in which no counter moved, one call after the last row has
    // arrived or gone.
    if (s.listState == 1 && !moving) s.listState = 2;
    if (s.listState == 3 && !moving) s.listState = 0;
    // The connector lines from each row to its joint while a row is highlighted.
    if (s.listState == 2 && s.highlighted >= 0 && s.highlighted < parts) {
        // Lines go to all the parts, not just the highlighted one, which differs in its colour and
        // in being solid.
        for (int32_t row = 0; row < parts; ++row) {
            uint32_t joint = 0;
            if (JointScreenPosition(stats->bodyParts[size_t(row)], joint))
                DrawConnectorLine(row, joint, row == s.highlighted);
        }
    }
}

// The selected part's values into the comparison panel: its eight element values into
// both value arrays, its four class values into the class values.
void LoadBodyPartPanel() {
    // The part is checked again here because the selection can also rest on a target that is no
    // body part.
    const ActorStats* stats = Stats();
    const int32_t part = S().selected;
    if (stats == nullptr || !IsPartTarget(part) || part >= CountBodyParts(Slot())) return;
    const ActorBodyPart& p = stats->bodyParts[size_t(part)];
    EquipmentPanelState& panel = g_EquipmentPanels;
    for (size_t i = 0; i < 8; ++i) panel.affinityValues[i] = panel.affinityCompare[i] = p.elementValues[i];
    for (size_t i = 0; i < 4; ++i) panel.classValues[i] = p.classValues[i];
}

// The equipment rows of the shown actor: weapon and shield when equipped, the armour
// of each body part (an empty part the no-armour text), the accessory when worn; each
// row's detail page.
int32_t BuildEquipmentRows(std::array<MenuListEntry, 9>& entries, std::array<uint32_t, 9>& values) {
    ActorStatusState& s = S();
    const ActorStats* stats = Stats();
    if (stats == nullptr) return 0;
    // Equipment of an actor not yet revealed is listed, but each row is restricted.
    const bool grey = Slot() != 0 && !Revealed(Slot());
    int32_t n = 0;
    // rowPages links a row to its page, because missing pieces have no row: without a shield, row
    // 0 is page 0 and row 1 is page 2. Weapon, shield, six parts and an accessory make nine rows,
    // the size of the arrays.
    const auto add = [&](std::span<const uint8_t> name, int32_t page) {
        if (n >= 9) return;
        entries[size_t(n)] = {name, {}};
        values[size_t(n)] = grey ? kRowRestricted : 0;
        s.rowPages[size_t(n)] = int8_t(page);
        ++n;
    };
    const int32_t parts = CountBodyParts(Slot());
    if (stats->weapon.blade.definition != 0) add(std::span<const uint8_t>(stats->weapon.name), 0);
    if (stats->shield.base.definition != 0) add(ItemNameText(stats->shield.base.definition), 1);
    for (int32_t p = 0; p < parts; ++p) {
        const uint16_t definition = stats->bodyParts[size_t(p)].armor.part.definition;
        add(definition != 0 ? ItemNameText(definition) : HelpText(kNoArmourText), 2 + p);
    }
    if (stats->accessory.part.definition != 0) add(ItemNameText(stats->accessory.part.definition), 2 + parts);
    return n;
}

// Returns false, with nothing opened, when there is no row to show. Cursor memory is forced on for
// this one opening and the player's option is restored.
bool OpenEquipmentList() {
    ActorStatusState& s = S();
    std::array<MenuListEntry, 9> entries{};
    std::array<uint32_t, 9> values{};
    s.equipmentRows = BuildEquipmentRows(entries, values);
    if (s.equipmentRows == 0) return false;
    const uint8_t option = g_OptionSettings.cursorMemory;
    g_OptionSettings.cursorMemory = 1;
    OpenMenuList(s.equipmentRows, kEquipmentListCode, std::span(entries).first(size_t(s.equipmentRows)),
                 std::span(values).first(size_t(s.equipmentRows)));
    g_OptionSettings.cursorMemory = option;
    return true;
}

// A page's piece: its title text and its panel values.
std::span<const uint8_t> PageTitle(const ActorStats& stats, int32_t page, int32_t parts) {
    // A weapon carries its own name, while the other pieces are named by their item definition.
    if (page == 0) return std::span<const uint8_t>(stats.weapon.name);
    if (page == 1) return ItemNameText(stats.shield.base.definition);
    if (page >= 2 && page < 2 + parts) {
        const uint16_t definition = stats.bodyParts[size_t(page - 2)].armor.part.definition;
        return definition != 0 ? ItemNameText(definition) : HelpText(kNoArmourText);
    }
    return ItemNameText(stats.accessory.part.definition);
}

void LoadPagePanel(const ActorStats& stats, int32_t page, int32_t parts) {
    if (page == 0) LoadWeaponPanel(stats.weapon);
    else if (page == 1) LoadShieldPanel(stats.shield);
    else if (page >= 2 && page < 2 + parts) LoadArmourPanel(stats.bodyParts[size_t(page - 2)].armor);
    else LoadAccessoryPanel(stats.accessory);
}

// The page's part rows (a weapon's blade, grip and three gems, a shield's three gems)
// in the pop-up windows under the tab; a missing part shows restricted.
constexpr int32_t kPageTabWindow = 32;
// Armour and accessory pages have no part rows.
int32_t PagePartRows(int32_t page) { return page == 0 ? 5 : page == 1 ? 3 : 0; }

void ShowPagePartRow(const ActorStats& stats, int32_t page, int32_t row, bool slideIn) {
    const EquipPart* part = nullptr;
    // Weapon rows are the blade, the grip and then gems, so row 3 is the second gem; on the shield
    // page row 1 is the second gem.
    if (page == 0) part = row == 0 ? &stats.weapon.blade : row == 1 ? &stats.weapon.grip : &stats.weapon.gems[size_t(std::clamp(row - 2, 0, 2))];
    else if (page == 1) part = &stats.shield.gems[size_t(std::clamp(row, 0, 2))];
    if (part == nullptr) return;
    const bool present = part->definition != 0;
    // Gem rows stand 7 pixels further right than the blade and grip rows.
    const int32_t x = 24 + (page == 1 || row >= 2 ? 7 : 0);
    // The slide starts at -152, the window's own width, which puts it just off the left edge.
    if (MenuWindow* w = SetupMenuWindow(kPageTabWindow + 1 + row, slideIn ? -152 : x, 130 + 16 * row, 152, 0,
                                        present ? ItemNameText(part->definition) : std::span<const uint8_t>{})) {
        w->restricted = present ? 0 : 1;
        if (slideIn) {
            w->state = kWindowSlideX;
            w->targetX = int16_t(x);
        }
    }
}

constexpr const char* kPageTabWords[3] = {"WEAPON", "SHIELD", "ARMOR"};

// The page's tab, title text, panel and (unless sliding in) part rows.
void BuildPage(bool slideIn) {
    // The tab, title and panel are set at once in both cases. While sliding in, the part rows are
    // left to RunEquipmentDetailPage, which brings them one by one.
    ActorStatusState& s = S();
    const ActorStats* stats = Stats();
    if (stats == nullptr) return;
    const int32_t parts = CountBodyParts(Slot());
    if (MenuWindow* tab = SetupMenuWindow(kPageTabWindow, slideIn ? -164 : 16, 34, 88, 0, {})) {
        // The accessory and all body-part pages share the last word.
        tab->label = kPageTabWords[std::min(s.page, 2)];
        if (slideIn) {
            tab->state = kWindowSlideX;
            tab->targetX = 16;
        }
    }
    // The title is written into the list row's own window, which stays open as the heading of the
    // page.
    if (MenuWindow* w = GetMenuWindow(s.pageWindow)) CopyMenuWindowText(*w, PageTitle(*stats, s.page, parts));
    LoadPagePanel(*stats, s.page, parts);
    // Rows left from a piece with more parts must go: from weapon to shield, rows 3 and 4 are
    // hidden.
    for (int32_t r = PagePartRows(s.page); r < 5; ++r) HideMenuWindow(kPageTabWindow + 1 + r);
    if (!slideIn)
        for (int32_t r = 0; r < PagePartRows(s.page); ++r) ShowPagePartRow(*stats, s.page, r, false);
}

// The help of a page's field: 9.. the piece and its parts by name, else the field's text.
void ShowFieldHelp() {
    // A missing part or a field without text leaves the earlier help line in place.
    ActorStatusState& s = S();
    const ActorStats* stats = Stats();
    if (stats == nullptr) return;
    std::span<const uint8_t> help;
    // Fields from kDetailHeadingField upward are the heading and the part rows: 0 is the piece
    // itself, and on a weapon page 1 is the blade, 2 the grip and 3 to 5 the gems.
    const int32_t part = s.field - kDetailHeadingField;
    if (part == 0) {
        help = PageTitle(*stats, s.page, CountBodyParts(Slot()));
    } else if (part >= 1 && part <= PagePartRows(s.page)) {
        const EquipPart& p = s.page == 0 ? (part == 1 ? stats->weapon.blade : part == 2 ? stats->weapon.grip : stats->weapon.gems[size_t(std::clamp(part - 3, 0, 2))])
                                         : stats->shield.gems[size_t(std::clamp(part - 1, 0, 2))];
        if (p.definition != 0) help = ItemNameText(p.definition);
    } else if (s.field >= 0 && s.field < kDetailFields) {
        help = g_EquipmentDetailFields.help[size_t(s.field)];
    }
    if (!help.empty()) ShowMenuHelpText(help);
}

void ClosePage() {
    StepStatPagePanel(-1);
    DrawEquipmentComparison(2);
    CloseOtherMenuWindows(kMenuWindowCount);
    DismissOtherPopupWindows(-1);
}

// The camera turns by the left stick (or the direction pad when the stick is centred).
void TurnCamera() {
    // Yaw may grow without limit, while pitch is held between 0 and its maximum.
    ActorStatusState& s = S();
    int32_t dx = ApplyStickDeadZone(uint8_t(g_Pads.sticks[2]));
    int32_t dy = ApplyStickDeadZone(uint8_t(g_Pads.sticks[3]));
    // The direction pad counts when both stick axes are centred, as a turn of 64 per call. With
    // opposite directions held, the later test wins.
    if (dx == 0 && dy == 0) {
        if (Held(kPadRight)) dx = 64;
        if (Held(kPadLeft)) dx = -64;
        if (Held(kPadDown)) dy = 64;
        if (Held(kPadUp)) dy = -64;
    }
    s.yaw += dx;
    s.pitch = std::clamp(s.pitch - dy, 0, kStatusPitchMax);
}

// R1 forward and L1 backward (both: R1, then L1) to the next qualifying actor; the
// swap starts when the slot differs. The new slot, or -1.
int32_t SwitchActorByShoulders() {
    // The L1 search starts from the R1 result when both are pressed, so the two normally cancel
    // out and no swap starts.
    int32_t target = -1;
    if (Pressed(kPadR1)) target = FindNextStatusActor(Slot(), 1);
    if (Pressed(kPadL1)) target = FindNextStatusActor(target >= 0 ? target : Slot(), 14);
    // The search returns its starting slot when no other actor qualifies, and nothing is changed
    // then.
    if (target < 0 || target == Slot()) return -1;
    StepBodyPartList(-2);
    SetStatusVitalsPanel(target);
    // Adding 1 keeps the argument nonzero for slot 0, as 0 would mean a step of the running swap.
    // Slot 2 by R1 gives 3 + 16 = 19, which is split again into actor 3 and forward.
    StepStatusActorSlide((target + 1) | (Pressed(kPadR1) && !Pressed(kPadL1) ? 16 : 0));
    return target;
}

// Undoes what StepEnter changed and starts the closing movements, which StepClosing then carries
// to their end.
void LeaveScreen() {
    ActorStatusState& s = S();
    StepBodyPartList(-2);
    // State 1 slides the vitals panel out and then brings back the HUD.
    s.vitalsState = 1;
    s.vitalsCountdown = 4;
    // The distance is kept both in the game's variable and in the renderer, so both are restored.
    g_ProjectionDistance = s.savedProjection;
    Render::SetProjectionDistance(s.savedProjection);
    std::memcpy(&g_ViewContext.viewMatrix, s.savedView.data(), sizeof g_ViewContext.viewMatrix);
    // These 32 bytes begin at the eye and run on into the view fields after it. Size and order
    // must match the copy made in StepEnter.
    std::memcpy(&g_ViewContext.eye, s.savedView.data() + sizeof g_ViewContext.viewMatrix, 32);
    SetRoomSceneVisible(1);
    SetMenuHeaderMode(0);
    CloseOtherMenuWindows(kMenuWindowCount);
    ReleaseMenuActorModel();
    SetMenuBackdropFade(-2, 128);
    // Stops DrawStatusModelView, so from here StepClosing draws the part list and the vitals
    // itself.
    s.viewOn = false;
    s.countdown = 8;
}

}  // namespace

// Page 0 is the weapon, page 1 the shield, then one page for each body part and a last one for a
// worn accessory. Weapon and shield count even when missing, so the page numbers do not shift:
// three parts and an accessory give pages 0 to 5.
int32_t CountStatusEquipmentPages(int32_t slot) {
    const ActorStats* stats = StatsInSlot(slot);
    if (stats == nullptr) return 0;
    return CountBodyParts(slot) + 2 + (stats->accessory.part.definition != 0 ? 1 : 0);
}

bool StatusPageHasPiece(int32_t slot, int32_t page) {
    const ActorStats* stats = StatsInSlot(slot);
    const int32_t parts = CountBodyParts(slot);
    if (stats == nullptr || page < 0 || page >= CountStatusEquipmentPages(slot)) return false;
    if (page == 0) return stats->weapon.blade.definition != 0;
    if (page == 1) return stats->shield.base.definition != 0;
    if (page < 2 + parts) return stats->bodyParts[size_t(page - 2)].armor.part.definition != 0;
    // The range test above admits this page just when an accessory is worn.
    return stats->accessory.part.definition != 0;
}

// Skips pages without a piece and wraps at both ends. If no other page has a piece, the given page
// comes back, which callers take as no change.
int32_t NextStatusEquipmentPage(int32_t slot, int32_t page, int32_t step) {
    const int32_t pages = CountStatusEquipmentPages(slot);
    if (pages <= 0) return page;
    int32_t p = page;
    for (int32_t n = 1; n < pages; ++n) {
        // Adding pages before the second remainder handles a step of -1: with 6 pages, page 0
        // gives -1, then 5.
        p = ((p + step) % pages + pages) % pages;
        if (StatusPageHasPiece(slot, p)) return p;
    }
    return page;
}

// The low part is the number of part rows the cursor may visit, and the kFields bits are added to
// it. A grip with room for two gems gives 2 + 2 = 4 rows. An empty page and armour give 0.
uint32_t StatusPageFieldFlags(int32_t slot, int32_t page) {
    const ActorStats* stats = StatsInSlot(slot);
    if (stats == nullptr || !StatusPageHasPiece(slot, page)) return 0;
    if (page == 0) {
        // The blade and grip rows, then as many gem rows as the grip takes.
        const uint32_t gems = std::min<uint32_t>(stats->weapon.grip.gemCapacity, 3);
        return (2 + gems) | kFieldsExtraStats | kFieldsHeading0 | kFieldsHeading1;
    }
    if (page == 1) return std::min<uint32_t>(stats->shield.base.gemCapacity, 3) | kFieldsHeading0 | kFieldsHeading1;
    return 0;
}

// A nonzero argument opens the list and returns 0, or returns the argument itself when nothing can
// be listed. Later calls pass 0 and get 0 while it runs, -2 to leave the whole menu, or the
// selected target plus 1 to go back to the body parts.
int32_t RunStatusEquipmentList(int32_t first) {
    ActorStatusState& s = S();
    if (first != 0) {
        s.viewBack = 0;
        if (!OpenEquipmentList()) return first;
        s.listPhase = 1;
        return 0;
    }
    // Phase 1 is the list, 2 the detail page of the chosen row and 3 the swap to another actor.
    switch (s.listPhase) {
        case 1: {
            // After a detail page the model moves back to its place while the list is already
            // usable.
            if (s.viewBack > 0) {
                --s.viewBack;
                s.slideOffset = s.viewBack > 0 ? 128 - FadeValue(10 - s.viewBack) : 0;
            }
            const int32_t r = PollMenuListChoice();
            if (r == kListOpen) {
                // L1/R1 show the next actor's equipment: the list leaves and comes back after the swap.
                if (g_MenuList.revealStep == kListActive && !(Held(kPadL1) && Held(kPadR1)) && SwitchActorByShoulders() >= 0) {
                    CloseMenuList();
                    CloseOtherMenuWindows(4);
                    // A count left over would start moving slideOffset again after the swap, which
                    // uses the same field.
                    s.viewBack = 0;
                    s.listPhase = 3;
                }
                return 0;
            }
            if (r == kListClose) {
                s.listPhase = 0;
                s.slideOffset = 0;
                return -2;
            }
            // Any other negative result, or a row out of range, goes back to the body parts.
            if (r < 0 || r >= s.equipmentRows) {
                s.listPhase = 0;
                s.slideOffset = 0;
                return s.selected + 1;
            }
            // The number of the chosen row's window. It has to be known before the page opens,
            // because that window becomes the page title.
            s.pageWindow = 10 * g_MenuList.bank + g_MenuList.cursor;
            s.listPhase = 2;
            // The 1 is added because page 0 would otherwise read as a step of a page already open.
            RunEquipmentDetailPage(s.rowPages[size_t(r)] + 1);
            return 0;
        }
        case 2: {
            const int32_t r = RunEquipmentDetailPage(0);
            if (r == 0) return 0;
            if (r < 0) {
                s.listPhase = 0;
                return -2;
            }
            // Cross: the list comes back while the view slides back into place.
            s.viewBack = 10;
            // Built afresh from the actor's stats, as after a swap, since closing the page also
            // closed the list's windows.
            if (!OpenEquipmentList()) {
                s.listPhase = 0;
                s.slideOffset = 0;
                return s.selected + 1;
            }
            s.listPhase = 1;
            return 0;
        }
        case 3:
            // The rows are built when the swap has finished, from the new actor's equipment.
            if (StepStatusActorSlide(0) == 0) return 0;
            if (!OpenEquipmentList()) {
                s.listPhase = 0;
                return s.selected + 1;
            }
            s.listPhase = 1;
            return 0;
        default: return s.selected + 1;
    }
}

// A page number plus 1 opens that page; 0 steps it. The result is 0 while it is open, -1 after
// Triangle, which leaves the menu, and a positive number after Cross, which goes back to the list.
int32_t RunEquipmentDetailPage(int32_t page) {
    ActorStatusState& s = S();
    if (page != 0) {
        s.page = std::clamp(page - 1, 0, std::max(CountStatusEquipmentPages(Slot()) - 1, 0));
        s.pagePhase = 0;
        s.pageCounter = 0;
        s.field = kDetailHeadingField;
        // The chosen row's window is kept and slides to x 155 as the heading.
        CloseOtherMenuWindows(s.pageWindow);
        if (MenuWindow* w = GetMenuWindow(s.pageWindow)) {
            w->state = kWindowSlideX;
            w->targetX = 155;
            w->selected = 1;
        }
        SetMenuHeaderMode(0);
        return 0;
    }
    const ActorStats* stats = Stats();
    switch (s.pagePhase) {
        case 0:
            // The heading must have arrived before it is pinned and the panels are opened around
            // it.
            if (!AreMenuWindowsIdle()) return 0;
            PinMenuWindowAsTitle(s.pageWindow);
            StepStatPagePanel(7);
            DrawEquipmentComparison(1);
            BuildPage(true);
            s.pageCounter = 10;
            s.pagePhase = 1;
            return 0;
        case 1:
            // The view slides aside while the part rows come in, one a frame.
            if (s.pageCounter > 0) --s.pageCounter;
            s.slideOffset = 128 - FadeValue(s.pageCounter);
            // pageCounter falls from 10, so row 0 comes at 9 and a weapon's last row at 5; the
            // remaining calls finish the movement of the view.
            if (const int32_t row = 9 - s.pageCounter; stats != nullptr && row < PagePartRows(s.page))
                ShowPagePartRow(*stats, s.page, row, true);
            if (s.pageCounter == 0) {
                s.pagePhase = 2;
                ShowFieldHelp();
            }
            return 0;
        default: break;
    }
    // Tested before Cross, so Triangle wins when both are pressed.
    if (Pressed(kPadTriangle)) {
        PlaySystemSfx6();
        ClosePage();
        return -1;
    }
    if (Pressed(kPadCross)) {
        PlaySystemSfx6();
        ClosePage();
        return s.page + 1;
    }
    const uint32_t flags = StatusPageFieldFlags(Slot(), s.page);
    int32_t next = s.page;
    // L1 and R1 held together turn no page, as in the other steps that read them.
    if (!(Held(kPadL1) && Held(kPadR1))) {
        if ((g_Pads.repeat & kPadR1) != 0) next = NextStatusEquipmentPage(Slot(), s.page, 1);
        else if ((g_Pads.repeat & kPadL1) != 0) next = NextStatusEquipmentPage(Slot(), s.page, -1);
    }
    if (next != s.page) {
        PlaySystemSfx4();
        // The page number must change before BuildPage runs, because title, panel and rows are all
        // taken from it.
        s.page = next;
        BuildPage(false);
        // A field the new piece lacks gives way to the nearest one it has.
        s.field = NearestEquipmentDetailField(s.field, StatusPageFieldFlags(Slot(), s.page));
        ShowFieldHelp();
    } else if (const int32_t field = MoveEquipmentDetailCursor(s.field, flags); field != s.field) {
        PlaySystemSfx4();
        s.field = field;
        ShowFieldHelp();
    }
    // A field without a position in the table gets no cursor.
    if (const auto positions = g_EquipmentDetailFields.positions; size_t(s.field) < positions.size())
        s.pageCursorSlot = uint8_t(DrawMenuCursor(s.pageCursorSlot, positions[size_t(s.field)]));
    return 0;
}

// Positive commands set the highlight: 1 to 6 for a row, 7 for none. -1 starts the slide in, -2
// the slide out, and 0 draws one step. The result is the list's state.
int32_t StepBodyPartList(int32_t command) {
    ActorStatusState& s = S();
    if (command > 0) {
        // 128 lies beyond any row number, so no row matches it and no connector lines are drawn.
        s.highlighted = command == 7 ? 128 : command - 1;
    } else if (command == -1) {
        s.listState = 1;
        // Row 0 starts at 12 and row 5 at 17. A row is drawn from 7 downward, so the list stays
        // empty for a few calls at first.
        for (int32_t row = 0; row < 6; ++row) s.rowCounters[size_t(row)] = int8_t(12 + row);
        // The comparison panel comes in with the actor's attributes.
        LoadComparisonActor(Slot());
        DrawEquipmentComparison(1);
    } else if (command == -2) {
        // A list that is already gone stays gone; setting 3 would run the slide out again.
        if (s.listState != 0) s.listState = 3;
        if (g_EquipmentPanels.comparisonMode == 1) DrawEquipmentComparison(2);
    } else if (command == 0) {
        DrawBodyPartList();
    }
    return s.listState;
}

void DrawStatusIcons(int32_t offset) {
    const ActorStats* stats = Stats();
    if (stats == nullptr) return;
    const uint32_t bits = GetActorStatusIconBits(*stats);
    PacketTag* entry = MenuEntry(kMenuLayerFront);
    // Counts the icons drawn, not the bits, so the grid has no gaps. BuildStatusIconList walks the
    // bits in the same order, which keeps the cursor on the right icon.
    int32_t index = 0;
    for (int32_t bit = 0; bit < 32; ++bit) {
        if ((bits >> bit & 1) == 0) continue;
        // Eight icons to a row: the tenth has index 9 and stands at x 32, y 160 when the offset is
        // 0.
        const int32_t x = 16 * (index % 8) - offset + 16, y = 144 + 16 * (index / 8);
        uint32_t texture = g_HudLayout.statusIcons[size_t(bit)];
        // The alternate palette is the next palette row of the icon sheet.
        if ((kAlternatePaletteIcons >> bit & 1) != 0) texture += 64u << 16;
        if (PacketTag* p = Render::AddModeSpritePacket(128, PackScreenXY(x, y), PackScreenXY(16, 16), entry)) p[4] = texture;
        // The small icons carry a second layer below their first.
        if (bit >= 16)
            if (PacketTag* p = Render::AddModeSpritePacket(128, PackScreenXY(x, y + 16), PackScreenXY(16, 8), entry))
                p[4] = texture + (16u << 8);
        ++index;
    }
}

void DrawConditionSquare(int32_t level, uint32_t position, int32_t shift) {
    // The casts through int16_t keep the sign, so a row that is still left of the screen gets a
    // negative x and not a huge one.
    const int32_t x = int16_t(position & 0xFFFF), y = int16_t(position >> 16);
    // Dimming halves each colour byte with one shift, and the 0x7F7F7F mask removes the bits that
    // cross into the next byte: 0x0180FF shifts to 0x00C07F and is masked to 0x00407F.
    const uint32_t colour = g_ActorStatusTexts.conditionColours[size_t(std::clamp(level, 0, 4))] & 0xFFFFFF;
    PacketTag* entry = MenuEntry(kMenuLayerFront);
    // The square first, then its double-size shadow behind it (packets go in at the front).
    EmitThreeWordPacket(entry, 0x60000000u | (shift > 0 ? (colour >> 1) & 0x7F7F7F : colour), position, PackScreenXY(7, 7));
    EmitThreeWordPacket(entry, 0x62000000u | 0x202020u, PackScreenXY(x - 3, y - 3), PackScreenXY(14, 14));
}

void DrawConnectorLine(int32_t row, uint32_t joint, bool highlighted) {
    // Each line starts 16 pixels further right as well as lower, so the starting points form a
    // diagonal; row 2 starts at 74, 71.
    const uint32_t from = PackScreenXY(42 + 16 * row, 39 + 16 * row);
    EmitThreeWordPacket(MenuEntry(kMenuLayerFront), (highlighted ? 0x40000000u | kLineHighlighted : 0x42000000u | kLineOther),
                        from, joint);
}

// Returns the given slot when no other one qualifies. The loop makes at most one pass per slot, so
// a step that misses the starting point still ends.
int32_t FindNextStatusActor(int32_t slot, int32_t step) {
    int32_t s = ((slot % kStatusActorSlots) + kStatusActorSlots) % kStatusActorSlots;
    for (int32_t n = 0; n < kStatusActorSlots; ++n) {
        s = (s + step) % kStatusActorSlots;
        if (s == slot) break;
        const Actor* actor = ActorInSlot(s);
        // The top bit of the kind is ignored in the test; actors of a kind above 4 are passed
        // over.
        if (actor == nullptr || (actor->kind & 0x7FFF) > 4) continue;
        const uint32_t flags = GetActorStateFlags(s);
        // Qualifies with state bit 0 set and bit 24 clear.
        if ((flags & 1) != 0 && (flags & (1u << 24)) == 0) return s;
    }
    return slot;
}

int32_t CountBodyParts(int32_t slot) {
    const ActorStats* stats = StatsInSlot(slot);
    if (stats == nullptr) return 0;
    // The first part with name index 0 ends the list, so the used parts must stand together at the
    // front.
    int32_t n = 0;
    while (n < 6 && stats->bodyParts[size_t(n)].nameIndex != 0) ++n;
    return n;
}

// Slot 0 has its vitals in the HUD and other slots in this panel. State 1 goes back to the HUD, 2
// changes from one panel to another, and 4 waits for the HUD to leave before the panel comes in.
void SetStatusVitalsPanel(int32_t slot) {
    ActorStatusState& s = S();
    if (slot == 0) {
        s.vitalsState = 1;
    } else if (s.vitalsSlot != 0) {
        s.vitalsState = 2;
    } else {
        SetHudHidden(1);
        s.vitalsState = 4;
    }
    s.vitalsCountdown = 4;
    s.vitalsSlot = slot;
}

// Rounds up, so a living actor's gauge is never quite empty: 1 of 200 gives (64 + 199) / 200 = 1.
// The product is 64-bit, and a maximum of 0 is treated as 1 to avoid dividing by zero.
int32_t StatusGaugeFill(int32_t value, int32_t maximum) {
    const int64_t m = std::max(maximum, 1);
    const int64_t v = std::max(value, 0);
    return int32_t(std::clamp<int64_t>((64 * v + m - 1) / m, 0, 64));
}

// Directions are tested in the order Up, Down, Left, Right, and the first one found counts. With
// four parts, Down from part 3 goes to target 6, and Up from 6 goes back to part 3.
int32_t StepStatusCursorTarget(int32_t target, uint32_t repeat, int32_t parts) {
    if (target < 0 || target >= kStatusTargets) return target;
    int32_t direction = -1;
    if ((repeat & kPadUp) != 0) direction = 0;
    else if ((repeat & kPadDown) != 0) direction = 1;
    else if ((repeat & kPadLeft) != 0) direction = 2;
    else if ((repeat & kPadRight) != 0) direction = 3;
    if (direction < 0) return target;
    int32_t next = kStatusCursorTargets[size_t(target)].next[size_t(direction)];
    // A part beyond the actor's last part: Down goes on to HP, else the last part.
    if (IsPartTarget(next) && next >= parts) next = direction == 1 || parts == 0 ? 6 : parts - 1;
    return next;
}

int32_t BuildStatusIconList(int32_t slot) {
    ActorStatusState& s = S();
    const ActorStats* stats = StatsInSlot(slot);
    const uint32_t bits = stats != nullptr ? GetActorStatusIconBits(*stats) : 0;
    s.iconCount = 0;
    for (int32_t b = 0; b < 32; ++b)
        if ((bits >> b & 1) != 0) s.icons[size_t(s.iconCount++)] = uint8_t(b);
    // The cursor is kept where it can be, and drawn back to the last icon when the new actor has
    // fewer.
    s.iconCursor = std::clamp(s.iconCursor, 0, std::max(s.iconCount - 1, 0));
    return s.iconCount;
}

// With entering set, 0 means the grid is entered and 1 that there are no icons. Afterwards 0 means
// stay, 1 back to the targets, 2 Triangle and 3 Cross; the slot is then not used.
int32_t StepStatusIconCursor(int32_t slot, bool entering) {
    ActorStatusState& s = S();
    if (entering) {
        if (BuildStatusIconList(slot) == 0) return 1;
        // From target 11 above the grid the cursor starts on the first icon, from the vitals on
        // the right at the end of the first row. With ten icons that is icon 7.
        s.iconCursor = s.selected == 11 ? 0 : std::min(s.iconCount, 8) - 1;
        return 0;
    }
    if (Pressed(kPadTriangle)) return 2;
    if (Pressed(kPadCross)) return 3;
    const int32_t rows = (s.iconCount + 7) / 8;
    const int32_t before = s.iconCursor;
    // While Square is held the directions turn the camera and the cursor does not move.
    if (Held(kPadSquare)) {
        TurnCamera();
    } else if ((g_Pads.repeat & kPadUp) != 0) {
        if (s.iconCursor < 8) {
            s.selected = 11;
            PlaySystemSfx4();
            return 1;
        }
        s.iconCursor -= 8;
    } else if ((g_Pads.repeat & kPadDown) != 0) {
        // A shorter second row catches the cursor on its last icon: with ten icons, Down from icon
        // 5 asks for 13 and gets 9.
        if (rows > 1 && s.iconCursor < 8) s.iconCursor = std::min(s.iconCursor + 8, s.iconCount - 1);
    } else if ((g_Pads.repeat & kPadLeft) != 0) {
        if (s.iconCursor % 8 != 0) --s.iconCursor;
    } else if ((g_Pads.repeat & kPadRight) != 0) {
        // Right leaves the grid for the HP target at the end of a row and also on the last icon of
        // a short one.
        if (s.iconCursor % 8 == 7 || s.iconCursor == s.iconCount - 1) {
            s.selected = 6;
            PlaySystemSfx4();
            ShowTargetHelp();
            return 1;
        }
        ++s.iconCursor;
    }
    if (s.iconCursor != before) {
        PlaySystemSfx4();
        // The icon help texts begin at 24 and are ordered by status bit, not by place in the grid.
        if (const auto text = HelpText(24 + s.icons[size_t(s.iconCursor)]); !text.empty()) ShowMenuHelpText(text);
    }
    DrawMenuCursor(0, PackScreenXY(16 * (s.iconCursor % 8) + 8, 144 + 16 * (s.iconCursor / 8)));
    return 0;
}

// vitalsSlide runs from 0, hidden, to 4, in place. State 0 is at rest at either end, so a panel
// that has arrived goes on being drawn.
void DrawStatusVitals() {
    ActorStatusState& s = S();
    switch (s.vitalsState) {
        case 1:
            if (s.vitalsSlide > 0) --s.vitalsSlide;
            else if (--s.vitalsCountdown <= 0) SetHudHidden(0), s.vitalsState = 0;
            break;
        case 2:
            if (s.vitalsSlide > 0) --s.vitalsSlide;
            else if (--s.vitalsCountdown <= 0) s.vitalsState = 3;
            break;
        case 3:
            if (s.vitalsSlide < 4) ++s.vitalsSlide;
            else s.vitalsState = 0;
            break;
        case 4:
            // The panel waits until the HUD has fully left, then four more calls, before it starts
            // to come in.
            if (g_HudState.slideOffset >= kHudSlideOut && --s.vitalsCountdown <= 0) s.vitalsState = 3;
            break;
        default: break;
    }
    if (s.vitalsSlide == 0) return;
    const ActorStats* stats = StatsInSlot(s.vitalsSlot);
    if (stats == nullptr) return;
    // The panel drops in from above: slide 1 gives -24 and slide 4 gives 0.
    const int32_t dy = 8 * s.vitalsSlide - 32;
    PacketTag* entry = MenuEntry(kMenuLayerFront);
    if (Revealed(s.vitalsSlot)) {
        DrawVitalsPair(stats->hp, stats->maximumHp, PackScreenXY(kVitalsNumberX, 144 + dy), entry);
        DrawVitalsPair(stats->mp, stats->maximumMp, PackScreenXY(kVitalsNumberX, 154 + dy), entry);
        // The risk number may show up to 999, while its gauge below is full at 100.
        DrawBcdDigits(0, kVitalsNumberX, 164 + dy, uint32_t(std::clamp<int32_t>(stats->risk, 0, 999)), entry);
        DrawVitalsGauge(stats->hp, stats->maximumHp, PackScreenXY(kVitalsGaugeX, 148 + dy), 0);
        DrawVitalsGauge(stats->mp, stats->maximumMp, PackScreenXY(kVitalsGaugeX, 158 + dy), 1);
        DrawVitalsGauge(stats->risk, 100, PackScreenXY(kVitalsGaugeX, 168 + dy), 2);
    } else {
        // Values not revealed: question marks and full gauges.
        DrawUnknownValue(PackScreenXY(kVitalsNumberX, 144 + dy), true, entry);
        DrawUnknownValue(PackScreenXY(kVitalsNumberX, 154 + dy), true, entry);
        DrawUnknownValue(PackScreenXY(kVitalsNumberX, 164 + dy), false, entry);
        for (int32_t kind = 0; kind < 3; ++kind) DrawVitalsGauge(1, 1, PackScreenXY(kVitalsGaugeX, 148 + 10 * kind + dy), kind);
    }
}

// Draws from right to left, the maximum first and the current value last. Each DrawBcdDigits
// result gives the place for what stands to its left, so shorter numbers close up.
int32_t DrawVitalsPair(int32_t current, int32_t maximum, uint32_t position, PacketTag* entry) {
    const int32_t x = int16_t(position & 0xFFFF), y = int16_t(position >> 16);
    const int32_t next = DrawBcdDigits(0, x, y, uint32_t(std::clamp(maximum, 0, 9999)), entry);
    DrawDigitSprite(2, next - 2, y + 3, 0, entry);
    return DrawBcdDigits(0, next - 10, y, uint32_t(std::clamp(current, 0, 9999)), entry);
}

void DrawUnknownValue(uint32_t position, bool withSeparator, PacketTag* entry) {
    const int32_t x = int16_t(position & 0xFFFF), y = int16_t(position >> 16);
    // Three question marks in the digits' places (the last one ends at x).
    DrawAsciiText("???", PackScreenXY(x - 10, y), kTextNeutral, entry);
    // Risk has no maximum beside it, so it gets one group of question marks.
    if (!withSeparator) return;
    DrawDigitSprite(2, x - 17, y + 3, 0, entry);
    DrawAsciiText("???", PackScreenXY(x - 35, y), kTextNeutral, entry);
}

void DrawVitalsGauge(int32_t value, int32_t maximum, uint32_t position, int32_t kind) {
    DrawGaugeBar(kind, StatusGaugeFill(value, maximum), MenuEntry(kMenuLayerFront), int16_t(position & 0xFFFF),
                 int16_t(position >> 16));
}

void DrawStatusModelView() {
    ActorStatusState& s = S();
    const ActorModel* m = MenuActorModel();
    const int32_t sy = Render::SineFixed(s.yaw), cy = Render::CosineFixed(s.yaw);
    const int32_t sp = Render::SineFixed(s.pitch), cp = Render::CosineFixed(s.pitch);
    const int32_t d = m != nullptr ? m->radius : 0, h = m != nullptr ? m->height : 0, o = s.slideOffset;
    Render::LongVector& target = g_ViewContext.target;
    // Taking 4096 as one, the target lies at half the model's height. With an offset of 0 it is
    // half a radius to the side, at right angles to the line of sight; at 128 it is back on the
    // axis, so changing the offset moves the model across the screen.
    target = {((o - 128) * sy >> 8) * d, -2048 * h, ((128 - o) * cy >> 8) * d, 0};
    // The eye circles the target at four radii, by yaw and pitch. It is derived from the target
    // and must be set after it.
    g_ViewContext.eye = {target.x + d * (cy * cp >> 10), target.y - 4 * d * sp, target.z + d * (sy * cp >> 10), 0};
    g_ViewContext.angles = {};
    g_ViewContext.viewScale = 4096;
    // Needed before the drawing below: the connector lines project the joints through this matrix.
    BuildViewMatrix();
    if (s.modelHold > 0) --s.modelHold;
    else DrawMenuActorModel();
    DrawBodyPartList();
    DrawStatusVitals();
}

namespace {

// The screen's steps: the byte the menu drive keeps for it (it starts at 3).
enum StatusStep : uint8_t {
    kStatusEnter = 3,           // the view and the lists are set up once the windows rest
    kStatusBackFromList = 4,    // back from the equipment list: the part list slides in again
    kStatusMain = 5,            // the body-part list and its cursor targets
    kStatusIcons = 6,           // the status icon grid
    kStatusOpenEquipment = 7,   // the part list slides out, then the equipment list opens
    kStatusEquipment = 8,       // the equipment list
    kStatusPartDetail = 9,      // a body part's affinity and type pages
    kStatusBackFromDetail = 10, // the backdrop comes back from the part detail
    kStatusLeaveToMenu = 11,    // back to the main menu
    // Each closing step must stay one above its leave step, because StepClosing moves on with a
    // plain increment.
    kStatusClosingToMenu = 12,
    kStatusLeaveMenu = 13,      // the whole menu closes
    kStatusClosingMenu = 14,
};

// Leaves by the given leave step (kStatusLeaveToMenu or kStatusLeaveMenu).
void LeaveBy(uint8_t& step, StatusStep leave) {
    step = leave;
    LeaveScreen();
}

void StepEnter(uint8_t& step) {
    ActorStatusState& s = S();
    s.tabSlide = 10;
    s.viewOn = false;
    // This part runs again on each call until the windows rest, so it may hold just what bears
    // repeating. All below runs once.
    LoadItemData(1);
    if (!AreMenuWindowsIdle()) return;
    s.viewOn = true;
    SetRoomSceneVisible(0);
    SetMenuBackdropFade(2046, 128);
    s.vitalsSlide = 0, s.vitalsState = 0, s.vitalsSlot = 0;
    s.slideState = 1;
    s.slideOffset = 0;
    s.listPhase = 0;
    // Actor 1 is slot 0, so the screen opens on the player.
    s.actor = s.previousActor = 1;
    ShowActorName();
    s.countdown = 1;
    // The camera and projection are saved before they are overwritten below; LeaveScreen puts back
    // the same bytes.
    s.savedProjection = g_ProjectionDistance;
    std::memcpy(s.savedView.data(), &g_ViewContext.viewMatrix, sizeof g_ViewContext.viewMatrix);
    std::memcpy(s.savedView.data() + sizeof g_ViewContext.viewMatrix, &g_ViewContext.eye, 32);
    g_ProjectionDistance = 512;
    Render::SetProjectionDistance(512);
    g_ViewContext.viewScale = 4096;
    s.yaw = 2816, s.pitch = 0;
    ResetMenuHelpWindow();
    s.selected = 0;
    LoadMenuActorModel(0);
    // Marks that no swap is running; any other value would make StepMain step a swap and read no
    // input.
    s.slideState = 6;
    // The list starts to slide in before ShowTargetHelp, which then sets its highlight to the
    // first part.
    StepBodyPartList(-1);
    ShowTargetHelp();
    step = kStatusMain;
}

void StepBackFromList(uint8_t& step) {
    ActorStatusState& s = S();
    if (s.countdown > 0) {
        --s.countdown;
        // Starts the slide in once: the command sets the state to 1, so the test fails on the next
        // calls.
        if (s.listState == 0) StepBodyPartList(-1);
        return;
    }
    ShowTargetHelp();
    step = kStatusMain;
}

void StepMain(uint8_t& step) {
    ActorStatusState& s = S();
    if (s.slideState != 6) {
        if (StepStatusActorSlide(0) != 0) {
            StepBodyPartList(-1);
            const int32_t parts = CountBodyParts(Slot());
            // The new actor may have fewer parts than the old one; the cursor then goes to its
            // last part, or to HP when it has none.
            if (IsPartTarget(s.selected) && s.selected >= parts) s.selected = parts > 0 ? parts - 1 : 6;
            ShowTargetHelp();
        }
        return;
    }
    // No input until the body-part list has slid in.
    if (s.listState != 2) return;
    if (Pressed(kPadTriangle)) {
        PlaySystemSfx6();
        return LeaveBy(step, kStatusLeaveMenu);
    }
    if (Pressed(kPadCross)) {
        PlaySystemSfx6();
        return LeaveBy(step, kStatusLeaveToMenu);
    }
    // Part details need a revealed actor. Circle does not ask for that, since the equipment list
    // restricts its rows instead.
    if (Pressed(kPadSquare)) {
        if (IsPartTarget(s.selected) && s.selected < CountBodyParts(Slot()) && Revealed(Slot())) {
            PlaySystemSfx5();
            LoadBodyPartPanel();
            StepStatPagePanel(6);  // the affinity and type pages
            s.detailCursor = 0;
            // Ten calls to bring in the backdrop, during which StepPartDetail reads no input.
            s.countdown = 10;
            step = kStatusPartDetail;
        } else {
            PlaySystemSfx7();
        }
    } else if (Pressed(kPadCircle)) {
        if (IsPartTarget(s.selected) && s.selected < CountBodyParts(Slot())) {
            PlaySystemSfx5();
            StepBodyPartList(-2);
            // Gives the part list time to leave before the equipment list opens.
            s.countdown = 8;
            step = kStatusOpenEquipment;
        } else {
            PlaySystemSfx7();
        }
    } else if (Held(kPadL2)) {
        TurnCamera();
    } else {
        const int32_t parts = CountBodyParts(Slot());
        const int32_t next = StepStatusCursorTarget(s.selected, g_Pads.repeat, parts);
        // Target 13 is not stored as the selection. Without icons the grid refuses entry and the
        // cursor stays where it was.
        if (next == 13) {
            if (StepStatusIconCursor(Slot(), true) == 0) {
                PlaySystemSfx4();
                step = kStatusIcons;
            }
        } else if (next != s.selected) {
            PlaySystemSfx4();
            s.selected = next;
            ShowTargetHelp();
        }
    }
    // Checked again because the input above may have moved to another step, which must not begin
    // with a swap or a stray cursor.
    if (step == kStatusMain) {
        const auto& t = kStatusCursorTargets[size_t(std::clamp(s.selected, 0, 12))];
        DrawMenuCursor(0, PackScreenXY(t.x, t.y));
        SwitchActorByShoulders();
    }
}

void StepIcons(uint8_t& step) {
    ActorStatusState& s = S();
    if (s.slideState != 6) {
        // A swap from the icon grid: back in it for the new actor when it has icons.
        if (StepStatusActorSlide(0) != 0) {
            StepBodyPartList(-1);
            // Rebuilds the icons for the new actor, which also fits the grid cursor to their
            // number.
            if (BuildStatusIconList(Slot()) == 0) {
                ShowTargetHelp();
                step = kStatusMain;
            }
        }
        return;
    }
    if (s.listState != 2) return;
    if (const int32_t r = StepStatusIconCursor(-1, false); r >= 2) {
        PlaySystemSfx6();
        return LeaveBy(step, r == 2 ? kStatusLeaveMenu : kStatusLeaveToMenu);
    } else if (r == 1) {
        step = kStatusMain;
        return;
    }
    // The swap is already under way here. For an actor without icons the main step takes over and
    // carries it to its end.
    if (const int32_t target = SwitchActorByShoulders(); target >= 0) {
        const ActorStats* next = StatsInSlot(target);
        if (next == nullptr || GetActorStatusIconBits(*next) == 0) step = kStatusMain;
    }
}

void StepOpenEquipment(uint8_t& step) {
    ActorStatusState& s = S();
    if (s.countdown > 0) {
        --s.countdown;
        return;
    }
    // Circle is accepted on a body part alone, and each part adds a row even without armour, so
    // there is something to list. Passing the target plus 1 keeps the argument nonzero.
    step = RunStatusEquipmentList(s.selected + 1) == 0 ? kStatusEquipment : kStatusMain;
}

void StepEquipment(uint8_t& step) {
    ActorStatusState& s = S();
    const int32_t r = RunStatusEquipmentList(0);
    if (r == 0) return;
    if (r == -2) {
        CloseOtherMenuWindows(kMenuWindowCount);
        return LeaveBy(step, kStatusLeaveMenu);
    }
    CloseOtherMenuWindows(4);
    const int32_t parts = CountBodyParts(Slot());
    // L1 and R1 also change the actor inside the equipment list, so the old selection may not
    // exist any more.
    if (IsPartTarget(s.selected) && s.selected >= parts) s.selected = parts > 0 ? parts - 1 : 6;
    s.countdown = 8;
    step = kStatusBackFromList;
}

void StepPartDetail(uint8_t& step) {
    ActorStatusState& s = S();
    if (s.countdown > 0) {
        --s.countdown;
        SetMenuBackdropFade(2046, 128 - FadeValue(s.countdown));
        return;
    }
    // Both buttons close the stat panel; Triangle then leaves the menu, and Cross lets the
    // backdrop return first.
    if (Pressed(kPadTriangle | kPadCross)) {
        PlaySystemSfx6();
        StepStatPagePanel(-1);
        if (Pressed(kPadTriangle)) {
            LeaveBy(step, kStatusLeaveMenu);
        } else {
            s.countdown = 10;
            step = kStatusBackFromDetail;
        }
        return;
    }
    const int32_t parts = CountBodyParts(Slot());
    // Without parts the remainders below would divide by zero.
    if (!(Held(kPadL1) && Held(kPadR1)) && parts > 0) {
        const int32_t before = s.selected;
        // Wraps at both ends: with six parts, R1 on part 5 gives part 0.
        if ((g_Pads.repeat & kPadR1) != 0) s.selected = (s.selected + 1) % parts;
        else if ((g_Pads.repeat & kPadL1) != 0) s.selected = (s.selected + parts - 1) % parts;
        if (s.selected != before) {
            PlaySystemSfx4();
            LoadBodyPartPanel();
        }
    }
    // The rows of the stat page shown (Square turns the page): 7 affinities, 3 types.
    const int32_t mode = std::clamp<int32_t>(g_EquipmentPanels.currentPage, 0, 2);
    // Pages 0, 1 and 2 have 11, 7 and 3 rows.
    const int32_t entries = 11 - 4 * mode;
    // The page may have turned to a shorter one since the last call: a cursor on row 6 goes to row
    // 2 on the page with three rows.
    s.detailCursor = std::min(s.detailCursor, entries - 1);
    const int32_t before = s.detailCursor;
    if ((g_Pads.repeat & kPadUp) != 0) s.detailCursor = (s.detailCursor + entries - 1) % entries;
    else if ((g_Pads.repeat & kPadDown) != 0) s.detailCursor = (s.detailCursor + 1) % entries;
    if (s.detailCursor != before) {
        PlaySystemSfx4();
        // Help texts for the types begin at 57, those for the other pages at 50.
        if (const auto text = HelpText((mode == 2 ? 57 : 50) + s.detailCursor); !text.empty()) ShowMenuHelpText(text);
    }
    DrawMenuCursor(0, PackScreenXY(0, 50 + 16 * s.detailCursor));
}

void StepBackFromDetail(uint8_t& step) {
    ActorStatusState& s = S();
    if (s.countdown > 0) {
        --s.countdown;
        // The reverse of the fade in StepPartDetail: the table index rises from 1 to 10 here,
        // where it falls from 9 to 0 there.
        SetMenuBackdropFade(2046, 128 - FadeValue(10 - s.countdown));
        return;
    }
    ShowTargetHelp();
    step = kStatusMain;
}

// The leave steps and the closing steps after them: 1 when the screen has ended.
int32_t StepClosing(uint8_t& step) {
    ActorStatusState& s = S();
    // Runs on the first call after LeaveBy; later calls find the closing step and leave it alone.
    if (step == kStatusLeaveToMenu || step == kStatusLeaveMenu) ++step;
    // The list slides out and the vitals go back to the player behind the closing view.
    if (!s.viewOn) {
        DrawBodyPartList();
        DrawStatusVitals();
    }
    SetMenuBackdropDim(false);
    CloseMenuHelpWindow();
    if (s.countdown > 0) {
        --s.countdown;
        return 0;
    }
    // A result of 0 means the item data is not released yet, so the step repeats until it is.
    if (ReleaseItemData() == 0) return 0;
    // Sets apart the two ways out: leaving the menu changes the menu drive's state, going back to
    // the main menu does not.
    if (step == kStatusClosingMenu) g_MenuDrive.state = 5;
    step = 0;
    return 1;
}

// The "STATUS" tab slides in on the main steps of an actor in full view and on the way
// back from a part's details, and out on the others.
void DrawStatusTab(uint8_t step) {
    // tabSlide is 0 in place and 10 away, and moves by one per call, so a change of step halfway
    // turns the tab round without a jump.
    ActorStatusState& s = S();
    if (((step == kStatusMain || step == kStatusIcons) && Revealed(Slot())) || step == kStatusBackFromDetail)
        s.tabSlide = std::max(s.tabSlide - 1, 0);
    else s.tabSlide = std::min(s.tabSlide + 1, 10);
    if (s.tabSlide >= 10) return;
    const int32_t v = g_MenuModuleTables.slideSteps[size_t(s.tabSlide)];
    if (PacketTag* p = EmitPacket(MenuEntry(kMenuLayerFront), 3)) {
        p[1] = 0x62000000u | 0x202020u;  // the tab's frame, semi-transparent
        p[2] = PackScreenXY(16 - v, 38);
        p[3] = PackScreenXY(88, 10);
    }
    // The brighter colour lasts a single call: StepMain sets the step and a countdown of 10, and
    // the next StepPartDetail call already lowers it.
    DrawAsciiText("STATUS", PackScreenXY(28 - v, 38),
                  step == kStatusPartDetail && s.countdown == 10 ? 0x808080 : 0x404040, nullptr);
}

}  // namespace

// Returns 1 once, on the call in which the closing has finished and the step byte is back at 0.
int32_t RunActorStatusScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    int32_t result = 0;
    switch (step) {
    case kStatusEnter: StepEnter(step); break;
    case kStatusBackFromList: StepBackFromList(step); break;
    case kStatusMain: StepMain(step); break;
    case kStatusIcons: StepIcons(step); break;
    case kStatusOpenEquipment: StepOpenEquipment(step); break;
    case kStatusEquipment: StepEquipment(step); break;
    case kStatusPartDetail: StepPartDetail(step); break;
    case kStatusBackFromDetail: StepBackFromDetail(step); break;
    case kStatusLeaveToMenu:
    case kStatusClosingToMenu:
    case kStatusLeaveMenu:
    case kStatusClosingMenu: result = StepClosing(step); break;
    default: break;
    }
    // Drawing follows the step, so it shows the state just set, and the tab is given the new step.
    // After LeaveScreen has cleared viewOn, the model view is skipped in the same call.
    if (S().viewOn) DrawStatusModelView();
    DrawStatusTab(step);
    return result;
}

// The texts loaded into g_ActorStatusTexts are not touched.
void ResetStatusScreen() {
    g_ActorStatus = {};
    // The condition words as game text (capitals A-Z are glyphs 10-35).
    for (size_t level = 0; level < g_StatusConditionTexts.size(); ++level) {
        auto& text = g_StatusConditionTexts[level];
        // Filling the row with end marks first ends each word wherever its letters stop, and the
        // loop below never writes the last byte. "BAD" becomes 11, 10, 13 and then end marks.
        text.fill(kTextEnd);
        const char* word = kConditionWords[level];
        for (size_t i = 0; word[i] != '\0' && i + 1 < text.size(); ++i) text[i] = uint8_t(kTextCapitalA + (word[i] - 'A'));
    }
}

}  // namespace OV::Game
