#pragma once
// The launcher window's job state: what a Verify, Play or Update job and the release
// check change in the form when they start, report progress and end. Pure functions
// over plain records; the window applies the result to its controls and carries out
// the returned actions (dialogs, the update offer, the restart).

#include "core/Result.h"
#include "launcher/LatestRelease.h"
#include "launcher/Prepare.h"
#include "launcher/window/Look.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace OV::Launcher {

enum class Job : int32_t { None = 0, Verify = 1, Play = 2, Update = 3 };

// One progress report of a job (stage 0 = the disc is still being verified, or the
// update is running; any other stage = the disc has passed; 5 = the game runs).
using JobProgress = ProgressUpdate;

inline constexpr int32_t kGameSessionStage = 5;

// The latest published release.
using ReleaseOffer = LatestRelease;

struct JobResult {
    Job job = Job::None;
    bool verified = false;  // the disc was proven to be the supported dump during this job
    std::string message;    // empty: the job ended without error
    // A Play job whose preparation failed: the step that failed. Only Disc refuses the disc.
    std::optional<PrepareStep> failedStep;
};

// The step's name as the window shows it ("game files", "save folder", ...).
const char* PrepareStepName(PrepareStep step);

using ReleaseCheckResult = Core::Result<ReleaseOffer>;

struct StartupVerify {};

// The end of a shell action that ran beside the window: opening a file or page, or the
// FFmpeg install script.
struct ShellOutcome {
    bool install = false;  // the FFmpeg install script (else opening an item)
    bool succeeded = false;
    std::string text;      // the failure text, or the script's output
};

// What a worker (or the window itself, once) posts to the window thread.
using WindowRecord = std::variant<JobProgress, JobResult, StartupVerify, ReleaseCheckResult, ShellOutcome>;

// Everything of the form that follows the jobs; the three path fields are the widgets' own.
struct FormState {
    Job busyJob = Job::None;
    bool discVerified = false;
    bool verifiedAtStart = false;  // discVerified when the running job began
    Rgb statusColour = Colour::kMuted;
    std::string jobMessage;
    std::string discStatus = "No disc selected";                                         // 114
    std::string heading = "Verify your disc to begin";                                   // 115
    std::string detail = "Only the supported USA dump can prepare assets or start the game.";  // 116
    std::string ffmpegStatus = "FFmpeg not found";                                      // 117
    std::string detailsButton = "Disc details";                                         // 113
    std::string updatesButton = "Check for updates";                                    // 119
    int32_t progress = 0;  // below 0: marquee
    bool releaseCheckRunning = false;
    bool releaseCheckSilent = false;
    std::optional<ReleaseOffer> pendingRelease;
};

// Something the window must do after a state change.
struct WindowAction {
    enum class Kind {
        ShowError,    // error box, caption "Ostrevane Native"
        ShowInfo,     // information box with `title`
        OfferUpdate,  // App::BeginUpdate with `release`
        Restart,      // start the updated launcher and close this window
    };
    Kind kind;
    std::string title;
    std::string text;
    std::optional<ReleaseOffer> release;

    bool operator==(const WindowAction& other) const {
        return kind == other.kind && title == other.title && text == other.text &&
               release.has_value() == other.release.has_value() && (!release || release->tag == other.release->tag);
    }
};

inline constexpr const char* kCloseRefusal =
    "A disc check, setup, update or game session is active. Wait for it to finish or close the game first.";

// The inputs of the enable rules besides the state: whether two fields are empty.
struct FieldPresence {
    bool discEmpty = true;
    bool savesEmpty = true;
};

struct ControlEnable {
    int32_t id;
    bool enabled;
};

// Enable state of the three fields and every button; statics and the bar are always enabled.
std::vector<ControlEnable> RefreshControls(const FormState& state, FieldPresence fields);
bool IsEnabled(const std::vector<ControlEnable>& enables, int32_t id);

// Typing in (or writing) the disc field, when no job runs.
void OnDiscFieldChanged(FormState& state, bool discEmpty);
void OnFfmpegFieldChanged(FormState& state, bool ffmpegEmpty);
void OnFfmpegDetected(FormState& state, bool found);

// Checks of App::Begin before a thread starts: the error text to show, if any.
// No text and false means "do nothing" (a job is already running).
struct BeginCheck {
    bool start = false;
    std::string error;
};
BeginCheck CheckBegin(const FormState& state, Job job, bool discEmpty);
void OnJobStarted(FormState& state, Job job);

// The update offer's first sentence, and its two questions.
std::string UpdateOfferText(const ReleaseOffer& release, const std::string& installed);
std::string UpdateQuestion(const std::string& offer);
std::string ReleasePageQuestion(const std::string& offer);
void OnUpdateStarted(FormState& state, const ReleaseOffer& release);

void OnProgress(FormState& state, const JobProgress& progress);
// The job thread has been joined by the caller.
std::vector<WindowAction> OnJobDone(FormState& state, const JobResult& result);

bool CanBeginReleaseCheck(const FormState& state);
void OnReleaseCheckStarted(FormState& state, bool silent);
// The release-check thread has been joined by the caller. installedVersion is the
// program folder's release.json version (empty when unknown).
std::vector<WindowAction> OnReleaseChecked(FormState& state, const ReleaseCheckResult& result,
                                           const std::string& installedVersion);

// The text of the disc details box (jobMessage first when the last job failed) and
// whether it is an error box.
std::pair<std::string, bool> DiscDetailsText(const FormState& state);

}  // namespace OV::Launcher
