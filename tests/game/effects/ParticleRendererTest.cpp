// The particle renderer and its effect-path records: where a node's quads land (or
// why they do not), their colours and corner words, the fatal checks, and one trace
// record per outcome read back.
#include "game/effects/ParticleRenderer.h"

#include "ProgramTestFrame.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/ParticleTrace.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/LogCapture.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace OV::Test {
namespace {

using Game::EffectParticleNode;

// The word's kind is in its top four bits; 3 keeps the shown frame from then on.
constexpr uint32_t kHold = 0x30000000;
// Shape record r shows frame entry `entry` with bias code `code` (word bits 24-27), then holds.
uint32_t ShowFrame(uint32_t entry, uint32_t code) { return entry | code << 24; }

// Two descriptors: one 16 x 16 square (corners at +-8), semi-transparent, and a 4 x 2
// opaque strip; frame entry 0 draws the square, 1 both, 2 none.
Bytes Descriptor(uint16_t clut, uint16_t page, uint8_t u, uint8_t v, uint8_t w, uint8_t h,
                 std::array<int16_t, 8> corners) {
    // Makes 24 bytes: two 16-bit words, four single bytes and four corners as x, y pairs. The
    // corners run top left, top right, bottom left, bottom right, the order in which the quad
    // packet takes them.
    Bytes d;
    PutU16(d, clut);
    PutU16(d, page);
    d.insert(d.end(), {u, v, w, h});
    for (int16_t c : corners) PutU16(d, uint16_t(c));
    return d;
}

// Gives each test an empty packet buffer, a small package and a node pool. Tests also call SetUp
// again midway to start over, so it must put back everything a render changes and rely on nothing
// left from the round before.
class ParticleRendererTest : public ProgramFrame {
protected:
    void SetUp() override {
        ProgramFrame::SetUp();
        // Drops the node list of an earlier round, which would otherwise be rendered along with
        // the new nodes.
        instance = {};
        buffer.assign(Game::kFramePacketBufferBytes, 0);
        Game::g_DrawBufferIndex = 0;
        Game::g_FramePacketBuffers[0] = buffer.data();
        Game::g_ViewContext.packetCursor = buffer.data();
        // Holds the address of the view context's cursor, not a copy, so both see the same write
        // position. The end pointer goes into `buffer`, which must not be resized while this is
        // bound.
        space = {&Game::g_ViewContext.packetCursor, buffer.data() + buffer.size(), nullptr, false};
        Render::BindPacketSpace(&space);
        Game::g_ProjectionDistance = 256;
        // The entries hold descriptor counts of 1, 2 and 0, and both frames that draw start at the
        // first descriptor, so entry 1 draws the square again and adds the strip.
        Bytes texture = TextureBlockPayload({{0x00000001, 0x00000002, 0x00000000}}, 0);
        // The top bit of the first word asks for semi-transparency: the square has it and is drawn
        // with command 0x2E, the strip lacks it and gets 0x2C.
        const Bytes square = Descriptor(0x8000 | 0x1234, 0x0056, 16, 32, 16, 16, {-8, -8, 8, -8, -8, 8, 8, 8});
        const Bytes strip = Descriptor(0x0042, 0x0007, 0, 0, 4, 2, {0, 0, 4, 0, 0, 2, 4, 2});
        texture.insert(texture.end(), square.begin(), square.end());
        texture.insert(texture.end(), strip.begin(), strip.end());
        std::vector<std::vector<uint32_t>> shapes;
        // Record number and bias code are the same for 0 to 8, so a test picks a code by its shape
        // index.
        for (uint32_t code = 0; code <= 8; ++code) shapes.push_back({ShowFrame(0, code), kHold});
        shapes.push_back({ShowFrame(1, 0), kHold});  // record 9: both descriptors
        shapes.push_back({ShowFrame(2, 0), kHold});  // record 10: none
        package = EffectPackageBuilder()
                      .Texture(texture)
                      .Shapes(shapes)
                      .Sequences({{128}, {1}, {200}, {0}})
                      .Build();
        // The fill below takes no table argument, so the context has to be selected first.
        Game::SelectEffectContext(1);
        Game::FillEffectBlockTable(package.data(), uint32_t(package.size()));
        ASSERT_GT(Game::AcquireEffectNodePool(Game::kEffectNodePoolNodes), 0);
    }
    void TearDown() override {
        // The trace range lives in the shared software GPU, not in the fixture. Left set, it would
        // make later tests trace as well.
        Render::GetSoftwareGpu().SetEffectPathTraceRange(std::nullopt);
        ProgramFrame::TearDown();
    }

