#include "game/save/Resume.h"

namespace OV::Game::Save {

uint8_t g_ResumePending = 0;
PendingResume g_PendingResume{};

Core::Status BeginResume(const SaveState&) { return Core::MakeError("mono/stereo audio consumer is not initialized"); }
bool IsResumePending() { return g_ResumePending != 0; }
Core::Status FinishResume() { return Core::MakeError("no resume is pending"); }
void CancelResume() {}
void ApplyStateGlobals(const SaveStateBody&) {}
void ApplyStatePlayerRecord(Actor&) {}
void ApplyStateCamera() {}
void ApplyStateRoomCache(const SaveStateBody&) {}
void SetMonoSoundIfChanged(bool) {}
bool IsAudioConsumerReady() { return false; }

void ResetResumeState() {
    g_ResumePending = 0;
    g_PendingResume = PendingResume{};
}

}  // namespace OV::Game::Save
