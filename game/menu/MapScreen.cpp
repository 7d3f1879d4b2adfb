#include "game/menu/MapScreen.h"

#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/field/MapProgress.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomExits.h"
#include "game/field/RoomRenderer.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuHelpers.h"
#include "game/menu/MenuServices.h"
#include "game/screens/BattleHud.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

using Render::PacketTag;
using Audio::PlaySfx;
using Audio::PlaySystemSfx5;
using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

MapScreenState g_MapScreen{};
MapScreenTexts g_MapScreenTexts{};

const std::array<FileLoadRequest, kMapAreaCount> kMapAreaTable = {{
    {86099, 2048}, {86100, 8192}, {86104, 6144}, {86107, 6144},  {86110, 8192}, {86114, 10240}, {86119, 10240},
    {86124, 4096}, {86126, 4096}, {86128, 4096}, {86130, 6144},  {86133, 2048}, {86134, 2048},  {86135, 2048},
    {86136, 4096}, {86138, 8192}, {86142, 8192}, {86146, 2048},  {86147, 8192}, {86151, 10240}, {86156, 6144},
    {86159, 4096}, {86161, 2048}, {86162, 2048}, {86163, 2048},  {86164, 4096}, {86166, 10240}, {86171, 2048},
    {86172, 6144}, {86175, 4096}, {86177, 4096}, {86179, 8192},
}};

namespace {

constexpr int32_t kHudOffset = 0x200000;
constexpr uint32_t kPadR2 = 0x0002, kPadL1 = 0x0004, kPadR1 = 0x0008, kPadSelect = 0x0100;
constexpr uint32_t kBright = 0x808080, kDim = 0x202020;
constexpr int32_t kPictureX = 640, kPictureY = 256, kSavedX = 672, kPaletteRow = 227;
constexpr int32_t kPaletteX = 768;
constexpr uint16_t kPictureClut = Render::MakeClutId(kPaletteX, kPaletteRow);
constexpr uint16_t kIconClut = 14325, kLockClutA = 14333, kLockClutB = 14326;
constexpr int32_t kListRows = 31;

MapScreenState& S() { return g_MapScreen; }
bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }

int32_t RoomCount() { return static_cast<int32_t>(S().rooms.size()); }

int16_t ReadS16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void WriteS16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }

MapRoomEntry* Entry(int32_t room) { return reinterpret_cast<MapRoomEntry*>(S().map + 4 + 12 * size_t(room)); }
bool Shown(int32_t room) { return room >= 0 && room < RoomCount() && Entry(room)->shown != 0; }

uint8_t* Vertex(int32_t room, uint32_t v) { return S().map + S().rooms[size_t(room)].vertices.start + 8 * v; }
uint32_t VertexCount(int32_t room) { return S().rooms[size_t(room)].vertices.bytes / 8; }

// Every vertex of every room moved by (-dx, -dy, -dz), in 16-bit arithmetic.
void MoveAllVertices(int32_t dx, int32_t dy, int32_t dz) {
    for (int32_t r = 0; r < RoomCount(); ++r)
        for (uint32_t v = 0; v < VertexCount(r); ++v) {
            uint8_t* p = Vertex(r, v);
            WriteS16(p, int16_t(ReadS16(p) - dx));
            WriteS16(p + 2, int16_t(ReadS16(p + 2) - dy));
            WriteS16(p + 4, int16_t(ReadS16(p + 4) - dz));
        }
}

// The centre of room n: ((min x + max x) / 2, max y, (min z + max z) / 2); none without vertices.
bool RoomCentre(int32_t room, int32_t& cx, int32_t& cy, int32_t& cz) {
    cx = cy = cz = 0;
    if (room < 0 || room >= RoomCount() || VertexCount(room) == 0) return false;
    int32_t minX = 0x7FFF, maxX = -0x8000, minZ = 0x7FFF, maxZ = -0x8000, maxY = -0x8000;
    for (uint32_t v = 0; v < VertexCount(room); ++v) {
        const uint8_t* p = Vertex(room, v);
        const int32_t x = ReadS16(p), y = ReadS16(p + 2), z = ReadS16(p + 4);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
        maxY = std::max(maxY, y);
    }
    cx = (minX + maxX) / 2, cy = maxY, cz = (minZ + maxZ) / 2;
    return true;
}

std::span<const uint8_t> RoomName(int32_t room) {
    if (S().records == nullptr || room < 0 || room >= RoomCount()) return {};
    return S().records[room].name;
}
void ShowRoomName() {
    if (const auto name = RoomName(S().selected); !name.empty()) SetMessageWindowText(0, name);
}

void SetupAreaTab(bool highlighted) {
    if (MenuWindow* w = SetupMenuWindow(10, 320, 34, 140, 8, g_MapScreenTexts.areaNames[size_t(S().area & 31)])) {
        w->targetX = 180;
        w->state = kWindowSlideX;
        w->selected = 1;
        w->textPalette = highlighted ? 1 : 0;
    }
}

// The room the player is in from the current room's map pair, the map in place.
void SelectAndCentre() {
    RefreshMapRoomFlags();
    ScaleMapVertices(4);
    S().selected = FindPlayerMapRoom();
    CentreMapOnRoom(S().selected);
}

void FreeMap() {
    GameHeapFreeTop(S().map);
    S().map = nullptr;
    S().records = nullptr;
    S().rooms.clear();
    S().mapBytes = 0;
}

