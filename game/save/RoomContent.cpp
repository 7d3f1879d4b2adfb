#include "game/save/RoomContent.h"

#include "content/ContentStore.h"

namespace OV::Game::Save {

Core::Result<RoomContent> LoadRoomContentForResume(const Content::ContentStore&, uint32_t, uint32_t) {
    return Core::MakeError("zone asset is missing");
}
Core::Status ParseRoomCollision(std::span<const uint8_t>, int32_t, int32_t) { return {}; }

}  // namespace OV::Game::Save
