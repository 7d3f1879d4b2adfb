/*
 * Holds two plain globals and sets both back to 0.
 */
#include "game/field/FieldObservationStandIn.h"

namespace OV::Game {

uint8_t g_GameOverFlag = 0;
int32_t g_CurrentScene = 0;

void ResetFieldObservationStandInState() {
    g_GameOverFlag = 0;
    g_CurrentScene = 0;
}

}  // namespace OV::Game