    // A node at whole-unit (x, y, z) showing shape record `shape`.
    EffectParticleNode* Node(int32_t x, int32_t y, int32_t z, uint32_t shape = 0) {
        // The node joins the instance's list at the front, so the node taken last is rendered
        // first.
        EffectParticleNode* n = Game::TakeEffectNode(&instance);
        Game::BindTextureFrames(&n->frameCursor, 0, int32_t(shape));
        n->position[0] = x * 4096;
        n->position[1] = y * 4096;
        n->position[2] = z * 4096;
        n->scale = 16;
        n->life = -1;
        return n;
    }
    // View depth d (screen Z / 4) of a node on the axis: z = 4 d - 1000.
    static int32_t AtDepth(int32_t d) { return 4 * d - 1000; }

    // Buckets of the packets linked, in drawing order.
    std::vector<int32_t> Buckets() {
        std::vector<int32_t> out;
        for (const LinkedPacket& p : Packets()) out.push_back(p.depth);
        return out;
    }
    // The quad packets (tag length 9) in drawing order.
    std::vector<Render::PacketTag*> Quads() {
        std::vector<Render::PacketTag*> out;
        // The draw-mode packets have length 1, so the length is enough to tell the quads apart.
        for (const LinkedPacket& p : Packets())
            if (Render::PacketLength(*p.packet) == 9) out.push_back(p.packet);
        return out;
    }

