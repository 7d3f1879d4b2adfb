// One input read as a zone file and a room file of a data folder (a 4-byte length of
// the zone file first): the combat lab's catalogue is built from them, a request is
// checked against each zone, every enemy's source spawn record is resolved and the
// sword's source equipment is looked up.
#include "content/ContentStore.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "game/trace/EncounterBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    if (size < 4) return;
    uint32_t zoneBytes = 0;
    std::memcpy(&zoneBytes, data, 4);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    zoneBytes = static_cast<uint32_t>(std::min<size_t>(zoneBytes, rest.size()));
    static const std::filesystem::path folder = OV::Fuzz::FreshFolder("lab");
    std::filesystem::create_directories(folder / "disc" / "MAP");
    OV::Fuzz::WriteInput("lab/disc/MAP/ZONE001.ZND", rest.substr(0, zoneBytes));
    OV::Fuzz::WriteInput("lab/disc/MAP/Z001R00.MPD", rest.substr(zoneBytes));
    OV::Fuzz::WriteInput("lab/disc/MAP/Z001.ZUD", std::string_view("zud"));
    OV::Fuzz::WriteInput("lab/files.tsv",
                         fmt::format("lba\tsize\tform\tpath\n100\t{}\traw\tMAP/ZONE001.ZND\n200\t{}\traw\tMAP/Z001R00.MPD\n"
                                     "300\t3\traw\tMAP/Z001.ZUD\n",
                                     zoneBytes, rest.size() - zoneBytes));
    if (!OV::Content::LoadContentStore(folder)) return;
    auto catalogs = Game::BuildEncounterRoom(0);
    if (catalogs) {
        for (const Game::EncounterCatalog& catalog : catalogs.Value()) {
            Game::EncounterRequest request;
            request.zone = catalog.zone;
            for (const Game::EncounterEnemyEntry& enemy : catalog.enemies) {
                if (request.placements.size() < 8)
                    request.placements.push_back({enemy.definition, enemy.definition % 32, 1, 0, 0});
                if (auto source = Game::ResolveSpawnProfile(enemy))
                    (void)Game::EncodeHostileSpawn(source.Value(), request.placements.back(), 0);
            }
            (void)Game::ValidateEncounterPolicy(request, catalog);
        }
    }
    (void)Game::ChooseEncounterWeapon(2);
    OV::Content::UninstallContentStore();
}
