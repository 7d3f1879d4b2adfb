#pragma once
// The menu's model viewer: the menu's own model slot (entry 1 of the actor model
// table), which the status, records and enemy screens show a model in. A screen
// loads a copy of an actor's model into it, poses and draws it, and releases it,
// which gives entry 1 back to whatever held it before.

#include "game/base/Actor.h"

#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kMenuModelSlot = 1;

struct MenuModelViewer {
    ActorModel model{};
    ActorModel* previous = nullptr;  // entry 1 before the menu took it
    bool held = false;               // entry 1 is the menu's
    bool drawn = false;              // the slot's drawn flag
};
extern MenuModelViewer g_MenuModelViewer;

// Copies the actor's model into the menu slot (nothing, logged, without one).
void CopyActorModelForMenu(int32_t actor);
// The slot's model at the origin, facing forward, drawable.
void ResetMenuActorModel();
// Copy, reset, start its animation 1 and mark it drawn.
void LoadMenuActorModel(int32_t actor);
void ReleaseMenuActorModel();
// -1 when the slot is empty or not drawn, -2 when the model is hidden, else 0 (drawn).
int32_t DrawMenuActorModel();
// An empty record in the menu slot, for a model loaded from the disc into it.
ActorModel* TakeMenuModelSlot();
// The menu slot's model, or null.
ActorModel* MenuActorModel();

void ResetMenuModelViewerState();

}  // namespace OV::Game