    // Kept for the whole test, since the block table is filled from its raw pointer and one test
    // fills the table again later.
    Bytes package;
    Game::EffectInstance instance{};
};

// Code 2 adds 16 to the depth and code 3 takes off 8; the result must stay above the near depth
// and below 2048. So 2031 lands in 2047, while 2032 would reach 2048 and is clipped. Codes 5, 6
// and 8 give the fixed buckets 2046, -15 and -11, and the negative ones are drawn although they
// lie below the near depth.
TEST_F(ParticleRendererTest, DepthRulesAndBiasCodesPickTheBucket) {
    struct Case {
        const char* name;
        int32_t depth;
        uint32_t shape;  // the frame's bias code for records 0-8
        uint8_t biasMode;
        std::optional<int32_t> bucket;  // none: clipped
    };
    const int32_t near = Game::g_ViewNearDepth;
    const std::vector<Case> cases = {
        {"near depth + 1", near + 1, 0, 0, near + 1},
        {"near depth", near, 0, 0, std::nullopt},
        {"biased to 2047", 2031, 2, 0, 2047},
        {"biased to 2048", 2032, 2, 0, std::nullopt},
        {"biased to the near depth", near + 8, 3, 0, std::nullopt},
        {"code 6 whatever the depth", 900, 6, 0, -15},
        {"code 5", 300, 5, 0, 2046},
        {"code 8", 300, 8, 0, -11},
        {"node's own mode beats the frame's", 300, 6, 4, 284},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty list, or the nodes of earlier cases would add packets. The
        // framework calls SetUp and TearDown around the whole loop too, so both must stand being
        // run repeatedly.
        SetUp();
        EffectParticleNode* n = Node(0, 0, AtDepth(c.depth), c.shape);
        // Mode 0 leaves the choice to the frame's code. In the last case mode 4 takes 16 off depth
        // 300 and gives 284, where the frame's code 6 would have given -15.
        n->biasMode = c.biasMode;
        Game::RenderParticleList(instance.nodes);
        if (c.bucket) {
            // Closing draw mode, the quad, then the opening draw mode: all in the bucket.
            EXPECT_EQ(Buckets(), (std::vector<int32_t>{*c.bucket, *c.bucket, *c.bucket}));
        } else {
            EXPECT_TRUE(Packets().empty());
        }
        TearDown();
    }
}

TEST_F(ParticleRendererTest, PacketsFollowTheFrameAndQuadWordsTurnWithTheAngle) {
    // Depth 256: k = 256 x 1024 / 256 = 1024, so scale 16 gives a unit factor of 4096.
    EffectParticleNode* n = Node(0, 0, AtDepth(256));
    // A full turn is 4096 units.
    n->frameCursor.quadAngle = 1024;  // a quarter turn: (ox, oy) -> (-oy, ox)
    // Sequence numbers count from 1, so 1 is the recorded {128} and 2 is {1}. Number 0 means no
    // sequence, which leaves the channel at 128.
    n->colourSequences[0] = 1;  // 128 -> 255
    n->colourSequences[1] = 2;  // 1 -> 1
    n->colourSequences[2] = 0;  // neutral
    Game::RenderParticleList(instance.nodes);
    const std::vector<LinkedPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].packet[1], 0xE1000000u);
    EXPECT_EQ(packets[2].packet[1], 0xE1000200u);
    EXPECT_EQ(Render::PacketLength(*packets[2].packet), 1u);
    const Render::PacketTag* q = packets[1].packet;
    // Red is the lowest byte: 0xFF, then green 0x01 and blue 0x80, below the command byte 0x2E.
    EXPECT_EQ(q[1], 0x2E8001FFu);  // semi-transparent textured quad, colour (255, 1, 128)
    // Only x needs the mask: the sign bits of a negative x would run into the upper half, where y
    // goes.
    const auto xy = [](int32_t x, int32_t y) { return (uint32_t(x) & 0xFFFF) | uint32_t(y) << 16; };
    // The screen centre is (160, 112). Corner (-8, -8) turns into (8, -8), so it lands at (168,
    // 104).
    EXPECT_EQ(q[2], xy(160 + 8, 112 - 8));  // (-8, -8) turned
    EXPECT_EQ(q[4], xy(160 + 8, 112 + 8));  // (8, -8)
    EXPECT_EQ(q[6], xy(160 - 8, 112 - 8));  // (-8, 8)
    EXPECT_EQ(q[8], xy(160 - 8, 112 + 8));  // (8, 8)
    // The texture words do not turn: each stays with its own corner. The first keeps the whole
    // word 0x9234, semi-transparency bit included, and the others add the width or height of 16.
    EXPECT_EQ(q[3], 0x92340000u | 16u | 32u << 8);
    EXPECT_EQ(q[5], 0x00560000u | (16u + 16u) | 32u << 8);
    EXPECT_EQ(q[7], 16u | (32u + 16u) << 8);
    EXPECT_EQ(q[9], (16u + 16u) | (32u + 16u) << 8);

    // Both descriptors: two quads (the second opaque), drawn last-written first.
    SetUp();
    Node(0, 0, AtDepth(256), 9);
    Game::RenderParticleList(instance.nodes);
    const std::vector<Render::PacketTag*> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    // The strip is second in the frame but comes out first, because a packet linked later into the
    // same bucket is drawn earlier.
    EXPECT_EQ(quads[0][1] >> 24, 0x2Cu);
    EXPECT_EQ(quads[1][1] >> 24, 0x2Eu);
    // No colour sequence is set on this node, so all three channels stay at the neutral 0x80.
    EXPECT_EQ(quads[0][1] & 0xFFFFFF, 0x808080u);

    // No descriptors: the two draw-mode packets only.
    SetUp();
    Node(0, 0, AtDepth(256), 10);
    Game::RenderParticleList(instance.nodes);
    EXPECT_EQ(Packets().size(), 2u);
}

TEST_F(ParticleRendererTest, ColourChannelsDoubleTheSequenceAndSaturate) {
    struct Case {
        uint8_t sequence;
        uint32_t channel;
    };
    // Sequence 3 holds 200 and must stop at 255 instead of overflowing the byte. Sequence 4 holds
    // 0 and gives black, unlike number 0, which means no sequence and gives 128.
    for (const Case c : {Case{0, 128}, Case{1, 255}, Case{2, 1}, Case{3, 255}, Case{4, 0}}) {
        SCOPED_TRACE(c.sequence);
        EXPECT_EQ(Game::ParticleColourChannel(c.sequence, 255), c.channel);
    }
}

