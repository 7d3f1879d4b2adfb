// launcher-assets.json in a small prepared folder, checked as Play checks it: once as
// read, and once with its "source" made this disc's, so that its file list (paths,
// sizes, a FIFO and a folder among the folder's entries) is checked too.
#include "fuzz/FuzzTarget.h"
#include "launcher/AssetInventory.h"
#include "launcher/Verify.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// TempFolder()/disc.bin and the prepared folder TempFolder()/assets: files.tsv,
// disc/DATA/ROOM.BIN (3,000 bytes), disc/MOVIE.STR.mkv (8), a FIFO disc/PIPE and a
// folder disc/FOLDER.
const fs::path& PreparedFolder() {
    static const fs::path folder = [] {
        const fs::path assets = OV::Fuzz::TempFolder() / "assets";
        Put(OV::Fuzz::TempFolder() / "disc.bin", std::string(4704, 'd'));
        Put(assets / "files.tsv", "sector\tsize\tform\tpath\n23\t3000\traw\tDATA/ROOM.BIN\n");
        Put(assets / "disc/DATA/ROOM.BIN", std::string(3000, 'r'));
        Put(assets / "disc/MOVIE.STR.mkv", "matroska");
        ::mkfifo((assets / "disc/PIPE").c_str(), 0600);
        fs::create_directories(assets / "disc/FOLDER");
        return assets;
    }();
    return folder;
}

}  // namespace

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Launcher;
    const fs::path& assets = PreparedFolder();
    const fs::path image = OV::Fuzz::TempFolder() / "disc.bin";
    const VerifiedDisc disc(image, GetSupportedDump().sha256, -1);
    Put(assets / kAssetInventoryName, std::string(OV::Fuzz::AsText(data, size)));
    (void)CheckAssetInventory(assets, disc);

    nlohmann::json inventory = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (!inventory.is_object()) return;
    inventory["source"] = DescribeDiscSource(image, disc.sha256);
    Put(assets / kAssetInventoryName, inventory.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    (void)CheckAssetInventory(assets, disc);
}
