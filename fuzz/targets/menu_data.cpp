// Menu data from the game's module data and texts: a GameText measured, copied into a
// menu window, listed as a row and stamped into VRAM; the same bytes as ASCII label
// text and as the backdrop's run-length table.
// Input: the first byte splits the rest into the text and the backdrop table.
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuReset.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageText.h"
#include "game/ui/MessageWindows.h"
#include "render/RenderState.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    if (size < 1) return;
    const size_t split = std::min<size_t>(data[0], size - 1);
    const std::vector<uint8_t> text(data + 1, data + 1 + split);
    std::vector<uint32_t> table((size - 1 - split) / 4);
    if (!table.empty()) std::memcpy(table.data(), data + 1 + split, table.size() * 4);

    ResetMenuState();
    ResetMessageWindowsState();
    InitGameHeap(GetGameHeapArena(), 1 << 20);
    MeasureGameTextWidth(text);
    const std::string label(text.begin(), text.end());
    MeasureLabelWidth(label.c_str());
    if (AllocateMenuWindowBlock()) {
        SetupMenuWindow(0, 100, 50, 126, 0, text);
        const MenuListEntry entry{text, text};
        const uint32_t value = text.size() >= 4 ? uint32_t(text[0]) | uint32_t(text[1]) << 8 |
                                                      uint32_t(text[2]) << 16 | uint32_t(text[3]) << 24
                                                : 0;
        OpenMenuList(1, 5, std::span(&entry, 1), std::span(&value, 1));
        UpdateMenuListRows();
        CloseMenuList();
        DrawMenuWindows();
    }
    MessageWindow* w = ConfigureMessageWindow(0, 0, 20, 20, 10, 3, 0, 0);
    if (w != nullptr) {
        SetMessageWindowText(0, text);
        StampMessageWindowText(0, 65536);
    }
    g_MenuModuleTables.backdropTable = table;
    BuildMenuBackdrop();
    ResetMenuState();
}
