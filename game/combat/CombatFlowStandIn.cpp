/*
 * Keeps popup requests in g_CombatFlowStandIn for later reading: the four Queue functions go
 * through Record, while the others only bump a counter or set the defeat flag.
 */
#include "game/combat/CombatFlowStandIn.h"


namespace OV::Game {

CombatFlowStandIn g_CombatFlowStandIn;

namespace {

void Record(PopupCall call, int32_t actor, int32_t part, int32_t value, int32_t style) {
    CombatFlowStandIn& s = g_CombatFlowStandIn;
    if (s.popupCount < static_cast<int32_t>(s.popups.size())) s.popups[s.popupCount] = {call, actor, part, value, style};
    // The count rises even when the array is full: after 70 calls popupCount is 70 while popups
    // holds the first 64, so a reader must bound its loop by the smaller of the two.
    ++s.popupCount;
}

}  // namespace

int32_t QueueDamagePopup(int32_t actor, int32_t limb, int32_t value, int32_t style) {
    Record(PopupCall::Damage, actor, limb, value, style);
    return 0;
}
int32_t QueueStatusPopup(int32_t actor, int32_t anchor, int32_t statusBit, int32_t style) {
    Record(PopupCall::Status, actor, anchor, statusBit, style);
    return 0;
}
int32_t QueueLearningPopup(int32_t source, int32_t index, int32_t value) {
    Record(PopupCall::Learning, source, index, value, 0);
    return 0;
}
void QueuePositionPopup(const int16_t* point) { Record(PopupCall::Position, point[0], point[1], point[2], 0); }
void ReleaseLearningPopups() { ++g_CombatFlowStandIn.learningReleases; }
void RefreshBattlePopupDisplay() { ++g_CombatFlowStandIn.displayRefreshes; }
void SetPopupDefeatFlag() { g_CombatFlowStandIn.defeatFlag = 1; }

void ResetCombatFlowStandInState() { g_CombatFlowStandIn = CombatFlowStandIn{}; }

}  // namespace OV::Game
