#pragma once
// A session change asked for by the code that runs inside a session: the target is
// recorded and the running session left for good (the frames behind are dropped, none
// unwinds); the host starts the game fiber again at the target session's entry within
// the same tick, and that entry takes the record and does the change's preparation
// (display and vibration off, sound stopped, the programs loaded, the ending run)
// before the session starts.

#include <cstdint>

namespace OV::Game {

enum class SessionTarget : uint8_t {
    None = 0,             // a session entered without a request (the first start)
    Title = 1,            // back to the title (also the soft reset)
    Battle = 2,           // the battle session, the in-game programs loaded again
    EndingThenTitle = 3,  // the ending, then the title
};

struct SessionRequest {
    SessionTarget target = SessionTarget::None;
};

extern SessionRequest g_SessionRequest;

// Stops sound and vibration, waits 10 vertical blanks and goes to the title session.
[[noreturn]] void ReturnToTitle();
// Stops sound and vibration, loads the game files and goes to the battle session
// (start kind 1).
[[noreturn]] void EnterBattleSession();
// Loads and runs the ending, sets the ending-clear flag and goes to the title session.
[[noreturn]] void RunEndingAndReturnToTitle();

// At a session entry: the recorded target (None when there is none), and the record
// cleared, so that the preparation runs once.
SessionTarget TakeSessionRequest();

void ResetSessionRequestState();

}  // namespace OV::Game