// Takes the area's byte count from the heap top and queues its file; false (logged) when the heap is full.
bool QueueAreaFile(int32_t area, uint8_t*& buffer, uint32_t& bytes) {
    const FileLoadRequest request = kMapAreaTable[size_t(area & 31)];
    buffer = static_cast<uint8_t*>(GameHeapAllocTop(request.byteCount));
    bytes = request.byteCount;
    if (buffer == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "map of area {}: the game heap cannot hold {} bytes", area,
                        request.byteCount);
        return false;
    }
    S().slot = ClaimFileLoadSlot(request);
    QueueFileLoad(S().slot, buffer);
    return true;
}

PacketTag* TableEntry(int32_t depth) {
    return g_CurrentOrderingTable == nullptr ? nullptr
                                             : g_CurrentOrderingTable->data() + std::clamp(depth, 0, kChainHeadEntry - 1);
}

uint32_t Rgb(int32_t r, int32_t g, int32_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
uint32_t Faded(uint32_t colour, int32_t cue) {
    Render::RgbQuad in{uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 0}, out{};
    Render::FadeFarColour(in, cue, out);
    return Rgb(out.r, out.g, out.b);
}

void Line(PacketTag* entry, bool semi, uint32_t c0, uint32_t xy0, uint32_t c1, uint32_t xy1) {
    if (entry == nullptr) return;
    if (PacketTag* p = EmitPacket(entry, 4)) {
        p[1] = (semi ? 0x52000000u : 0x50000000u) | c0;
        p[2] = xy0;
        p[3] = c1;
        p[4] = xy1;
    }
}
void Rect(PacketTag* entry, uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (entry == nullptr) return;
    if (PacketTag* p = EmitPacket(entry, 3)) {
        p[1] = 0x60000000u | colour;
        p[2] = PackScreenXY(x, y);
        p[3] = PackScreenXY(w, h);
    }
}
void Sprite(PacketTag* entry, int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h, uint16_t clut,
            uint32_t colour) {
    if (entry == nullptr) return;
    if (PacketTag* p = EmitPacket(entry, 5)) {
        p[1] = 0xE100000Cu;  // texture page 12
        p[2] = 0x64000000u | colour;
        p[3] = PackScreenXY(x, y);
        p[4] = uint32_t(clut) << 16 | uint32_t(v & 0xFF) << 8 | uint32_t(u & 0xFF);
        p[5] = PackScreenXY(w, h);
    }
}
int16_t ScreenX(uint32_t xy) { return int16_t(xy & 0xFFFF); }
int16_t ScreenY(uint32_t xy) { return int16_t(xy >> 16); }

void AddMapLabel(int32_t x, int32_t y, int32_t kind, int32_t text) {
    if (S().labelCount >= kMapLabelCapacity) return;
    S().labels[size_t(S().labelCount++)] = {int16_t(x), int16_t(y), uint16_t(kind), uint16_t(text)};
}

// A leader from the marker to the box and the box itself (window 0, drawn at once and freed).
void DrawLabel(int32_t x, int32_t y, int32_t elbowBase, int32_t boxX, int32_t width, int32_t colour,
               std::span<const uint8_t> text) {
    int32_t elbow = elbowBase - (elbowBase - x) / 4;
    if (x > elbowBase) elbow = std::max(elbow, elbowBase);
    const int32_t labelY = S().labelY;
    PacketTag* entry = MenuEntry(kMenuLayerFront);
    Line(entry, false, 0x808080, PackScreenXY(x, y), 0x808080, PackScreenXY(elbow, labelY + 6));
    Line(entry, false, 0x808080, PackScreenXY(elbow, labelY + 6), 0x808080, PackScreenXY(boxX, labelY + 6));
    if (MenuWindow* w = SetupMenuWindow(0, boxX, labelY, width, colour, text)) {
        DrawMenuWindow(*w);
        w->state = kWindowFree;
    }
    S().labelY -= 16;
}

// A lock label: the marker's name.
void DrawMapMarkerLabel(int32_t x, int32_t y, int32_t index) {
    DrawLabel(x, y, 186, 194, 128, 16, g_MapScreenTexts.markerNames[size_t(index & 127)]);
}

// An exit label: the destination area's name, or text 32 while the area is not known.
void DrawMapAreaLabel(int32_t x, int32_t y, uint32_t area) {
    const bool known = area < 32 && (g_VisitedRoomBitmap >> area & 1) != 0;
    DrawLabel(x, y, 170, 178, 144, 8, g_MapScreenTexts.exitNames[known ? area : 32]);
}

// The script-flag state byte of a lock marker's letter (0 without a letter).
uint8_t LockState(int32_t letter) {
    return letter != 0 ? g_ScriptFlags.bytes[size_t(kMapLockStateFlag + letter) % g_ScriptFlags.bytes.size()] : 0;
}

// A lock marker above its vertex (x, y + 14): the pair of lock icons that bit 0 of the
// letter's state byte picks, and a lock label at the vertex named by the letter.
void DrawMapLetterMarker(int32_t x, int32_t y, int32_t letter) {
    PacketTag* icons = MenuEntry(kMenuLayerFront);
    const bool variant = (LockState(letter) & 1) != 0;
    Sprite(icons, x - 8, y - 8, variant ? 40 : 24, 232, 16, 8, kLockClutA, kBright);
    Sprite(icons, x - 8, y, variant ? 40 : 24, 240, 16, 8, kLockClutB, kBright);
    AddMapLabel(x, y + 14, 0, (letter - 1) & 127);
}

// Room n drawn from its geometry: polygons, glowing walls, edges and markers.
void DrawMapRoom(int32_t room) {
    const MinimapRoomView& view = S().rooms[size_t(room)];
    const uint32_t count = VertexCount(room);
    uint32_t xy[kMinimapMaxVertices];
    int32_t depth[kMinimapMaxVertices], cue[kMinimapMaxVertices];
    for (uint32_t v = 0; v < count; ++v) {
        const uint8_t* p = Vertex(room, v);
        const Render::ShortVector in{ReadS16(p), ReadS16(p + 2), ReadS16(p + 4), 0};
        uint32_t flags = 0;
        depth[v] = Render::TransformPerspectiveFull(in, xy[v], cue[v], flags);
        if (depth[v] < 64 || depth[v] > 2046) return;
    }
    const bool selected = room == S().selected;
    const uint32_t base = selected ? Rgb(0, 128, 64) : Rgb(0, 64, 128);
    uint32_t colour[kMinimapMaxVertices];
    for (uint32_t v = 0; v < count; ++v) colour[v] = Faded(base, cue[v]);
    const uint8_t* m = S().map;
    auto words = [&](int list, uint32_t k) { return m + view.lists[size_t(list)].start + 4 * k; };
    auto wordCount = [&](int list) { return view.lists[size_t(list)].bytes / 4; };

    for (uint32_t k = 0; k < wordCount(0); ++k) {
        const uint8_t* t = words(0, k);
        const int32_t d = std::max({depth[t[0]], depth[t[1]], depth[t[2]]});
        if (PacketTag* p = EmitPacket(TableEntry(d), 6)) {
            p[1] = 0x30000000u | colour[t[0]], p[2] = xy[t[0]];
            p[3] = colour[t[1]], p[4] = xy[t[1]];
            p[5] = colour[t[2]], p[6] = xy[t[2]];
        }
    }
    for (uint32_t k = 0; k < wordCount(1); ++k) {
        const uint8_t* q = words(1, k);
        const int32_t d = std::max({depth[q[0]], depth[q[1]], depth[q[2]], depth[q[3]]});
        const uint8_t order[4] = {q[0], q[1], q[3], q[2]};
        if (PacketTag* p = EmitPacket(TableEntry(d), 8)) {
            for (int c = 0; c < 4; ++c) p[1 + 2 * c] = colour[order[c]], p[2 + 2 * c] = xy[order[c]];
            p[1] |= 0x38000000u;
        }
    }
    const uint32_t glow = Rgb(0, 128, 255);
    for (uint32_t k = 0; k < wordCount(2); ++k) {
        const uint8_t* w = words(2, k);
        PacketTag* entry = TableEntry(std::max(depth[w[0]], depth[w[1]]) - 1);
        const uint32_t c0 = Faded(glow, cue[w[0]]), c1 = Faded(glow, cue[w[1]]);
        static constexpr int32_t kOffsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
        for (const auto& o : kOffsets)
            Line(entry, true, c0, PackScreenXY(ScreenX(xy[w[0]]) + o[0], ScreenY(xy[w[0]]) + o[1]), c1,
                 PackScreenXY(ScreenX(xy[w[1]]) + o[0], ScreenY(xy[w[1]]) + o[1]));
        const uint32_t centre = selected ? Rgb(0, 255, 128) : glow;
        Line(entry, false, centre, xy[w[0]], centre, xy[w[1]]);
    }
    const uint32_t edge = selected ? Rgb(0, 255, 128) : Rgb(0, 64, 128);
    for (uint32_t k = 0; k < wordCount(3); ++k) {
        const uint8_t* e = words(3, k);
        Line(TableEntry(std::max(depth[e[0]], depth[e[1]]) - 1), true, Faded(edge, cue[e[0]]), xy[e[0]],
             Faded(edge, cue[e[1]]), xy[e[1]]);
    }

    const MapRoomEntry* entry = Entry(room);
    const bool playerRoom = room == S().playerRoom;
    const bool blinkOn = (S().frame & 16) != 0;
    uint32_t dot = edge;
    PacketTag* icons = MenuEntry(kMenuLayerFront);
    for (uint32_t k = 0; k < wordCount(4); ++k) {
        MapMarker marker;
        std::memcpy(&marker, words(4, k), 4);
        const uint32_t at = xy[marker.vertex];
        const int32_t x = ScreenX(at), y = ScreenY(at);
        const bool entryMarker = playerRoom && int32_t(k) == g_CurrentRoomVariant;
        bool drawDot = true;
        const int32_t letter = marker.letter;
        const bool keyed = letter >= 'A' && letter <= 'G';
        if (letter != 0 && (!keyed || GetMapLinkFlag(entry->mapA, entry->mapB, letter - 'A') == 0) &&
            LockState(letter) < 2) {
            if (!selected) continue;
            DrawMapLetterMarker(x, y - 14, letter);
        } else if ((marker.flags & 4) != 0 && selected) {
            Sprite(icons, x - 9, y - 18, 104, 144, 18, 8, kIconClut, kBright);
            AddMapLabel(x, y, 1, marker.area);
            if (!entryMarker) dot = Rgb(0, 192, 192);
            else if (blinkOn) dot = Rgb(255, 0, 128);
        } else {
            int32_t list[4], n = 0;
            if ((marker.flags & 0x0B) != 0 && playerRoom) list[n++] = 0;
            if (selected) {
                if ((marker.flags & 2) != 0) list[n++] = 1;
                if ((marker.flags & 8) != 0 && n + 3 <= 4) list[n++] = 2, list[n++] = 1, list[n++] = 3;
                if ((marker.flags & 16) != 0 && n < 4) list[n++] = 3;
            }
            if (n > 0) {
                dot = Rgb(160, 160, 0);
                switch (list[(S().frame / 32) % uint32_t(n)]) {
                    case 0: {
                        const int32_t level = std::min<int32_t>(int32_t(S().frame & 15), 4);
                        const uint32_t shade = uint32_t(0x40 + 0x10 * level) * 0x010101u;
                        Sprite(icons, x - 8, y - 8, 0, 224, 16, 16, kIconClut, shade);
                        break;
                    }
                    case 1: Sprite(icons, x - 11, y - 18, 128, 56, 22, 8, kIconClut, kBright); break;
                    case 2: Sprite(icons, x - 22, y - 18, 144, 216, 44, 8, kIconClut, kBright); break;
                    default: Sprite(icons, x - 18, y - 18, 218, 144, 36, 8, kIconClut, kBright); break;
                }
            } else if (!selected) {
                drawDot = false;
            } else if (marker.flags == 0) {
                if (!entryMarker) dot = Rgb(192, 192, 192);
                else if (blinkOn) dot = Rgb(255, 0, 128);
            }
        }
        if (!drawDot) continue;
        PacketTag* front = TableEntry(depth[marker.vertex] - 1);
        Rect(front, dot, x, y - 1, 1, 3);
        Rect(front, dot, x - 1, y, 3, 1);
    }
}

void UpdateMapCamera() {
    MapScreenState& s = S();
    const int32_t sy = Render::SineFixed(s.yaw), cy = Render::CosineFixed(s.yaw);
    const int32_t sp = Render::SineFixed(s.pitch), cp = Render::CosineFixed(s.pitch);
    s.camera[0] = sy * s.distance / 4096 * cp / 4096;
    s.camera[2] = -(cy * s.distance) / 4096 * cp / 4096;
    s.camera[1] = -(sp * s.distance) / 4096;
    Render::Matrix4096 rotation{};
    Render::RotationMatrixFromAngles({int16_t(s.pitch), int16_t(s.yaw), 0, 0}, rotation);
    Render::LongVector eye{-s.camera[0], -s.camera[1], -s.camera[2], 0}, moved{};
    Render::ApplyMatrixLong(rotation, eye, moved);
    rotation.t[0] = moved.x, rotation.t[1] = moved.y, rotation.t[2] = moved.z;
    Render::SetRotationMatrix(rotation);
    Render::SetTranslationFromMatrix(rotation);
}

void DrawMapRooms() {
    MapScreenState& s = S();
    s.labelCount = 0;
    if (s.map == nullptr) return;
    int32_t saved[2];
    ReadScreenOffsetPair(saved);
    Render::SetScreenOffset(144 + s.panX, 136 + s.panY);
    for (int32_t r = 0; r < RoomCount(); ++r)
        if (Shown(r)) DrawMapRoom(r);
    WriteScreenOffsetPair(saved);
    if (s.labelsHidden || s.labelCount == 0 || s.mode == 5) return;
    for (int32_t i = 0; i < s.labelCount; ++i)
        if (const MapLabel& l = s.labels[size_t(i)]; l.kind == 0) DrawMapMarkerLabel(l.x, l.y, l.text);
    for (int32_t i = 0; i < s.labelCount; ++i)
        if (const MapLabel& l = s.labels[size_t(i)]; l.kind == 1) DrawMapAreaLabel(l.x, l.y, l.text);
}

void DrawMapBackdrop() {
    PacketTag* entry = TableEntry(kChainHeadEntry - 1);
    const uint32_t mode = 0xE1000000u | Render::MakeTexturePageId(1, 0, kPictureX, kPictureY);
    for (int half = 0; half < 2; ++half)
        if (PacketTag* p = EmitPacket(entry, 5)) {
            p[1] = mode + (half == 1 ? 2 : 0);  // the second half starts 128 texture words on
            p[2] = 0x64808080u;
            p[3] = PackScreenXY(half == 0 ? 0 : 192, 0);
            p[4] = uint32_t(kPictureClut) << 16 | (half == 0 ? 0u : 64u);
            p[5] = PackScreenXY(half == 0 ? 192 : 128, 240);
        }
}

void DrawMapJamming() {
    PacketTag* entry = TableEntry(kChainHeadEntry - 1);
    const uint32_t mode = 0xE1000000u | Render::MakeTexturePageId(1, 0, kPictureX, kPictureY);
    for (int32_t row = 0; row < 239; ++row) {
        const int32_t shift = Render::SineFixed((row + int32_t(S().frame)) * 64) / 128;
        const int32_t dx = (row & 1) != 0 ? shift : -shift;
        for (int half = 0; half < 2; ++half)
            if (PacketTag* p = EmitPacket(entry, 5)) {
                p[1] = mode + (half == 1 ? 2 : 0);
                p[2] = 0x66808080u;
                p[3] = PackScreenXY((half == 0 ? 0 : 192) + dx, row);
                p[4] = uint32_t(kPictureClut) << 16 | uint32_t(row) << 8 | (half == 0 ? 0u : 64u);
                p[5] = PackScreenXY(half == 0 ? 192 : 128, 1);
            }
    }
}

void DrawMapButtonFrame(int32_t x, int32_t y, int32_t width, int32_t height) {
    PacketTag* entry = MenuEntry(kMenuLayerRows);
    for (int32_t i = 0; i < 11; ++i)
        Line(entry, false, 0x203840, PackScreenXY(x, y + i), 0x203840, PackScreenXY(x + width - i, y + i));
    Rect(entry, 0x000000, x + 2, y + 2, width, height);
}

// The room name line (message window 0) moves with the hints.
void MoveRoomNameLine(int32_t dy) {
    if (MessageWindow* w = GetMessageWindow(0)) {
        w->windowY = int16_t(w->windowY + dy);
        w->textY = int16_t(w->textY + dy);
        w->originY = int16_t(w->originY + dy);
    }
}

bool Jammed(int32_t area) { return g_ScriptFlags.bytes[size_t(kMapJamFlag + (area & 31))] != 0; }

}  // namespace

