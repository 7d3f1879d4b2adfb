// Doors of the current room: the 12-byte transition records of room section 3
// with the script flag each requires and that flag's value now.

#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/observe/PeripheryObservation.h"

#include <cstring>
#include <stdexcept>

namespace OV::Game::Observe {
namespace {

constexpr int32_t kDoorSection = 3;
constexpr uint32_t kDoorRecordBytes = 12;

// Copying two bytes avoids an unaligned 16-bit read, since the section is plain bytes.
uint16_t Word(const uint8_t* p) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

}  // namespace

void CaptureDoorDetails(ObservationDetails& details) {
    const uint8_t* section = g_RoomSections.sections[kDoorSection];
    // A room without this section simply has no doors; only a broken length is an error.
    if (section == nullptr) return;
    const uint32_t size = g_RoomSections.lengths[kDoorSection];
    if (size % kDoorRecordBytes != 0) throw std::runtime_error("observed room door storage has an incomplete record");
    for (uint32_t j = 0; j < size / kDoorRecordBytes; ++j) {
        const uint8_t* r = section + j * kDoorRecordBytes;
        // The tile word packs x in bits 0 to 4, z in bits 5 to 9 and the layer in bits 10 to 12.
        // For example 0x0C85 is x 5, z 4, layer 3.
        const uint16_t tile = Word(r + 2);
        DoorDetails d;
        d.index = static_cast<int32_t>(j);
        d.destinationZone = r[0];
        d.destinationRoom = r[1];
        d.tileX = tile & 0x1F;
        d.tileZ = (tile >> 5) & 0x1F;
        d.layer = (tile >> 10) & 7;
        // The mask keeps ten bits, so the flag number lies in 0 to 1023 whatever the upper bits
        // hold.
        d.requiredFlag = Word(r + 6) & 0x3FF;
        d.requiredValue = r[4];
        d.doorId = r[8];
        details.doors.push_back(d);
        // Pushed together with the door so that both lists share an index. The value is the flag
        // at capture time, not at printing time.
        details.doorFlagValues.push_back(GetScriptFlag(d.requiredFlag));
    }
}

nlohmann::json ObserveDoors(const ObservationDetails& details) {
    // The loop indexes both lists by the same i, so unequal sizes must stop it before any read.
    if (details.doors.size() != details.doorFlagValues.size())
        throw std::runtime_error("observed door flags do not match their records");
    nlohmann::json doors = nlohmann::json::array();
    for (size_t i = 0; i < details.doors.size(); ++i) {
        const DoorDetails& d = details.doors[i];
        // Required and current values are printed side by side; whether the door is passable is
        // not decided here.
        doors.push_back({{"index", d.index},
                         {"destination_zone", d.destinationZone},
                         {"destination_room", d.destinationRoom},
                         {"tile_x", d.tileX},
                         {"tile_z", d.tileZ},
                         {"layer", d.layer},
                         {"required_flag", d.requiredFlag},
                         {"required_value", d.requiredValue},
                         {"current_flag_value", static_cast<int32_t>(details.doorFlagValues[i])},
                         {"door_id", d.doorId}});
    }
    return doors;
}

}  // namespace OV::Game::Observe
