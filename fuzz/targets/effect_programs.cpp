// The plug-in effect programs over an effect package's definitions, curves and
// frame programs: each family is created from the first definitions, stepped and
// destroyed, drawing into one frame; the radial warp then walks that frame.
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/programs/ProgramCommon.h"
#include "game/effects/programs/ScreenRadialWarp.h"
#include "game/session/GameServices.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"
#include "support/EffectPackageFixture.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace OV;
using namespace OV::Game;

// Every entry takes the same three messages, so a program added here is run by the loop below with
// no other change.
constexpr EffectProgram kFamilies[] = {
    RotatingQuadEmitterProgram, RotatingQuadEmitterProgram2, MultiQuadRingProgram, TransposedMultiQuadRingProgram,
    ArcParticleProgram, WideArcParticleProgram,
    StackedRingProgram, RepeatedStackedRingProgram, WaveGridProgram, ArcBoltEmitterProgram,
    LineArcBoltEmitterProgram, ClosedRingProgram, FourWrapClosedRingProgram, LayeredShellProgram,
    WideLayeredShellProgram, RotatingTriangleProgram,
};

// Tables of a plug-in block taken from the input's tail, so that they vary too.
struct FuzzPluginBlock {
    uint8_t intensities[32] = {};
    uint32_t counter = 0;
    uint8_t profiles[32] = {};
    Render::ShortVector shell[80] = {};
    Render::ShortVector solid[10] = {};
    uint8_t triangles[96] = {};
};

}  // namespace

OV_FUZZ_TARGET(data, size) {
    ResetAllGameState();
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    std::vector<uint8_t> package(data, data + size);
    // A refused texture block stops the game by design.
    if (!OV::Test::PackageTextureBlocksPass(package.data(), package.size())) return;
    FuzzPluginBlock tables;
    auto* bytes = reinterpret_cast<uint8_t*>(&tables);
    // Samples the whole input with a stride of 31, wrapping at its end: 100 bytes give offsets 0,
    // 31, 62, 93, 24 and so on. An empty input leaves the tables zero.
    for (size_t i = 0; i < sizeof tables && size != 0; ++i) bytes[i] = data[(i * 31) % size];
    // The fill above also covers the counter, so it is put back to zero for each run.
    tables.counter = 0;
    // The block points into the local tables, which must therefore outlive every program call
    // below.
    const EffectPluginData block{tables.intensities, &tables.counter, tables.profiles, tables.shell, tables.solid,
                                 tables.triangles};
    SetEffectPluginData(0, &block);

    static std::array<Render::PacketTag, kOrderingTableEntries> table;
    static std::vector<uint8_t> buffer(kFramePacketBufferBytes);
    Render::ResetPacketRegistry();
    Render::ClearOrderingTableReversed(table.data(), table.size());
    g_ViewContext.overlayEntry = table.data() + kOverlayEntry;
    // The packet space holds the address of this cursor, and the loop never rewinds it, so all
    // families share one buffer.
    uint8_t* cursor = buffer.data();
    Render::PacketSpace space{&cursor, buffer.data() + buffer.size(), nullptr, false};
    Render::BindPacketSpace(&space);
    Render::InitGeometry();
    Render::SetScreenOffset(160, 112);
    Render::SetProjectionDistance(256);
    g_ViewContext.viewMatrix = {};
    // 4096 is 1.0 in the geometry unit's fixed point, which makes the rotation an identity; the
    // translation then sets the origin 1000 units deep, beyond the near depth of 64.
    g_ViewContext.viewMatrix.m[0] = g_ViewContext.viewMatrix.m[4] = g_ViewContext.viewMatrix.m[8] = 4096;
    g_ViewContext.viewMatrix.t[2] = 1000;
    g_ViewNearDepth = 64;

    SelectEffectContext(1);
    FillEffectBlockTable(package.data(), uint32_t(package.size()));
    // With 2 definitions the loop tries 0, 1 and 2, the last being past the table; with 10 it
    // tries 0 to 3, all inside it.
    const uint32_t definitions = std::min<uint32_t>(CurrentEffectBlockTable()->definitionCount, 3);
    for (EffectProgram program : kFamilies) {
        for (uint32_t d = 0; d <= definitions; ++d) {  // one past the table: refused
            EffectObject object{};
            program(&object, kEffectMessageCreate, EffectProgramArgument::Make(0, d));
            // Steps and destroy are sent whether or not the create was refused, so a program must
            // cope with both.
            for (int step = 0; step < 4; ++step) program(&object, kEffectMessageStep, 0);
            program(&object, kEffectMessageDestroy, 0);
            // A state block still attached after destroy is freed here, so it takes no heap from
            // later programs.
            if (object.state != nullptr) GameHeapFreeTop(object.state);
        }
    }
    // Both values wrap to 16 bits: a size of 5000 gives 5000 and, from 35000, -30536.
    const ScreenWarpParameters warp{uint16_t(size), int16_t(size * 7)};
    ApplyScreenRadialWarp(&warp);
    // The bound space and its cursor are locals, so the binding must end before they do.
    Render::BindPacketSpace(nullptr);
}
