/*
 * Steps the in-game menu once a frame as a state machine held in g_MenuDrive. OpenInGameMenu fixes
 * the screen, the availability flags and the row mask; UpdateInGameMenu then waits for module 0
 * before RunMenuSubScreen picks the main menu, a direct screen, a row screen or the closing count.
 * LoadMenuModule is polled on the way and answers nonzero once the module asked for is ready. A
 * finished screen goes through FinishScreen, which returns to the main menu or requests the close
 * that the next update reports in g_MenuStatusBlock. Openers that change kind, noBackdrop or the
 * container bit do so after OpenInGameMenu, which resets them.
 */
#include "game/menu/MenuDrive.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/BattleModes.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/EquipParts.h"
#include "game/effects/ScreenEffect.h"
#include "game/field/Actors.h"
#include "game/field/MenuAvailability.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomExits.h"
#include "game/menu/AbilityScreens.h"
#include "game/menu/ActorStatusScreen.h"
#include "game/menu/ContainerScreen.h"
#include "game/menu/HelpBook.h"
#include "game/menu/ItemMenu.h"
#include "game/menu/LootScreen.h"
#include "game/menu/MapScreen.h"
#include "game/menu/MenuFrame.h"
#include "game/menu/MenuHelpers.h"
#include "game/menu/NameEntry.h"
#include "game/menu/OptionsScreen.h"
#include "game/menu/RecordsScreen.h"
#include "game/menu/SpellList.h"
#include "game/menu/StatusScreen.h"
#include "game/menu/StorageScreen.h"
#include "game/menu/WeaponArtsScreen.h"
#include "game/menu/Workshop.h"
#include "game/ui/MenuLists.h"
// Kept two-way pair: the menu opens the save screens, which draw with the menu's frame and lists.
#include "game/save/SaveScreens.h"  // calls RunGameOverScreen, RunSaveLoadScreen
#include "game/screens/BattleHud.h"
#include "game/screens/ResultScreens.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuWindows.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace OV::Game {

using Save::RunGameOverScreen;
using Save::RunSaveLoadScreen;

// The low six bits of state choose the screen and kMenuFromMainMenu lies above them, telling
// FinishScreen where to go. steps[0] is not a step but the main menu's cursor row.
MenuDriveState g_MenuDrive{};

// LoadMenuModule splits an entry with >> 8 and & 0xFF: entry 1 is sector 85030 with 9 sectors, so
// 18,432 bytes. Entry 13, with 19 sectors, is the one that sets kScreenAreaBytes; a longer screen
// module would need that constant raised.
const std::array<uint32_t, kMenuModuleCount> kMenuModuleTable = {
    85000u << 8 | 30, 85030u << 8 | 9,  85039u << 8 | 4,  85043u << 8 | 6,  85049u << 8 | 14, 85063u << 8 | 12,
    85075u << 8 | 13, 85126u << 8 | 18, 85215u << 8 | 7,  85222u << 8 | 16, 85300u << 8 | 6,  85238u << 8 | 0,
    85239u << 8 | 16, 85255u << 8 | 19, 85285u << 8 | 15, 85306u << 8 | 15};

// Indexed by screen number, which is the zero-based row plus one: row 5 is entry 6, the map. Entry
// 0 is null because screen 0 is the main menu itself.
std::array<MenuScreen, 11> g_MenuRowScreens = {
    nullptr,           RunSpellListScreen, RunWeaponArtsScreen, RunBattleAbilityScreen, RunStatusScreen,
    RunActorStatusScreen, RunMapScreen,    RunSaveLoadScreen,   RunOptionsScreen,       RunRecordsScreen,
    RunHelpBookScreen};
// Entry 7 is null because DirectScreen chooses between two screens for that number at run time.
std::array<MenuScreen, 16> g_MenuDirectScreens = {
    nullptr, nullptr, nullptr, RunAbilityLearnedScreen, nullptr, nullptr, nullptr, nullptr, RunNameEntryScreen,
    nullptr, nullptr, nullptr, RunLootScreen, RunCombineScreen, RunItemStorageScreen, RunResultScreen};

