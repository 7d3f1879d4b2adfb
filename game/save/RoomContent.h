#pragma once
// The zone and room file facts a saved location is checked against: the room's
// section layout, collision grid extent, room info and number of actor placements,
// read from the extracted content without touching the live game.

#include "core/Result.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace OV::Content {
class ContentStore;
}

namespace OV::Game::Save {

inline constexpr int kRoomSectionCount = 24;
inline constexpr size_t kRoomInfoBytes = 88;
inline constexpr size_t kRoomInfoSceneOffset = 80;

struct RoomContent {
    std::vector<uint8_t> fileBytes;  // the whole room file
    std::array<uint32_t, kRoomSectionCount> sectionLengths{};
    std::array<uint64_t, kRoomSectionCount> sectionOffsets{};  // absolute, in fileBytes
    int16_t collisionWidth = 0;
    int16_t collisionHeight = 0;
    std::array<int16_t, 2> collisionWords{};
    std::array<uint8_t, kRoomInfoBytes> roomInfo{};
    uint64_t placementCount = 0;

    // The room's actor area: the 16-bit word at byte 80 of the room info.
    uint16_t ActorArea() const { return static_cast<uint16_t>(roomInfo[80] | (roomInfo[81] << 8)); }
};

// Finds "MAP/ZONE{:03}.ZND", the room's entry in its room table, the room file at that
// sector, and checks the room file's sections, grid and placement table.
Core::Result<RoomContent> LoadRoomContentForResume(const Content::ContentStore& store, uint32_t zone,
                                                   uint32_t room);
// Checks the descriptors of a collision grid section against its patterns.
Core::Status ParseRoomCollision(std::span<const uint8_t> section, int32_t width, int32_t height);

}  // namespace OV::Game::Save
