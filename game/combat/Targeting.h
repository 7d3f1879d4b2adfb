#pragma once
// Targeting: an actor starting an action becomes a filled command in slot 0 of the
// ActionState. The player chooses through the targeting display and the target window;
// an AI actor runs the same set-up without display and takes the target it planned.
// Also the reach tests the AI plans with.

#include "game/base/ActionRecords.h"

#include <cstdint>

namespace OV::Game {

// The five per-category tables of the battle module (16 entries each); the area table
// is the combat rules' reaction table (one record).
struct TargetCategoryTables {
    uint8_t chooseInRange[16];
    uint8_t selfAllowed[16];
    uint8_t bodyParts[16];
    uint8_t sideMask[16];  // ANDed with an actor's kind word; bit 7 also admits containers
};
extern TargetCategoryTables g_TargetCategoryTables;
const uint8_t* TargetAreaTable();

void BeginCombatAction(int32_t actor, int32_t action);
void SetUpTargeting(int32_t action);
void BuildGroupTargets();
void BuildChoiceTargets(int32_t mode);
void BuildAreaTargets(int32_t mode);
int32_t CollectAreaTargets();
// One frame of the area cursor; 1 when confirmed or cancelled (point.cancelled says which).
int32_t StepAreaCursor(TargetPoint& point);
// One frame of the target window; null resets its phase. 1 when done, *out the chosen
// global entry index (255 cancelled).
int32_t StepTargetWindow(uint8_t* out);
// Shows an entry's help line in message window 7 (the display's help buffer).
void ComposeTargetHelpLine(const TargetEntry& e);

// The three target-choosing steps of the action mode (sub-modes 1, 2 and 3); each
// returns 1 when the player cancelled back to the command menu (the caller opens it).
int32_t StepCommandTargeting();
int32_t StepAreaTargeting();
int32_t StepCursorTargeting();

// Hand-off of the chosen targets into slot 0 (kinds 0, 1 and 2 of BeginAction).
void GatherCommandTargets();
void TakeTargetUnderCursor();
void CollectCursorTargets();
void SetTargetPointBehindActor(int32_t slot);
void FillTargetPreview(TargetEntry& entry, int32_t action, const ActionSlot& result);

// Reach tests: shape = radius x, radius y, radius z, kind | tilt.
int32_t ComputeShapeReach(const uint8_t shape[4]);
int32_t GetActionReach(int32_t action, int32_t limit);
int32_t GetActionReachSquared(int32_t actor, int32_t action);

void ResetTargetingState();

}  // namespace OV::Game
