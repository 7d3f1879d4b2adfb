/*
 * Opens one sealed exit or one locked container, chosen by the kind bits of a position word. An
 * exit is picked by its index, a container by being the first in the room's list that is still
 * locked. Success plays two sounds; any other outcome queues a popup at the given point.
 */
#include "game/field/TileEvents.h"

#include "core/Log.h"
#include "game/combat/BattlePopups.h"  // calls QueuePositionPopup
#include "game/field/Mechanisms.h"
#include "game/field/RoomExits.h"
#include "game/sound/SfxVoiceGroups.h"

namespace OV::Game {
namespace {

constexpr int32_t kMenuSoundGroup = 126;

bool ContainerOpened(const RoomContainerRecord* record) { return record != nullptr && IsContainerOpened(*record); }

}  // namespace

void UnsealByEffect(uint32_t positionWord, const int16_t* point) {
    // A word of 0x13 gives kind 16 and exit index 3.
    const uint32_t kind = positionWord & 0x1F0;
    bool opened = false;
    if (kind == 16) {
        int32_t doorCount = 0;
        DoorRecord* doors = GetDoorRecords(&doorCount);
        const int32_t index = static_cast<int32_t>(positionWord & 0xF);
        DoorRecord* exit = doors != nullptr && index < doorCount ? &doors[index] : nullptr;
        if (exit == nullptr) {
            Core::LogFormat(Core::LogLevel::Warn, "field", "unseal names exit {} of {}; ignored", positionWord & 0xF,
                            doorCount);
        } else if (exit->sealState == 2 || exit->sealState == 3) {
            // The seal is cleared before the motion is requested, so the request finds the door
            // unsealed.
            exit->sealState = 0;
            RequestDoorMotion(exit);
            opened = true;
        }
    } else if (kind == 32 || kind == 256) {
        int32_t count = 0;
        RoomContainerRecord* records = GetRoomContainerRecords(&count);
        for (int32_t i = 0; records != nullptr && i < count; ++i) {
            RoomContainerRecord& r = records[i];
            // Containers already opened are passed over, so repeated effects work through the list
            // one by one.
            if ((r.lockKind == 2 || r.lockKind == 3) && !ContainerOpened(&r)) {
                r.lockKind = 0;
                opened = true;
                break;
            }
        }
    }
    if (opened) {
        Audio::PlaySfx(kMenuSoundGroup, 63);
        Audio::PlaySfx(kMenuSoundGroup, 64);
    } else {
        QueuePositionPopup(point);
    }
}

}  // namespace OV::Game
