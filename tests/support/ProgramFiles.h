#pragma once
// The title and in-game program files the session flow loads, as filler of their
// sizes, for tests that run the real session in a synthetic data folder.

#include "game/session/SessionFlow.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <utility>

namespace OV::Test {

// Writes the three program files under folder/disc and adds their manifest rows.
inline void AddProgramFiles(RoomDataFolder& data, const std::filesystem::path& folder) {
    using namespace OV::Game;
    for (const auto& [request, name] : {std::pair{kTitleProgram, "T.PRG"}, std::pair{kInGameProgramFirst, "G.PRG"},
                                        std::pair{kInGameProgramSecond, "S.PRG"}}) {
        data.otherRows += fmt::format("{}\t{}\traw\t{}\n", request.sector, request.bytes, name);
        WriteFile(folder / "disc" / name, std::string(request.bytes, 'x'));
    }
}

}  // namespace OV::Test
