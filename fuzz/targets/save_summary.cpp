// One input read by the save summary: a selector byte, then the bytes of either the
// area map (selector even) or the saved room's file (odd); the other files are fixed.
#include "content/ContentStore.h"
#include "fuzz/FuzzTarget.h"
#include "game/save/SaveSummary.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"

#include <filesystem>
#include <memory>
#include <string>

// Runs one save summary over a small data folder built on disk: each input replaces either the
// area map or the room file, and the rest keeps fixed contents.
OV_FUZZ_TARGET(data, size) {
    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        const fs::path root = OV::Fuzz::FreshFolder("save-summary");
        fs::create_directories(root / "disc" / "MAP");
        fs::create_directories(root / "disc" / "SMALL");
        return root;
    }();
    // The selector byte must exist; with size zero, size - 1 below would wrap.
    if (size == 0) return;
    const std::span<const uint8_t> body(data + 1, size - 1);
    std::string arm = OV::Test::BuildAreaMapFile({{1, 0, {10, 231}}});
    OV::Test::RoomFileSpec roomSpec;
    roomSpec.sections[8] = OV::Test::BuildFloorTrigger(16, 3);
    std::string room = OV::Test::BuildRoomFile(roomSpec);
    // Only the low bit selects: 0x02 replaces the area map, 0x03 the room. A one-byte input makes
    // the chosen file empty.
    if ((data[0] & 1) == 0) arm.assign(body.begin(), body.end());
    else room.assign(body.begin(), body.end());
    // Taken after the replacement, so the zone file and the manifest both state the size of the
    // room really written.
    const uint32_t roomBytes = static_cast<uint32_t>(room.size());
    OV::Fuzz::WriteInput("save-summary/disc/SMALL/SCEN001.ARM", std::span(reinterpret_cast<const uint8_t*>(arm.data()), arm.size()));
    OV::Fuzz::WriteInput("save-summary/disc/MAP/Z001R00.MPD", std::span(reinterpret_cast<const uint8_t*>(room.data()), room.size()));
    OV::Fuzz::WriteInput("save-summary/disc/MAP/ZONE001.ZND",
                         OV::Test::BuildZoneFile(OV::Test::ZoneFileSpec{.rooms = {{100, roomBytes}}}));
    // Rewritten for each input because two size columns follow it. Sector 100 here must match the
    // room entry in the zone file.
    OV::Fuzz::WriteInput("save-summary/files.tsv",
                         "lba\tsize\tform\tpath\n100\t" + std::to_string(roomBytes) + "\traw\tMAP/Z001R00.MPD\n50\t1000\traw\tMAP/ZONE001.ZND\n40\t" +
                             std::to_string(arm.size()) + "\traw\tSMALL/SCEN001.ARM\n");
    if (!OV::Content::LoadContentStore(folder)) return;
    auto state = std::make_unique<OV::Game::Save::SaveState>();
    state->body.location.zone = 1;
    state->body.location.scene = 1;
    (void)OV::Game::Save::BuildSaveSummary(*state);
}
