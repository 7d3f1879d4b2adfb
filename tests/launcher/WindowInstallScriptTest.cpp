// The FFmpeg install script shipped beside the launcher, run with stand-in tools on a
// PATH of its own.

#include "core/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace OV::Launcher {
namespace {

void WriteTool(const std::filesystem::path& path, const std::string& body) {
    OV::Test::WriteFile(path, "#!/bin/sh\n" + body);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

struct ScriptRun {
    int32_t exit = -1;
    std::string output;
};

ScriptRun RunScript(const OV::Test::TempDir& dir, const std::string& display) {
    const std::filesystem::path script = std::filesystem::path(OV_TEST_BIN_DIR) / "ov-install-ffmpeg.sh";
    EXPECT_TRUE(std::filesystem::exists(script)) << "the script is installed beside the launcher";
    const std::filesystem::path log = dir / "out.log";
    std::filesystem::remove(log);
    const Core::Result<int32_t> exit = Core::RunProcess(
        {"/usr/bin/env", "-i", "PATH=" + (dir / "bin").string(), "DISPLAY=" + display, "/bin/sh", script.string()}, log);
    EXPECT_TRUE(exit.Ok());
    return {exit.Ok() ? exit.Value() : -1, std::filesystem::exists(log) ? OV::Test::ReadFile(log) : ""};
}

TEST(WindowInstallScript, Outcomes) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> tools;
        std::string display;
        int32_t exit;
        std::string output;
    };
    const std::string id = "echo 1000\n";
    const std::vector<Case> cases = {
        {"already installed", {{"ffmpeg", "exit 0\n"}}, ":0", 0, "FFmpeg is already installed: "},
        {"no package manager", {}, ":0", 2, "No supported package manager was found"},
        {"no pkexec: the command is printed", {{"apt-get", "exit 0\n"}, {"id", id}}, ":0", 2,
         "  sudo sh -c 'apt-get update && apt-get install -y ffmpeg'"},
        {"pkexec without a display", {{"dnf", "exit 0\n"}, {"id", id}, {"pkexec", "exit 0\n"}}, "", 2,
         "  sudo sh -c 'dnf install -y ffmpeg'"},
        {"pkexec refused", {{"pacman", "exit 0\n"}, {"id", id}, {"pkexec", "exit 126\n"}}, ":0", 1,
         "The installation failed or was cancelled: pacman -S --noconfirm ffmpeg"},
        {"pkexec installs it",
         {{"zypper", "exit 0\n"},
          {"id", id},
          {"pkexec", "echo \"$@\" > \"$(dirname \"$0\")/pkexec.args\"; printf '#!/bin/sh\\n' > \"${0%/*}/ffmpeg\"; "
                     "/bin/chmod 755 \"${0%/*}/ffmpeg\"\n"},
          {"dirname", "echo \"${1%/*}\"\n"}},
         ":0", 0, "FFmpeg is installed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OV::Test::TempDir dir;
        std::filesystem::create_directories(dir / "bin");
        for (const auto& [name, body] : c.tools) WriteTool(dir / "bin" / name, body);
        const ScriptRun run = RunScript(dir, c.display);
        EXPECT_EQ(run.exit, c.exit) << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
        if (std::string(c.name) == "pkexec installs it") {
            EXPECT_EQ(OV::Test::ReadFile(dir / "bin" / "pkexec.args"),
                      "/bin/sh -c zypper --non-interactive install ffmpeg\n");
        }
    }
}

}  // namespace
}  // namespace OV::Launcher
