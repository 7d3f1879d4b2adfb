#pragma once
// Stand-in for the resume of a room's enemies until it lands: no enemy of the room is
// resumed from a loaded game.

#include "game/combat/InventoryRecords.h"

#include <array>
#include <cstdint>

namespace OV::Game {

// What a loaded game kept of a room enemy.
struct ResumedEnemy {
    uint32_t position;
    int16_t hp, mp;
    std::array<int16_t, 3> stats;
    std::array<int16_t, 6> partHp;
    uint32_t statuses;
    int32_t resumeWord;
};

// The resumed record of the current room's placement (by placement byte 1), or null.
const ResumedEnemy* FindResumedEnemy(int32_t placementByte);


// The container screen's save services: every one reports "cancelled" (the prompt's
// second answer, the file selection and the write-back negative) unless a test sets
// the answers. Begin with a nonzero value, poll with 0.
struct SaveFlowStandIn {
    int32_t promptAnswer = -1;    // RunContainerConfirmPrompt's answer once polled
    int32_t containerResult = -1;  // PollContainerRequest
    int32_t saveResult = -1;       // PollNativeSave
    bool committed = false;        // the write-back reached the file
    int32_t resourcesLoaded = 0, saves = 0, prompts = 0;
    bool staged = false;
    ContainerImage container{};    // the selected file's container while staged
};
extern SaveFlowStandIn g_SaveFlowStandIn;

int32_t RunContainerConfirmPrompt(int32_t begin);
int32_t LoadSaveScreenResourcesInGame(int32_t begin);
void FreeSaveScreenResourcesInGame();
void ResetMenuSaveScreenState();
void UpdateMenuSaveWindows(int32_t drawBuffer);
int32_t PollContainerRequest(int32_t begin);
ContainerImage* GetSelectedContainer();
// Writes the exchange screen's container records (with their order) into the staged image.
void BuildContainerItemTable(const ContainerImage& records);
int32_t PollNativeSave(int32_t begin);
bool HasNativeSaveCommitted();
void ReleaseSelectedContainer();
void ResetSaveFlowStandInState();

}  // namespace OV::Game