void DrawMapCompass(int32_t x, int32_t y, int32_t yaw) {
    PacketTag* entry = MenuEntry(kMenuLayerFront);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t a = yaw + i * 256;
        const int32_t dx = Render::SineFixed(a) * 43 / 4096, dy = Render::CosineFixed(a) * 43 / 4096;
        Line(entry, true, 0x404040, PackScreenXY(x - dx, y + dy), 0x404040, PackScreenXY(x + dx, y - dy));
    }
    static constexpr const char* kLetters[4] = {"N", "E", "S", "W"};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t a = yaw + 512 + i * 1024;
        const int32_t lx = x + Render::SineFixed(a) * 39 / 4096, ly = y - Render::CosineFixed(a) * 39 / 4096;
        DrawAsciiText(kLetters[i], PackScreenXY(lx - 2, ly - 3), kBright, nullptr);
    }
    const int32_t a = yaw - S().entryYaw;
    const int32_t ax = Render::SineFixed(a) * 12 / 4096, ay = Render::CosineFixed(a) * 12 / 4096;
    Line(entry, false, 0x00C0FF, PackScreenXY(x - ax, y + ay), 0x00C0FF, PackScreenXY(x + ax, y - ay));
}

void DrawMapScreenLabels() {
    MapScreenState& s = S();
    if (s.hintState == 0) {
        s.hintOffset = -128;
        s.hintState = 1;
    } else if (s.hintState == 1 && s.hintOffset < 0) {
        s.hintOffset += 16;
        MoveRoomNameLine(-8);
    } else if (s.hintState == 2 && s.hintOffset >= -127) {
        s.hintOffset -= 16;
        MoveRoomNameLine(8);
    }
    if (s.labelsHidden) return;
    const int32_t o = s.hintOffset;
    if (Jammed(s.area)) {
        DrawAsciiText("JAMMING", PackScreenXY(o + 28, 18), kBright, nullptr);
        return;
    }
    PacketTag* front = MenuEntry(kMenuLayerFront);
    DrawMenuButtonIcon(4, o + 8, 15, front);
    DrawMenuButtonIcon(5, o + 64, 15, front);
    DrawMenuButtonIcon(6, o + 8, 33, front);
    DrawMenuButtonIcon(7, o + 8, 52, front);
    DrawMenuButtonIcon(2, o + 8, 70, front);
    // Which hints are bright, by mode: back/next, rotation, zoom, menu.
    static constexpr bool kBrightByMode[6][4] = {{true, true, true, true},   {true, false, false, true},
                                                 {false, false, true, true}, {false, true, false, true},
                                                 {false, false, false, true}, {false, false, false, false}};
    const auto& b = kBrightByMode[std::clamp(s.mode, 0, 5)];
    DrawAsciiText("BACK", PackScreenXY(o + 28, 18), b[0] ? kBright : kDim, nullptr);
    DrawAsciiText("NEXT", PackScreenXY(o + 84, 18), b[0] ? kBright : kDim, nullptr);
    DrawAsciiText("ROTATION", PackScreenXY(o + 28, 36), b[1] ? kBright : kDim, nullptr);
    DrawAsciiText("ZOOM", PackScreenXY(o + 28, 54), b[2] ? kBright : kDim, nullptr);
    DrawAsciiText("MENU", PackScreenXY(o + 28, 72), b[3] ? kBright : kDim, nullptr);
    for (int32_t i = 0; i < 4; ++i) DrawMapButtonFrame(o + 16, 18 + 18 * i, 114 - 18 * i, 12);
    DrawMapCompass(62, 184, s.yaw);
}

