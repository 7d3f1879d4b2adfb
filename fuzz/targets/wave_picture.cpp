// The scanline wave's picture file: the input is read as the picture, checked,
// uploaded and drawn in every mode for a few frames, then the wave is stopped.
#include "audio/driver/CdRequests.h"
#include "fuzz/FuzzTarget.h"
#include "game/boot/GameServices.h"
#include "game/effects/ScanlineWave.h"
#include "game/field/FileLoad.h"
#include "game/field/GameHeap.h"
#include "game/field/InGameLoop.h"
#include "game/field/ModelTextures.h"
#include "game/field/ViewContext.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace OV;
using namespace OV::Game;

const uint8_t* g_Input = nullptr;
size_t g_InputSize = 0;
std::array<Render::PacketTag, kOrderingTableEntries> g_FuzzTable;
std::vector<uint8_t> g_FuzzBuffer(1 << 20);

int32_t ReadInput(int32_t, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    std::memcpy(destination, g_Input, std::min<size_t>(bytes, g_InputSize));
    return 1;
}

}  // namespace

OV_FUZZ_TARGET(data, size) {
    ResetAllGameState();
    InitGameHeap(GameHeapArena(), kGameHeapArenaBytes);
    ResetVramSlots();
    g_Input = data;
    g_InputSize = size;
    const Audio::DiscSectorReader previous = Audio::SetDiscSectorReader(&ReadInput);
    auto& table = g_FuzzTable;
    auto& buffer = g_FuzzBuffer;
    Render::ResetPacketRegistry();
    Render::ClearOrderingTableReversed(table.data(), table.size());
    uint8_t* cursor = buffer.data();
    Render::PacketSpace space{&cursor, buffer.data() + buffer.size(), nullptr, false};
    Render::BindPacketSpace(&space);
    g_CurrentOrderingTable = &table;
    g_ViewContext.frontEntry = table.data() + kFrontEntry;

    StartScanlineWave(25, 25);  // the largest picture: 95 sectors
    for (int frame = 0; frame < 8; ++frame) {
        ServiceFileLoadSlots();
        UpdateScanlineWave();
        if (g_ScanlineWave != nullptr && frame == 4) {
            for (int32_t layer = 0; layer < kWaveLayerCount; ++layer) {
                ScanlineWaveLayer& l = g_ScanlineWave->layers[layer];
                l.flags = uint16_t((l.flags & ~kWaveModeMask) | (layer + (size & 1)) << 3);
                l.scale = uint16_t(size * 97);
                l.offsetX = int16_t(size);
                SetScanlineWaveLayer(layer);
            }
        }
        cursor = buffer.data();
        Render::ResetPacketRegistry();
        Render::ClearOrderingTableReversed(table.data(), table.size());
    }
    StopScanlineWave();
    Render::BindPacketSpace(nullptr);
    g_CurrentOrderingTable = nullptr;
    Audio::SetDiscSectorReader(previous);

}
