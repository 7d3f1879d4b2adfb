/*
 * Advances the menu's fade counters in g_MenuDraw by one step and emits the packets that go with
 * them. The counters move by 2 a call, so the speed of a fade follows how often this runs. The
 * ordering table is linked last, after every routine here that may add packets to it.
 */
#include "game/menu/MenuFrame.h"

#include "game/menu/EquipmentPanels.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>

namespace OV::Game {

void DrawMenuFrame() {
    if (IsMenuListOpen()) UpdateMenuListRows();
    MenuDrawState& d = g_MenuDraw;
    if (d.backdropOn) {
        d.backdropLevel = std::min(d.backdropLevel + 2, 16);
        DrawMenuBackdropDim(d.backdropLevel);
    } else if (d.backdropLevel > 0) {
        const int32_t previous = d.backdropLevel;
        d.backdropLevel = std::max(d.backdropLevel - 2, 0);
        // Fading out from 6 draws 4 and then 2, and the step from 2 to 0 draws nothing.
        if (previous > 2) DrawMenuBackdropDim(d.backdropLevel);  // the last drawn level is 2
    }
    if (g_MenuDrive.kind == 0) {
        // The header tab: the shown mode slides away before the wanted one slides in.
        if (d.headerWanted == d.headerShown) {
            d.headerOffset = std::min(d.headerOffset + 2, 12);
        } else {
            d.headerOffset = std::max(d.headerOffset - 2, 0);
            // From offset 12 the old tab needs six calls to reach 0, and the mode is swapped in
            // the sixth.
            if (d.headerOffset == 0) d.headerShown = d.headerWanted;
        }
        if (d.headerShown != 0) {
            static constexpr int32_t kTabU[6] = {0, 64, 100, 132, 188, 0}, kTabV[6] = {64, 64, 64, 64, 64, 74},
                                     kTabW[6] = {62, 36, 30, 56, 30, 32};
            // Modes count from 1 and mode 0 shows no tab, so the tables serve modes 1 to 6.
            const size_t m = size_t(d.headerShown - 1);
            if (PacketTag* p = EmitPacket(MenuEntry(kMenuLayerFront), 5)) {
                p[1] = 0xE100002Cu;
                p[2] = 0x66808080u;
                // The right edge stays at x 312: a width of 62 starts at 250. Offsets 0 to 12 put
                // y between -4 and 8.
                p[3] = PackScreenXY(312 - kTabW[m], d.headerOffset - 4);
                p[4] = uint32_t(kPaletteHeader) << 16 | uint32_t(kTabV[m]) << 8 | uint32_t(kTabU[m]);
                p[5] = PackScreenXY(kTabW[m], 10);
            }
        }
    }
    if (g_MenuWindowBlock != nullptr) DrawMenuWindows();
    DrawMenuHeader();
    DrawEquipmentPanels();
    LinkMenuOrderingTable();
}

}  // namespace OV::Game
