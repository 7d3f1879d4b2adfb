// One input walked as an effect package into the primary context, then played: each
// of its first phases runs for a bounded number of frames with the test opcode
// numbering, starting timelines, emitting particles and moving nodes, beside a
// secondary request of three targets.
#include "content/ContentSeams.h"
#include "fuzz/FuzzTarget.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectScript.h"
#include "game/effects/EffectTimelines.h"
#include "game/session/GameServices.h"
#include "support/EffectPackageFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> g_Package;

int32_t PackageReader(int32_t, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    if (!g_Package.empty())
        std::memcpy(destination, g_Package.data(), std::min<size_t>(bytes, g_Package.size()));
    return 1;
}

}  // namespace

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    Game::ResetAllGameState();
    // The built-in package outlives a reset: clear it so one input never reads the last one's.
    std::memset(Game::g_BuiltinEffectPackage, 0, sizeof(Game::g_BuiltinEffectPackage));
    // A small heap: a package whose instances spawn children without end stops at a full heap
    // after a few hundred, not after the thousands the whole arena holds (each running up to
    // its call limit every frame, which is slow, not wrong).
    Game::InitGameHeap(Game::GetGameHeapArena(), 1u << 17);
    OV::Test::InstallTestEffectOpcodes();
    g_Package.assign(data, data + std::min<size_t>(size, 34816));
    // A refused texture block stops the game by design, as do particles drawn without one.
    // The game walks the package inside a zero-filled buffer (the built-in package's, or whole
    // sectors read from the disc), so the check walks the same padding: a block that only begins
    // in the last bytes of the input is read there too.
    std::vector<uint8_t> padded(std::max<size_t>(sizeof(Game::g_BuiltinEffectPackage),
                                                 (g_Package.size() + 2047) / 2048 * 2048));
    std::copy(g_Package.begin(), g_Package.end(), padded.begin());
    if (!OV::Test::PackageTextureBlocksPass(padded.data(), padded.size(), true)) return;
    OV::Content::g_ContentSeams.discSectorReader = &PackageReader;
    Game::ResetEffectManager();

    // The package as the built-in one, played by a secondary request.
    if (!g_Package.empty())
        std::memcpy(Game::g_BuiltinEffectPackage, g_Package.data(),
                    std::min<size_t>(g_Package.size(), sizeof(Game::g_BuiltinEffectPackage)));
    Game::ResetEffectManager();
    Game::EffectRequest request{};
    request.effectId = 1;
    request.targetCount = 3;
    request.source.kind = Game::kEffectPositionActor;
    for (auto& target : request.targets) target.kind = Game::kEffectPositionPoint;
    Game::SpawnSecondaryEffect(request, 0);

    // The package as effect 40's, read through the file-load slots.
    Game::g_EffectResources.packageFiles[40] = 7u | (static_cast<uint32_t>(g_Package.size()) << 16);
    request.effectId = 40;
    Game::BeginEffectRequest(request, 0, 0);
    for (int32_t frame = 0; frame < 16 && Game::GetEffectManagerState() != Game::kEffectIdle; ++frame) {
        Game::ServiceFileLoadSlots();
        if (Game::CanLaunchEffectPhase()) Game::LaunchEffectPhase(frame % 3);
        Game::StepEffectManager();
    }
    Game::FreeEffectInstances();
    Game::ResetAllGameState();
}
