/*
 * Computes what the form shows as jobs and release checks start, report and end, without touching
 * a widget. A job passes through CheckBegin, OnJobStarted or OnUpdateStarted, any number of
 * OnProgress calls and then OnJobDone, with busyJob marking the time between start and end. A
 * release check has its own flag and may overlap a Verify or Play job; an offer that arrives
 * meanwhile waits in pendingRelease until OnJobDone hands it out. Dialogs and the restart are
 * returned as actions for the caller to carry out in order.
 */
#include "launcher/window/JobModel.h"

#include "launcher/Release.h"
#include "launcher/Verify.h"
#include "launcher/window/Layout.h"

#include <fmt/format.h>

namespace OV::Launcher {

std::vector<ControlEnable> RefreshControls(const FormState& state, FieldPresence fields) {
    const bool idle = state.busyJob == Job::None;
    std::vector<ControlEnable> enables;
    for (const ControlSpec& spec : LauncherControls()) {
        if (spec.kind != ControlKind::Edit && spec.kind != ControlKind::Button) continue;
        // This is the general rule, and the tests below replace it for single controls. While a
        // Verify job runs, the log and details buttons stay usable, and so does the update check
        // unless one is already running.
        bool enabled = idle || spec.id == kSetupLog || spec.id == kDiscDetails;
        if (spec.id == kPlay) enabled = idle && state.discVerified && !fields.savesEmpty;
        if (spec.id == kVerifyDisc) enabled = idle && !fields.discEmpty;
        // Not tied to idle, because an offer found during a disc job can be kept for later. An
        // update job does block it.
        if (spec.id == kCheckUpdates) enabled = !state.releaseCheckRunning && state.busyJob != Job::Update;
        enables.push_back({spec.id, enabled});
    }
    return enables;
}

bool IsEnabled(const std::vector<ControlEnable>& enables, int32_t id) {
    for (const ControlEnable& entry : enables)
        if (entry.id == id) return entry.enabled;
    // RefreshControls lists only edits and buttons, so an id that is absent belongs to a control
    // that is never disabled.
    return true;
}

void OnDiscFieldChanged(FormState& state, bool discEmpty) {
    // While a job runs the form belongs to that job, and a change to the field must not overwrite
    // its status.
    if (state.busyJob != Job::None) return;
    // The earlier proof was for the earlier selection. Clearing it also disables Play until the
    // new disc is verified.
    state.discVerified = false;
    state.jobMessage.clear();
    state.statusColour = Colour::kMuted;
    state.discStatus = discEmpty ? "No disc selected" : "Disc selection changed - verify to continue";
    state.heading = "Verify your disc to begin";
    state.detail = "Only the exact supported USA dump can start the game.";
    state.detailsButton = "Disc details";
    state.progress = 0;
}

void OnFfmpegFieldChanged(FormState& state, bool ffmpegEmpty) {
    state.ffmpegStatus = ffmpegEmpty ? "FFmpeg not found" : "FFmpeg path selected";
}

void OnFfmpegDetected(FormState& state, bool found) { state.ffmpegStatus = found ? "FFmpeg detected" : "FFmpeg not found"; }

BeginCheck CheckBegin(const FormState& state, Job job, bool discEmpty) {
    // An empty error with start false tells the caller to do nothing and show nothing. This test
    // comes first, so a running job hides the other two complaints.
    if (state.busyJob != Job::None) return {};
    if (discEmpty) return {false, "Choose the .cue, .chd or .bin for your game disc first."};
    if (job == Job::Play && !state.discVerified) return {false, "Verify the selected disc before pressing Play."};
    return {true, {}};
}

void OnJobStarted(FormState& state, Job job) {
    state.busyJob = job;
    // Must be copied before the next line clears discVerified; OnJobDone uses it to restore the
    // disc's standing when a setup step fails.
    state.verifiedAtStart = state.discVerified;
    state.discVerified = false;
    state.jobMessage.clear();
    state.statusColour = Colour::kAccent;
    state.discStatus = "Checking disc identity...";
    state.heading = "Verifying your disc";
    state.detail = "The whole disc is checked before any assets or game code are used.";
    state.progress = 0;
}

std::string UpdateOfferText(const ReleaseOffer& release, const std::string& installed) {
    return fmt::format("Version {} is available. You have {}.", release.tag, installed);
}

std::string UpdateQuestion(const std::string& offer) {
    return offer +
           "\n\nDownload and install it now? The launcher restarts when it finishes. Your saves, settings and prepared "
           "game files are kept.";
}

std::string ReleasePageQuestion(const std::string& offer) { return offer + "\n\nOpen the release page to download it?"; }

// Leaves discVerified and the disc status alone, since an update says nothing about the disc. A
// failed update can therefore return to the same state.
void OnUpdateStarted(FormState& state, const ReleaseOffer& release) {
    state.busyJob = Job::Update;
    state.heading = "Updating to version " + release.tag;
    state.detail = "Starting the download...";
    state.progress = 0;
}

void OnProgress(FormState& state, const JobProgress& progress) {
    // Update reports carry stage 0 too, so they must be caught before the stage test, which would
    // show them as disc verification.
    if (state.busyJob == Job::Update) {
        state.progress = progress.percent;
        state.detail = progress.text;
        return;
    }
    // A stage other than 0 is reported only once the disc has passed, so the disc is marked
    // verified while the job is still running.
    if (progress.stage != 0) {
        state.discVerified = true;
        state.statusColour = Colour::kSuccess;
        state.discStatus = "USA disc verified - SHA-256 matches";
        state.heading = progress.stage == kGameSessionStage ? "Game session" : "Preparing your game";
        state.detail = progress.text;
    } else {
        state.discStatus = fmt::format("Verifying BIN: {}%", progress.percent);
        state.detail = "Comparing the complete image with the supported USA dump.";
    }
    state.progress = progress.percent;
}

// Ends the job and returns the follow-up actions. An empty message is the sign of success for
// every job; the verified flag alone does not mean that the job succeeded.
std::vector<WindowAction> OnJobDone(FormState& state, const JobResult& result) {
    std::vector<WindowAction> actions;
    state.busyJob = Job::None;
    if (result.job == Job::Update) {
        if (result.message.empty()) {
            state.progress = 100;
            actions.push_back({WindowAction::Kind::Restart, {}, {}, {}});
            // Returns before the pending release is looked at: the window is about to close for
            // the restart, so a further offer would be pointless.
            return actions;
        }
        // The bar goes back to what the disc state implies, as the update has overwritten it with
        // its own percentage.
        state.progress = state.discVerified ? 100 : 0;
        state.heading = "Update not installed";
        state.detail = result.message;
        actions.push_back({WindowAction::Kind::ShowError, {}, "The update was not installed.\n\n" + result.message, {}});
    } else {
        // A setup step after (or before) the disc check failed: the disc stays what it was.
        const bool setupFailed =
            result.job == Job::Play && result.failedStep && *result.failedStep != PrepareStep::Disc;
        // If Play fails at the game files step, result.verified is false, but a disc verified at
        // the start stays verified and the bar ends at 100. If it fails at the Disc step,
        // setupFailed is false and the disc loses its standing. A game that exits with an error
        // has no failedStep but is verified, so the heading becomes "Setup needs attention".
        state.discVerified = result.verified || (setupFailed && state.verifiedAtStart);
        state.jobMessage = result.message;
        state.progress = result.verified ? 100 : 0;
        if (result.message.empty()) {
            state.statusColour = Colour::kSuccess;
            state.discStatus = "USA disc verified - SHA-256 matches";
            state.heading = result.job == Job::Verify ? "Ready to play" : "Ready for another session";
            state.detail = "Your disc is supported. First play prepares assets automatically.";
            state.detailsButton = "Disc details";
        } else {
            const bool verified = state.discVerified;
            state.statusColour = verified ? Colour::kSuccess : Colour::kFailure;
            state.discStatus = verified ? "USA disc verified - setup needs attention" : "Disc verification failed";
            state.heading = setupFailed ? fmt::format("Setup failed: {}", PrepareStepName(*result.failedStep))
                            : verified  ? "Setup needs attention"
                                        : "Unsupported disc selection";
            state.detail = result.message;
            state.detailsButton = "View error";
            // Replaces the value set above, which looked only at this job's own result and not at
            // a standing kept from before.
            state.progress = verified ? 100 : 0;
        }
    }
    if (state.pendingRelease) {
        actions.push_back({WindowAction::Kind::OfferUpdate, {}, {}, std::move(state.pendingRelease)});
        // Moving from an optional leaves it engaged, so without the reset the same offer would be
        // made again after the next job.
        state.pendingRelease.reset();
    }
    return actions;
}

const char* PrepareStepName(PrepareStep step) {
    switch (step) {
    case PrepareStep::GameFiles: return "game files";
    case PrepareStep::Disc: return "disc";
    case PrepareStep::SaveFolder: return "save folder";
    case PrepareStep::StateFolder: return "state folder";
    case PrepareStep::Assets: return "assets";
    case PrepareStep::Done: return "done";
    }
    // Reached only for a value outside the enumerators. With no default case above, the compiler
    // can warn when a new step has no name.
    return "setup";
}

bool CanBeginReleaseCheck(const FormState& state) {
    // The same condition enables the update button in RefreshControls; change both together.
    return !state.releaseCheckRunning && state.busyJob != Job::Update;
}

void OnReleaseCheckStarted(FormState& state, bool silent) {
    state.releaseCheckRunning = true;
    // Kept until the answer arrives, when OnReleaseChecked uses it to decide whether failures and
    // "nothing new" are shown.
    state.releaseCheckSilent = silent;
    state.updatesButton = "Checking...";
}

std::vector<WindowAction> OnReleaseChecked(FormState& state, const ReleaseCheckResult& result,
                                           const std::string& installedVersion) {
    std::vector<WindowAction> actions;
    // Cleared before any return, so that a failed check can be repeated.
    state.releaseCheckRunning = false;
    state.updatesButton = "Check for updates";
    if (!result.Ok()) {
        if (!state.releaseCheckSilent)
            actions.push_back({WindowAction::Kind::ShowError, {}, "Cannot check for updates.\n\n" + result.ErrorText(), {}});
        return actions;
    }
    const ReleaseOffer& release = result.Value();
    const int comparison = CompareReleaseVersions(installedVersion, release.tag);
    // A result of 1 leads to an offer, even for a silent check; 0 is reported as up to date, and
    // other values as not comparable.
    if (comparison == 1) {
        // An offer now would interrupt a running job, so it is stored and OnJobDone returns it.
        if (state.busyJob == Job::None)
            actions.push_back({WindowAction::Kind::OfferUpdate, {}, {}, release});
        else
            state.pendingRelease = release;
        return actions;
    }
    if (state.releaseCheckSilent) return actions;
    const std::string text =
        comparison == 0 ? fmt::format("You have the latest version ({}).", installedVersion)
                        : fmt::format("The latest release is {}. This copy has no comparable version number.", release.tag);
    actions.push_back({WindowAction::Kind::ShowInfo, "Check for updates", text, {}});
    return actions;
}

std::pair<std::string, bool> DiscDetailsText(const FormState& state) {
    const SupportedDump& dump = GetSupportedDump();
    std::string details = fmt::format(
        "Supported disc: Ostrevane USA (SLUS-07713)\nSingle BINARY file / TRACK 01 MODE2/2352 / INDEX 01 00:00:00\n"
        "BIN size: {} bytes\nSHA-1: {}\nSHA-256: {}\n\nA different region, modified image or incomplete dump is "
        "rejected. File names do not matter: only the BIN must match exactly, and a CHD must decode to that exact BIN.",
        dump.size, dump.sha1, dump.sha256);
    // jobMessage is set by failed Verify and Play jobs only. A failed update shows its text in its
    // own error box and leaves this one unchanged.
    if (state.jobMessage.empty()) return {std::move(details), false};
    return {state.jobMessage + "\n\n" + details, true};
}

}  // namespace OV::Launcher
