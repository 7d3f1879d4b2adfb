// An area map file of the map screen: checked and resolved, its shown flags refreshed,
// scaled, centred and glided, its rooms stepped through by their links and drawn.
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/menu/MapScreen.h"
#include "game/menu/MenuReset.h"

#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    std::vector<uint8_t> map(data, data + size);
    ResetMenuState();
    InitGameHeap(GetGameHeapArena(), 1 << 20);
    if (LoadMapScene(map.data(), uint32_t(map.size()))) {
        RefreshMapRoomFlags();
        ShowAllMapRooms();
        ScaleMapVertices(4);
        g_MapScreen.selected = FindPlayerMapRoom();
        CentreMapOnRoom(g_MapScreen.selected);
        for (int32_t i = 0; i < 4; ++i) StepMapRoomSelection(i < 2 ? 1 : -1);
        ComputeMapRoomCentre(g_MapScreen.selected);
        GlideMapToCentre();
        DrawMapScreen();
    }
    g_MapScreen.map = nullptr;
    ResetMenuState();
}
