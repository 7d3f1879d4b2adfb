// The game-wide reset brings every subsystem's records back, whatever a test wrote.
#include "game/session/GameServices.h"

#include "game/base/FileLoad.h"
#include "game/base/RoomData.h"
#include "game/combat/CombatCamera.h"
#include "game/combat/TargetPages.h"
#include "game/effects/EffectManager.h"
#include "game/menu/AbilityScreens.h"
#include "game/menu/EquipmentDetail.h"
#include "game/menu/MapScreen.h"
#include "game/menu/RecordsScreen.h"
#include "game/menu/WeaponArtsScreen.h"
#include "game/trace/CombatLabSession.h"
#include "support/ResetCheck.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

using OV::Test::Record;

// Coverage is by hand: this test checks a record only if it has a row in the list, so state added
// to a subsystem needs a row here as well as a reset in ResetAllGameState.
TEST(GameResetTest, EverySubsystemsRecordsComeBackFromAnyBytes) {
    const OV::Test::ResetRecord records[] = {
        // field
        Record("file-load slots", g_FileLoadSlots),
        Record("room set-up count", g_RoomSectionsSetUps),
        // combat
        Record("map completion", g_MapCompletion),
        Record("target slide", g_TargetSlideTable),
        // effects
        Record("effect resources", g_EffectResources),
        // menu
        Record("ability tables", g_AbilityTables),
        Record("ability texts", g_AbilityTexts),
        Record("equipment detail fields", g_EquipmentDetailFields),
        Record("map screen texts", g_MapScreenTexts),
        Record("records screen texts", g_RecordsScreenTexts),
        Record("weapon arts texts", g_WeaponArtsTexts),
        // trace
        Record("encounter items A", g_EncounterItemListA),
        Record("encounter items B", g_EncounterItemListB),
    };
    // The reset is handed over as a function and not called here, so the helper decides when it
    // runs in relation to its own handling of the records.
    EXPECT_TRUE(OV::Test::ResetRestores(records, &ResetAllGameState));
}

// The target text tables have padding: their fields are checked.
TEST(GameResetTest, TheTargetTextTablesComeBackEmpty) {
    // Both arrays are static, so the two global tables never point at dead storage, even if the
    // test ends with them still filled in.
    static const uint8_t text[] = {1, 2};
    static const uint16_t offsets[] = {0};
    // Every field gets a value other than its empty one, so each check below can pass only if the
    // reset wrote that field. Padding bytes carry no defined value, which is why the fields are
    // compared one by one.
    for (TextTable* table : {&g_TargetNameTable, &g_TargetHelpTable}) *table = {text, 2, offsets, 1};
    ResetAllGameState();
    for (const TextTable* table : {&g_TargetNameTable, &g_TargetHelpTable}) {
        EXPECT_EQ(table->data, nullptr);
        EXPECT_EQ(table->length, 0u);
        EXPECT_EQ(table->offsets, nullptr);
        EXPECT_EQ(table->count, 0u);
    }
}

}  // namespace
}  // namespace OV::Game
