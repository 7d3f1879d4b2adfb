#pragma once
// Runs a test program as the launcher. The shipped OV.Launcher knows only the build's
// supported dump (a build setting), so a test program that includes this header and calls
// RunAsLauncherWhenAsked first thing in main can stand in for it: with OV_TEST_LAUNCHER_GAME
// set it runs the launcher's start-up with that game folder and, from OV_TEST_LAUNCHER_DUMP
// ("<size> <sha256>"), a fixture disc as the supported dump. LaunchProgram starts such a
// child (or any program) with its standard output and error apart.
// Needs ov_launcher in the program that includes it.

#include "launcher/LauncherSeams.h"
#include "launcher/Startup.h"
#include "launcher/Verify.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OV::Test {

struct LaunchedProgram {
    int code = -1;
    std::string out, err;
};

// Runs a program with extra environment entries (and without the launcher seam's own,
// unless given); standard output and error land in numbered files under scratch.
inline LaunchedProgram LaunchProgram(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& extraEnvironment,
                                     const std::filesystem::path& scratch) {
    static std::atomic<int> counter{0};
    const int n = ++counter;
    const std::filesystem::path outFile = scratch / ("out-" + std::to_string(n)),
                                errFile = scratch / ("err-" + std::to_string(n));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> environment = extraEnvironment;
    environment.push_back("OV_NO_MESSAGE_BOX=1");
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("OV_TEST_LAUNCHER_")) environment.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    LaunchedProgram ran;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ran.out = read(outFile);
    ran.err = read(errFile);
    return ran;
}

// The environment entries that make this test program the launcher of gameFolder with a
// dump of that size and SHA-256 as the supported one.
inline std::vector<std::string> LauncherSeamEnvironment(const std::filesystem::path& gameFolder, uint64_t dumpBytes,
                                                        const std::string& dumpSha256) {
    return {"OV_TEST_LAUNCHER_GAME=" + gameFolder.string(),
            "OV_TEST_LAUNCHER_DUMP=" + std::to_string(dumpBytes) + " " + dumpSha256};
}

// The launcher's start-up when OV_TEST_LAUNCHER_GAME is set; nothing otherwise.
inline std::optional<int> RunAsLauncherWhenAsked(int argc, char** argv) {
    const char* gameFolder = std::getenv("OV_TEST_LAUNCHER_GAME");
    if (gameFolder == nullptr) return std::nullopt;
    if (const char* dump = std::getenv("OV_TEST_LAUNCHER_DUMP")) {
        std::istringstream fields(dump);
        Launcher::SupportedDump supported;
        fields >> supported.size >> supported.sha256;
        supported.sha1 = std::string(40, 'A');
        Launcher::g_LauncherSeams.supportedDump = supported;
    }
    return Launcher::LauncherMain(argc, argv, gameFolder);
}

}  // namespace OV::Test
