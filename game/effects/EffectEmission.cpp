/*
 * Emits particles from definition rows, moves and draws them, and runs the small programs that
 * pick their texture frames. EmitParticles blends a row's value pairs by the current
 * frame-sequence values, takes nodes from the shared pool and fills them in. StepParticleNodes
 * then integrates and draws an instance's list, and calls EmitParticles again for trails and end
 * bursts with the particle as source. The stored emission vector and scalar act on every node that
 * is integrated, whichever instance owns it. A frame cursor has to be bound with BindTextureFrames
 * before StepTextureFrame can walk it.
 */
#include "game/effects/EffectEmission.h"

#include "core/Log.h"
#include "core/PrintBridge.h"
#include "game/base/Random.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/ParticleRenderer.h"
#include "render/gte/Geometry.h"

#include <cstring>

namespace OV::Game {

namespace {

const char* ContextName() { return IsPrimaryEffectContext() ? "primary" : "secondary"; }

// Builds the value byte by byte, low byte first, so the data needs no alignment: bytes 34 12 read
// as 0x1234.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) { return ReadU16(p) | (static_cast<uint32_t>(ReadU16(p + 2)) << 16); }

// Two's-complement wrap-around, as the console's arithmetic does, without overflow.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// An index past the table reads as 0 rather than out of bounds.
int32_t SequenceValue(uint8_t n) { return n < kFrameSequenceValueCount ? g_FrameSequenceValues[n] : 0; }

// The offset counts bytes from the start of the row, where the 16-bit keys begin at byte 24:
// offset 52 is keys[14] and keys[15].
int32_t KeyPair(const EffectDefinition& d, uint32_t byteOffset, uint8_t sequenceByte) {
    const int16_t* pair = d.keys + (byteOffset - 24) / 2;
    return LerpPair(pair, SequenceValue(sequenceByte));
}

// Both ends are included and may come in either order: 5 and 3 give 3 to 5. Equal ends return
// early and draw no random number.
int32_t RandomInRange(int32_t a, int32_t b) {
    if (a == b) return a;
    const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
    return lo + NextRandom() % (hi - lo + 1);
}

bool FrameTableBound(int32_t table) {
    return table >= 0 && table < EffectFrameTableCount() && table <= 3 &&
           g_CurrentEffectBlockTable->slots[kEffectSlotFrameTable0 + table].data != nullptr;
}

void LogUnboundTexture(int32_t table, int32_t record) {
    Core::LogDebugPrintf("effects.texture", "unbound texture=%d tables=%d program=%d context=%s request_effect=%u", table,
                   EffectFrameTableCount(), record, ContextName(), CurrentEffectRequestId());
}

}  // namespace

// An unbound table is only logged and the binding goes on, since StepTextureFrame checks the table
// again. A negative shape record leaves a null program, which that method ignores. The zero
// countdown makes the first step read a word at once.
void BindTextureFrames(EffectTextureFrameCursor* cursor, int32_t tableNumber, int32_t shapeRecord) {
    if (!FrameTableBound(tableNumber)) LogUnboundTexture(tableNumber, shapeRecord);
    uint32_t bytes = 0;
    const uint8_t* record = shapeRecord >= 0 ? EffectShapeRecord(static_cast<uint32_t>(shapeRecord), &bytes) : nullptr;
    cursor->tableNumber = static_cast<uint8_t>(tableNumber);
    cursor->frameTable = record;
    cursor->tableLength = record != nullptr ? bytes : 0;
    cursor->cursor = 0;
    cursor->countdown = 0;
}

// Runs program words until one shows a frame, holds or fails. The top four bits are the kind: 0
// shows a frame, 1 sets the texture offsets, 2 loops to the start, 3 holds.
void StepTextureFrame(EffectTextureFrameCursor* cursor) {
    // Only the low byte counts down. A countdown of 5 goes to 3, then 1, and the third call reads
    // the next word.
    const uint32_t frames = cursor->countdown & 0xFF;
    if (frames != 0) {
        // Two per game frame; an odd count expires at 1 instead of wrapping.
        if (frames > 2) {
            cursor->countdown = static_cast<uint16_t>((cursor->countdown & 0xFF00) | (frames - 2));
            return;
        }
        cursor->countdown &= 0xFF00;
    }
    if (cursor->frameTable == nullptr) return;
    bool looped = false;
    // The word limit ends the walk even when a program has no frame or hold word.
    for (uint32_t words = 0; words <= cursor->tableLength / 4; ++words) {
        // The first test keeps the subtraction from going below zero; the second requires a whole
        // four-byte word to be left.
        if (cursor->cursor > cursor->tableLength || cursor->tableLength - cursor->cursor < 4) {
            Core::LogFormat(Core::LogLevel::Error, "effects.texture",
                            "frame cursor {} outside its record of {} bytes: frame held", cursor->cursor,
                            cursor->tableLength);
            return;
        }
        const uint32_t word = ReadU32(cursor->frameTable + cursor->cursor);
        switch (word >> 28) {
        case 0: {
            const uint32_t table = cursor->tableNumber;
            const EffectBlockEntry* slot =
                table <= 3 ? &g_CurrentEffectBlockTable->slots[kEffectSlotFrameTable0 + table] : nullptr;
            if (!FrameTableBound(static_cast<int32_t>(table)) || slot == nullptr) {
                Core::LogDebugPrintf("effects.texture",
                               "unbound frame table=%u tables=%d cursor=%u word=0x%08X context=%s request_effect=%u "
                               "program=%p previous=%p",
                               table, EffectFrameTableCount(), cursor->cursor, word, ContextName(),
                               CurrentEffectRequestId(), static_cast<const void*>(cursor->frameTable),
                               static_cast<const void*>(cursor->previousFrame));
            }
            const uint32_t entry = word & 0xFFFF;
            // Table entries are four bytes each, so the length in bytes is divided by 4 before the
            // index is compared.
            if (slot != nullptr && slot->data != nullptr && entry < slot->length / 4) {
                cursor->previousFrame = cursor->currentFrame;
                cursor->currentFrame = slot->data + 4 * entry;
            } else if (slot != nullptr && slot->data != nullptr) {
                Core::LogFormat(Core::LogLevel::Error, "effects.texture",
                                "frame {} refused: table {} holds {} frames", entry, table, slot->length / 4);
            }
            // Runs for a refused frame too: the old frame stays up for the refused one's time and
            // the program moves on. Word 0x00050012 asks for entry 0x12 with a countdown of 5.
            cursor->countdown = static_cast<uint16_t>((word >> 16) & 0x3FFF);
            cursor->cursor = static_cast<uint16_t>(cursor->cursor + 4);
            return;
        }
        case 1: {
            // Sign-extends 14 bits: 0x3FFF becomes -1 and 0x2000 becomes -8192.
            const auto signed14 = [](uint32_t v) { return static_cast<int16_t>((v & 0x2000) ? v - 0x4000 : v); };
            cursor->uOffset = signed14(word & 0x3FFF);
            cursor->vOffset = signed14((word >> 14) & 0x3FFF);
            cursor->cursor = static_cast<uint16_t>(cursor->cursor + 4);
            break;
        }
        case 2:
            // The cursor stays on the loop word here, so the next call takes the loop again.
            if (looped) return;  // one pass per call
            looped = true;
            cursor->cursor = 0;
            break;
        // The cursor is not moved, so every later call reads this word again and the frame stays
        // until a new binding.
        case 3: return;
        default:
            Core::LogFormat(Core::LogLevel::Error, "effects.texture", "frame word 0x{:08X} of no kind: frame held",
                            word);
            return;
        }
    }
}

// Emits one batch for a row, or nothing when the row's period does not fall on the instance's
// current frame. The source may be null; it supplies a shape and, in origin mode 4, a position,
// and no pointer to it is kept.
void EmitParticles(EffectInstance* instance, uint32_t row, uint32_t countOverride, uint32_t shapeOverride,
                   const EffectParticleNode* source) {
    EffectDefinition d;
    if (instance == nullptr || !ReadEffectDefinition(row, d)) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "emission row {} refused: {} definitions", row,
                        g_CurrentEffectBlockTable->definitionCount);
        return;
    }
    const uint32_t mode = d.flags;
    // countOverride selects the shape here, not the number of particles. After it come the top six
    // flag bits, the source's shape and finally 4; a non-zero shapeOverride beats them all when
    // the node is filled.
    uint32_t shape = countOverride != 0 ? countOverride
                     : (mode >> 26) != 0 ? mode >> 26
                     : source != nullptr ? source->shape
                                         : 4;
    // Sequence bytes are indexed by their offset in the row, where they start at byte 8. A period
    // below 1 becomes 1 to keep the modulo valid; a period of 3 emits on frames 0, 3 and 6.
    int32_t period = LerpPair(d.periodPair, SequenceValue(d.sequences[22 - 8]));
    if (period <= 0) period = 1;
    if (instance->frame % period != 0) return;
    const int32_t requested = LerpPair(d.countPair, SequenceValue(d.sequences[21 - 8]));
    const int32_t freeNodes = FreeEffectNodeCount();
    // A nearly full pool shortens the batch instead of refusing it: 10 requested with 4 free emits
    // 4.
    const int32_t count = requested < freeNodes ? requested : freeNodes;
    if (count <= 0) {
        Core::LogDebugPrintf("effects", "particle emission skipped: count=%d used=%d capacity=%d", requested,
                       g_EffectNodePool.used, g_EffectNodePool.capacity);
        return;
    }
    int32_t origin[3];
    LerpPairs3(d.keys, SequenceValue(d.sequences[0]), origin);
    // The low three flag bits choose what the row's offset is relative to; values other than 1, 2
    // and 4 leave it as it stands.
    switch (mode & 7) {
    case 1:
        origin[0] += g_EffectOrigin.x;
        origin[1] += g_EffectOrigin.y;
        origin[2] += g_EffectOrigin.z;
        break;
    case 2: {
        const EffectNodeRecord& node = instance->nodeRecords[d.anchorNode & 15];
        for (int i = 0; i < 3; ++i) origin[i] += node.position[i];
        break;
    }
    case 4:
        // Particle positions are in 4096ths of a unit, while the origin is in whole units until
        // the node is filled.
        if (source != nullptr)
            for (int i = 0; i < 3; ++i) origin[i] += source->position[i] >> 12;
        break;
    default: break;
    }
    int32_t extent[3];
    LerpPairs3(d.keys + 6, SequenceValue(d.sequences[1]), extent);
    // The speed pair is a random range drawn per particle. The pairs below are blended once, so
    // the whole batch shares their values.
    const int32_t speedLo = d.keys[12], speedHi = d.keys[13];
    const int32_t inertia = KeyPair(d, 52, d.sequences[3]);
    const int32_t wind = KeyPair(d, 56, d.sequences[4]);
    const int32_t homing = KeyPair(d, 60, d.sequences[5]);
    const int32_t life = KeyPair(d, 64, d.sequences[6]);
    const int32_t jerk = KeyPair(d, 68, d.sequences[9]);
    const uint32_t form = (mode >> 3) & 7;
    for (int32_t n = 0; n < count; ++n) {
        EffectParticleNode* node = TakeEffectNode(instance);
        if (node == nullptr) return;
        node->shape = static_cast<uint8_t>(shapeOverride != 0 ? shapeOverride : shape);
        node->textureTable = d.textureTable;
        node->shapeRecord = d.frameProgram;
        BindTextureFrames(&node->frameCursor, d.textureTable, d.frameProgram);
        node->emitFlags = static_cast<int32_t>(mode);
        // Angle and pitch are drawn for every form, even those that ignore them, so changing this
        // shifts the random numbers that follow.
        const int32_t angle = NextRandom() & 0xFFF;
        const int32_t pitch = NextRandom() & 0x7FF;
        const int32_t speed = RandomInRange(speedLo, speedHi);
        int32_t offset[3] = {0, 0, 0};
        int32_t direction[3] = {0, 0, 0};
        const int32_t c = Render::CosineFixed(angle), s = Render::SineFixed(angle);
        switch (form) {
        case 1: {  // sphere
            const int32_t cp = Render::CosineFixed(pitch), sp = Render::SineFixed(pitch);
            // Offsets lie on the surface, not inside it. Pitch 0 gives direction (0, 4096, 0) and
            // offset (0, extent[1], 0).
            direction[0] = (c * sp) >> 12;
            direction[1] = cp;
            direction[2] = (s * sp) >> 12;
            for (int i = 0; i < 3; ++i) offset[i] = (direction[i] * extent[i]) >> 12;
            break;
        }
        case 2:  // ring in the ground plane
            direction[0] = c;
            direction[2] = s;
            offset[0] = (c * extent[0]) >> 12;
            offset[2] = (s * extent[2]) >> 12;
            break;
        case 3:  // upward cone (heights point down)
            // The extent widens the direction here and the particles all start at the origin. At
            // angle 0 an extent of 2048 gives a sideways part half as large as the upward one.
            direction[0] = (c * extent[0]) >> 12;
            direction[1] = -4096;
            direction[2] = (s * extent[2]) >> 12;
            break;
        case 4:  // box
            // Box, line and point leave the direction at zero, so their particles start at rest
            // whatever the speed range says.
            for (int i = 0; i < 3; ++i) offset[i] = RandomInRange(-extent[i], extent[i]);
            break;
        case 7: {  // line from the origin along the extent
            const int32_t t = NextRandom() & 0xFFF;
            for (int i = 0; i < 3; ++i) offset[i] = (extent[i] * t) >> 12;
            break;
        }
        default: break;  // point
        }
        for (int i = 0; i < 3; ++i) {
            // Directions are in 4096ths, so direction 4096 times speed 20 is 81920, or 20 units
            // per step. The goal is the origin without the offset, which makes homing pull
            // particles back to the centre of the form.
            node->position[i] = Wrap((int64_t{origin[i]} + offset[i]) * 4096);
            node->velocity[i] = Wrap(int64_t{direction[i]} * speed);
            node->acceleration[i] = 0;
            node->goal[i] = Wrap(int64_t{origin[i]} * 4096);
        }
        node->inertia = static_cast<int16_t>(inertia);
        node->windWeight = static_cast<int16_t>(wind);
        node->homing = static_cast<int16_t>(homing);
        node->jerk = static_cast<int16_t>(jerk);
        // A life of 0 is stored as -1, which StepParticleNodes treats as endless.
        node->life = static_cast<int16_t>(life != 0 ? life : -1);
        node->trailRow = d.sequences[15 - 8];
        node->burstRow = d.sequences[16 - 8];
        node->transformIndex = d.anchorNode & 15;
        std::memcpy(node->colourSequences, d.colourSequences, 3);
    }
}

