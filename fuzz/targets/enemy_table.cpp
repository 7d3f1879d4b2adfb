// The records screen's enemy table file: the known creatures and their ring linked,
// every record's description looked up and its list row drawn.
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/menu/EnemyViewer.h"
#include "game/menu/MenuReset.h"
#include "game/menu/RecordsScreen.h"
#include "game/screens/RecordsPages.h"
#include "game/screens/ScoreRecords.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <cstring>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    ResetMenuState();
    InitGameHeap(GetGameHeapArena(), 1 << 20);
    // The first 104 bytes are the defeated-enemies bitmap, the rest the table file.
    const size_t bitmap = std::min<size_t>(size, sizeof g_ScoreRecord.defeatedEnemies);
    std::memcpy(g_ScoreRecord.defeatedEnemies.data(), data, bitmap);
    std::vector<uint8_t> table(kEnemyTableBytes, 0);
    std::memcpy(table.data(), data + bitmap, std::min<size_t>(size - bitmap, table.size()));
    g_EnemyViewer.table = table.data();
    PrepareEnemyList();
    if (AllocateMenuWindowBlock()) {
        for (int32_t i = 0; i < kEnemyViewerRecords; ++i) {
            g_EnemyViewer.current = i;
            ShowEnemyDescription();
        }
        g_RecordsCursor[2] = 70;
        DrawEnemyList(8);
        DrawEnemyViewer(8, 0);
    }
    g_EnemyViewer.table = nullptr;
    ResetMenuState();
}
