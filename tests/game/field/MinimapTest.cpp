// The map scene: its checks with their messages, resolution in place, and the
// minimap's packets in a real ordering table.
#include "game/field/Minimap.h"

#include "game/base/FileLoad.h"
#include "game/base/RoomScene.h"
#include "game/base/ViewContext.h"
#include "game/session/GameServices.h"
#include "render/RenderState.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"
#include "support/LogCapture.h"
#include "support/RoomSectionBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

using OV::Test::MapSceneRoomSpec;

// Packs four bytes, lowest first: Word(0, 1, 4) is 0x00040100. Nothing is masked, so each argument
// has to stay below 256. In the primitive lists the bytes are vertex indexes; a marker keeps its
// vertex in the lowest byte, its id in the highest and its flags between them.
constexpr uint32_t Word(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    return a | b << 8 | c << 16 | d << 24;
}

// Room 0: a triangle, a quad, a line of each kind and five markers (grey, blue,
// blinking, hidden, icon 5); room 1 a triangle (not drawn) and a line; room 2 hidden.
std::vector<MapSceneRoomSpec> SceneRooms() {
    MapSceneRoomSpec room0;
    room0.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    room0.lists = {std::vector<uint32_t>{Word(0, 1, 2)},
                   {Word(0, 1, 2, 3)},
                   {Word(0, 1)},
                   {Word(2, 3)},
                   {Word(0), Word(1) | 1u << 18, Word(2) | 1u << 20, Word(3) | 1u << 16, Word(1, 0, 0, 5)}};
    MapSceneRoomSpec room1;
    room1.vertices = {{0, 0, 0}, {20, 20, 0}};
    room1.lists = {std::vector<uint32_t>{Word(0, 1, 1)}, {}, {Word(0, 1)}, {}, {}};
    // Same contents as room 1, so only the shown field can keep it off the map.
    MapSceneRoomSpec room2 = room1;
    room2.shown = 0;
    return {room0, room1, room2};
}

// Keeps the lines of one channel, so that logging from elsewhere cannot disturb the exact
// comparisons.
std::vector<std::string> Messages(const OV::Test::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& r : log.Lines())
        if (r.channel == "minimap") out.push_back(r.message);
    return out;
}

