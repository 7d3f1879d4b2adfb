// One input read as the targeting display's disc tables (the ring, point, index and
// command tables of its meshes, then the part name table's offsets and text): every
// mesh of every class is built at every opening frame, and every name is looked up.
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/base/GameHeapMemory.h"
#include "game/combat/CombatReset.h"
#include "game/combat/TargetPages.h"
#include "game/combat/TargetSphere.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Game = OV::Game;

OV_FUZZ_TARGET(data, size) {
    Game::ResetCombatState();
    static bool heap = false;
    if (!heap) {
        Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
        heap = true;
    }
    const auto take = [&](void* out, size_t bytes) {
        const size_t n = std::min(bytes, size);
        std::memset(out, 0, bytes);
        std::memcpy(out, data, n);
        data += n;
        size -= n;
    };
    take(Game::g_SphereRings.data(), sizeof Game::g_SphereRings);
    take(Game::g_SpherePoints.data(), sizeof Game::g_SpherePoints);
    take(Game::g_SphereMeshIndex.data(), sizeof Game::g_SphereMeshIndex);
    take(Game::g_SphereCommands.data(), sizeof Game::g_SphereCommands);
    static std::array<uint16_t, 64> offsets;
    take(offsets.data(), sizeof offsets);
    static std::array<uint8_t, 512> text;
    take(text.data(), sizeof text);
    Game::g_TargetNameTable = {text.data(), static_cast<uint32_t>(text.size()), offsets.data(),
                               static_cast<uint32_t>(offsets.size())};

    Game::BuildTargetSphereDisplay();
    for (int32_t meshClass = 0; meshClass <= 4; ++meshClass)
        for (int16_t open = 15; open >= 0; --open) {
            Game::g_TargetSphere->openCount = open;
            (void)Game::BuildSphereWireframe(meshClass);
        }
    size_t sum = 0;
    for (uint32_t i = 0; i < 80; ++i) sum += Game::TableText(Game::g_TargetNameTable, i)[0];
    (void)sum;
    Game::FreeTargetSphereDisplay();
}
