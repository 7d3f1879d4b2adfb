// The window's job state machine fed with synthetic progress, job-done and
// release-check records, and the enable rules of the form's controls.

#include "launcher/window/JobModel.h"
#include "launcher/window/Layout.h"

#include <gtest/gtest.h>

#include <optional>

namespace OV::Launcher {
namespace {

using Kind = WindowAction::Kind;

// Each row gives a state and the expected enable flag of the controls. Two columns stand for a
// pair: disc also covers the save folder field, and chooseDisc also covers the FFmpeg install
// button.
TEST(LauncherJobState, EnableMatrix) {
    struct Case {
        Job busy;
        // These and busy are the inputs; the next line holds the expected flags in the order of
        // the checks below.
        bool verified, discEmpty, savesEmpty, releaseRunning;
        bool disc, chooseDisc, verify, play, setupLog, details, updates;
    };
    // While idle, Verify needs only a chosen disc, whatever the verdict. Play needs a verdict and
    // a save folder as well: rows three and four differ only in savesEmpty, and Play goes from
    // true to false. A running release check turns off nothing but its own button.
    const Case cases[] = {
        // idle
        {Job::None, false, true, true, false, true, true, false, false, true, true, true},
        {Job::None, false, false, false, false, true, true, true, false, true, true, true},
        {Job::None, true, false, false, false, true, true, true, true, true, true, true},
        {Job::None, true, false, true, false, true, true, true, false, true, true, true},  // no save folder: no Play
        {Job::None, true, false, false, true, true, true, true, true, true, true, false},  // a check runs
        // busy: only Setup log, Disc details and (but during updates) Check for updates
        {Job::Verify, true, false, false, false, false, false, false, false, true, true, true},
        {Job::Play, true, false, false, false, false, false, false, false, true, true, true},
        {Job::Update, true, false, false, false, false, false, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "busy " << int(c.busy) << " verified " << c.verified << " discEmpty "
                                        << c.discEmpty << " savesEmpty " << c.savesEmpty);
        FormState state;
        state.busyJob = c.busy;
        state.discVerified = c.verified;
        state.releaseCheckRunning = c.releaseRunning;
        // Whether the two fields are empty is passed beside the state, so a caller has to read the
        // fields anew for each refresh.
        const auto enables = RefreshControls(state, {c.discEmpty, c.savesEmpty});
        EXPECT_EQ(IsEnabled(enables, kDiscField), c.disc);
        EXPECT_EQ(IsEnabled(enables, kSavesField), c.disc);
        EXPECT_EQ(IsEnabled(enables, kChooseDisc), c.chooseDisc);
        EXPECT_EQ(IsEnabled(enables, kInstallFfmpeg), c.chooseDisc);
        EXPECT_EQ(IsEnabled(enables, kVerifyDisc), c.verify);
        EXPECT_EQ(IsEnabled(enables, kPlay), c.play);
        EXPECT_EQ(IsEnabled(enables, kSetupLog), c.setupLog);
        EXPECT_EQ(IsEnabled(enables, kDiscDetails), c.details);
        EXPECT_EQ(IsEnabled(enables, kCheckUpdates), c.updates);
        for (const ControlEnable& e : enables) {  // statics and the bar are never in the list
            // The result is dereferenced at once, so each id in the list must have an entry that
            // FindControlSpec can find.
            const ControlKind kind = FindControlSpec(e.id)->kind;
            EXPECT_TRUE(kind == ControlKind::Edit || kind == ControlKind::Button) << e.id;
        }
        // The table names nine of these fourteen controls; the other five are held only by this
        // count and the kind check above. Adding or removing a field or button means changing the
        // numbers here.
        EXPECT_EQ(enables.size(), 3u + 11u);  // three fields, eleven buttons
    }
}

// The last argument of CheckBegin says whether the disc field is empty. That is tested before the
// verdict: Play with no disc and no verdict asks for a disc, not for a verification.
TEST(LauncherJobState, BeginChecks) {
    FormState state;
    EXPECT_EQ(CheckBegin(state, Job::Verify, true).error, "Choose the .cue, .chd or .bin for your game disc first.");
    EXPECT_EQ(CheckBegin(state, Job::Play, true).error, "Choose the .cue, .chd or .bin for your game disc first.");
    EXPECT_EQ(CheckBegin(state, Job::Play, false).error, "Verify the selected disc before pressing Play.");
    EXPECT_TRUE(CheckBegin(state, Job::Verify, false).start);
    state.discVerified = true;
    EXPECT_TRUE(CheckBegin(state, Job::Play, false).start);
    state.busyJob = Job::Verify;
    // The disc is chosen and verified here, so the running job alone stops Play. It does so
    // without an error text, which means a caller must look at start and not take an empty error
    // as permission.
    const BeginCheck busy = CheckBegin(state, Job::Play, false);
    EXPECT_FALSE(busy.start);
    EXPECT_TRUE(busy.error.empty());
}

// One state goes through start, progress and end in the order the window sees them; each block
// relies on what the one before it left behind.
TEST(LauncherJobState, VerifyJobFromStartToReady) {
    FormState state;
    OnJobStarted(state, Job::Verify);
    EXPECT_EQ(state.busyJob, Job::Verify);
    EXPECT_EQ(state.statusColour, Colour::kAccent);
    EXPECT_EQ(state.discStatus, "Checking disc identity...");
    EXPECT_EQ(state.heading, "Verifying your disc");
    EXPECT_EQ(state.detail, "The whole disc is checked before any assets or game code are used.");

    // The record holds stage, text and percent. During Verify the record's text is not shown: the
    // percent goes into the disc line and the bar, and the detail gets a fixed sentence.
    OnProgress(state, {0, "Verifying BIN checksum...", 42});
    EXPECT_EQ(state.discStatus, "Verifying BIN: 42%");
    EXPECT_EQ(state.detail, "Comparing the complete image with the supported USA dump.");
    EXPECT_EQ(state.progress, 42);
    // Progress at stage 0 is no verdict, however far it has come; here it is set only by the
    // result below.
    EXPECT_FALSE(state.discVerified);

    // The result holds job, verdict and message. An empty message means that nothing went wrong,
    // and no action is returned because no release is waiting.
    const auto actions = OnJobDone(state, {Job::Verify, true, ""});
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(state.busyJob, Job::None);
    EXPECT_TRUE(state.discVerified);
    EXPECT_EQ(state.statusColour, Colour::kSuccess);
    EXPECT_EQ(state.discStatus, "USA disc verified - SHA-256 matches");
    EXPECT_EQ(state.heading, "Ready to play");
    EXPECT_EQ(state.detail, "Your disc is supported. First play prepares assets automatically.");
    EXPECT_EQ(state.progress, 100);
}

// Each row ends a job in one way and lists all that the form shows afterwards.
TEST(LauncherJobState, JobEndings) {
    struct Case {
        Job job;
        // This is the verdict the worker reports; discVerified below is the one the state must end
        // with. They differ in the game files row.
        bool verified;
        std::string message;
        // Empty when the job did not stop in a preparation step. A message without a step gives
        // the heading "Setup needs attention", while a step gives "Setup failed:" and its name.
        std::optional<PrepareStep> failedStep;
        bool discVerified;
        Rgb colour;
        std::string status, heading, detail, details;
        int32_t progress;
    };
    const std::string setupStatus = "USA disc verified - setup needs attention";
    // The bar follows the final verdict, not the success of the job: a failed asset setup still
    // ends at 100, because the disc is verified, and a refused disc ends at 0. Any message turns
    // the details button into "View error".
    const Case cases[] = {
        {Job::Verify, false, "Unsupported or modified disc: checksum mismatch.", {}, false, Colour::kFailure,
         "Disc verification failed", "Unsupported disc selection", "Unsupported or modified disc: checksum mismatch.",
         "View error", 0},
        {Job::Play, true, "", {}, true, Colour::kSuccess, "USA disc verified - SHA-256 matches", "Ready for another session",
         "Your disc is supported. First play prepares assets automatically.", "Disc details", 100},
        {Job::Play, true, "The game did not exit normally: 1", {}, true, Colour::kSuccess, setupStatus,
         "Setup needs attention", "The game did not exit normally: 1", "View error", 100},
        {Job::Play, false, "Missing or unreadable file: /x.bin", PrepareStep::Disc, false, Colour::kFailure,
         "Disc verification failed", "Unsupported disc selection", "Missing or unreadable file: /x.bin", "View error", 0},
        // Steps that are not the disc keep the verdict the job began with.
        {Job::Play, false, "Missing or unreadable file: /game/OV.Desktop", PrepareStep::GameFiles, true,
         Colour::kSuccess, setupStatus, "Setup failed: game files", "Missing or unreadable file: /game/OV.Desktop",
         "View error", 100},
        {Job::Play, true, "The save folder is not writable: /saves", PrepareStep::SaveFolder, true, Colour::kSuccess,
         setupStatus, "Setup failed: save folder", "The save folder is not writable: /saves", "View error", 100},
        {Job::Play, true, "create_directories: Permission denied", PrepareStep::StateFolder, true, Colour::kSuccess,
         setupStatus, "Setup failed: state folder", "create_directories: Permission denied", "View error", 100},
        {Job::Play, true, "Asset setup failed: exit 1", PrepareStep::Assets, true, Colour::kSuccess, setupStatus,
         "Setup failed: assets", "Asset setup failed: exit 1", "View error", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading + " / " + c.message);
        FormState state;
        // This must come before OnJobStarted, which clears the flag for the run. In the game files
        // row the worker reports false, yet the state ends true, and that true can only come from
        // the verdict set here.
        state.discVerified = c.job == Job::Play;  // Play begins only on a verified disc
        OnJobStarted(state, c.job);
        JobResult result{c.job, c.verified, c.message};
        result.failedStep = c.failedStep;
        // No release is pending in any row, so even a failed job returns no action: its error is
        // shown in the form and not in a message box.
        EXPECT_TRUE(OnJobDone(state, result).empty());
        EXPECT_EQ(state.busyJob, Job::None);
        EXPECT_EQ(state.discVerified, c.discVerified);
        EXPECT_EQ(state.jobMessage, c.message);
        EXPECT_EQ(state.statusColour, c.colour);
        EXPECT_EQ(state.discStatus, c.status);
        EXPECT_EQ(state.heading, c.heading);
        EXPECT_EQ(state.detail, c.detail);
        EXPECT_EQ(state.detailsButton, c.details);
        EXPECT_EQ(state.progress, c.progress);
        // Play is offered again once the cause is fixed, without another disc check.
        EXPECT_EQ(IsEnabled(RefreshControls(state, {false, false}), kPlay), c.discVerified);
    }
}

// Starting Play withdraws the verdict for the time being, and later progress brings it back before
// the job has ended.
TEST(LauncherJobState, PlayProgressMarksTheDiscVerified) {
    FormState state;
    state.discVerified = true;
    OnJobStarted(state, Job::Play);
    EXPECT_FALSE(state.discVerified);
    // A stage 2 record is enough to restore the verdict and its colour. Unlike in Verify, the text
    // goes to the detail unchanged, and the percent of -1 is stored as it is, not raised to 0.
    OnProgress(state, {2, "Extracting the disc...", -1});
    EXPECT_TRUE(state.discVerified);
    EXPECT_EQ(state.statusColour, Colour::kSuccess);
    EXPECT_EQ(state.heading, "Preparing your game");
    EXPECT_EQ(state.detail, "Extracting the disc...");
    EXPECT_EQ(state.progress, -1);
    // Stage 5 is the one RunLauncherJob posts when the game is started, and it changes the heading
    // from preparing to playing.
    OnProgress(state, {5, "Close the game window to return to the launcher.", 100});
    EXPECT_EQ(state.heading, "Game session");
    EXPECT_EQ(state.progress, 100);
}

// The flag given to OnDiscFieldChanged says whether the field is now empty.
TEST(LauncherJobState, DiscFieldChangesResetTheVerdictOnlyWhenIdle) {
    FormState state;
    OnJobStarted(state, Job::Verify);
    // A failed verification comes first so that there is an error text, a failure colour and a
    // "View error" button for the edit to clear.
    OnJobDone(state, {Job::Verify, false, "bad"});
    OnDiscFieldChanged(state, false);
    EXPECT_FALSE(state.discVerified);
    EXPECT_TRUE(state.jobMessage.empty());
    EXPECT_EQ(state.statusColour, Colour::kMuted);
    EXPECT_EQ(state.discStatus, "Disc selection changed - verify to continue");
    EXPECT_EQ(state.detail, "Only the exact supported USA dump can start the game.");
    EXPECT_EQ(state.detailsButton, "Disc details");
    OnDiscFieldChanged(state, true);
    EXPECT_EQ(state.discStatus, "No disc selected");

    // While a job runs the same call must change nothing, or the status line of the running job
    // would be lost.
    OnJobStarted(state, Job::Verify);
    OnDiscFieldChanged(state, true);
    EXPECT_EQ(state.discStatus, "Checking disc identity...");
}

TEST(LauncherJobState, UpdateJob) {
    // The .invalid domain is reserved and never resolves, so these addresses cannot lead to a real
    // host.
    const ReleaseOffer release{"v1.3.0", "https://example.invalid/r/v1.3.0", "https://example.invalid/p.zip", 10,
                               std::string(64, 'A')};
    EXPECT_EQ(UpdateOfferText(release, "1.2.0"), "Version v1.3.0 is available. You have 1.2.0.");
    EXPECT_EQ(ReleasePageQuestion("X"), "X\n\nOpen the release page to download it?");

    FormState state;
    // The verdict is set by hand so that the checks below can show that an update leaves it and
    // the disc line alone.
    state.discStatus = "USA disc verified - SHA-256 matches";
    state.discVerified = true;
    OnUpdateStarted(state, release);
    EXPECT_EQ(state.busyJob, Job::Update);
    EXPECT_EQ(state.heading, "Updating to version v1.3.0");
    EXPECT_EQ(state.detail, "Starting the download...");
    // Verify sends stage 0 too, but there the percent fills the disc line. The running job, not
    // the stage, decides where progress is shown.
    OnProgress(state, {0, "Unpacking the update...", -1});
    EXPECT_EQ(state.detail, "Unpacking the update...");
    EXPECT_EQ(state.progress, -1);
    EXPECT_EQ(state.discStatus, "USA disc verified - SHA-256 matches");  // the disc line stays

    // Both endings start from the same running update, so the failure is played on a copy and the
    // original stays busy for the success below.
    FormState failed = state;
    // The false in an Update result says nothing about the disc: the state's own verdict survives
    // it, and with it the bar at 100.
    auto actions = OnJobDone(failed, {Job::Update, false, "No space left."});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].kind, Kind::ShowError);
    EXPECT_EQ(actions[0].text, "The update was not installed.\n\nNo space left.");
    EXPECT_EQ(failed.heading, "Update not installed");
    EXPECT_EQ(failed.detail, "No space left.");
    EXPECT_EQ(failed.progress, 100);  // the disc is still verified
    EXPECT_TRUE(failed.discVerified);

