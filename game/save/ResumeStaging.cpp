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

bool ApplyStagedResume() {
    Core::Status finished = Save::FinishResume();
    if (finished) {
        LastResumeError().clear();
        return true;
    }
    LastResumeError() = finished.ErrorText();
    return false;
}

void CancelStagedResumeOnly() { Save::CancelResume(); }

void CancelStagedResume() {
    CancelStagedResumeOnly();
    Save::ResetNativeSaveController();
}

const char* GetLastResumeError() { return LastResumeError().c_str(); }
void ClearLastResumeError() { LastResumeError().clear(); }

}  // namespace OV::Game