TEST(MinimapScene, EachBrokenSceneIsRefusedWithItsOffsetAndReason) {
    // Room 0's payload starts at byte 40 (three rooms); inside it list 1's count
    // sits at 36, its first word at 40.
    struct Case {
        const char* name;
        // Edits the room descriptions before the section is built, so the builder lays out the
        // faulty content itself. Left empty, it is skipped.
        std::function<void(std::vector<MapSceneRoomSpec>&)> rooms;
        // Patches the finished section, for damage such as a wrong count or length. Bytes 8 and 9
        // hold room 0's payload length before parsing.
        std::function<void(std::vector<uint8_t>&)> bytes;
        uint32_t nameBytes;
        // In logging order. A fault inside a payload is reported first, with an offset counted
        // from the payload's start, then the room is refused with an offset from the section's
        // start. The two 40s of the vertex index case are therefore different places. Room 0's
        // payload is 36 bytes of vertices and 56 of lists, hence 92; rooms 1 and 2 take 48 each,
        // so the names begin at 40 + 92 + 48 + 48 = 228.
        std::vector<std::string> messages;
    } const cases[] = {
        {"vertex index equal to the count", [](auto& r) { r[0].lists[0][0] = Word(0, 1, 4); }, {}, 36,
         {"Invalid scene at byte 40: vertex index", "Invalid scene at byte 40: room payload"}},
        {"four spare bytes", [](auto& r) { r[0].spareBytes = 4; }, {}, 36,
         {"Invalid scene at byte 92: room payload length", "Invalid scene at byte 40: room payload"}},
        {"35 name bytes per room", {}, {}, 35, {"Invalid scene at byte 228: room-name extent"}},
        {"no room count", {}, [](auto& b) { b.resize(3); }, 36, {"Invalid scene at byte 0: missing room count"}},
        {"no rooms", {}, [](auto& b) { b[0] = 0; }, 36, {"Invalid scene at byte 0: room extent"}},
        {"more rooms than entries", {}, [](auto& b) { b[0] = 200; }, 36, {"Invalid scene at byte 0: room extent"}},
        {"257 vertices", [](auto& r) { r[0].vertices.resize(257); }, {}, 36,
         {"Invalid scene at byte 0: vertex extent", "Invalid scene at byte 40: room payload"}},
        {"a list longer than the payload", {}, [](auto& b) { b[40 + 36] = 30; }, 36,
         {"Invalid scene at byte 36: primitive extent", "Invalid scene at byte 40: room payload"}},
        {"a payload past the section", {}, [](auto& b) { b[8] = 0xF0, b[9] = 0xFF; }, 36,
         {"Invalid scene at byte 40: room payload"}},
        {"a payload of two bytes", {}, [](auto& b) { b[8] = 2, b[9] = 0; }, 36,
         {"Invalid scene at byte 0: missing vertex count", "Invalid scene at byte 40: room payload"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MapSceneRoomSpec> rooms = SceneRooms();
        if (c.rooms) c.rooms(rooms);
        std::vector<uint8_t> scene = OV::Test::BuildMapSceneSection(rooms, c.nameBytes);
        if (c.bytes) c.bytes(scene);
        OV::Test::LogCapture log;
        EXPECT_FALSE(MinimapScene::Parse(scene, false, nullptr, nullptr));
        // Compared before the next call, which may log into the same capture.
        EXPECT_EQ(Messages(log), c.messages);
        EXPECT_EQ(ParseMapScene(scene.data(), static_cast<uint32_t>(scene.size())), nullptr);
    }
}

TEST(MinimapScene, ParsingResolvesThePayloadWordsThatTheResolvedCheckThenAccepts) {
    std::vector<uint8_t> scene = OV::Test::BuildMapSceneSection(SceneRooms());
    {
        OV::Test::LogCapture log;
        // The resolved check refuses a scene whose words have not been rewritten yet.
        EXPECT_FALSE(MinimapScene::Parse(scene, true, nullptr, nullptr));
        EXPECT_EQ(Messages(log), std::vector<std::string>{"Invalid scene at byte 8: resolved room offset"});
    }
    const uint32_t size = static_cast<uint32_t>(scene.size());
    const uint8_t* names = ParseMapScene(scene.data(), size);
    ASSERT_NE(names, nullptr);
    // The names close the section, 36 bytes for each of the three rooms.
    EXPECT_EQ(names, scene.data() + size - 3 * 36);
    uint32_t word = 0;
    // Parsing has rewritten this word in the caller's buffer: it held a length and now holds the
    // payload's distance from its room entry.
    std::memcpy(&word, scene.data() + 8, 4);
    EXPECT_EQ(word, 36u);  // payload 40 less entry 4
    std::vector<MinimapRoomView> rooms;
    uint32_t end = 0;
    EXPECT_TRUE(MinimapScene::Parse(scene, true, &rooms, &end));
    EXPECT_EQ(end, size - 3 * 36);
    ASSERT_EQ(rooms.size(), 3u);
    // Five markers of one 4-byte word each.
    EXPECT_EQ(rooms[0].lists[4].bytes, 20u);
    // A hidden room is still checked and listed; leaving it out is up to the drawing.
    EXPECT_EQ(rooms[2].shown, 0u);

    OV::Test::LogCapture log;
    EXPECT_EQ(ParseMapScene(nullptr, 0), nullptr);
    EXPECT_EQ(Messages(log).at(0), "Invalid scene at byte 0: null scene");
}

class MinimapDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        Render::ResetRenderState();
        // Allocated as words, so that packets can be read back as uint32_t with the right
        // alignment.
        buffer_.assign(kFramePacketBufferBytes / 4, 0);
        g_FramePacketBuffers[0] = reinterpret_cast<uint8_t*>(buffer_.data());
        // Clearing in reverse links each entry to the one below it, which After relies on to find
        // where an entry's packets end.
        Render::ClearOrderingTableReversed(table_.data(), kOrderingTableEntries);
        g_ViewContext.overlayEntry = table_.data() + kOverlayEntry;
        g_ViewContext.packetCursor = g_FramePacketBuffers[0];
        // An identity rotation, 4096 being 1.0, without translation.
        Render::SetRotationMatrix(Render::Matrix4096{{4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 0, {}});
        Render::SetProjectionDistance(256);
        Render::SetScreenOffset(0, 0);
        scene_ = OV::Test::BuildMapSceneSection(SceneRooms());
        // Resolves the payload words in place once, before any test draws the scene.
        ASSERT_NE(ParseMapScene(scene_.data(), static_cast<uint32_t>(scene_.size())), nullptr);
    }

    void Draw() { DrawMinimap(scene_.data(), static_cast<uint32_t>(scene_.size())); }

    // The packets after an entry, in drawing order.
    std::vector<const uint32_t*> After(int32_t entry) const {
        std::vector<const uint32_t*> out;
        const uint32_t* p = &table_[kOverlayEntry + entry];
        // In a table cleared in reverse, reaching the entry below means that the packets of this
        // one are used up.
        const uint32_t* next = &table_[kOverlayEntry + entry - 1];
        for (;;) {
            const uint32_t* packet = Render::ResolvePacketIndex(Render::PacketLink(*p));
            if (packet == nullptr || packet == next) break;
            out.push_back(packet);
            p = packet;
        }
        return out;
    }
    // The word after the link holds the command in its top byte and the colour below it. A
    // multiset compares how often each occurs without fixing the drawing order.
    static std::multiset<uint32_t> Codes(const std::vector<const uint32_t*>& packets) {
        std::multiset<uint32_t> codes;
        for (const uint32_t* p : packets) codes.insert(p[1]);
        return codes;
    }

    std::vector<uint32_t> buffer_;
    FrameOrderingTable table_{};
    std::vector<uint8_t> scene_;
};

TEST_F(MinimapDrawTest, ListsGoAfterEntryFiveAndMarkersAfterEntryFourEachHeadedByADrawMode) {
    // Bit 5 is set, so the blinking marker is drawn and its colour 0x607F00FF appears.
    g_RoomScene.clock = 0x20;
    Draw();
    const std::vector<const uint32_t*> lists = After(5), markers = After(4);
    const uint32_t drawMode = Render::DrawModeWord(true, false, 12);
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists[0][1], drawMode);
    // One triangle and one quad, since room 1's triangle is not drawn, and three lines, two of
    // them in the same colour from rooms 0 and 1.
    EXPECT_EQ(Codes({lists.begin() + 1, lists.end()}),
              (std::multiset<uint32_t>{0x223F7F00, 0x2A3F7F00, 0x42FF7F00, 0x42FF7F00, 0x422F5F00}));
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers[0][1], drawMode);
    // The grey, blue and blinking markers take two packets each, the icon takes one and the hidden
    // marker none.
    EXPECT_EQ(Codes({markers.begin() + 1, markers.end()}),
              (std::multiset<uint32_t>{0x607F7F7F, 0x607F7F7F, 0x60FF7F00, 0x60FF7F00, 0x607F00FF, 0x607F00FF,
                                       0x74808080}));
    for (const uint32_t* p : lists) {
        if (p[1] != 0x422F5F00) continue;
        // The line from vertex 2 at (0, 10) to vertex 3 at (10, 10), with y in the upper half of
        // the word.
        EXPECT_EQ(p[2], 10u << 16);
        EXPECT_EQ(p[3], 10u | 10u << 16);
    }
    for (const uint32_t* p : markers) {
        if (p[1] != 0x74808080) continue;
        // The icon's corner lies 3 left of and 4 above its vertex at (10, 0). The cast to 16 bits
        // keeps the negative y within the upper half.
        EXPECT_EQ(p[2], 7u | uint32_t(uint16_t(-4)) << 16);
        EXPECT_EQ(p[3], 0x37F898D8u);
    }
    // 20 for the triangle, 24 for the quad, 24 for the two draw modes together, 16 a line, 32 a
    // marker and 16 for the icon: 228 bytes.
    EXPECT_EQ(g_ViewContext.packetCursor - g_FramePacketBuffers[0], 24 + 20 + 24 + 3 * 16 + 3 * 32 + 16);
}

