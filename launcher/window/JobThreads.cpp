/*
 * Runs the launcher's long operations on worker threads and reports back only by posting records
 * to the window's queue. Each job body calls a service from the shared context, turns its
 * callbacks into progress records and ends with one result record. Standard exceptions become
 * message texts in the job and release check bodies, because one that left a thread function would
 * end the process. RunInstallScript differs: it posts nothing and returns its outcome to the
 * caller.
 */
#include "core/Log.h"
#include "launcher/window/JobServices.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace OV::Launcher {

namespace {

void Post(const JobContext& context, WindowRecord record) {
    // The queue refuses records only after the window has closed; nobody waits then.
    if (!context.queue->Post(std::move(record)))
        Core::LogFormat(Core::LogLevel::Warn, "launcher", "Cannot deliver launcher progress.");
}

void PostProgress(const JobContext& context, int32_t stage, std::string text, int32_t percent) {
    Post(context, JobProgress{stage, std::move(text), percent});
}

void RunGame(const JobContext& context, const Settings& settings, const std::filesystem::path& assets,
             JobResult& result) {
    // Posted before the process starts, because runProcess returns only when the game has ended.
    PostProgress(context, kGameSessionStage, kGameSessionText, 100);
    const std::vector<std::string> arguments = context.services->gameCommandLine(context.gameFolder, assets, settings);
    const Core::Result<int32_t> exit = context.services->runProcess(arguments, {});
    // Only the message is set here. result.verified stays true, so a crash of the game does not
    // cost the disc its verified state.
    if (!exit.Ok())
        result.message = "The game did not exit normally: " + exit.ErrorText();
    else if (exit.Value() != 0)
        result.message = fmt::format("The game did not exit normally: {}", exit.Value());
}

std::string TrimmedTail(const std::string& text, size_t limit) {
    // The end of the output is kept, as that is where a script's error usually stands. With 2500
    // bytes and a limit of 2000, the first 500 are dropped.
    std::string tail = text.size() > limit ? text.substr(text.size() - limit) : text;
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == ' ')) tail.pop_back();
    return tail;
}

}  // namespace

ShellOutcome RunInstallScript(const JobContext& context, const std::filesystem::path& script) {
    ShellOutcome outcome{true, false, {}};
    const std::filesystem::path output = context.stateFolder / kInstallLogName;
    // Whatever has the name (a link included) goes; the new file is this process's own.
    ::unlink(output.c_str());
    // O_EXCL makes the open fail if the name has reappeared since the unlink, and mode 0600 keeps
    // the log private to the user.
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        outcome.text = fmt::format("Cannot create {}: {}", output.string(), std::strerror(errno));
        return outcome;
    }
    ::close(fd);
    // The descriptor is closed by now; the script's output goes to the file through its path.
    const Core::Result<int32_t> exit = context.services->runProcess({"/bin/sh", script.string()}, output);
    std::stringstream text;
    {
        // The inner scope closes the stream before the file is removed.
        std::ifstream in(output, std::ios::binary);
        text << in.rdbuf();
    }
    ::unlink(output.c_str());
    outcome.succeeded = exit.Ok() && exit.Value() == 0;
    // A script that ran but returned nonzero still shows its output; the error text is for one
    // that could not be run.
    outcome.text = exit.Ok() ? TrimmedTail(text.str(), 2000) : exit.ErrorText();
    return outcome;
}

void RunLauncherJob(const JobContext& context, const Settings& settings, Job job) {
    JobResult result{job, false, {}};
    // Prepare keeps this at the step it is at, so that a failure (or an exception) is
    // told apart: only the Disc step is a refused disc.
    PrepareStep step = PrepareStep::GameFiles;
    // Separates a failed preparation from a failed game session, since both leave a message in the
    // result.
    bool prepared = false;
    try {
        const JobServices& services = *context.services;
        if (job == Job::Verify) {
            const Core::Status verified = services.verifyDisc(
                settings.cue, [&](int32_t percent) { PostProgress(context, 0, kVerifyProgressText, percent); });
            result.verified = verified.Ok();
            if (!verified.Ok()) result.message = verified.ErrorText();
        } else {
            const Core::Result<std::filesystem::path> assets = services.prepare(
                settings, context.gameFolder, context.stateFolder,
                [&](const JobProgress& progress) { Post(context, progress); }, &step);
            prepared = assets.Ok();
            // After a failure the step tells whether the disc had passed: stopping at Disc or
            // earlier gives false, stopping at Assets gives true.
            result.verified = assets.Ok() || step > PrepareStep::Disc;
            if (!assets.Ok())
                result.message = assets.ErrorText();
            else
                RunGame(context, settings, assets.Value(), result);
        }
    } catch (const std::exception& error) {
        result.message = error.what();
        // The exception may have skipped the assignment above, so the flag is worked out again
        // from the last step recorded.
        if (job == Job::Play) result.verified = step > PrepareStep::Disc;
    }
    // If the game exits with code 3, prepared is true and failedStep stays empty; the window then
    // does not blame a setup step.
    if (job == Job::Play && !prepared && !result.message.empty()) result.failedStep = step;
    Post(context, std::move(result));
}

void RunUpdateJob(const JobContext& context, const ReleaseOffer& release) {
    // verified stays false for an update; OnJobDone does not read it for this job.
    JobResult result{Job::Update, false, {}};
    try {
        const Core::Status installed = context.services->installUpdate(
            release, context.gameFolder,
            [&](const std::string& text, int32_t percent) { PostProgress(context, 0, text, percent); });
        if (!installed.Ok()) result.message = installed.ErrorText();
    } catch (const std::exception& error) {
        result.message = error.what();
    }
    Post(context, std::move(result));
}

void RunReleaseCheck(const JobContext& context) {
    // The result must hold something before the try block; the empty error is replaced by the
    // fetched release or by the exception's text.
    ReleaseCheckResult out = Core::MakeError("");
    try {
        out = context.services->fetchLatestRelease();
    } catch (const std::exception& error) {
        out = Core::MakeError(error.what());
    }
    context.queue->Post(std::move(out));
}

}  // namespace OV::Launcher
