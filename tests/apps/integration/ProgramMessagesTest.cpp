// The three programs as a player starts them: help, refused options and first-run
// mistakes, each with its exit code and the message that names the option or file.
#include "support/LauncherSeam.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kBin = fs::path(OV_TEST_BIN_DIR);

TEST(ProgramMessages, HelpRefusalsAndFirstRunMistakes) {
    OV::Test::TempDir dir;
    const fs::path data = dir / "data", file = dir / "afile", scratch = dir / "scratch";
    OV::Test::WriteFile(data / "files.tsv", "lba\tsize\tform\tpath\n");
    OV::Test::WriteFile(file, "x");
    fs::create_directories(scratch);
    const std::string launcher = (kBin / "OV.Launcher").string(), desktop = (kBin / "OV.Desktop").string(),
                      extract = (kBin / "OV.Extract").string();
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string out;  // the start of standard output
        std::string err;  // the start of standard error
    };
    const Case cases[] = {
        {{launcher, "--help"}, 0, "usage: OV.Launcher [options]\n", ""},
        {{launcher, "-h"}, 0, "usage: OV.Launcher [options]\n", ""},
        {{desktop, "--help"}, 0, "usage: OV.Desktop [options]\n", ""},
        {{desktop, "-h"}, 0, "usage: OV.Desktop [options]\n", ""},
        {{extract, "--help"}, 0, "usage:\n  OV.Extract list    <disc.cue|disc.chd|folder>\n", ""},
        {{extract, "-h"}, 0, "usage:\n", ""},
        {{extract}, 2, "usage:\n", ""},
        {{launcher, "--prepare-only", "--cue"}, 1, "", "launcher: Missing launcher option value: --cue needs a value.\n"},
        {{launcher, "--bogus", "x"}, 1, "",
         "Ostrevane Native: Unknown launcher option --bogus (OV.Launcher --help lists them).\n"},
        {{desktop, "--frobnicate"}, 1, "",
         "Game startup failed: unknown option --frobnicate (OV.Desktop --help lists the options)\n"},
        {{desktop, "--data", data.string(), "--save-dir", file.string()}, 1, "",
         "Game startup failed: --save-dir: " + file.string() + " is a file, not a folder\n"},
        {{desktop, "--data", data.string(), "--capture", scratch.string(), "--at", "9:3"}, 1, "",
         "Game startup failed: --at: the range 9:3 needs first:last positive logical ticks, first <= last\n"},
        {{desktop, "--data", file.string()}, 1, "",
         "Game data unavailable: the data folder " + file.string() +
             " is a file, not a folder (run OV.Extract extract <disc> <dir>)\n"},
        {{desktop}, 1, "", "Game data not prepared: Open OV.Launcher and press Play to prepare your own game disc.\n"},
    };
    const std::vector<std::string> environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=dummy",
                                                  "HOME=" + (dir / "home").string(),
                                                  "XDG_DATA_HOME=" + (dir / "home").string()};
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.arguments) line += fs::path(word).filename().string() + " ";
        const OV::Test::LaunchedProgram ran = OV::Test::LaunchProgram(c.arguments, environment, scratch);
        EXPECT_EQ(ran.code, c.code) << line << "\n" << ran.err;
        EXPECT_TRUE(ran.out.starts_with(c.out)) << line << "\n" << ran.out;
        EXPECT_TRUE(ran.err.starts_with(c.err)) << line << "\n" << ran.err;
        if (c.err.empty()) { EXPECT_EQ(ran.err, "") << line; }
        // This system's names: no program is told to the player with another system's suffix.
        EXPECT_EQ((ran.out + ran.err).find(".exe"), std::string::npos) << line;
    }
}

}  // namespace
