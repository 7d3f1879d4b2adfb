#include "game/field/RoomsStandIn.h"

#include "game/boot/SessionFlow.h"
#include "game/effects/EffectsStandIn.h"
#include "game/field/GameHeap.h"
#include "game/field/InGameModes.h"
#include "game/field/MapProgress.h"
#include "game/field/ScreenTransition.h"
#include "game/field/ViewContext.h"

namespace OV::Game {

RoomsStandIn g_RoomsStandIn;
std::array<uint8_t, 256> g_ActorPairTable{};

int32_t GetCurrentZoneId() { return g_RoomsStandIn.zone; }
int32_t GetCurrentRoomId() { return g_RoomsStandIn.room; }
int32_t GetRoomAreaCode() { return g_RoomsStandIn.areaCode; }

void EnterZone(int32_t zone) {
    g_RoomsStandIn.zone = zone;
    ++g_RoomsStandIn.zoneEntries;
}

void LeaveZone() { ++g_RoomsStandIn.zoneExits; }

void EnterRoom(int32_t room) {
    g_RoomsStandIn.room = room;
    ++g_RoomsStandIn.roomEntries;
    g_RoomsStandIn.lastEntryFrame = g_EffectsStandIn.managerSteps;
    for (uint8_t*& buffer : g_FramePacketBuffers)
        if (buffer == nullptr) buffer = static_cast<uint8_t*>(GameHeapAllocTop(kFramePacketBufferBytes));
    if (g_Session.sessionStartKind == 1) g_Session.sessionStartKind = 5;
    SetVisitPending();
    g_ScreenTransition.state = kTransitionRoomLoaded;
    g_ScreenTransition.state = kTransitionFadeIn;
    g_InGameMode = kModeFreeMovement;
}

void LeaveRoom() {
    ++g_RoomsStandIn.roomExits;
    g_RoomsStandIn.lastExitFrame = g_EffectsStandIn.managerSteps;
    g_RoomsStandIn.levelAtExit = g_ScreenTransition.level;
}
void DrawRoomScene() { ++g_RoomsStandIn.scenesDrawn; }
void AdvanceRoomClock() {}
int32_t GetRoomClock() { return g_RoomsStandIn.roomClock; }
void RequestRoomFileLoad(int32_t) { ++g_RoomsStandIn.roomFileLoads; }
void RequestZoneFileLoad(int32_t) { ++g_RoomsStandIn.zoneFileLoads; }
void SelectEntryRoomVariant(const void*) {}
void RecordTileLeftThrough() {}
void ShowRoom(int32_t) {}
void HideRoom(int32_t) {}
void ClearRoomSections() {}
void ClearTransitionRecord() {}
bool GetPitDestination(int32_t* zone, int32_t* room) {
    *zone = g_RoomsStandIn.pitZone;
    *room = g_RoomsStandIn.pitRoom;
    return g_RoomsStandIn.pitDestinationValid;
}

void ClearRoomGroupHideBits() {}
void ApplyRoomVariant(int32_t) {}

void ResetRoomsStandInState() {
    g_ActorPairTable.fill(0);
    g_RoomsStandIn = RoomsStandIn{};
}

}  // namespace OV::Game
