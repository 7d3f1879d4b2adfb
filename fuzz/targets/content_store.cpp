// files.tsv of a data folder: the manifest's rows, then path and sector look-ups
// and reads of each listed file (none of which exists, or one that does).
#include "content/ContentStore.h"
#include "fuzz/FuzzTarget.h"

#include <filesystem>

OV_FUZZ_TARGET(data, size) {
    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        const fs::path root = OV::Fuzz::FreshFolder("data");
        fs::create_directories(root / "disc" / "DATA");
        OV::Fuzz::WriteInput("data/disc/DATA/A.BIN", std::string(4096, 'a'));
        return root;
    }();
    OV::Fuzz::WriteInput("data/files.tsv", std::span(data, size));
    if (!OV::Content::LoadContentStore(folder)) return;
    const OV::Content::ContentStore* store = OV::Content::InstalledContentStore();
    int reads = 0;
    for (const OV::Content::ContentEntry& entry : store->Entries()) {
        (void)store->FindByPath(entry.path);
        (void)store->FindBySector(entry.sector);
        if (reads++ < 8) (void)store->ReadFile(entry);
    }
}
