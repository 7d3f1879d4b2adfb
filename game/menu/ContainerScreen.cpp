/*
 * Runs the container screen as a state machine whose place is kept in the caller's step byte. The
 * forward path is the question (0, 1), the file choice (2, 3), the exchange (7), the reload of the
 * save windows' resources (8, 9) and the write (10, 11), with 12 asking whether to keep the
 * changes. Step 13 puts the old items back, and 14 to 16 close the screen and release the work
 * buffer. The live inventory, the work buffer's copy and the copy in g_ContainerScreen are kept
 * apart, because steps 10 and 13 choose between them.
 */
#include "game/menu/ContainerScreen.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/ViewContext.h"
#include "game/combat/Inventory.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuServices.h"
#include "game/menu/StorageBlocks.h"
// The storage container is a save file: its screen runs the save screens' card steps and windows.
#include "game/save/NativeSaves.h"  // calls GetSelectedContainer, ReleaseSelectedContainer
#include "game/save/SaveController.h"  // calls HasNativeSaveCommitted, PollContainerRequest, PollNativeSave
#include "game/save/SaveScreenResources.h"  // calls FreeSaveScreenResourcesInGame, LoadSaveScreenResourcesInGame
#include "game/save/SaveScreenWindows.h"  // calls ResetMenuSaveScreenState, UpdateMenuSaveWindows
#include "game/save/SaveScreens.h"  // calls BuildContainerItemTable, RunContainerConfirmPrompt
#include "game/screens/BattleHud.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"

#include <bit>
#include <cstring>