namespace {

constexpr int32_t kMenuOwner = 6;
constexpr int32_t kBackdropSlot = 26, kBackdropSlots = 3;
constexpr int32_t kMainMenuRows = 10;
constexpr int32_t kGameOverFlag = 164, kRowsFlag = kFlagMenuProgress, kSpellRowFlag = 181;
// Screen module bytes from the screen area on (the longest module, 19 sectors; the
// main module's 30 sectors fit within).
constexpr size_t kScreenAreaBytes = 19 * 2048;

// The module area: the main module, with the screen area 36,864 bytes in.
struct ModuleArea {
    // 36,864 + 38,912 = 75,776 bytes. A full main module takes 61,440, so a screen module, read in
    // at 36,864, overwrites part or all of its last 12 sectors.
    std::array<uint8_t, kMenuScreenAreaOffset + kScreenAreaBytes> bytes;
};
ModuleArea g_ModuleArea{};

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }

bool RowEnabled(int32_t row) { return row >= 0 && row < kMainMenuRows && (g_OptionSettings.menuFlags >> row & 1) != 0; }

// The next enabled row from row on (step 1 or -1), at most ten rows searched: a mask
// with no row enabled answers -1.
int32_t NextEnabledRow(int32_t row, int32_t step) {
    // The search begins at row itself, so a caller that wants to move passes row + 1 or row - 1.
    // If the current row is the sole one enabled, the tenth try comes back to it.
    for (int32_t k = 0; k < kMainMenuRows; ++k) {
        // The remainder of a negative number is negative in C++, hence the added ten: Up from row
        // 0 asks for -1, and (-1 + 10) % 10 gives row 9.
        const int32_t r = ((row + step * k) % kMainMenuRows + kMainMenuRows) % kMainMenuRows;
        if (RowEnabled(r)) return r;
    }
    return -1;
}

// Availability bits that bar each zero-based row. The bit number also picks the reason text in
// UpdateMainMenu, so a bit added to a mask needs a text at the same offset.
uint32_t RestrictionMask(int32_t row) {
    switch (row) {
        case 0: return 0xB7;
        case 1: return 0x15F;
        case 3: return 7;
        default: return 0;
    }
}

bool RowRestricted(int32_t row) {
    // Row 5 opens the map and depends on the current room instead of the availability bits. Its
    // mask is 0, which is how UpdateMainMenu ends up at reason 9 for it.
    if (row == 5) return GetRoomAreaCode() == 0;
    return (g_MenuDrive.availability & RestrictionMask(row)) != 0;
}

std::span<const uint8_t> MenuText(int32_t index) {
    if (index < 0 || size_t(index) >= kMenuTextTableEntries) return {};
    return g_MenuModuleTables.texts[size_t(index)];
}

// Bits are added to the stored mask and none is cleared here, so a row once shown stays. Learned
// ranges 0 to 2 switch on rows 0 to 2, each range excluding its last value and ending its search
// at the first known action; row 0 can also come from its script flag.
void UpdateMenuRowMask() {
    uint16_t mask = g_OptionSettings.menuFlags;
    for (int32_t range = 0; range < 3; ++range) {
        const auto [first, last] = g_MenuModuleTables.learnedRanges[size_t(range)];
        bool learned = range == 0 && GetScriptFlag(kSpellRowFlag) != 0;
        for (int32_t a = first; a < last && !learned; ++a) learned = IsActionKnown(a) != 0;
        if (learned) mask = uint16_t(mask | 1u << range);
    }
    if (GetScriptFlag(kRowsFlag) >= 3) mask = uint16_t(mask | 1u << 5 | 1u << 8);
    g_OptionSettings.menuFlags = mask;
}

// The mask drops kMenuFromMainMenu, so a whole state byte can be passed as the screen.
void SetStepOf(int32_t screen, uint8_t value) { g_MenuDrive.steps[size_t(screen & 15)] = value; }
uint8_t* StepOf(int32_t screen) { return &g_MenuDrive.steps[size_t(screen & 15)]; }

// Counterpart of the reservations in BuildMenuBackdrop and ResumeInterruptedMenu, which depend on
// the same noBackdrop value. Changing that value while a menu is up would unbalance the two.
void ReleaseBackdropSlots() {
    if (g_MenuDrive.noBackdrop == 0) ReleaseVramSlots(kBackdropSlot, kBackdropSlots, kMenuOwner);
}

