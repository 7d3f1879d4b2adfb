/*
 * Each request stores its target before calling the core transition, which does not return, so a
 * store placed after it would never run.
 */
#include "game/base/SessionRequest.h"

#include "core/host/Sessions.h"

#include <utility>

namespace OV::Game {

SessionRequest g_SessionRequest;

void ReturnToTitle() {
    g_SessionRequest.target = SessionTarget::Title;
    Core::TransitionToTitle();
}

void EnterBattleSession() {
    g_SessionRequest.target = SessionTarget::Battle;
    Core::TransitionToBattle();
}

void RunEndingAndReturnToTitle() {
    g_SessionRequest.target = SessionTarget::EndingThenTitle;
    Core::TransitionToTitle();
}

// Reads and clears in one step: after Title is taken, a second call gives None.
SessionTarget TakeSessionRequest() { return std::exchange(g_SessionRequest.target, SessionTarget::None); }

void ResetSessionRequestState() { g_SessionRequest = SessionRequest{}; }

}  // namespace OV::Game
