#include "core/CombatLab.h"

namespace OV::Core {
namespace {

// Written and read on the game fiber only.
bool gFieldFrameActive = false;

}  // namespace

void ApplyCombatLabPlacements(uint8_t*, size_t) {}

void ClearFieldFrameActive() { gFieldFrameActive = false; }

void CombatLabFieldFrame() { gFieldFrameActive = true; }

bool FieldFrameActive() { return gFieldFrameActive; }

int32_t CombatLabKeepsRoomScripts() { return 1; }

int32_t LoadEmptyRoomScripts() { return 0; }

}  // namespace OV::Core
