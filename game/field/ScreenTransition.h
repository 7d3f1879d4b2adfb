#pragma once
// Screen set-up and transitions: the two side-by-side 320-pixel draw and display
// areas, the fades and the wipe between rooms and for scripts, the requests that
// turn a room or zone change into a fade-out, and the screen-capture overlay.

#include "game/base/ViewContext.h"
#include "render/gpu/Packets.h"

#include <cstdint>

namespace OV::Game {

enum ScreenTransitionStates : int32_t {
    kTransitionNone = 0,
    kTransitionRoomChange = 1,
    kTransitionZoneChange = 2,
    kTransitionRoomLoaded = 3,
    kTransitionFadeIn = 4,
    kTransitionFadeOutHold = 5,
    kTransitionHeld = 6,
    kTransitionFadeInAfterHold = 7,
};

struct ScreenTransition {
    int32_t state;
    int32_t level;  // 0..255, 255 fully covered
    int32_t kind;   // 0, 4, 5 black; 1 white; 2 wipe; 3 nothing drawn
    int32_t step;   // level change per frame
    int16_t parameter;  // the wipe's angle
};
extern ScreenTransition g_ScreenTransition;

struct ScreenBuffers {
    Render::DrawEnvironment draw[2];
    Render::DisplayEnvironment display[2];
    Render::ScreenRect capture;
};
extern ScreenBuffers g_ScreenBuffers;

// The overlay's quads and sprites for both buffers: five 64 x 224 strips each.
struct OverlayStrip {
    PacketTag quad[10];
    PacketTag sprite[5];
    PacketTag mode[3];
};
struct OverlayQuadSet {
    OverlayStrip strips[2][5];
};
static_assert(sizeof(OverlayQuadSet) == 720);

struct ScreenOverlay {
    int32_t state;  // 0 off, 1 requested, 2 showing, 3 and 4 closing
    int32_t rotation;
    int32_t scaleX, scaleY;  // 4096 = 1.0
    uint8_t tint[3];         // 128 neutral
    int32_t position[4];     // x and y offsets from the screen centre
    int32_t blend;
    int32_t extra;
    int32_t depth;  // ordering-table entry, below 2,048
    int32_t source;
    OverlayQuadSet* quads;  // from the top of the game heap
};
extern ScreenOverlay g_ScreenOverlay;

void SetupScreenBuffers(int32_t width, int32_t height, int32_t projectionDistance, int32_t red, int32_t green,
                        int32_t blue);
void ApplyScreenEnvironments();  // display, then draw environment of the current buffer
void EnableDisplayOutput();
void EnableDisplayOutputAlt();
void DisableDisplayOutput();
void DisableDisplayOutputAlt();

// The picture shown centred on a cleared screen at title and session start.
struct CenteredImage {
    const uint16_t* pixels;
    int16_t width, height;
};
extern CenteredImage g_CenteredImage;
void ShowCenteredVramImage();
void ShowCenteredVramImageInNextBuffer();
void SetDisplayAreaToImage();

int32_t GetScreenTransitionPhase();
void SetScreenTransitionStyle(int32_t kind, int32_t step, int32_t parameter);
void SetScreenTransitionParam(int32_t parameter);
int32_t BeginScreenFadeOut(int32_t kind, int32_t step, int32_t parameter);
void BeginScreenFadeIn(int32_t kind, int32_t step, int32_t parameter);

int32_t RequestRoomChange(const RoomDestination& destination, int32_t kind, int32_t step);
int32_t RequestRoomChangeFromTile(const RoomDestination& destination, int32_t kind, int32_t step);
int32_t RequestZoneChange(const RoomDestination& destination, int32_t kind, int32_t step);
int32_t RequestZoneChangeFromTile(const RoomDestination& destination, int32_t kind, int32_t step);
// The exit index names an entry of the 512-entry room list; another is logged and refused (0).
int32_t RequestExitTransition(int32_t tileX, int32_t tileZ, int32_t exitIndex, int32_t kind, int32_t step);

void StepScreenTransition(PacketTag* orderingTable);
void DrawScreenOverlay(PacketTag* orderingTable);
void InitScreenTransitionPackets();
void ResetScreenOverlay();
void ForgetScreenOverlay();

void EnableScreenOverlay(int32_t on);
void SetScreenOverlayRotation(int32_t angle);
void SetScreenOverlayScale(int32_t scaleX, int32_t scaleY);
void SetScreenOverlayColour(uint8_t red, uint8_t green, uint8_t blue);
void SetScreenOverlayPosition(const int32_t position[4]);
void SetScreenOverlayBlend(int32_t mode);
void SetScreenOverlayExtra(int32_t value);
// Entries outside 0..2047 (script values) are ignored.
void SetScreenOverlayDepth(int32_t entry);
void SetScreenOverlaySource(int32_t flag);
int32_t GetScreenOverlayState();
int32_t GetScreenOverlayRotation();
void GetScreenOverlayScale(int32_t out[3]);
void GetScreenOverlayColour(uint8_t out[3]);
void GetScreenOverlayPosition(int32_t out[4]);
int32_t GetScreenOverlayBlend();
int32_t GetScreenOverlayExtra();
int32_t GetScreenOverlayDepth();
int32_t GetScreenOverlaySource();

// Whether a zone change an event asks for reloads the zone's music (opcode 0x7B).
void SetZoneMusicReload(int32_t reload);

void ResetScreenTransitionState();

}  // namespace OV::Game
