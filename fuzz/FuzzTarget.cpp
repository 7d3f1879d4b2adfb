/*
 * Quietens the process before fuzzing, and walks a disc image to drive its readers, dropping what
 * they return.
 */
#include "fuzz/FuzzTarget.h"

#include "content/Disc.h"

namespace OV::Fuzz {

void RunTargetSetUp() {
    QuietLog();
    (void)TempFolder();
}

void ReadWholeDisc(const std::filesystem::path& path) {
    auto disc = Content::Disc::Open(path);
    // An image that fails to open ends the walk.
    if (!disc) return;
    for (const Content::DiscEntry& entry : (*disc)->Entries()) {
        if (entry.directory) continue;
        (void)(*disc)->ReadFile(entry);
    }
    (void)(*disc)->ReadFileByPath("SYSTEM.CNF");
}

}  // namespace OV::Fuzz