void FinishScreen(int32_t state) {
    if ((state & kMenuFromMainMenu) != 0) {
        // Mode 1 keeps the cursor on the row the screen was opened from and slides the rows in
        // again.
        g_MenuDrive.state = 0;
        UpdateMainMenu(1);
        return;
    }
    ReleaseBackdropSlots();
    // The menu is not closed yet: the next UpdateInGameMenu turns this into kMenuClosed and status
    // 2.
    g_MenuDrive.state = kMenuCloseRequested;
}

MenuScreen DirectScreen(int32_t c) {
    if (c == 7) {
        // The container bit is tested first, so it wins when the game-over flag is set as well.
        if ((g_MenuDrive.availability & kAvailabilityContainer) != 0) return RunContainerScreen;
        if (GetScriptFlag(kGameOverFlag) == 1) return RunGameOverScreen;
        return nullptr;
    }
    return c >= 0 && c < 16 ? g_MenuDirectScreens[size_t(c)] : nullptr;
}

// Steps 0 and 1 belong to this function: 0 starts the row's window sliding to the title place, 1
// waits for it to stop. The screen itself then starts at step 3, not 0. RunMenuSubScreen has
// already asked for the module by the time step 0 runs, so the disc read goes on during the slide.
void RunRowScreen(int32_t s, int32_t c) {
    uint8_t& step = *StepOf(c);
    MenuWindow* w = GetMenuWindow(c - 1);
    if (step == 0) {
        // Opened without the main menu, the row has no window yet, so one is made at x 320 to
        // slide in from there. From the main menu the existing row window is reused.
        if ((s & kMenuFromMainMenu) == 0) {
            w = SetupMenuWindow(c - 1, 320, 18, 140, 8, MenuText(c - 1));
            if (w != nullptr) w->restricted = uint8_t(RowRestricted(c - 1));
        }
        if (c == 4 || c == 5 || c == 7 || c == 9) SetMenuBackdropDim(true);
        SetMenuHeaderMode(2);
        CloseOtherMenuWindows(c - 1);
        if (w != nullptr) {
            w->state = kWindowSlideX;
            w->targetX = 180;
            w->selected = 1;
        }
        // Screen 5 sends its own title to the right edge instead; step 1 then brings window 4 back
        // in with the player's name as its text.
        if (c == 5) {
            SetMenuBackdropLayer(-2, 128);
            if (w != nullptr) w->targetX = kMenuScreenRight;
        }
        step = 1;
    } else if (step == 1) {
        if (w == nullptr || w->state == kWindowAtRest || w->state == kWindowFree) {
            if (w != nullptr) {
                w->state = kWindowSlideY;
                w->targetX = 18;
            }
            if (c == 5 && g_PlayerActor != nullptr && g_PlayerActor->stats != nullptr) {
                const auto& name = g_PlayerActor->stats->identity;
                if (MenuWindow* n = SetupMenuWindow(4, 320, 18, 140, 8, std::span<const uint8_t>(name))) {
                    n->state = kWindowSlideX;
                    n->targetX = 180;
                    n->selected = 1;
                }
            }
            step = 3;
        }
    } else if (LoadMenuModule(s) != 0) {
        const MenuScreen screen = g_MenuRowScreens[size_t(c)];
        if (screen == nullptr || screen(&step) != 0) {
            // A screen may have changed the state as it finished (1: close the menu).
            const int32_t now = screen == nullptr ? s : g_MenuDrive.state;
            // Cleared before leaving so that the next opening of this screen begins with the title
            // slide again.
            step = 0;
            FinishScreen(now);
            // Without the main-menu flag FinishScreen has just requested the close and released
            // the backdrop slots, so no frame is drawn over them.
            if ((now & kMenuFromMainMenu) == 0) return;
        }
    }
    DrawMenuFrame();
}

}  // namespace