    // This differs from the failure above only in its empty message, so the message alone decides
    // between a restart and an error.
    actions = OnJobDone(state, {Job::Update, false, ""});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].kind, Kind::Restart);
    EXPECT_EQ(state.progress, 100);
}

// Each row runs one whole check: begin, start, result. The result must free the button again
// whether it brought a release, an error or nothing new.
TEST(LauncherJobState, ReleaseChecks) {
    const ReleaseOffer newer{"v2.0", "https://example.invalid/r/v2.0", "", 0, ""};
    struct Case {
        // A silent check still offers a newer release, but keeps quiet about being up to date and
        // about errors.
        bool silent;
        Job busy;
        ReleaseCheckResult result;
        std::string installed;
        std::vector<WindowAction> actions;
        // True when the release must wait in the state instead of being returned as an action.
        bool pending;
    };
    // The tag "v2.0" counts as equal to the installed "2.0", so the leading v does not matter. An
    // empty installed version cannot be compared, and the user is told the latest tag instead of
    // getting an offer.
    const std::vector<Case> cases = {
        {false, Job::None, newer, "1.0", {{Kind::OfferUpdate, "", "", newer}}, false},
        {true, Job::None, newer, "1.0", {{Kind::OfferUpdate, "", "", newer}}, false},
        {true, Job::Play, newer, "1.0", {}, true},  // kept back until the job ends
        {false, Job::None, newer, "2.0", {{Kind::ShowInfo, "Check for updates", "You have the latest version (2.0).", {}}},
         false},
        {true, Job::None, newer, "2.0", {}, false},
        {false, Job::None, newer, "",
         {{Kind::ShowInfo, "Check for updates",
           "The latest release is v2.0. This copy has no comparable version number.", {}}},
         false},
        {false, Job::None, Core::MakeError("offline"), "1.0", {{Kind::ShowError, "", "Cannot check for updates.\n\noffline", {}}},
         false},
        {true, Job::None, Core::MakeError("offline"), "1.0", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "silent " << c.silent << " busy " << int(c.busy) << " installed " << c.installed);
        FormState state;
        state.busyJob = c.busy;
        // This also holds for the row with Play running: of the jobs tried here, only an update
        // blocks a release check, as the end of this test shows.
        ASSERT_TRUE(CanBeginReleaseCheck(state));
        OnReleaseCheckStarted(state, c.silent);
        EXPECT_EQ(state.updatesButton, "Checking...");
        EXPECT_FALSE(CanBeginReleaseCheck(state));
        // Whole action lists are compared, including the release carried by an offer, so an extra
        // or missing action fails as well.
        EXPECT_EQ(OnReleaseChecked(state, c.result, c.installed), c.actions);
        EXPECT_FALSE(state.releaseCheckRunning);
        EXPECT_EQ(state.updatesButton, "Check for updates");
        EXPECT_EQ(state.pendingRelease.has_value(), c.pending);
    }
    FormState updating;
    updating.busyJob = Job::Update;
    EXPECT_FALSE(CanBeginReleaseCheck(updating));
}

