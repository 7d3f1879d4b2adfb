/*
 * Wraps the resume steps for callers outside the save namespace, turning status results into a
 * bool plus a stored error text that lasts until a later success, failure or explicit clear
 * replaces it.
 */
#include "game/save/ResumeStaging.h"

#include "core/Log.h"
#include "game/save/Resume.h"
#include "game/save/SaveController.h"

namespace OV::Game {
namespace {

std::string& LastResumeError() {
    static std::string text;
    return text;
}

}  // namespace

int IsNativeResumeStaged() { return Save::IsResumePending() ? 1 : 0; }

// False for a new game entry, matching FinishResume, which skips the saved room cache in that
// case.
bool StagedResumeKeepsRoomCache() { return Save::IsResumePending() && Save::g_PendingResume.hasNewGameEntry != 1; }

bool ApplyStagedResume() {
    Core::Status finished = Save::FinishResume();
    if (finished) {
        LastResumeError().clear();
        Core::LogFormatPlain(Core::LogLevel::Info, "save", "Native resume applied before room-event dispatch");
        return true;
    }
    LastResumeError() = finished.ErrorText();
    Core::LogFormat(Core::LogLevel::Error, "save", "Native resume failed: {}", finished.ErrorText());
    return false;
}

void CancelStagedResumeOnly() {
    if (Save::IsResumePending()) Core::LogFormatPlain(Core::LogLevel::Info, "save", "Cancelling a staged native resume");
    Save::CancelResume();
}

// Also resets the save controller, which CancelStagedResumeOnly leaves untouched.
void CancelStagedResume() {
    CancelStagedResumeOnly();
    Save::ResetNativeSaveController();
}

// The pointer refers to the stored string, so copy it before the next apply or clear.
const char* GetLastResumeError() { return LastResumeError().c_str(); }
void ClearLastResumeError() { LastResumeError().clear(); }

}  // namespace OV::Game
