#include "game/screens/ScreensModuleData.h"

#include "game/base/BootImage.h"
#include "game/screens/Ending.h"
#include "game/ui/MessageWindows.h"

namespace OV::Game {

Content::ModuleDataSection ScreensModuleData() {
    // The ending program from its first byte: its embedded images and its sequence.
    static const Content::ModuleDataRecord records[] = {
        Content::CopyRecord(kEndingModulePath, 0, g_EndingModule),
    };
    // The balloon shape descriptions: 16 data pointers into the battle data.
    static const Content::PointerTableRecord tables[] = {
        Content::PointerTableAt(kBattleModulePath, 0x82D88, g_BalloonShapeTable),
    };
    return {"game/screens", records, {}, tables};
}

}  // namespace OV::Game
