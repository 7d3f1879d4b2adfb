// The worker bodies of the window's jobs with stand-in operations: the records they
// post, in order, and the queue that carries them to the window.

#include "launcher/window/JobServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>

namespace OV::Launcher {
namespace {

struct Harness {
    std::shared_ptr<WindowQueue> queue = std::make_shared<WindowQueue>();
    std::shared_ptr<JobServices> services = std::make_shared<JobServices>();
    std::vector<std::string> gameArguments;

    JobContext Context() { return {queue, services, "/game", "/state"}; }
    // Taking the records empties the queue, so each call returns only what was posted since the
    // last one. The copy into a vector is for access by index.
    std::vector<WindowRecord> Records() {
        auto taken = queue->TakeAll();
        return {taken.begin(), taken.end()};
    }
};

// Three percents and one result make four records. The worker adds stage 0 and the text itself, as
// verifyDisc reports bare numbers.
TEST(LauncherJobThreads, VerifyPostsEachPercentThenOneResult) {
    Harness h;
    h.services->verifyDisc = [](const std::filesystem::path& image, const JobServices::PercentProgress& progress) -> Core::Status {
        EXPECT_EQ(image, "/discs/a.cue");
        for (int p : {0, 50, 100}) progress(p);
        return {};
    };
    RunLauncherJob(h.Context(), {"/discs/a.cue", "/saves", {}}, Job::Verify);
    const auto records = h.Records();
    ASSERT_EQ(records.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        const auto& progress = std::get<JobProgress>(records[i]);
        EXPECT_EQ(progress, (JobProgress{0, "Verifying BIN checksum...", i * 50}));
    }
    const auto& result = std::get<JobResult>(records[3]);
    EXPECT_EQ(result.job, Job::Verify);
    EXPECT_TRUE(result.verified);
    EXPECT_TRUE(result.message.empty());

    h.services->verifyDisc = [](const std::filesystem::path&, const JobServices::PercentProgress&) -> Core::Status {
        return Core::MakeError("Unsupported or modified disc: checksum mismatch.");
    };
    RunLauncherJob(h.Context(), {"/discs/a.cue", {}, {}}, Job::Verify);
    const auto failed = h.Records();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_FALSE(std::get<JobResult>(failed[0]).verified);
    EXPECT_EQ(std::get<JobResult>(failed[0]).message, "Unsupported or modified disc: checksum mismatch.");
}

// Each case fixes how preparation ends and what the game returns, then checks the one JobResult
// that comes of it.
TEST(LauncherJobThreads, PlayOutcomes) {
    using Step = PrepareStep;
    struct Case {
        const char* name;
        Step step;  // where preparation ends
        Core::Result<std::filesystem::path> prepared;
        // In the rows where preparation fails this 0 is never used, because runProcess must not be
        // called at all.
        Core::Result<int32_t> exit;
        bool verified;
        // Empty when preparation reached Done. A game that ends badly or does not start is
        // reported by its message alone.
        std::optional<Step> failedStep;
        std::string message;
        bool gameStarted;
    };
    const auto assets = std::filesystem::path("/state/assets");
    // Disc and GameFiles end unverified, SaveFolder and Assets verified. Any exit code but 0 gives
    // a message with the signed number, so -1073741819 keeps its minus. Failing to start the game
    // uses the same opening words, followed by the error text.
    const std::vector<Case> cases = {
        {"clean exit", Step::Done, assets, 0, true, {}, "", true},
        {"exit 1", Step::Done, assets, 1, true, {}, "The game did not exit normally: 1", true},
        {"negative exit", Step::Done, assets, -1073741819, true, {}, "The game did not exit normally: -1073741819", true},
        {"no start", Step::Done, assets, Core::MakeError("Cannot start OV.Desktop."), true, {},
         "The game did not exit normally: Cannot start OV.Desktop.", true},
        {"refused disc", Step::Disc, Core::MakeError("Unsupported disc."), 0, false, Step::Disc, "Unsupported disc.", false},
        {"missing game file", Step::GameFiles, Core::MakeError("Missing or unreadable file: /game/OV.Desktop"), 0, false,
         Step::GameFiles, "Missing or unreadable file: /game/OV.Desktop", false},
        {"save folder", Step::SaveFolder, Core::MakeError("The save folder is not writable: /saves"), 0, true,
         Step::SaveFolder, "The save folder is not writable: /saves", false},
        {"conversion failed", Step::Assets, Core::MakeError("Asset setup failed: exit 1"), 0, true, Step::Assets,
         "Asset setup failed: exit 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // Capturing the case by reference is fine because the job runs to its end inside this loop
        // step. Both progress records are sent in every row, even for the refused disc, so stage 3
        // there must not turn the verdict to true.
        h.services->prepare = [&](const Settings& settings, const std::filesystem::path& game,
                                  const std::filesystem::path& state, const JobServices::StageProgress& progress,
                                  PrepareStep* step) {
            EXPECT_EQ(settings.saves, "/saves");
            EXPECT_EQ(game, "/game");
            EXPECT_EQ(state, "/state");
            progress({0, "Verifying BIN checksum...", 10});
            // Progress stages say nothing about the verdict: only the step does.
            progress({3, "Converting...", -1});
            *step = c.step;
            return c.prepared;
        };
        // The assets parameter hides the outer variable of that name: the path comes from what
        // prepare returned, and the check of the arguments below shows that it was passed on.
        h.services->gameCommandLine = [](const std::filesystem::path& game, const std::filesystem::path& assets,
                                         const Settings& settings) {
            return std::vector<std::string>{(game / "OV.Desktop").string(), "--data", assets.string(), "--save-dir",
                                            settings.saves.string()};
        };
        std::vector<std::string> ran;
        h.services->runProcess = [&](const std::vector<std::string>& arguments, const std::filesystem::path& output) {
            EXPECT_TRUE(output.empty());  // the game's output is not captured
            ran = arguments;
            return c.exit;
        };
        RunLauncherJob(h.Context(), {"/discs/a.cue", "/saves", "/usr/bin/ffmpeg"}, Job::Play);
        const auto records = h.Records();
        // Two progress records from prepare and the result make three; a started game adds the
        // stage 5 record and makes four.
        ASSERT_GE(records.size(), 3u);
        const auto& result = std::get<JobResult>(records.back());
        EXPECT_EQ(result.job, Job::Play);
        EXPECT_EQ(result.verified, c.verified);
        EXPECT_EQ(result.failedStep, c.failedStep);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(std::get<JobProgress>(records[0]).stage, 0);
        if (c.gameStarted) {
            // The last record but one must be the notice about the game window, with nothing
            // between it and the result.
            EXPECT_EQ(std::get<JobProgress>(records[records.size() - 2]),
                      (JobProgress{5, "Close the game window to return to the launcher.", 100}));
            EXPECT_EQ(ran, (std::vector<std::string>{"/game/OV.Desktop", "--data", "/state/assets", "--save-dir", "/saves"}));
        } else {
            // The list is filled only by runProcess, so its being empty proves that no game was
            // started after a failed preparation.
            EXPECT_TRUE(ran.empty());
        }
        // Only the last record may be a JobResult. A second one would end the job twice for the
        // window.
        for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_TRUE(std::holds_alternative<JobProgress>(records[i]));
    }
}

// The step written through the pointer is all the worker has left when prepare throws, so prepare
// must set it before work that may throw. StateFolder counts as past the disc check, hence the
// verified result. The exception has to be caught in the worker body, since one that leaves a
// thread's function ends the whole program.
TEST(LauncherJobThreads, AnExceptionEndsTheJobWithItsStepAndText) {
    Harness h;
    h.services->prepare = [](const Settings&, const std::filesystem::path&, const std::filesystem::path&,
                             const JobServices::StageProgress& progress,
                             PrepareStep* step) -> Core::Result<std::filesystem::path> {
        progress({1, "Checking the game files...", 0});
        *step = PrepareStep::StateFolder;
        throw std::runtime_error("rename: Permission denied");
    };
    RunLauncherJob(h.Context(), {"/a.bin", "/saves", {}}, Job::Play);
    const auto records = h.Records();
    ASSERT_EQ(records.size(), 2u);
    const auto& result = std::get<JobResult>(records[1]);
    EXPECT_TRUE(result.verified);
    EXPECT_EQ(result.failedStep, PrepareStep::StateFolder);
    EXPECT_EQ(result.message, "rename: Permission denied");
}

// The script's output goes to a file of the state folder made afresh: a link left in its
// place (or anywhere else) is never written through.
TEST(LauncherJobThreads, InstallScriptOutputStaysInTheStateFolder) {
    OV::Test::TempDir dir;
    Harness h;
    const std::filesystem::path log = dir / kInstallLogName;
    OV::Test::WriteFile(dir / "victim", "untouched");
    // The link stands where the log will go. Opening that path for writing without removing it
    // first would change "victim".
    std::filesystem::create_symlink(dir / "victim", log);
    std::filesystem::path written;
    // These checks run at the moment the script would start: by then the log must already exist as
    // a regular file. symlink_status does not follow links, so one left in place would be noticed.
    h.services->runProcess = [&](const std::vector<std::string>& arguments, const std::filesystem::path& output) {
        EXPECT_EQ(arguments, (std::vector<std::string>{"/bin/sh", "/game/ov-install-ffmpeg.sh"}));
        written = output;
        EXPECT_EQ(std::filesystem::symlink_status(output).type(), std::filesystem::file_type::regular);
        std::ofstream(output, std::ios::app) << "FFmpeg is installed: /usr/bin/ffmpeg\n\n";
        return Core::Result<int32_t>(0);
    };
    JobContext context = h.Context();
    // This run creates real files, so the "/state" marker is replaced by the temporary folder.
    context.stateFolder = dir.Path();
    const ShellOutcome outcome = RunInstallScript(context, "/game/ov-install-ffmpeg.sh");
    EXPECT_EQ(written, log);
    EXPECT_TRUE(outcome.install);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.text, "FFmpeg is installed: /usr/bin/ffmpeg");
    EXPECT_EQ(OV::Test::ReadFile(dir / "victim"), "untouched");
    // The log is gone once its text has been taken over. symlink_status is used here too, as
    // exists on the path alone would also report a broken link as absent.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(log)));

    // When the shell cannot be started there is no output to show, and the start error takes its
    // place as the text.
    h.services->runProcess = [](const std::vector<std::string>&, const std::filesystem::path&) {
        return Core::Result<int32_t>(Core::MakeError("Cannot start /bin/sh"));
    };
    const ShellOutcome failed = RunInstallScript(context, "/game/ov-install-ffmpeg.sh");
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.text, "Cannot start /bin/sh");
}

// Both bodies report through the same queue, and Records empties it between the three runs.
TEST(LauncherJobThreads, UpdateAndReleaseCheck) {
    Harness h;
    const ReleaseOffer release{"v2", "https://example.invalid/r/v2", "https://example.invalid/p.zip", 5, std::string(64, 'B')};
    h.services->installUpdate = [&](const ReleaseOffer& offered, const std::filesystem::path& game,
                                    const JobServices::TextProgress& progress) -> Core::Status {
        EXPECT_EQ(offered.tag, "v2");
        EXPECT_EQ(game, "/game");
        // The update reports only text and percent; the worker turns them into a JobProgress with
        // stage 0.
        progress("Unpacking the update...", -1);
        // The message has two lines and must arrive whole, with its line break.
        return Core::MakeError("The new launcher did not start correctly.\nYour current version was not changed.");
    };
    RunUpdateJob(h.Context(), release);
    auto records = h.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::get<JobProgress>(records[0]), (JobProgress{0, "Unpacking the update...", -1}));
    EXPECT_EQ(std::get<JobResult>(records[1]).job, Job::Update);
    EXPECT_FALSE(std::get<JobResult>(records[1]).verified);
    EXPECT_EQ(std::get<JobResult>(records[1]).message,
              "The new launcher did not start correctly.\nYour current version was not changed.");

