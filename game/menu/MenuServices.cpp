/*
 * Provides the window slides, display flags, camera zoom and closing steps that menu screens
 * share. The zoom is a small state machine in g_MenuCameraZoom: starting it saves the projection
 * and view, each step rebuilds the view from the model of actor 0, and ending it writes the saved
 * values back. FinishMenuScreen either returns to the main menu or requests the close.
 */
#include "game/menu/MenuServices.h"

#include "game/base/Actor.h"
#include "game/base/ViewContext.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/ModelTextures.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuWindows.h"
#include "render/gte/Geometry.h"

#include <algorithm>

namespace OV::Game {

StatusScreenFlags g_StatusScreenFlags{};
MenuCameraZoom g_MenuCameraZoom{};

void ResetMenuCameraZoom() { g_MenuCameraZoom = MenuCameraZoom{}; }

void RunMenuCameraZoom(int32_t mode) {
    MenuCameraZoom& z = g_MenuCameraZoom;
    ViewContext& view = g_ViewContext;
    if (mode == 1) {
        // A second start is ignored, otherwise the zoomed view would be saved over the one to
        // restore.
        if (z.active) return;
        z = MenuCameraZoom{};
        z.active = true;
        z.phase = 2;
        z.savedProjection = g_ProjectionDistance;
        z.savedEye = view.eye, z.savedTarget = view.target;
        z.savedRoll = view.angles.roll, z.savedViewScale = view.viewScale;
        g_ProjectionDistance = 512;
        // The distance is kept both in the global and in the geometry unit, so start and end set
        // the two together.
        Render::SetProjectionDistance(512);
        view.angles.roll = 0;
        view.viewScale = 4096;
        BuildViewMatrix();
        SetMenuBackdropLayer(2046, 128);
        StartEquipmentDisplay(0);
        return;
    }
    if (mode == 2) {
        if (!z.active) return;
        EndEquipmentDisplay();
        SetMenuBackdropLayer(-4, 128);
        g_ProjectionDistance = z.savedProjection;
        Render::SetProjectionDistance(z.savedProjection);
        view.eye = z.savedEye, view.target = z.savedTarget;
        view.angles.roll = z.savedRoll, view.viewScale = z.savedViewScale;
        BuildViewMatrix();
        z.active = false;
        return;
    }
    if (!z.active) return;
    // The counter stays within 0 to 10, and the phases below read entries 1 to 10 of this table.
    const auto& steps = g_MenuModuleTables.slideSteps;
    switch (z.phase) {
        case 0:
            z.counter = std::min(z.counter + 1, 10);
            z.distance = 128 - steps[size_t(11 - z.counter)];
            break;
        case 1:
            z.counter = std::max(z.counter - 1, 0);
            z.distance = steps[size_t(z.counter + 1)];
            break;
        case 2:
            z.counter = std::min(z.counter + 1, 10);
            z.distance = steps[size_t(11 - z.counter)] + 128;
            // The opening swing passes into phase 0 with the counter already at 10, so phase 0
            // then holds its end distance.
            if (z.counter == 10) z.phase = 0;
            break;
        default:
            z.counter = std::max(z.counter - 1, 0);
            // Pulls away by 48 a step: counter 10 stands for 128, the first step down to 9 gives
            // 176, and 0 gives 608.
            z.distance = 608 - 48 * z.counter;
            break;
    }
    // The first step after a start only advances the distance; the camera is moved from the second
    // step on.
    if (z.frames++ == 0) return;
    const ActorModel* model = GetActorModel(0);
    if (model == nullptr) return;
    // The products of scale, distance and sine are formed in 64 bits and narrowed only when
    // stored.
    const int64_t c = model->scale[0], a = z.distance;
    const int64_t sine = Render::SineFixed(2816), cosine = Render::CosineFixed(2816);
    view.eye.x = int32_t(-(a * sine / 256) * c);
    view.eye.y = int32_t(-2048 * int64_t(model->height));
    view.eye.z = int32_t((a * cosine / 256) * c);
    // The target is placed relative to the eye, so the viewing direction stays the same while the
    // distance changes.
    view.target.x = int32_t(view.eye.x + 4 * c * cosine);
    view.target.y = view.eye.y;
    view.target.z = int32_t(view.eye.z + 4 * c * sine);
    view.angles.roll = 0;
    view.viewScale = 4096;
    BuildViewMatrix();
}

void RaiseStatusRow(int32_t n) {
    CloseOtherMenuWindows(40);
    if (MenuWindow* title = GetMenuWindow(31)) {
        title->state = kWindowSlideY;
        title->targetX = 18;
    }
    if (MenuWindow* w = GetMenuWindow(n)) {
        w->state = kWindowSlideX;
        w->targetX = 155;
        w->selected = 1;
        w->label = nullptr;
    }
}

void SetStatusSlideFlags(uint8_t flag) {
    g_StatusScreenFlags.pageTitle = g_StatusScreenFlags.panel = g_StatusScreenFlags.label = flag;
}

void DrawStatusPageTabs(int32_t level, int32_t) {
    // The tabs' art is the status screens'; the framework draws the page hint once slid in.
    if (level >= 4) DrawPageHint(true);
}

void StartEquipmentDisplay(int32_t) { g_StatusScreenFlags.equipmentDisplay = true; }
void EndEquipmentDisplay() { g_StatusScreenFlags.equipmentDisplay = false; }

int32_t StepMenuCloseAll() {
    // The counter is only raised here, so it must start at 0 for the slide to get its full five
    // frames. After that each call keeps returning 1.
    ++g_MenuDrive.closeCounter;
    CloseOtherMenuWindows(-1);
    return g_MenuDrive.closeCounter >= 5 ? 1 : 0;
}

int32_t FinishMenuScreen(uint32_t flags) {
    if ((flags & kMenuFromMainMenu) != 0) {
        g_MenuDrive.state = 0;
        UpdateMainMenu(1);
        return 0;
    }
    // The slots are released only when the whole menu closes and it had a backdrop; going back to
    // the main menu keeps them.
    if (g_MenuDrive.noBackdrop == 0) ReleaseVramSlots(26, 3, 6);
    g_MenuDrive.state = kMenuCloseRequested;
    return 1;
}

void SetMenuHeaderShown(int32_t shown) { SetMenuWindowsHidden(shown == 0); }

void ResetMenuServicesState() {
    g_StatusScreenFlags = StatusScreenFlags{};
    ResetMenuCameraZoom();
}

}  // namespace OV::Game
