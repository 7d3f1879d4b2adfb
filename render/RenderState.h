#pragma once
// The render library's process-wide state back to its start-up form, for tests:
// the fixed-point registers and table block, the packet registry, bound packet space
// and packet diagnostics, the software GPU's VRAM and display state, the movie player,
// the title movie and the movie host.

namespace OV::Render {

void ResetRenderState();

}  // namespace OV::Render