    // A release check posts one record and no progress, on success as on failure.
    h.services->fetchLatestRelease = [&]() -> Core::Result<ReleaseOffer> { return release; };
    RunReleaseCheck(h.Context());
    records = h.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::get<ReleaseCheckResult>(records[0]).Value().tag, "v2");

    // An exception must also become a record. OnReleaseChecked is what clears the running flag, so
    // without an answer the window could not begin another check.
    h.services->fetchLatestRelease = []() -> Core::Result<ReleaseOffer> { throw std::runtime_error("no network"); };
    RunReleaseCheck(h.Context());
    records = h.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::get<ReleaseCheckResult>(records[0]).ErrorText(), "no network");
}

// The callback stands for the window's wake-up call and is counted after each step.
TEST(LauncherJobThreads, QueueWakesOnceKeepsOrderAndRefusesAfterClose) {
    int wakes = 0;
    WindowQueue queue([&] { ++wakes; });
    // The first record in an empty queue wakes the window and the second does not. TakeAll then
    // arms the wake-up again, so the next Post raises the count to 2.
    EXPECT_TRUE(queue.Post(JobProgress{0, "a", 1}));
    EXPECT_TRUE(queue.Post(JobProgress{0, "b", 2}));
    EXPECT_EQ(wakes, 1);  // the window drains everything that came meanwhile
    auto taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(std::get<JobProgress>(taken[0]).text, "a");
    EXPECT_TRUE(queue.Post(JobResult{Job::Verify, true, ""}));
    EXPECT_EQ(wakes, 2);
    queue.Close();
    EXPECT_TRUE(queue.Closed());
    // A poster learns from the false that the window no longer listens; the record is not kept and
    // nobody is woken.
    EXPECT_FALSE(queue.Post(JobResult{Job::Verify, true, ""}));
    EXPECT_EQ(wakes, 2);
    // The result posted before Close had not been taken yet, so closing also drops what was still
    // waiting. A window that wants those records must take them first.
    EXPECT_TRUE(queue.TakeAll().empty());
}

