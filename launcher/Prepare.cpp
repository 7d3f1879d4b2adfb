/*
 * Checks the game files, the disc and the save folder, then returns a ready assets folder,
 * extracting only when the existing one does not match the disc. Prepare records its current step
 * before each phase, so after a failure the caller can read which one failed. New assets are built
 * in a staging folder beside the live one and renamed into place only after they have been
 * verified. RemoveStaleAssetFolders clears what failed runs and earlier swaps leave behind,
 * recognizing the folders by the names Prepare gives them.
 */
#include "launcher/Prepare.h"

#include "content/Disc.h"
#include "core/Folders.h"
#include "core/Log.h"
#include "extract/FfmpegTools.h"
#include "game/save/SaveStorage.h"
#include "core/Process.h"
#include "launcher/AssetInventory.h"
#include "launcher/CueCheck.h"
#include "launcher/GameFiles.h"
#include "launcher/Verify.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace OV::Launcher {
namespace fs = std::filesystem;

namespace {

// Serves as a source of name suffixes, not as a date: 12 s and 5 ns give 12000000005. The clock
// can restart at boot, so a value may come up again.
uint64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// True only if the whole text was written and the close succeeded, since some file systems report
// a write error only at close. O_NOFOLLOW makes the open fail if a symbolic link stands at the
// name.
bool WriteProbe(const fs::path& probe) {
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    static constexpr char kText[] = "write check";
    size_t done = 0;
    bool ok = true;
    // The 11 characters may go out in several partial writes. An interrupted call is repeated,
    // while a result of 0 counts as failure and so cannot loop forever.
    while (ok && done < sizeof kText - 1) {
        const ssize_t written = ::write(fd, kText + done, sizeof kText - 1 - done);
        if (written < 0 && errno == EINTR) continue;
        ok = written > 0;
        if (ok) done += static_cast<size_t>(written);
    }
    // The close stands first so that it runs even when writing has failed.
    return (::close(fd) == 0) && ok;
}

// Proves the save folder writable with a file that is removed at once.
Core::Status ProbeSaveFolder(const fs::path& directory, const fs::path& configured) {
    const fs::path probe = directory / fmt::format(".launcher-check-{}-{}", ::getpid(), MonotonicNanoseconds());
    const bool written = WriteProbe(probe);
    std::error_code removeError;
    // Tried even after a failed write, because the open may already have created the file.
    const bool removed = fs::remove(probe, removeError);
    if (!written) {
        std::string message = "The save folder is not writable: " + configured.string();
        if (removeError) message += "; probe cleanup: " + removeError.message();
        return Core::MakeError(message);
    }
    // remove gives false without an error code when the file is already gone; ENOENT then supplies
    // the text.
    if (!removed)
        return Core::MakeError(fmt::format("Cannot remove save-folder write check: {}: {}", probe.string(),
                                           std::strerror(removeError ? removeError.value() : ENOENT)));
    return {};
}

// "assets-staging-12000000005" matches; "assets", "assets-staging-" and "assets-staging-12b" do
// not. The names must stay in step with those Prepare builds, or old folders are no longer cleaned
// up.
bool IsGenerationName(const std::string& name) {
    for (const char* prefix : {"assets-staging-", "assets-previous-"}) {
        const std::string_view p(prefix);
        if (name.size() > p.size() && name.starts_with(p) &&
            name.find_first_not_of("0123456789", p.size()) == std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

// Collects the folders before deleting any, so the listing is not changed while it is being read.
// symlink_status does not follow links, so a link with a matching name is left alone. If the
// listing fails partway, the folders found so far are still removed; a folder that cannot be
// removed is logged and not counted.
int RemoveStaleAssetFolders(const fs::path& stateFolder) {
    std::error_code error;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(stateFolder, error), end; !error && it != end; it.increment(error))
        if (IsGenerationName(it->path().filename().string()) && it->symlink_status(error).type() == fs::file_type::directory)
            stale.push_back(it->path());
    int removed = 0;
    for (const fs::path& folder : stale) {
        std::error_code removeError;
        fs::remove_all(folder, removeError);
        if (removeError)
            Core::LogFormat(Core::LogLevel::Warn, "launcher.prepare", "Cannot remove {}: {}", folder.string(),
                            removeError.message());
        else
            ++removed;
    }
    return removed;
}

Core::Result<fs::path> Prepare(const Settings& settings, const fs::path& gameFolder, const fs::path& stateFolder,
                               const PrepareProgress& progress, PrepareStep* step, const char* ffmpegHint) {
    // Stands in when the caller passes no step pointer, so the assignments below need no null
    // check.
    PrepareStep ignored;
    PrepareStep& at = step ? *step : ignored;

    at = PrepareStep::GameFiles;
    if (Core::Status files = CheckGameFiles(gameFolder); !files)
        return Core::MakeError(files.ErrorText() + "\nExtract the entire tester ZIP.");

    at = PrepareStep::Disc;
    progress({0, "Verifying the supported USA disc...", 0});
    Core::Result<VerifiedDisc> verified =
        VerifyDisc(settings.cue, [&](int percent) { progress({0, "Verifying BIN checksum...", percent}); });
    if (!verified) return std::move(verified).TakeError();
    const VerifiedDisc& disc = *verified;

    at = PrepareStep::SaveFolder;
    Core::Result<Game::Save::SaveStorage> storage = Game::Save::OpenSaveStorage(settings.saves);
    if (!storage) {
        if (settings.saves.empty()) return std::move(storage).TakeError();
        return Core::MakeError("The save folder cannot be used: " + storage.ErrorText());
    }
    // The probe goes into the folder the storage really opened, while the message names the one
    // from the settings.
    if (Core::Status probed = ProbeSaveFolder(storage->directory, settings.saves); !probed) return std::move(probed).TakeError();

    at = PrepareStep::StateFolder;
    if (Core::Status created = Core::CreateFolders(stateFolder, "state folder"); !created) return std::move(created).TakeError();
    progress({1, "Disc verified. Checking prepared assets...", -1});

    // Goes back to Disc because a failure to open or recognize the image concerns the disc, not
    // the state folder.
    at = PrepareStep::Disc;
    Core::Result<std::unique_ptr<Content::Disc>> opened = Content::Disc::Open(disc.image);
    if (!opened) return std::move(opened).TakeError();
    if (!(*opened)->FindEntry("SLUS_077.13")) return Core::MakeError("This build requires Ostrevane USA (SLUS-07713).");

    at = PrepareStep::Assets;
    const fs::path assets = stateFolder / "assets";
    // Returning here means FFmpeg is needed only when assets have to be made.
    if (CheckAssetInventory(assets, disc)) {
        at = PrepareStep::Done;
        progress({5, "Assets ready. No extraction needed.", 100});
        return assets;
    }
    progress({1, "Preparing verified game assets. The game will start when complete.", -1});

    if (!RequireReadableFile(settings.ffmpeg)) {
        const std::string where =
            settings.ffmpeg.empty() ? std::string() : fmt::format("No readable FFmpeg at {}. ", settings.ffmpeg.string());
        return Core::MakeError("FFmpeg is required for first-time setup. " + where + ffmpegHint);
    }
    const fs::path log = stateFolder / "setup.log";
    // Shows that the file can actually be run, which being readable does not prove; both a failed
    // start and a non-zero exit code stop the setup.
    const Core::Result<int32_t> version =
        Core::RunProcess({settings.ffmpeg.string(), "-version"}, log, Extract::kEncoderListTimeLimit);
    if (!version || *version != 0) return Core::MakeError("FFmpeg could not run. See " + log.string());
    if (auto encoders = Extract::CheckFfmpegEncoders(settings.ffmpeg, stateFolder / "ffmpeg-encoders.txt"); !encoders)
        return std::move(encoders).TakeError();

    // Earlier failed stagings and replaced generations would otherwise pile up, one
    // whole data folder per attempt.
    RemoveStaleAssetFolders(stateFolder);
    // Taken after the cleanup, since a staging folder made earlier would match its name test and
    // be deleted. The same number later names the previous generation.
    const uint64_t generation = MonotonicNanoseconds();
    const fs::path staging = stateFolder / fmt::format("assets-staging-{}", generation);
    // create_directory gives false when the folder already exists, so a repeated number cannot mix
    // new files into old ones; other errors are thrown.
    if (!fs::create_directory(staging)) return Core::MakeError("Setup staging already exists: " + staging.string());

    const std::string extract = (gameFolder / kExtractProgram).string();
    std::error_code sizeError;
    // On failure file_size returns the largest uintmax_t, so the error code has to decide, and 0
    // is used instead.
    const uintmax_t imageBytes = fs::file_size(disc.image, sizeError);
    const std::chrono::milliseconds childLimit =
        Core::TimeLimitForInput(sizeError ? 0 : imageBytes, kSetupTimeBase, kSetupTimePerMebibyte);
    progress({2, "Preparing disc files, intro and streamed audio...", -1});
    if (Core::Status ran = RunSetupChild(
            stateFolder, staging,
            {extract, "extract", disc.image.string(), staging.string(), "--ffmpeg", settings.ffmpeg.string()},
            childLimit);
        !ran)
        return std::move(ran).TakeError();
    progress({3, "Importing music and sound banks...", -1});
    // Staging was created empty, so the "disc" folder read here has to come from the extract run,
    // which must therefore go first.
    if (Core::Status ran = RunSetupChild(stateFolder, staging,
                                         {extract, "audio", (staging / "disc").string(), staging.string()}, childLimit);
        !ran)
        return std::move(ran).TakeError();

    // The image stays open but not locked: what was extracted must still be what was
    // verified.
    at = PrepareStep::Disc;
    if (Core::Status unchanged = CheckDiscUnchanged(disc); !unchanged) return std::move(unchanged).TakeError();

    at = PrepareStep::Assets;
    progress({4, "Verifying all prepared assets...", -1});
    if (Core::Status checked = VerifyPreparedAssets(staging, disc, **opened); !checked)
        return Core::MakeError(checked.ErrorText() + "\nIncomplete assets: " + staging.string());

    const fs::path previous = stateFolder / fmt::format("assets-previous-{}", generation);
    const bool hadAssets = fs::exists(assets);
    // A rename cannot replace a folder that has content, so the live assets move aside first.
    if (hadAssets) fs::rename(assets, previous);
    std::error_code activateError;
    fs::rename(staging, assets, activateError);
    if (activateError) {
        // Without earlier assets there is nothing to put back; the staging folder stays until a
        // later preparation clears it.
        if (!hadAssets) return Core::MakeError("Cannot activate prepared assets: " + activateError.message());
        std::error_code restoreError;
        fs::rename(previous, assets, restoreError);
        if (restoreError)
            return Core::MakeError(fmt::format(
                "Cannot activate assets: {}; cannot restore previous assets: {}. Previous assets remain at {}",
                activateError.message(), restoreError.message(), previous.string()));
        // Reached when the earlier assets are back in place; the preparation still counts as
        // failed.
        return Core::MakeError("Cannot activate prepared assets: " + activateError.message());
    }
    // Only a replaced generation can be left at this point, as staging has just become the live
    // folder. A removal that fails is logged and does not undo the success.
    if (hadAssets) RemoveStaleAssetFolders(stateFolder);
    at = PrepareStep::Done;
    progress({5, "Assets ready.", 100});
    return assets;
}

}  // namespace OV::Launcher