void DrawMapScreen() {
    MapScreenState& s = S();
    DrawMapScreenLabels();
    if (Jammed(s.area)) {
        DrawMapJamming();
        return;
    }
    UpdateMapCamera();
    DrawMapBackdrop();
    if (!s.notDrawnYet) DrawMapRooms();
}

// ---- Map geometry ----

bool LoadMapScene(uint8_t* bytes, uint32_t size) {
    MapScreenState& s = S();
    s.rooms.clear();
    s.records = nullptr;
    if (bytes == nullptr || !MinimapScene::Parse({bytes, size}, false, nullptr, nullptr)) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "Invalid map scene: area {} cannot be shown", s.area);
        return false;
    }
    uint8_t* names = ParseMapScene(bytes, size);
    if (names == nullptr || !MinimapScene::Parse({bytes, size}, true, &s.rooms, nullptr)) {
        s.rooms.clear();
        Core::LogFormat(Core::LogLevel::Error, "menu", "Invalid map scene: area {} cannot be shown", s.area);
        return false;
    }
    s.map = bytes;
    s.mapBytes = size;
    s.records = reinterpret_cast<MapRoomRecord*>(names);
    return true;
}

void RefreshMapRoomFlags() {
    for (int32_t r = 0; r < RoomCount(); ++r) {
        MapRoomEntry* e = Entry(r);
        const int32_t index = FindRoomListIndex(e->mapA, e->mapB - 1);
        e->shown = index > 0 && index < kRoomListEntries &&
                   (g_MapProgressBitmap[size_t(index) / 32] >> (index % 32) & 1) != 0;
    }
}

