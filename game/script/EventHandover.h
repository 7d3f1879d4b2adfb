#pragma once
// The field handed to an event and back: the hand-over records the stance and camera in
// script flags, stills the actors, markers and platforms; the return plans the actors
// again, starts a follow-up event when one is due, and restores the room's sound, view
// and free movement.

namespace OV::Game {

void HandFieldToEvent();
void ReleaseEventAndHandOver();
// Event mode for the current event, or the hand-over at once when there is none.
void BeginEventMode();
void ReturnFromEvent();

}  // namespace OV::Game
