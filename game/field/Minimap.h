#pragma once
// The room's map scene (section 14): a small 3-D model of the room and its
// neighbours with position markers. ParseMapScene checks it when the room is set
// up and turns its room table's payload lengths into self-relative offsets;
// DrawMinimap checks the resolved scene again and draws it over the field view
// (the caller loads the rotation and moves the screen offset). The scene comes
// from the room file: a scene that fails its checks is logged on "minimap" and the
// room has no map scene; too little packet space skips the minimap that frame.
//
// Layout: u32 room count n; n room entries {u32 shown, u32 payload word, u32
// spare}; the room payloads in room order; then at least 36 name bytes per room.
// A payload: u32 vertex count (at most 256), 8-byte vertices (s16 x, y, z, pad),
// then five lists, each a u32 count and 4-byte words: triangles, quads, two line
// lists and markers; it ends exactly after the fifth list.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace OV::Game {

inline constexpr uint32_t kMinimapMaxVertices = 256;
inline constexpr uint32_t kMinimapRoomNameBytes = 36;
inline constexpr int kMinimapLists = 5;

struct MinimapSpan {
    uint32_t start;  // from the start of the scene
    uint32_t bytes;
};

struct MinimapRoomView {
    uint32_t shown;
    MinimapSpan vertices;
    std::array<MinimapSpan, kMinimapLists> lists;  // the words after each count
};

struct MinimapScene {
    // Checks a scene before (resolved = false) or after resolution. Fills the room
    // views when given and the offset of the room names. A failure is logged.
    static bool Parse(std::span<const uint8_t> scene, bool resolved, std::vector<MinimapRoomView>* rooms,
                      uint32_t* endOffset);
};

// Logs "Invalid scene at byte {offset}: {what}" on "minimap".
void LogInvalidScene(std::string_view what, uint32_t offset);

// Checks and resolves the scene in place; the room-name table, or null (logged)
// when the scene is missing or invalid and the room must do without one.
uint8_t* ParseMapScene(uint8_t* bytes, uint32_t size);

// Draws a resolved scene: lists at overlay entry + 5, markers at + 4. Nothing is
// drawn (logged) for a missing or invalid scene or when the packet space is short.
void DrawMinimap(const uint8_t* scene, uint32_t size);

// The marker states by marker id: non-zero draws a cross, zero the marker's icon.
extern std::array<uint8_t, 256> g_MapMarkerStates;

void ResetMinimapState();

}  // namespace OV::Game
