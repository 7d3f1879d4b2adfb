#pragma once
// Stand-in for the combat flow's battle popups until they land: the popup calls are
// recorded in order (tests read them).

#include "game/combat/ActionRecords.h"

#include <array>
#include <cstdint>

namespace OV::Game {

enum class PopupCall : uint8_t { Damage, Status, Learning, Position };

struct PopupRecord {
    PopupCall call;
    int32_t actor;  // the source byte for learning numbers
    int32_t part;   // limb, anchor or value index
    int32_t value;  // bit 31 set: a lowering
    int32_t style;
};

struct CombatFlowStandIn {
    std::array<PopupRecord, 64> popups{};
    int32_t popupCount = 0;  // calls made; only the first 64 are kept
    int32_t displayRefreshes = 0, learningReleases = 0, defeatFlag = 0;
};
extern CombatFlowStandIn g_CombatFlowStandIn;

int32_t QueueDamagePopup(int32_t actor, int32_t limb, int32_t value, int32_t style);
int32_t QueueStatusPopup(int32_t actor, int32_t anchor, int32_t statusBit, int32_t style);
int32_t QueueLearningPopup(int32_t source, int32_t index, int32_t value);
void QueuePositionPopup(const int16_t* point);
void ReleaseLearningPopups();
void RefreshBattlePopupDisplay();
void SetPopupDefeatFlag();

void ResetCombatFlowStandInState();

}  // namespace OV::Game