void ScaleMapVertices(int32_t factor) {
    for (int32_t r = 0; r < RoomCount(); ++r)
        for (uint32_t v = 0; v < VertexCount(r); ++v) {
            uint8_t* p = Vertex(r, v);
            for (int c = 0; c < 3; ++c) WriteS16(p + 2 * c, int16_t(ReadS16(p + 2 * c) * factor));
        }
}

void ShowAllMapRooms() {
    for (int32_t r = 0; r < RoomCount(); ++r) Entry(r)->shown = 1;
}

void CentreMapOnRoom(int32_t room) {
    int32_t x, y, z;
    if (RoomCentre(room, x, y, z)) MoveAllVertices(x, y, z);
    S().glide = {};
}

void ComputeMapRoomCentre(int32_t room) {
    int32_t x, y, z;
    RoomCentre(room, x, y, z);
    S().glide = {int16_t(x), int16_t(y), int16_t(z)};
}

void GlideMapToCentre() {
    std::array<int32_t, 3> step{};
    for (size_t c = 0; c < 3; ++c) {
        const int32_t v = S().glide[c];
        if (std::abs(v) < 8) step[c] = v;
        else if (std::abs(v) > 128) step[c] = v / 8;
        else step[c] = v < 0 ? -8 : 8;
        S().glide[c] = int16_t(v - step[c]);
    }
    if (step[0] != 0 || step[1] != 0 || step[2] != 0) MoveAllVertices(step[0], step[1], step[2]);
}