// Returns 1 when the menu opened, 0 with a refusal sound when one is already active, the screen
// has no module or the window block cannot be allocated. Nothing is read from disc here; the first
// UpdateInGameMenu starts that, so callers can still adjust g_MenuDrive after a return of 1.
int32_t OpenInGameMenu(int32_t screen, int32_t mode) {
    if (g_MenuDrive.state != kMenuClosed) {
        Audio::PlaySystemSfx7();
        return 0;
    }
    if (screen < 0 || (screen & 63) >= kMenuModuleCount) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "menu screen {} has no module; not opened", screen);
        Audio::PlaySystemSfx7();
        return 0;
    }
    if (g_MenuWindowBlock == nullptr && !AllocateMenuWindowBlock()) {
        Audio::PlaySystemSfx7();
        return 0;
    }
    g_MenuDrive.kind = 0;
    g_MenuDrive.noBackdrop = 0;
    g_MenuDrive.availability = ComputeMenuAvailabilityFlags(mode);
    g_MenuDrive.state = uint8_t(screen);
    g_MenuStatusBlock.status = 1;
    if (mode == 0) Audio::PlaySystemSfx10();
    // No module counts as loaded, which forces module 0 to be read afresh for this opening.
    g_MenuDrive.loadedModule = -1;
    // Must come before UpdateMainMenu(2), which deals out the opening delays from the enabled
    // rows.
    UpdateMenuRowMask();
    UpdateMainMenu(2);
    return 1;
}

// Here row holds a screen number, not a zero-based row. Type 3 checks action group 2 and opens
// screen 1; type 8 checks list 1 and opens screen 3. Type 5 stays on screen 0, where kind 5 makes
// UpdateInGameMenu run the misc item menu. A type outside 1 to 8 opens the ordinary main menu.
int32_t OpenMenuShortcut(int32_t type) {
    int32_t row = 0;
    bool allowed = true;
    if (type >= 1 && type <= 4) {
        row = 1, allowed = IsAnyActionKnownInGroup(type - 1) != 0;
    } else if (type == 5) {
        row = 0;
    } else if (type == 6) {
        row = 2, allowed = IsAnyWeaponActionKnown() != 0;
    } else if (type == 7 || type == 8) {
        row = 3, allowed = IsAnyActionKnownInList(type - 7);
    }
    if (!allowed) {
        Audio::PlaySystemSfx7();
        // Reports a closed menu although none opened, so a main loop waiting on the status carries
        // on.
        g_MenuStatusBlock.status = 2;
        return 0;
    }
    if (OpenInGameMenu(row, 0) == 0) return 0;
    // Set after opening because OpenInGameMenu zeroes both. LoadMenuModule reads them when module
    // 0 is requested and when it arrives, which happens in later updates.
    g_MenuDrive.kind = uint8_t(type >= 1 && type <= 8 ? type : 0);
    g_MenuDrive.noBackdrop = g_MenuDrive.kind != 0 ? 1 : 0;
    return 1;
}

// The two loot sources exclude each other: setting one clears the other, here and in
// OpenChestLootMenu.
void OpenLootMenu(const void* loot) {
    g_MenuDrive.lootSource = loot;
    g_MenuDrive.chestSource = nullptr;
    OpenInGameMenu(12, 2);
}

void OpenChestLootMenu(const void* contents) {
    g_MenuDrive.chestSource = contents;
    g_MenuDrive.lootSource = nullptr;
    OpenInGameMenu(12, 2);
}

void OpenContainerMenu(int32_t index) {
    if (OpenInGameMenu(7, 2) == 0) return;
    // Container numbers start at 64, so index 3 becomes 67. The bit below is added after opening
    // because OpenInGameMenu recomputes availability, and without it DirectScreen would not choose
    // the container.
    g_MenuDrive.containerNumber = uint32_t(index + 64);
    g_MenuDrive.availability |= kAvailabilityContainer;
}

void OpenAbilityLearnedMenu(int32_t artReached, int32_t abilityReached) {
    g_MenuDrive.artReached = uint8_t(artReached);
    g_MenuDrive.abilityReached = uint8_t(abilityReached);
    OpenInGameMenu(3, 2);
}

void OpenResultMenu() {
    if (OpenInGameMenu(15, 2) != 0) g_MenuDrive.noBackdrop = 1;
}

