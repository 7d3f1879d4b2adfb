#include "game/screens/ScreensModuleData.h"

#include "game/screens/Ending.h"

namespace OV::Game {

Content::ModuleDataSection ScreensModuleData() {
    // The ending program from its first byte: its embedded images and its sequence.
    static const Content::ModuleDataRecord records[] = {
        Content::CopyRecord(kEndingModulePath, 0, g_EndingModule),
    };
    return {"game/screens", records, {}, {}};
}

}  // namespace OV::Game