int32_t FindPlayerMapRoom() {
    MapScreenState& s = S();
    s.playerRoom = -1;
    const uint8_t* section = GetRoomSection(14);
    if (section != nullptr && GetRoomSectionLength(14) >= 16) {
        uint16_t a, b;
        std::memcpy(&a, section + 12, 2);
        std::memcpy(&b, section + 14, 2);
        for (int32_t r = 0; r < RoomCount(); ++r)
            if (Entry(r)->mapA == a && Entry(r)->mapB == b) return s.playerRoom = r;
    }
    for (int32_t r = 0; r < RoomCount(); ++r)
        if (Shown(r)) return r;
    return 0;
}

void StepMapRoomSelection(int32_t direction) {
    MapScreenState& s = S();
    if (s.records == nullptr || s.selected < 0 || s.selected >= RoomCount()) return;
    int32_t room = s.selected;
    for (int32_t steps = 0; steps < RoomCount(); ++steps) {
        const int32_t next = direction > 0 ? s.records[room].next : s.records[room].previous;
        if (next < 0 || next >= RoomCount()) {
            Core::LogFormat(Core::LogLevel::Warn, "menu", "map room {} links to room {} of {}", room, next, RoomCount());
            return;
        }
        room = next;
        if (Shown(room)) {
            if (room != s.selected) PlaySfx(0x7E, 11);
            s.selected = room;
            return;
        }
    }
}

int32_t OpenMapAreaList(int32_t restart) {
    MapScreenState& s = S();
    if (restart == 0) return PollMenuListAtRow();
    s.areaRowCount = 0;
    int32_t cursor = 128;
    std::array<MenuListEntry, kListRows> entries{};
    std::array<uint32_t, kListRows> values{};
    for (int32_t area = 1; area < 32; ++area) {
        if ((g_VisitedRoomBitmap >> area & 1) == 0) continue;
        if (area == s.area && s.entryArea != 0) cursor = s.areaRowCount;
        entries[size_t(s.areaRowCount)] = {g_MapScreenTexts.areaNames[size_t(area)], {}};
        s.areaRows[size_t(s.areaRowCount++)] = uint8_t(area);
    }
    if (s.areaRowCount == 0) return kListCancel;
    OpenMenuListAtRow(s.areaRowCount, cursor, std::span(entries).first(size_t(s.areaRowCount)),
                      std::span(values).first(size_t(s.areaRowCount)));
    return kListOpen;
}

// ---- Screen ----

int32_t InitMapScreen() {
    MapScreenState& s = S();
    if (s.failed) return 1;
    if (!s.mapLoaded && s.slot == nullptr) {
        SetScriptFlag(kMapJamFlag, 1);
        if ((g_MapProgressBitmap[1] >> 23 & 1) != 0) g_MapProgressBitmap[1] |= 1u << 22;
        s.labelsHidden = s.labelsApplied = false;
        s.camera = {};
        s.pitch = 568;
        s.selected = 0;
        s.yaw = s.entryYaw = 2048 - g_ViewContext.angles.yaw;
        s.area = GetRoomAreaCode();
        if (s.area < 0 || s.area >= 32) s.area = 0;
        s.entryArea = s.area;
        s.subState = 0;
        s.backdropLevel = 128;
        s.frame = 0;
        s.panX = -384, s.panY = 0;
        s.exitResult = 1;
        s.distance = 768;
        s.mode = 5;
        s.hintState = 0;
        s.notDrawnYet = Jammed(s.area);
        uint8_t* buffer = nullptr;
        if (!QueueAreaFile(s.area, buffer, s.mapBytes)) {
            s.failed = true;
            return 1;
        }
        s.map = buffer;
        return 0;
    }
    if (s.mapLoaded) return 1;
    if (s.slot->state != kFileLoadDone) return 0;
    ReleaseFileLoadSlot(s.slot);
    s.slot = nullptr;
    uint8_t* bytes = s.map;
    if (!LoadMapScene(bytes, s.mapBytes)) {
        GameHeapFreeTop(bytes);
        s.map = nullptr;
        s.failed = true;
        return 1;
    }
    SelectAndCentre();
    Render::SetFogNear(768, g_ProjectionDistance);
    Render::SetFarColour(0, 0, 0);
    SetupAreaTab(true);
    s.mapLoaded = true;
    return 1;
}

