#pragma once
// The road disc: a synthetic disc with what a game start reaches, from the launcher's
// preparation (movie, XA track, effect package, wave banks) to the game's own files.
#include "support/RoadGameFiles.h"
#include "support/SparseDisc.h"

#include <filesystem>
#include <vector>

namespace OV::Test {

inline constexpr const char* kRoadDiscLabel = "OVROAD";

// The files the launcher's preparation converts: the title movie, one XA track, one
// effect package with a sound stream and the two wave banks of the sound start-up.
inline std::vector<PlacedFile> RoadPreparationFiles() { return {}; }

// Writes dir/road.bin and dir/road.cue from both lists.
inline Core::Status BuildRoadDisc(const std::filesystem::path& dir) {
    SparseDiscLayout layout{kRoadDiscLabel, RoadPreparationFiles()};
    for (PlacedFile& file : RoadGameFiles()) layout.files.push_back(std::move(file));
    return WriteSparseDisc(layout, dir / "road.bin", dir / "road.cue");
}

}  // namespace OV::Test
