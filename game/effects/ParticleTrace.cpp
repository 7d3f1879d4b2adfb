/*
 * Builds a JSON line from a renderer sample plus globals of the moment: current instance, view
 * matrix, projection distance and screen offset. TraceEffectParticle is the renderer's way in and
 * formats nothing unless ParticleTraceEnabled agrees. Because of those globals, the call has to
 * come while the sample's instance and view are still current.
 */
#include "game/effects/ParticleTrace.h"

#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/ParticleRenderer.h"
#include "game/field/RoomRenderer.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"

#include <nlohmann/json.hpp>

namespace OV::Game {

namespace {

constexpr std::string_view kChannel = "effect-path";

using Json = nlohmann::json;  // a sorted map: members come out in ascending key order

Json Transform(const Render::Matrix4096& m) {
    Json rotation = Json::array();
    for (int r = 0; r < 3; ++r) rotation.push_back({m.m[3 * r], m.m[3 * r + 1], m.m[3 * r + 2]});
    return Json{{"rotation", rotation}, {"translation", {m.t[0], m.t[1], m.t[2]}}};
}

// A stable identity for a record: its offset in the game heap (+1, so 0 stays "none"),
// or the address of a record outside it.
uint64_t Identity(const void* p) {
    if (p == nullptr) return 0;
    const auto* b = static_cast<const uint8_t*>(p);
    const uint8_t* arena = GetGameHeapArena();
    if (b >= arena && b < arena + kGameHeapArenaBytes) return uint64_t(b - arena) + 1;
    return uint64_t(reinterpret_cast<uintptr_t>(p));
}

}  // namespace

bool ParticleTraceEnabled() {
    return Render::GetSoftwareGpu().EffectPathTraceActive() && Core::IsLogEnabled(Core::LogLevel::Trace, kChannel);
}

std::string FormatParticleTrace(const ParticleTraceSample& s) {
    const EffectParticleNode& node = *s.node;
    const EffectInstance* instance = g_CurrentEffectInstance;
    const bool attached = (node.emitFlags & kParticleAttached) != 0;
    // Makes the renderer's transform test without stopping the game: a bad index or no instance
    // gives null, and the world point is then the local point unchanged.
    const EffectNodeRecord* record =
        attached && instance != nullptr && node.transformIndex < kEffectNodeRecordCount
            ? &instance->nodeRecords[node.transformIndex]
            : nullptr;
    int32_t world[3] = {s.local[0], s.local[1], s.local[2]};
    if (record != nullptr) {
        const Render::Matrix4096& m = record->localMatrix;
        for (int i = 0; i < 3; ++i) {
            // Rows carry 12 fraction bits and are summed in 64 bits before the shift. A row of
            // 4096, 0, 0 with local x 10 and translation 5 gives 15.
            const int64_t sum = int64_t{m.m[3 * i]} * s.local[0] + int64_t{m.m[3 * i + 1]} * s.local[1] +
                                int64_t{m.m[3 * i + 2]} * s.local[2];
            world[i] = int32_t(uint32_t(int32_t(sum >> 12)) + uint32_t(m.t[i]));
        }
    }
    // Below-ground nodes leave the renderer before the projection, so the fields that come from it
    // are written as 0 or null.
    const bool belowGround = std::string_view(s.outcome) == "below-ground";
    Json commands = Json::array();
    const auto first = uint64_t(reinterpret_cast<uintptr_t>(s.firstPacket));
    // The + 4 steps over the tag to the command word: a first packet at 0x1000 gives 0x1004, and
    // the next 0x102C. With no packets the array stays empty.
    for (uint32_t i = 0; i < s.packetCount; ++i) commands.push_back(first + kParticleQuadBytes * i + 4);
    int32_t offset[2];
    ReadScreenOffsetPair(offset);
    const auto* pool = g_EffectNodePool.pool;
    // Index of the node in the pool, or -1 without a pool. The subtraction needs the node to lie
    // in that pool, which the renderer has checked before it samples.
    const int64_t slot = pool != nullptr ? int64_t(&node - pool) : -1;

    Json j;
    j["age"] = node.textureFrameIndex;
    j["attached"] = attached;
    j["camera_transform"] = Transform(g_ViewContext.viewMatrix);
    j["command_addresses"] = commands;
    j["depth"] = belowGround ? 0 : s.depth;
    j["effect_id"] = instance != nullptr ? Json(int16_t(instance->effectId)) : Json(nullptr);
    j["emit_flags"] = node.emitFlags;
    j["instance"] = Identity(instance);
    j["kind"] = "particle";
    j["lifetime"] = node.life;
    j["local_point"] = {s.local[0], s.local[1], s.local[2]};
    j["outcome"] = s.outcome;
    j["pool"] = Identity(pool);
    j["position_q12"] = {node.position[0], node.position[1], node.position[2]};
    j["projection_distance"] = g_ProjectionDistance;
    j["projection_flags"] = belowGround ? 0 : s.projectionFlags;
    j["projection_offset"] = {offset[0], offset[1]};
    j["screen"] = belowGround ? Json(nullptr) : Json{int16_t(s.screenXY & 0xFFFF), int16_t(s.screenXY >> 16)};
    j["slot"] = slot;
    j["transform_index"] = node.transformIndex;
    j["velocity_raw"] = {node.velocity[0], node.velocity[1], node.velocity[2]};
    j["view_transform"] = Transform(record != nullptr ? record->worldMatrix : g_ViewContext.viewMatrix);
    j["world_point"] = {world[0], world[1], world[2]};
    j["world_transform"] = record != nullptr ? Transform(record->localMatrix) : Json(nullptr);
    return j.dump();
}

void TraceEffectParticle(const ParticleTraceSample& sample) {
    if (!ParticleTraceEnabled()) return;
    // The text goes in as an argument because its own braces would be taken for format fields.
    Core::LogFormatStringAlt(Core::LogLevel::Trace, kChannel, "{}", FormatParticleTrace(sample));
}

}  // namespace OV::Game