int32_t UpdateMapScreen() {
    MapScreenState& s = S();
    Render::SetFarColour(0, 0, 0);
    s.labelY = 188;
    SetMenuBackdropFade(2046, Jammed(s.area) ? 128 : (s.backdropLevel + 128) / 2);
    if (Pressed(kPadSelect)) s.labelsHidden = !s.labelsHidden;
    if (s.subState == 1 && s.labelsHidden != s.labelsApplied) SetMenuHeaderShown(s.labelsHidden ? 0 : 1);
    s.labelsApplied = s.labelsHidden;
    const auto& sticks = g_Pads.sticks;  // right x, right y, left x, left y
    int32_t result = 0;
    switch (s.subState) {
        case 0:
            if (s.backdropLevel > 32) {
                s.backdropLevel -= 16;
                s.panX += 64;
            } else {
                ConfigureMessageWindow(0, 0, 60, 224, 16, 1, 60, 224);
                ShowRoomName();
                s.subState = 1;
            }
            break;
        case 1: {
            if (Pressed(kPadCircle)) {
                PlaySystemSfx5();
                if (s.labelsHidden) SetMenuHeaderShown(1);
                OpenMapAreaList(1);
                s.mode = 5;
                s.subState = 2;
                break;
            }
            if (Pressed(kPadTriangle | kPadCross)) {
                PlaySystemSfx6();
                if (Pressed(kPadTriangle)) s.exitResult = 2;
                CloseMessageWindow(0);
                s.mode = 0;
                s.subState = 3;
                break;
            }
            if (Jammed(s.area)) break;
            const int32_t rx = sticks[0], ry = sticks[1], lx = sticks[2], ly = sticks[3];
            auto stickRotate = [&](int32_t x, int32_t y) {
                if (x < 64) s.yaw -= 64;
                else if (x > 192) s.yaw += 64;
                if (y < 64) s.pitch += 64;
                else if (y > 192) s.pitch -= 64;
                s.pitch = std::clamp(s.pitch, 0, 1024);
            };
            const bool stickOut = std::abs(lx - 128) > 64 || std::abs(ly - 128) > 64;
            if (std::abs(rx - 128) > 64 || std::abs(ry - 128) > 64) {
                stickRotate(rx, ry);
                s.mode = 3;
            } else if (Held(kPadL2)) {
                if (stickOut) {
                    stickRotate(lx, ly);
                } else {
                    if (Held(kPadLeft)) s.yaw -= 64;
                    if (Held(kPadRight)) s.yaw += 64;
                    // The pad stops only once past a bound: from 568 it reaches -8 and 1080.
                    if (Held(kPadUp) && s.pitch < 1024) s.pitch += 64;
                    if (Held(kPadDown) && s.pitch > 0) s.pitch -= 64;
                }
                s.mode = 3;
            } else if (Held(kPadR2)) {
                if (stickOut) {
                    if (ly < 64) s.distance -= 16;
                    else if (ly > 192) s.distance += 16;
                    s.distance = std::clamp(s.distance, 512, 1024);
                } else {
                    if (Held(kPadUp) && s.distance > 512) s.distance -= 16;
                    if (Held(kPadDown) && s.distance < 1024) s.distance += 16;
                }
                s.mode = 2;
            } else if (Held(kPadStart)) {
                s.panX = s.panY = 0;
                s.distance = 768;
                s.pitch = 568;
                s.yaw = 2048 - g_ViewContext.angles.yaw;
                s.selected = FindPlayerMapRoom();
                CentreMapOnRoom(s.selected);
            } else {
                if (stickOut) {
                    if (lx < 64) s.panX -= 4;
                    else if (lx > 192) s.panX += 4;
                    if (ly < 64) s.panY -= 4;
                    else if (ly > 192) s.panY += 4;
                    s.panX = std::clamp(s.panX, -96, 96);
                    s.panY = std::clamp(s.panY, -80, 80);
                } else {
                    if (Held(kPadUp) && s.panY >= -79) s.panY -= 4;
                    if (Held(kPadDown) && s.panY < 80) s.panY += 4;
                    if (Held(kPadLeft) && s.panX >= -95) s.panX -= 4;
                    if (Held(kPadRight) && s.panX < 96) s.panX += 4;
                }
                if (!(Held(kPadL1) && Held(kPadR1))) {
                    const int32_t before = s.selected;
                    if (Repeated(kPadR1)) StepMapRoomSelection(1);
                    else if (Repeated(kPadL1)) StepMapRoomSelection(-1);
                    if (s.selected != before) {
                        ComputeMapRoomCentre(s.selected);
                        ShowRoomName();
                    }
                }
                s.mode = 0;
            }
            break;
        }
        case 2: {
            const int32_t r = OpenMapAreaList(0);
            if (r == kListOpen) break;
            if (r == kListCancel) {
                s.subState = 1;
                SetupAreaTab(s.area == s.entryArea);
            } else if (r < kListCancel) {
                s.exitResult = 2;
                CloseMessageWindow(0);
                s.subState = 3;
            } else if (r >= 0 && r < s.areaRowCount) {
                s.area = s.areaRows[size_t(r)];
                s.subState = 4;
                if (!QueueAreaFile(s.area, s.switchBuffer, s.switchBytes)) {
                    s.switchBuffer = nullptr;
                    s.area = s.entryArea;  // the shown map stays
                    s.subState = 1;
                    SetupAreaTab(true);
                }
            } else {
                s.subState = 1;
            }
            break;
        }
        case 3:
            if (s.backdropLevel >= 128) {
                FreeMap();
                result = s.exitResult;
            } else {
                s.backdropLevel += 16;
                s.panX += 64;
            }
            break;
        case 4: {
            const int32_t before = s.panX;
            s.panX += 64;
            if (s.slot != nullptr && s.slot->state == kFileLoadDone && before >= 320) {
                s.notDrawnYet = false;
                ReleaseFileLoadSlot(s.slot);
                s.slot = nullptr;
                FreeMap();
                uint8_t* copy = static_cast<uint8_t*>(GameHeapAllocTop(s.switchBytes));
                if (copy != nullptr) std::memcpy(copy, s.switchBuffer, s.switchBytes);
                GameHeapFreeTop(s.switchBuffer);
                s.switchBuffer = nullptr;
                if (copy == nullptr || !LoadMapScene(copy, s.switchBytes)) {
                    if (copy == nullptr)
                        Core::LogFormat(Core::LogLevel::Error, "menu", "map of area {}: the game heap is full", s.area);
                    GameHeapFreeTop(copy);
                    CloseMessageWindow(0);
                    s.exitResult = 1;
                    s.subState = 3;
                    break;
                }
                SelectAndCentre();
                SetupAreaTab(s.area == s.entryArea);
                ShowRoomName();
                s.panX = -384, s.panY = 0;
                s.subState = 5;
            }
            break;
        }
        case 5: {
            const int32_t before = s.panX;
            s.panX += 64;
            if (before >= -64) s.subState = 1;
            break;
        }
        default: break;
    }
    if (result != 0) return result;
    DrawMapScreen();
    ++s.frame;
    GlideMapToCentre();
    return 0;
}

