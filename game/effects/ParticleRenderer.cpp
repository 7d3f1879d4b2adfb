/*
 * Walks a linked list of effect nodes and turns the visible ones into GPU packets.
 * RenderParticleList steps a node's texture cursor, applies the ground test, projects the point,
 * picks a bucket from depth and bias code, then builds quads from the current frame's descriptors.
 * Packet memory comes from a cursor in g_ViewContext that Take moves on once CheckPacketSpace has
 * measured the room. Link puts a packet at the head of its bucket, so packets within a bucket run
 * in reverse of the order they are linked.
 */
#include "game/effects/ParticleRenderer.h"

#include "core/Log.h"
#include "core/PrintBridge.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectErrors.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/ParticleTrace.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"

namespace OV::Game {

namespace {

// The two words differ only in bit 9. As Link works at the head, the Close word, linked last, runs
// before a node's quads and the Open word after them.
constexpr uint32_t kDrawModeOpen = 0xE1000200;
constexpr uint32_t kDrawModeClose = 0xE1000000;

uint32_t ReadU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
int32_t ReadS16(const uint8_t* p) { return int16_t(ReadU16(p)); }

// 32-bit products and sums with the console's wrap.
constexpr int32_t Mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
constexpr int32_t Sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
constexpr int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

int32_t ClampS16(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// The packet takes over the bucket's present link before the bucket points at the packet; the
// other way round the old chain would be lost. words leaves out the tag itself.
void Link(int32_t bucket, Render::PacketTag* packet, uint32_t words) {
    Render::PacketTag& entry = g_ViewContext.overlayEntry[bucket];
    *packet = Render::WithLength(Render::PacketLink(entry), words);
    entry = Render::WithLink(entry, Render::RegisterPacketAddress(packet));
}

Render::PacketTag* Take(uint32_t bytes) {
    auto* packet = reinterpret_cast<Render::PacketTag*>(g_ViewContext.packetCursor);
    g_ViewContext.packetCursor += bytes;
    return packet;
}

void LinkDrawMode(int32_t bucket, uint32_t word) {
    Render::PacketTag* p = Take(kParticleDrawModeBytes);
    p[1] = word;
    p[2] = 0;
    Link(bucket, p, 1);
}

// Larger buckets lie farther away, so codes 1 and 2 push a particle back and 3 and 4 pull it
// forward. Codes 5 to 8 keep the plain depth for the tests made before FixedBucket.
int32_t BiasedBucket(int32_t code, int32_t depth) {
    switch (code) {
        case 1: return depth + 8;
        case 2: return depth + 16;
        case 3: return depth - 8;
        case 4: return depth - 16;
        default: return depth;
    }
}

// Codes 5-8 draw into fixed buckets once the depth tests pass.
int32_t FixedBucket(int32_t code, int32_t bucket) {
    switch (code) {
        case 5: return 2046;
        case 6: return -15;
        case 7: return -13;
        case 8: return -11;
        default: return bucket;
    }
}

void CheckPacketSpace(uint32_t descriptors) {
    const uint8_t* base = g_FramePacketBuffers[g_DrawBufferIndex & 1];
    const uint8_t* cursor = g_ViewContext.packetCursor;
    // The whole node is measured at once because Take has no test of its own: 3 descriptors need 3
    // * 40 + 2 * 12 = 144 bytes.
    const uint64_t need = uint64_t(descriptors) * kParticleQuadBytes + 2 * kParticleDrawModeBytes;
    if (base == nullptr || cursor < base || cursor > base + kFramePacketBufferBytes ||
        uint64_t(base + kFramePacketBufferBytes - cursor) < need)
        FatalEffectsError("Particle rendering exceeds the native frame packet buffer");
}

}  // namespace

uint32_t ParticleColourChannel(uint8_t sequence, uint8_t age) {
    if (sequence == 0) return 128;
    const EffectBlockEntry& block = g_CurrentEffectBlockTable->slots[kEffectSlotSequences];
    // The modulo keeps the slot index in range even for a sequence above the limit, which the test
    // below then rejects.
    const EffectBlockEntry& recorded = g_CurrentEffectBlockTable->slots[kEffectSlotFirstSequence + (sequence - 1) % kFrameSequenceLimit];
    if (sequence > kFrameSequenceLimit || block.data == nullptr || sequence > block.number ||
        recorded.data == nullptr || recorded.length == 0)
        FatalEffectsError("Particle color references an invalid effect curve");
    // The curve is read one step past the age, and age 255 wraps to 0. A value of 64 gives 127,
    // 128 gives 255, and 200 would give 399 and so returns 255.
    const int32_t v = GetFrameSequenceValue(sequence, uint8_t(age + 1));
    if (v == 0) return 0;
    // Values above 128 would carry into the next channel: they saturate instead.
    const int32_t channel = 2 * v - 1;
    return channel > 255 ? 255u : uint32_t(channel);
}

void DrawParticleNodes(EffectParticleNode* first) { RenderParticleList(first); }

void RenderParticleList(EffectParticleNode* first) {
    if (first == nullptr) return;
    const EffectBlockTable* table = g_CurrentEffectBlockTable;
    if (table == nullptr || table->slots[kEffectSlotFrameRecords].data == nullptr)
        FatalEffectsError("Particle rendering requires a loaded effect package");
    const EffectNodePoolState& pool = g_EffectNodePool;
    if (pool.pool == nullptr || pool.capacity <= 0) FatalEffectsError("Particle rendering requires its native pool");
    const EffectBlockEntry& descriptors = table->slots[kEffectSlotFrameRecords];
    const uint32_t descriptorCount = descriptors.length / 24;
    const uint32_t capacity = uint32_t(pool.capacity);

    uint32_t visited = 0, quads = 0;
    for (EffectParticleNode* node = first; node != nullptr; node = node->next) {
        // A node must sit on a whole slot of the pool. A list without a loop cannot hold more
        // nodes than the pool, so the visited test also stops a circular list.
        const auto offset = reinterpret_cast<uintptr_t>(node) - reinterpret_cast<uintptr_t>(pool.pool);
        if (node < pool.pool || offset % sizeof(EffectParticleNode) != 0 ||
            offset / sizeof(EffectParticleNode) >= capacity || visited >= capacity)
            FatalEffectsError("Particle render list exceeds its native pool");
        ++visited;
        EffectTextureFrameCursor& cursor = node->frameCursor;
        // Stepped ahead of the culling, so a hidden particle's cursor is stepped too, and the
        // offsets, countdown and frame read below are the stepped ones.
        StepTextureFrame(&cursor);

        ParticleTraceSample sample{};
        sample.node = node;
        sample.local[0] = int16_t(Add32(node->position[0] >> 12, cursor.uOffset));
        sample.local[1] = int16_t(Add32(node->position[1] >> 12, cursor.vOffset));
        sample.local[2] = int16_t(node->position[2] >> 12);
        const Render::ShortVector local{sample.local[0], sample.local[1], sample.local[2], 0};

        const bool attached = (node->emitFlags & kParticleAttached) != 0;
        const EffectNodeRecord* record = nullptr;
        if (attached) {
            if (g_CurrentEffectInstance == nullptr || node->transformIndex >= kEffectNodeRecordCount)
                FatalEffectsError("Attached particle has no valid native transform");
            record = &g_CurrentEffectInstance->nodeRecords[node->transformIndex];
        }

        if ((node->emitFlags & kParticleCullBelowGround) != 0) {
            int32_t y = local.y;
            if (record != nullptr) {
                Render::SetRotationMatrix(record->localMatrix);
                Render::SetTranslationFromMatrix(record->localMatrix);
                Render::LongVector world{};
                uint32_t flags = 0;
                Render::TransformVertexToLong(local, world, flags);
                y = world.y;
            }
            if (y > 0) {  // heights point down: below the ground
                sample.outcome = "below-ground";
                TraceEffectParticle(sample);
                continue;
            }
        }

        // Set after the ground test, which can leave localMatrix loaded. This matrix then also
        // serves the second projection for faceMotion.
        const Render::Matrix4096& view = record != nullptr ? record->worldMatrix : g_ViewContext.viewMatrix;
        Render::SetRotationMatrix(view);
        Render::SetTranslationFromMatrix(view);
        uint32_t screen = 0, flags = 0;
        int32_t depthCue = 0;
        const int32_t depth = Render::TransformPerspectiveFull(local, screen, depthCue, flags);
        sample.screenXY = screen;
        sample.depth = depth;
        sample.projectionFlags = int32_t(flags);
        const int32_t code = (node->biasMode & 15) != 0 ? (node->biasMode & 15) : (cursor.countdown >> 8) & 0x3F;
        int32_t bucket = BiasedBucket(code, depth);
        // The range test uses the biased bucket: depth 2040 with code 1 becomes 2048 and is
        // clipped, though 2040 itself is within the far limit. Rejecting depths of 0 and below
        // also guards the later division by depth.
        if (depth <= 0 || bucket > kParticleFarBucket || bucket <= g_ViewNearDepth) {
            sample.outcome = "depth-clip";
            TraceEffectParticle(sample);
            continue;
        }
        bucket = FixedBucket(code, bucket);
        if (bucket < kLowestParticleBucket || cursor.currentFrame == nullptr)
            FatalEffectsError("Particle rendering has no texture frame or ordering bucket");

        const int32_t sx = int16_t(screen & 0xFFFF), sy = int16_t(screen >> 16);
        if ((node->faceMotion & 1) != 0) {
            // Projects a point a 32nd of the velocity ahead and takes the angle from the screen
            // difference. The division rounds toward zero, so -31 adds nothing, where a shift by 5
            // would give -1.
            const Render::ShortVector ahead{int16_t(local.x + node->velocity[0] / 32),
                                            int16_t(local.y + node->velocity[1] / 32),
                                            int16_t(local.z + node->velocity[2] / 32), 0};
            uint32_t screen2 = 0, flags2 = 0;
            int32_t cue2 = 0;
            Render::TransformPerspectiveFull(ahead, screen2, cue2, flags2);
            const int32_t dx = sx - int16_t(screen2 & 0xFFFF), dy = sy - int16_t(screen2 >> 16);
            cursor.quadAngle = int16_t(dx == 0 && dy == 0 ? 0 : Render::Atan2Fixed(dy, dx));
        }

        const uint32_t count = ReadU16(cursor.currentFrame);
        uint32_t firstDescriptor = ReadU16(cursor.currentFrame + 2);
        uint32_t drawn = count;
        // Testing the start first keeps the subtraction from wrapping. With 10 descriptors, start
        // 8 and count 3 fails because 3 > 2; the node then draws no quads but still links its two
        // mode packets.
        if (firstDescriptor > descriptorCount || count > descriptorCount - firstDescriptor) {
            Core::LogFormat(Core::LogLevel::Error, "particles",
                            "frame of {} descriptors from {} refused: the package holds {}", count, firstDescriptor,
                            descriptorCount);
            drawn = 0;
            firstDescriptor = 0;
        }
        CheckPacketSpace(drawn);
        LinkDrawMode(bucket, kDrawModeOpen);
        sample.outcome = "draw";
        // Read after the Open packet is taken, so it is the address of the first quad; taking
        // other packets before the loop would make the traced addresses wrong.
        sample.firstPacket = g_ViewContext.packetCursor;
        sample.packetCount = drawn;
        TraceEffectParticle(sample);

        // With cosine 4096, sine 0, scale 16 and depth equal to g_ProjectionDistance, k is 1024
        // and c is (4096 * 16 / 4 * 1024) >> 12 = 4096, so a corner offset of 10 stays 10 pixels.
        // At twice the depth it becomes 5.
        const int32_t k = Mul32(g_ProjectionDistance, 1024) / depth;
        const int32_t angle = cursor.quadAngle;
        const int32_t scaled = int32_t(node->scale);
        const int32_t c = int16_t(Mul32(Mul32(Render::CosineFixed(angle), scaled) / 4, k) >> 12);
        const int32_t s = int16_t(Mul32(Mul32(Render::SineFixed(angle), scaled) / 4, k) >> 12);
        const uint32_t colour = ParticleColourChannel(node->colourSequences[0], node->textureFrameIndex) |
                                ParticleColourChannel(node->colourSequences[1], node->textureFrameIndex) << 8 |
                                ParticleColourChannel(node->colourSequences[2], node->textureFrameIndex) << 16;
        for (uint32_t i = 0; i < drawn; ++i) {
            // A descriptor is 24 bytes: clut, page and uv as 16-bit values, width and height as
            // bytes, then four signed x, y corner offsets. Bit 15 of clut asks for
            // semi-transparency.
            const uint8_t* d = descriptors.data + 24 * (firstDescriptor + i);
            const uint32_t clut = ReadU16(d);
            const uint32_t page = ReadU16(d + 2);
            const uint32_t uv = ReadU16(d + 4);
            const uint32_t width = d[6], height = d[7];
            Render::PacketTag* p = Take(kParticleQuadBytes);
            p[1] = colour | kParticleQuadCode << 24 | ((clut & 0x8000) != 0 ? kParticleSemiTransparent : 0);
            for (int j = 0; j < 4; ++j) {
                const int32_t ox = ReadS16(d + 8 + 4 * j), oy = ReadS16(d + 10 + 4 * j);
                // Clamped because packing keeps 16 bits: 32768 would otherwise come out as -32768,
                // on the other side of the screen.
                const int32_t x = ClampS16(Add32(sx, Sub32(Mul32(c, ox), Mul32(s, oy)) >> 12));
                const int32_t y = ClampS16(Add32(sy, Add32(Mul32(s, ox), Mul32(c, oy)) >> 12));
                p[2 + 2 * j] = (uint32_t(x) & 0xFFFF) | uint32_t(y) << 16;
            }
            p[3] = clut << 16 | uv;
            // Width adds to the low byte of uv and height to the high one: from 0x2010, width 16
            // and height 8 give 0x2020, 0x2810 and 0x2820.
            p[5] = page << 16 | ((uv + width) & 0xFFFF);
            p[7] = (uv + height * 256) & 0xFFFF;
            p[9] = (uv + width + height * 256) & 0xFFFF;
            Link(bucket, p, 9);
            ++quads;
        }
        LinkDrawMode(bucket, kDrawModeClose);
    }
    Core::LogDebugPrintf("particles", "rendered_nodes=%u quads=%u", visited, quads);
}

}  // namespace OV::Game