TEST_F(ParticleRendererTest, BelowGroundCullUsesTheLocalOrTheNodesWorldHeight) {
    // Height grows downwards, so y = 1 is one unit under the ground and is culled, while y = 0
    // lies on it and is drawn.
    EffectParticleNode* n = Node(0, 1, AtDepth(300));
    n->emitFlags = Game::kParticleCullBelowGround;
    Game::RenderParticleList(instance.nodes);
    EXPECT_TRUE(Packets().empty());
    n->position[1] = 0;
    n->frameCursor.cursor = 0;
    Game::RenderParticleList(instance.nodes);
    EXPECT_EQ(Quads().size(), 1u);

    // Attached: the node matrix lifts the point 10 units (heights point down), so
    // a local y of 0 is culled there.
    SetUp();
    EffectParticleNode* a = Node(0, 0, AtDepth(300));
    a->emitFlags = Game::kParticleCullBelowGround | Game::kParticleAttached;
    // Picks nodeRecords[3], the record filled in below.
    a->transformIndex = 3;
    Game::EffectNodeRecord& r = instance.nodeRecords[3];
    // 4096 stands for 1.0, so this diagonal is an identity rotation and only the translation can
    // move the point.
    r.localMatrix.m[0] = r.localMatrix.m[4] = r.localMatrix.m[8] = 4096;
    r.localMatrix.t[1] = 10;
    // This matrix stays the same for both renders. Only localMatrix.t[1] changes, so the different
    // outcome must come from the local height.
    r.worldMatrix = Game::g_ViewContext.viewMatrix;
    // RenderParticleList is given the node list alone, so the records of an attached node have to
    // be reached through this global.
    Game::g_CurrentEffectInstance = &instance;
    Game::RenderParticleList(instance.nodes);
    EXPECT_TRUE(Packets().empty());
    r.localMatrix.t[1] = 0;
    Game::RenderParticleList(instance.nodes);
    EXPECT_EQ(Quads().size(), 1u);
}

TEST_F(ParticleRendererTest, TraceRecordsEachOutcomeWithSortedMembers) {
    // Frame 5 is inside the range and frame 4 is not; the two TraceFrameBegin calls below use one
    // of each.
    Render::GetSoftwareGpu().SetEffectPathTraceRange(Render::EffectPathTraceRange{5, 6});
    LogCapture log(Core::LogLevel::Trace, "*");
    // Reads the whole capture again on each call and keeps only the particle records, as the
    // channel may carry others.
    const auto records = [&] {
        std::vector<nlohmann::json> out;
        for (const std::string& m : log.Messages(Core::LogLevel::Trace, "effect-path"))
            if (m.find("\"particle\"") != std::string::npos) out.push_back(nlohmann::json::parse(m));
        return out;
    };
    // Outside the range nothing is built, nor inside it with the channel below Trace.
    Render::GetSoftwareGpu().TraceFrameBegin(4);
    Node(0, 0, AtDepth(256));
    Game::RenderParticleList(instance.nodes);
    EXPECT_TRUE(records().empty());
    Render::GetSoftwareGpu().TraceFrameBegin(5);
    Core::SetLogLevel(Core::LogLevel::Debug);
    EXPECT_FALSE(Game::ParticleTraceEnabled());
    Core::SetLogLevel(Core::LogLevel::Trace);
    EXPECT_TRUE(Game::ParticleTraceEnabled());

    // Drops the node rendered for frame 4, so exactly the three below are recorded. The trace
    // range stays set, because TearDown is what clears it.
    SetUp();
    Node(0, 0, AtDepth(256));                                   // draw
    Node(0, 0, AtDepth(Game::g_ViewNearDepth));                 // depth-clip
    Node(2, 1, AtDepth(256))->emitFlags = Game::kParticleCullBelowGround;  // below-ground
    Game::RenderParticleList(instance.nodes);
    const std::vector<nlohmann::json> r = records();
    ASSERT_EQ(r.size(), 3u);
    // Newest node first: below-ground, depth-clip, draw.
    EXPECT_EQ(r[0]["outcome"], "below-ground");
    // The cull comes before the projection, so there is no screen point and the depth keeps its 0.
    EXPECT_TRUE(r[0]["screen"].is_null());
    EXPECT_EQ(r[0]["depth"], 0);
    EXPECT_TRUE(r[0]["command_addresses"].empty());
    EXPECT_TRUE(r[0]["world_transform"].is_null());
    // The node is not attached, so no transform applies and both points are equal.
    EXPECT_EQ(r[0]["local_point"], r[0]["world_point"]);
    EXPECT_EQ(r[0]["local_point"], nlohmann::json({2, 1, AtDepth(256)}));
    EXPECT_EQ(r[1]["outcome"], "depth-clip");
    EXPECT_EQ(r[1]["depth"], Game::g_ViewNearDepth);
    EXPECT_TRUE(r[1]["command_addresses"].empty());
    EXPECT_EQ(r[2]["outcome"], "draw");
    EXPECT_EQ(r[2]["screen"], nlohmann::json({160, 112}));
    const std::vector<Render::PacketTag*> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // The recorded address is that of the command word, one past the packet's tag.
    EXPECT_EQ(r[2]["command_addresses"], nlohmann::json({uint64_t(reinterpret_cast<uintptr_t>(quads[0] + 1))}));
    EXPECT_TRUE(r[2]["effect_id"].is_null());
    EXPECT_EQ(r[2]["kind"], "particle");
    EXPECT_EQ(r[2]["age"], 255);
    // The text keeps the keys in ascending order, without spaces.
    const std::string text = log.Messages(Core::LogLevel::Trace, "effect-path").back();
    // With start position 0, rfind can match only at the beginning, so this is a test for a
    // prefix.
    EXPECT_EQ(text.rfind("{\"age\":255,\"attached\":false,\"camera_transform\":{\"rotation\":[[4096,0,0]", 0), 0u);
    EXPECT_EQ(text.find(' '), std::string::npos);
}