// Picks the menu up from savedState and resumeStep without going through OpenInGameMenu, so
// loadedModule, kind and availability keep their values. The backdrop's VRAM slots are reserved
// again unless the menu runs without one.
void ResumeInterruptedMenu() {
    g_MenuStatusBlock.status = 1;
    if (g_MenuDrive.kind == 5) {
        g_MenuDrive.state = 4;
        RunMiscItemMenu(2);
    } else {
        g_MenuDrive.state = g_MenuDrive.savedState;
        SetStepOf(g_MenuDrive.state, g_MenuDrive.resumeStep);
    }
    if (g_MenuDrive.noBackdrop == 0) ReserveVramSlots(kBackdropSlot, kBackdropSlots, kMenuOwner);
}

void OpenCommandMenu() {
    g_InGameMode = kModeCommandMenu;
    g_InGameSubMode = 1;
    if (g_ActionState != nullptr) g_ActionState->slots[0].action = 0;
    // Gives 3 with the weapon drawn and 2 without.
    SetHudStanceIcon(static_cast<int32_t>((IsActorWeaponDrawn(0) ? 1 : 0) | 2));
    ResumeInterruptedMenu();
    EnterDimmedPause();
}

// The menu records are cleared before the size check, so they are reset even when the images are
// refused.
void ResetMenuSystem(const uint8_t* images, size_t bytes) {
    ResetMenuDriveState();
    g_MenuCursorMemory = MenuCursorMemory{};
    ResetScreenEffectState();
    // 28,672 is 64 x 224 words of two bytes, and the last image has 158 lines: 2 x 28,672 + 20,224
    // = 77,568 bytes. The word pointer therefore advances by half the byte count.
    constexpr size_t kImagePart = 28672, kLastImage = 64 * 158 * 2;
    if (images == nullptr || bytes < 2 * kImagePart + kLastImage) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "menu images of {} bytes (77568 needed); not uploaded", bytes);
        return;
    }
    const auto* words = reinterpret_cast<const uint16_t*>(images);
    UploadImageToVram(PackScreenXY(832, 0), words, PackScreenXY(64, 224));
    UploadImageToVram(PackScreenXY(896, 0), words + kImagePart / 2, PackScreenXY(64, 224));
    UploadImageToVram(PackScreenXY(960, 66), words + kImagePart, PackScreenXY(64, 158));
}

// The buffer comes from the top of the game heap and stays in g_MenuDrive.backdrop after the
// upload; the next LoadMenuModule call that finds no load pending frees it.
void BuildMenuBackdrop() {
    auto* buffer = static_cast<uint8_t*>(GameHeapAllocTop(uint32_t(kMenuBackdropBytes)));
    if (buffer == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for the menu backdrop; not built");
        return;
    }
    g_MenuDrive.backdrop = buffer;
    auto* out = reinterpret_cast<uint32_t*>(buffer);
    const std::span<const uint32_t> table = g_MenuModuleTables.backdropTable.subspan(
        0, std::min(g_MenuModuleTables.backdropTable.size(), kMenuBackdropTableWords));
    constexpr size_t kWords = kMenuBackdropBytes / 4;
    size_t at = 0, i = 0;
    bool cut = false;
    // Clearing the whole picture first lets a run of zeros be a plain skip of the write position.
    std::memset(buffer, 0, kMenuBackdropBytes);
    while (i < table.size()) {
        const uint32_t control = table[i++];
        // Counts are in 32-bit words: a control of 0x00020003 leaves three words zero and copies
        // the two that follow it in the table.
        const size_t zeros = control & 0xFFFF, literals = control >> 16;
        // The inner min keeps the unsigned subtraction from wrapping when the zeros alone overrun.
        // An oversized run is clamped to what fits in the picture and the table, and decoding
        // stops there.
        if (zeros > kWords - at || literals > kWords - at - std::min(zeros, kWords - at) || literals > table.size() - i) {
            cut = true;
            const size_t z = std::min(zeros, kWords - at);
            at += z;
            const size_t l = std::min({literals, kWords - at, table.size() - i});
            std::memcpy(out + at, table.data() + i, l * 4);
            at += l;
            break;
        }
        at += zeros;
        std::memcpy(out + at, table.data() + i, literals * 4);
        at += literals;
        i += literals;
    }
    if (cut)
        Core::LogFormat(Core::LogLevel::Warn, "menu",
                        "menu backdrop table runs past the picture or the table at word {}; picture cut", i);
    ReserveVramSlots(kBackdropSlot, kBackdropSlots, kMenuOwner);
    Render::ClearVramRect({640, 256, 32, 240}, 0, 0, 0);
    Render::ClearVramRect({768, 256, 32, 240}, 0, 0, 0);
    const std::span<const uint16_t> palette = g_MenuModuleTables.backdropPalette;
    // A palette that is too short is skipped, while the picture is still uploaded.
    if (palette.size() >= kMenuBackdropPaletteColours) {
        const bool gameOver = (g_MenuDrive.state & 63) == 7 && (g_MenuDrive.availability & kAvailabilityDirect) != 0 &&
                              GetScriptFlag(kGameOverFlag) == 1;
        if (gameOver)
            UploadImageRect(PackScreenXY(768, 511), palette.data(), PackScreenXY(256, 1));
        else
            SetPaletteColours(palette.data(), 3, 0, 256);
    }
    UploadImageToVram(PackScreenXY(672, 256), reinterpret_cast<const uint16_t*>(buffer), PackScreenXY(96, 240));
    SetMenuBackdropLayer(-4, 128);
}

