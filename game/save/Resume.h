#pragma once
// A loaded state put into the running game in two steps: BeginResume keeps the live
// values it replaces, writes the saved flags, items, settings and records, and stages
// the player and the room in the save block; FinishResume, once the battle session has
// entered the saved room and created the player, puts back the player, camera, clocks,
// room cache and random generators. CancelResume writes the kept values back.

#include "core/Result.h"
#include "game/base/SaveBlock.h"
#include "game/save/SaveState.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {
struct Actor;
}

namespace OV::Game::Save {

struct PendingResume {
    SaveStateBody stateBody;
    SaveStateBody previousBody;
    SaveBlockPlayer previousSaveBlockPlayer;
    SaveBlockPlacement previousSaveBlockPlacement;
    std::array<uint8_t, 32> previousLearnedActionSet;
    std::array<uint8_t, 256> previousLearnedFlags;  // 1 = learned
    uint32_t previousSoundStatus;
    std::array<uint8_t, 4> previousPlayClock;  // frames, seconds, minutes, hours
    uint8_t hasNewGameEntry;
};
static_assert(offsetof(PendingResume, stateBody) == 0 && offsetof(PendingResume, previousBody) == 23184 &&
              offsetof(PendingResume, previousSaveBlockPlayer) == 46368 &&
              offsetof(PendingResume, previousSaveBlockPlacement) == 46624 &&
              offsetof(PendingResume, previousLearnedActionSet) == 46636 &&
              offsetof(PendingResume, previousLearnedFlags) == 46668 &&
              offsetof(PendingResume, previousSoundStatus) == 46924 &&
              offsetof(PendingResume, previousPlayClock) == 46928 &&
              offsetof(PendingResume, hasNewGameEntry) == 46932);

extern uint8_t g_ResumePending;
extern PendingResume g_PendingResume;

Core::Status BeginResume(const SaveState& state);
bool IsResumePending();
Core::Status FinishResume();
void CancelResume();

// The save block's room entry for a saved location (tile x and z by 128 units, the
// facing quarter, the scene and the floor layer).
SaveBlockPlacement PlacementFromLocation(const SavedLocation& location);

void ApplyStateGlobals(const SaveStateBody& body);
void ApplyStatePlayerRecord(Actor& player);
void ApplyStateCamera();
void ApplyStateRoomCache(const SaveStateBody& body);
void SetMonoSoundIfChanged(bool mono);

// The mono/stereo consumer of the audio output is set up (the driver state and the
// output's two consumer pointers).
bool IsAudioConsumerReady();
// Tests: 0 or 1 decides whether the consumer counts as set up; -1 asks the output.
void SetAudioConsumerSeam(int32_t ready);

void ResetResumeState();

}  // namespace OV::Game::Save
