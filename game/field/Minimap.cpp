/*
 * Turns the bytes of a room's map scene into bounds-checked views and draws those views as packets
 * in the frame's buffer. One walk, MinimapScene::Parse, serves both stages: ParseMapScene runs it
 * on the payload lengths and then overwrites them with offsets, and DrawMinimap runs it on those
 * offsets whenever it draws. Both refill the shared views in g_MinimapRooms, so neither relies on
 * what the other left there. DrawMinimap adds up the packet space it may need before it takes the
 * first packet, because the packet helpers do no checking themselves.
 */
#include "game/field/Minimap.h"

#include "core/ByteOrder.h"
#include "core/Log.h"
#include "game/base/RoomScene.h"
#include "game/base/ViewContext.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"

#include <cstring>

namespace OV::Game {

using Core::ReadU32;
using Render::PacketTag;

// Indexed by the top byte of a marker word, so 256 entries cover every id without a range check.
std::array<uint8_t, 256> g_MapMarkerStates{};

namespace {

// Reused from frame to frame, so that drawing allocates only when a scene grows.
std::vector<MinimapRoomView> g_MinimapRooms;

// Red is the low byte; the top byte stays clear because the packet's command code is ORed into it.
constexpr uint32_t kTriangleColour = 0x003F7F00;   // (0, 127, 63)
constexpr uint32_t kRouteColour = 0x00FF7F00;      // (0, 127, 255)
constexpr uint32_t kOutlineColour = 0x002F5F00;    // (0, 95, 47)
constexpr uint32_t kMarkerGrey = 0x007F7F7F;
constexpr uint32_t kMarkerBlue = 0x00FF7F00;
constexpr uint32_t kMarkerBlink = 0x007F00FF;      // (255, 0, 127)
// One of these three bits is enough to hide a marker, but a set blue or blink bit overrides them:
// 0x00010003 draws nothing, 0x00050003 a blue cross at vertex 3.
constexpr uint32_t kMarkerHidden = (1u << 16) | (1u << 17) | (1u << 19);
constexpr uint32_t kMarkerBlueBit = 1u << 18, kMarkerBlinkBit = 1u << 20;
constexpr int32_t kListEntry = 5, kMarkerEntry = 4;

// Vertex index bytes each list's words use.
constexpr int kIndexBytes[kMinimapLists] = {3, 4, 2, 2, 1};

bool Invalid(std::string_view what, uint64_t offset) {
    LogInvalidScene(what, static_cast<uint32_t>(offset));
    return false;
}

// One room's payload in [start, limit); exact: it must fill the range. Offsets
// in messages are from the payload's start.
bool ParsePayload(std::span<const uint8_t> scene, uint32_t start, uint32_t limit, bool exact, MinimapRoomView& view,
                  uint32_t& consumed) {
    const uint8_t* p = scene.data() + start;
    const uint64_t available = limit - start;
    if (available < 4) return Invalid("missing vertex count", 0);
    const uint32_t vertices = ReadU32(p);
    // The cap of 256 keeps every vertex within reach of an index byte and within DrawMinimap's
    // screen array.
    if (vertices > kMinimapMaxVertices || 4 + uint64_t{vertices} * 8 > available) return Invalid("vertex extent", 0);
    view.vertices = {start + 4, vertices * 8};
    uint64_t at = 4 + uint64_t{vertices} * 8;
    for (int list = 0; list < kMinimapLists; ++list) {
        if (available - at < 4) return Invalid("missing primitive count", at);
        const uint32_t count = ReadU32(p + at);
        at += 4;
        // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
        // wrapping past the check.
        if (count > (available - at) / 4) return Invalid("primitive extent", at - 4);
        for (uint32_t j = 0; j < count; ++j) {
            const uint8_t* word = p + at + 4 * j;
            // Only bytes that name a vertex are tested; the upper bytes of a marker word hold its
            // flags and id.
            for (int b = 0; b < kIndexBytes[list]; ++b)
                if (word[b] >= vertices) return Invalid("vertex index", at + 4 * j);
        }
        view.lists[list] = {static_cast<uint32_t>(start + at), count * 4};
        at += uint64_t{count} * 4;
    }
    if (exact && at != available) return Invalid("room payload length", at);
    consumed = static_cast<uint32_t>(at);
    return true;
}

uint32_t WordCount(const MinimapSpan& span) { return span.bytes / 4; }

// Relies on the total DrawMinimap has already checked. The tag's length leaves out the tag itself,
// so a 4-word packet records 3.
PacketTag* TakePacket(uint32_t words) {
    auto* packet = reinterpret_cast<PacketTag*>(g_ViewContext.packetCursor);
    g_ViewContext.packetCursor += 4 * words;
    packet[0] = Render::WithLength(0, words - 1);
    return packet;
}

void LinkAt(int32_t entry, PacketTag* packet) { Render::LinkPacket(g_ViewContext.overlayEntry + entry, packet); }

void DrawMarker(uint32_t marker, uint32_t xy) {
    const bool blink = (marker & kMarkerBlinkBit) != 0, blue = (marker & kMarkerBlueBit) != 0;
    if (!blink && !blue && (marker & kMarkerHidden) != 0) return;
    const int32_t x = static_cast<int16_t>(xy & 0xFFFF), y = static_cast<int16_t>(xy >> 16);
    // Masking x keeps the sign bits of a negative x out of the y half.
    auto pack = [](int32_t px, int32_t py) { return (uint32_t(px) & 0xFFFF) | uint32_t(py) << 16; };
    const uint32_t id = marker >> 24;
    // Id 0 has no state and goes on to the cross. The icon returns before the blink test, so a
    // blinking marker shown as an icon stays steady.
    if (id != 0 && g_MapMarkerStates[id] == 0) {
        PacketTag* sprite = TakePacket(4);
        sprite[1] = 0x74808080u;
        sprite[2] = pack(x - 3, y - 4);
        sprite[3] = 0x37F898D8u;
        LinkAt(kMarkerEntry, sprite);
        return;
    }
    // Clock values 0 to 31 skip the cross, 32 to 63 draw it, and so on.
    if (blink && (GetRoomClock() & 0x20) == 0) return;
    const uint32_t colour = blink ? kMarkerBlink : blue ? kMarkerBlue : kMarkerGrey;
    PacketTag* upright = TakePacket(4);
    upright[1] = 0x60000000u | colour;
    upright[2] = pack(x, y - 1);
    // The cross is two bars, 1 x 3 and 3 x 1, both centred on the projected point.
    upright[3] = 1 | 3u << 16;
    LinkAt(kMarkerEntry, upright);
    PacketTag* across = TakePacket(4);
    across[1] = 0x60000000u | colour;
    across[2] = pack(x - 1, y);
    across[3] = 3 | 1u << 16;
    LinkAt(kMarkerEntry, across);
}

}  // namespace

void LogInvalidScene(std::string_view what, uint32_t offset) {
    Core::LogFormat(Core::LogLevel::Error, "minimap", "Invalid scene at byte {}: {}", offset, what);
}

bool MinimapScene::Parse(std::span<const uint8_t> scene, bool resolved, std::vector<MinimapRoomView>* rooms,
                         uint32_t* endOffset) {
    const uint8_t* s = scene.data();
    const uint64_t size = scene.size();
    if (size < 4) return Invalid("missing room count", 0);
    const uint32_t count = ReadU32(s);
    if (count == 0 || (size - 4) / 12 < count) return Invalid("room extent", 0);
    // The views are sized before the rooms are checked, so after a failure some may be zeroed; use
    // them only when Parse returns true.
    if (rooms != nullptr) rooms->assign(count, MinimapRoomView{});
    uint64_t d = 4 + uint64_t{count} * 12;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = 4 + uint64_t{i} * 12;
        const uint32_t word = ReadU32(s + entry + 4);
        uint64_t limit;
        bool exact = true;
        if (!resolved) {
            if (word > size - d) return Invalid("room payload", d);
            limit = d + word;
        } else {
            // A resolved word counts from the room's own entry to its payload, and payloads must
            // follow one another without gaps. With two rooms the table ends at byte 28, so the
            // first word must be 28 - 4 = 24.
            if (word != d - entry) return Invalid("resolved room offset", entry + 4);
            // The next room's payload start ends this one: its entry begins at entry + 12 and its
            // offset word lies at entry + 16.
            limit = i + 1 < count ? entry + 12 + uint64_t{ReadU32(s + entry + 16)} : size;
            if (limit < d || limit > size) return Invalid("resolved room extent", entry + 4);
            exact = i + 1 < count;  // the last room's range runs on into the names
        }
        MinimapRoomView view{};
        view.shown = ReadU32(s + entry);
        uint32_t consumed = 0;
        // A bad payload is logged twice: first the detail, counted from the payload's start, then
        // the payload's place in the scene.
        if (!ParsePayload(scene, static_cast<uint32_t>(d), static_cast<uint32_t>(limit), exact, view, consumed))
            return Invalid("room payload", d);
        if (rooms != nullptr) (*rooms)[i] = view;
        d += consumed;
    }
    if (size - d < uint64_t{kMinimapRoomNameBytes} * count) return Invalid("room-name extent", d);
    if (endOffset != nullptr) *endOffset = static_cast<uint32_t>(d);
    return true;
}

