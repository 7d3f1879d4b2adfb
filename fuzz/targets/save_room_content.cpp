// One input read as the room file of a saved location: a zone file naming it (at its
// sector, with its size) and the room's sections, grid and placement table checked
// by the save's room lookup.
#include "content/ContentStore.h"
#include "fuzz/FuzzTarget.h"
#include "game/save/RoomContent.h"
#include "support/RoomFileBuilder.h"

#include <filesystem>
#include <string>

OV_FUZZ_TARGET(data, size) {
    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        const fs::path root = OV::Fuzz::FreshFolder("save-room");
        fs::create_directories(root / "disc" / "MAP");
        return root;
    }();
    const uint32_t bytes = static_cast<uint32_t>(size);
    OV::Fuzz::WriteInput("save-room/disc/MAP/ROOM.MPD", std::span(data, size));
    const std::string zone = OV::Test::BuildZoneFile(OV::Test::ZoneFileSpec{.rooms = {{100, bytes}}});
    OV::Fuzz::WriteInput("save-room/disc/MAP/ZONE001.ZND", zone);
    OV::Fuzz::WriteInput("save-room/files.tsv", "lba\tsize\tform\tpath\n100\t" + std::to_string(bytes) +
                                                    "\traw\tMAP/ROOM.MPD\n50\t" + std::to_string(zone.size()) +
                                                    "\traw\tMAP/ZONE001.ZND\n");
    if (!OV::Content::LoadContentStore(folder)) return;
    (void)OV::Game::Save::LoadRoomContentForResume(*OV::Content::InstalledContentStore(), 1, 0);
}