// Four threads post 500 progress records and one result each, which makes 2004. The stage field
// carries the poster's number and the percent its running count. The queue has no wake-up callback
// here, so posting must work without one.
TEST(LauncherJobThreads, ManyPostersNeverLoseAFinalRecord) {
    auto queue = std::make_shared<WindowQueue>();
    std::vector<std::thread> threads;
    // The thread number is captured by value, because the loop changes t while earlier threads are
    // still running.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) queue->Post(JobProgress{t, "", i});
            queue->Post(JobResult{Job::Verify, false, std::to_string(t)});
        });
    // Joining before TakeAll makes sure that all posts are in, so a smaller count means a lost
    // record.
    for (auto& thread : threads) thread.join();
    const auto records = queue->TakeAll();
    ASSERT_EQ(records.size(), 4u * 501u);
    // Starting at -1 makes 0 the expected first percent. Threads may interleave freely, but a gap,
    // a repeat or a swap within one poster breaks the step of one.
    std::vector<int> last(4, -1);
    int results = 0;
    for (const auto& record : records) {
        if (const auto* p = std::get_if<JobProgress>(&record)) {
            EXPECT_EQ(p->percent, last[p->stage] + 1);  // each poster's records in its own order
            last[p->stage] = p->percent;
        } else {
            ++results;
        }
    }
    EXPECT_EQ(results, 4);
}

}  // namespace
}  // namespace OV::Launcher