// Polled each frame: 0 while the module is on its way, nonzero once it can be used. loadedModule
// changes at the request, not on arrival, so it must be read together with loadPending.
int32_t LoadMenuModule(int32_t index) {
    MenuDriveState& d = g_MenuDrive;
    index &= 31;
    if (index == 31) return 1;
    if (index >= kMenuModuleCount) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "menu module {} is not in the module table", index);
        return 1;
    }
    // A screen module leaves the front of the main module in place, so module 0 still counts as
    // present and is not read again on the way back to the main menu.
    if (index == 0 && d.loadedModule > 0) return 1;
    if (index != d.loadedModule) {
        d.loadedModule = int8_t(index);
        d.loadPending = 1;
        const uint32_t entry = kMenuModuleTable[size_t(index)];
        // For the misc item menu 18 sectors are enough: 36,864 bytes, exactly the part in front of
        // the screen area.
        const uint32_t sectors = index == 0 && d.kind == 5 ? 18 : entry & 0xFF;
        // A read still under way is cancelled before another slot is claimed, so that one module
        // does not land over the next.
        if (d.loadSlot != nullptr) CancelFileLoad(d.loadSlot);
        d.loadSlot = ClaimFileLoadSlot({entry >> 8, sectors * 2048});
        QueueFileLoad(d.loadSlot, g_ModuleArea.bytes.data() + (index == 0 ? 0 : kMenuScreenAreaOffset));
    }
    if (d.loadPending == 0) {
        // Reached on the call after the backdrop was built, which is why the arrival of module 0
        // answers 0 once more below.
        if (d.backdrop != nullptr) {
            GameHeapFreeTop(d.backdrop);
            d.backdrop = nullptr;
            StoreEquipmentBack();
        }
        return 1;
    }
    if (d.loadSlot == nullptr || d.loadSlot->state != kFileLoadDone) return 0;
    ReleaseFileLoadSlot(d.loadSlot);
    d.loadSlot = nullptr;
    d.loadPending = 0;
    // What reading the module afresh did: its screens' state back to the start.
    ResetMenuModule(index);
    if (index != 0) return d.noBackdrop != 0 ? 1 : 0;
    // Starts the closing count of RunMenuSubScreen at zero; module 0 is read once per opening, so
    // this runs once too.
    d.closeCounter = 0;
    if (d.noBackdrop == 0) {
        BuildMenuBackdrop();
        return 0;
    }
    if (d.kind == 5) {
        RunMiscItemMenu(1);
        return 0;
    }
    return 1;
}

