// Containers of the current room: the 564-byte records of room section 18 with
// their tile, lock, opened flag and the three miscellaneous-item entries of their
// contents.

#include "core/Log.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/field/Mechanisms.h"
#include "game/observe/PeripheryObservation.h"

#include <cstring>
#include <stdexcept>

namespace OV::Game::Observe {

// Remembers the room set-up count at the last warning, which is what limits the warning to one per
// room.
ContainerFlagLog g_ContainerFlagLog;

namespace {

constexpr int32_t kContainerSection = 18;
// Records store flag numbers relative to this base: a stored 5 means script flag 965.
constexpr int32_t kOpenedFlagBase = 960;
// Three 4-byte entries from here end at 564, exactly the end of the record.
constexpr size_t kMiscEntries = 552;

// Copying the bytes avoids an unaligned read, and the return widens with the sign kept.
int32_t Signed16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The opened flag as the game passes it, a signed 16-bit flag number. Room data can
// name one outside the flags: that reads closed, logged once per room.
bool OpenedFlagSet(int32_t flag, uint32_t index) {
    // Narrowing comes before the range test. The largest stored value, 32767, plus 960 is 33727,
    // which wraps to -31809 and is rejected.
    const int32_t number = static_cast<int16_t>(flag);
    if (number >= 0 && number < kScriptFlagCount) return GetScriptFlag(number) != 0;
    // The count is shared by the whole room, so a second bad container in the same room is read as
    // closed without a message.
    if (g_ContainerFlagLog.lastRoomSetUp != g_RoomSectionsSetUps) {
        g_ContainerFlagLog.lastRoomSetUp = g_RoomSectionsSetUps;
        Core::LogFormat(Core::LogLevel::Warn, "observe",
                        "room container {} names opened flag {}, outside 0..{}: read as not opened", index, number,
                        kScriptFlagCount - 1);
    }
    return false;
}

}  // namespace

void CaptureContainerDetails(ObservationDetails& details) {
    int32_t count = 0;
    const RoomContainerRecord* records = GetRoomContainerRecords(&count);
    if (records == nullptr) return;
    // A length that is not a whole number of records stops the capture: 1128 bytes are two
    // records, 1130 throw.
    if (g_RoomSections.lengths[kContainerSection] % kRoomContainerRecordBytes != 0)
        throw std::runtime_error("observed room container storage has an incomplete record");
    const auto* bytes = reinterpret_cast<const uint8_t*>(records);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes + static_cast<size_t>(i) * kRoomContainerRecordBytes;
        ContainerDetails& c = details.containers.emplace_back();
        c.index = static_cast<uint32_t>(i);
        c.tileX = Signed16(r);
        c.tileZ = Signed16(r + 2);
        c.layer = Signed16(r + 4);
        c.lockLevel = Signed16(r + 12);
        // The sum is kept at full width for printing; only the lookup narrows it.
        c.openedFlag = Signed16(r + 16) + kOpenedFlagBase;
        c.facing = Signed16(r + 18);
        c.opened = OpenedFlagSet(c.openedFlag, c.index);
        for (uint32_t k = 0; k < 3; ++k) {
            const uint8_t* e = r + kMiscEntries + 4 * k;
            uint16_t id;
            std::memcpy(&id, e, 2);
            // The count is the signed fourth byte, so a negative count is nonzero and the entry is
            // kept.
            const int32_t itemCount = static_cast<int8_t>(e[3]);
            // The entry keeps its position k, so filled entries 0 and 2 stay slots 0 and 2 even
            // though the list has two items.
            if (id != 0 && itemCount != 0) c.items.push_back(LootItem{k, id, itemCount});
        }
    }
}

// Formats captured records only. A container without items still gets an empty "misc" array.
nlohmann::json ObserveContainers(const ObservationDetails& details) {
    nlohmann::json chests = nlohmann::json::array();
    for (const ContainerDetails& c : details.containers) {
        nlohmann::json misc = nlohmann::json::array();
        for (const LootItem& item : c.items)
            misc.push_back({{"slot", static_cast<int32_t>(item.slot)},
                            {"id", static_cast<int32_t>(item.id)},
                            {"count", item.count}});
        chests.push_back({{"index", static_cast<int32_t>(c.index)},
                          {"tile_x", c.tileX},
                          {"tile_z", c.tileZ},
                          {"layer", c.layer},
                          {"facing", c.facing},
                          {"lock_level", c.lockLevel},
                          {"opened_flag", c.openedFlag},
                          {"opened", c.opened},
                          {"misc", std::move(misc)}});
    }
    return chests;
}

}  // namespace OV::Game::Observe
