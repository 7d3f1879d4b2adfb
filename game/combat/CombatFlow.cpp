/*
 * Times the player's button presses against the hits of a playing action and turns a good press
 * into the next action. OpenChainWindowOnHit stamps the window start, StepCombatFlow advances the
 * timer, rates the press and stores a commit code, and StepCombatFollowUp reads that code once the
 * attacker and effects are done. A follow-up is built in command slot 0, resolved into the next
 * ring slot and played by setting sub-mode 4; without a commit the step ends. g_ActionState
 * carries the timer, lock and code between calls, and the chain counters feed TestLearnableArt.
 */
#include "game/combat/CombatFlow.h"

#include "core/Log.h"
#include "game/ai/AiActorUpdate.h"  // calls ClearActorPlanFlag
#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"  // reads g_OptionSettings; uses OptionSettings
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/ArtsProgress.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/EffectLaunches.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"

#include <algorithm>

namespace OV::Game {

CombatFlowRecord g_CombatFlow{};
ChainCounters g_ChainCounters{};
std::array<uint16_t, 22> g_ChainThresholds{};
std::array<uint32_t, 8> g_AnnouncedActions{};

namespace {

inline constexpr int32_t kFirstRoundFlag = 1;
inline constexpr int32_t kChainCountingFlag = 130;
inline constexpr int32_t kArtPositions = 22;

// The pending-result mark and the target-gone mark of the current step.
struct StepMarks {
    // Set after a defense follow-up is resolved. While it is set, presses are ignored and the next
    // follow-up call finds no commit, so the answer ends the chain.
    uint8_t pendingResult = 0;
    uint8_t targetGone = 0;
};
StepMarks g_StepMarks;

// Dereferences the action state without a test; callers check g_ActionState for null first.
ActionSlot& Current() { return CurrentRingSlot(*g_ActionState); }
int32_t Side() { return Current().attacker.actorSlot; }

int32_t Binding(int32_t button, bool defense) {
    // 0 stands for both an invalid button and a button with no action bound.
    if (button < 1 || button > 3) return 0;
    return defense ? g_OptionSettings.defenseBindings[button - 1] : g_OptionSettings.chainBindings[button - 1];
}

// Packs two fields into one value, the code in the low byte and the input lock in the high byte:
// 257 is code 1 locked, 258 is code 2 locked, and 256 | code locks without changing the code.
void SetCommit(uint16_t value) {
    g_ActionState->commitCode = static_cast<uint8_t>(value & 0xFF);
    g_ActionState->inputLock = static_cast<uint8_t>(value >> 8);
}

void EndActionStep() { SetActionSubMode9(); }

void BumpCounter(uint16_t& counter) {
    // Stops at 65535 instead of wrapping to 0.
    if (counter != 0xFFFF) ++counter;
}

// The next ring slot, resolved from the command slot built for the step.
void ResolveNextStep(int32_t action, int32_t attacker, const ActionSlot& from, bool againstAttacker) {
    ActionState& s = *g_ActionState;
    ActionSlot& command = s.slots[0];
    ClearActionSlot(command);
    command.action = static_cast<uint16_t>(action);
    command.attacker.actorSlot = static_cast<uint8_t>(attacker);
    // A defense answer aims at the actor, and the limb, that made the attack; a chain keeps the
    // previous targets.
    if (againstAttacker) {
        command.targetCount = 1;
        command.targets[0].actorSlot = from.attacker.actorSlot;
        command.targets[0].limb = from.attacker.limb;
    } else {
        command.targetCount = from.targetCount;
        std::copy_n(from.targets.begin(), std::min<int32_t>(from.targetCount, kMaxActionTargets), command.targets.begin());
    }
    command.trailing = from.trailing;
    // The counters go up before CurrentRingSlot is asked, so that it returns the slot of the new
    // step.
    ++s.chainSteps;
    ++s.followUps;
    ActionSlot& next = CurrentRingSlot(s);
    ResolveCombatAction(action, next, command, 1);
    s.actionTimer = 0;
    // A window start of 0 means no window yet, which lets the next hit open one. lastButton is
    // deliberately not among the fields cleared here: it still blocks the same button on the next
    // step.
    s.windowStart = 0;
    s.committedButton = 0;
    SetCommit(0);
    // Clears pendingResult too, so a caller that wants it set must do so after this call.
    g_StepMarks = {};
    // Stays at 4 once all ring slots are used, while chainSteps goes on counting.
    g_CombatFlow.ringCount = std::min(g_CombatFlow.ringCount + 1, 4);
}

int32_t ArtPosition() { return g_Arts.abilitiesUnlocked; }

}  // namespace

bool IsActionAnnounced(int32_t action) {
    // Ids outside 0 to 255 have no bit and count as already announced. Id 37 is bit 5 of word 1.
    if (action < 0 || action > 255) return true;
    return (g_AnnouncedActions[action >> 5] >> (action & 31) & 1) != 0;
}
void MarkActionAnnounced(int32_t action) {
    if (action >= 0 && action <= 255) g_AnnouncedActions[action >> 5] |= 1u << (action & 31);
}

int32_t PressedChainButton(uint32_t pressed) {
    if ((pressed & 0x80) != 0) return 3;
    if ((pressed & 0x10) != 0) return 2;
    if ((pressed & 0x20) != 0) return 1;
    return 0;
}

// Width in timer units: 8, plus 4 for an enemy action above 53, plus 2 while the first script flag
// is 0, less 1 for every three chain steps. A player's chain at step 7 with the flag set gets 8 -
// 2 = 6; the width never falls below 2.
int32_t ChainWindowWidth() {
    const ActionState& s = *g_ActionState;
    const ActionSlot& slot = CurrentRingSlot(*g_ActionState);
    int32_t w = 8;
    if (slot.attacker.actorSlot != 0 && slot.action > 53) w += 4;
    if (GetScriptFlag(kFirstRoundFlag) == 0) w += 2;
    w -= static_cast<int32_t>(s.chainSteps / 3);
    return w < 3 ? 2 : w;
}

bool IsChainWindowAvailable(int32_t button) {
    if (g_ActionState == nullptr) return false;
    const ActionSlot& slot = Current();
    const bool defense = slot.attacker.actorSlot != 0;
    // An enemy's hit opens a defense window only on the player.
    if (defense && (slot.targetCount == 0 || slot.targets[0].actorSlot != 0)) return false;
    // Button 0 asks whether at least one button is bound.
    if (button == 0) {
        for (int32_t b = 1; b <= 3; ++b)
            if (Binding(b, defense) != 0) return true;
        return false;
    }
    return Binding(button, defense) != 0;
}

void OpenChainWindowOnHit(int32_t flag) {
    if (g_ActionState == nullptr) return;
    ActionState& s = *g_ActionState;
    // The player's own hits open the window; an enemy's only when it hits the player.
    if (Side() != 0 && flag != 0) return;
    // Only the first hit of a step sets the start; later hits leave it.
    if (s.windowStart != 0 || !IsChainWindowAvailable(0)) return;
    // The start lies two frames ahead: timer 20 with pacing 2 gives 24. StepCombatFlow recognises
    // a fresh window by this same sum.
    s.windowStart = static_cast<uint16_t>(s.actionTimer + 2 * g_FramePacing);
}

void StepCombatFlow() {
    if (g_ActionState == nullptr) return;
    ActionState& s = *g_ActionState;
    ActionSlot& slot = Current();
    const int32_t attacker = slot.attacker.actorSlot;
    const int32_t pacing = std::max(1, g_FramePacing);
    const ActorModel* model = GetActorModel(attacker);
    Core::LogFormat(Core::LogLevel::Debug, "combat-flow",
                    "animation id={} state={} active={} held={} timer={} window={} effects={} action={}",
                    model != nullptr ? model->animationId : 0u, model != nullptr ? (model->posture & 0xF) : 0u,
                    model != nullptr ? (model->display >> 2) & 1u : 0u, model != nullptr ? (model->flagsC >> 2) & 1u : 0u, s.actionTimer,
                    s.windowStart, GetEffectBusyBits(), slot.action);
    const int32_t w = ChainWindowWidth();
    // Must be tested before the timer advances below. The equality then holds only in the first
    // call after the hit, so the cue is shown once.
    if (s.windowStart != 0 && s.windowStart == s.actionTimer + 2 * pacing && IsChainWindowAvailable(0))
        ShowChainCue(2 * w / pacing);
    s.actionTimer = static_cast<uint16_t>(s.actionTimer + pacing);

    const int32_t button = PressedChainButton(g_Pads.pressed);
    const bool defense = attacker != 0;
    if (button != 0 && g_StepMarks.pendingResult == 0 && Binding(button, defense) != 0) {
        if (IsChainWindowAvailable(button)) {
            const int32_t t = s.actionTimer, start = s.windowStart;
            int32_t rating = -1;
            bool committed = false;
            // With start 24 and width 8, a timer up to 16 rates 0, 17 to 24 rates 1, 25 to 32
            // rates 2, 33 to 40 rates 3, and later rates 4. A press before any hit rates 1. Every
            // rating but 2 sets the lock, so a mistimed press gives up the step's window.
            if (start == 0) {
                rating = 1;
                s.inputLock = 1;
            } else if (t <= start) {
                rating = start - w < t ? 1 : 0;
                s.inputLock = 1;
            } else if (t > start + w) {
                rating = t > start + 2 * w ? 4 : 3;
                s.inputLock = 1;
            } else {
                rating = 2;
                // A locked press inside the window is still rated 2 but commits nothing.
                if (s.inputLock == 0) {
                    // The button must differ from the last committed one, so a chain cannot repeat
                    // the same button twice in a row.
                    if (!defense && button != s.lastButton) {
                        s.lastButton = static_cast<uint8_t>(button);
                        s.committedButton = static_cast<uint8_t>(button);
                        SetCommit(257);
                        committed = true;
                    } else if (defense && slot.targetCount > 0 && g_StepMarks.targetGone == 0 &&
                               button != s.lastButton) {
                        s.lastButton = static_cast<uint8_t>(button);
                        s.committedButton = static_cast<uint8_t>(button);
                        SetCommit(258);
                        BumpCounter(g_ChainCounters.defenseUses);
                        committed = true;
                    } else {
                        SetCommit(static_cast<uint16_t>(256 | s.commitCode));
                    }
                }
            }
            // A press that did not commit takes the cue down.
            if (!committed) g_BattlePopups.chainCueTimer = 0;
            QueueTimingRatingPopup(rating);
        } else if (s.inputLock == 0) {
            SetCommit(static_cast<uint16_t>(256 | s.commitCode));
        }
    }
    if (g_StepMarks.pendingResult != 0) {
        if ((GetEffectBusyBits() & 3) == 0) StepCombatFollowUp();
        return;
    }
    // Even a committed press waits here until the attacker's motion is over.
    if (IsActorBusy(attacker) > 0) return;
    if (s.commitCode == 0) {
        EndActionStep();
        return;
    }
    if (g_StepMarks.targetGone == 0 && slot.targetCount > 0) {
        const int32_t first = slot.targets[0].actorSlot;
        // If the first target lacks state bit 0 the step ends, whatever was committed.
        if ((GetActorStateFlags(first) & 1) == 0) {
            EndActionStep();
            return;
        }
    }
    if ((GetEffectBusyBits() & 3) == 0) StepCombatFollowUp();
}

void StepCombatFollowUp() {
    if (g_ActionState == nullptr) return;
    ActionState& s = *g_ActionState;
    g_FramePacing = 2;
    // Limits a chain to 999 steps.
    if (s.chainSteps > 998) {
        EndActionStep();
        return;
    }
    // Copied, not referenced, because resolving the next step changes the action state this slot
    // belongs to.
    const ActionSlot from = Current();
    const int32_t code = s.commitCode;
    if (code == 2) {
        // The entries of the first affected target go first, the others after in order.
        ActionSlot& current = Current();
        const int32_t n = std::min<int32_t>(current.targetCount, kMaxActionTargets);
        if (n > 1) {
            const uint8_t first = current.targets[0].actorSlot;
            std::stable_partition(current.targets.begin(), current.targets.begin() + n,
                                  [&](const CombatResult& r) { return r.actorSlot == first; });
        }
        const int32_t action = Binding(s.committedButton, true);
        ResolveNextStep(action, 0, from, true);
        // Set after ResolveNextStep, which clears the marks.
        g_StepMarks.pendingResult = 1;
        if (ArtPosition() < kArtPositions) BumpCounter(g_ChainCounters.chainCount);
        g_InGameSubMode = 4;
        return;
    }
    if (code == 1 && from.targetCount > 0 && IsActorSlotOccupied(from.targets[0].actorSlot)) {
        const int32_t action = Binding(s.committedButton, false);
        ResolveNextStep(action, 0, from, false);
        // The AI actors react to the chained action at once.
        ClearActorPlanFlag(&Current());
        // Current() is already the new slot here, and chainSteps already includes it.
        QueueChainCountPopup(static_cast<int32_t>(s.chainSteps));
        g_ChainCounters.maximumChain = std::max(g_ChainCounters.maximumChain, s.chainSteps);
        if (GetScriptFlag(kChainCountingFlag) > 9 && ArtPosition() < kArtPositions) BumpCounter(g_ChainCounters.chainCount);
        g_InGameSubMode = 4;
        return;
    }
    EndActionStep();
}

LearnableArt TestLearnableArt() {
    LearnableArt t{};
    const int32_t c = GetActorWeaponClass(0) % 10;
    // Levels 0 to 3 have a kill threshold; at 4 the class has nothing more to learn from kills.
    const int32_t level = std::min<int32_t>(g_Arts.learned[c], 4);
    if (level <= 3) {
        const uint16_t threshold = g_KillThresholds[c][level];
        t.art = threshold != 0 && g_Arts.weaponKills[c] >= threshold;
    }
    // The chain test runs only when the kill test failed, so at most one of the two is true. A
    // threshold of 0 or a count of 65535 never passes.
    if (!t.art && ArtPosition() < kArtPositions) {
        const uint16_t threshold = g_ChainThresholds[ArtPosition()];
        t.chain = threshold != 0 && g_ChainCounters.chainCount != 0xFFFF && g_ChainCounters.chainCount >= threshold;
    }
    return t;
}

void ResetCombatFlowState() {
    g_CombatFlow = CombatFlowRecord{};
    g_ChainCounters = ChainCounters{};
    // With all thresholds at 0, no chain art is due until the table is filled again.
    g_ChainThresholds.fill(0);
    g_AnnouncedActions.fill(0);
    g_StepMarks = {};
}

}  // namespace OV::Game