// Modes 1 and 2 lay the menu out again, other modes step it by a frame. A step returns the chosen
// screen number, -1 on cancel and 0 otherwise. On opening (mode 2) the cursor goes back to the
// first enabled row unless cursor memory is on.
int32_t UpdateMainMenu(int32_t mode) {
    MenuDriveState& d = g_MenuDrive;
    if (g_MenuWindowBlock == nullptr) return 0;
    if (mode == 1 || mode == 2) {
        const int32_t start = mode == 1 || g_OptionSettings.cursorMemory != 0 ? d.steps[0] % kMainMenuRows : 0;
        const int32_t row = NextEnabledRow(start, 1);
        d.steps[0] = uint8_t(std::max(row, 0));
        std::memset(g_MenuWindowBlock, 0, sizeof(MenuWindowBlock));
        int32_t enabled = 0;
        // Enabled rows start one frame apart: with three of them the delays are 9, 10 and 11 and
        // the counter is -12, long enough for the last to run down.
        for (int32_t r = 0; r < kMainMenuRows; ++r)
            if (RowEnabled(r)) g_MenuWindowBlock->windows[size_t(r)].openDelay = uint8_t(9 + enabled++);
        d.openingCounter = -(9 + enabled);
        return 0;
    }
    if (d.openingCounter < 0) {
        ++d.openingCounter;
        int32_t k = 0;
        for (int32_t r = 0; r < kMainMenuRows; ++r) {
            if (!RowEnabled(r)) continue;
            // The delay is read before SetupMenuWindow and stored after it, so it survives
            // whatever the setup does to the window. The index is capped at 16 because ten rows
            // start with delays up to 18.
            const uint8_t delay = uint8_t(std::max(g_MenuWindowBlock->windows[size_t(r)].openDelay - 1, 0));
            const int32_t slide = g_MenuModuleTables.slideSteps[std::min<size_t>(delay + 1u, 16)];
            if (MenuWindow* w = SetupMenuWindow(r, 194 + slide, 18 + 16 * k, 126, 0, MenuText(r))) {
                w->openDelay = delay;
                w->restricted = uint8_t(RowRestricted(r));
            }
            // Counts enabled rows only, so hidden rows leave no gap in the list.
            ++k;
        }
        return 0;
    }
    const int32_t row = d.steps[0];
    MenuWindow* w = RowEnabled(row) ? GetMenuWindow(row) : nullptr;
    // Circle is tested before the cancel buttons and wins when both arrive in one frame.
    // Restricted rows are accepted here as well.
    if (w != nullptr && Pressed(kPadCircle)) {
        Audio::PlaySystemSfx5();
        w->selected = 1;
        w->colour = 1;
        CloseMenuHelpWindow();
        return row + 1;
    }
    if (w != nullptr) w->selected = 0;
    if (Pressed(kPadTriangle | kPadCross)) {
        Audio::PlaySystemSfx6();
        CloseMenuHelpWindow();
        return -1;
    }
    // No row enabled: nothing shows and only a cancel acts.
    if (w == nullptr) return 0;
    int32_t next = row;
    if (Repeated(kPadUp))
        next = NextEnabledRow(row - 1, -1);
    else if (Repeated(kPadDown))
        next = NextEnabledRow(row + 1, 1);
    if (next >= 0 && next != row) {
        Audio::PlaySystemSfx4();
        d.steps[0] = uint8_t(next);
        w = GetMenuWindow(next);
    }
    w->selected = 1;
    // From zero on, the opening counter serves as the cursor's own counter. The y is snapped to 16
    // and raised by 6: a window at 50 gives 48, then 42.
    d.openingCounter = DrawMenuCursor(d.openingCounter, PackScreenXY(180, (w->y & ~15) - 6));
    if (w->restricted == 0) {
        CloseMenuHelpWindow();
    } else if ((g_Pads.held & (kPadUp | kPadDown)) == 0) {
        // The lowest set bit names the reason: row 1 with availability 0x48 has bits 3 and 6 set
        // and shows reason 3. While Up or Down is held the text is left alone.
        const uint32_t bits = d.availability & RestrictionMask(d.steps[0]);
        int32_t b = 9;
        if ((bits & 0xFF) != 0)
            b = std::countr_zero(bits & 0xFF);
        else if ((bits & 0x100) != 0)
            b = 8;
        ShowMenuHelpText(MenuText(kMenuReasonTextFirst + b));
        SetMenuHelpStyle(1);
    }
    return 0;
}