int32_t RunMapScreen(uint8_t* step) {
    MapScreenState& s = S();
    switch (*step) {
        case 3: {
            ResetMapScreenState();
            s.jamLabel = -1;
            s.saveBuffer = static_cast<uint16_t*>(GameHeapAllocTop(kMapSaveBytes));
            s.picture = static_cast<uint8_t*>(GameHeapAllocTop(kMapBackdropPicture.byteCount));
            if (s.saveBuffer == nullptr || s.picture == nullptr) {
                Core::LogFormat(Core::LogLevel::Error, "menu", "map screen: the game heap is full");
                GameHeapFreeTop(s.picture);
                GameHeapFreeTop(s.saveBuffer);
                s.picture = nullptr;
                s.saveBuffer = nullptr;
                PlaySystemSfx7();
                *step = 0;
                return 1;
            }
            ReadImageFromVram(PackScreenXY(kPaletteX, kPaletteRow), s.saveBuffer, PackScreenXY(256, 1));
            ReadImageFromVram(PackScreenXY(kSavedX, kPictureY), s.saveBuffer + 256, PackScreenXY(96, 240));
            s.pictureSlot = ClaimFileLoadSlot(kMapBackdropPicture);
            QueueFileLoad(s.pictureSlot, s.picture);
            *step = 4;
            return 0;
        }
        case 4:
            if (!s.pictureUploaded) {
                if (s.pictureSlot->state != kFileLoadDone) return 0;
                ReleaseFileLoadSlot(s.pictureSlot);
                s.pictureSlot = nullptr;
                SetPaletteColours(reinterpret_cast<const uint16_t*>(s.picture), 3, 0, 256);
                UploadImageToVram(PackScreenXY(kPictureX, kPictureY), reinterpret_cast<const uint16_t*>(s.picture + 512),
                                  PackScreenXY(160, 240));
                SetMenuBackdropFade(-4, 128);
                s.pictureUploaded = true;
                return 0;
            }
            GameHeapFreeTop(s.picture);
            s.picture = nullptr;
            SetMenuBackdropDim(true);
            s.delay = 8;
            *step = 5;
            [[fallthrough]];
        case 5:
            InitMapScreen();
            if (s.delay > 0) --s.delay;
            if (s.failed) {
                SetMenuBackdropFade(-4, 128);
                s.exitResult = 1;
                *step = 8;
                return 0;
            }
            if (s.delay == 0 && s.mapLoaded) {
                SetRoomSceneVisible(0);
                SetHudHidden(1);
                g_HudState.slideOffset = kHudOffset;
                *step = 6;
            }
            return 0;
        case 6:
            if (AreMenuWindowsIdle()) *step = 7;
            return 0;
        case 7: {
            const int32_t result = UpdateMapScreen();
            if (result == 0) return 0;
            s.exitResult = result;
            SetMenuBackdropFade(-4, 128);
            SetHudHidden(0);
            g_HudState.slideOffset = 0;
            SetRoomSceneVisible(1);
            SetMenuHeaderMode(0);
            CloseOtherMenuWindows(kMenuWindowCount);
            *step = 8;
            return 0;
        }
        case 8:
            SetMenuBackdropDim(false);
            *step = 9;
            return 0;
        case 9:
            if (g_MenuDraw.backdropLevel != 0) return 0;
            Render::ClearVramRect({int16_t(kPictureX), int16_t(kPictureY), 32, 240}, 0, 0, 0);
            Render::ClearVramRect({768, int16_t(kPictureY), 32, 240}, 0, 0, 0);
            if (s.saveBuffer != nullptr) {
                SetPaletteColours(s.saveBuffer, 3, 0, 256);
                UploadImageToVram(PackScreenXY(kSavedX, kPictureY), s.saveBuffer + 256, PackScreenXY(96, 240));
            }
            *step = 10;
            return 0;
        case 10:
            if (s.exitResult == 2) g_MenuDrive.state = 6;
            GameHeapFreeTop(s.saveBuffer);
            s.saveBuffer = nullptr;
            SetMenuHeaderShown(1);
            *step = 0;
            return 1;
        default: return 0;
    }
}

void ResetMapScreenState() {
    g_MapScreen = MapScreenState{};
}

}  // namespace OV::Game