TEST_F(MinimapDrawTest, TheBlinkingMarkerFollowsBitFiveOfTheRoomClockAndMarkedIdsDrawCrosses) {
    // One tick before bit 5 is set, so the blinking marker is dark.
    g_RoomScene.clock = 0x1F;
    // Indexed by the marker's id, the top byte of its word. Once marked, id 5 gives up its icon
    // for the two packets of a grey cross.
    g_MapMarkerStates[5] = 1;
    Draw();
    const std::multiset<uint32_t> codes = Codes(After(4));
    EXPECT_EQ(codes.count(0x607F00FF), 0u);
    EXPECT_EQ(codes.count(0x74808080), 0u);
    EXPECT_EQ(codes.count(0x607F7F7F), 4u);  // marker 0 and the marked id 5
}

TEST_F(MinimapDrawTest, TooLittlePacketSpaceSkipsTheMinimapForTheFrame) {
    uint8_t* end = g_FramePacketBuffers[0] + kFramePacketBufferBytes;
    g_ViewContext.packetCursor = end - 280;  // 276 needed: room 0 and room 1's line
    Draw();
    EXPECT_FALSE(After(5).empty());

    // Without this the packets of the first drawing would still hang in the table and hide whether
    // the second one added any.
    Render::ClearOrderingTableReversed(table_.data(), kOrderingTableEntries);
    g_ViewContext.packetCursor = end - 272;
    OV::Test::LogCapture log;
    Draw();
    EXPECT_EQ(Messages(log), std::vector<std::string>{"Primitive buffer cannot hold 276 bytes"});
    EXPECT_TRUE(After(5).empty());
    EXPECT_TRUE(After(4).empty());
    // The space is checked before anything is written, so a refused frame leaves the cursor where
    // it was.
    EXPECT_EQ(g_ViewContext.packetCursor, end - 272);
}

}  // namespace
}  // namespace OV::Game