void EmitEffectParticles(EffectInstance* instance, uint32_t row, uint32_t countOverride, uint32_t shapeOverride,
                         const EffectSpawnRecord* spawn) {
    if (spawn == nullptr) return EmitParticles(instance, row, countOverride, shapeOverride, nullptr);
    // A temporary node carries the spawn position, which must already be in 4096ths. Its shape is
    // 0, so without an override or shape bits in the flags the particles get shape 0, not 4.
    EffectParticleNode source{};
    std::memcpy(source.position, spawn->position, sizeof(source.position));
    EmitParticles(instance, row, countOverride, shapeOverride, &source);
}

// Acceleration is updated first, then velocity, then position, so a change acts within the same
// step. Acceleration is not cleared and builds up from step to step.
void IntegrateParticleNodes(EffectParticleNode* first) {
    for (EffectParticleNode* node = first; node != nullptr; node = node->next) {
        const int32_t g = node->inertia;
        if (node->homing != 0) {
            Render::LongVector toward{(Wrap(int64_t{node->goal[0]} - node->position[0]) >> 12),
                                      (Wrap(int64_t{node->goal[1]} - node->position[1]) >> 12),
                                      (Wrap(int64_t{node->goal[2]} - node->position[2]) >> 12), 0};
            Render::LongVector unit{};
            // A particle already at its goal has no direction to normalise, so homing adds nothing
            // in that step.
            if (toward.x != 0 || toward.y != 0 || toward.z != 0) {
                Render::NormalizeLongVector(toward, unit);
                node->acceleration[0] = Wrap(int64_t{node->acceleration[0]} + ((int64_t{node->homing} * unit.x) >> 12));
                node->acceleration[1] = Wrap(int64_t{node->acceleration[1]} + ((int64_t{node->homing} * unit.y) >> 12));
                node->acceleration[2] = Wrap(int64_t{node->acceleration[2]} + ((int64_t{node->homing} * unit.z) >> 12));
            }
        }
        node->acceleration[2] = Wrap(int64_t{node->acceleration[2]} + node->jerk);
        for (int i = 0; i < 3; ++i) {
            if (g != 0) {  // a zero inertia keeps the velocity
                // The scalar acts as drag and the acceleration is divided by the inertia. With
                // inertia 4096, velocity 8192 and no acceleration, a scalar of 1024 leaves 8192 *
                // 3072 / 4096 = 6144.
                const int64_t v = (int64_t{node->velocity[i]} * (g - g_EmissionScalar) +
                                   int64_t{node->acceleration[i]} * 4096) / g;
                // A wind weight of 4096 adds the full emission vector; the weight has no effect
                // when the inertia is zero.
                node->velocity[i] = Wrap(v + ((int64_t{g_EmissionVector[i]} * node->windWeight) >> 12));
            }
            node->position[i] = Wrap(int64_t{node->position[i]} + node->velocity[i]);
        }
    }
}

