#include "game/save/GameplayCapture.h"

#include "game/combat/ActionTable.h"
#include "game/combat/ArtsProgress.h"
#include "game/combat/Inventory.h"
#include "game/field/FieldCamera.h"
#include "game/field/MapProgress.h"
#include "game/field/RoomCache.h"
#include "game/field/ViewContext.h"
#include "game/menu/OptionSettings.h"
#include "game/screens/ScoreRecords.h"
#include "game/script/ScriptFlags.h"
#include "render/gte/Geometry.h"

#include <cstring>

namespace OV::Game::Save {
namespace {

constexpr int32_t kLookAtLimit = 0x805A000;

}  // namespace

void CaptureRawGlobals(SaveStateBody& body, bool fromEnding) {
    for (size_t i = 0; i < body.scriptFlags.size(); ++i) body.scriptFlags[i] = GetScriptFlag(int32_t(i));
    for (size_t i = 0; i < body.learnedActions.size(); ++i) {
        const bool learned = fromEnding ? (g_LearnedActionBits[i / 8] & (0x80u >> (i % 8))) != 0
                                        : (g_ActionTable.records[i].knownFlags & kActionKnownBit) != 0;
        body.learnedActions[i] = learned ? 1 : 0;
    }
    body.settings = g_OptionSettings;
    body.inventory = g_Inventory;
    body.inventoryOrder = g_InventoryOrder;
    body.visits.maps = g_MapProgressBitmap;
    static_assert(sizeof body.visits.areas == sizeof g_VisitedRoomBitmap);
    std::memcpy(body.visits.areas.data(), &g_VisitedRoomBitmap, sizeof body.visits.areas);
    body.arts = g_Arts;
    body.score = g_ScoreRecord;
    body.roomCacheSlot = static_cast<uint32_t>(g_RoomCache.current);
    for (size_t e = 0; e < body.roomCache.size(); ++e) {
        const RoomCacheEntry& live = g_RoomCache.slots[e];
        RoomCacheEntry& saved = body.roomCache[e];
        saved.recency = live.recency;
        saved.zone = live.zone;
        saved.map = live.map;
        saved.nextSlot = live.nextSlot;
        saved.actors = live.actors;
    }
}

void CaptureCameraState(SaveStateBody& body) {
    const FieldCamera& c = g_FieldCamera;
    const ViewContext& view = g_ViewContext;
    body.camera.pitch = c.pitch;
    body.camera.distance = c.distance;
    body.camera.mode = c.mode;
    body.camera.rotationStep = c.rotationSpeed;
    body.camera.zoomMode = c.zoomMode;
    body.camera.zoomVelocity = c.zoomVelocity;
    body.camera.trackingSpeed = c.trackingSpeed;
    body.camera.lookAt = {view.target.x, view.target.y, view.target.z};
    body.camera.viewAngles = {view.angles.pitch, view.angles.yaw, view.angles.roll};
}

Core::Status CheckOrbitCamera(const SaveStateBody& body) {
    const SavedFieldCamera& c = body.camera;
    const bool far = body.tavrek.cameraDistance != kNearDistance;
    const bool settled = c.pitch >= -4095 && c.pitch <= 4095 && Render::CosineFixed(c.pitch) != 0 &&
                         c.distance == body.tavrek.cameraDistance && c.zoomMode == (far ? 3 : 1) &&
                         static_cast<uint32_t>(c.rotationStep) <= 40 && static_cast<uint32_t>(c.trackingSpeed) <= 40 &&
                         c.zoomVelocity >= -64 && c.zoomVelocity <= 64 && c.viewAngles[0] >= -1024 &&
                         c.viewAngles[0] <= 1024 && static_cast<uint32_t>(c.viewAngles[1]) <= 4095 && c.viewAngles[2] == 0;
    if (!settled) return Core::MakeError("unsupported or unfinished orbit camera state");
    for (int32_t v : c.lookAt) {
        if (v < -kLookAtLimit || v > kLookAtLimit) return Core::MakeError("camera look-at exceeds native arithmetic bounds");
    }
    return {};
}

std::array<int32_t, 3> ComputeCapturedEye(const SaveStateBody& body) {
    const Render::LongVector target{body.camera.lookAt[0], body.camera.lookAt[1], body.camera.lookAt[2], 0};
    Render::LongVector eye;
    ComputeOrbitEye(Orbit{body.location.cameraYaw, body.camera.pitch, body.camera.distance}, target, &eye);
    return {eye.x, eye.y, eye.z};
}

Core::Result<SaveStateBody> CaptureGameplayState(const ContainerImage&) {
    return Core::MakeError("gameplay is not ready for a semantic capture");
}

Core::Status CaptureRoomCache(SaveStateBody&) { return {}; }

}  // namespace OV::Game::Save
