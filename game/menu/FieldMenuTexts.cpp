/*
 * Holds both records; a reset empties them first and then refills the step costs, which would
 * otherwise stay zero.
 */
#include "game/menu/FieldMenuTexts.h"

namespace OV::Game {

FieldMenuTexts g_FieldMenuTexts{};
FieldMenuTables g_FieldMenuTables{};

void InitTravelStepCosts() {
    g_FieldMenuTables.travelStepCosts.fill(4);
    g_FieldMenuTables.travelStepCosts[47] = 0;
}

void ResetFieldMenuTextsState() {
    g_FieldMenuTexts = {};
    g_FieldMenuTables = {};
    InitTravelStepCosts();
}

}  // namespace OV::Game