// The whole list is moved and drawn before anything is emitted or released, so new trail and burst
// particles are first drawn on the next step.
void StepParticleNodes(EffectInstance* instance) {
    IntegrateParticleNodes(instance->nodes);
    DrawParticleNodes(instance->nodes);
    for (EffectParticleNode* node = instance->nodes; node != nullptr;) {
        // The link is read before the node can be released at the end of the pass.
        EffectParticleNode* next = node->next;
        ++node->textureFrameIndex;
        // Rows are stored one higher so that 0 can mean none: a trailRow of 3 emits row 2. The
        // row's own period still applies.
        if (node->trailRow != 0) EmitParticles(instance, node->trailRow - 1u, 0, 0, node);
        bool ends = false;
        if (node->life != -1) {
            // A life of 3 counts 2, 1, 0, so the particle is drawn in three steps and ends in the
            // third.
            --node->life;
            ends = node->life <= 0;
        }
        if (ends) {
            // The burst comes before the release because it reads the node's position and shape.
            if (node->burstRow != 0) EmitParticles(instance, node->burstRow - 1u, 0, 0, node);
            ReleaseEffectNode(node, instance);
        }
        node = next;
    }
}

void NodeWorldPosition(const EffectParticleNode* node, int32_t out[3]) {
    int32_t offset[3] = {node->localOffset[0], node->localOffset[1], node->localOffset[2]};
    // The offset is turned by the matrix of the node the particle was emitted with, taken from the
    // current effect instance, so that must be the owner when this is called.
    if (node->emitFlags & 4) {
        const Render::Matrix4096& m = g_CurrentEffectInstance != nullptr
                                          ? g_CurrentEffectInstance->nodeRecords[node->transformIndex & 15].localMatrix
                                          : Render::Matrix4096{};
        // Results are kept apart because each row needs all three unrotated values. A matrix with
        // 4096 on its diagonal and 0 elsewhere leaves the offset as it was.
        int32_t r[3];
        for (int i = 0; i < 3; ++i)
            r[i] = (m.m[3 * i] * offset[0] + m.m[3 * i + 1] * offset[1] + m.m[3 * i + 2] * offset[2]) >> 12;
        std::memcpy(offset, r, sizeof(r));
    }
    // The local offset is in whole units and the base position in 4096ths, so only the offset is
    // scaled up.
    for (int i = 0; i < 3; ++i) out[i] = Wrap(int64_t{offset[i]} * 4096 + node->basePosition[i]);
}

// The stored vector and scalar stay in force for every later integration until they are stored
// again.
void StoreEmissionVector(const int32_t vector[3]) { std::memcpy(g_EmissionVector, vector, sizeof(g_EmissionVector)); }
void StoreEmissionScalar(int32_t scalar) { g_EmissionScalar = scalar; }

}  // namespace OV::Game
