/*
 * Puts a model record owned by the viewer into the actor model table and gives the entry back on
 * release. The viewer counts as having a model only while it holds the slot and the table entry
 * still points at its record, so an entry replaced by other code is neither drawn nor overwritten
 * on release.
 */
#include "game/menu/MenuModelViewer.h"

#include "core/Log.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorRenderer.h"
#include "game/field/Actors.h"

namespace OV::Game {

MenuModelViewer g_MenuModelViewer{};

namespace {

void TakeSlot() {
    MenuModelViewer& v = g_MenuModelViewer;
    // Taking the slot twice must keep the first saved pointer, or release would put the viewer's
    // own record back instead of the earlier one.
    if (v.held) return;
    v.previous = g_ActorModelTable[kMenuModelSlot];
    g_ActorModelTable[kMenuModelSlot] = &v.model;
    v.held = true;
}

}  // namespace

ActorModel* MenuActorModel() {
    const MenuModelViewer& v = g_MenuModelViewer;
    return v.held && g_ActorModelTable[kMenuModelSlot] == &v.model ? &g_MenuModelViewer.model : nullptr;
}

void CopyActorModelForMenu(int32_t actor) {
    const ActorModel* source = GetActorModel(actor);
    if (source == nullptr) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "actor {} has no model to show", actor);
        return;
    }
    MenuModelViewer& v = g_MenuModelViewer;
    // The source is the viewer's own record when the actor asked for is the menu slot itself, and
    // then there is nothing to copy.
    if (source != &v.model) v.model = *source;
    TakeSlot();
}

ActorModel* TakeMenuModelSlot() {
    g_MenuModelViewer.model = ActorModel{};
    TakeSlot();
    return &g_MenuModelViewer.model;
}

void ResetMenuActorModel() {
    ActorModel* m = MenuActorModel();
    if (m == nullptr) return;
    m->x = m->y = m->z = 0;
    m->pitch = m->facing = m->roll = 0;
    m->actorId = uint8_t(kMenuModelSlot);
    // Bit 0 hides the model in DrawMenuActorModel, so it is cleared while bit 1 is set: 5 becomes
    // 6.
    m->display = uint8_t((m->display & ~1u) | 2u);
}

void LoadMenuActorModel(int32_t actor) {
    CopyActorModelForMenu(actor);
    if (MenuActorModel() == nullptr) return;
    ResetMenuActorModel();
    PlayActorAnimation(kMenuModelSlot, 1, 0, 0);
    g_MenuModelViewer.drawn = true;
}

void ReleaseMenuActorModel() {
    MenuModelViewer& v = g_MenuModelViewer;
    if (v.held && g_ActorModelTable[kMenuModelSlot] == &v.model) g_ActorModelTable[kMenuModelSlot] = v.previous;
    v.held = false;
    v.drawn = false;
    v.previous = nullptr;
}

int32_t DrawMenuActorModel() {
    ActorModel* m = MenuActorModel();
    if (m == nullptr || !g_MenuModelViewer.drawn) return -1;
    if ((m->display & 1) != 0) return -2;
    DrawActorModel(m, 0, kMenuModelSlot);
    return 0;
}

void ResetMenuModelViewerState() {
    // Release has to come first, since the clear wipes the saved pointer needed to restore the
    // table entry.
    ReleaseMenuActorModel();
    g_MenuModelViewer = {};
}

}  // namespace OV::Game