// The release arrives while Play runs, waits in pendingRelease and is handed out by OnJobDone.
// Callers must therefore carry out the actions of every finished job, even a successful one, which
// has none of its own.
TEST(LauncherJobState, AKeptBackReleaseIsOfferedWhenTheJobEnds) {
    FormState state;
    OnJobStarted(state, Job::Play);
    OnReleaseCheckStarted(state, true);
    OnReleaseChecked(state, ReleaseOffer{"v9", "https://example.invalid/r/v9", "", 0, ""}, "1.0");
    ASSERT_TRUE(state.pendingRelease);
    const auto actions = OnJobDone(state, {Job::Play, true, ""});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].kind, Kind::OfferUpdate);
    EXPECT_EQ(actions[0].release->tag, "v9");
    // The waiting release is cleared when it is handed out; otherwise the next job to end would
    // offer it a second time.
    EXPECT_FALSE(state.pendingRelease);
}

// The second value returned tells the caller whether the text begins with an error.
TEST(LauncherJobState, DiscDetailsPutTheLastErrorFirst) {
    FormState state;
    auto [text, error] = DiscDetailsText(state);
    EXPECT_FALSE(error);
    // Only the beginning up to the "BIN size: " label is compared, so the size itself is not fixed
    // by this test.
    EXPECT_EQ(text.rfind("Supported disc: Ostrevane USA (SLUS-07713)\nSingle BINARY file / TRACK 01 MODE2/2352 / "
                         "INDEX 01 00:00:00\nBIN size: ",
                         0),
              0u);
    EXPECT_NE(text.find("a CHD must decode to that exact BIN."), std::string::npos);
    state.jobMessage = "Disc verification failed badly.";
    auto [withError, isError] = DiscDetailsText(state);
    EXPECT_TRUE(isError);
    // The standard text follows unchanged after one blank line, which is why the text taken before
    // the error was set can be reused.
    EXPECT_EQ(withError, "Disc verification failed badly.\n\n" + text);
}

}  // namespace
}  // namespace OV::Launcher
