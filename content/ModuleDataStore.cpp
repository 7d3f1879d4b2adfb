#include "content/ModuleDataStore.h"

#include "content/ContentStore.h"

#include <fmt/format.h>

namespace OV::Content {

ModuleFileReader ContentStoreModuleFileReader() {
    const ContentStore* store = InstalledContentStore();
    if (store == nullptr) return {};
    return [store](std::string_view path) -> Core::Result<std::vector<uint8_t>> {
        const ContentEntry* entry = store->FindByPath(path);
        if (entry == nullptr) return Core::MakeError("it is not listed in files.tsv");
        return store->ReadFile(*entry);
    };
}

int32_t InitModuleDataFromContentStore(const ModuleDataSet& set) {
    const ModuleFileReader reader = ContentStoreModuleFileReader();
    return InitModuleData(set, &reader);
}

}  // namespace OV::Content