namespace OV::Game {

ContainerScreenTexts g_ContainerScreenTexts{};
ContainerScreenState g_ContainerScreen{};

namespace {

using Save::BuildContainerItemTable;
using Save::FreeSaveScreenResourcesInGame;
using Save::LoadSaveScreenResourcesInGame;
using Save::PollNativeSave;
using Save::RunContainerConfirmPrompt;
using Save::UpdateMenuSaveWindows;

// The exchange screen's order lists are the write-back's reference list: per category,
// in capacity order, the 1-based record that goes to each position.
static_assert(sizeof(StorageOrderLists) == sizeof(Save::ContainerReferenceList));

constexpr uint8_t kExchangeScreen = 14;
constexpr int32_t kHudAway = 0x200000;

void AskToKeep() {
    ConfigureHelpWindow(1);
    RunContainerConfirmPrompt(1);
    ShowMenuHelpText(g_ContainerScreenTexts.keepQuestion);
}

// The exchanged bag becomes the carried items.
void TakeExchangedBag(const StorageBuffer& b) {
    g_Inventory = b.bag;
    g_InventoryOrder = b.bagOrder;
}

}  // namespace

int32_t RunContainerScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    ContainerScreenState& c = g_ContainerScreen;
    switch (step) {
    case 0: {
        Audio::PlaySystemSfx10();
        c.savedEmptyBit = (g_OptionSettings.optionFlags & kOptionContainerEmpty) != 0 ? 1 : 0;
        c.buffer = static_cast<StorageBuffer*>(GameHeapAllocTop(sizeof(StorageBuffer)));
        if (c.buffer == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "menu",
                            "no room in the game heap for the container work buffer ({} bytes); container closed",
                            sizeof(StorageBuffer));
            Audio::PlaySystemSfx7();
            // Going to 16 rather than back to 0 lets the normal close run and report 1 to the
            // caller; the null test there skips the missing buffer.
            step = 16;
            return 0;
        }
        std::memset(static_cast<void*>(c.buffer), 0, sizeof(StorageBuffer));
        g_StorageView.buffer = c.buffer;
        LoadComparisonActor(16);  // the player's reference stats, no comparison
        ConfigureHelpWindow(1);
        Save::SetContainerPromptTexts(g_ContainerScreenTexts.firstAnswer, g_ContainerScreenTexts.secondAnswer);
        RunContainerConfirmPrompt(5);
        ShowMenuHelpText(g_ContainerScreenTexts.question);
        step = 1;
        return 0;
    }
    case 1: {
        const int32_t r = RunContainerConfirmPrompt(0);
        if (r == 0) return 0;
        if (r < 0) {
            // Only the work buffer and the prompt's windows are in use so far, so a refusal skips
            // steps 14 and 15.
            step = 16;
            return 0;
        }
        LoadSaveScreenResourcesInGame(1);
        SetMenuBackdropDim(true);
        SetMenuHeaderMode(2);
        if (MenuWindow* w = SetupMenuWindow(0, kMenuScreenRight, 18, 126, 8, g_ContainerScreenTexts.title)) {
            w->state = kWindowSlideX;
            w->targetX = 180;
            w->selected = 1;
        }
        step = 2;
        return 0;
    }
    case 2: {
        if (!AreMenuWindowsIdle()) return 0;
        const int32_t loaded = LoadSaveScreenResourcesInGame(0);
        if (loaded == 0) return 0;
        if (loaded < 0) {
            // No room for the save screens: as a cancelled selection.
            step = 14;
            return 0;
        }
        SetRoomSceneVisible(0);
        SetHudHidden(1);
        g_HudState.slideOffset = kHudAway;
        SetMenuBackdropFade(2046, 128);
        Save::ResetMenuSaveScreenState();
        Save::PollContainerRequest(1);
        step = 3;
        return 0;
    }
    case 3: {
        const int32_t r = Save::PollContainerRequest(0);
        UpdateMenuSaveWindows(g_DrawBufferIndex);
        // A negative result goes to 14, not 13: c.carried is first filled in step 7, and restoring
        // from it earlier would replace the player's items with a stale or empty copy.
        if (r < 0) step = 14;
        else if (r > 0) step = 7;
        return 0;
    }
    case 7: {
        // A positive container request has staged the file's container.
        StorageBuffer& b = *c.buffer;
        b.bag = g_Inventory;
        b.bagOrder = g_InventoryOrder;
        c.carried = g_Inventory;
        c.carriedOrder = g_InventoryOrder;
        b.container = Save::GetSelectedContainer();
        // The save windows' resources are given up during the exchange and loaded again in steps 8
        // and 9, because step 11 updates those windows while the file is written.
        FreeSaveScreenResourcesInGame();
        g_MenuDrive.savedState = g_MenuDrive.state;
        // Changing the state hands the coming frames to the exchange screen. With step set to 8,
        // this function goes on there when it is next called.
        g_MenuDrive.state = kExchangeScreen;
        step = 8;
        return 0;
    }
    case 8:
        if (!AreMenuWindowsIdle()) return 0;
        LoadSaveScreenResourcesInGame(1);
        step = 9;
        return 0;
    case 9: {
        const int32_t loaded = LoadSaveScreenResourcesInGame(0);
        if (loaded == 0) return 0;
        // The exchange screen's answer: 0 nothing changed, 1 ask, else write at once.
        const uint16_t result = g_MenuStatusBlock.followUp;
        if (loaded < 0 || result == 0) {
            step = 13;
            // Runs step 13 within the same frame. Since 13 falls through into 14, this one call
            // ends with step at 15.
            return RunContainerScreen(stepByte);
        }
        if (result == 1) {
            AskToKeep();
            step = 12;
            return 0;
        }
        step = 10;
        return 0;
    }
    case 10: {
        StorageBuffer& b = *c.buffer;
        // The exchanged bag goes live before the save starts and stays live if the write fails;
        // step 13 still has the entry copies to undo it.
        TakeExchangedBag(b);
        BuildContainerItemTable(b.containerBlock.items,
                                std::bit_cast<Save::ContainerReferenceList>(b.containerBlock.order));
        PollNativeSave(2);
        step = 11;
        return 0;
    }
    case 11: {
        const int32_t r = PollNativeSave(0);
        UpdateMenuSaveWindows(g_DrawBufferIndex);
        if (r == 0) return 0;
        // A save that ends with an error after it has committed counts as written. Putting the old
        // items back then would leave the game at odds with the file.
        if (r > 0 || Save::HasNativeSaveCommitted()) {
            step = 14;
            return 0;
        }
        // Not written: the changes are not lost silently.
        AskToKeep();
        step = 12;
        return 0;
    }
    case 12: {
        const int32_t r = RunContainerConfirmPrompt(0);
        if (r == 0) return 0;
        // Answer 1 leads to the write, also as another try after a failed one; any other answer
        // discards the exchange.
        step = r == 1 ? 10 : 13;
        return 0;
    }
    case 13:
        if (c.savedEmptyBit != 0)
            g_OptionSettings.optionFlags |= kOptionContainerEmpty;
        else
            g_OptionSettings.optionFlags = uint8_t(g_OptionSettings.optionFlags & ~kOptionContainerEmpty);
        g_Inventory = c.carried;
        g_InventoryOrder = c.carriedOrder;
        step = 14;
        [[fallthrough]];
    case 14:
        // These calls set fixed values instead of toggling, because step 2 can also come here
        // before it has hidden the room and the HUD.
        SetRoomSceneVisible(1);
        SetHudHidden(0);
        g_HudState.slideOffset = 0;
        CloseOtherMenuWindows(40);
        SetMenuBackdropFade(-4, 128);
        step = 15;
        return 0;
    case 15:
        SetMenuHeaderMode(0);
        CloseMenuHelpWindow();
        SetMenuBackdropDim(false);
        // The three calls above repeat each frame until the windows are idle, and the resources
        // are freed only after that.
        if (!AreMenuWindowsIdle()) return 0;
        FreeSaveScreenResourcesInGame();
        step = 16;
        return 0;
    case 16:
        if (CloseMessageWindow(kHelpWindow) != 0 || g_MenuDraw.backdropLevel != 0) return 0;
        if (c.buffer != nullptr) {
            // The storage view is cleared if it still points at this buffer, so that it is not
            // left aimed at a freed block.
            if (g_StorageView.buffer == c.buffer) g_StorageView.buffer = nullptr;
            GameHeapFreeTop(c.buffer);
            c.buffer = nullptr;
        }
        Save::ReleaseSelectedContainer();
        step = 0;
        return 1;
    default:
        Core::LogFormat(Core::LogLevel::Error, "save", "Invalid container menu state: {}", unsigned(step));
        return 0;
    }
}

// The texts are cleared too, so they have to be filled again before the screen is next opened.
void ResetContainerScreenState() {
    g_ContainerScreen = {};
    g_ContainerScreenTexts = {};
}

}  // namespace OV::Game
