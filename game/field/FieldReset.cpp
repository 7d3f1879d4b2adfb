/*
 * Calls the resets of the file loader, disc requests, sector reader, game heap and field-frame
 * mark together.
 */
#include "game/field/FieldReset.h"

#include "game/field/CombatLab.h"
#include "game/field/FileLoad.h"
#include "game/field/FileLoadCdRequests.h"
#include "game/field/GameHeap.h"

namespace OV::Game {

void ResetFieldState() {
    ResetFileLoadSlots();
    ResetFileLoadSeams();
    ResetCdRequests();
    ResetDiscSectorReader();
    ResetGameHeap();
    ClearFieldFrameActive();
}

}  // namespace OV::Game
