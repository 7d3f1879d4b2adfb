#pragma once
// The map screen (main-menu row 6): a 3-D map of the player's area read from the
// area's map file, its rooms drawn as polygons and glowing outlines once their
// map-progress bit is set, the selected room named, markers for exits, locks and
// the player's room, a compass, and a list of the other visited areas. An area
// whose jamming flag is set shows a rippling picture instead.
//
// An area map file: u32 room count N; N 12-byte room entries; each room's geometry
// (vertices, triangles, quads, walls, edges, markers); then N 36-byte room records
// (name, previous and next room). It is checked whole before anything reads it:
// a file that fails is logged and the screen leaves as after Cross.

#include "game/base/FileLoad.h"
#include "game/field/Minimap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace OV::Game {

struct MapRoomEntry {
    uint32_t shown;           // nonzero: drawn and selectable (set from map progress)
    uint32_t geometryOffset;  // once resolved: from the start of this entry
    uint16_t mapA, mapB;      // the room's map-progress pair, B stored one higher
};
static_assert(sizeof(MapRoomEntry) == 12 && offsetof(MapRoomEntry, mapA) == 8);

struct MapMarker {
    uint8_t vertex;
    uint8_t area;    // destination area of an exit
    uint8_t flags;   // bits 0, 1, 3 player room; 1, 3, 4 icons; 2 exit to another area
    uint8_t letter;  // nonzero: a lock or door with a name label
};
static_assert(sizeof(MapMarker) == 4);

struct MapRoomRecord {
    std::array<uint8_t, 32> name;  // GameText
    int16_t previous, next;        // shoulder-button order
};
static_assert(sizeof(MapRoomRecord) == 36 && offsetof(MapRoomRecord, previous) == 32);

inline constexpr int32_t kMapAreaCount = 32;
extern const std::array<FileLoadRequest, kMapAreaCount> kMapAreaTable;
inline constexpr FileLoadRequest kMapBackdropPicture = {85088, 77824};
inline constexpr uint32_t kMapSaveBytes = 46592;  // a 256-colour palette line and 96 x 240 VRAM words
inline constexpr int32_t kMapLabelCapacity = 32;
inline constexpr int32_t kMapJamFlag = 309, kMapLockStateFlag = 831;

// The map screen's texts from the menu module: area names 0..31, marker names
// 0..127 (by letter - 1) and exit names 0..32 (32: an area not yet visited).
// Native records with no known place in the module; empty until filled.
struct MapScreenTexts {
    std::array<std::span<const uint8_t>, kMapAreaCount> areaNames{};
    std::array<std::span<const uint8_t>, 128> markerNames{};
    std::array<std::span<const uint8_t>, kMapAreaCount + 1> exitNames{};
};
extern MapScreenTexts g_MapScreenTexts;

struct MapLabel {
    int16_t x, y;
    uint16_t kind;  // 0 lock name, 1 area exit
    uint16_t text;
};

struct MapScreenState {
    int32_t area = 0, entryArea = 0;
    int32_t subState = 0;  // 0 opening, 1 browsing, 2 area list, 3 closing, 4 switching, 5 sliding in
    int32_t selected = 0, playerRoom = -1;
    int32_t pitch = 568, yaw = 0, entryYaw = 0, distance = 768;
    int32_t panX = -384, panY = 0;
    std::array<int32_t, 3> camera{};
    std::array<int16_t, 3> glide{};
    int32_t backdropLevel = 128;
    bool labelsHidden = false, labelsApplied = false;
    int32_t mode = 5;  // hints: 0 panning, 2 zooming, 3 rotating, 5 none
    int32_t hintState = 0, hintOffset = -128;
    int32_t exitResult = 1;
    uint32_t frame = 0;
    uint8_t* map = nullptr;  // the area file (game heap, top end)
    uint32_t mapBytes = 0;
    MapRoomRecord* records = nullptr;
    std::vector<MinimapRoomView> rooms;  // each room's geometry inside the file
    FileLoadSlot* slot = nullptr;
    uint8_t* switchBuffer = nullptr;
    uint32_t switchBytes = 0;
    std::array<MapLabel, kMapLabelCapacity> labels{};
    int32_t labelCount = 0, labelY = 188;
    bool notDrawnYet = false;
    std::array<uint8_t, 31> areaRows{};
    int32_t areaRowCount = 0;
    // Step machine of RunMapScreen.
    uint16_t* saveBuffer = nullptr;
    uint8_t* picture = nullptr;
    FileLoadSlot* pictureSlot = nullptr;
    int32_t delay = 0;
    bool pictureUploaded = false;
    bool mapLoaded = false;
    bool failed = false;  // the map could not be used: leave as after Cross
    int32_t jamLabel = -1;
};
extern MapScreenState g_MapScreen;

int32_t RunMapScreen(uint8_t* step);
int32_t InitMapScreen();
int32_t UpdateMapScreen();
void DrawMapScreen();

// Geometry of a loaded map (room n: 0..N-1; out-of-range rooms do nothing).
void CentreMapOnRoom(int32_t room);
void ComputeMapRoomCentre(int32_t room);
void GlideMapToCentre();
int32_t FindPlayerMapRoom();
// At most N steps along valid links; a chain that never reaches a shown room keeps the selection.
void StepMapRoomSelection(int32_t direction);
int32_t OpenMapAreaList(int32_t restart);
// Checks a map file whole and resolves it in place: false (logged) when it cannot be used.
bool LoadMapScene(uint8_t* bytes, uint32_t size);
void RefreshMapRoomFlags();
void ScaleMapVertices(int32_t factor);
void ShowAllMapRooms();
void DrawMapScreenLabels();
void DrawMapCompass(int32_t x, int32_t y, int32_t yaw);

void ResetMapScreenState();

}  // namespace OV::Game
