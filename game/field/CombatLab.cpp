#include "game/field/CombatLab.h"

namespace OV::Game {
namespace {

// Written and read on the game fiber only.
bool g_FieldFrameActive = false;

}  // namespace

void ApplyCombatLabPlacements(uint8_t*, size_t) {}

void ClearFieldFrameActive() { g_FieldFrameActive = false; }

void CombatLabFieldFrame() { g_FieldFrameActive = true; }

bool FieldFrameActive() { return g_FieldFrameActive; }

int32_t CombatLabKeepsRoomScripts() { return 1; }

int32_t LoadEmptyRoomScripts() { return 0; }

}  // namespace OV::Game