// EXPECT_DEATH runs its statement in a child process, so the node and the pool survive here and
// can be broken in the next way. Each fault is mended before the following one where it would
// otherwise stop the render first.
TEST_F(ParticleRendererTest, BrokenInvariantsStopTheGame) {
    EffectParticleNode* n = Node(0, 0, AtDepth(256));
    EffectParticleNode stray{};
    EXPECT_DEATH(Game::RenderParticleList(&stray), "Particle render list exceeds its native pool");
    // A cycle has no end, so the walk must be bounded by the pool; it fails the same check as a
    // node from outside the pool.
    n->next = n;  // a cycle
    EXPECT_DEATH(Game::RenderParticleList(n), "Particle render list exceeds its native pool");
    n->next = nullptr;
    n->emitFlags = Game::kParticleAttached;
    EXPECT_DEATH(Game::RenderParticleList(n), "Attached particle has no valid native transform");
    n->emitFlags = 0;
    // Numbers count from 1 and four sequences exist, so 5 is the first invalid one.
    n->colourSequences[0] = 5;  // four sequences recorded
    EXPECT_DEATH(Game::RenderParticleList(n), "Particle color references an invalid effect curve");
    n->colourSequences[0] = 0;
    n->frameCursor = {};
    EXPECT_DEATH(Game::RenderParticleList(n), "Particle rendering has no texture frame or ordering bucket");
    // Leaves 40 bytes. The square needs two draw-mode packets of 2 words and a quad of 10, tags
    // included: 14 words, or 56 bytes.
    Game::g_ViewContext.packetCursor = buffer.data() + buffer.size() - 40;
    // The cursor was cleared above; without a new binding the missing-frame check would fire
    // again.
    Game::BindTextureFrames(&n->frameCursor, 0, 0);
    EXPECT_DEATH(Game::RenderParticleList(n), "Particle rendering exceeds the native frame packet buffer");
    // The packet cursor is still 40 bytes from the end, so this also shows that the package check
    // comes before the space check.
    Game::g_CurrentEffectBlockTable->slots[Game::kEffectSlotFrameRecords] = {};
    EXPECT_DEATH(Game::RenderParticleList(n), "Particle rendering requires a loaded effect package");
    Game::BindTextureFrames(&n->frameCursor, 0, 0);
    Game::FillEffectBlockTable(package.data(), uint32_t(package.size()));
    // A capacity of 0 counts as having no pool, whatever nodes are still linked.
    Game::g_EffectNodePool.capacity = 0;
    EXPECT_DEATH(Game::RenderParticleList(n), "Particle rendering requires its native pool");
}

}  // namespace
}  // namespace OV::Test