uint8_t* ParseMapScene(uint8_t* bytes, uint32_t size) {
    if (bytes == nullptr) {
        LogInvalidScene("null scene", 0);
        return nullptr;
    }
    uint32_t end = 0;
    if (!MinimapScene::Parse({bytes, size}, false, &g_MinimapRooms, &end)) {
        Core::LogFormatPlain(Core::LogLevel::Warn, "minimap", "Invalid map scene: the room has no map");
        return nullptr;
    }
    // Nothing is written until the whole scene has passed, so a rejected scene keeps its lengths.
    // Resolve a loaded scene only once: a second run would read the offsets as lengths.
    for (size_t i = 0; i < g_MinimapRooms.size(); ++i) {
        const uint32_t entry = static_cast<uint32_t>(4 + 12 * i);
        const uint32_t offset = g_MinimapRooms[i].vertices.start - 4 - entry;
        std::memcpy(bytes + entry + 4, &offset, 4);
    }
    return bytes + end;
}

void DrawMinimap(const uint8_t* scene, uint32_t size) {
    if (scene == nullptr) {
        LogInvalidScene("null scene", 0);
        return;
    }
    if (!MinimapScene::Parse({scene, size}, true, &g_MinimapRooms, nullptr)) return;

    // Two 3-word draw mode packets take these 24 bytes. The sizes below mirror the drawing loop
    // and must change with it: a triangle is 5 words, or 20 bytes, and a marker at most two 4-word
    // bars, or 32.
    uint64_t needed = 24;
    for (size_t i = 0; i < g_MinimapRooms.size(); ++i) {
        const MinimapRoomView& room = g_MinimapRooms[i];
        if (room.shown == 0) continue;
        if (i == 0)
            needed += 20 * WordCount(room.lists[0]) + 24 * WordCount(room.lists[1]) +
                      16 * (WordCount(room.lists[2]) + WordCount(room.lists[3])) + 32 * WordCount(room.lists[4]);
        else
            needed += 16 * WordCount(room.lists[2]);
    }
    const uint8_t* buffer = g_FramePacketBuffers[g_DrawBufferIndex & 1];
    const uint8_t* cursor = g_ViewContext.packetCursor;
    // The cursor must lie inside this frame's buffer before the subtraction, or the remaining
    // space would mean nothing.
    if (g_ViewContext.overlayEntry == nullptr || buffer == nullptr || cursor < buffer ||
        cursor > buffer + kFramePacketBufferBytes || uint64_t(buffer + kFramePacketBufferBytes - cursor) < needed) {
        Core::LogFormat(Core::LogLevel::Error, "minimap", "Primitive buffer cannot hold {} bytes", needed);
        return;
    }

    Render::SetTranslationVector({0, 0, 256, 0});
    uint32_t screen[kMinimapMaxVertices];
    for (size_t i = 0; i < g_MinimapRooms.size(); ++i) {
        const MinimapRoomView& room = g_MinimapRooms[i];
        if (room.shown == 0) continue;
        const uint8_t* v = scene + room.vertices.start;
        for (uint32_t k = 0; k < room.vertices.bytes / 8; ++k) {
            Render::ShortVector point{static_cast<int16_t>(Core::ReadU16(v + 8 * k)),
                                      static_cast<int16_t>(Core::ReadU16(v + 8 * k + 2)),
                                      static_cast<int16_t>(Core::ReadU16(v + 8 * k + 4)), 0};
            int32_t depthCue = 0;
            uint32_t flags = 0;
            Render::TransformPerspectiveFull(point, screen[k], depthCue, flags);
        }
        // The first room draws all five lists, the others only list 2.
        for (int list = i == 0 ? 0 : 2; list < (i == 0 ? kMinimapLists : 3); ++list) {
            const uint8_t* words = scene + room.lists[list].start;
            for (uint32_t j = 0; j < WordCount(room.lists[list]); ++j) {
                const uint8_t* w = words + 4 * j;
                if (list == 4) {
                    DrawMarker(ReadU32(w), screen[w[0]]);
                    continue;
                }
                const int corners = kIndexBytes[list];
                PacketTag* packet = TakePacket(2 + corners);
                const uint32_t code = list == 0 ? 0x22000000u | kTriangleColour
                                      : list == 1 ? 0x2A000000u | kTriangleColour
                                      : list == 2 ? 0x42000000u | kRouteColour
                                                  : 0x42000000u | kOutlineColour;
                packet[1] = code;
                for (int c = 0; c < corners; ++c) packet[2 + c] = screen[w[c]];
                LinkAt(kListEntry, packet);
            }
        }
    }
    // Drawn before the primitives of their entries: linked last, they head them.
    for (int32_t entry : {kListEntry, kMarkerEntry}) {
        PacketTag* mode = TakePacket(3);
        Render::InitDrawModePacket(mode, true, false, 12, nullptr);
        LinkAt(entry, mode);
    }
}

void ResetMinimapState() {
    // With the states zeroed, markers with a non-zero id show their icon again.
    g_MapMarkerStates = {};
    g_MinimapRooms.clear();
}

}  // namespace OV::Game
