/*
 * Builds real git repositories in a temporary folder and checks what the trace's revision probe
 * reports about them. The fixture sets GIT_CEILING_DIRECTORIES before a test touches git and puts
 * the old value back afterwards. The Git helper prepares each state (fresh commit, unborn HEAD,
 * configured programs), and the probe's JSON answer is then compared field by field or as a whole.
 * Folders without a repository are probed too, and must give an answer of "unavailable" rather
 * than an error.
 */
#include "core/Process.h"
#include "game/trace/GameplayTrace.h"
#include "support/TempDir.h"
#include "support/TextShape.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <stdlib.h>

using namespace OV::Core;
using namespace OV::Game;
using namespace OV::Test;

namespace {

// Runs git in folder for a fixture; the output is discarded into a log beside it.
void Git(const std::filesystem::path& folder, std::vector<std::string> arguments) {
    // The identity and branch name are passed on the command line, so a commit works on a machine
    // where git has no user configured.
    std::vector<std::string> command = {"git", "-c", "user.name=Unit", "-c", "user.email=unit@example.invalid",
                                        "-c", "init.defaultBranch=main", "-C", folder.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The log goes into the parent of the repository, so it never shows up there as an untracked
    // file.
    const Result<int32_t> code = RunProcess(command, folder.parent_path() / "git-fixture.log");
    ASSERT_TRUE(code.Ok()) << code.ErrorText();
    ASSERT_EQ(*code, 0) << ReadFile(folder.parent_path() / "git-fixture.log");
}

// Keeps git from looking above the temporary folder for a repository.
class GitProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. The
        // flag keeps "unset" apart from "set but empty", so TearDown can restore either.
        const char* previous = std::getenv("GIT_CEILING_DIRECTORIES");
        if (previous) previous_ = previous;
        hadPrevious_ = previous != nullptr;
        ::setenv("GIT_CEILING_DIRECTORIES", temp_.Path().string().c_str(), 1);
        repo_ = temp_ / "repo";
        std::filesystem::create_directories(repo_);
    }
    void TearDown() override {
        if (hadPrevious_)
            ::setenv("GIT_CEILING_DIRECTORIES", previous_.c_str(), 1);
        else
            ::unsetenv("GIT_CEILING_DIRECTORIES");
    }

    TempDir temp_;
    std::filesystem::path repo_;
    std::string previous_;
    bool hadPrevious_ = false;
};

TEST_F(GitProbeTest, InsideAFreshRepository) {
    Git(repo_, {"init", "-q"});
    WriteFile(repo_ / "tracked.txt", "one\n");
    Git(repo_, {"add", "tracked.txt"});
    Git(repo_, {"commit", "-q", "-m", "first"});

    nlohmann::json probe = GameplayTrace::ProbeRevision(repo_);
    EXPECT_EQ(probe["status"], "available");
    // The revision keeps the newline that git prints: 40 characters and "\n", 41 in total.
    EXPECT_TRUE(HasShape(probe["revision"].get<std::string>(), std::string(40, 'x') + "\n")) << probe["revision"];
    EXPECT_EQ(probe["worktree"], "not probed");

    // The tracked file now differs from the commit, yet the answer stays equal, because the
    // worktree is not probed. The detour through ".." must not change it either.
    WriteFile(repo_ / "tracked.txt", "two\n");
    EXPECT_EQ(GameplayTrace::ProbeRevision(repo_ / ".." / "repo"), probe);
}

TEST_F(GitProbeTest, OutsideAnyRepository) {
    struct Case {
        const char* name;
        std::filesystem::path folder;
    };
    const Case cases[] = {
        {"plain folder", repo_},
        {"missing folder", temp_ / "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json probe = GameplayTrace::ProbeRevision(c.folder);
        EXPECT_EQ(probe, (nlohmann::json{{"revision", "unavailable"}, {"status", "unavailable"},
                                         {"worktree", "unavailable"}}));
    }
}

TEST_F(GitProbeTest, UnbornHeadIsUnavailable) {
    Git(repo_, {"init", "-q"});
    // After init there is a repository but no commit, so HEAD names nothing that rev-parse could
    // resolve.
    EXPECT_EQ(GameplayTrace::RunGitQuery(repo_, "rev-parse", "HEAD"), "unavailable");
    EXPECT_EQ(GameplayTrace::ProbeRevision(repo_)["status"], "unavailable");
}

// A repository may name programs in its configuration: a file-system monitor, and a
// clean filter that git runs on a changed file to compare it. The probe runs neither;
// each fixture is shown real by a plain git status that does run the program.
TEST_F(GitProbeTest, RepositoryConfigurationCannotRunAProgram) {
    Git(repo_, {"init", "-q"});
    WriteFile(repo_ / "tracked.txt", "one\n");
    Git(repo_, {"add", "tracked.txt"});
    Git(repo_, {"commit", "-q", "-m", "first"});

    const std::filesystem::path marker = temp_ / "program-ran";
    const std::filesystem::path program = temp_ / "program.sh";
    // The script leaves a marker file as proof that it ran. The closing cat copies its input to
    // its output, so as a clean filter it passes the content through unchanged.
    WriteFile(program, "#!/bin/sh\ntouch '" + marker.string() + "'\ncat\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    WriteFile(repo_ / ".gitattributes", "* filter=mark\n");

    const struct {
        const char* name;
        const char* key;
    } cases[] = {{"file-system monitor", "core.fsmonitor"}, {"clean filter", "filter.mark.clean"}};
    int step = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Git(repo_, {"config", c.key, program.string()});
        // Same size, new time: git must read the file through the filter to compare it.
        std::filesystem::last_write_time(repo_ / "tracked.txt", std::filesystem::file_time_type::clock::now() +
                                                                   std::chrono::seconds(10 * ++step));
        const nlohmann::json probe = GameplayTrace::ProbeRevision(repo_);
        EXPECT_EQ(probe["status"], "available");
        EXPECT_FALSE(std::filesystem::exists(marker));

        // This must come after the probe: it creates the marker, and a status may also refresh the
        // index, after which the file would no longer need comparing.
        Git(repo_, {"status", "--porcelain"});
        EXPECT_TRUE(std::filesystem::exists(marker));
        std::filesystem::remove(marker);
        Git(repo_, {"config", "--unset", c.key});
    }
}

}  // namespace
