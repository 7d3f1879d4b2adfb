// The room renderer on a small mesh in a real frame: what is linked where, the packet
// words, the packet budget, and the software GPU drawing the result.
#include "game/field/RoomRenderer.h"

#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/session/GameServices.h"
#include "render/RenderState.h"
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"
#include "support/RoomSectionBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace OV::Game {
namespace {

using Render::PacketTag;
using OV::Test::MakeRoomQuad;
using OV::Test::MakeRoomTriangle;
using Test::RoomMeshGroupSpec;

struct LinkedPacket {
    int32_t index;  // ordering-table entry minus the overlay entry
    const uint32_t* words;
};

// A front-facing triangle and quad, 128 units wide, 1,024 units in front of the eye:
// on screen (144, 96) .. (176, 128) at depth 256.
RoomTriangle FrontTriangle(uint8_t code = 0x34) { return MakeRoomTriangle(-64, -64, 0, {16, 0, 0}, {0, 16, 0}, code); }
// The same corners with the two edges swapped, which reverses the winding so that the triangle
// faces away.
RoomTriangle BackTriangle(uint8_t code = 0x34) { return MakeRoomTriangle(-64, -64, 0, {0, 16, 0}, {16, 0, 0}, code); }
RoomQuad FrontQuad() { return MakeRoomQuad(-64, -64, 0, {16, 0, 0}, {0, 16, 0}, {16, 16, 0}); }

// The depth bias is the signed upper half of the flags word: -257 becomes 0xFEFF, giving
// 0xFEFF00FF with flags 0xFF.
uint32_t WithBias(uint32_t flags, int32_t bias) { return flags | uint32_t(uint16_t(bias)) << 16; }

class RoomRendererTest : public ::testing::Test {
protected:
    // Builds a complete frame by hand: packet buffer, cleared ordering table, view and projection.
    // The resets come first, since they would wipe what is set after them. Tests also call this
    // again after TearDown to start a fresh frame midway.
    void SetUp() override {
        ResetAllGameState();
        Render::ResetRenderState();
        buffer_.assign(kFramePacketBufferBytes / 4, 0);
        g_FramePacketBuffers[0] = Buffer();
        g_DrawBufferIndex = 0;
        Render::ClearOrderingTableReversed(table_.data(), kOrderingTableEntries);
        g_CurrentOrderingTable = &table_;
        g_ViewContext.overlayEntry = table_.data() + kOverlayEntry;
        g_ViewContext.packetCursor = Buffer();
        g_ViewContext.octantWord = 0x10000;  // octant test off
        g_ViewContext.viewScale = 4096;
        // 4096 stands for 1.0, so the view does not turn and only moves the room 1,024 units away.
        // With projection distance 256, x = -64 lands at 160 - 64 x 256 / 1024 = 144.
        g_ViewContext.viewMatrix = Render::Matrix4096{{4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 0, {0, 0, 1024}};
        Render::SetProjectionDistance(256);
        Render::SetScreenOffset(160, 112);
    }

    uint8_t* Buffer() { return reinterpret_cast<uint8_t*>(buffer_.data()); }

    // The matrices are written into the mesh itself, which is why it is not const, and they must
    // be updated before drawing because the group transforms are taken from there. A mesh that
    // fails validation ends this helper only, and the test goes on.
    void Draw(std::vector<uint8_t>& mesh, int32_t closeView = 0) {
        ASSERT_TRUE(ValidateRoomMesh(mesh.data(), static_cast<uint32_t>(mesh.size())));
        UpdateRoomGroupMatrices(mesh.data());
        DrawRoomMesh(mesh.data(), closeView);
    }

    // Every packet linked after an entry, walking the table as the GPU does.
    std::vector<LinkedPacket> Linked() const {
        std::vector<LinkedPacket> out;
        int32_t entry = kChainHeadEntry;
        const PacketTag* p = &table_[kChainHeadEntry];
        // The guard ends the walk if a wrong link has made the chain circular.
        for (int guard = 0; guard < 200000; ++guard) {
            const uint32_t link = Render::PacketLink(*p);
            if (link == Render::kEndOfChain) break;
            const PacketTag* next = Render::ResolvePacketIndex(link);
            if (next == nullptr) break;
            // A link back into the table means the walk has reached another entry; anything else
            // is a packet belonging to the entry passed last.
            if (next >= table_.data() && next < table_.data() + kOrderingTableEntries)
                entry = static_cast<int32_t>(next - table_.data());
            else
                out.push_back({entry - kOverlayEntry, next});
            p = next;
        }
        return out;
    }

    std::vector<uint32_t> buffer_;
    FrameOrderingTable table_{};
};

// One group with one triangle, and where it should end up. The setup runs after the fixture's
// reset and changes the view for this case alone.
struct VisibilityCase {
    const char* name;
    uint32_t flags;
    RoomTriangle triangle;
    int32_t closeView;
    std::function<void()> setup;
    int32_t entry;  // -1: nothing linked
    bool halfTexture;
};

TEST_F(RoomRendererTest, GroupFlagsFacingDepthAndViewDecideWhatIsLinked) {
    // The triangle has depth 256, and the group's bias is added to it: 1790 gives 2046, the last
    // index accepted, and -257 gives -1. A bias of -250 gives 6, which is not negative but still
    // too near. Of the octant bits in the view, a group needs every one: 0x01 against 0x03 is not
    // enough. The far depth and the right view bound are exclusive, so 256 and 144 both reject the
    // triangle.
    const VisibilityCase cases[] = {
        {"front triangle", 0xFF, FrontTriangle(), 0, {}, 256, false},
        {"single-sided from behind", 0xFF, BackTriangle(), 0, {}, -1, false},
        {"double-sided from behind", 0xFF, BackTriangle(0x35), 0, {}, 256, false},
        {"disabled group", 0x1FF, FrontTriangle(), 0, {}, -1, false},
        {"hidden by the camera zone", 0x10FF, FrontTriangle(), 0, {}, -1, false},
        {"close-view group outside the close view", 0x80FF, FrontTriangle(), 0, {}, 256, false},
        {"close-view group in the close view", 0x80FF, FrontTriangle(), 1, {}, -1, false},
        {"bias to 2046", WithBias(0xFF, 1790), FrontTriangle(), 0, {}, 2046, true},
        {"bias to 2047", WithBias(0xFF, 1791), FrontTriangle(), 0, {}, -1, false},
        {"bias below 0", WithBias(0xFF, -257), FrontTriangle(), 0, {}, -1, false},
        {"bias below the near depth", WithBias(0xFF, -250), FrontTriangle(), 0, {}, -1, false},
        {"index 511 keeps the texture", WithBias(0xFF, 255), FrontTriangle(), 0, {}, 511, false},
        {"index 512 takes the half-size texture", WithBias(0xFF, 256), FrontTriangle(), 0, {}, 512, true},
        {"one of two octant bits", 0x01, FrontTriangle(), 0, [] { g_ViewContext.octantWord = 0x03; }, -1, false},
        {"both octant bits", 0x03, FrontTriangle(), 0, [] { g_ViewContext.octantWord = 0x03; }, 256, false},
        {"nearer than the near depth", 0xFF, FrontTriangle(), 0, [] { SetRoomNearDepth(300); }, -1, false},
        {"at the far depth", 0xFF, FrontTriangle(), 0, [] { SetRoomFarDepth(256); }, -1, false},
        {"outside the view bounds", 0xFF, FrontTriangle(), 0, [] { SetRoomViewBounds(0, 0, 144, 224); }, -1, false},
        {"touching the view bounds", 0xFF, FrontTriangle(), 0, [] { SetRoomViewBounds(0, 0, 145, 224); }, 256, false},
    };
    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty table and the default view limits, or packets and settings of
        // the previous case would remain.
        TearDown();
        SetUp();
        if (c.setup) c.setup();
        std::vector<uint8_t> mesh = OV::Test::BuildMeshSection({RoomMeshGroupSpec{c.flags, {}, {}, {c.triangle}, {}}});
        Draw(mesh, c.closeView);
        const std::vector<LinkedPacket> linked = Linked();
        if (c.entry < 0) {
            EXPECT_TRUE(linked.empty());
            continue;
        }
        ASSERT_EQ(linked.size(), 1u);
        EXPECT_EQ(linked[0].index, c.entry);
        // The words follow the GPU's shaded textured triangle: after the tag come colour, position
        // and texture word for each corner. The tag's top byte counts the nine words after it.
        const uint32_t* w = linked[0].words;
        EXPECT_EQ(w[0] >> 24, 9u);
        EXPECT_EQ(w[1], 0x34808080u);  // double-sided bit cleared
        EXPECT_EQ(w[2], 144u | 96u << 16);
        // The y coordinate sits in the upper half, so min picks the upper corner (176, 96) and max
        // the lower one (144, 128), whichever comes first.
        EXPECT_EQ(std::min(w[5], w[8]), 176u | 96u << 16);  // the order differs from behind
        EXPECT_EQ(std::max(w[5], w[8]), 144u | 128u << 16);
        if (c.halfTexture) {
            EXPECT_EQ(w[3], 0x38300000u);
            // The whole texture has u = 30 (0x1E) on page word 0x010A; at half size u becomes 15
            // (0x0F) and the page word 0x0109.
            EXPECT_EQ(w[6], 0x0109000Fu);  // page one to the left, UV halved
            EXPECT_EQ(w[9], 0x0F00u);
        } else {
            EXPECT_EQ(w[3], 0x38300000u);
            EXPECT_EQ(w[6], 0x010A001Eu);
            EXPECT_EQ(w[9], 0x1E00u);
        }
    }
}

TEST_F(RoomRendererTest, AQuadIsThirteenWordsAndTheCloseViewSplitsItIntoQuadsAndSlivers) {
    std::vector<uint8_t> whole = OV::Test::BuildMeshSection({RoomMeshGroupSpec{0xFF, {}, {}, {}, {FrontQuad()}}});
    Draw(whole);
    std::vector<LinkedPacket> linked = Linked();
    ASSERT_EQ(linked.size(), 1u);
    // The tag counts the 12 words after itself. The fourth corner is in words 10 to 12, so its
    // position is word 11 and its texture coordinates word 12.
    EXPECT_EQ(linked[0].words[0] >> 24, 12u);
    EXPECT_EQ(linked[0].words[11], 176u | 128u << 16);
    EXPECT_EQ(linked[0].words[12], 0x1E1Eu);

    // Level 3 less depth 256 >> 7 leaves one level: 4 quads, 4 sliver triangles.
    TearDown();
    SetUp();
    std::vector<uint8_t> split = OV::Test::BuildMeshSection({RoomMeshGroupSpec{0x60FF, {}, {}, {}, {FrontQuad()}}});
    Draw(split, 1);
    linked = Linked();
    // Other packets are not counted by either sum. 0x3C is the code of a shaded textured quad and
    // 0x34 that of the triangle.
    int quads = 0, triangles = 0;
    for (const LinkedPacket& p : linked) {
        const uint32_t length = p.words[0] >> 24, code = p.words[1] >> 24;
        quads += length == 12 && code == 0x3C;
        triangles += length == 9 && code == 0x34;
    }
    EXPECT_EQ(quads, 4);
    EXPECT_EQ(triangles, 4);

    // The same group outside the close view, and a triangle split once: 4 + 3.
    TearDown();
    SetUp();
    Draw(split, 0);
    EXPECT_EQ(Linked().size(), 1u);
    TearDown();
    SetUp();
    // One split gives 4 smaller triangles and 3 slivers, so there are as many slivers as the shape
    // has edges, as with the quad's 4.
    std::vector<uint8_t> triangle = OV::Test::BuildMeshSection({RoomMeshGroupSpec{0x60FF, {}, {}, {FrontTriangle()}, {}}});
    Draw(triangle, 1);
    EXPECT_EQ(Linked().size(), 7u);
}

TEST_F(RoomRendererTest, TheMeshTakesAtMost64KilobytesAndStopsWhereTheBufferEnds) {
    // A triangle packet takes 10 words, 40 bytes. 65,536 / 40 leaves room for 1,638 whole packets,
    // fewer than the 1,700 triangles here, and the cursor stops at 65,520 bytes rather than in the
    // middle of a packet.
    RoomMeshGroupSpec big{0xFF, {}, {}, std::vector<RoomTriangle>(1700, FrontTriangle()), {}};
    std::vector<uint8_t> mesh = OV::Test::BuildMeshSection({big});
    Draw(mesh);
    EXPECT_EQ(Linked().size(), 65536u / 40);
    EXPECT_EQ(g_ViewContext.packetCursor - Buffer(), 65536 / 40 * 40);

    // 60 bytes before the end: one packet fits; the batch gives up and the next group
    // is not drawn this frame.
    TearDown();
    SetUp();
    // After the first packet 20 bytes are left, too few for another 40. The second group would
    // fail for lack of space as well, but the frame is given up before it is tried.
    uint8_t* nearEnd = Buffer() + kFramePacketBufferBytes - 60;
    g_ViewContext.packetCursor = nearEnd;
    std::vector<uint8_t> two = OV::Test::BuildMeshSection({RoomMeshGroupSpec{0xFF, {}, {}, {FrontTriangle(), FrontTriangle()}, {}},
                                                    RoomMeshGroupSpec{0xFF, {}, {}, {FrontTriangle()}, {}}});
    Draw(two);
    EXPECT_EQ(Linked().size(), 1u);
    EXPECT_EQ(g_ViewContext.packetCursor, nearEnd + 40);

    // The first polygon block follows the 4-byte group count and two group records of 64 bytes.
    const uint8_t* block = two.data() + 4 + 2 * 64;
    // The batch is called directly here, without DrawRoomMesh, so the transform it draws with has
    // to be loaded by the test.
    Render::SetRotationMatrix(g_ViewContext.viewMatrix);
    Render::SetTranslationFromMatrix(g_ViewContext.viewMatrix);
    // The last argument is the number of bytes the batch may use. 20 is less than one packet and
    // gives -1, while 80 holds both triangles and gives their number, 2.
    EXPECT_EQ(DrawRoomPolygonBatch(block, 8 + 64, 0xFF, 0, 20), -1);
    // The cursor still stands 20 bytes before the end of the buffer, so the two packets of the
    // next call need it moved back to the start.
    g_ViewContext.packetCursor = Buffer();
    EXPECT_EQ(DrawRoomPolygonBatch(block, 8 + 64, 0xFF, 0, 80), 2);
}

TEST_F(RoomRendererTest, EmptyAndOversizedMeshesDrawNothing) {
    std::vector<uint8_t> empty = OV::Test::BuildMeshSection({});
    Draw(empty);
    // A group count of 4,097 with no groups behind it. It goes straight to DrawRoomMesh, past the
    // validation in Draw, so the draw itself has to refuse the count before reading a group.
    uint32_t oversized[2] = {4097, 0};
    DrawRoomMesh(reinterpret_cast<uint8_t*>(oversized), 0);
    EXPECT_TRUE(Linked().empty());
    EXPECT_EQ(g_ViewContext.packetCursor, Buffer());
}

TEST_F(RoomRendererTest, TheGpuFillsTheTriangleItWasGiven) {
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    // Page word 0x010A selects the page at x = 10 x 64 = 640 with 15-bit colour texels, so the
    // white fill is read directly as texture colour. The 64 columns suffice because u ends at 30.
    gpu.FillRect({640, 0, 64, 256}, 255, 255, 255);  // the texture page: white texels
    std::vector<uint8_t> mesh = OV::Test::BuildMeshSection({RoomMeshGroupSpec{0xFF, {}, {}, {FrontTriangle()}, {}}});
    Draw(mesh);
    Render::DrawOrderingTable(table_.data() + kChainHeadEntry);
    // The mask drops bit 15, which is no part of the colour. The long edge runs from (176, 96) to
    // (144, 128), where x + y = 272: 150 + 100 lies inside it, 170 + 125 outside.
    EXPECT_NE(gpu.VramAt(150, 100) & 0x7FFF, 0);
    EXPECT_EQ(gpu.VramAt(170, 125), 0);  // beyond the long edge
    EXPECT_EQ(gpu.VramAt(100, 100), 0);
}

TEST_F(RoomRendererTest, GroupMatricesFollowTheViewAndScreenFacingGroupsKeepOnlyTheRoll) {
    // Only the angle changes; viewMatrix stays unrotated. That is how the two kinds of group can
    // be told apart: the plain one copies the matrix, the screen-facing one (0x400) builds its
    // rotation from the roll.
    g_ViewContext.angles.roll = 1024;  // a quarter turn
    std::vector<uint8_t> mesh = OV::Test::BuildMeshSection({RoomMeshGroupSpec{0xFF, {10, 20, 30}, {}, {}, {}},
                                                     RoomMeshGroupSpec{0x4FF, {10, 20, 30}, {}, {}, {}},
                                                     RoomMeshGroupSpec{0x1FF, {}, {}, {}, {}}});
    // Fills the matrix of the third, disabled group, which is the last 32 bytes of its 64-byte
    // record, with a pattern that any write would disturb.
    std::fill(mesh.begin() + 4 + 2 * 64 + 32, mesh.begin() + 4 + 3 * 64, 0x55);
    UpdateRoomGroupMatrices(mesh.data());
    RoomMeshGroup groups[3];
    std::memcpy(groups, mesh.data() + 4, sizeof groups);
    const int16_t identity[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    const int16_t rolled[9] = {0, -4096, 0, 4096, 0, 0, 0, 0, 4096};
    EXPECT_TRUE(std::equal(identity, identity + 9, groups[0].matrix.m));
    EXPECT_EQ(groups[0].matrix.t[0], 10);
    // The group's own 30 plus the view's distance of 1,024.
    EXPECT_EQ(groups[0].matrix.t[2], 1054);
    EXPECT_TRUE(std::equal(rolled, rolled + 9, groups[1].matrix.m));
    EXPECT_EQ(groups[1].matrix.t[1], 20);
    EXPECT_EQ(groups[2].matrix.t[0], 0x55555555);  // disabled: left as it was

    Render::Matrix4096 scaled;
    // A scale of zero has to flatten the translation as well as the rotation, although the view
    // still lies 1,024 units away.
    g_ViewContext.viewScale = 0;
    ComposeObjectMatrixScaled({1, 2, 3, 0}, {}, scaled);
    EXPECT_EQ(scaled.m[0], 0);
    EXPECT_EQ(scaled.t[2], 0);
}

// Tints a single triangle packet and returns its first colour word. The three corners start with
// the same colour and must still agree afterwards, so one word stands for them all.
uint32_t TintedWord(int16_t grey, std::array<int8_t, 3> offsets, uint32_t colour) {
    uint32_t packet[10] = {9u << 24, colour, 0, 0, colour, 0, 0, colour, 0, 0};
    RoomTintParams params{offsets[0], offsets[1], offsets[2], 1, grey, 0};
    TintRoomPrimitives(reinterpret_cast<uint8_t*>(packet), reinterpret_cast<uint8_t*>(packet + 10), &params, 0);
    EXPECT_EQ(packet[4], packet[1]);
    EXPECT_EQ(packet[7], packet[1]);
    return packet[1];
}

TEST_F(RoomRendererTest, TintOffsetsAndGreyChangeTheColourWordsOnly) {
    // Colour words: R in the low byte, the command code on top.
    EXPECT_EQ(TintedWord(0, {1, 0, -1}, 0x34102030u), 0x340C2034u);
    // An offset counts in steps of 4: red 0xFE + 4 stops at 0xFF and blue 0x02 - 4 stops at 0,
    // without carrying into the neighbouring colour.
    EXPECT_EQ(TintedWord(0, {1, 0, -1}, 0x340220FEu), 0x340020FFu);
    EXPECT_EQ(TintedWord(4096, {0, 0, 0}, 0x34402010u), 0x341F1F1Fu);  // (5 x 16 + 9 x 32 + 2 x 64) / 16
    // 2048 goes half of the way to the grey 31: red (16 + 31) / 2 = 23 (0x17), green 31 (0x1F) and
    // blue 47 (0x2F), rounded down.
    EXPECT_EQ(TintedWord(2048, {0, 0, 0}, 0x34402010u), 0x342F1F17u);
    // Called directly, the offsets count in single steps, not in fours: red 0x30 becomes 0x31 and
    // blue 0x10 becomes 0x0F.
    EXPECT_EQ(TintRoomColour(0x00102030u, 0, 1, 0, -1), 0x000F2031u);

    // With flag bit 1 each packet is followed by two words; without it the first of
    // them (length 0) ends the walk.
    for (uint32_t flags : {0u, 2u}) {
        uint32_t span[24] = {};
        span[0] = 9u << 24, span[1] = 0x10;
        // The second packet starts at word 12: ten words of the first packet and two extra ones. A
        // walk without the flag looks for it at word 10 and finds a zero there.
        span[12] = 9u << 24, span[13] = 0x10;
        RoomTintParams params{1, 0, 0, 1, 0, 0};
        TintRoomPrimitives(reinterpret_cast<uint8_t*>(span), reinterpret_cast<uint8_t*>(span + 24), &params, flags);
        EXPECT_EQ(span[1], 0x14u);
        EXPECT_EQ(span[13], flags == 2 ? 0x14u : 0x10u);
    }
}

// The dome as the program holds it before any geometry is known (a global, or a record
// made without values): no triangles, even with its vertices in front of the eye.
TEST_F(RoomRendererTest, ADomeWithoutGeometryDrawsNoTriangles) {
    static BackdropMesh programDome;
    // Declared without braces on purpose of the check: the type itself has to supply triangle
    // indices that end the list.
    BackdropMesh made;
    Render::Matrix4096 ahead{{4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 0, {0, 0, 100}};
    Render::SetRotationMatrix(ahead);
    Render::SetTranslationFromMatrix(ahead);
    for (BackdropMesh* dome : {&programDome, &made}) {
        // Only the vertices are set. Triangle indices of zero would name vertex 0, now in front of
        // the eye, and would be drawn.
        for (BackdropVertex& v : dome->vertices) v = {0, 0, 0, 0, 0x00FFFFFF};
        EXPECT_EQ(DrawBackdropMesh(dome), 0);
    }
    EXPECT_TRUE(Linked().empty());
}

TEST_F(RoomRendererTest, TheBackdropStopsAtTheFirstIndexPast33AndDrawsTrianglesPartlyInFront) {
    BackdropMesh dome{};
    // Every vertex starts behind the eye; of those changed below, only vertex 1 has a positive
    // depth.
    for (int k = 0; k < kBackdropVertices; ++k) dome.vertices[k] = {0, 0, -10, 0, 0x00112233};
    dome.vertices[1] = {20, 10, 100, 0, 0x01445566};
    dome.vertices[2] = {40, 30, -5, 0, 0x00778899};
    auto triangle = [&dome](int i, uint8_t a, uint8_t b, uint8_t c) {
        dome.triangles[i][0] = a, dome.triangles[i][1] = b, dome.triangles[i][2] = c;
    };
    triangle(0, 0, 3, 4);   // wholly behind the eye
    triangle(1, 0, 1, 2);   // one corner in front
    // Index 34 is the first past the last vertex, 33. It ends the list rather than skipping one
    // triangle, so the drawable triangle after it must not appear.
    triangle(2, 0, 1, 34);  // ends the list
    triangle(3, 0, 1, 2);
    Render::Matrix4096 identity{{4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 0, {0, 0, 0}};
    Render::SetRotationMatrix(identity);
    Render::SetTranslationFromMatrix(identity);
    EXPECT_EQ(DrawBackdropMesh(&dome), 1) << "the triangles drawn";
    const std::vector<LinkedPacket> linked = Linked();
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked[0].index, 2047);
    const uint32_t* w = linked[0].words;
    EXPECT_EQ(w[0] >> 24, 6u);
    EXPECT_EQ(w[1], 0x30112233u);
    // The corners land at (160 + x, 120 + y), with no division by depth: vertex 1 at (20, 10)
    // gives (180, 130), although its depth is 100.
    EXPECT_EQ(w[2], 160u | 120u << 16);
    // The top byte of a later corner's colour is cleared: 0x01445566 is stored as 0x00445566.
    EXPECT_EQ(w[3], 0x00445566u);
    EXPECT_EQ(w[4], 180u | 130u << 16);
    EXPECT_EQ(w[6], 200u | 150u << 16);
}

TEST_F(RoomRendererTest, LightTrianglesGiveCornerColoursTheDefaultOrGreyWithoutASection) {
    const std::vector<uint8_t> section = OV::Test::BuildLightTriangleSection(
        0x00203040, {OV::Test::MakeLightTriangle({0, 0, 0, 100, 100, 0}, 0x0000FF, 0x00FF00, 0xFF0000)},
        {OV::Test::MakeLightTriangle({200, 200, 200, 300, 300, 200}, 0x101010, 0x202020, 0x303030)});
    // The room sections take a pointer to writable bytes, so they get a copy, which must live
    // until they are cleared at the end.
    std::vector<uint8_t> copy = section;
    g_RoomSections.loaded = 1;
    g_RoomSections.sections[4] = copy.data();
    g_RoomSections.lengths[4] = static_cast<uint32_t>(copy.size());
    auto sample = [](int16_t x, int16_t z, int32_t list) {
        // The starting values differ from the expected colours, so a sample that leaves a channel
        // unwritten shows up.
        uint8_t rgb[3] = {1, 2, 3};
        SampleRoomLightColour(uint16_t(x) | uint32_t(uint16_t(z)) << 16, list, rgb);
        return uint32_t{rgb[0]} | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16;
    };
    EXPECT_EQ(sample(0, 0, 0), 0x0000FFu);
    EXPECT_EQ(sample(0, 100, 0), 0x00FF00u);
    EXPECT_EQ(sample(100, 0, 0), 0xFF0000u);
    // Red is 255 / 2 = 127 (0x7F); green and blue are 255 / 4 = 63 (0x3F), rounded down.
    EXPECT_EQ(sample(25, 25, 0), 0x3F3F7Fu);  // weights 1/2, 1/4, 1/4
    EXPECT_EQ(sample(90, 90, 0), 0x203040u);  // in the box, outside the triangle
    EXPECT_EQ(sample(0, 0, 1), 0x203040u);
    EXPECT_EQ(sample(200, 200, 1), 0x101010u);
    // One missing byte makes the whole second list unusable, and its point falls back to the
    // section's default colour.
    g_RoomSections.lengths[4] = static_cast<uint32_t>(copy.size()) - 1;  // too short for list 1
    EXPECT_EQ(sample(200, 200, 1), 0x203040u);
    g_RoomSections.sections[4] = nullptr;
    EXPECT_EQ(sample(0, 0, 0), 0x808080u);
    g_RoomSections = {};
}

TEST_F(RoomRendererTest, ABatchWhoseCountsOverrunItsSpanEndsTheProcess) {
    // Three triangles are announced, but the span is only 16 bytes long.
    const uint32_t block[4] = {3, 0, 0, 0};
    // The call runs in a child process, so its end does not stop the other tests. The empty
    // pattern accepts whatever it prints.
    EXPECT_DEATH(DrawRoomPolygonBatch(reinterpret_cast<const uint8_t*>(block), sizeof block, 0xFF, 0, 100), "");
}

}  // namespace
}  // namespace OV::Game
