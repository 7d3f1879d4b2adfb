#include "game/field/RoomServices.h"

#include "content/ContentStore.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/console/ConsoleStubs.h"
#include "core/platform/Platform.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/TestSeams.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomRenderer.h"
#include "game/sound/SoundSlots.h"

#include <fmt/format.h>

#include <cstdlib>

namespace OV::Game {
namespace {

// Console error reports (to the no-op hook).
constexpr int32_t kErrorZoneLoadPending = 135, kErrorZoneBufferHeld = 136, kErrorRoomLoadPending = 137,
                  kErrorRoomBufferHeld = 138;

void EndGameOnRoomDataFailure(const std::string& message) {
    Core::FlushLogFiles();
    Core::ShowErrorMessageBox("Game data refused", message);
    // Straight out: the game fiber cannot unwind, and nothing it holds needs saving.
    std::_Exit(1);
}

// A zone or room file that cannot be used, logged on "field" with the file and the cause,
// ends the game, unless a test seam's hook takes the failure (one that returns leaves the
// zone or room without data).
void EndOnRoomDataFailure(const std::string& message) {
    if (g_TestSeams.roomDataFailure != nullptr) {
        g_TestSeams.roomDataFailure(message);
    } else {
        EndGameOnRoomDataFailure(message);
    }
}

// Claims a slot and a top block for {sector, bytes} and queues the read first. False
// (logged, nothing held) when the heap has no room for the file.
bool StartFileLoad(PendingFileLoad& load, uint32_t sector, uint32_t bytes, int32_t id, const std::string& name) {
    load.id = id;
    auto* buffer = static_cast<uint8_t*>(GameHeapAllocTop(bytes));
    if (buffer == nullptr) {
        FailRoomMemory(name, bytes);
        return false;
    }
    load.slot = ClaimFileLoadSlot({sector, bytes});
    load.buffer = buffer;
    load.bytes = bytes;
    QueueFileLoadFirst(load.slot, buffer);
    return true;
}

}  // namespace

// The cause of a checked file's refusal begins with the file's name; the zone set-up
// has logged its own.
void FailRoomData(const std::string& file, const std::string& cause, bool logged) {
    if (!logged) {
        if (cause.starts_with(file))
            Core::LogFormatPlain(Core::LogLevel::Error, "field", cause);
        else
            Core::LogFormat(Core::LogLevel::Error, "field", "{}: {}", file, cause);
    }
    EndOnRoomDataFailure(fmt::format(
        "The game could not use {} from its extracted data ({}) and cannot go on.\n\n"
        "The data folder may be incomplete or damaged; prepare the game's files again.",
        file, cause));
}

// A block the loaders need that the heap cannot give: the game cannot go on either.
void FailRoomMemory(const std::string& what, uint64_t bytes) {
    const std::string message =
        fmt::format("The game heap has no room for {} ({} bytes); the game cannot go on.", what, bytes);
    Core::LogFormatPlain(Core::LogLevel::Error, "field", message);
    EndOnRoomDataFailure(message);
}

std::string ZoneFileName(int32_t zone) { return fmt::format("MAP/ZONE{:03}.ZND", zone); }

std::string RoomFileName(int32_t room) {
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (room >= 0 && static_cast<uint32_t>(room) < g_ZoneTables.roomCount && store != nullptr)
        if (const Content::ContentEntry* e = store->FindBySector(g_ZoneTables.rooms[room].sector)) return e->path;
    return fmt::format("the room file of room {} of zone {}", room, g_ZoneState.load.id);
}

// ---- File requests ----

void RequestZoneFileLoad(int32_t zone) {
    if (zone < 0 || zone > 255) {
        Core::LogFormat(Core::LogLevel::Error, "field", "zone {} refused (0..255)", zone);
        return;
    }
    // A second request while one is pending would lose the first one's slot and buffer.
    if (g_ZoneState.load.slot != nullptr || g_ZoneState.load.buffer != nullptr) {
        Core::NoOpHook(g_ZoneState.load.slot != nullptr ? kErrorZoneLoadPending : kErrorZoneBufferHeld, 0);
        return;
    }
    const ZoneRoomRecord entry = g_ZoneFileTable[zone];
    if (entry.bytes == 0) {
        Core::LogFormat(Core::LogLevel::Error, "field", "{} is not in the extracted data", ZoneFileName(zone));
        g_ZoneState.load.id = zone;
        return;
    }
    if (!StartFileLoad(g_ZoneState.load, entry.sector, entry.bytes, zone, ZoneFileName(zone))) return;
    if (g_ZoneState.enteredBefore != 0 && g_ZoneMusicTable[zone] != Audio::GetCurrentMusicId()) {
        Audio::SetMusicSlotVolume(Audio::GetCurrentMusicSlot(), 0, 120);
        g_ZoneState.musicFaded = 1;
    }
}

void RequestRoomFileLoad(int32_t room) {
    if (g_RoomScene.load.slot != nullptr || g_RoomScene.load.buffer != nullptr) {
        Core::NoOpHook(g_RoomScene.load.slot != nullptr ? kErrorRoomLoadPending : kErrorRoomBufferHeld, 0);
        return;
    }
    g_RoomScene.load.id = room;
    const ZoneRoomRecord* record = GetZoneRoomRecord(room);
    if (record == nullptr) return;
    (void)StartFileLoad(g_RoomScene.load, record->sector, record->bytes, room, RoomFileName(room));
}

// ---- Visibility ----

int32_t ShowRoom(int32_t roomIndex) {
    if (g_RoomSections.loaded == 0 || g_RoomSections.roomIndex != roomIndex) return 0;
    g_RoomSections.visible = 1;
    return 1;
}

int32_t HideRoom(int32_t roomIndex) {
    if (g_RoomSections.loaded == 0 || g_RoomSections.roomIndex != roomIndex) return 0;
    g_RoomSections.visible = 0;
    return 1;
}

void SetRoomVisible(int32_t value) {
    if (g_RoomSections.loaded != 0) g_RoomSections.visible = static_cast<uint8_t>(value);
}

// ---- Room scene ----

// Palettes 0-2 are the room's; palette 3 is the crates', in slot 13 (VRAM row 237), the row
// the crate drawer takes its colours from and the slot flashed together with the room.
void UploadRoomPalettes() {
    for (int32_t i = 0; i < 3; ++i) SetPaletteColours(g_RoomPalettes[i].data(), i, 0, 256);
    SetPaletteColours(g_RoomPalettes[3].data(), kCratePaletteSlot, 0, 256);
}

void ClearRoomGroupHideBits() {
    uint8_t* mesh = g_RoomSections.sections[0];
    if (mesh == nullptr || !ValidateRoomMesh(mesh, g_RoomSections.lengths[0])) return;
    const uint32_t groups = Core::ReadU32(mesh);
    for (uint32_t g = 0; g < groups; ++g) mesh[4 + 64 * g + 1] &= ~0x10;
}

uint8_t* GetRoomRouteData() { return g_RoomSections.sections[5]; }

int32_t GetRoomLightColorAt(uint32_t position, uint8_t* colour) { return SampleRoomLightColour(position, 0, colour); }

}  // namespace OV::Game
