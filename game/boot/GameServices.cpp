#include "game/boot/GameServices.h"

#include "core/host/ConsoleTiming.h"
#include "core/host/NeighbourServices.h"
#include "game/boot/ModuleDataTables.h"
#include "game/field/FileLoad.h"
#include "game/field/GameHeap.h"

namespace OV::Game {

namespace {

FileLoadSlot* SlotAt(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < kFileLoadSlotCount ? &g_FileLoadSlots[index] : nullptr;
}

}  // namespace

void InstallGameCoreServices(Core::HostServices& services) {
    services.initModuleData = [] { return static_cast<uint32_t>(InitModuleData()); };

    Core::NeighbourServices& neighbours = Core::GetNeighbourServices();
    neighbours.serviceFileLoadSlots = &ServiceFileLoadSlots;
    neighbours.claimFileLoadSlot = [](uint32_t sector, uint32_t bytes) -> int32_t {
        return static_cast<int32_t>(ClaimFileLoadSlot({sector, bytes}) - g_FileLoadSlots);
    };
    neighbours.queueFileLoadFirst = [](int32_t slot, uint8_t* destination) {
        if (FileLoadSlot* s = SlotAt(slot)) QueueFileLoadFirst(s, destination);
    };
    neighbours.fileLoadSlotState = [](int32_t slot) -> int32_t {
        const FileLoadSlot* s = SlotAt(slot);
        return s != nullptr ? s->state : int32_t{kFileLoadFree};
    };
    neighbours.releaseFileLoadSlot = [](int32_t slot) {
        if (FileLoadSlot* s = SlotAt(slot)) ReleaseFileLoadSlot(s);
    };
    neighbours.initGameHeap = [](uint8_t* arena, size_t bytes) { InitGameHeap(arena, bytes); };
    neighbours.resetFileLoadSlots = &ResetFileLoadSlots;

    SetFileLoadFrameWait(&Core::WaitFrame);
}

}  // namespace OV::Game