void RunMenuSubScreen(uint8_t state) {
    MenuDriveState& d = g_MenuDrive;
    const int32_t c = state & 63;
    const int32_t ready = LoadMenuModule(state);
    if (c == 0) {
        SetMenuHeaderMode(1);
        const int32_t r = UpdateMainMenu(0);
        if (r < 0) {
            SetMenuHeaderMode(0);
            d.state = kMenuClosing;
        } else if (r > 0) {
            d.state = uint8_t(r | kMenuFromMainMenu);
        }
        DrawMenuFrame();
        return;
    }
    if (c == kMenuClosing) {
        ++d.closeCounter;
        CloseOtherMenuWindows(-1);
        // The fifth frame ends the menu, after four that drew the windows leaving.
        if (d.closeCounter >= 5) {
            FinishScreen(state);
            return;
        }
        DrawMenuFrame();
        return;
    }
    if ((d.availability & kAvailabilityDirect) != 0) {
        if (ready == 0) {
            DrawMenuFrame();
            return;
        }
        const MenuScreen screen = DirectScreen(c);
        if (screen == nullptr) {
            // No screen: the flag word falls back to the main-menu path.
            d.availability = 0;
            DrawMenuFrame();
            return;
        }
        // The step byte belongs to the screen while it runs and returns to 0 when it reports it is
        // finished, ready for the next opening.
        if (screen(StepOf(c)) != 0) {
            SetStepOf(c, 0);
            FinishScreen(state);
            return;
        }
        DrawMenuFrame();
        return;
    }
    // Row screens also serve shortcuts, whose state lacks the main-menu flag.
    if (c >= 1 && c <= kMainMenuRows) {
        RunRowScreen(state, c);
        return;
    }
    DrawMenuFrame();
}

void UpdateInGameMenu() {
    MenuDriveState& d = g_MenuDrive;
    // Handled before any loading, so a closing menu never starts another read.
    if (d.state == kMenuCloseRequested) {
        g_MenuStatusBlock.status = 2;
        d.state = kMenuClosed;
        return;
    }
    if ((d.state & 63) == 63) return;
    if (LoadMenuModule(0) != 0) {
        if (d.kind == 5)
            RunMiscItemMenu(0);
        else
            RunMenuSubScreen(d.state);
        return;
    }
    // Module 0 is still loading. A screen opened directly waits without drawing, while the main
    // menu already slides in and takes input; a row chosen now is kept in state and starts once
    // the module is there.
    if (d.state != 0) {
        if (d.state <= 30) return;
    } else {
        const int32_t r = UpdateMainMenu(0);
        if (r < 0)
            d.state = kMenuClosing;
        else if (r > 0)
            d.state = uint8_t(r | kMenuFromMainMenu);
    }
    for (int32_t n = 0; n < kMainMenuRows; ++n)
        if (MenuWindow* w = GetMenuWindow(n)) DrawMenuWindow(*w);
    LinkMenuOrderingTable();
}

MenuScreen GetDirectMenuScreen(int32_t screen) { return DirectScreen(screen); }

void OpenGameOverAfterEvent() {
    // The player's defeat asks the disc for the game-over event, which opens the game-over
    // screen. An event that ends with the player still down leaves no way on (each frame
    // would defeat the player and ask again), so the screen opens here.
    const Actor* player = GetActor(0);
    if (g_InGameMode != kModeFreeMovement || player == nullptr || player->stats == nullptr || player->defeated == 0 ||
        player->stats->hp != 0)
        return;
    // Set before opening, since DirectScreen picks the game-over screen for number 7 by script
    // flag. The game mode changes only once the menu has really opened.
    SetScriptFlag(kFlagGameOver, 1);
    if (OpenInGameMenu(7, 2) == 0) return;  // another menu is open: the next defeat asks again
    g_InGameMode = kModeCommandMenu;
    g_InGameSubMode = 1;
}

void ResetMenuDriveState() {
    g_MenuDrive = MenuDriveState{};
    g_MenuStatusBlock = MenuStatusBlock{};
}

}  // namespace OV::Game
