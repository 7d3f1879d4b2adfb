#include "launcher/UpdateInstall.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace OV::Launcher;
using namespace OV::Test;
namespace fs = std::filesystem;

namespace {

TEST(UpdateRestart, ArgumentsKeepEveryPathWhole) {
    EXPECT_EQ(BuildRestartArguments("/opt/ov", 4242, "/home/player/state/"),
              (std::vector<std::string>{"/opt/ov/OV.Launcher", "--finish-update", "4242", "--state-dir",
                                        "/home/player/state/"}));
    // Blanks, quotes and a trailing backslash need no quoting in an argument vector.
    const std::string awkward = "/tmp/my \"state\" folder\\";
    EXPECT_EQ(BuildRestartArguments("/opt/o v", 7, awkward).back(), awkward);
    EXPECT_EQ(BuildRestartArguments("/opt/o v", 7, awkward).front(), "/opt/o v/OV.Launcher");
}

TEST(UpdateRestart, DetachedStartInASessionOfItsOwn) {
    TempDir dir;
    const fs::path script = dir / "OV.Launcher";
    WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\n"
                      "cat /proc/$$/stat > \"$(dirname \"$0\")/stat\"\n");
    fs::permissions(script, fs::perms::owner_all);

    const fs::path state = dir / "state dir/";
    auto pid = StartDetachedProcess(BuildRestartArguments(dir.Path(), 99, state));
    ASSERT_TRUE(pid) << pid.ErrorText();
    int status = 0;
    ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(dir / "arguments"), "--finish-update\n99\n--state-dir\n" + state.string() + "\n");

    // /proc/<pid>/stat: pid (name) state ppid pgrp session ...
    std::istringstream stat(ReadFile(dir / "stat").substr(ReadFile(dir / "stat").rfind(')') + 2));
    std::string runState;
    long parent = 0, group = 0, session = 0;
    stat >> runState >> parent >> group >> session;
    EXPECT_EQ(session, *pid);

    auto missing = StartDetachedProcess({(dir / "absent").string()});
    EXPECT_EQ(missing.ErrorText(), "Cannot start " + (dir / "absent").string() + ": No such file or directory");
    EXPECT_EQ(StartDetachedProcess({}).ErrorText(), "process executable is missing");
}

TEST(UpdateInstall, ReleaseWithoutPackageTouchesNothing) {
    TempDir dir;
    WriteFile(dir / "update.zip", "left over");
    LatestRelease release{"v1.2.0", "https://site/owner/repo/releases/tag/v1.2.0", {}, 0, {}};
    EXPECT_EQ(InstallUpdate(release, dir.Path(), {}).ErrorText(), "This release has no package to install.");
    EXPECT_EQ(ReadFile(dir / "update.zip"), "left over");
}

}  // namespace
