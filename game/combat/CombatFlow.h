#pragma once
// The combat flow while an action plays: the action timer, the timing window opened at
// the hit frame, the rating of a chain or defense press, and the follow-up that turns a
// committed press into the next slot of the ring. Also the flow values that do not fit
// the ActionState (camera zoom and saved distance, ring count, announcement marks, the
// newly learned action) and the game-long chain counters.

#include "game/base/ActionRecords.h"

#include <array>
#include <cstdint>

namespace OV::Game {

// The combat-flow record of the current action.
struct CombatFlowRecord {
    int16_t zoomKind;        // 0 centre, 1 close, 2 far, other: no camera work
    int16_t savedDistance;   // the field camera's distance when the action started
    int32_t ringCount;       // ring slots used
    std::array<uint8_t, 3> announceMarks;  // an announcement waits only while all are clear
    uint8_t reserved;
    int16_t newlyLearnedAction;  // 0 none
    int16_t reserved2;
};
static_assert(sizeof(CombatFlowRecord) == 16);
extern CombatFlowRecord g_CombatFlow;

// Game-long counters of chains and defense abilities (saved with the game).
struct ChainCounters {
    uint16_t defenseUses;  // 65535 stops counting
    uint16_t chainCount;   // 65535 stops counting
    uint32_t maximumChain;
};
extern ChainCounters g_ChainCounters;

// The actions bound to the three buttons are the option settings' chain and defense bindings.
// Chain count thresholds by weapon-art position (22); 0 never unlocks.
extern std::array<uint16_t, 22> g_ChainThresholds;
// The learned actions already announced (one bit per action id).
extern std::array<uint32_t, 8> g_AnnouncedActions;
bool IsActionAnnounced(int32_t action);
void MarkActionAnnounced(int32_t action);

// The three chain buttons of the new-press mask, as 1..3 (0x80 over 0x10 over 0x20).
int32_t PressedChainButton(uint32_t pressed);
int32_t ChainWindowWidth();
bool IsChainWindowAvailable(int32_t button);
void OpenChainWindowOnHit(int32_t flag);
void StepCombatFlow();
void StepCombatFollowUp();

// The two halves of the learnable-art test.
struct LearnableArt {
    bool art;    // the kill counter of the weapon class reached its threshold
    bool chain;  // the chain count reached the threshold of the art position
};
LearnableArt TestLearnableArt();

void ResetCombatFlowState();

}  // namespace OV::Game
